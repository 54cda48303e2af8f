// A bot that goes through the game as a pupil would from its first screen: it waits out the
// splash, plays as a guest, answers the tutorial's question when asked to, taps grade, stage and
// sub-stage through the lobby's buttons, lets the stage bot play the round, and stops once the
// lobby shows the sub-stage popup again. It also names the screen a pupil sees, for summaries.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class PaintSurface;
class SceneObject;
}  // namespace engine

namespace K7v::Yolkara {

class YkStageBot;

class YkLobbyBot : public engine::Component {
public:
    enum class eTutorial : int32_t { Skip = 0, Ok = 1, Cancel = 2 };

    bool Guest = true;
    // Without Guest: the login typed into the sign-in popup, and its password.
    std::string SignIn;
    std::string Password;
    int32_t Grade = 3;
    int32_t Stage = 1;
    int32_t SubStage = 1;
    eTutorial Tutorial = eTutorial::Skip;
    // A panel the bot opens once, on the grade popup, for VisitSeconds before choosing (pictures).
    enum class eVisit : int32_t { None = 0, Info = 1, Options = 2, ComingSoon = 3, NotePad = 4 };
    eVisit Visit = eVisit::None;
    float VisitSeconds = 2.0f;
    // Seconds (unscaled) between two taps, as a person pauses to read.
    float Pause = 0.5f;
    // Ends the program once the pupil is back at the sub-stage popup after a round.
    bool QuitWhenDone = false;
    engine::Ref<YkStageBot> StageBot;

    bool Done() const { return _done; }
    int32_t Taps() const { return _taps; }

    // The screen or popup on top now: "splash", "lobby", "login", "grade", "stage", "substage",
    // "tutorial", "game", "result" or "rank".
    static std::string VisibleScreen();
    // Presses a button as a tap would: only when it is shown and takes presses.
    static bool Press(engine::SceneObject* buttonObject);
    // Writes a worked sum on a note pad, as a pupil's scribble.
    static void Scribble(engine::PaintSurface& surface);

protected:
    void Start() override { _wait = Pause; }
    void Update() override;

private:
    bool tap(const std::string& path);
    bool tutorialStep(engine::SceneObject& tutorial);
    // Opens the visited panel, or closes it once its time is up; true while the visit lasts.
    bool visitStep();

    float _wait = 0.0f;
    bool _played = false;
    bool _done = false;
    bool _startPressed = false;
    bool _signInPressed = false;
    int32_t _taps = 0;
    int32_t _tutorialStep = 0;
    int32_t _visitStep = 0;  // 0 not yet, 1 open, 2 done
};

}  // namespace K7v::Yolkara
