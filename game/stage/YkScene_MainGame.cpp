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
#include "engine/ui/UiRenderSystem.h"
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

// An unset or vanished object is passed over, and SetActive is called on a change alone, so a
// repeated call does not set off the work that goes with switching an object on or off.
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
    // Needs a value from 0 to 99: 7 gives "07", while 100 would push the first character past '9'.
    out.push_back(static_cast<char>('0' + value / 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

// ---- settings groups ----

void YkScene_MainGame::NGuiSetting::Reset() {
    if (auto* g = FeverMainGuage.Get()) g->SetFillAmount(0.0f);
    if (auto* g = FeverTrackingGuage.Get()) g->SetFillAmount(0.0f);
    if (auto* t = FeverGuageRate.Get()) t->SetText("0%");
    // Running tweens stop before the objects are hidden. A banner fade left over from the last
    // round would otherwise finish later, hiding the banner and resetting its colour in the middle
    // of a new fever.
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
                // The fade leaves the alpha at 0. White brings it back to full, so the next fever
                // shows an opaque banner.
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
    // The fraction is cut off, not rounded: 299.98 reads 4 : 59 and 59.9 reads 0 : 59. The text
    // therefore shows 0 : 00 during the last second that is still running.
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
    // Room for a frame's events (the end, the fever and the items together) before the first.
    _stepEvents.reserve(8);
    _matchEvents.reserve(8);
    // Without a step, Update does nothing but keep DeltaTime. The reset and the two calls after it
    // still draw the new round once, so the opening fade does not uncover old numbers.
    _updater = nullptr;
    resetStage();
    updateGameInfo();
    eggUpdate();
    engine::Ref<YkScene_MainGame> self(this);
    const auto install = [self] {
        // The start may have been refused during the two seconds before this runs, hence the test
        // at the end of the wait and not at its beginning. The step keeps a plain pointer, which
        // holds because the step is itself a member of that scene.
        if (YkScene_MainGame* scene = self.Get(); scene && scene->_startError.empty()) {
            scene->_updater = [scene] {
                scene->updateTimer();
                scene->updateGameInfo();
                scene->eggUpdate();
            };
        }
    };
    // The opening fade of the window manager's full-screen image; the play step starts with its end,
    // unless the stage was refused meanwhile (then the fade only uncovers the message).
    KWindowManager* windows = KWindowManager::Instance();
    engine::Image* fade = windows ? windows->_fade_image.Get() : nullptr;
    if (fade) {
        engine::Ref<engine::Image> fadeRef(fade);
        // One second of waiting and one of fading make the same two seconds as the branch without
        // an image. Should the image vanish during the wait, the step starts at once.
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
    // leaveStage runs exitStage before it hides the screen, so this can be the second run for one
    // exit, and exitStage has to bear being repeated.
    exitStage();
    KScene::OnDisable();
}

void YkScene_MainGame::Update() {
    // Kept current from the first frame: the board's turns run on it during the opening fade too.
    DeltaTime = engine::Engine::Current().DeltaTime() * TimeScale;
    // The step runs even when DeltaTime is 0, so the texts stay current under the countdown and
    // the result. It must come after DeltaTime is set, because the timer and the easing read it.
    if (_updater) _updater();
}

void YkScene_MainGame::OnDestroy() {
    for (KScheduledEventPtr* se : {&_scoreSE, &_startSE, &_resultSE, &_updateEggBrokenSE, &_initSE})
        if (*se) (*se)->Stop();
}

void YkScene_MainGame::setCanClick(bool canClick) {
    // One static flag serves all cards, so it outlasts a board and a screen: whoever turns it off
    // must see that it is turned on again, as resetStage and exitStage do.
    YkStageQuizBlock::s_canClick = canClick;
}

bool YkScene_MainGame::IsResultShown() const {
    // Asks the panel itself and not _resultShown, which stays set until the next resetStage even
    // after the panel is hidden.
    KScene* result = GuiSetting.YkScene_Result.Get();
    return result && result->GetSceneObject()->ActiveSelf();
}

YkStageQuiz* YkScene_MainGame::board() const {
    YkRoot* root = YkRoot::Instance();
    return root ? root->StageQuiz() : nullptr;
}

// Runs when the screen opens and on a replay. It has to undo what the last round left in this
// scene, in the static flags and in the engine's clock before the board is built.
void YkScene_MainGame::resetStage() {
    TimeScale = 1.0f;
    DeltaTime = 0.0f;
    // A replay can be chosen from the pause popup, which has set the engine's time scale to 0.
    engine::Engine::Current().SetTimeScale(1.0f);
    setCanClick(true);
    s_isFailed = false;
    _startError.clear();
    Show(GuiSetting.LoadErrorPopup, false);
    SetBgmPitch(1.0f);
    if (YkEffectManager* effects = YkEffectManager::Instance()) effects->DestroyAll(true);

    // A new round: whatever the last one left running (an item's effect, fever) ends with it.
    _round.Start(YkRound::DefaultAnswerCount);
    if (GuiSetting.CountDownTemplate) {
        KWindowManager* windows = KWindowManager::Instance();
        engine::SceneObject* front = windows && windows->PostCanvas ? &windows->PostCanvas->Owner() : nullptr;
        engine::SceneObject* countdown = engine::Instantiate(*GuiSetting.CountDownTemplate, front);
        _countdown = countdown;
        if (front) countdown->SetAsFirstSibling();
        if (auto* cd = countdown->GetComponent<YkStageCountDown>()) {
            // Three things wait during the countdown: DeltaTime is 0, the round's timer is held,
            // and taps are shut off.
            TimeScale = 0.0f;
            _round.SetCountdownHold(true);
            setCanClick(false);
            Show(GuiSetting.IgnoreInputPanel, true);
            engine::Ref<YkScene_MainGame> self(this);
            cd->OnComplete = [self] {
                if (YkScene_MainGame* scene = self.Get()) {
                    scene->_round.SetCountdownHold(false);
                    Show(scene->GuiSetting.IgnoreInputPanel, false);
                }
            };
        }
    }

    // Listeners find a started round but gauges and an egg from before the reset, so anything they
    // set on those is overwritten just below.
    KEventHandler::ExecuteEvent(OnMainGameStart);

    GuiSetting.Reset();
    eggReset();
    // What the round shows later (the fever's banner, the result panel, the egg's cracks and the
    // dinosaur) is made ready while the countdown runs, so the frames that show it only draw.
    engine::UiRenderSystem& ui = engine::UiRenderSystem::Current();
    engine::SceneObject* const onTap[] = {GuiSetting.PausePopup.Get(), GuiSetting.HelpPopup.Get(),
                                          GuiSetting.QuitPopup.Get(), GuiSetting.LoadErrorPopup.Get()};
    ui.PrepareAhead(*GetSceneObject(), onTap);
    if (const YkRoot* root = YkRoot::Instance())
        for (const engine::TexturePtr& picture : root->ResourceSetting.AheadPictures)
            ui.PrepareAhead(*GetSceneObject(), picture);
    if (auto* panel = dynamic_cast<IYkResultPanel*>(GuiSetting.YkScene_Result.Get())) panel->PrepareAhead();
    // The effects kept for reuse wait under their manager.
    if (YkEffectManager* effects = YkEffectManager::Instance()) ui.PrepareAhead(effects->Owner());
    EggInfo.PrepareAhead(DinoInfo);

    // Calls still pending from the last round would act on the new one. A replay within 0.3 s of a
    // match is such a case: scoreStep would find a round that is not over and score the old pair
    // in it. A late _resultSE would likewise open the result panel.
    if (_updateEggBrokenSE) _updateEggBrokenSE->Stop();
    if (_resultSE) _resultSE->Stop();
    if (_scoreSE) _scoreSE->Stop();
    if (_initSE) _initSE->Stop();
    _randomShuffleDelay = 0.0f;
    const YkRoot* root = YkRoot::Instance();
    _useRandomShuffle =
        StageSettingFor(root ? root->StageSetting : DefaultStageSettings(), YkNetDataCenter::SubStage).UseBlockShuffle;
    _resultShown = false;
    // The shown values are 0 or more, so -1 differs from any of them and the next updateGameInfo
    // writes all three texts.
    _shownSeconds = _shownScore = _shownRate = -1;
    // The full timer ends the warning here, so a round left in its last seconds does not pass its
    // colour and size to the next.
    updateTimerCue();

    // A board inside this screen wakes just after it when the screen opens; it is handed the
    // stage at the next frame step then, unless someone has given it boards meanwhile.
    YkStageQuiz* quiz = board();
    if (quiz && quiz->HasAwoken()) {
        initBoard(*quiz);
    } else if (quiz) {
        engine::Ref<YkStageQuiz> boardRef(quiz);
        engine::Ref<YkScene_MainGame> self(this);
        _initSE = KScheduler::Instance().Schedule(0.0f, [boardRef, self] {
            YkScene_MainGame* scene = self.Get();
            if (YkStageQuiz* b = boardRef.Get(); scene && b && b->HasAwoken() && b->QuizCount() == 0)
                scene->initBoard(*b);
        });
    }
}

void YkScene_MainGame::initBoard(YkStageQuiz& quiz) {
    if (!quiz.InitStage(YkNetDataCenter::Quizzes)) refuseStage(quiz.BuildError());
}

// No board, so no round: the countdown goes, the clock never starts, no card takes a tap, and
// the pupil is told to fetch the teacher instead of facing an empty screen. The opening fade
// still runs, so that the message is seen.
void YkScene_MainGame::refuseStage(const std::string& reason) {
    // A non-empty _startError is the sign of a refused start, tested by the opening fade and by
    // OnCloseRequest, so an empty reason has to be replaced by some text.
    _startError = reason.empty() ? "the boards of the stage cannot be built" : reason;
    engine::Log::Error("The stage cannot start: " + _startError);
    _updater = nullptr;
    TimeScale = 0.0f;
    setCanClick(false);
    // The countdown goes before it can complete, since its OnComplete would release the round's
    // hold. That callback would also have hidden the input panel, so this is done here by hand.
    if (engine::SceneObject* countdown = _countdown.Get()) engine::Destroy(countdown);
    _countdown.Reset();
    Show(GuiSetting.IgnoreInputPanel, false);
    Show(GuiSetting.LoadErrorPopup, true);
}

YkScene_MainGame::NRunRecord YkScene_MainGame::RunRecord() const {
    NRunRecord record;
    record.ComboPeak = _round.ComboPeak();
    record.FeverCount = _round.FeverCount();
    record.Finished = _round.IsOver();
    record.Success = _round.End() == YkRound::eEnd::Success;
    return record;
}

// False tells the caller that the item did nothing because the round is decided. Otherwise the
// round's events are shown at once, not with the next frame.
bool YkScene_MainGame::UseItem(YkRound::eItemType type, float duration) {
    if (_round.IsOver()) return false;
    apply(_round.UseItem(type, duration));
    return true;
}

// What the round did, shown: sounds aside, this is the only place the round's events reach the
// screen, the board and the egg.
void YkScene_MainGame::apply(const YkRound::Events& events) {
    // Events are handled in the order the round gives them. The end comes last, so fever and hints
    // are already switched off when the result starts.
    for (const YkRound::Event& e : events) {
        switch (e.Kind) {
            case YkRound::eEvent::Gain:
                showCombo();
                break;
            case YkRound::eEvent::ComboEnd:
                ShowOwner(GuiSetting.ComboImage, false);
                break;
            case YkRound::eEvent::FeverOn:
                if (YkStageQuiz* quiz = board()) quiz->SetPoppingBlocks(true);
                GuiSetting.StartFever();
                eggSpeed(1.5f);
                break;
            case YkRound::eEvent::FeverOff:
                if (YkStageQuiz* quiz = board()) quiz->SetPoppingBlocks(false);
                GuiSetting.FinishFever();
                eggSpeed(1.0f);
                break;
            case YkRound::eEvent::ItemOn:
                // A hint has to be shown on the board; the score bonus and the stopped timer work
                // through the round's state.
                if (e.Value == static_cast<int32_t>(YkRound::eItemType::Hint))
                    if (YkStageQuiz* quiz = board()) quiz->SetHintBlocks(true);
                break;
            case YkRound::eEvent::ItemOff:
                if (e.Value == static_cast<int32_t>(YkRound::eItemType::Hint))
                    if (YkStageQuiz* quiz = board(); quiz && quiz->IsActiveHint) quiz->SetHintBlocks(false);
                break;
            case YkRound::eEvent::End:
                // Nothing is tapped once the round is decided; a replay allows taps again.
                setCanClick(false);
                // Value carries the kind of end. A success first plays the hatching of the egg,
                // and the result follows from there; a time-out opens the result directly.
                if (e.Value == static_cast<int32_t>(YkRound::eEnd::Success))
                    ClearQuiz();
                else
                    ShowResultPopup(false);
                break;
            case YkRound::eEvent::Wrong:
                break;
        }
    }
}

void YkScene_MainGame::updateTimer() {
    // The turn is reported before Step, so the frame in which the board starts turning already
    // holds the timer.
    if (YkStageQuiz* quiz = board()) _round.SetTurning(quiz->HoldsTime());
    const bool wasOver = _round.IsOver();
    // Read before Step, which may end an item and release the hold. The shuffle delay thus waits
    // through the same holds as the timer.
    const float dt = _round.IsTimerHeld() ? 0.0f : DeltaTime;
    // Step also runs on a finished round, where the shown score still counts up to the real one.
    _round.Step(DeltaTime, _stepEvents);
    apply(_stepEvents);
    if (wasOver || _round.IsOver()) return;

    // No shuffle comes during fever, and its delay stands still. Matches and wrong pairs set the
    // delay back to 0, so a shuffle needs more than _randomShuffleItv of running time without a
    // judged pair.
    if (Fever.IsFever || !_useRandomShuffle) return;
    _randomShuffleDelay += dt;
    if (_randomShuffleDelay > _randomShuffleItv) {
        _randomShuffleDelay = 0.0f;
        if (YkStageQuiz* quiz = board()) quiz->BlockShuffle();
    }
}

std::string YkScene_MainGame::PairsText() const {
    return std::to_string(State.CorrectCount) + " / " + std::to_string(_round.AllAnswerCount());
}

void YkScene_MainGame::updateGameInfo() {
    // 1. timer
    const auto seconds = static_cast<int32_t>(State.Timer);
    if (seconds != _shownSeconds) {
        _shownSeconds = seconds;
        if (engine::Text* t = GuiSetting.Timer.Get()) t->SetText(TimerText(State.Timer));
    }
    updateTimerCue();

    // 2. counting score (the round counts it up)
    if (State.GoalScore != _shownScore) {
        _shownScore = State.GoalScore;
        if (engine::Text* t = GuiSetting.Score.Get()) t->SetText(std::to_string(State.GoalScore));
    }

    // The goal in view: pairs made of the pairs the egg needs.
    if (State.CorrectCount != _shownPairs) {
        _shownPairs = State.CorrectCount;
        if (engine::Text* t = GuiSetting.Pairs.Get()) t->SetText(PairsText());
    }

    // 3. combo fading
    if (Fever.Combo > 0) {
        // Falls evenly from 1 to 0 over the idle time: with the limit of ten seconds, 4 s without
        // a match gives 0.6. The max catches a delay beyond the limit.
        const float alpha = std::max((NFever::ComboRemainTime - Fever.ComboDelay) / NFever::ComboRemainTime, 0.0f);
        SetAlpha(GuiSetting.ComboImage.Get(), alpha);
        SetAlpha(GuiSetting.ComboText.Get(), alpha);
    }

    // 4. the fever banner scrolls
    if (Fever.IsFever && !IsResultShown())
        if (engine::RawImage* fever = GuiSetting.FeverFever.Get()) {
            engine::Rect uv = fever->UvRect();
            // The window is 0.5 wide and its left edge wraps at 0.48, so its right edge stays
            // below 0.98. At 0.1 a second one pass takes 4.8 s.
            uv.x = std::fmod(uv.x + 0.1f * DeltaTime, 0.48f);
            fever->SetUvRect(uv);
        }

    // 5. gauge
    engine::Image* mainGauge = GuiSetting.FeverMainGuage.Get();
    float fill = mainGauge ? mainGauge->FillAmount() : Fever.Rate;
    if (mainGauge) {
        // Each frame closes a part of the gap: at 60 frames a second 5 / 60, about 8 %. The clamp
        // matters for frames longer than 0.2 s, which would carry the gauge past its target.
        fill += (Fever.Rate - fill) * std::clamp(5.0f * DeltaTime, 0.0f, 1.0f);
        mainGauge->SetFillAmount(fill);
        fill = mainGauge->FillAmount();
    }
    // Fever reads 100% from its first frame, although the eased gauge may still be filling.
    // Outside fever the fraction is cut, so 0.999 shows 99%.
    const int32_t rate = Fever.IsFever ? 100 : static_cast<int32_t>(fill * 100.0f);
    if (rate != _shownRate) {
        _shownRate = rate;
        if (engine::Text* t = GuiSetting.FeverGuageRate.Get()) t->SetText(std::to_string(rate) + "%");
    }

    // 6. trailing gauge
    engine::Image* trailing = GuiSetting.FeverTrackingGuage.Get();
    // After a fall of the gauge the trailing one stands still for half a second, then closes 15 /
    // 60, a quarter, of the gap per frame at 60 frames a second. That leaves the loss visible for
    // a moment.
    if (State.IsTracking) {
        State.TrackingDelay += DeltaTime;
        if (State.TrackingDelay > 0.5f && trailing) {
            float t = trailing->FillAmount();
            t += (fill - t) * std::clamp(15.0f * DeltaTime, 0.0f, 1.0f);
            trailing->SetFillAmount(t);
        }
        // Tracking ends when the trailing gauge has come down to the main one or the main one has
        // risen past it. Without a trailing image it ends straight away, as there is nothing to
        // wait for.
        if (!trailing || (State.TrackingDelay > 0.5f && trailing->FillAmount() <= fill)) {
            State.IsTracking = false;
            State.TrackingDelay = 0.0f;
            if (trailing) trailing->SetFillAmount(fill);
        }
    } else if (trailing) {
        trailing->SetFillAmount(fill);
    }
}

void YkScene_MainGame::updateTimerCue() {
    engine::Text* timer = GuiSetting.Timer.Get();
    if (!timer) return;
    // The lower bound keeps the warning off at 0, and a decided round drops it even when the timer
    // stopped within the last seconds.
    const bool cue = !_round.IsOver() && State.Timer > 0.0f && State.Timer <= LastSecondsCue;
    if (cue != _timerCue) {
        // The normal colour is saved on entry alone. Saved on a later frame, it would already be
        // the warning colour and the text could not change back.
        if (cue) _timerColor = timer->Color();
        timer->SetColor(cue ? TimerWarningColor : _timerColor);
        _timerCue = cue;
    }
    // The beat follows the round's clock: it holds while the clock holds (pause, help, a turn).
    float scale = 1.0f;
    if (cue) {
        const float sinceTick = State.Timer - std::floor(State.Timer);  // 1 just after a second began
        // Squared, the swell drops fast and then settles: with 3.9 s left it is 0.81 of
        // TimerPulse, with 3.5 s 0.25 and with 3.1 s 0.01.
        scale += TimerPulse * sinceTick * sinceTick;
    }
    timer->GetTransform().SetLocalScale({scale, scale, 1.0f});
}

// ---- judging and scoring ----

bool YkScene_MainGame::CheckQuizAnswer() {
    // True means a match whose score is still to come. False covers both a wrong pair, charged at
    // once, and a check that found neither; isWrong separates the two.
    YkStageQuiz* quiz = board();
    if (!quiz) return false;
    // A decided round judges nothing: a tap that slipped through only loses its mark.
    if (_round.IsOver()) {
        for (const auto& block : quiz->Blocks())
            if (YkStageQuizBlock* b = block.Get()) b->ResetSelection();
        return false;
    }
    bool isWrong = false;
    if (quiz->CheckQuizAnswer(isWrong)) {
        YkBase::PlayEffect(YkBase::AnswerSoundFileName, 0.9f);
        _randomShuffleDelay = 0.0f;
        // Taps stay off for the 0.3 s until scoreStep, so no second match can replace _scoreSE
        // while the first is waiting.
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
        apply(_round.OnWrong());
    }
    return false;
}

void YkScene_MainGame::showCombo() {
    // updateGameInfo fades both with the idle time, so a new match has to bring them back to full.
    SetAlpha(GuiSetting.ComboImage.Get(), 1.0f);
    SetAlpha(GuiSetting.ComboText.Get(), 1.0f);
    if (engine::Text* t = GuiSetting.ComboText.Get()) t->SetText(std::to_string(Fever.Combo));
    if (engine::Image* combo = GuiSetting.ComboImage.Get()) {
        engine::Tweens::Kill(*combo);
        engine::Tweens::Kill(combo->GetTransform());
        engine::Tweens::ShakePosition(combo->GetTransform(), 0.75f, 10.0f, 20, 90.0f, false, true);
        ShowOwner(GuiSetting.ComboImage, true);
    }
}

void YkScene_MainGame::scoreStep() {
    // A round that ended while this match waited (the time ran out) keeps its end.
    if (_round.IsOver()) return;
    if (!Fever.IsFever) _randomShuffleDelay = 0.0f;
    _round.OnMatch(_matchEvents);
    // The egg takes the progress before the events are shown, because an end among them goes
    // through apply into ClearQuiz and starts the hatching.
    eggProgress(_round.Progress());
    apply(_matchEvents);
    if (_round.IsOver()) return;
    YkStageQuiz* quiz = board();
    if (quiz) quiz->BuildNextBlocks();
    if (!(quiz && quiz->HoldsTime())) setCanClick(true);
}

// ---- the end of a stage ----

void YkScene_MainGame::ClearQuiz() {
    // Arms the one-time part of eggOpeningStep and eggHatch, which run again and again from the
    // repeat below.
    _setupTransform = false;
    if (YkStageQuiz* quiz = board()) quiz->SetPoppingBlocks(false);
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
    // Has to come before _setupTransform is set: eggHatch reads the same flag to enlarge the
    // dinosaur, and would skip that if it were set already. On later steps it still updates the
    // egg's alpha.
    eggHatch(true);
    if (_setupTransform) return;
    _setupTransform = true;
    const YkStageQuiz* quiz = board();
    YkStageEffects::ResultWin(quiz ? quiz->GetSceneObject() : nullptr);
    engine::Ref<YkScene_MainGame> self(this);
    // The school service hears of a cleared sub-stage once the pupil is signed in; a guest's
    // progress stays in this session only.
    if (OnSubStageCleared) OnSubStageCleared(State.Score, YkRound::Stars(true, State.CorrectCount, State.CorrectCount));
    _resultSE = KScheduler::Instance().Schedule(1.0f, [self] {
        if (YkScene_MainGame* scene = self.Get()) scene->ShowResultPopup(true);
    });
}

void YkScene_MainGame::ShowResultPopup(bool isSuccess) {
    // One result per round: the panel shows the round's own end, whoever asks.
    if (_resultShown) return;
    _resultShown = true;
    // Once the round is decided, its own end overrules the argument; the argument counts for a
    // round still open.
    if (_round.IsOver()) isSuccess = _round.End() == YkRound::eEnd::Success;
    SetBgmPitch(1.0f);
    eggSpeed(1.0f);
    if (YkRoot* root = YkRoot::Instance()) root->OnClick_ClosePaint();
    s_isFailed = !isSuccess;
    // After a success the repeat goes on, since it also updates the broken egg's alpha while the
    // panel is open.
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
    // State.Score is the full total; GoalScore, the counting number, may still be short of it.
    if (engine::Text* t = GuiSetting.ResultScore.Get()) t->SetText(std::to_string(State.Score));
    if (engine::Text* t = GuiSetting.ResultUseItemCount.Get()) t->SetText(std::to_string(YkStageItem::UseItemCount));
    if (engine::Text* t = GuiSetting.ResultRemainTime.Get()) t->SetText(ResultTimeText(State.Timer));
    if (engine::Text* t = GuiSetting.ResultPairs.Get()) t->SetText(PairsText());
}

void YkScene_MainGame::HideResultPopup() {
    if (KScene* result = GuiSetting.YkScene_Result.Get()) result->GetSceneObject()->SetActive(false);
}

void YkScene_MainGame::ShowFeverPopup() {
    GuiSetting.StartFever();
}

// GuiSetting.Reset stops the banner's fade but does not hide the banner. OnClick_Replay therefore
// calls this after resetStage, for a replay chosen while the banner is up.
void YkScene_MainGame::HideFeverPopup() {
    if (auto* g = GuiSetting.FeverMainGuage.Get()) g->SetFillAmount(0.0f);
    if (auto* g = GuiSetting.FeverTrackingGuage.Get()) g->SetFillAmount(0.0f);
    ShowOwner(GuiSetting.FeverImage, false);
}

// The failure flag and the tap flag are static, so they are put back here for whoever comes next.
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

bool YkScene_MainGame::OnBackKey() {
    YkRoot* root = YkRoot::Instance();
    YkScene_MainGame* game = root ? root->Scene_MainGame() : nullptr;
    // False hands the key back unhandled when no stage is being played or the result is up.
    if (!game || !game->IsActiveAndEnabled() || game->IsResultShown()) return false;
    const auto shown = [](const engine::Ref<engine::SceneObject>& o) { return o && o->ActiveSelf(); };
    // The quit popup can be open together with a pause or help card, so it is closed first and the
    // card stays. With none open the key pauses.
    if (shown(game->GuiSetting.QuitPopup))
        game->OnClick_QuitCancel();
    else if (shown(game->GuiSetting.PausePopup) || shown(game->GuiSetting.HelpPopup))
        game->Onclick_Continue();
    else
        game->OnClick_PauseGame();
    return true;
}

bool YkScene_MainGame::OnCloseRequest() {
    YkRoot* root = YkRoot::Instance();
    YkScene_MainGame* game = root ? root->Scene_MainGame() : nullptr;
    // False leaves the close request to the caller. That includes a second request while the
    // question is already up, and a stage that was refused.
    if (!game || !game->IsActiveAndEnabled() || game->IsResultShown() || !game->_startError.empty()) return false;
    engine::SceneObject* popup = game->GuiSetting.QuitPopup.Get();
    if (!popup || popup->ActiveSelf()) return false;
    engine::Engine::Current().SetTimeScale(0.0f);
    popup->SetActive(true);
    popup->SetAsLastSibling();
    return true;
}

void YkScene_MainGame::OnClick_Quit() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    engine::Engine::Current().RequestQuit();
}

void YkScene_MainGame::OnClick_QuitCancel() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    Show(GuiSetting.QuitPopup, false);
    // Back to where the pupil was: a pause or help card still open keeps the clock held.
    const auto shown = [](const engine::Ref<engine::SceneObject>& o) { return o && o->ActiveSelf(); };
    if (!shown(GuiSetting.PausePopup) && !shown(GuiSetting.HelpPopup)) engine::Engine::Current().SetTimeScale(1.0f);
}

// Pausing stops the engine's clock and leaves TimeScale alone. Onclick_Continue can so set the
// engine back to 1 without starting a round that the countdown still holds at TimeScale 0.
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
    Show(GuiSetting.QuitPopup, false);
    // resetStage clears _resultShown before the panel is hidden, and restores the engine's clock
    // if the replay came from a pause.
    resetStage();
    HideResultPopup();
    HideFeverPopup();
    Show(GuiSetting.PausePopup, false);
}

