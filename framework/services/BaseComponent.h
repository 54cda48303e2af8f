// A component base that looks its transform up once and keeps it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

class BaseComponent : public engine::Component {
public:
    engine::Transform* transform() {
        if (!initTransform) {
            cachedTransform = &GetTransform();
            initTransform = true;
        }
        return cachedTransform;
    }

protected:
    bool initTransform = false;
    // Borrowed: a component's transform lives exactly as long as the component's object.
    engine::Transform* cachedTransform = nullptr;
};
