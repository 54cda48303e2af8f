// The countdown over the board at every stage start ("준 비!!", 3, 2, 1, "시 작!!"), which
// releases the stage and turns the blocks to their fronts when it ends; and the marker of the
// fever-time object.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Ref.h"
#include "game/stage/YkBaseObject.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace K7v::Yolkara {

class YkStageCountDown : public YkBaseObject {
public:
    static inline const char* ReadyText = "준 비!!";
    static inline const char* StartText = "시 작!!";

    // Set in the scene.
    engine::Ref<engine::Image> BackgroundImage;
    engine::Ref<engine::Text> DurationText;  // required: without it the counting never ends
    // The digits' size, larger than the words' (the text's own size); 0 keeps that size.
    int32_t DigitFontSize = 0;
    // Run when the object is destroyed; the stage screen sets it.
    std::function<void()> OnComplete;

    float Duration() const { return _duration; }
    void SetDuration(float duration) { _duration = duration; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void readyStep();
    void countStep();

    float _readyDelay = 3.0f;
    std::function<void()> _updater;
    int32_t _prevSecond = 0;
    bool _selfDestroy = false;
    float _duration = 3.98f;
    int32_t _wordFontSize = 0;
};

// Marks the fever-time object; it has no behaviour of its own.
class YkStageFeverTime : public YkBaseObject {};

}  // namespace K7v::Yolkara
