// The content tool's whole import: the bytes written out as a workbook file, read, checked by
// YkQuestionChecker, and the cache written only when the check is clean, as yolkara-import does.
// Promises: a refused workbook leaves no cache behind, and a written cache loads through the
// game's own cache loader to the very questions the import held.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameContent.h"
#include "engine/data/Workbook.h"
#include "fuzz/FuzzSupport.h"
#include "game/content/KDataInfoManager.h"
#include "game/content/YkDataInfoManager.h"
#include "game/content/YkQuestionChecker.h"

using namespace K7v::Yolkara;

namespace {

// A folder of this process's own, gone again when libFuzzer ends the run with exit().
struct TempFolder {
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("yk-fuzz-import-" + std::to_string(getpid()));
    TempFolder() { std::filesystem::create_directories(Path); }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
};

const std::filesystem::path& Folder() {
    static const TempFolder folder;
    return folder.Path;
}

// Every question of a table, one per line, in grade and workbook order.
std::string Listing(const YkQuestionTable& table) {
    std::string out;
    for (const auto& [grade, questions] : table)
        for (const auto& q : questions)
            out += std::to_string(grade) + "\t" + std::to_string(q->Grade) + "\t" + std::to_string(q->Stage) + "\t" +
                   std::to_string(static_cast<int>(q->QuestionType)) + "\t" + q->Question + "\n";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yolkara::fuzz::QuietLogs();
    const std::filesystem::path workbookPath = Folder() / "questions.xlsx";
    const std::filesystem::path cachePath = Folder() / "QuestionTable.bytes";
    std::filesystem::remove(cachePath);
    {
        std::ofstream file(workbookPath, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    bool written = false;
    std::string imported;
    try {
        engine::Workbook book = K7v::KDataInfoManager::LoadExcel(workbookPath.string());
        YkQuestionChecker checker;
        checker.CheckWorkbook(book);
        for (const auto& problem : checker.Problems()) (void)problem.ToString("questions.xlsx");
        if (checker.IsClean()) {
            YkDataInfoManager manager;
            manager.ImportExcelDatas(book);
            imported = Listing(manager.Questions());
            manager.WriteAllBinaryDataInfos(cachePath);
            written = true;
        }
    } catch (const engine::WorkbookError&) {
    } catch (const K7v::KDataCacheError&) {
    }

    if (!written) {
        if (std::filesystem::exists(cachePath)) yolkara::fuzz::Fail("a refused workbook left a cache behind");
        return 0;
    }
    std::string error;
    const auto asset = yolkara::app::LoadQuestionCache(cachePath, error);
    // The loader turns down a cache too thin for the boards after reading it; the questions
    // are in the table either way, and a load refused for any other reason is a fault.
    if (!asset && error.find("holds too few questions") == std::string::npos)
        yolkara::fuzz::Fail("a written cache does not load: " + error);
    if (Listing(YkDataInfoManager::QuestionDatas()) != imported)
        yolkara::fuzz::Fail("a written cache loads to other questions than were imported");
    std::filesystem::remove(cachePath);
    return 0;
}
