// A frame-rate read-out: a smoothed frame time shown as frames a second, or "Pause" while the
// game's time stands still.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace K7v::Yolkara {

class YkFpsInfo : public engine::Component {
public:
    engine::Ref<engine::Text> FpsText;  // its own text component when not set

protected:
    void Awake() override;
    void Update() override;

private:
    float _deltaTime = 0.0f;
};

// A spinner: turns its object about the vertical axis at 100 degrees a second of game time.
class Rotate : public engine::Component {
public:
    engine::Vector3 angle{};

protected:
    void Start() override;
    void Update() override;
};

}  // namespace K7v::Yolkara
