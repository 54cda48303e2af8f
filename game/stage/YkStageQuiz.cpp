// Building, judging and advancing the boards of a stage.
#include "game/stage/YkStageQuiz.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "framework/runtime/KScheduler.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkDataInfoManager.h"
#include "game/content/YkNetDataCenter.h"
#include "game/stage/AutoResizeGridLayoutGroup.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageEffects.h"
#include "game/stage/YkStageQuizBlock.h"

namespace K7v::Yolkara {

namespace {

// The instruction line as pieces of text and blanks: a fill-in question's "#" marks its blanks,
// each ending the text before it; any other question is one piece.
template <class OnText, class OnBlank>
void ForEachQuestionPiece(const YkStageQuizData& quizData, OnText&& onText, OnBlank&& onBlank) {
    // The pieces are views into Question, so a callback that keeps a text must copy it, as addText
    // does through std::string.
    std::string_view rest = quizData.Question;
    if (quizData.QuizType != eQuizType::Type2) {
        onText(rest);
        return;
    }
    // "a#b#" gives text "a", blank, text "b", blank, and no trailing text. A line that starts with
    // "#" still gives an empty text first, so the texts before blanks are always as many as the
    // blanks.
    for (size_t mark = rest.find('#'); mark != std::string_view::npos; mark = rest.find('#')) {
        onText(rest.substr(0, mark));
        onBlank();
        rest.remove_prefix(mark + 1);
    }
    if (!rest.empty()) onText(rest);
}

}  // namespace

// Both timers capture a Ref instead of this, and each tick asks it again, so a tick that arrives
// after the component is gone does nothing. The trap timer repeats from here on; the fever timer
// is started and stopped by SetPoppingBlocks.
void YkStageQuiz::Awake() {
    engine::Ref<YkStageQuiz> self(this);
    _poppingBlockSE = std::make_shared<KScheduledEventInst<>>(0.015f, [self] {
        if (YkStageQuiz* quiz = self.Get()) quiz->poppingStep();
    });
    _trapColorSE = KScheduler::Instance().Repeat(0.015f, [self] {
        if (YkStageQuiz* quiz = self.Get()) quiz->trapColorStep();
    });
    // A placeholder grid size until BuildBlocks stores the size of the first real board.
    _prevBlockCountX = 1;
    _prevBlockCountY = 1;
}

// The reset and shuffle events exist only once a wrong pair or a shuffle has scheduled them, hence
// the null check.
void YkStageQuiz::OnDestroy() {
    for (KScheduledEventPtr* event : {&_poppingBlockSE, &_trapColorSE, &_resetSelectionSE, &_shuffleSE})
        if (*event) (*event)->Stop();
}

// Drives a board turn: ReverseAllBlocks fills _turn, and each frame passes through here until
// lateActiveStep clears it.
void YkStageQuiz::Update() {
    if (_turn.Active) {
        // Copies: the step may end the turn and drop its data.
        const bool front = _turn.Front;
        const YkStageQuizDataPtr data = _turn.Data;
        lateActiveStep(front, data);
    }
}

// Null before any board is built and again once BuildNextBlocks has moved the index past the last
// board; other methods use that null as the sign that the stage is over.
YkStageQuizData* YkStageQuiz::CurrentQuiz() const {
    if (_quizIndex < 0 || _quizIndex >= QuizCount()) return nullptr;
    return QuizDatas[static_cast<size_t>(_quizIndex)].get();
}

// Null both for an index outside the grid and for a block that has been destroyed. A negative cell
// cast to size_t becomes a huge index and so gives null too.
YkStageQuizBlock* YkStageQuiz::BlockAt(size_t index) const {
    return index < _blocks.size() ? _blocks[index].Get() : nullptr;
}

bool YkStageQuiz::feverActive() const {
    YkScene_MainGame* scene = Scene_MainGame();
    return scene && scene->Round().Fever.IsFever;
}

// While held, HoldsTime reports true and trapColorStep keeps the trap marks invisible.
void YkStageQuiz::setCorrectionTimer(bool hold) {
    _holdTime = hold;
}

bool YkStageQuiz::InitStage(const std::vector<std::shared_ptr<YkNetData_Quiz>>& quizzes) {
    // Dropped first, so that Update does not go on stepping a turn of the previous round over the
    // new board.
    _turn = BoardTurn{};
    clearGroups();
    _poppingBlockSE->Stop();
    _trapColorDelay = 0.0f;
    // A new round starts with its own board: nothing held, no hint left from the last one.
    _holdTime = false;
    IsActiveHint = false;
    _hintBlocks = {};
    AllAnswerCount = 20;
    // The two flags steer the first build: _changeBlock makes BuildNextBlocks show board 0 instead
    // of advancing to board 1, and _createBlock makes BuildBlocks create blocks instead of turning
    // existing ones.
    _createBlock = true;
    _changeBlock = true;
    _buildError.clear();
    QuizDatas.clear();
    _quizIndex = 0;
    std::vector<std::shared_ptr<YkNetData_Quiz>> stage;
    for (const auto& quiz : quizzes)
        if (quiz && quiz->Grade == YkNetDataCenter::Grade && quiz->Stage == YkNetDataCenter::Stage)
            stage.push_back(quiz);
    // Known before the first board: a stage that would run dry halfway never shows a board.
    if (const auto shortStages = YkNetData_Quiz::ShortStages(stage, YkDataInfoManager::QuestionDatas());
        !shortStages.empty()) {
        // Only the first shortage is reported; the board list is still empty at this point, so
        // CurrentQuiz gives null.
        _buildError = shortStages.front();
        engine::Log::Error("The boards of the stage cannot be built: " + _buildError);
        return false;
    }
    try {
        for (const auto& quiz : stage) {
            // Every board draws from a freshly shuffled copy of the whole pool.
            YkNetData_Quiz::CopyAndShuffleBlockTexts(YkNetDataCenter::Grade, YkNetDataCenter::Stage);
            QuizDatas.push_back(std::make_shared<YkStageQuizData>(*quiz));
        }
    } catch (const YkQuestionQueueEmpty& e) {
        // The size counts the boards finished before the throw, so with two built the message
        // names board 3. The finished ones are then dropped, since a stage is built whole or not
        // at all.
        _buildError = "board " + std::to_string(QuizDatas.size() + 1) + ": " + e.what();
        QuizDatas.clear();
        engine::Log::Error("The boards of the stage cannot be built: " + _buildError);
        return false;
    }
    // Needs the complete QuizDatas and must come before BuildNextBlocks, because BuildBlocks hands
    // _mostGlyphsInAFace to every new block.
    reserveGlyphs();
    // A match thaws at most the four neighbours of each of its two blocks.
    _ice.reserve(8);
    YkStageEffects::Prepare();
    // After the effects: their particle systems draw from seeds of their own objects' ids, which
    // stay what they were before the line's pieces were kept.
    reserveQuestionPieces();
    BuildNextBlocks();
    return true;
}

// Counts, for each glyph, the most that any single board shows and the most that any single face
// shows, and reserves the sum. If two boards need a glyph 5 and 8 times and no face holds it more
// than twice, 8 + 2 = 10 are reserved.
void YkStageQuiz::reserveGlyphs() {
    YkRoot* root = YkRoot::Instance();
    if (!root) return;
    // Every board's faces are known now: the pool is filled for the board that needs most of
    // each glyph, and one face more for a shuffle, which makes a face before the old one goes.
    // A board turn hands all faces back before it makes the new ones (lateActiveStep).
    _mostGlyphsInAFace = 0;
    std::array<size_t, YkGlyphPool::FontCount> most{};
    std::array<size_t, YkGlyphPool::FontCount> mostInAFace{};
    std::vector<YkFaceGlyph> face;
    for (const YkStageQuizDataPtr& quiz : QuizDatas) {
        std::array<size_t, YkGlyphPool::FontCount> board{};
        for (const YkBlockDataPtr& data : quiz->BlockDatas) {
            if (!data) continue;
            YkBlockFace::Compose(*data, static_cast<int32_t>(AutoResizeGridLayoutGroup::s_CellSize.x), face);
            _mostGlyphsInAFace = std::max(_mostGlyphsInAFace, face.size());
            std::array<size_t, YkGlyphPool::FontCount> inFace{};
            for (const YkFaceGlyph& glyph : face)
                if (const auto f = static_cast<size_t>(glyph.Font); f < inFace.size()) ++inFace[f];
            for (size_t f = 0; f < inFace.size(); ++f) {
                board[f] += inFace[f];
                mostInAFace[f] = std::max(mostInAFace[f], inFace[f]);
            }
        }
        // A maximum and not a sum over the boards, because only one board is on screen at a time.
        for (size_t f = 0; f < board.size(); ++f) most[f] = std::max(most[f], board[f]);
    }
    for (size_t f = 0; f < most.size(); ++f) {
        const engine::TemplatePtr& tmpl = root->ResourceSetting.NumberFonts[f];
        if (tmpl && most[f] > 0)
            root->Glyphs.Reserve(static_cast<eFontType>(f), most[f] + mostInAFace[f], *tmpl, root->GlyphHolder());
    }
}

// Texts and blanks are counted apart, each by its own maximum. With the lines "a#b" (2 texts, 1
// blank) and "##" (2 empty texts, 2 blanks) the stage needs 2 texts and 2 blanks, and room for 4
// children under the root.
void YkStageQuiz::reserveQuestionPieces() {
    size_t texts = 0;
    size_t blanks = 0;
    for (const YkStageQuizDataPtr& quiz : QuizDatas) {
        size_t t = 0;
        size_t b = 0;
        ForEachQuestionPiece(
            *quiz, [&t](std::string_view) { ++t; }, [&b] { ++b; });
        texts = std::max(texts, t);
        blanks = std::max(blanks, b);
    }
    if (engine::SceneObject* root = QuestionRoot.Get()) root->ReserveChildren(texts + blanks);
    _questionTexts.reserve(texts);
    _blankTexts.reserve(blanks);
    _spareQuestionTexts.reserve(texts);
    _spareBlankTexts.reserve(blanks);
    // Tops up one spare list until the spares plus the pieces now in the line (`out`) reach
    // `want`; a later stage in the same scene therefore creates only what is lacking.
    const auto fill = [this](std::vector<engine::Ref<engine::Text>>& spare, size_t out, size_t want,
                             const engine::TemplatePtr& tmpl, bool blank) {
        // Dead spares go first, or they would count towards `want` and leave the line short.
        std::erase_if(spare, [](const engine::Ref<engine::Text>& t) { return !t || t->Owner().IsBeingDestroyed(); });
        if (!tmpl) return;
        while (spare.size() + out < want) {
            engine::SceneObject* made = engine::Instantiate(*tmpl, &pieceHolder());
            engine::Text* text = made->GetComponentInChildren<engine::Text>(true);
            // A template without a Text can never fill the list, so the loop has to end here;
            // going on would create and destroy pieces forever.
            if (!text) {
                engine::Destroy(made);
                return;
            }
            keepPiece(spare, *text, blank);
        }
    };
    fill(_spareQuestionTexts, _questionTexts.size(), texts, QuestionTextTemplate, false);
    fill(_spareBlankTexts, _blankTexts.size(), blanks, QuestionBlankTemplate, true);
}

// Made on first use, and made anew if the earlier holder has been destroyed.
engine::SceneObject& YkStageQuiz::pieceHolder() {
    if (engine::SceneObject* holder = _pieceHolder.Get()) return *holder;
    engine::SceneObject* holder = engine::CreateUIObject("QuestionPieces", &Owner());
    // The inactive holder is what hides the parked pieces; they need no switching of their own
    // when they are moved in or out.
    holder->SetActive(false);
    _pieceHolder = holder;
    return *holder;
}

// Takes a parked piece if a live one is left and otherwise creates one from the template. The
// piece becomes the last child of QuestionRoot, so the order of the calls is the order of the
// line. The result may be null, which the callers check. A reused text still holds its old words;
// addText replaces them.
engine::Text* YkStageQuiz::takePiece(std::vector<engine::Ref<engine::Text>>& spare, const engine::TemplatePtr& tmpl,
                                     bool blank) {
    engine::SceneObject* root = QuestionRoot.Get();
    while (!spare.empty()) {
        engine::Text* text = spare.back().Get();
        spare.pop_back();
        // The lists hold the Text component, but what moves is the whole piece: for a blank that
        // is the box around the text, so the parent is taken; for an instruction text it is the
        // text's own object.
        engine::SceneObject* piece = text ? (blank ? text->Owner().Parent() : &text->Owner()) : nullptr;
        if (!piece || piece->IsBeingDestroyed()) continue;
        piece->SetParent(root, false);
        // A blank starts empty, as its template makes it; the last board's answer is not kept.
        if (blank && !text->GetText().empty()) text->SetText(std::string());
        return text;
    }
    if (!tmpl) return nullptr;
    engine::SceneObject* made = engine::Instantiate(*tmpl, root);
    return made->GetComponentInChildren<engine::Text>(true);
}

// The counterpart of takePiece: moves the piece under the hidden holder and remembers its text. A
// piece that is already being destroyed is not kept.
void YkStageQuiz::keepPiece(std::vector<engine::Ref<engine::Text>>& spare, engine::Text& text, bool blank) {
    engine::SceneObject* piece = blank ? text.Owner().Parent() : &text.Owner();
    if (!piece || piece->IsBeingDestroyed()) return;
    piece->SetParent(&pieceHolder(), false);
    spare.emplace_back(&text);
}

// Tells whether the board can still be played as it stands. Matched blocks and frozen ones do not
// count, so a pair with one half under ice is no open match; a block marked IceNeighbor does
// count.
bool YkStageQuiz::hasOpenMatch() const {
    const auto dataAt = [this](int32_t i) -> const YkBlockData* {
        const YkStageQuizBlock* b = _blocks[static_cast<size_t>(i)].Get();
        return b ? b->BlockData().get() : nullptr;
    };
    const auto open = [this](int32_t i) {
        const YkStageQuizBlock* b = _blocks[static_cast<size_t>(i)].Get();
        return !b->IsAnswer && b->BlockData()->BlockType != eBlockType::Ice;
    };
    return YkStageQuizData::FindMatch(static_cast<int32_t>(_blocks.size()), dataAt, open).first >= 0;
}

bool YkStageQuiz::BuildNextBlocks() {
    YkStageQuizData* quiz = CurrentQuiz();
    if (!quiz) return false;
    // A board that has not been shown yet is kept: the blocks on screen still belong to the
    // one before it (or to no board at all), so they say nothing about its matches.
    const bool keep = _changeBlock || (quiz->AnswerCount > 0 && hasOpenMatch());
    // Traced: after InitStage _changeBlock is true, so board 0 is kept and built. Called again
    // with 3 answers and an open match left, nothing is built and the result is true. With no
    // answer or no open match left, the index moves to 1 and that board is built. After the last
    // board the index equals QuizCount and the result is false from then on.
    if (!keep) {
        _quizIndex += 1;
        _changeBlock = true;
    }
    if (_quizIndex < QuizCount()) {
        if (_changeBlock) {
            // Cleared before the build, so that the next call judges this board by its matches
            // instead of showing it again.
            _changeBlock = false;
            BuildBlocks(QuizDatas[static_cast<size_t>(_quizIndex)]);
        }
        return true;
    }
    return false;
}

// Compares the texts piece by piece but only counts the blanks, since their content is the
// player's answer and not part of the question. A child count that differs from the two lists
// means that the root holds something else or has lost a piece, and the line is then rebuilt.
bool YkStageQuiz::lineShows(const YkStageQuizData& quizData) const {
    const engine::SceneObject* root = QuestionRoot.Get();
    if (!root || root->ChildCount() != _questionTexts.size() + _blankTexts.size()) return false;
    size_t text = 0;
    size_t blanks = 0;
    bool same = true;
    ForEachQuestionPiece(
        quizData,
        [&](std::string_view piece) {
            const engine::Text* t = text < _questionTexts.size() ? _questionTexts[text].Get() : nullptr;
            same = same && t && t->Owner().Parent() == root && t->GetText() == piece;
            // Counts on past the end of the list, so a question with more texts than the line
            // shows also fails the final comparison.
            ++text;
        },
        [&] { ++blanks; });
    return same && text == _questionTexts.size() && blanks == _blankTexts.size();
}

// Parks every live piece of the line and empties both lists; a second call finds nothing to do.
void YkStageQuiz::releaseLine() {
    for (const auto& text : _questionTexts)
        if (engine::Text* t = text.Get()) keepPiece(_spareQuestionTexts, *t, false);
    _questionTexts.clear();
    for (const auto& text : _blankTexts)
        if (engine::Text* t = text.Get()) keepPiece(_spareBlankTexts, *t, true);
    _blankTexts.clear();
}

void YkStageQuiz::ClearBlocks(bool destroyBlocks) {
    clearBlocks(destroyBlocks, false);
}

void YkStageQuiz::clearBlocks(bool destroyBlocks, bool keepLine) {
    // Forgotten even when the blocks stay, because the remembered pair belongs to the board being
    // left.
    _selectBlocks = {};
    if (destroyBlocks) {
        for (const auto& block : _blocks)
            if (YkStageQuizBlock* b = block.Get()) {
                // The glyphs have to leave the block before it is destroyed, so that they return
                // to the pool for the blocks made next.
                b->ClearFace();
                engine::Destroy(&b->Owner());
            }
        _blocks.clear();
    }
    if (!keepLine) releaseLine();
}

// Shows a board in one of two ways. With _createBlock set, the blocks are made anew at once.
// Otherwise the present blocks turn to their backs, lateActiveStep swaps their data, and
// onBackDone turns them to the front again. The instruction line changes immediately in both
// cases.
void YkStageQuiz::BuildBlocks(const YkStageQuizDataPtr& quizData) {
    if (!quizData) return;
    // lineShows is evaluated before anything is cleared, so a line that already fits survives and
    // BuildQuestionText can leave it in place.
    clearBlocks(_createBlock, lineShows(*quizData));
    if (_createBlock) {
        engine::SceneObject* root = StageBlockRoot.Get();
        if (root)
            if (auto* grid = root->GetComponent<AutoResizeGridLayoutGroup>())
                grid->CalculateCellSize(quizData->BlockCountX, quizData->BlockCountY);
        if (!StageBlockTemplate) {
            engine::Log::Error("StageBlockTemplate is not set.");
        } else {
            for (int32_t r = 0; r < quizData->BlockCountY; ++r) {
                for (int32_t c = 0; c < quizData->BlockCountX; ++c) {
                    engine::SceneObject* made = engine::Instantiate(*StageBlockTemplate, root);
                    auto* block = made->GetComponentInChildren<YkStageQuizBlock>(true);
                    if (!block) {
                        engine::Log::Error("StageBlockTemplate holds no YkStageQuizBlock.");
                        engine::Destroy(made);
                        continue;
                    }
                    // Row-major: with 4 columns, row 1 and column 2 give cell 6. A cell beyond the
                    // board's data is initialized with null.
                    const auto cell = static_cast<size_t>(r * quizData->BlockCountX + c);
                    block->ReserveFace(_mostGlyphsInAFace);
                    block->Initialize(cell < quizData->BlockDatas.size() ? quizData->BlockDatas[cell] : nullptr);
                    _blocks.emplace_back(block);
                }
            }
        }
        // The size of the grid on screen, not of the board to come. Turns, hints, shuffles and the
        // ice search index by it, and isSameBlockCount compares it with the current board.
        _prevBlockCountX = quizData->BlockCountX;
        _prevBlockCountY = quizData->BlockCountY;
        if (feverActive()) {
            // Blocks made during fever are coloured at once instead of waiting for the next
            // poppingStep. With _isPoppingSwap false the phase is 1, so cell 0 takes value 1, cell
            // 1 value 0, and so on in turn.
            const int32_t phase = 1 - (_isPoppingSwap ? 1 : 0);
            for (size_t i = 0; i < _blocks.size(); ++i)
                if (YkStageQuizBlock* b = _blocks[i].Get())
                    b->SetBlockColorType(
                        static_cast<YkStageQuizBlock::eBlockColorType>((static_cast<int32_t>(i) + phase) % 2));
        }
    } else {
        ReverseAllBlocks(false, quizData);
    }
    // Later boards reuse the blocks by turning them; onBackDone sets the flag again when the grid
    // size changes.
    _createBlock = false;
    BuildQuestionText(*quizData);
}

void YkStageQuiz::BuildQuestionText(const YkStageQuizData& quizData) {
    engine::SceneObject* root = QuestionRoot.Get();
    // Most boards of a stage share their instruction: a line that already says it stays as it
    // is, its blanks emptied as new ones would be.
    if (lineShows(quizData)) {
        for (const auto& blank : _blankTexts)
            if (engine::Text* t = blank.Get(); t && !t->GetText().empty()) t->SetText(std::string());
        return;
    }
    // After BuildBlocks the line is already released and the lists are empty; a direct call needs
    // this to park the old pieces before new ones are taken.
    releaseLine();
    const auto addText = [this](std::string_view piece) {
        if (!QuestionTextTemplate) return;
        if (engine::Text* text = takePiece(_spareQuestionTexts, QuestionTextTemplate, false)) {
            if (text->GetText() != piece) text->SetText(std::string(piece));
            _questionTexts.emplace_back(text);
        }
    };
    const auto addBlank = [this] {
        if (!QuestionBlankTemplate) return;
        if (engine::Text* text = takePiece(_spareBlankTexts, QuestionBlankTemplate, true))
            _blankTexts.emplace_back(text);
    };
    ForEachQuestionPiece(quizData, addText, addBlank);
    // A line of one piece needs no forced layout. A fill-in line has pieces side by side whose
    // widths may have changed, so it is laid out now and not at the next layout pass.
    if (quizData.QuizType != eQuizType::Type2) return;
    if (root)
        if (engine::RectTransform* rect = root->GetRectTransform())
            engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
}

// BuildNextBlocks has already advanced the index when a turn asks this, so it compares the old
// grid on screen with the board about to be shown.
bool YkStageQuiz::isSameBlockCount() const {
    const YkStageQuizData* quiz = CurrentQuiz();
    return quiz && _prevBlockCountX == quiz->BlockCountX && _prevBlockCountY == quiz->BlockCountY;
}

// Collects the marked blocks and judges only when there are exactly two. A match lowers
// AnswerCount, retires both blocks and thaws ice beside them; a wrong pair shows its marks and
// locks the clicks until a delayed reset. Moving to the next board is left to the caller through
// BuildNextBlocks.
bool YkStageQuiz::CheckQuizAnswer(bool& isWrong) {
    isWrong = false;
    _selectBlocks = {};
    std::vector<std::pair<YkStageQuizBlock*, int32_t>>& selected = _selected;
    selected.clear();
    // A matched block is out of play, whatever mark it may carry.
    for (size_t i = 0; i < _blocks.size(); ++i)
        if (YkStageQuizBlock* b = _blocks[i].Get(); b && b->IsSelected() && !b->IsAnswer)
            selected.emplace_back(b, static_cast<int32_t>(i));
    // Returns false with isWrong still false, which is how a caller recognises an unfinished
    // selection.
    if (selected.size() != 2) return false;
    YkStageQuizBlock* first = selected[0].first;
    YkStageQuizBlock* second = selected[1].first;
    _selectBlocks = {first, second};

    const bool match = YkStageQuizData::Compare(first->BlockData(), second->BlockData());
    isWrong = !match;
    if (match) {
        if (YkStageQuizData* quiz = CurrentQuiz()) quiz->AnswerCount -= 1;
        first->Answer();
        second->Answer();
        std::vector<YkStageQuizBlock*>& ice = _ice;
        ice.clear();
        for (const auto& [block, index] : selected) {
            // Only a matched block that carries the IceNeighbor mark thaws anything, and the mark
            // is used up by it. Both blocks are looked at, so one match can thaw ice around each.
            if (!block->BlockData() || block->BlockData()->BlockType != eBlockType::IceNeighbor) continue;
            findIceBlocks(ice, index);
            block->BlockData()->BlockType = eBlockType::None;
        }
        for (YkStageQuizBlock* block : ice) {
            YkStageEffects::IceExplosion(block->GetTransform().Position());
            if (engine::Image* cover = block->IceImage.Get()) {
                engine::Ref<engine::Image> coverRef(cover);
                // The fade outlives this call by a second, and the block may be destroyed
                // meanwhile, so the cover is looked up again at the end.
                engine::Tweens::Fade(*cover, 0.0f, 1.0f).OnComplete([coverRef] {
                    if (engine::Image* c = coverRef.Get()) c->Owner().SetActive(false);
                });
            }
            // Changed at once and not when the fade ends: the BuildNextBlocks check that follows
            // must already count the thawed block as open, or the board could be given up while
            // matches remain.
            block->BlockData()->BlockType = eBlockType::None;
        }
        return true;
    }

    auto isTrap = [](const YkStageQuizBlock* b) {
        return b->BlockData() && b->BlockData()->BlockType == eBlockType::Trap;
    };
    // If both blocks are traps, the effect appears at the first one in board order.
    if (isTrap(first) || isTrap(second))
        YkStageEffects::Wrong(WrongRoot.Get(), (isTrap(first) ? first : second)->GetTransform().Position());
    // Seen in a muted classroom too, fever or not.
    first->ShowWrong(true);
    second->ShowWrong(true);
    // During fever poppingStep already shakes the unmatched blocks on its own beat.
    if (!feverActive()) {
        first->Shake(0.2f, 15.0f, 30);
        second->Shake(0.2f, 15.0f, 30);
    }
    // No further tap counts for 0.3 seconds, so the two blocks stay marked while the mistake is
    // visible. The event then resets every block, empties the blanks and opens the clicks again.
    YkStageQuizBlock::s_canClick = false;
    engine::Ref<YkStageQuiz> self(this);
    _resetSelectionSE = KScheduler::Instance().Schedule(0.3f, [self] {
        YkStageQuiz* quiz = self.Get();
        if (!quiz) return;
        for (const auto& block : quiz->_blocks)
            if (YkStageQuizBlock* b = block.Get()) b->ResetSelection();
        for (const auto& text : quiz->_blankTexts)
            if (engine::Text* t = text.Get()) t->SetText("");
        YkStageQuizBlock::s_canClick = true;
    });
    return false;
}

// ---- board events ----

void YkStageQuiz::ReverseAllBlocks(bool isFront, YkStageQuizDataPtr quizData) {
    const int32_t x = _prevBlockCountX;
    const int32_t y = _prevBlockCountY;
    // A grid of 4 columns and 3 rows has 4 + 3 - 1 = 6 diagonals, numbered 0 to 5.
    const int32_t groups = x + y - 1;
    _lateActiveGroupIndex = 0;
    _lateActiveDelay = 0.0f;
    addGroups(static_cast<size_t>(std::max(groups, 0)));

    engine::Ref<YkStageQuiz> self(this);
    YkStageQuizBlock* last = nullptr;
    // Any turn holds the round's time, the countdown's turn to the front included, until the
    // front-done action releases it.
    setCorrectionTimer(true);
    if (isFront) {
        // The front wave runs from the last row's first cell to the first row's last cell. In the
        // 4 by 3 grid, row 2 column 0 is in group 0 and row 0 column 3 in group 2 + 3 = 5.
        for (int32_t r = y - 1; r >= 0; --r)
            for (int32_t c = 0; c < x; ++c)
                if (YkStageQuizBlock* b = BlockAt(static_cast<size_t>(r * x + c))) {
                    const auto group = static_cast<size_t>((y - 1 - r) + c);
                    _stageQuizBlockGroupList[group].emplace_back(b);
                    if (static_cast<int32_t>(group) == groups - 1) last = b;
                }
        // The last diagonal holds a single corner cell, and its block is the last to start, so its
        // completion stands for the whole board's.
        if (last)
            last->OnCompleteReverse = [self] {
                if (YkStageQuiz* quiz = self.Get()) quiz->onFrontDone();
            };
    } else {
        // Stays locked through the turn to the back and the turn to the front; onFrontDone opens
        // it.
        YkStageQuizBlock::s_canClick = false;
        // The back wave takes the opposite way: row 0 column 3 is in group 0 and row 2 column 0 in
        // group 2 + 3 = 5.
        for (int32_t r = 0; r < y; ++r)
            for (int32_t c = x - 1; c >= 0; --c)
                if (YkStageQuizBlock* b = BlockAt(static_cast<size_t>(r * x + c))) {
                    const auto group = static_cast<size_t>(r + (x - 1 - c));
                    _stageQuizBlockGroupList[group].emplace_back(b);
                    if (static_cast<int32_t>(group) == groups - 1) last = b;
                }
        if (last)
            last->OnCompleteReverse = [self] {
                if (YkStageQuiz* quiz = self.Get()) quiz->onBackDone();
            };
    }
    // Only registers the turn; the first group starts from Update once the interval has passed. A
    // turn that is already active keeps its own direction and data.
    if (!_turn.Active) _turn = BoardTurn{true, isFront, quizData};
}

// The groups' lists go to spare storage and come back at the next turn, so that a turn builds
// its groups without allocating.
void YkStageQuiz::addGroups(size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (_spareGroups.empty()) {
            _stageQuizBlockGroupList.emplace_back();
            continue;
        }
        _stageQuizBlockGroupList.push_back(std::move(_spareGroups.back()));
        _spareGroups.pop_back();
    }
}

