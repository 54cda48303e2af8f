// yolkara-import: the command line of the content tool. It reads a question workbook, has
// YkQuestionChecker check it, and writes the binary question cache only when nothing is wrong.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/data/FileBytes.h"
#include "engine/data/Workbook.h"
#include "framework/utilities/KEnum.h"
#include "game/content/YkBlockData.h"
#include "game/content/YkDataInfoManager.h"
#include "game/content/YkDataInfo_Question.h"
#include "game/content/YkQuestionChecker.h"

namespace {

using K7v::Yolkara::eQuestionType;
using K7v::Yolkara::YkBlockData;
using K7v::Yolkara::YkDataInfo_Question;
using K7v::Yolkara::YkDataInfoManager;
using K7v::Yolkara::YkQuestionChecker;

// Parse turns the arguments into a Request, and main runs the one command it names and returns the
// exit status listed here. Tables, TSV and JSON go to standard output and problems to standard
// error, so a caller can redirect the data alone.
constexpr const char* Usage =
    "usage: yolkara-import WORKBOOK -o CACHE   import and check a question workbook (a path, file:// or\n"
    "                                           http(s):// address), write the cache\n"
    "       yolkara-import --dump CACHE         print the cached questions as TSV\n"
    "       yolkara-import --answer TYPE \"QUESTION\"\n"
    "                                           print both blocks of one question (TYPE Int, Vf or Df) as JSON\n"
    "       yolkara-import --help\n"
    "exit status: 0 done, 1 the workbook or cache has problems (each is named), 2 a bad command line\n";

// The size limit is handed to the reader, and a read failure is rethrown as a cache error, so that
// the message main prints says it was the cache that could not be read.
std::string ReadFile(const std::filesystem::path& path) {
    try {
        return engine::ReadFileBytes(path, K7v::KDataInfoManager::MaxCacheBytes);
    } catch (const engine::FileReadError& e) {
        throw K7v::KDataCacheError(std::string("cache ") + e.what());
    }
}

// Checks the whole workbook before it touches the cache path, so a workbook with problems leaves
// an earlier cache as it was. The stock table is printed in either case, since the counts help to
// find what is lacking.
int Import(const std::string& workbookPath, const std::filesystem::path& cachePath) {
    engine::Workbook book = K7v::KDataInfoManager::LoadExcel(workbookPath);
    // Only the last part of the path or address labels the messages.
    const std::string label = std::filesystem::path(workbookPath).filename().string();
    YkQuestionChecker checker;
    checker.CheckWorkbook(book);
    for (const auto& problem : checker.Problems()) std::cerr << problem.ToString(label) << "\n";

    std::printf("%s\n%5s %5s %6s %6s %6s %6s\n", label.c_str(), "Grade", "Stage", "Count", "Int", "Vf", "Df");
    for (int32_t grade = YkQuestionChecker::FirstGrade; grade <= YkQuestionChecker::LastGrade; ++grade) {
        for (int32_t stage = YkQuestionChecker::FirstStage; stage <= YkQuestionChecker::LastStage; ++stage) {
            // ByType is indexed in the order of the header's last three columns: 0 is Int, 1 is Vf
            // and 2 is Df. A change to one needs the same change to the other.
            const auto s = checker.StockOf(grade, stage);
            std::printf("%5d %5d %6d %6d %6d %6d\n", grade, stage, s.Total, s.ByType[0], s.ByType[1], s.ByType[2]);
        }
    }
    std::printf("%d questions in %d stages\n", checker.QuestionCount(), YkQuestionChecker::StageCount);
    // This only adds a line to the report; whether the cache is written depends on IsClean alone.
    if (checker.WellStockedStages() == YkQuestionChecker::StageCount)
        std::printf("%d stages, every one with at least %d questions\n", YkQuestionChecker::StageCount,
                    YkQuestionChecker::ShippedMinimum);
    if (!checker.IsClean()) {
        const size_t bad = checker.Problems().size();
        std::cerr << label << ": " << bad << " problem" << (bad == 1 ? "" : "s") << "; " << cachePath.string()
                  << " was not written\n";
        return 1;
    }

    YkDataInfoManager manager;
    // Imports the same loaded book that was just checked, so the cache cannot come from a workbook
    // that changed in between.
    manager.ImportExcelDatas(book);
    manager.WriteAllBinaryDataInfos(cachePath);
    // The size is read back from the file system after the write; file_size throws if the file is
    // not there, and main then returns 1.
    std::printf("wrote %s (%ju bytes)\n", cachePath.string().c_str(),
                static_cast<uintmax_t>(std::filesystem::file_size(cachePath)));
    return 0;
}

int Dump(const std::filesystem::path& cachePath) {
    // LoadAll fills the shared store that QuestionDatas reads below, so it has to come first.
    YkDataInfoManager::LoadAll(ReadFile(cachePath), cachePath.string());
    std::printf("Grade\tStage\tQuestionType\tQuestion\n");
    for (const auto& [grade, questions] : YkDataInfoManager::QuestionDatas())
        for (const auto& q : questions)
            std::printf("%d\t%d\t%s\t%s\n", q->Grade, q->Stage, K7v::EnumToString(q->QuestionType).c_str(),
                        q->Question.c_str());
    return 0;
}

// The separator is a single UTF-16 unit and is converted to UTF-8 for JSON; a zero unit means none
// and gives an empty string. Each pair becomes an array of two numbers.
nlohmann::json BlockJson(const YkBlockData& b) {
    return {
        {"QuestionType", K7v::EnumToString(b.QuestionType)},
        {"SeparatorType", K7v::EnumToString(b.SeparatorType)},
        {"BlockType", K7v::EnumToString(b.BlockType)},
        {"Separator", b.Separator ? engine::Utf8::FromUtf16(std::u16string(1, b.Separator)) : ""},
        {"LeftWord", b.LeftWord},
        {"RightWord", b.RightWord},
        {"Value1", b.Value1},
        {"IntValue1", {b.IntValue1.first, b.IntValue1.second}},
        {"Value2", b.Value2},
        {"IntValue2", {b.IntValue2.first, b.IntValue2.second}},
        {"FloatValue", {b.FloatValue.first, b.FloatValue.second}},
    };
}

// Runs one question through the same checker class as an import, without a workbook. Blocks and
// problems are reported independently: a question with a problem can still print its blocks, and
// the status is then 1.
int Answer(const std::string& type, const std::string& question) {
    auto parsed = K7v::EnumParse<eQuestionType>(type);
    // Max parses as a name of the enum but is not a question type, so it is refused like an
    // unknown word.
    if (!parsed || *parsed == eQuestionType::Max) {
        std::cerr << "yolkara-import: question type \"" << type << "\" is not Int, Vf or Df\n";
        return 2;
    }
    YkDataInfo_Question record;
    record.QuestionType = *parsed;
    record.Question = question;
    std::vector<std::string> problems = YkQuestionChecker::CheckQuestion(record);
    std::shared_ptr<YkBlockData> expression, answer;
    record.MakeAnswerText(expression, answer, true);
    // Both pointers start out null, so nothing is printed unless both blocks were made. The JSON
    // library sorts object keys, which puts "answer" before "question" in the output.
    if (expression && answer)
        std::cout << nlohmann::json{{"question", BlockJson(*expression)}, {"answer", BlockJson(*answer)}}.dump(2)
                  << "\n";
    for (const auto& p : problems) std::cerr << "yolkara-import: " << question << ": " << p << "\n";
    return problems.empty() ? 0 : 1;
}

// What the command line asks for; `Error` set when it cannot be understood.
struct Request {
    enum class eMode : int32_t { None, Help, Import, Dump, Answer };
    eMode Mode = eMode::None;
    // Import uses Workbook and Cache, Dump uses Cache alone, and Answer uses Type and Question.
    std::string Workbook, Cache, Type, Question;
    std::string Error;
};

// Reads the arguments from left to right and stops at the first error. Help returns at once, so it
// wins over whatever came before it unless that was already an error: "book.xlsx --help" shows the
// help, while "--bogus --help" reports the unknown option.
Request Parse(const std::vector<std::string>& args) {
    Request r;
    // Setting the same mode again is allowed, because a workbook and -o both mean Import and may
    // come in either order. A different mode is an error: in "--dump c book.xlsx" the workbook
    // asks for Import after Dump. An error already recorded is kept.
    auto setMode = [&r](Request::eMode mode, const std::string& what) {
        if (r.Mode != Request::eMode::None && r.Mode != mode && r.Error.empty())
            r.Error = what + " cannot be combined with the other arguments";
        r.Mode = mode;
    };
    for (size_t i = 0; i < args.size() && r.Error.empty(); ++i) {
        const std::string& a = args[i];
        // Counts the arguments after this one, so an option can check that its values exist before
        // it steps over them with ++i. With three arguments and -o as the last, i is 2 and left is
        // 0.
        const size_t left = args.size() - i - 1;
        if (a == "--help" || a == "-h") {
            r.Mode = Request::eMode::Help;
            return r;
        } else if (a == "-o") {
            if (left < 1)
                r.Error = "-o needs the cache file to write";
            else if (!r.Cache.empty())
                r.Error = "-o is given twice";
            else
                r.Cache = args[++i];
            setMode(Request::eMode::Import, "-o");
        } else if (a == "--dump") {
            if (left < 1)
                r.Error = "--dump needs the cache file to print";
            else
                r.Cache = args[++i];
            setMode(Request::eMode::Dump, "--dump");
        } else if (a == "--answer") {
            if (left < 2) {
                r.Error = "--answer needs a question type (Int, Vf or Df) and a question";
            } else {
                r.Type = args[++i];
                // Values are taken without a look at their first character, so a question such as
                // "-3+5" is not mistaken for an option.
                r.Question = args[++i];
            }
            setMode(Request::eMode::Answer, "--answer");
        } else if (a.size() > 1 && a[0] == '-') {
            r.Error = "unknown option \"" + a + "\"";
        } else if (!r.Workbook.empty()) {
            r.Error = "more than one workbook given (\"" + r.Workbook + "\" and \"" + a + "\")";
        } else {
            r.Workbook = a;
            setMode(Request::eMode::Import, "a workbook");
        }
    }
    if (!r.Error.empty()) return r;
    // Dump and Answer had their values checked in the loop. Import is the one mode put together
    // from two separate arguments, so its completeness can be judged only here.
    if (r.Mode == Request::eMode::None)
        r.Error = "no workbook given";
    else if (r.Mode == Request::eMode::Import && r.Workbook.empty())
        r.Error = "no workbook given";
    else if (r.Mode == Request::eMode::Import && r.Cache.empty())
        r.Error = "no cache file given (-o CACHE)";
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const Request request = Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!request.Error.empty()) {
        std::cerr << "yolkara-import: " << request.Error << "\n" << Usage;
        return 2;
    }
    // The terminal would repeat every line of the game code; the tool says what matters itself.
    engine::Log::SetTerminalEnabled(false);
    try {
        switch (request.Mode) {
            case Request::eMode::Help:
                std::fputs(Usage, stdout);
                return 0;
            case Request::eMode::Dump:
                return Dump(request.Cache);
            case Request::eMode::Answer:
                return Answer(request.Type, request.Question);
            default:
                // Only Import gets here, because Parse reports an error when no mode was set.
                return Import(request.Workbook, request.Cache);
        }
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler must stand first. Its own text
        // names no file, so the one being read is added here.
        const std::string& file = request.Mode == Request::eMode::Dump ? request.Cache : request.Workbook;
        std::cerr << "yolkara-import: " << file << ": out of memory\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "yolkara-import: " << e.what() << "\n";
        return 1;
    }
}
