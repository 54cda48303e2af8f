// A light of the props. Props are drawn flat, so a light changes nothing on screen; effects
// switch lights on and off with the component's enabled flag, and that is kept.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Light : public Component {
public:
    engine::Color Color = engine::Color::White();
    float Intensity = 1.0f;
    float Range = 10.0f;
};

}  // namespace engine