void YkStageQuiz::clearGroups() {
    for (auto& group : _stageQuizBlockGroupList) {
        // Clearing a vector keeps its capacity, which is the storage that the next turn reuses.
        group.clear();
        _spareGroups.push_back(std::move(group));
    }
    _stageQuizBlockGroupList.clear();
}

// Starts one diagonal each time more than LateActiveItv has gathered. The 4 by 3 grid therefore
// takes six intervals for its groups and a seventh to end the turn and change the data. Without a
// current quiz the remaining groups are skipped and the turn ends.
void YkStageQuiz::lateActiveStep(bool isFront, const YkStageQuizDataPtr& quizData) {
    _lateActiveDelay += YkScene_MainGame::DeltaTime;
    if (_lateActiveDelay <= LateActiveItv) return;
    const bool groupsLeft = _lateActiveGroupIndex < static_cast<int32_t>(_stageQuizBlockGroupList.size());
    if (CurrentQuiz() && groupsLeft) {
        for (const auto& block : _stageQuizBlockGroupList[static_cast<size_t>(_lateActiveGroupIndex)])
            if (YkStageQuizBlock* b = block.Get()) b->ReverseBlock(false, isFront);
        _lateActiveGroupIndex += 1;
        _lateActiveDelay = 0.0f;
        return;
    }
    // One interval after the last group started, so that group is already past its 90° point
    // and its face is hidden when the data changes under it.
    const YkStageQuizDataPtr data = quizData;
    clearGroups();
    // From here IsTurningBoard is false, while HoldsTime stays true until the blocks are back on
    // their fronts.
    _turn = BoardTurn{};
    // Only a turn to the back changes data, and only when the grid size stays the same; for
    // another size onBackDone replaces the blocks themselves.
    if (!isFront && data && isSameBlockCount()) {
        const size_t changed = std::min(_blocks.size(), data->BlockDatas.size());
        // Every old face goes back to the glyph pool before the new ones take from it, so a turn
        // needs no more glyphs than the new board shows.
        for (size_t i = 0; i < changed; ++i)
            if (YkStageQuizBlock* b = _blocks[i].Get(); b && data->BlockDatas[i]) b->ClearFace();
        for (size_t i = 0; i < changed; ++i)
            if (YkStageQuizBlock* b = _blocks[i].Get()) b->ChangeBlockData(data->BlockDatas[i]);
    }
}

