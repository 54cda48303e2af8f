// yolkara-import: reads a question workbook, checks every question the way a pupil will meet
// it, and writes the binary question cache only when nothing is wrong.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/data/Workbook.h"
#include "framework/utilities/KEnum.h"
#include "game/content/YkBlockData.h"
#include "game/content/YkDataInfoManager.h"
#include "game/content/YkDataInfo_Question.h"

namespace {

using K7v::Yolkara::eQuestionType;
using K7v::Yolkara::YkBlockData;
using K7v::Yolkara::YkDataInfo_Question;
using K7v::Yolkara::YkDataInfoManager;

constexpr const char* Usage =
    "usage: yolkara-import WORKBOOK -o CACHE   import and check a question workbook (a path, file:// or\n"
    "                                           http(s):// address), write the cache\n"
    "       yolkara-import --dump CACHE         print the cached questions as TSV\n"
    "       yolkara-import --answer TYPE \"QUESTION\"\n"
    "                                           print both blocks of one question (TYPE Int, Vf or Df) as JSON\n"
    "       yolkara-import --help\n";

constexpr int MinPerStage = 8;  // a 4 x 4 board holds 8 pairs (a 3 x 3 board needs 5)
constexpr int MaxDigits = 5;    // more no longer fits a face at its cell size
constexpr int ShippedMinimum = 60;

// Error lines of the game code (data errors of the answer making) while a question is processed.
class ErrorCapture final : public engine::LogSink {
public:
    ErrorCapture() { engine::Log::AddSink(this); }
    ~ErrorCapture() override { engine::Log::RemoveSink(this); }
    void Write(engine::LogLevel level, std::string_view text) override {
        if (level == engine::LogLevel::Error) Lines.emplace_back(engine::Log::RenderColourTags(text, false));
    }
    std::vector<std::string> Lines;
};

struct Rational {
    long double Value = 0;  // only for comparing with the game's single-precision answer
    int64_t N = 0, D = 1;
};

int Digits(int64_t v) {
    v = v < 0 ? -v : v;
    int d = 1;
    while (v >= 10) v /= 10, ++d;
    return d;
}

int DigitCount(std::string_view text) {
    int n = 0;
    for (char c : text) n += c >= '0' && c <= '9';
    return n;
}

std::optional<int64_t> PlainInt(std::string_view t) {
    if (t.empty() || t.size() > 9) return std::nullopt;
    int64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// "(w)a/b", "a/b" or "w" with plain digits; nullopt for anything else.
struct FractionText {
    int64_t Whole = 0, Num = 0, Den = 1;
};
std::optional<FractionText> ParseFraction(std::string_view t) {
    FractionText f;
    if (t.starts_with("(")) {
        auto close = t.find(')');
        if (close == std::string_view::npos) return std::nullopt;
        auto w = PlainInt(t.substr(1, close - 1));
        if (!w) return std::nullopt;
        f.Whole = *w;
        t = t.substr(close + 1);
        if (t.find('/') == std::string_view::npos) return std::nullopt;
    }
    auto slash = t.find('/');
    if (slash == std::string_view::npos) {
        auto w = PlainInt(t);
        if (!w) return std::nullopt;
        f.Whole = *w;
        return f;
    }
    auto n = PlainInt(t.substr(0, slash)), d = PlainInt(t.substr(slash + 1));
    if (!n || !d) return std::nullopt;
    f.Num = *n;
    f.Den = *d;
    return f;
}

// Decimal text as an exact count of 10^-places.
std::optional<std::pair<int64_t, int>> ParseDecimal(std::string_view t) {
    auto dot = t.find('.');
    std::string_view whole = dot == std::string_view::npos ? t : t.substr(0, dot);
    std::string_view frac = dot == std::string_view::npos ? std::string_view() : t.substr(dot + 1);
    if (whole.empty() || (dot != std::string_view::npos && frac.empty()) || frac.size() > 6) return std::nullopt;
    auto w = PlainInt(whole);
    auto f = frac.empty() ? std::optional<int64_t>(0) : PlainInt(frac);
    if (!w || !f) return std::nullopt;
    int64_t scale = 1;
    for (size_t i = 0; i < frac.size(); ++i) scale *= 10;
    return std::make_pair(*w * scale + *f, static_cast<int>(frac.size()));
}

Rational Reduce(int64_t n, int64_t d) {
    int64_t g = std::gcd(n, d);
    if (g == 0) g = 1;
    if (d < 0) g = -g;
    return {static_cast<long double>(n) / static_cast<long double>(d), n / g, d / g};
}

std::optional<Rational> Apply(const Rational& a, char32_t op, const Rational& b, std::string& why) {
    switch (op) {
        case U'+':
            return Reduce(a.N * b.D + b.N * a.D, a.D * b.D);
        case U'-':
            return Reduce(a.N * b.D - b.N * a.D, a.D * b.D);
        case U'\u00D7':
            return Reduce(a.N * b.N, a.D * b.D);
        default:
            if (b.N == 0) {
                why = "divides by zero";
                return std::nullopt;
            }
            return Reduce(a.N * b.D, a.D * b.N);
    }
}

// Every problem of one question, empty when the question is right.
std::vector<std::string> CheckQuestion(const YkDataInfo_Question& record) {
    std::vector<std::string> problems;
    YkDataInfo_Question copy = record;
    std::shared_ptr<YkBlockData> expression, answer;
    {
        ErrorCapture errors;
        copy.MakeAnswerText(expression, answer, true);
        for (const auto& line : errors.Lines) problems.push_back("data error: " + line);
    }
    if (!problems.empty() || !expression || !answer) {
        if (problems.empty()) problems.push_back("no operator");
        return problems;
    }
    char32_t op = engine::Utf8::CodePoints(engine::Utf8::FromUtf16(std::u16string(1, expression->Separator)))[0];
    const std::string& left = expression->LeftWord;
    const std::string& right = expression->RightWord;
    std::string why;

    auto tooLong = [&](const std::string& what, int digits) {
        if (digits > MaxDigits)
            problems.push_back(what + " has " + std::to_string(digits) + " digits (at most " +
                               std::to_string(MaxDigits) + ")");
    };

    switch (record.QuestionType) {
        case eQuestionType::Int: {
            auto a = PlainInt(left), b = PlainInt(right);
            if (!a || !b) {
                problems.push_back("an operand is not a whole number");
                break;
            }
            tooLong("operand " + left, Digits(*a));
            tooLong("operand " + right, Digits(*b));
            if (op == U'\u00F7' && (*b == 0 || *a % *b != 0)) {
                problems.push_back(*b == 0 ? "divides by zero" : "does not divide exactly (the game would truncate)");
                break;
            }
            int64_t v = answer->IntValue1.first;
            if (v < 0) problems.push_back("the answer " + std::to_string(v) + " is negative");
            tooLong("the answer", Digits(v));
            break;
        }
        case eQuestionType::Vf: {
            auto a = ParseFraction(left), b = ParseFraction(right);
            if (!a || !b || a->Den == 0 || b->Den == 0) {
                problems.push_back("an operand is not a whole number, fraction or mixed number");
                break;
            }
            for (const auto* f : {&*a, &*b}) {
                tooLong("a number of the question", std::max({Digits(f->Whole), Digits(f->Num), Digits(f->Den)}));
            }
            auto exact =
                Apply(Reduce(a->Whole * a->Den + a->Num, a->Den), op, Reduce(b->Whole * b->Den + b->Num, b->Den), why);
            if (!exact) {
                problems.push_back(why);
                break;
            }
            if (exact->N < 0) {
                problems.push_back("the answer is negative");
                break;
            }
            // The game's own answer must agree with exact arithmetic.
            int64_t w = answer->Value1, n = answer->IntValue1.first, d = answer->IntValue1.second;
            long double shown = answer->QuestionType == eQuestionType::Int
                                    ? static_cast<long double>(n)
                                    : static_cast<long double>(w) + (d ? static_cast<long double>(n) / d : 0);
            if (d <= 0 || n < 0 || w < 0 || std::fabs(static_cast<double>(shown - exact->Value)) > 1e-9)
                problems.push_back("the game's answer (" + std::to_string(w) + ", " + std::to_string(n) + "/" +
                                   std::to_string(d) + ") differs from the exact value");
            tooLong("the answer", std::max({Digits(w), Digits(n), Digits(d)}));
            break;
        }
        case eQuestionType::Df: {
            auto a = ParseDecimal(left), b = ParseDecimal(right);
            if (!a || !b) {
                problems.push_back("an operand is not a decimal number");
                break;
            }
            tooLong("operand " + left, DigitCount(left) - (left.starts_with("0.") ? 1 : 0));
            tooLong("operand " + right, DigitCount(right) - (right.starts_with("0.") ? 1 : 0));
            auto pow10 = [](int p) {
                int64_t s = 1;
                while (p-- > 0) s *= 10;
                return s;
            };
            auto exact = Apply(Reduce(a->first, pow10(a->second)), op, Reduce(b->first, pow10(b->second)), why);
            if (!exact) {
                problems.push_back(why);
                break;
            }
            if (exact->N < 0) {
                problems.push_back("the answer is negative");
                break;
            }
            if ((exact->N * 100) % exact->D != 0) {
                problems.push_back("the answer does not end within 2 decimal places (the game would round it)");
                break;
            }
            if (std::fabs(static_cast<long double>(answer->FloatValue.first) - exact->Value) > 1e-4L)
                problems.push_back("the game's answer " + std::to_string(answer->FloatValue.first) +
                                   " differs from the exact value");
            int64_t hundredths = exact->N * 100 / exact->D;
            int digits = Digits(hundredths / 100) + (hundredths % 100 == 0 ? 0 : (hundredths % 10 == 0 ? 1 : 2));
            tooLong("the answer", digits);
            break;
        }
        default:
            problems.push_back("unknown question type");
    }
    return problems;
}

std::string WithoutSpaces(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw K7v::KDataCacheError("cache " + path.string() + " is missing or unreadable");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Import(const std::string& workbookPath, const std::filesystem::path& cachePath) {
    engine::Workbook book = K7v::KDataInfoManager::LoadExcel(workbookPath);
    const std::string label = std::filesystem::path(workbookPath).filename().string();

    struct Count {
        int Total = 0;
        int ByType[3] = {0, 0, 0};
    };
    std::map<std::pair<int, int>, Count> counts;
    std::map<std::string, std::pair<std::string, int>> seen;  // question key → sheet, row
    int bad = 0;
    auto report = [&](const std::string& sheet, int row, const std::string& what) {
        std::cerr << label << " " << sheet << " row " << row << ": " << what << "\n";
        ++bad;
    };

    for (std::string_view sheetName : YkDataInfoManager::SheetNames) {
        if (!book.HasSheet(sheetName)) {
            std::cerr << label << ": the sheet \"" << sheetName << "\" is missing\n";
            ++bad;
            continue;
        }
        const engine::Sheet& sheet = book.GetSheet(sheetName);
        auto records = K7v::KDataInfoManager::LoadExcelSheet<YkDataInfo_Question>(book, sheetName);
        while (auto record = records.Next()) {
            const int row = records.Row() + 1;  // as a spreadsheet program numbers it
            const auto& cells = sheet.Row(static_cast<size_t>(records.Row()));
            bool blank = true;
            for (const auto& c : cells) blank = blank && WithoutSpaces(c).empty();
            if (blank) continue;
            const std::string sheetText(sheetName);
            if (record->Grade < 3 || record->Grade > 6) {
                report(sheetText, row,
                       "grade \"" + sheet.Cell(records.Row(), 0) + "\" is not 3 to 6; the row would be dropped");
                continue;
            }
            if (record->Stage < 1 || record->Stage > 6) {
                report(sheetText, row, "stage \"" + sheet.Cell(records.Row(), 1) + "\" is not 1 to 6");
                continue;
            }
            const std::string& typeText = sheet.Cell(records.Row(), 2);
            if (!K7v::EnumParse<eQuestionType>(typeText) || typeText == "Max") {
                report(sheetText, row, "question type \"" + typeText + "\" is not Int, Vf or Df");
                continue;
            }
            for (const auto& problem : CheckQuestion(*record))
                report(sheetText, row, record->Question + ": " + problem);
            std::string key = std::to_string(record->Grade) + "/" + std::to_string(record->Stage) + "/" + typeText +
                              "/" + WithoutSpaces(record->Question);
            auto [it, fresh] = seen.emplace(key, std::make_pair(sheetText, row));
            if (!fresh) {
                report(sheetText, row,
                       record->Question + ": repeats " + it->second.first + " row " +
                           std::to_string(it->second.second) + " in grade " + std::to_string(record->Grade) +
                           " stage " + std::to_string(record->Stage));
                continue;
            }
            auto& count = counts[{record->Grade, record->Stage}];
            ++count.Total;
            ++count.ByType[static_cast<int>(record->QuestionType)];
        }
    }

    std::printf("%s\n%5s %5s %6s %6s %6s %6s\n", label.c_str(), "Grade", "Stage", "Count", "Int", "Vf", "Df");
    int total = 0, wellStocked = 0;
    for (int grade = 3; grade <= 6; ++grade) {
        for (int stage = 1; stage <= 6; ++stage) {
            const Count& c = counts[{grade, stage}];
            std::printf("%5d %5d %6d %6d %6d %6d\n", grade, stage, c.Total, c.ByType[0], c.ByType[1], c.ByType[2]);
            total += c.Total;
            wellStocked += c.Total >= ShippedMinimum;
            if (c.Total < MinPerStage) {
                std::cerr << label << ": grade " << grade << " stage " << stage << " holds " << c.Total
                          << " questions; its 4 x 4 boards need " << MinPerStage << "\n";
                ++bad;
            }
        }
    }
    std::printf("%d questions in 24 stages\n", total);
    if (wellStocked == 24) std::printf("24 stages, every one with at least %d questions\n", ShippedMinimum);
    if (bad) {
        std::cerr << label << ": " << bad << " problem" << (bad == 1 ? "" : "s") << "; " << cachePath.string()
                  << " was not written\n";
        return 1;
    }

    YkDataInfoManager manager;
    manager.ImportExcelDatas(book);
    manager.WriteAllBinaryDataInfos(cachePath);
    std::printf("wrote %s (%ju bytes)\n", cachePath.string().c_str(),
                static_cast<uintmax_t>(std::filesystem::file_size(cachePath)));
    return 0;
}

int Dump(const std::filesystem::path& cachePath) {
    YkDataInfoManager::LoadAll(ReadFile(cachePath), cachePath.string());
    std::printf("Grade\tStage\tQuestionType\tQuestion\n");
    for (const auto& [grade, questions] : YkDataInfoManager::QuestionDatas())
        for (const auto& q : questions)
            std::printf("%d\t%d\t%s\t%s\n", q->Grade, q->Stage, K7v::EnumToString(q->QuestionType).c_str(),
                        q->Question.c_str());
    return 0;
}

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

int Answer(const std::string& type, const std::string& question) {
    auto parsed = K7v::EnumParse<eQuestionType>(type);
    if (!parsed || *parsed == eQuestionType::Max) {
        std::cerr << "yolkara-import: question type \"" << type << "\" is not Int, Vf or Df\n";
        return 2;
    }
    YkDataInfo_Question record;
    record.QuestionType = *parsed;
    record.Question = question;
    std::vector<std::string> problems = CheckQuestion(record);
    std::shared_ptr<YkBlockData> expression, answer;
    {
        ErrorCapture quiet;
        record.MakeAnswerText(expression, answer, true);
    }
    if (expression && answer)
        std::cout << nlohmann::json{{"question", BlockJson(*expression)}, {"answer", BlockJson(*answer)}}.dump(2)
                  << "\n";
    for (const auto& p : problems) std::cerr << "yolkara-import: " << question << ": " << p << "\n";
    return problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The terminal would repeat every line of the game code; the tool says what matters itself.
    engine::Log::SetTerminalEnabled(false);
    try {
        if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (args.size() == 2 && args[0] == "--dump") return Dump(args[1]);
        if (args.size() == 3 && args[0] == "--answer") return Answer(args[1], args[2]);
        if (args.size() == 3 && args[1] == "-o") return Import(args[0], args[2]);
        if (args.size() == 3 && args[0] == "-o") return Import(args[2], args[1]);
    } catch (const std::exception& e) {
        std::cerr << "yolkara-import: " << e.what() << "\n";
        return 1;
    }
    std::fputs(Usage, stderr);
    return 2;
}
