// The countdown's two steps: the ready text, then the numbers and the start text.
#include "game/stage/YkStageCountDown.h"

#include <cmath>
#include <string>

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/stage/YkBase.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageQuiz.h"

namespace K7v::Yolkara {

// Runs the countdown as two steps held in _updater: readyStep waits out the ready text, countStep
// then shows the digits and the start text, and Update calls whichever is set. At the end
// countStep sets the stage's TimeScale to 1, turns the blocks and destroys the object, and
// OnDestroy then runs OnComplete. With the default times this comes about 3 + 3.98 - 0.1 = 6.88 s
// after the start.
void YkStageCountDown::Awake() {
    if (engine::Text* text = DurationText.Get()) {
        text->SetText(ReadyText);
        _wordFontSize = text->FontSize();
    }
    _updater = [this] { readyStep(); };
}

void YkStageCountDown::Update() {
    if (_updater) _updater();
}

void YkStageCountDown::OnDestroy() {
    if (OnComplete) {
        // Moved out and cleared before the call, so the callback runs once and finds OnComplete
        // empty should it lead back here.
        auto complete = std::move(OnComplete);
        OnComplete = nullptr;
        complete();
    }
}

// On the engine's frame time: the stage's own factor is 0 throughout the countdown.
void YkStageCountDown::readyStep() {
    _readyDelay -= engine::Engine::Current().DeltaTime();
    if (_readyDelay < 0.0f) _updater = [this] { countStep(); };
}

void YkStageCountDown::countStep() {
    if (_selfDestroy) {
        _updater = nullptr;
        engine::Destroy(GetSceneObject());
        return;
    }
    // A long frame can take the time below zero; clamped, it gives s = 0 and frac = 0, so the
    // start text and the end fall in one call.
    if (_duration < 0.0f) _duration = 0.0f;
    const auto s = static_cast<int32_t>(_duration);
    if (engine::Text* text = DurationText.Get()) {
        text->SetText(s <= 0 ? std::string(StartText) : std::to_string(s));
        if (DigitFontSize > 0) text->SetFontSize(s <= 0 ? _wordFontSize : DigitFontSize);
        const float frac = std::fmod(_duration, 1.0f);
        if (s != _prevSecond) {
            YkBase::PlayEffect(s > 0 ? YkBase::CountDownSoundFileName : YkBase::StartSoundFileName, 0.9f);
            engine::Transform& tm = text->GetTransform();
            engine::Tweens::Kill(tm);
            tm.SetLocalScale({1.0f, 1.0f, 1.0f});
            // frac is what is left of this second, so the digit shrinks to nothing just as the
            // next one is due: 3.98 gives a tween of 0.98 s.
            if (s > 0) engine::Tweens::Scale(tm, 0.0f, frac).SetEase(engine::eEase::InExpo);
        }
        engine::Color c = text->Color();
        c.a = frac;
        text->SetColor(c);
        if (frac < 0.1f && s <= 0) {
            engine::Tweens::Kill(*text);
            engine::Tweens::Kill(text->GetTransform());
            YkScene_MainGame::TimeScale = 1.0f;
            if (YkStageQuiz* board = StageQuiz()) board->ReverseAllBlocks(true, nullptr);
            _updater = nullptr;
            engine::Destroy(GetSceneObject());
            return;
        }
    }
    _prevSecond = s;
    _duration -= engine::Engine::Current().DeltaTime();
}

}  // namespace K7v::Yolkara
