// The board of one stage: the boards built for the current grade and stage, the grid of block
// components showing the current one, the instruction above it, the judging of a selected pair,
// and the board's timed events (the turn in diagonal waves, shuffles, ice, fever colours, trap
// blinking).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "framework/runtime/KScheduledEvent.h"
#include "game/content/YkNetData_Quiz.h"
#include "game/stage/YkBaseObject.h"
#include "game/stage/YkStageQuizData.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace K7v::Yolkara {

class YkStageQuizBlock;

using YkStageQuizDataPtr = std::shared_ptr<YkStageQuizData>;

class YkStageQuiz : public YkBaseObject {
public:
    // Set in the scene.
    engine::Ref<engine::SceneObject> QuestionRoot;
    engine::Ref<engine::SceneObject> WrongRoot;
    engine::TemplatePtr QuestionTextTemplate;
    engine::TemplatePtr QuestionBlankTemplate;
    engine::TemplatePtr StageBlockTemplate;
    engine::Ref<engine::SceneObject> StageBlockRoot;  // carries the AutoResizeGridLayoutGroup

    static constexpr float PoppingSwapItv = 0.5f;
    static constexpr float LateActiveItv = 0.15f;

    std::vector<YkStageQuizDataPtr> QuizDatas;
    bool IsActiveHint = false;
    int32_t AllAnswerCount = 20;

    const std::vector<engine::Ref<YkStageQuizBlock>>& Blocks() const { return _blocks; }
    int32_t QuizCount() const { return static_cast<int32_t>(QuizDatas.size()); }
    YkStageQuizData* CurrentQuiz() const;
    int32_t QuizIndex() const { return _quizIndex; }
    const std::vector<engine::Ref<engine::Text>>& QuestionTexts() const { return _questionTexts; }
    const std::vector<engine::Ref<engine::Text>>& BlankTexts() const { return _blankTexts; }
    // A board turn is under way (its groups are still being started).
    bool IsTurningBoard() const { return _turn.Active; }
    // A turn or a shuffle is under way: the round's timer, combo idle time and fever time stand
    // still until the blocks are back on their fronts.
    bool HoldsTime() const { return _holdTime; }
    std::array<engine::Ref<YkStageQuizBlock>, 2>& HintBlocks() { return _hintBlocks; }

    // Builds the boards of the chosen grade and stage from `quizzes` and shows the first. False,
    // with no board at all and BuildError saying why, when the question pool is too small.
    bool InitStage(const std::vector<std::shared_ptr<YkNetData_Quiz>>& quizzes);
    // Why the last InitStage built no boards; empty after a success.
    const std::string& BuildError() const { return _buildError; }
    // True while a board is current; moves to the next board only when no open match is left.
    bool BuildNextBlocks();
    // True for a correct match of the two selected blocks; isWrong tells a wrong pair from a
    // selection that is not yet a pair.
    bool CheckQuizAnswer(bool& isWrong);
    void ClearBlocks(bool destroyBlocks);
    void BuildBlocks(const YkStageQuizDataPtr& quizData);
    void BuildQuestionText(const YkStageQuizData& quizData);
    bool isSameBlockCount() const;

    // Turns every block to the front, or to the back and then on to quizData.
    void ReverseAllBlocks(bool isFront, YkStageQuizDataPtr quizData);
    void BlockShuffle();
    // Adds the Ice blocks beside `index` to `results` (each once).
    void findIceBlocks(std::vector<YkStageQuizBlock*>& results, int32_t index) const;
    void SetPoppingBlocks(bool active);
    // Marks (or unmarks) one open matching pair of unfrozen blocks, chosen at random.
    void SetHintBlocks(bool active);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Judging a pair: the selected blocks and the frozen ones a match thaws, in storage kept
    // from tap to tap.
    std::vector<std::pair<YkStageQuizBlock*, int32_t>> _selected;
    std::vector<YkStageQuizBlock*> _ice;
    void reserveGlyphs();
    // The instruction line's pieces are kept between boards: the ones a board hands back wait,
    // hidden, under a holder of the board's own for the next board.
    void reserveQuestionPieces();
    engine::SceneObject& pieceHolder();
    engine::Text* takePiece(std::vector<engine::Ref<engine::Text>>& spare, const engine::TemplatePtr& tmpl, bool blank);
    void keepPiece(std::vector<engine::Ref<engine::Text>>& spare, engine::Text& text, bool blank);
    // The line shown already says what `quizData` would make of it.
    bool lineShows(const YkStageQuizData& quizData) const;
    void releaseLine();
    void clearBlocks(bool destroyBlocks, bool keepLine);
    void addGroups(size_t count);
    void clearGroups();
    YkStageQuizBlock* BlockAt(size_t index) const;
    bool hasOpenMatch() const;
    bool feverActive() const;
    void setCorrectionTimer(bool hold);
    void lateActiveStep(bool isFront, const YkStageQuizDataPtr& quizData);
    void onBackDone();
    void onFrontDone();
    void poppingStep();
    void trapColorStep();
    void releaseBoard();

    std::vector<engine::Ref<YkStageQuizBlock>> _blocks;  // row-major
    std::array<engine::Ref<YkStageQuizBlock>, 2> _selectBlocks;
    std::array<engine::Ref<YkStageQuizBlock>, 2> _hintBlocks;
    bool _isPoppingSwap = false;
    float _poppingSwapDelay = 0.0f;
    std::vector<engine::Ref<engine::Text>> _questionTexts;
    std::vector<engine::Ref<engine::Text>> _blankTexts;
    std::vector<engine::Ref<engine::Text>> _spareQuestionTexts;
    std::vector<engine::Ref<engine::Text>> _spareBlankTexts;
    engine::Ref<engine::SceneObject> _pieceHolder;
    int32_t _quizIndex = 0;
    bool _createBlock = false;
    bool _changeBlock = false;
    KScheduledEventPtr _poppingBlockSE;
    float _trapColorDelay = 0.0f;
    KScheduledEventPtr _trapColorSE;
    // The board turning group by group, one step a frame: plain state rather than a stored
    // closure, so that a frame of the turn copies nothing that allocates.
    struct BoardTurn {
        bool Active = false;
        bool Front = false;
        YkStageQuizDataPtr Data;
    };
    BoardTurn _turn;
    int32_t _lateActiveGroupIndex = 0;
    float _lateActiveDelay = 0.0f;
    std::vector<std::vector<engine::Ref<YkStageQuizBlock>>> _stageQuizBlockGroupList;
    std::vector<std::vector<engine::Ref<YkStageQuizBlock>>> _spareGroups;
    int32_t _prevBlockCountX = 1;
    size_t _mostGlyphsInAFace = 0;  // over every board of the stage
    int32_t _prevBlockCountY = 1;
    KScheduledEventPtr _resetSelectionSE;
    KScheduledEventPtr _shuffleSE;
    bool _holdTime = false;
    std::string _buildError;
};

}  // namespace K7v::Yolkara
