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
class SceneObject;
}

namespace K7v::Yolkara {

class YkStageBot;

class YkLobbyBot : public engine::Component {
public:
    enum class eTutorial : int32_t { Skip = 0, Ok = 1, Cancel = 2 };

    bool Guest = true;
    int32_t Grade = 3;
    int32_t Stage = 1;
    int32_t SubStage = 1;
    eTutorial Tutorial = eTutorial::Skip;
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

protected:
    void Start() override { _wait = Pause; }
    void Update() override;

private:
    bool tap(const std::string& path);
    bool tutorialStep(engine::SceneObject& tutorial);

    float _wait = 0.0f;
    bool _played = false;
    bool _done = false;
    bool _startPressed = false;
    int32_t _taps = 0;
    int32_t _tutorialStep = 0;
};

}  // namespace K7v::Yolkara
