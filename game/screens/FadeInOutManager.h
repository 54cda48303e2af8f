// The splash of the start-up scene: its picture fades in, stays a moment, fades out, and then the
// game's scene is loaded in place of the start-up scene.
#pragma once

#include <string>

#include "engine/async/Routine.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasGroup;
}

class FadeInOutManager : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<engine::CanvasGroup> canvasGroup;
    float duration = 0.6f;       // seconds of one fade
    float showImageTIme = 1.2f;  // seconds the picture stays fully shown
    std::string nextSceneName = "Game";

    bool isCompleteFade = false;

    void FadeIn();
    void FadeOut();
    engine::Routine StartFade();

protected:
    void Start() override;

private:
    engine::Routine fade(bool isFadein);
    void setAlpha(float alpha);
};
