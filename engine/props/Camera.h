// The camera the props are seen through: orthographic or perspective, looking along its
// transform's forward axis, mapping world points to screen pixels (origin lower-left, y up).
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    bool Orthographic = true;
    float OrthographicSize = 5.0f;  // half the view's height in world units
    float FieldOfView = 60.0f;      // vertical, degrees (perspective)
    float NearClipPlane = 0.3f;
    float FarClipPlane = 1000.0f;
    // The part of the screen it draws into, in fractions of the screen.
    Rect Viewport{0.0f, 0.0f, 1.0f, 1.0f};

    // The area of the output every camera maps to, in pixels (1920 × 1080 until set). The prop
    // view sets it to the UI's reference area, so props stay where the UI around them is
    // whatever the window's shape.
    static void SetScreenRect(Rect area);
    static void SetScreenSize(int32_t width, int32_t height) {
        SetScreenRect({0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)});
    }
    static Rect ScreenRect();

    Rect PixelRect() const;
    float Aspect() const;
    // x and y in screen pixels, z the distance in front of the camera in world units.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The inverse: x and y in screen pixels, z the distance in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // Screen pixels per world unit at a distance in front of the camera.
    float PixelsPerUnit(float depth) const;

    // The first active and enabled camera tagged "MainCamera", else the first active one.
    static Camera* Main();
};

}  // namespace engine
