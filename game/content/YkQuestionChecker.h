// The content tool's checks of a question workbook: its sheets and header rows, every question
// as a pupil will meet it (exact arithmetic against the game's own answer), repeats, and the
// stock of every stage. The game never runs them; it trusts the cache the tool wrote.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/content/YkDataInfo_Question.h"

namespace engine {
class Sheet;
class Workbook;
}  // namespace engine

namespace K7v::Yolkara {

class YkQuestionChecker {
public:
    static constexpr int32_t MinPerStage = 8;      // a 4 x 4 board holds 8 pairs (a 3 x 3 board needs 5)
    static constexpr int32_t MaxDigits = 5;        // more no longer fits a face at its cell size
    static constexpr int32_t ShippedMinimum = 60;  // what the shipped bank holds in every stage
    static constexpr int32_t FirstGrade = 3, LastGrade = 6;
    static constexpr int32_t FirstStage = 1, LastStage = 6;
    static constexpr int32_t StageCount = (LastGrade - FirstGrade + 1) * (LastStage - FirstStage + 1);

    // One fault. `Sheet` is empty for the workbook as a whole; `Row` is 0 for a sheet as a whole,
    // else the row as a spreadsheet program numbers it (the header is row 1).
    struct Problem {
        std::string Sheet;
        int32_t Row = 0;
        std::string Text;

        // "LABEL Grade4 row 50: 7 ÷ 2: does not divide exactly …", "LABEL Grade7: …" or
        // "LABEL: …"; without a label the line starts with the sheet (or is the text alone).
        std::string ToString(std::string_view label = {}) const;
        bool operator==(const Problem&) const = default;
    };

    struct Stock {
        int32_t Total = 0;
        int32_t ByType[3] = {0, 0, 0};  // by eQuestionType: Int, Vf, Df
    };

    // The first row every grade sheet must hold: the names of the record's columns, in order.
    static const std::vector<std::string>& HeaderNames();

    // Every problem of one question, empty when a pupil would meet it as it is written. Reads the
    // question's text as typed (before the game drops its spaces); the record is not changed.
    static std::vector<std::string> CheckQuestion(const YkDataInfo_Question& question);

    // Checks the whole workbook, keeping every problem found in sheet and row order: one bad row
    // never hides the rows after it. Replaces the result of an earlier call.
    void CheckWorkbook(const engine::Workbook& workBook);

    bool IsClean() const { return _problems.empty(); }
    const std::vector<Problem>& Problems() const { return _problems; }
    // The questions that passed, by grade and stage (the rows a board can be built from).
    Stock StockOf(int32_t grade, int32_t stage) const;
    int32_t QuestionCount() const;
    // Stages (of StageCount) with at least ShippedMinimum questions.
    int32_t WellStockedStages() const;

private:
    void CheckHeader(const engine::Sheet& sheet);
    void CheckRows(const engine::Workbook& workBook, std::string_view sheetName);
    void CheckOtherSheets(const engine::Workbook& workBook);
    void CheckStock();
    void Add(std::string sheet, int32_t row, std::string text);

    std::vector<Problem> _problems;
    std::map<std::pair<int32_t, int32_t>, Stock> _stock;
    std::map<std::string, std::pair<std::string, int32_t>> _seen;  // question key → sheet, row
};

}  // namespace K7v::Yolkara
