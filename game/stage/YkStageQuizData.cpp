// Board construction and the matching rule.
#include "game/stage/YkStageQuizData.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>

#include "framework/utilities/KLogger.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkNetDataCenter.h"
#include "game/content/YkUtil.h"

namespace K7v::Yolkara {

namespace {
const StageSettingTable* s_stageSettings = nullptr;
}

void SetStageSettingSource(const StageSettingTable* table) {
    s_stageSettings = table;
}

NStageSetting CurrentStageSetting() {
    static const StageSettingTable defaults = DefaultStageSettings();
    return StageSettingFor(s_stageSettings ? *s_stageSettings : defaults, YkNetDataCenter::SubStage);
}

YkStageQuizData::YkStageQuizData(const YkNetData_Quiz& netData) {
    Build(netData, CurrentStageSetting());
}

YkStageQuizData::YkStageQuizData(const YkNetData_Quiz& netData, const NStageSetting& rule) {
    Build(netData, rule);
}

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

// Every ice block gets a melting neighbour: a block of another pair that holds no ice, so that
// pair can be matched at once and melts it. Ice goes only on blocks still plain (a plain block
// never lies beside ice, since all of an ice block's neighbours are marked), and a block brought
// beside the ice trades places with another plain block: no pass moves or overwrites what an
// earlier pass placed. Each ice so has a pair that melts it and no chain of ice can close on
// itself; a pass that finds no such room on one pair tries the next.
void YkStageQuizData::PlaceIce() {
    const int32_t x = BlockCountX;
    const auto n = static_cast<int32_t>(BlockDatas.size());
    const auto plain = [](const YkBlockDataPtr& b) { return b && b->BlockType == eBlockType::None; };
    const auto freePair = [&](const std::pair<YkBlockDataPtr, YkBlockDataPtr>& p) {
        return plain(p.first) && plain(p.second);
    };
    const auto pairOf = [&](const YkBlockData* block) -> const std::pair<YkBlockDataPtr, YkBlockDataPtr>* {
        for (const auto& p : _pairs)
            if (p.first.get() == block || p.second.get() == block) return &p;
        return nullptr;
    };
    const auto melts = [&](const YkBlockData* block, const std::pair<YkBlockDataPtr, YkBlockDataPtr>& iced) {
        const auto* p = block ? pairOf(block) : nullptr;
        if (!p || p == &iced || !p->first || !p->second) return false;
        return p->first->BlockType != eBlockType::Ice && p->second->BlockType != eBlockType::Ice;
    };

    const auto place = [&](const YkBlockDataPtr& b, const std::pair<YkBlockDataPtr, YkBlockDataPtr>& p) {
        const int32_t i = CellOf(b.get());
        if (i < 0) return false;
        std::vector<int32_t> neighbours;
        for (int32_t cell : NeighbourCells(i, x, n))
            if (BlockDatas[static_cast<size_t>(cell)]) neighbours.push_back(cell);
        if (neighbours.empty()) return false;
        KUtil::Shuffle(neighbours);
        bool melted = false;
        for (int32_t cell : neighbours) melted = melted || melts(BlockDatas[static_cast<size_t>(cell)].get(), p);
        if (!melted) {
            // Bring a block of a pair untouched so far next to the ice, in place of a plain one.
            std::vector<const std::pair<YkBlockDataPtr, YkBlockDataPtr>*> others;
            for (const auto& q : _pairs)
                if (&q != &p && freePair(q)) others.push_back(&q);
            int32_t to = -1;
            for (int32_t cell : neighbours)
                if (plain(BlockDatas[static_cast<size_t>(cell)]) &&
                    !pairOf(BlockDatas[static_cast<size_t>(cell)].get())) {
                    to = cell;  // the unpaired cell first: it can melt nothing itself
                    break;
                }
            if (to < 0)
                for (int32_t cell : neighbours)
                    if (plain(BlockDatas[static_cast<size_t>(cell)])) {
                        to = cell;
                        break;
                    }
            if (others.empty() || to < 0) return false;
            KUtil::Shuffle(others);
            const auto& q = *others.front();
            const YkBlockDataPtr& moved = KUtil::RandomRange(0, 2) == 1 ? q.first : q.second;
            const int32_t from = CellOf(moved.get());
            if (from < 0) return false;
            std::swap(BlockDatas[static_cast<size_t>(from)], BlockDatas[static_cast<size_t>(to)]);
        }
        b->BlockType = eBlockType::Ice;
        for (int32_t cell : neighbours)
            if (plain(BlockDatas[static_cast<size_t>(cell)]))
                BlockDatas[static_cast<size_t>(cell)]->BlockType = eBlockType::IceNeighbor;
        return true;
    };

    if (IceBlockCount > 0)
        for (const auto& p : _pairs)
            if (!p.first || !p.second) {
                // Cells left empty by a broken question: the ice goes among the others.
                KLogger::WriteWarning("blockData is null!!");
                break;
            }
    for (int32_t pass = IceBlockCount; pass > 0; --pass) {
        std::vector<const std::pair<YkBlockDataPtr, YkBlockDataPtr>*> candidates;
        for (const auto& p : _pairs)
            if (freePair(p)) candidates.push_back(&p);
        if (candidates.empty()) return;
        KUtil::Shuffle(candidates);
        bool placed = false;
        for (const auto* p : candidates) {
            const bool answerFirst = KUtil::RandomRange(0, 2) != 0;
            placed = place(answerFirst ? p->second : p->first, *p) || place(answerFirst ? p->first : p->second, *p);
            if (placed) break;
        }
        if (!placed) return;  // no room left on this board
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

namespace {

// An exact value: numerator over a positive denominator, in lowest terms.
struct Exact {
    int64_t Num = 0;
    int64_t Den = 1;
    bool operator==(const Exact&) const = default;
};

std::optional<Exact> Reduced(int64_t num, int64_t den) {
    if (den == 0) return std::nullopt;
    if (den < 0) num = -num, den = -den;
    const int64_t g = std::gcd(num < 0 ? -num : num, den);
    return Exact{num / g, den / g};
}

// A decimal as text ("12", "0.05", "-1.5"), exactly; nothing for text that is no such number.
std::optional<Exact> DecimalValue(std::string_view integer, std::string_view digits) {
    bool negative = false;
    if (!integer.empty() && integer.front() == '-') negative = true, integer.remove_prefix(1);
    if (integer.empty() && digits.empty()) return std::nullopt;
    // Seven significant digits at most reach a block; more would not fit the exact form.
    if (integer.size() + digits.size() > 18) return std::nullopt;
    int64_t num = 0;
    int64_t den = 1;
    for (char c : integer) {
        if (c < '0' || c > '9') return std::nullopt;
        num = num * 10 + (c - '0');
    }
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        num = num * 10 + (c - '0');
        den *= 10;
    }
    return Reduced(negative ? -num : num, den);
}

// The value an expression has as the game works it out and would show it as an answer: exact
// for whole numbers and fractions, the rounded two-place decimal for decimals.
std::optional<Exact> ExpressionValue(const YkBlockData& e) {
    switch (e.QuestionType) {
        case eQuestionType::Int:
            return Exact{YkUtil::CalculateInt(e.IntValue1.first, e.IntValue1.second, e.Separator), 1};
        case eQuestionType::Vf: {
            const auto [whole, numerator, denominator] =
                YkUtil::CalculateFraction(e.Value1, e.IntValue1, e.Value2, e.IntValue2, e.Separator);
            if (denominator == 0) return std::nullopt;
            return Reduced(int64_t{whole} * denominator + numerator, denominator);
        }
        case eQuestionType::Df: {
            const float v =
                YkUtil::Round2(YkUtil::CalculateFloat(e.FloatValue.first, e.FloatValue.second, e.Separator));
            if (!std::isfinite(v)) return std::nullopt;
            // Below 100 000 a two-place value fits the seven digits the answer text keeps, and
            // the float lies within half a hundredth of it: its hundredths are the shown value.
            if (std::fabs(v) < 1e5f) return Reduced(std::llround(static_cast<double>(v) * 100.0), 100);
            const std::string text = YkUtil::DecimalText(v);
            const size_t point = text.find('.');
            if (point == std::string::npos) return DecimalValue(text, {});
            return DecimalValue(std::string_view(text).substr(0, point), std::string_view(text).substr(point + 1));
        }
        default:
            return std::nullopt;
    }
}

// The value an answer block shows, read from what its face is drawn from.
std::optional<Exact> AnswerValue(const YkBlockData& a) {
    switch (a.QuestionType) {
        case eQuestionType::Int:
            return Exact{a.IntValue1.first, 1};
        case eQuestionType::Vf:
            if (a.IntValue1.second == 0) return std::nullopt;
            return Reduced(int64_t{a.Value1} * a.IntValue1.second + a.IntValue1.first, a.IntValue1.second);
        case eQuestionType::Df:
            if (a.RightWord.empty()) return Exact{a.IntValue1.first, 1};
            return DecimalValue(a.LeftWord.empty() ? std::to_string(a.IntValue1.first) : a.LeftWord, a.RightWord);
        default:
            return std::nullopt;
    }
}

}  // namespace

bool YkStageQuizData::Compare(const YkBlockData* a, const YkBlockData* b) {
    if (!a || !b) return false;
    if (a->SeparatorType == b->SeparatorType || (a->IsExpression() && b->IsExpression())) return false;
    const YkBlockData& e = a->IsExpression() ? *a : *b;
    const YkBlockData& answer = a->IsExpression() ? *b : *a;
    // By value, whatever the kinds: a fraction's 2/5 is not the decimal 2.5 though the digits
    // agree, and the answer 1 is the answer 1 whether a fraction or a decimal made it.
    const std::optional<Exact> expected = ExpressionValue(e);
    const std::optional<Exact> shown = AnswerValue(answer);
    return expected && shown && *expected == *shown;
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
