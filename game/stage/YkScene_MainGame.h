// The screen of a running stage: the countdown before play, the five-minute timer, the score and
// its counting display, the combo, the fever gauge and fever time, timed shuffles, the end by
// success or time-out with the result panel, and the pause, help, replay, rank and leave buttons.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "framework/runtime/KScene.h"
#include "framework/runtime/KScheduledEvent.h"
#include "game/stage/YkEggProgress.h"
#include "game/stage/YkRound.h"

namespace engine {
class Animator;
class Image;
class RawImage;
class SceneObject;
class Text;
}  // namespace engine

namespace K7v::Yolkara {

class YkStageQuiz;

class YkScene_MainGame : public KScene {
    // First: the records below name its fields.
    YkRound _round;
    // The events of the last frame step and of the last match, in storage kept between them.
    YkRound::Events _stepEvents;
    YkRound::Events _matchEvents;

public:
    static inline const std::string OnMainGameStart = "OnMainGameStart";

    // The stage's own time factor: 0 during the countdown and after the result, else 1.
    static inline float TimeScale = 1.0f;
    // This frame's scaled frame time × TimeScale.
    static inline float DeltaTime = 0.0f;

    struct NGuiSetting {
        engine::Ref<engine::SceneObject> IgnoreInputPanel;  // a full-screen blocker
        engine::TemplatePtr CountDownTemplate;
        // The result panel; it implements IYkResultPanel.
        engine::Ref<KScene> YkScene_Result;
        engine::Ref<engine::SceneObject> PausePopup;
        engine::Ref<engine::SceneObject> FeverRoot;
        engine::Ref<engine::SceneObject> HelpPopup;
        // Asks before the window closes during a round (optional).
        engine::Ref<engine::SceneObject> QuitPopup;
        engine::Ref<engine::Text> ResultScore;
        engine::Ref<engine::Text> ResultUseItemCount;
        engine::Ref<engine::Text> ResultRemainTime;
        // Pairs made of the goal on the result panel, "7 / 20" (optional).
        engine::Ref<engine::Text> ResultPairs;
        engine::Ref<engine::Text> Timer;
        engine::Ref<engine::Text> Score;
        // Pairs made of the round's goal, "7 / 20" (optional).
        engine::Ref<engine::Text> Pairs;
        engine::Ref<engine::Text> ComboText;
        engine::Ref<engine::Image> FeverImage;  // the fever banner
        engine::Ref<engine::SceneObject> VignettingRoot;
        std::vector<engine::Ref<engine::Image>> FeverVignetting;
        engine::Ref<engine::Image> FeverMainGuage;
        engine::Ref<engine::Image> FeverTrackingGuage;
        engine::Ref<engine::Text> FeverGuageRate;
        engine::Ref<engine::Image> FeverEggImage;
        engine::Ref<engine::RawImage> FeverFever;  // its texture rectangle scrolls during fever
        engine::Ref<engine::Image> ComboImage;
        // Tells the pupil that the stage cannot start (its boards could not be built).
        engine::Ref<engine::SceneObject> LoadErrorPopup;

        void Reset();
        void StartFever();
        void FinishFever();
        // At every fever colour swap.
        void ShakeFeverGui();
    };

    // The round's records, under the names the rest of the stage knows them by.
    using NFever = YkRound::NFever;
    using NState = YkRound::NState;

    using NEggInfo = K7v::Yolkara::NEggInfo;
    using NDinoInfo = K7v::Yolkara::NDinoInfo;
    using NAltarInfo = K7v::Yolkara::NAltarInfo;

    NGuiSetting GuiSetting;
    // The round's combo and fever, timer and score: the round writes them, the screen shows them.
    NFever& Fever = _round.Fever;
    NState& State = _round.State;
    // "7 / 20": the pairs made of the round's goal.
    std::string PairsText() const;
    NEggInfo EggInfo;
    NDinoInfo DinoInfo;
    NAltarInfo AltarInfo;

