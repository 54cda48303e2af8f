// The stage screen: its start, its per-frame rules (timer, score display, combo, fever, gauges),
// the judging of a pair and its scoring, the end of a stage and the screen's buttons.
#include "game/stage/YkScene_MainGame.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/async/Task.h"
#include "engine/core/Engine.h"
#include "engine/core/ProcessReset.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "framework/runtime/KEventHandler.h"
#include "framework/runtime/KSceneManager.h"
#include "framework/runtime/KScheduler.h"
#include "framework/services/KSoundManager.h"
#include "framework/services/KWindowManager.h"
#include "game/content/YkNetDataCenter.h"
#include "game/screens/effects/YkEffectManager.h"
#include "game/stage/YkBase.h"
#include "game/stage/YkResultScreens.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkStageCountDown.h"
#include "game/stage/YkStageEffects.h"
#include "game/stage/YkStageItem.h"
#include "game/stage/YkStageQuiz.h"
#include "game/stage/YkStageQuizBlock.h"
#include "game/stage/YkStageSetting.h"

namespace K7v::Yolkara {

namespace {
// The round's clock and outcome flags are shared by the whole process; a new run starts unpaused.
const bool s_resetRegistered = engine::ProcessReset::RegisterInitial(
    "YkScene_MainGame statics", YkScene_MainGame::TimeScale, YkScene_MainGame::DeltaTime, YkScene_MainGame::s_isFailed,
    YkScene_MainGame::s_quitOnLeave);
}  // namespace

namespace {

void Show(const engine::Ref<engine::SceneObject>& obj, bool shown) {
    if (engine::SceneObject* o = obj.Get(); o && o->ActiveSelf() != shown) o->SetActive(shown);
}

template <class T>
void ShowOwner(const engine::Ref<T>& component, bool shown) {
    if (T* c = component.Get()) {
        engine::SceneObject& o = c->Owner();
        if (o.ActiveSelf() != shown) o.SetActive(shown);
    }
}

template <class T>
bool IsShownOwner(const engine::Ref<T>& component) {
    T* c = component.Get();
    return c && c->Owner().ActiveSelf();
}

void SetAlpha(engine::Graphic* g, float alpha) {
    if (!g) return;
    engine::Color c = g->Color();
    c.a = alpha;
    g->SetColor(c);
}

void SetBgmPitch(float pitch) {
    if (KSoundManager* sound = KSoundManager::Instance()) sound->SetBGMPitch(pitch);
}

// Two digits without building a string on the heap: every text here fits the small buffer.
void AppendTwoDigits(std::string& out, int32_t value) {
    out.push_back(static_cast<char>('0' + value / 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

// ---- settings groups ----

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

void YkScene_MainGame::NGuiSetting::Reset() {
    if (auto* g = FeverMainGuage.Get()) g->SetFillAmount(0.0f);
    if (auto* g = FeverTrackingGuage.Get()) g->SetFillAmount(0.0f);
    if (auto* t = FeverGuageRate.Get()) t->SetText("0%");
    if (auto* i = ComboImage.Get()) engine::Tweens::Kill(*i);
    if (auto* t = ComboText.Get()) engine::Tweens::Kill(*t);
    if (auto* i = FeverImage.Get()) {
        engine::Tweens::Kill(*i);
        engine::Tweens::Kill(i->GetTransform());
    }
    if (auto* i = FeverEggImage.Get()) {
        engine::Tweens::Kill(*i);
        engine::Tweens::Kill(i->GetTransform());
    }
    if (auto* r = FeverRoot.Get()) engine::Tweens::Kill(r->GetTransform());
    Show(VignettingRoot, false);
    ShowOwner(FeverFever, false);
    ShowOwner(ComboImage, false);
    if (YkRoot* root = YkRoot::Instance()) root->OnClick_ClosePaint();
}

void YkScene_MainGame::NGuiSetting::StartFever() {
    SetBgmPitch(1.5f);
    if (engine::Image* banner = FeverImage.Get()) {
        Show(VignettingRoot, true);
        ShowOwner(FeverImage, true);
        engine::Tweens::ShakePosition(banner->GetTransform(), 0.5f, 3.0f, 20, 90.0f, false, true);
        engine::Ref<engine::Image> ref(banner);
        engine::Tweens::Fade(*banner, 0.0f, 1.0f).OnComplete([ref] {
            if (engine::Image* b = ref.Get()) {
                b->Owner().SetActive(false);
                b->SetColor(engine::Color::White());
            }
        });
    }
    if (engine::RawImage* fever = FeverFever.Get()) {
        engine::Rect uv = fever->UvRect();
        uv.x = 0.0f;
        uv.width = 0.5f;
        fever->SetUvRect(uv);
        ShowOwner(FeverFever, true);
    }
}

void YkScene_MainGame::NGuiSetting::FinishFever() {
    SetBgmPitch(1.0f);
    if (auto* g = FeverMainGuage.Get()) g->SetFillAmount(0.0f);
    if (auto* g = FeverTrackingGuage.Get()) g->SetFillAmount(0.0f);
    ShowOwner(FeverFever, false);
    ShowOwner(FeverImage, false);
    if (auto* i = FeverImage.Get()) i->SetColor(engine::Color::White());
    Show(VignettingRoot, false);
}

void YkScene_MainGame::NGuiSetting::ShakeFeverGui() {
    for (const auto& glow : FeverVignetting)
        if (engine::Image* g = glow.Get()) engine::Tweens::ShakeScale(g->GetTransform(), 0.2f, 0.5f, 10, 90.0f, true);
    if (engine::Image* egg = FeverEggImage.Get())
        engine::Tweens::ShakePosition(egg->GetTransform(), 0.2f, 15.0f, 30, 90.0f, false, true);
    if (engine::SceneObject* root = FeverRoot.Get())
        engine::Tweens::ShakePosition(root->GetTransform(), 0.2f, 15.0f, 30, 90.0f, false, true);
}

// ---- texts ----

std::string YkScene_MainGame::TimerText(float seconds) {
    const auto s = static_cast<int32_t>(seconds);
    std::string out = std::to_string(s / 60);
    out += " : ";
    AppendTwoDigits(out, s % 60);
    return out;
}

std::string YkScene_MainGame::ResultTimeText(float seconds) {
    const auto s = static_cast<int32_t>(seconds);
    std::string out = std::to_string(s / 60);
    out += " : ";
    if (s % 60 == 0)
        out += "00";
    else
        out += std::to_string(s % 60);
    return out;
}

// ---- life cycle ----

void YkScene_MainGame::OnEnable() {
    KScene::OnEnable();
    if (KSoundManager* sound = KSoundManager::Instance()) sound->PlayBGM(YkBase::InGameBGMName, true, false);
    SetCurrent(this);
    _updater = nullptr;
    resetStage();
    updateGameInfo();
    eggUpdate();
    engine::Ref<YkScene_MainGame> self(this);
    const auto install = [self] {
        if (YkScene_MainGame* scene = self.Get()) {
            scene->_updater = [scene] {
                scene->updateTimer();
                scene->updateGameInfo();
                scene->eggUpdate();
            };
        }
    };
    // The opening fade of the window manager's full-screen image; the play step starts with its end.
    KWindowManager* windows = KWindowManager::Instance();
    engine::Image* fade = windows ? windows->_fade_image.Get() : nullptr;
    if (fade) {
        engine::Ref<engine::Image> fadeRef(fade);
        _startSE = KScheduler::Instance().Schedule(1.0f, [fadeRef, install] {
            if (engine::Image* f = fadeRef.Get())
                engine::Tweens::Fade(*f, 0.0f, 1.0f).SetEase(engine::eEase::InCirc).OnComplete(install);
            else
                install();
        });
    } else {
        // No fade image: the step starts when the fade would have ended.
        _startSE = KScheduler::Instance().Schedule(2.0f, install);
    }
}

void YkScene_MainGame::OnDisable() {
    exitStage();
    KScene::OnDisable();
}

void YkScene_MainGame::Update() {
    // Kept current from the first frame: the board's turns run on it during the opening fade too.
    DeltaTime = engine::Engine::Current().DeltaTime() * TimeScale;
    if (_updater) _updater();
}

void YkScene_MainGame::OnDestroy() {
    for (KScheduledEventPtr* se : {&_scoreSE, &_startSE, &_resultSE, &_updateEggBrokenSE, &_initSE})
        if (*se) (*se)->Stop();
}

void YkScene_MainGame::setCanClick(bool canClick) {
    YkStageQuizBlock::s_canClick = canClick;
}

bool YkScene_MainGame::IsResultShown() const {
    KScene* result = GuiSetting.YkScene_Result.Get();
    return result && result->GetSceneObject()->ActiveSelf();
}

void YkScene_MainGame::resetStage() {
    TimeScale = 1.0f;
    DeltaTime = 0.0f;
    setCanClick(true);
    s_isFailed = false;
    SetBgmPitch(1.0f);
    if (YkEffectManager* effects = YkEffectManager::Instance()) effects->DestroyAll(true);

    if (GuiSetting.CountDownTemplate) {
        KWindowManager* windows = KWindowManager::Instance();
        engine::SceneObject* front = windows && windows->PostCanvas ? &windows->PostCanvas->Owner() : nullptr;
        engine::SceneObject* countdown = engine::Instantiate(*GuiSetting.CountDownTemplate, front);
        if (front) countdown->SetAsFirstSibling();
        if (auto* cd = countdown->GetComponent<YkStageCountDown>()) {
            TimeScale = 0.0f;
            State.IsStopTimer = true;
            setCanClick(false);
            Show(GuiSetting.IgnoreInputPanel, true);
            engine::Ref<YkScene_MainGame> self(this);
            cd->OnComplete = [self] {
                if (YkScene_MainGame* scene = self.Get()) {
                    scene->State.IsStopTimer = false;
                    Show(scene->GuiSetting.IgnoreInputPanel, false);
                }
            };
        }
    }

    KEventHandler::ExecuteEvent(OnMainGameStart);

    Fever.Reset();
    State.Reset();
    GuiSetting.Reset();
    eggReset();

    if (_updateEggBrokenSE) _updateEggBrokenSE->Stop();
    if (_resultSE) _resultSE->Stop();
    if (_scoreSE) _scoreSE->Stop();
    if (_initSE) _initSE->Stop();
    _randomShuffleDelay = 0.0f;
    _useRandomShuffle = StageSettingFor(YkRoot::Instance() ? YkRoot::Instance()->StageSetting : DefaultStageSettings(),
                                        YkNetDataCenter::SubStage)
                            .UseBlockShuffle;
    _runRecord = {};
    _shownSeconds = _shownScore = _shownRate = -1;

    // A board inside this screen wakes just after it when the screen opens; it is handed the
    // stage at the next frame step then, unless someone has given it boards meanwhile.
    YkStageQuiz* board = YkRoot::Instance() ? YkRoot::Instance()->StageQuiz() : nullptr;
    if (board && board->HasAwoken()) {
        board->InitStage(YkNetDataCenter::Quizzes);
    } else if (board) {
        engine::Ref<YkStageQuiz> boardRef(board);
        _initSE = KScheduler::Instance().Schedule(0.0f, [boardRef] {
            if (YkStageQuiz* b = boardRef.Get(); b && b->HasAwoken() && b->QuizCount() == 0)
                b->InitStage(YkNetDataCenter::Quizzes);
        });
    }
}

void YkScene_MainGame::updateTimer() {
    const float dt = State.IsStopTimer || State.IsCorretionTimer ? 0.0f : DeltaTime;
    State.Timer = std::max(State.Timer - dt, 0.0f);
    if (IsResultShown() || _runRecord.Finished) return;
    if (State.Timer <= 0.0f) {
        ShowResultPopup(false);
        return;
    }
    if (Fever.IsFever || !_useRandomShuffle) return;
    _randomShuffleDelay += dt;
    if (_randomShuffleDelay > _randomShuffleItv) {
        _randomShuffleDelay = 0.0f;
        if (YkStageQuiz* board = YkRoot::Instance() ? YkRoot::Instance()->StageQuiz() : nullptr) board->BlockShuffle();
    }
}

void YkScene_MainGame::updateGameInfo() {
    // 1. timer
    const auto seconds = static_cast<int32_t>(State.Timer);
    if (seconds != _shownSeconds) {
        _shownSeconds = seconds;
        if (engine::Text* t = GuiSetting.Timer.Get()) t->SetText(TimerText(State.Timer));
    }

    // 2. counting score
    if (State.GoalScore != _shownScore) {
        _shownScore = State.GoalScore;
        if (engine::Text* t = GuiSetting.Score.Get()) t->SetText(std::to_string(State.GoalScore));
    }
    State.ScoreLerpDelay = std::min(State.ScoreLerpDelay + 2.0f * DeltaTime, 1.0f);
    State.GoalScore =
        static_cast<int32_t>(static_cast<float>(State.PrevScore) + static_cast<float>(State.Score - State.PrevScore) *
                                                                       std::clamp(State.ScoreLerpDelay, 0.0f, 1.0f));

    // 3. combo fading
    if (Fever.Combo > 0) {
        if (!State.IsCorretionTimer) Fever.ComboDelay += DeltaTime;
        const float alpha = std::max((NFever::ComboRemainTime - Fever.ComboDelay) / NFever::ComboRemainTime, 0.0f);
        SetAlpha(GuiSetting.ComboImage.Get(), alpha);
        SetAlpha(GuiSetting.ComboText.Get(), alpha);
        if (Fever.ComboDelay > NFever::ComboRemainTime) {
            Fever.StopCombo();
            ShowOwner(GuiSetting.ComboImage, false);
        }
    }

    // 4. fever time and the slow gauge decrease
    if (!IsResultShown()) {
        if (Fever.IsFever) {
            if (!State.IsCorretionTimer) Fever.BaseDelay += DeltaTime;
            if (Fever.BaseDelay > NFever::BaseRemainTime) {
                endFever();
            } else if (engine::RawImage* fever = GuiSetting.FeverFever.Get()) {
                engine::Rect uv = fever->UvRect();
                uv.x = std::fmod(uv.x + 0.1f * DeltaTime, 0.48f);
                fever->SetUvRect(uv);
            }
        } else {
            if (!State.IsCorretionTimer) Fever.ReductionDelay += DeltaTime;
            if (Fever.ReductionDelay > NFever::ReductionItv) {
                Fever.Rate = std::max(Fever.Rate - NFever::ReductionRate, 0.0f);
                State.IsTracking = true;
                Fever.ReductionDelay = 0.0f;
            }
        }
    }

    // 5. gauge
    engine::Image* mainGauge = GuiSetting.FeverMainGuage.Get();
    float fill = mainGauge ? mainGauge->FillAmount() : Fever.Rate;
    if (mainGauge) {
        fill += (Fever.Rate - fill) * std::clamp(5.0f * DeltaTime, 0.0f, 1.0f);
        mainGauge->SetFillAmount(fill);
        fill = mainGauge->FillAmount();
    }
    const int32_t rate = Fever.IsFever ? 100 : static_cast<int32_t>(fill * 100.0f);
    if (rate != _shownRate) {
        _shownRate = rate;
        if (engine::Text* t = GuiSetting.FeverGuageRate.Get()) t->SetText(std::to_string(rate) + "%");
    }

    // 6. trailing gauge
    engine::Image* trailing = GuiSetting.FeverTrackingGuage.Get();
    if (State.IsTracking) {
        State.TrackingDelay += DeltaTime;
        if (State.TrackingDelay > 0.5f && trailing) {
            float t = trailing->FillAmount();
            t += (fill - t) * std::clamp(15.0f * DeltaTime, 0.0f, 1.0f);
            trailing->SetFillAmount(t);
        }
        if (!trailing || (State.TrackingDelay > 0.5f && trailing->FillAmount() <= fill)) {
            State.IsTracking = false;
            State.TrackingDelay = 0.0f;
            if (trailing) trailing->SetFillAmount(fill);
        }
    } else if (trailing) {
        trailing->SetFillAmount(fill);
    }
}

// ---- judging and scoring ----

bool YkScene_MainGame::CheckQuizAnswer() {
    YkRoot* root = YkRoot::Instance();
    YkStageQuiz* board = root ? root->StageQuiz() : nullptr;
    if (!board) return false;
    bool isWrong = false;
    if (board->CheckQuizAnswer(isWrong)) {
        YkBase::PlayEffect(YkBase::AnswerSoundFileName, 0.9f);
        _randomShuffleDelay = 0.0f;
        setCanClick(false);
        engine::Ref<YkScene_MainGame> self(this);
        _scoreSE = KScheduler::Instance().Schedule(0.3f, [self] {
            if (YkScene_MainGame* scene = self.Get()) scene->scoreStep();
        });
        return true;
    }
    if (isWrong) {
        YkBase::PlayEffect(YkBase::WrongBlockSoundFileName, 0.9f);
        _randomShuffleDelay = 0.0f;
        if (!Fever.IsFever) {
            State.TrackingDelay = 0.0f;
            State.IsTracking = true;
            Fever.StopCombo();
            Fever.Rate = std::max(Fever.Rate - NFever::WrongBonusRate, 0.0f);
            ShowOwner(GuiSetting.ComboImage, false);
        }
    }
    return false;
}

void YkScene_MainGame::scoreStep() {
    const int32_t previousCombo = Fever.Combo;
    Fever.Combo += 1;
    _runRecord.ComboPeak = std::max(_runRecord.ComboPeak, Fever.Combo);
    State.CorrectCount += 1;
    State.ScoreLerpDelay = 0.0f;
    State.PrevScore = State.Score;
    const auto base = static_cast<int32_t>(State.ScoreBonusRate * static_cast<float>(NState::ScoreBonus));
    const int32_t bonus = previousCombo * base / 5;
    State.Score +=
        static_cast<int32_t>((Fever.IsFever ? NFever::ScoreBonusRate : 1.0f) * static_cast<float>(base + bonus));

    Fever.ComboDelay = 0.0f;
    SetAlpha(GuiSetting.ComboImage.Get(), 1.0f);
    SetAlpha(GuiSetting.ComboText.Get(), 1.0f);
    if (engine::Text* t = GuiSetting.ComboText.Get()) t->SetText(std::to_string(Fever.Combo));
    if (engine::Image* combo = GuiSetting.ComboImage.Get()) {
        engine::Tweens::Kill(*combo);
        engine::Tweens::Kill(combo->GetTransform());
        engine::Tweens::ShakePosition(combo->GetTransform(), 0.75f, 10.0f, 20, 90.0f, false, true);
        ShowOwner(GuiSetting.ComboImage, true);
    }

    YkStageQuiz* board = YkRoot::Instance() ? YkRoot::Instance()->StageQuiz() : nullptr;
    if (!Fever.IsFever) {
        _randomShuffleDelay = 0.0f;
        Fever.Rate += NFever::BaseBonusRate +
                      std::min(NFever::ComboBonusRate * static_cast<float>(Fever.Combo - 1), NFever::MaxComboBonusRate);
        if (Fever.Rate >= 1.0f) startFever();
    }
    const int32_t allAnswers = board ? board->AllAnswerCount : 20;
    eggProgress(allAnswers > 0 ? static_cast<float>(State.CorrectCount) / static_cast<float>(allAnswers) : 1.0f);
    if (State.CorrectCount == allAnswers) {
        ClearQuiz();
        return;
    }
    if (board) board->BuildNextBlocks();
    if (!State.IsCorretionTimer) setCanClick(true);
}

void YkScene_MainGame::startFever() {
    Fever.IsFever = true;
    _runRecord.FeverCount += 1;
    if (YkStageQuiz* board = YkRoot::Instance() ? YkRoot::Instance()->StageQuiz() : nullptr)
        board->SetPoppingBlocks(true);
    Fever.BaseDelay = 0.0f;
    Fever.Rate = 1.0f;
    Fever.ReductionDelay = 0.0f;
    GuiSetting.StartFever();
    eggSpeed(1.5f);
}

void YkScene_MainGame::endFever() {
    Fever.IsFever = false;
    if (YkStageQuiz* board = YkRoot::Instance() ? YkRoot::Instance()->StageQuiz() : nullptr)
        board->SetPoppingBlocks(false);
    Fever.BaseDelay = 0.0f;
    Fever.Rate = 0.0f;
    Fever.ReductionDelay = 0.0f;
    GuiSetting.FinishFever();
    eggSpeed(1.0f);
}

// ---- the end of a stage ----

void YkScene_MainGame::ClearQuiz() {
    _setupTransform = false;
    _runRecord.Finished = true;
    if (YkStageQuiz* board = YkRoot::Instance() ? YkRoot::Instance()->StageQuiz() : nullptr)
        board->SetPoppingBlocks(false);
    State.IsStopTimer = true;
    if (engine::Image* combo = GuiSetting.ComboImage.Get()) {
        engine::Ref<engine::Image> ref(combo);
        engine::Tweens::Fade(*combo, 0.0f, 0.5f).OnComplete([ref] {
            if (engine::Image* c = ref.Get()) c->Owner().SetActive(false);
        });
    }
    eggProgress(1.0f);
    eggHatch(false);
    if (_updateEggBrokenSE) _updateEggBrokenSE->Stop();
    engine::Ref<YkScene_MainGame> self(this);
    _updateEggBrokenSE = KScheduler::Instance().Repeat(0.02f, [self] {
        if (YkScene_MainGame* scene = self.Get()) scene->eggOpeningStep();
    });
}

void YkScene_MainGame::eggOpeningStep() {
    if (!eggBrokenDone()) return;
    eggHatch(true);
    if (_setupTransform) return;
    _setupTransform = true;
    const YkStageQuiz* board = YkRoot::Instance() ? YkRoot::Instance()->StageQuiz() : nullptr;
    YkStageEffects::ResultWin(board ? board->GetSceneObject() : nullptr);
    engine::Ref<YkScene_MainGame> self(this);
    // The school service hears of a cleared sub-stage once the pupil is signed in; a guest's
    // progress stays in this session only.
    _resultSE = KScheduler::Instance().Schedule(1.0f, [self] {
        if (YkScene_MainGame* scene = self.Get()) scene->ShowResultPopup(true);
    });
}

void YkScene_MainGame::ShowResultPopup(bool isSuccess) {
    SetBgmPitch(1.0f);
    eggSpeed(1.0f);
    if (YkRoot* root = YkRoot::Instance()) root->OnClick_ClosePaint();
    s_isFailed = !isSuccess;
    _runRecord.Finished = true;
    _runRecord.Success = isSuccess;
    if (_updateEggBrokenSE && !isSuccess) _updateEggBrokenSE->Stop();
    TimeScale = 0.0f;
    if (engine::Image* banner = GuiSetting.FeverImage.Get()) {
        engine::Tweens::Kill(*banner);
        engine::Tweens::Kill(banner->GetTransform());
    }
    ShowOwner(GuiSetting.FeverImage, false);
    ShowOwner(GuiSetting.ComboImage, false);
    if (KScene* result = GuiSetting.YkScene_Result.Get()) {
        if (!result->GetSceneObject()->ActiveSelf()) result->GetSceneObject()->SetActive(true);
        if (auto* panel = dynamic_cast<IYkResultPanel*>(result)) panel->SetResult(isSuccess);
    }
    if (engine::Text* t = GuiSetting.ResultScore.Get()) t->SetText(std::to_string(State.Score));
    if (engine::Text* t = GuiSetting.ResultUseItemCount.Get()) t->SetText(std::to_string(YkStageItem::UseItemCount));
    if (engine::Text* t = GuiSetting.ResultRemainTime.Get()) t->SetText(ResultTimeText(State.Timer));
}

void YkScene_MainGame::HideResultPopup() {
    if (KScene* result = GuiSetting.YkScene_Result.Get()) result->GetSceneObject()->SetActive(false);
}

void YkScene_MainGame::ShowFeverPopup() {
    GuiSetting.StartFever();
}

void YkScene_MainGame::HideFeverPopup() {
    if (auto* g = GuiSetting.FeverMainGuage.Get()) g->SetFillAmount(0.0f);
    if (auto* g = GuiSetting.FeverTrackingGuage.Get()) g->SetFillAmount(0.0f);
    ShowOwner(GuiSetting.FeverImage, false);
}

void YkScene_MainGame::exitStage() {
    s_isFailed = false;
    setCanClick(true);
    if (YkEffectManager* effects = YkEffectManager::Instance()) effects->DestroyAll(true);
    SetBgmPitch(1.0f);
    eggExit();
    GuiSetting.Reset();
    if (_updateEggBrokenSE) _updateEggBrokenSE->Stop();
    if (auto* i = GuiSetting.ComboImage.Get()) engine::Tweens::Kill(*i);
    if (auto* t = GuiSetting.ComboText.Get()) engine::Tweens::Kill(*t);
    ShowOwner(GuiSetting.ComboImage, false);
}

// ---- buttons ----

void YkScene_MainGame::OnClick_PauseGame() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    engine::Engine::Current().SetTimeScale(0.0f);
    Show(GuiSetting.PausePopup, true);
}

void YkScene_MainGame::OnClick_Help() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    engine::Engine::Current().SetTimeScale(0.0f);
    Show(GuiSetting.HelpPopup, true);
}

void YkScene_MainGame::Onclick_Continue() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    engine::Engine::Current().SetTimeScale(1.0f);
    Show(GuiSetting.PausePopup, false);
    Show(GuiSetting.HelpPopup, false);
}

void YkScene_MainGame::OnClick_Replay() {
    resetStage();
    HideResultPopup();
    HideFeverPopup();
    Show(GuiSetting.PausePopup, false);
}

void YkScene_MainGame::leaveStage() {
    engine::Engine::Current().SetTimeScale(1.0f);
    exitStage();
    HideResultPopup();
    Show(GuiSetting.HelpPopup, false);
    Show(GuiSetting.PausePopup, false);
    // A stage opened from the command line has no lobby to return to: leaving it ends the game.
    if (s_quitOnLeave) {
        engine::Engine::Current().RequestQuit();
        return;
    }
    YkRoot* root = YkRoot::Instance();
    KScene* lobby = root ? root->Scene_Lobby() : nullptr;
    KSceneManager* manager = root && root->Manager.SceneManager ? root->Manager.SceneManager.Get() : nullptr;
    if (lobby && manager) engine::Forget(manager->ChangeScene(lobby, {}, {}, false), "The change to the lobby");
    if (GetSceneObject()->ActiveSelf()) GetSceneObject()->SetActive(false);
}

void YkScene_MainGame::OnClick_Lobby() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    leaveStage();
    YkNetDataCenter::ResetStageInfo();
}

void YkScene_MainGame::OnClick_Exit() {
    auto* panel = dynamic_cast<IYkResultPanel*>(GuiSetting.YkScene_Result.Get());
    if (!panel || !panel->IsSelectButton()) YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    leaveStage();
}

void YkScene_MainGame::OnClick_Rank() {
    YkRoot* root = YkRoot::Instance();
    if (KScene* rank = root ? root->Scene_Rank() : nullptr) {
        rank->GetSceneObject()->SetActive(true);
        if (auto* screen = dynamic_cast<IYkRankScreen*>(rank)) screen->initButton(true);
    }
    if (auto* panel = dynamic_cast<IYkResultPanel*>(GuiSetting.YkScene_Result.Get())) panel->ResetSelectButton();
}

void YkScene_MainGame::OnClick_OpenPaint() {
    if (YkRoot* root = YkRoot::Instance()) root->OnClick_OpenPaint();
}

// ---- egg, dinosaur and altar ----

void YkScene_MainGame::eggReset() {
    EggInfo.Reset();
    DinoInfo.Reset();
    AltarInfo.Reset();
}

void YkScene_MainGame::eggExit() {
    EggInfo.Exit();
    DinoInfo.Exit();
    AltarInfo.Exit();
}

void YkScene_MainGame::eggUpdate() {
    EggInfo.Update();
}

void YkScene_MainGame::eggProgress(float rate) {
    EggInfo.ChangeTextureAndEggObj(rate);
}

void YkScene_MainGame::eggSpeed(float speed) {
    EggInfo.AniSpeed = speed;
}

bool YkScene_MainGame::eggBrokenDone() {
    return EggInfo.IsBrokenAnimationDone();
}

engine::Animator* YkScene_MainGame::currentDino() const {
    const auto index = static_cast<size_t>(EggInfo.CurrentEggColorType);
    return index < DinoInfo.Animators.size() ? DinoInfo.Animators[index].Get() : nullptr;
}

// first false: the egg has just broken open; true: every step once its breaking has played.
void YkScene_MainGame::eggHatch(bool first) {
    engine::Animator* dino = currentDino();
    if (!first) {
        if (dino) engine::Tweens::Scale(dino->GetTransform(), 2.5f, 1.0f);
        DinoInfo.SetActive(static_cast<int32_t>(EggInfo.CurrentEggColorType));
        return;
    }
    EggInfo.UpdateEggBrokenAlpha();
    if (_setupTransform || !dino) return;
    engine::Transform& tm = dino->GetTransform();
    engine::Tweens::Kill(tm);
    tm.SetLocalScale({3.0f, 3.0f, 3.0f});
    engine::Vector3 p = tm.LocalPosition();
    p.y -= 0.45f;
    tm.SetLocalPosition(p);
    dino->Play("Grow");
}

}  // namespace K7v::Yolkara
