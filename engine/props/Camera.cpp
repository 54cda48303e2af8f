// Camera projection.
#include "engine/props/Camera.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
Vector2 s_screenSize{1920.0f, 1080.0f};
}

void Camera::SetScreenSize(int32_t width, int32_t height) {
    s_screenSize = {static_cast<float>(width > 0 ? width : 1), static_cast<float>(height > 0 ? height : 1)};
}

Vector2 Camera::ScreenSize() {
    return s_screenSize;
}

Rect Camera::PixelRect() const {
    return {Viewport.x * s_screenSize.x, Viewport.y * s_screenSize.y, Viewport.width * s_screenSize.x,
            Viewport.height * s_screenSize.y};
}

float Camera::Aspect() const {
    const Rect r = PixelRect();
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 local = GetTransform().InverseTransformPoint(world);
    const Rect r = PixelRect();
    float nx;
    float ny;
    if (Orthographic) {
        const float halfHeight = OrthographicSize != 0.0f ? OrthographicSize : 1.0f;
        nx = local.x / (halfHeight * Aspect());
        ny = local.y / halfHeight;
    } else {
        // Points on or behind the eye have no place on screen; they come out far away.
        const float depth = std::fabs(local.z) > 1e-6f ? local.z : 1e-6f;
        const float f = 1.0f / std::tan(FieldOfView * Mathf::Deg2Rad * 0.5f);
        nx = local.x * f / (Aspect() * depth);
        ny = local.y * f / depth;
    }
    return {r.x + (nx * 0.5f + 0.5f) * r.width, r.y + (ny * 0.5f + 0.5f) * r.height, local.z};
}

float Camera::PixelsPerUnit(float depth) const {
    const Rect r = PixelRect();
    if (Orthographic) return r.height / (2.0f * (OrthographicSize != 0.0f ? OrthographicSize : 1.0f));
    const float d = depth > 1e-6f ? depth : 1e-6f;
    return r.height / (2.0f * d * std::tan(FieldOfView * Mathf::Deg2Rad * 0.5f));
}

Camera* Camera::Main() {
    if (!Engine::HasCurrent()) return nullptr;
    Camera* first = nullptr;
    for (Camera* camera : FindObjectsOfType<Camera>()) {
        if (!camera->IsActiveAndEnabled()) continue;
        if (camera->Owner().Tag() == "MainCamera") return camera;
        if (!first) first = camera;
    }
    return first;
}

}  // namespace engine