// With all blocks on their backs, a board of another size gets new blocks here, and BuildBlocks
// updates the stored grid size before the front wave is laid out from it.
void YkStageQuiz::onBackDone() {
    if (!isSameBlockCount() && CurrentQuiz()) {
        _createBlock = true;
        BuildBlocks(QuizDatas[static_cast<size_t>(_quizIndex)]);
    }
    // No data goes along, since the turn to the front only reveals what is already on the blocks.
    ReverseAllBlocks(true, nullptr);
}

void YkStageQuiz::onFrontDone() {
    YkStageQuizBlock::s_canClick = true;
    setCorrectionTimer(false);
    for (const auto& block : _blocks)
        if (YkStageQuizBlock* b = block.Get()) b->StartBlock();
}

// A shuffle ends exactly as a board turn does: clicks open, time running, every block started
// again.
void YkStageQuiz::releaseBoard() {
    onFrontDone();
}

void YkStageQuiz::SetHintBlocks(bool active) {
    if (!CurrentQuiz()) return;
    IsActiveHint = active;
    if (active) {
        _hintBlocks[0].Reset();
        _hintBlocks[1].Reset();
        const size_t cells = static_cast<size_t>(_prevBlockCountX) * static_cast<size_t>(_prevBlockCountY);
        std::vector<YkStageQuizBlock*> open;
        for (size_t i = 0; i < cells; ++i)
            if (YkStageQuizBlock* b = BlockAt(i); b && !b->IsAnswer && b->BlockData()) open.push_back(b);
        // The search takes the first pair it finds, so shuffling the list is what makes the choice
        // random.
        KUtil::Shuffle(open);
        const auto frozen = [](const YkStageQuizBlock* b) { return b->BlockData()->BlockType == eBlockType::Ice; };
        for (YkStageQuizBlock* a : open) {
            if (frozen(a)) continue;
            for (YkStageQuizBlock* b : open) {
                // A block would match itself, and a frozen one cannot be played, so neither may
                // become the partner. If no pair is found, both hint slots stay empty and no block
                // is marked.
                if (b == a || frozen(b) || !YkStageQuizData::Compare(a->BlockData(), b->BlockData())) continue;
                _hintBlocks[0] = a;
                _hintBlocks[1] = b;
                break;
            }
            if (_hintBlocks[0]) break;
        }
    }
    // Switching off works on the pair remembered from the last activation, so the slots must not
    // be cleared before this.
    for (auto& hint : _hintBlocks)
        if (YkStageQuizBlock* b = hint.Get()) b->ShowHint(active);
}

