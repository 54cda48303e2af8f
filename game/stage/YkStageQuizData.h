// One board of a stage: its instruction, size and cells, built from a catalogue record and the
// question queue (pairs, the unpaired cell, shuffles, ice and traps, the count of matches), and
// the rule that decides whether two blocks match.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/content/YkBlockData.h"
#include "game/content/YkNetData_Quiz.h"
#include "game/content/YkQuizEnums.h"
#include "game/stage/YkStageSetting.h"

namespace K7v::Yolkara {

using YkBlockDataPtr = std::shared_ptr<YkBlockData>;

class YkStageQuizData {
public:
    eQuizType QuizType = eQuizType::Type1;
    std::string Question;
    int32_t TrapBlockCount = 0;
    int32_t IceBlockCount = 0;
    int32_t BlockCountX = 0;
    int32_t BlockCountY = 0;
    int32_t AnswerCount = 0;
    // Row-major: cell (r, c) is element r * BlockCountX + c. A cell whose question could not be
    // made into blocks stays null.
    std::vector<YkBlockDataPtr> BlockDatas;

    // Builds the board for the session's current sub-stage under the game root's rules. The
    // question queue must just have been refilled for the grade and stage; an empty queue throws
    // YkQuestionQueueEmpty.
    explicit YkStageQuizData(const YkNetData_Quiz& netData);
    // The same under an explicit rule.
    YkStageQuizData(const YkNetData_Quiz& netData, const NStageSetting& rule);

    // True for one expression and one answer of equal value.
    static bool Compare(const YkBlockData* a, const YkBlockData* b);
    static bool Compare(const YkBlockDataPtr& a, const YkBlockDataPtr& b) { return Compare(a.get(), b.get()); }

    // The cell of the block made together with the one in `cell` (the expression's answer, the
    // answer's expression), or -1 for the unpaired expression, an empty cell or a cell out of range.
    int32_t PartnerOf(int32_t cell) const;

    // The first pair of cells (i < j) that may take part and match; (-1, -1) when there is none.
    // `dataAt(i)` gives cell i's data (or null), `open(i)` whether it takes part (not answered,
    // not frozen, ...).
    template <class DataAt, class Open>
    static std::pair<int32_t, int32_t> FindMatch(int32_t count, DataAt&& dataAt, Open&& open) {
        for (int32_t i = 0; i < count; ++i) {
            const YkBlockData* a = dataAt(i);
            if (!a || !open(i)) continue;
            for (int32_t j = i + 1; j < count; ++j) {
                const YkBlockData* b = dataAt(j);
                if (b && open(j) && Compare(a, b)) return {i, j};
            }
        }
        return {-1, -1};
    }
    template <class Open>
    static std::pair<int32_t, int32_t> FindMatch(const std::vector<YkBlockDataPtr>& cells, Open&& open) {
        return FindMatch(
            static_cast<int32_t>(cells.size()), [&](int32_t i) { return cells[static_cast<size_t>(i)].get(); },
            std::forward<Open>(open));
    }

    // Counts the matches the cells allow, each block used once.
    static int32_t CountMatches(const std::vector<YkBlockDataPtr>& cells);
    // The cells beside `cell` on a board `columns` wide with `count` cells, in the order above,
    // below, left, right; a row's edge never wraps to the next row.
    static std::vector<int32_t> NeighbourCells(int32_t cell, int32_t columns, int32_t count);

private:
    void Build(const YkNetData_Quiz& netData, const NStageSetting& rule);
    void PlaceIce();
    void PlaceTraps(const std::vector<int32_t>& positions);
    int32_t CellOf(const YkBlockData* block) const;

    std::vector<std::pair<YkBlockDataPtr, YkBlockDataPtr>> _pairs;  // as made: (expression, answer)
};

// The rule the current sub-stage plays under: the game root's table once it exists, else the
// defaults it would fill in.
NStageSetting CurrentStageSetting();
void SetStageSettingSource(const StageSettingTable* table);

}  // namespace K7v::Yolkara
