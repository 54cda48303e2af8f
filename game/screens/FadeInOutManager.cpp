// The splash's fades, stepped once a frame.
#include "game/screens/FadeInOutManager.h"

#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"

// Start runs StartFade, which launches the fade-in as a routine of its own and waits for
// isCompleteFade, the flag that fade sets when the picture is fully shown. After the pause it
// launches the fade-out, which ends by loading the next scene.
void FadeInOutManager::Start() {
    engine::StartRoutine(*this, StartFade());
}

void FadeInOutManager::FadeIn() {
    engine::StartRoutine(*this, fade(true));
}

void FadeInOutManager::FadeOut() {
    engine::StartRoutine(*this, fade(false));
}

engine::Routine FadeInOutManager::StartFade() {
    FadeIn();
    co_await engine::WaitUntil{[this] { return isCompleteFade; }};
    co_await engine::WaitSeconds{showImageTIme};
    FadeOut();
}

void FadeInOutManager::setAlpha(float alpha) {
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->SetAlpha(alpha);
}

engine::Routine FadeInOutManager::fade(bool isFadein) {
    float t = 0.0f;
    setAlpha(isFadein ? 0.0f : 1.0f);
    while (t < duration) {
        // With a duration of 0.6 s, t = 0.15 gives alpha 0.25 fading in and 0.75 fading out. A
        // duration of 0 skips the loop, so nothing is divided by it.
        setAlpha(isFadein ? t / duration : 1.0f - t / duration);
        co_await engine::NextFrame{};
        t += engine::Engine::Current().DeltaTime();
    }
    if (isFadein) {
        // The loop stops without drawing the end value, so it is set here.
        setAlpha(1.0f);
        isCompleteFade = true;
    } else {
        setAlpha(0.0f);
        // Loading the next scene destroys this component: nothing may follow.
        engine::Engine::Current().LoadScene(nextSceneName);
    }
}