// Picks half of the movable blocks, turns them to the back, exchanges their data in pairs and
// turns them to the front again. Clicks and the round's time are held from the first turn until
// releaseBoard.
void YkStageQuiz::BlockShuffle() {
    if (!CurrentQuiz()) return;
    const size_t cells = static_cast<size_t>(_prevBlockCountX) * static_cast<size_t>(_prevBlockCountY);
    std::vector<engine::Ref<YkStageQuizBlock>> candidates;
    for (size_t i = 0; i < cells; ++i) {
        YkStageQuizBlock* b = BlockAt(i);
        if (!b || b->IsAnswer || b->IsShowHint() || !b->BlockData()) continue;
        const eBlockType type = b->BlockData()->BlockType;
        // Thawing goes by position: an IceNeighbor mark only works beside its ice. Moving either
        // block's data would separate the two.
        if (type == eBlockType::Ice || type == eBlockType::IceNeighbor) continue;
        b->ResetSelection();
        candidates.emplace_back(b);
    }
    const size_t n = candidates.size();
    const size_t k = n / 2;
    // Half of the candidates are used, and at least two are needed for an exchange, so fewer than
    // 4 leaves the board as it is. With 9 candidates 4 take part, with 10 it is 5.
    if (n < 4) return;
    KUtil::Shuffle(candidates);
    candidates.resize(k);
    YkStageQuizBlock::s_canClick = false;
    setCorrectionTimer(true);

    engine::Ref<YkStageQuiz> self(this);
    auto turned = [self, candidates] {
        YkStageQuiz* quiz = self.Get();
        if (!quiz) return;
        auto exchange = [&](size_t a, size_t b) {
            YkStageQuizBlock* first = candidates[a].Get();
            YkStageQuizBlock* second = candidates[b].Get();
            if (!first || !second) return;
            // Keeps the first block's data alive while that block takes over the second's.
            YkBlockDataPtr data = first->BlockData();
            first->ChangeBlockData(second->BlockData());
            second->ChangeBlockData(std::move(data));
        };
        const size_t count = candidates.size();
        for (size_t p = 0; p < count / 2; ++p) exchange(2 * p, 2 * p + 1);
        // An odd block out is exchanged with the first one. With data A B C D E, the pairs give B
        // A D C E, and the last exchange gives E A D C B, so no block keeps its own data.
        if (count % 2 == 1) exchange(0, count - 1);
        // The blocks rest on their backs for half a second before they turn. Only the last
        // candidate carries the action that releases the board.
        quiz->_shuffleSE = KScheduler::Instance().Schedule(0.5f, [self, candidates] {
            for (size_t j = 0; j < candidates.size(); ++j) {
                YkStageQuizBlock* b = candidates[j].Get();
                if (!b) continue;
                if (j + 1 == candidates.size())
                    b->OnCompleteReverse = [self] {
                        if (YkStageQuiz* q = self.Get()) q->releaseBoard();
                    };
                b->ReverseBlock(false, true);
            }
        });
    };
    for (size_t j = 0; j < k; ++j) {
        YkStageQuizBlock* b = candidates[j].Get();
        // Set before the turn starts, so that the action is in place whenever the turn completes.
        if (j + 1 == k) b->OnCompleteReverse = turned;
        b->ReverseBlock(false, false);
    }
}