    static constexpr float _randomShuffleItv = 10.0f;
    // The last seconds of a round: the timer turns the warning colour and beats once a second,
    // growing by TimerPulse at each new second, so the end is seen without sound or colour.
    static constexpr float LastSecondsCue = 10.0f;
    static constexpr float TimerPulse = 0.25f;
    static constexpr engine::Color TimerWarningColor{1.0f, 0.4f, 0.3f, 1.0f};
    // Whether the timer shows the last seconds' cue now.
    bool IsTimerCueOn() const { return _timerCue; }
    static inline bool s_isFailed = false;
    // Leaving the stage ends the program (a stage started from the command line has no lobby).
    static inline bool s_quitOnLeave = false;
    // Told of each cleared sub-stage with the round's score and stars, as the egg hatches (the
    // school session's progress report).
    static inline std::function<void(int32_t score, int32_t stars)> OnSubStageCleared;

    // What a run of the stage has done so far, for the command line's summary and the bots.
    struct NRunRecord {
        int32_t ComboPeak = 0;
        int32_t FeverCount = 0;
        bool Finished = false;
        bool Success = false;
    };
    NRunRecord RunRecord() const;
    bool IsResultShown() const;

    const YkRound& Round() const { return _round; }
    // Why this opening of the stage could not start (its boards could not be built); empty
    // while it runs. Such a stage shows LoadErrorPopup and never starts its clock.
    const std::string& StartError() const { return _startError; }
    // An item's effect starts, unless the round is over (then the item keeps its use).
    bool UseItem(YkRound::eItemType type, float duration);

    // Judges the blocks selected now; true for a correct match. Called after every tap.
    bool CheckQuizAnswer();
    void ClearQuiz();
    void ShowResultPopup(bool isSuccess);
    void HideResultPopup();
    void ShowFeverPopup();
    void HideFeverPopup();

    // The Escape key during a round: it opens the pause card, and closes it (or the help card)
    // again, so a pupil never leaves a round by one key. False when no round is on screen or
    // its result shows, so the key goes on to whatever else handles it.
    static bool OnBackKey();
    // The window's close button: during a round the quit card asks first and the clock holds
    // (true: the window stays open); asked again while it shows, or with no round on screen (the
    // lobby, the result panel), the window closes at once (false).
    static bool OnCloseRequest();
    void OnClick_Quit();
    void OnClick_QuitCancel();
    void OnClick_PauseGame();
    void OnClick_Help();
    void Onclick_Continue();
    void OnClick_Replay();
    void OnClick_Lobby();
    void OnClick_Exit();
    void OnClick_Rank();
    void OnClick_OpenPaint();

    // Timer text: whole minutes, " : ", two-digit seconds (65.7 s → "1 : 05").
    static std::string TimerText(float seconds);
    // Remaining time on the result panel: seconds without a leading zero, "00" for none.
    static std::string ResultTimeText(float seconds);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void resetStage();
    void initBoard(YkStageQuiz& quiz);
    void refuseStage(const std::string& reason);
    void updateTimer();
    void updateGameInfo();
    void updateTimerCue();
    void exitStage();
    void scoreStep();
    void eggOpeningStep();
    // toSubStage: the lobby shows the sub-stage popup again, refilled; else its first page.
    void leaveStage(bool toSubStage);
    void apply(const YkRound::Events& events);
    void showCombo();
    YkStageQuiz* board() const;
    void setCanClick(bool canClick);

    // The egg, dinosaur and altar calls of a stage.
    void eggReset();
    void eggExit();
    void eggUpdate();
    void eggProgress(float rate);
    void eggSpeed(float speed);
    bool eggBrokenDone();
    void eggHatch(bool first);
    engine::Animator* currentDino() const;

    float _randomShuffleDelay = 0.0f;
    bool _useRandomShuffle = false;
    std::function<void()> _updater;
    KScheduledEventPtr _updateEggBrokenSE;
    bool _setupTransform = false;
    KScheduledEventPtr _scoreSE;
    KScheduledEventPtr _startSE;
    KScheduledEventPtr _resultSE;
    KScheduledEventPtr _initSE;
    engine::Ref<engine::SceneObject> _countdown;
    std::string _startError;
    bool _resultShown = false;
    // The last texts set, so that unchanged ones are not handed to the UI again every frame.
    int32_t _shownSeconds = -1;
    int32_t _shownScore = -1;
    int32_t _shownPairs = -1;
    int32_t _shownRate = -1;
    bool _timerCue = false;
    engine::Color _timerColor{1.0f, 1.0f, 1.0f, 1.0f};  // the timer's own colour, outside the cue
};

}  // namespace K7v::Yolkara
