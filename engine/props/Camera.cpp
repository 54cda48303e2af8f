// Camera projection.
#include "engine/props/Camera.h"

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/ProcessReset.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
Rect s_screenRect{0.0f, 0.0f, 1920.0f, 1080.0f};
const bool s_resetRegistered = ProcessReset::RegisterInitial("engine::Camera screen", s_screenRect);
// The cameras alive, noted by their own lives (so nothing for a reset to empty): the main
// camera is asked for by every prop drawn, every frame.
std::vector<Camera*> s_cameras;
}  // namespace

Camera::Camera() {
    s_cameras.push_back(this);
}

Camera::~Camera() {
    std::erase(s_cameras, this);
}

void Camera::SetScreenRect(Rect area) {
    area.width = area.width > 0.0f ? area.width : 1.0f;
    area.height = area.height > 0.0f ? area.height : 1.0f;
    s_screenRect = area;
}

Rect Camera::ScreenRect() {
    return s_screenRect;
}

Rect Camera::PixelRect() const {
    const Rect& s = s_screenRect;
    return {s.x + Viewport.x * s.width, s.y + Viewport.y * s.height, Viewport.width * s.width,
            Viewport.height * s.height};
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

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Rect r = PixelRect();
    const float nx = (screen.x - r.x) / r.width * 2.0f - 1.0f;
    const float ny = (screen.y - r.y) / r.height * 2.0f - 1.0f;
    Vector3 local{0.0f, 0.0f, screen.z};
    if (Orthographic) {
        const float halfHeight = OrthographicSize != 0.0f ? OrthographicSize : 1.0f;
        local.x = nx * halfHeight * Aspect();
        local.y = ny * halfHeight;
    } else {
        const float f = 1.0f / std::tan(FieldOfView * Mathf::Deg2Rad * 0.5f);
        local.x = nx * Aspect() * screen.z / f;
        local.y = ny * screen.z / f;
    }
    return GetTransform().TransformPoint(local);
}

float Camera::PixelsPerUnit(float depth) const {
    const Rect r = PixelRect();
    if (Orthographic) return r.height / (2.0f * (OrthographicSize != 0.0f ? OrthographicSize : 1.0f));
    const float d = depth > 1e-6f ? depth : 1e-6f;
    return r.height / (2.0f * d * std::tan(FieldOfView * Mathf::Deg2Rad * 0.5f));
}

Camera* Camera::Main() {
    if (!Engine::HasCurrent()) return nullptr;
    // A screen mostly has one camera at work: then it is the answer, found without searching
    // the scenes. With several, the scenes' order decides which is first.
    Camera* working = nullptr;
    size_t count = 0;
    for (Camera* camera : s_cameras)
        if (camera->IsActiveAndEnabled()) {
            working = camera;
            ++count;
        }
    if (count <= 1) return working;
    // Asked at every effect placed under a card: the list's storage is kept.
    static std::vector<Camera*> cameras;
    Engine::Current().FindObjectsOfType<Camera>(cameras);
    Camera* first = nullptr;
    for (Camera* camera : cameras) {
        if (!camera->IsActiveAndEnabled()) continue;
        if (camera->Owner().Tag() == "MainCamera") return camera;
        if (!first) first = camera;
    }
    return first;
}

}  // namespace engine