// Looks at the four direct neighbours. With 4 columns and 12 blocks, index 4 has cell 0 above,
// cell 8 below and cell 5 to the right, but nothing to the left.
void YkStageQuiz::findIceBlocks(std::vector<YkStageQuizBlock*>& results, int32_t index) const {
    const int32_t x = _prevBlockCountX;
    const auto count = static_cast<int32_t>(_blocks.size());
    auto consider = [&](int32_t cell) {
        YkStageQuizBlock* b = BlockAt(static_cast<size_t>(cell));
        if (!b || !b->BlockData() || b->BlockData()->BlockType != eBlockType::Ice) return;
        // One ice block can lie beside both matched blocks, and it must explode and fade only
        // once.
        if (std::find(results.begin(), results.end(), b) == results.end()) results.push_back(b);
    };
    if (x <= 0) return;
    if (index - x >= 0) consider(index - x);
    if (index + x < count) consider(index + x);
    // The column test keeps the search in its row; without it the left neighbour of index 4 would
    // be cell 3, at the far end of the row above.
    if (index % x > 0) consider(index - 1);
    if (index % x < x - 1) consider(index + 1);
}

void YkStageQuiz::SetPoppingBlocks(bool active) {
    if (active) {
        // Starts with a full interval, so the colours appear on the first tick that adds time
        // instead of half a second later.
        _poppingSwapDelay = PoppingSwapItv;
        _isPoppingSwap = false;
        _poppingBlockSE->Repeat();
        return;
    }
    // Stopped before the colours are restored, or a later tick would paint the blocks again.
    _poppingBlockSE->Stop();
    if (!CurrentQuiz()) return;
    const size_t cells = static_cast<size_t>(_prevBlockCountX) * static_cast<size_t>(_prevBlockCountY);
    for (size_t i = 0; i < cells; ++i)
        if (YkStageQuizBlock* b = BlockAt(i)) b->SetBlockColorType(YkStageQuizBlock::eBlockColorType::Default);
}

