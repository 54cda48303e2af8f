// Test support for the quiz stage: a headless world holding a game root, a stage screen, a board
// with plain templates, an effect manager with plain effects, and a question pool of distinct
// sums, with helpers to start a stage and find pairs on the board.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "framework/runtime/KScheduler.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkDataInfoManager.h"
#include "game/content/YkNetDataCenter.h"
#include "game/screens/effects/YkEffectManager.h"
#include "game/screens/effects/YkEffectTemplates.h"
#include "game/stage/AutoResizeGridLayoutGroup.h"
#include "game/stage/YkBase.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStagePlainTemplates.h"
#include "game/stage/YkStageQuiz.h"
#include "game/stage/YkStageQuizBlock.h"
#include "tests/support/World.h"

namespace K7v::Yolkara::stagetest {

// Builds the smallest object tree a board can run in and gives tests short ways to drive it. The
// constructor creates and links root, scene, board, grid and templates; UsePool must then supply
// the questions and the current grade and stage before StartStage builds boards from records.
// After that the find helpers name cells and Select marks them. Random seed, sound hook, question
// manager and current stage are global state.
class StageWorld {
public:
    // Declared first, so it exists before the constructor body creates objects and is destroyed
    // after the other members.
    yktest::World World;
    YkRoot* Root = nullptr;
    YkScene_MainGame* Scene = nullptr;
    YkStageQuiz* Board = nullptr;
    YkEffectManager* Effects = nullptr;
    AutoResizeGridLayoutGroup* Grid = nullptr;
    // Plays counted by sound name; asking for one that was not played reads as 0.
    std::map<std::string, int> Sounds;

    explicit StageWorld(uint32_t seed = 7) : World(seed) {
        // The game's own random source is seeded as well, so that a board's layout repeats from
        // run to run.
        KUtil::SeedRandom(seed);
        // The hook is global and captures this object, which ties it to the world's lifetime.
        YkBase::OnEffectSound = [this](const std::string& name, float) { ++Sounds[name]; };
        KScheduler::Instance();
        // Lives to the end of the constructor, so it spans the creation of all objects and the
        // wiring of their fields.
        engine::BuildScope build;
        Effects = YkEffectTemplates::CreateManager();

        engine::SceneObject* rootObject = engine::CreateObject("YkRoot");
        Root = rootObject->AddComponent<YkRoot>();
        Root->ResourceSetting.NumberFonts = YkStagePlainTemplates::NumberFonts();

        engine::SceneObject* canvas = engine::CreateUIObject("Canvas");
        canvas->GetRectTransform()->SetRootSize({1920.0f, 1080.0f});
        engine::SceneObject* sceneObject = engine::CreateUIObject("YkScene_MainGame", canvas);
        Scene = sceneObject->AddComponent<YkScene_MainGame>();

        engine::SceneObject* boardObject = engine::CreateUIObject("StageQuiz", sceneObject);
        Board = boardObject->AddComponent<YkStageQuiz>();
        engine::SceneObject* blockRoot = engine::CreateUIObject("StageBlockRoot", boardObject);
        // The grid works out its cell size from this area, so it needs a real extent.
        blockRoot->GetRectTransform()->SetSizeDelta({1000.0f, 700.0f});
        Grid = blockRoot->AddComponent<AutoResizeGridLayoutGroup>();
        Board->StageBlockRoot = blockRoot;
        Board->QuestionRoot = engine::CreateUIObject("QuestionRoot", boardObject);
        Board->WrongRoot = engine::CreateUIObject("WrongRoot", boardObject);
        Board->StageBlockTemplate = YkStagePlainTemplates::Block();
        Board->QuestionTextTemplate = YkStagePlainTemplates::QuestionText();
        Board->QuestionBlankTemplate = YkStagePlainTemplates::QuestionBlank();

        Root->Manager.Scene_MainGame = Scene;
        Root->Manager.StageQuiz = Board;
    }

    // Unhooks the sound counter; a later sound would otherwise write into a destroyed map.
    ~StageWorld() { YkBase::OnEffectSound = nullptr; }

