// Board construction and the matching rule.
#include "game/stage/YkStageQuizData.h"

#include <algorithm>

#include "framework/utilities/KLogger.h"
#include "framework/utilities/KUtil.h"
#include "framework/utilities/KWrap.h"
#include "game/content/YkNetDataCenter.h"
#include "game/content/YkUtil.h"

namespace K7v::Yolkara {

namespace {
const StageSettingTable* s_stageSettings = nullptr;
}

void SetStageSettingSource(const StageSettingTable* table) { s_stageSettings = table; }

NStageSetting CurrentStageSetting() {
    static const StageSettingTable defaults = DefaultStageSettings();
    return StageSettingFor(s_stageSettings ? *s_stageSettings : defaults, YkNetDataCenter::SubStage);
}

YkStageQuizData::YkStageQuizData(const YkNetData_Quiz& netData) { Build(netData, CurrentStageSetting()); }

YkStageQuizData::YkStageQuizData(const YkNetData_Quiz& netData, const NStageSetting& rule) { Build(netData, rule); }

void YkStageQuizData::Build(const YkNetData_Quiz& netData, const NStageSetting& rule) {
    QuizType = netData.QuizType;
    Question = netData.Question;
    BlockCountX = netData.BlockCountX;
    BlockCountY = netData.BlockCountY;
    AnswerCount = netData.AnswerCount;
    TrapBlockCount = rule.UseTrapBlock ? netData.TrapBlockCount : 0;
    IceBlockCount = rule.UseIceBlock ? netData.IceBlockCount : 0;

    const int32_t n = std::max(0, BlockCountX) * std::max(0, BlockCountY);
    const int32_t h = n / 2;
    BlockDatas.assign(static_cast<size_t>(n), nullptr);

    for (int32_t i = 0; i < h; ++i) {
        YkQuestionPtr question = YkNetData_Quiz::DequeueBlockData();
        YkBlockDataPtr expression;
        YkBlockDataPtr answer;
        question->MakeAnswerText(expression, answer, true);
        BlockDatas[static_cast<size_t>(i)] = expression;
        BlockDatas[static_cast<size_t>(i + h)] = answer;
        _pairs.emplace_back(expression, answer);
    }
    if (n % 2 == 1) {
        // The odd cell gets an expression whose answer is not on the board.
        YkQuestionPtr question = YkNetData_Quiz::DequeueBlockData();
        YkBlockDataPtr expression;
        YkBlockDataPtr answer;
        question->MakeAnswerText(expression, answer, true);
        BlockDatas[static_cast<size_t>(n - 1)] = expression;
    }

    std::vector<int32_t> positions(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) positions[static_cast<size_t>(i)] = i;
    KUtil::Shuffle(positions);
    KUtil::Shuffle(BlockDatas);

    PlaceIce();
    PlaceTraps(positions);
    AnswerCount = std::max(CountMatches(BlockDatas), netData.AnswerCount);
}

int32_t YkStageQuizData::CellOf(const YkBlockData* block) const {
    for (size_t i = 0; i < BlockDatas.size(); ++i)
        if (BlockDatas[i].get() == block) return static_cast<int32_t>(i);
    return -1;
}

void YkStageQuizData::PlaceIce() {
    const int32_t x = BlockCountX;
    const int32_t n = static_cast<int32_t>(BlockDatas.size());
    std::vector<std::pair<YkBlockDataPtr, YkBlockDataPtr>> pairs = _pairs;
    for (int32_t pass = IceBlockCount; pass > 0; --pass) {
        if (pairs.size() < 2) break;
        KUtil::Shuffle(pairs);
        const auto p = pairs[0];
        const auto q = pairs[1];
        pairs.erase(pairs.begin(), pairs.begin() + 2);

        const YkBlockDataPtr& b = KUtil::RandomRange(0, 2) == 0 ? p.first : p.second;
        if (!b) {
            KLogger::WriteWarning("blockData is null!!");
            break;
        }
        const int32_t i = CellOf(b.get());
        if (i < 0) continue;
        std::vector<int32_t> neighbours = NeighbourCells(i, x, n);
        if (neighbours.empty()) continue;

        b->BlockType = eBlockType::Ice;
        KUtil::Shuffle(neighbours);

        bool heldQ = false;
        for (size_t k = 0; k < neighbours.size();) {
            YkBlockData* cell = BlockDatas[static_cast<size_t>(neighbours[k])].get();
            if (cell && (cell == q.first.get() || cell == q.second.get())) {
                cell->BlockType = eBlockType::IceNeighbor;
                neighbours.erase(neighbours.begin() + static_cast<std::ptrdiff_t>(k));
                heldQ = true;
            } else {
                ++k;
            }
        }
        if (!heldQ) {
            // Bring one block of Q next to the ice, so the ice can always be melted.
            const YkBlockDataPtr& moved = KUtil::RandomRange(0, 2) == 1 ? q.first : q.second;
            const int32_t from = moved ? CellOf(moved.get()) : -1;
            if (from >= 0) std::swap(BlockDatas[static_cast<size_t>(from)], BlockDatas[static_cast<size_t>(neighbours[0])]);
        }
        for (int32_t cell : neighbours)
            if (auto& block = BlockDatas[static_cast<size_t>(cell)]) block->BlockType = eBlockType::IceNeighbor;
    }
}

std::vector<int32_t> YkStageQuizData::NeighbourCells(int32_t cell, int32_t columns, int32_t count) {
    std::vector<int32_t> out;
    if (columns <= 0) return out;
    if (cell - columns >= 0) out.push_back(cell - columns);
    if (cell + columns < count) out.push_back(cell + columns);
    if (cell % columns > 0) out.push_back(cell - 1);
    if (cell % columns < columns - 1) out.push_back(cell + 1);
    return out;
}

void YkStageQuizData::PlaceTraps(const std::vector<int32_t>& positions) {
    int32_t placed = 0;
    for (int32_t position : positions) {
        if (placed >= TrapBlockCount) break;
        auto& block = BlockDatas[static_cast<size_t>(position)];
        if (block && block->BlockType == eBlockType::None) {
            block->BlockType = eBlockType::Trap;
            ++placed;
        }
    }
}

int32_t YkStageQuizData::CountMatches(const std::vector<YkBlockDataPtr>& cells) {
    std::vector<const YkBlockData*> open;
    open.reserve(cells.size());
    for (const auto& c : cells) open.push_back(c.get());
    int32_t count = 0;
    for (size_t i = 0; i < open.size(); ++i) {
        if (!open[i]) continue;
        for (size_t j = 0; j < open.size(); ++j) {
            if (j == i || !open[j]) continue;
            if (Compare(open[i], open[j])) {
                open[i] = nullptr;
                open[j] = nullptr;
                ++count;
                break;
            }
        }
    }
    return count;
}

bool YkStageQuizData::Compare(const YkBlockData* a, const YkBlockData* b) {
    if (!a || !b) return false;
    if (a->SeparatorType == b->SeparatorType || (a->IsExpression() && b->IsExpression())) return false;
    const YkBlockData& e = a->IsExpression() ? *a : *b;
    const YkBlockData& answer = a->IsExpression() ? *b : *a;

    switch (e.QuestionType) {
        case eQuestionType::Df: {
            const float v = YkUtil::CalculateFloat(e.FloatValue.first, e.FloatValue.second, e.Separator);
            return answer.FloatValue.first == YkUtil::Round2(v);
        }
        case eQuestionType::Vf: {
            auto [whole, numerator, denominator] =
                YkUtil::CalculateFraction(e.Value1, e.IntValue1, e.Value2, e.IntValue2, e.Separator);
            // A whole-number result is carried the way the answer block carries it.
            if (denominator == 1) numerator = KWrap::Add(whole, numerator);
            return answer.Value1 == whole && answer.IntValue1 == std::make_pair(numerator, denominator);
        }
        case eQuestionType::Int: {
            if (answer.QuestionType != eQuestionType::Int) return false;
            return answer.IntValue1.first == YkUtil::CalculateInt(e.IntValue1.first, e.IntValue1.second, e.Separator);
        }
        default:
            return false;
    }
}

int32_t YkStageQuizData::PartnerOf(int32_t cell) const {
    if (cell < 0 || cell >= static_cast<int32_t>(BlockDatas.size())) return -1;
    const YkBlockData* block = BlockDatas[static_cast<size_t>(cell)].get();
    if (!block) return -1;
    for (const auto& [expression, answer] : _pairs) {
        if (expression.get() == block) return answer ? CellOf(answer.get()) : -1;
        if (answer.get() == block) return expression ? CellOf(expression.get()) : -1;
    }
    return -1;
}

}  // namespace K7v::Yolkara