void YkStageQuiz::poppingStep() {
    // Follows the game's time scale: at scale 1 the interval is passed on the 34th tick, at 0.51
    // seconds, and at scale 0 the colours stand still.
    _poppingSwapDelay += YkScene_MainGame::TimeScale * 0.015f;
    if (_poppingSwapDelay <= PoppingSwapItv) return;
    const int32_t x = _prevBlockCountX;
    const int32_t swap = _isPoppingSwap ? 1 : 0;
    const size_t cells = static_cast<size_t>(x) * static_cast<size_t>(_prevBlockCountY);
    for (size_t i = 0; i < cells; ++i) {
        YkStageQuizBlock* b = BlockAt(i);
        if (!b) continue;
        const auto cell = static_cast<int32_t>(i);
        int32_t p = 0;
        // Gives a chequered pattern for any width. With an odd width, cell parity already
        // alternates from row to row. With an even width every row would start alike, so odd rows
        // are shifted: at width 4 without swap, cell 0 gets Fever1 and cell 4, with p = 1, gets
        // Fever2.
        if (x % 2 == 1)
            p = 1 - swap;
        else
            p = (cell / x) % 2 == 1 ? 1 - swap : swap;
        b->SetBlockColorType((cell + p) % 2 == 0 ? YkStageQuizBlock::eBlockColorType::Fever1
                                                 : YkStageQuizBlock::eBlockColorType::Fever2);
        if (!b->IsAnswer) b->Shake(0.2f, 15.0f, 30);
    }
    if (YkScene_MainGame* scene = Scene_MainGame()) scene->GuiSetting.ShakeFeverGui();
    _poppingSwapDelay = 0.0f;
    // The next beat exchanges the two colours on every cell.
    _isPoppingSwap = !_isPoppingSwap;
}

void YkStageQuiz::trapColorStep() {
    _trapColorDelay += 0.015f;
    // One value shared by all blocks. The clamp flattens the wave: the alpha stays at 0.4 until
    // about 1.16 seconds, falls to 0.1 by about 1.47 and then rises again, repeating every 3.14
    // seconds. It is 0 during a turn or a shuffle, so the blinking does not give a trap away while
    // blocks move.
    YkStageQuizBlock::TrapBlockAlpha = _holdTime ? 0.0f : std::clamp(std::fabs(std::cos(_trapColorDelay)), 0.1f, 0.4f);
}

}  // namespace K7v::Yolkara