void YkScene_MainGame::leaveStage(bool toSubStage) {
    // The time scale belongs to the whole engine, so left at 0 by a pause it would hold up the
    // lobby too.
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
    if (auto* popups = dynamic_cast<IYkLobbyScreen*>(lobby)) {
        if (toSubStage)
            popups->ShowSubStageSelect();
        else
            popups->HideStageSelect();
    }
    if (GetSceneObject()->ActiveSelf()) GetSceneObject()->SetActive(false);
}

void YkScene_MainGame::OnClick_Lobby() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    leaveStage(false);
    // Done after leaving, and not in OnClick_Exit, which goes to the choice of sub-stages and
    // keeps the stage info.
    YkNetDataCenter::ResetStageInfo();
}

void YkScene_MainGame::OnClick_Exit() {
    auto* panel = dynamic_cast<IYkResultPanel*>(GuiSetting.YkScene_Result.Get());
    if (!panel || !panel->IsSelectButton()) YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    leaveStage(true);
}

void YkScene_MainGame::OnClick_Rank() {
    YkRoot* root = YkRoot::Instance();
    if (KScene* rank = root ? root->Scene_Rank() : nullptr) {
        rank->GetSceneObject()->SetActive(true);
        // Opened over the result panel, the rank screen offers the replay and the way back to it.
        if (auto* screen = dynamic_cast<IYkRankScreen*>(rank)) screen->initButton(false);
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
    // The egg's colour is the index into the dinosaurs. Cast to an unsigned type, a negative value
    // becomes huge, so the single comparison catches it along with one past the end.
    const auto index = static_cast<size_t>(EggInfo.CurrentEggColorType);
    return index < DinoInfo.Animators.size() ? DinoInfo.Animators[index].Get() : nullptr;
}

// first false: the egg has just broken open; true: every step once its breaking has played.
void YkScene_MainGame::eggHatch(bool first) {
    engine::Animator* dino = currentDino();
    if (!first) {
        // Growth begins while the egg is still breaking; the later call replaces this tween with
        // the final size of 3.
        if (dino) engine::Tweens::Scale(dino->GetTransform(), 2.5f, 1.0f);
        DinoInfo.SetActive(static_cast<int32_t>(EggInfo.CurrentEggColorType));
        return;
    }
    EggInfo.UpdateEggBrokenAlpha();
    if (_setupTransform || !dino) return;
    engine::Transform& tm = dino->GetTransform();
    // A tween still heading for 2.5 would undo the scale of 3 set next.
    engine::Tweens::Kill(tm);
    tm.SetLocalScale({3.0f, 3.0f, 3.0f});
    engine::Vector3 p = tm.LocalPosition();
    // The offset is relative, so a second run would sink the dinosaur by another 0.45;
    // _setupTransform prevents that.
    p.y -= 0.45f;
    tm.SetLocalPosition(p);
    dino->Play("Grow");
}

}  // namespace K7v::Yolkara