    // Grade 5, stage 1 of `subStage`, with a pool of distinct whole-number sums.
    void UsePool(int32_t subStage = 1, int count = 60) {
        // Adopting a new manager replaces the current one, so questions from an earlier test do
        // not pile up.
        auto& manager =
            static_cast<YkDataInfoManager&>(KDataInfoManager::AdoptInstance(std::make_unique<YkDataInfoManager>()));
        for (int i = 0; i < count; ++i) {
            auto q = std::make_shared<YkDataInfo_Question>();
            q->Grade = 5;
            q->Stage = 1;
            q->QuestionType = eQuestionType::Int;
            // Gives 1+1, 11+1, 21+1 and so on, with results 2, 12, 22. No result occurs twice, so
            // an expression matches one answer value.
            q->Question = std::to_string(10 * i + 1) + "+1";
            manager.Add(std::move(q));
        }
        // These must equal the grade and stage that Record writes, or the records would be
        // filtered out and no board built.
        YkNetDataCenter::Grade = eGrade::Es5;
        YkNetDataCenter::Stage = 1;
        YkNetDataCenter::SubStage = subStage;
    }

    static std::shared_ptr<YkNetData_Quiz> Record(int32_t x, int32_t y, std::string question = "식과 답을 연결하세요.",
                                                  eQuizType type = eQuizType::Type1) {
        auto r = std::make_shared<YkNetData_Quiz>();
        r->Grade = eGrade::Es5;
        r->Stage = 1;
        r->QuizType = type;
        r->Question = std::move(question);
        r->BlockCountX = x;
        r->BlockCountY = y;
        r->TrapBlockCount = 0;
        r->IceBlockCount = 0;
        // Whole-number division: a 3 × 2 board asks for 3 pairs, a 3 × 3 board for 4, with one
        // cell over.
        r->AnswerCount = x * y / 2;
        return r;
    }

    // Starts a stage of these boards and lets its first board settle (no countdown here, so
    // the blocks are turned to their fronts by hand, as the countdown's end does).
    void StartStage(const std::vector<std::shared_ptr<YkNetData_Quiz>>& boards, bool turnFront = true) {
        Board->InitStage(boards);
        World.Tick();
        if (turnFront) {
            Board->ReverseAllBlocks(true, nullptr);
            // Long enough for the turn to the fronts to finish, so tests start with blocks at
            // rest.
            World.Advance(3.0);
        }
    }

    YkStageQuizBlock* Block(size_t i) const { return Board->Blocks().at(i).Get(); }
    size_t BlockCount() const { return Board->Blocks().size(); }

    // The cells of the first open pair after `from` pairs have been skipped.
    std::pair<size_t, size_t> FindPair(size_t skip = 0) const {
        for (size_t i = 0; i < BlockCount(); ++i)
            for (size_t j = i + 1; j < BlockCount(); ++j) {
                const YkStageQuizBlock* a = Block(i);
                const YkStageQuizBlock* b = Block(j);
                if (a->IsAnswer || b->IsAnswer) continue;
                // The counter drops only on a match, because && stops before it otherwise. With
                // skip 1 the first match is passed over and the second returned.
                if (YkStageQuizData::Compare(a->BlockData(), b->BlockData()) && skip-- == 0) return {i, j};
            }
        // Stands for no pair found; callers must test for it before using the cells.
        return {SIZE_MAX, SIZE_MAX};
    }
    // Unlike FindPair this does not look at the answered flag, so it fits a board on which nothing
    // has been matched yet.
    std::pair<size_t, size_t> FindWrongPair() const {
        for (size_t i = 0; i < BlockCount(); ++i)
            for (size_t j = i + 1; j < BlockCount(); ++j)
                if (!YkStageQuizData::Compare(Block(i)->BlockData(), Block(j)->BlockData())) return {i, j};
        return {SIZE_MAX, SIZE_MAX};
    }
    // Switches the selection mark on directly and bypasses the click handler, so nothing is judged
    // until the test calls CheckQuizAnswer.
    void Select(size_t i) const { Block(i)->Selection->SetActive(true); }
};

}  // namespace K7v::Yolkara::stagetest
