// The audio mixing path: one buffer of 1,024 stereo frames through the loopback device with 16
// looping sources and a one-shot started per buffer: time and heap allocations per buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/AllocCounter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundRecipe.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace {

// A mono sine at 48000 frames a second, so 0.05 s gives 2400 frames and 2.0 s gives 96000. The
// peak is 0.1: sixteen such tones at volume 0.5 add up to at most 0.8, which stays below full
// scale.
engine::AudioClipPtr Tone(double hz, double seconds) {
    const int32_t rate = 48000;
    const auto frames = static_cast<int32_t>(seconds * rate);
    auto clip = engine::AudioClip::Create("tone", frames, 1, rate);
    for (int32_t i = 0; i < frames; ++i)
        clip->MutableData()[static_cast<size_t>(i)] = 0.1f * static_cast<float>(std::sin(6.283185307 * hz * i / rate));
    return clip;
}

// Everything built before the timed loop is setup. The loop itself drives the system by hand,
// OnAudio and then Render, in the same order as the warm-up.
void BM_MixBuffer(benchmark::State& state) {
    engine::Engine engine(engine::EngineOptions{1, true});
    auto* system = engine.AddSystem<engine::AudioSystem>(
        engine::AudioOptions{engine::eAudioDevice::Loopback, 48000, false, false});
    std::vector<engine::AudioSource*> sources;
    for (int i = 0; i < 16; ++i) {
        auto* source = engine.CreateObject("s")->AddComponent<engine::AudioSource>();
        // Each source gets a clip of its own, from 220 Hz up to 520 Hz, so no sample data is
        // shared between the sixteen loops.
        source->SetClip(Tone(220.0 + 20.0 * i, 2.0));
        source->SetLoop(true);
        source->SetVolume(0.5f);
        source->Play();
        sources.push_back(source);
    }
    auto shot = Tone(880.0, 0.05);
    // Two floats per frame, one for each stereo channel. The buffer is allocated once here and
    // reused, so it adds nothing to the count per buffer.
    std::vector<float> buffer(static_cast<size_t>(engine::AudioSystem::RenderChunk) * 2);
    // A shot of 2400 frames spans three buffers of 1024, so eight rounds are enough for the number
    // of overlapping shots to level off.
    for (int i = 0; i < 8; ++i) {  // warm up: the clip uploads and the voices exist
        sources[0]->PlayOneShot(shot, 0.5f);
        system->OnAudio();
        system->Render(buffer.data(), engine::AudioSystem::RenderChunk);
    }
    const long long before = ykbench::Allocations();
    int n = 0;
    for (auto _ : state) {
        // The shots go round the sources: 0, 1, up to 15, then 0 again.
        sources[static_cast<size_t>(n++ % 16)]->PlayOneShot(shot, 0.5f);
        system->OnAudio();
        system->Render(buffer.data(), engine::AudioSystem::RenderChunk);
        benchmark::DoNotOptimize(buffer.data());
    }
    // Read before the counters are filled in, since adding entries to that map can allocate too.
    const long long allocations = ykbench::Allocations() - before;
    state.counters["allocs_per_buffer"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["one_shots"] = system->ActiveOneShots();
}
BENCHMARK(BM_MixBuffer)->Unit(benchmark::kMicrosecond);

// The game's sounds are made from their recipes as it starts: every recipe in the content.
void BM_SynthesizeContentSounds(benchmark::State& state) {
    // The recipe texts are read into memory first, which keeps file access out of the timed loop.
    std::vector<std::string> recipes;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(YK_SOURCE_DIR) / "content/sounds"))
        if (entry.path().extension() == ".sound") {
            std::ifstream in(entry.path(), std::ios::binary);
            recipes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    double seconds = 0.0;
    for (auto _ : state) {
        // Reset on each pass, so that the counter reports the audio length of one pass over the
        // recipes and not a total that grows with the iterations.
        seconds = 0.0;
        for (const std::string& recipe : recipes) {
            std::string error;
            auto clip = engine::SoundRecipe::Synthesize(recipe, "clip", &error);
            if (!clip)
                state.SkipWithError(error.c_str());
            else
                seconds += static_cast<double>(clip->Samples()) / clip->Frequency();
        }
    }
    state.counters["recipes"] = static_cast<double>(recipes.size());
    state.counters["clip_seconds"] = seconds;
}
BENCHMARK(BM_SynthesizeContentSounds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
