// Question cache: loading the shipped bank and a synthetic 100,000-question bank from their
// files, next to a plain read of the same bytes from the same files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "game/content/YkDataInfoManager.h"

namespace {

using K7v::Yolkara::eQuestionType;
using K7v::Yolkara::YkDataInfo_Question;
using K7v::Yolkara::YkDataInfoManager;

// Takes the size from the end position, then rewinds and reads everything in one call. Both the
// load and the plain read use it, so the two differ only in the work done on the bytes.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    in.seekg(0, std::ios::end);
    bytes.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The build puts the cache at <build>/assets and this program at <build>/bench.
std::filesystem::path ShippedCache() {
    // The link names the running program, so the result doesn't depend on the working directory.
    // The first parent_path gives <build>/bench, the second <build>.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets/QuestionTable.bytes";
}

// 100,000 questions spread over the 24 stages, in the shapes the real bank uses.
std::filesystem::path SyntheticCache() {
    // The static runs the lambda on the first call only; later calls, including the one in main,
    // get the same path back without writing the file again.
    static const std::filesystem::path path = [] {
        auto file =
            std::filesystem::temp_directory_path() / ("yk_bench_cache_" + std::to_string(::getpid()) + ".bytes");
        YkDataInfoManager manager;
        const char* shapes[][2] = {{"Int", "{0} × {1}"}, {"Vf", "({0})1/{1} + 3/{1}"}, {"Df", "{0}.25 ÷ 0.{1}"}};
        // Grade runs through 3 to 6 and stage through 1 to 6, so 24 questions in a row cover each
        // pair once. For i = 5 the shape is the third, the text becomes "105.25 ÷ 0.7", the grade
        // is 4 and the stage 2.
        for (int i = 0; i < 100000; ++i) {
            auto* shape = shapes[i % 3];
            std::string text = shape[1];
            // {0} occurs once in each shape, but {1} occurs twice in the second one, hence the
            // loop for it.
            text.replace(text.find("{0}"), 3, std::to_string(100 + i % 900));
            while (text.find("{1}") != std::string::npos) text.replace(text.find("{1}"), 3, std::to_string(2 + i % 7));
            auto q = std::make_shared<YkDataInfo_Question>();
            q->Grade = 3 + i % 4;
            q->Stage = 1 + (i / 4) % 6;
            q->QuestionType = K7v::EnumParse<eQuestionType>(shape[0]).value();
            q->Question = text;
            manager.Add(q);
        }
        manager.WriteAllBinaryDataInfos(file);
        return file;
    }();
    return path;
}

// The file is read inside the timed loop, so the cost of parsing is this time less that of
// PlainRead on the same file.
void Load(benchmark::State& state, const std::filesystem::path& file) {
    // Writing log lines to the terminal would otherwise be timed along with the load.
    engine::Log::SetTerminalEnabled(false);
    size_t bytes = 0;
    for (auto _ : state) {
        std::string data = ReadAll(file);
        YkDataInfoManager::LoadAll(data, file.string());
        bytes = data.size();
        benchmark::DoNotOptimize(YkDataInfoManager::QuestionDatas().size());
    }
    // Counted after the loop, from the lists the loads left behind, added up over the grades.
    size_t records = 0;
    for (const auto& [grade, list] : YkDataInfoManager::QuestionDatas()) records += list.size();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["questions"] = static_cast<double>(records);
}

// The baseline for Load: the same read with nothing done to the bytes.
void PlainRead(benchmark::State& state, const std::filesystem::path& file) {
    size_t bytes = 0;
    for (auto _ : state) {
        std::string data = ReadAll(file);
        bytes = data.size();
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_LoadShippedCache(benchmark::State& state) {
    Load(state, ShippedCache());
}
void BM_PlainReadShippedCache(benchmark::State& state) {
    PlainRead(state, ShippedCache());
}
// The path is an argument, so the file is generated before Load starts its timed loop.
void BM_LoadSynthetic100k(benchmark::State& state) {
    Load(state, SyntheticCache());
}
void BM_PlainReadSynthetic100k(benchmark::State& state) {
    PlainRead(state, SyntheticCache());
}

BENCHMARK(BM_LoadShippedCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainReadShippedCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadSynthetic100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadSynthetic100k)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out in place of BENCHMARK_MAIN so that the synthetic file can be deleted once the
// benchmarks have run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With an error code remove reports failure there instead of throwing, so a file that can't be
    // deleted doesn't end the program with an exception.
    std::error_code ec;
    std::filesystem::remove(SyntheticCache(), ec);
    return 0;
}
