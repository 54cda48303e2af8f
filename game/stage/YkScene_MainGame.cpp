// The stage screen's time step and its handling of a judged pair.
#include "game/stage/YkScene_MainGame.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "framework/runtime/KScheduler.h"
#include "game/stage/YkBase.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkStageQuiz.h"
#include "game/stage/YkStageQuizBlock.h"

namespace K7v::Yolkara {

void YkScene_MainGame::NFever::Reset() {
    IsFever = false;
    BaseDelay = 0.0f;
    BaseReductionDelay = 0.0f;
    Combo = 0;
    ComboDelay = 0.0f;
    Rate = 0.1f;
    ReductionDelay = 0.0f;
}

void YkScene_MainGame::NState::Reset() {
    engine::Engine::Current().SetTimeScale(1.0f);
    IsTracking = false;
    GoalScore = 0;
    ScoreLerpDelay = 0.0f;
    Score = 0;
    PrevScore = 0;
    Timer = InitTimer;
    TrackingDelay = 0.0f;
    CorrectCount = 0;
}

void YkScene_MainGame::OnEnable() {
    KScene::OnEnable();
    SetCurrent(this);
}

void YkScene_MainGame::Update() {
    DeltaTime = engine::Engine::Current().DeltaTime() * TimeScale;
}

void YkScene_MainGame::OnDestroy() {
    if (_scoreSE) _scoreSE->Stop();
}

bool YkScene_MainGame::CheckQuizAnswer() {
    YkRoot* root = YkRoot::Instance();
    YkStageQuiz* board = root ? root->StageQuiz() : nullptr;
    if (!board) return false;
    bool isWrong = false;
    if (board->CheckQuizAnswer(isWrong)) {
        YkBase::PlayEffect(YkBase::AnswerSoundFileName, 0.9f);
        YkStageQuizBlock::s_canClick = false;
        engine::Ref<YkScene_MainGame> self(this);
        _scoreSE = KScheduler::Instance().Schedule(0.3f, [self] {
            if (YkScene_MainGame* scene = self.Get()) scene->scoreStep();
        });
        return true;
    }
    if (isWrong) {
        YkBase::PlayEffect(YkBase::WrongBlockSoundFileName, 0.9f);
        if (!Fever.IsFever) {
            State.TrackingDelay = 0.0f;
            State.IsTracking = true;
            Fever.StopCombo();
            Fever.Rate = std::max(Fever.Rate - NFever::WrongBonusRate, 0.0f);
        }
    }
    return false;
}

void YkScene_MainGame::scoreStep() {
    const int32_t previousCombo = Fever.Combo;
    Fever.Combo += 1;
    State.CorrectCount += 1;
    State.ScoreLerpDelay = 0.0f;
    State.PrevScore = State.Score;
    const auto base = static_cast<int32_t>(State.ScoreBonusRate * static_cast<float>(NState::ScoreBonus));
    const int32_t bonus = previousCombo * base / 5;
    State.Score +=
        static_cast<int32_t>((Fever.IsFever ? NFever::ScoreBonusRate : 1.0f) * static_cast<float>(base + bonus));
    Fever.ComboDelay = 0.0f;

    YkStageQuiz* board = YkRoot::Instance() ? YkRoot::Instance()->StageQuiz() : nullptr;
    if (!Fever.IsFever) {
        Fever.Rate += NFever::BaseBonusRate +
                      std::min(NFever::ComboBonusRate * static_cast<float>(Fever.Combo - 1), NFever::MaxComboBonusRate);
        if (Fever.Rate >= 1.0f) {
            Fever.IsFever = true;
            if (board) board->SetPoppingBlocks(true);
            Fever.BaseDelay = 0.0f;
            Fever.Rate = 1.0f;
            Fever.ReductionDelay = 0.0f;
        }
    }
    if (board && State.CorrectCount == board->AllAnswerCount) {
        State.IsStopTimer = true;
        return;
    }
    if (board) board->BuildNextBlocks();
    if (!State.IsCorretionTimer) YkStageQuizBlock::s_canClick = true;
}

}  // namespace K7v::Yolkara
