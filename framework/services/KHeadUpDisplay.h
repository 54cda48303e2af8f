// The head-up display: small UI elements (name plates, markers) that follow objects of the
// scene. The manager owns the display canvases and makes elements from templates; a display
// canvas lists its elements and fades them by distance from the camera; an element follows its
// target each frame, as a flat overlay at the target's screen point or as an object beside the
// target turned towards the camera. KRotateUI spins a UI element.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "framework/periphery/KObject.h"
#include "framework/runtime/KTypeName.h"
#include "framework/services/KSingleton.h"

namespace engine {
class Camera;
class Canvas;
class CanvasGroup;
class Transform;
}  // namespace engine

enum class eHudType : int32_t { Overlay2D = 0, World3D = 1, Max = 2, None = 3 };
enum class eHudBillboardType : int32_t { CameraLook = 0, RotationY = 1, Max = 2 };

namespace K7v {

class KHeadUpDisplayCanvas;

class KHeadUpDisplay : public KObject {
public:
    // Set in the template.
    eHudBillboardType _billboardType = eHudBillboardType::CameraLook;
    float _offsetYPos = 0.0f;

    eHudBillboardType Billboard_type() const { return _billboardType; }
    float OffsetYPos() const { return _offsetYPos; }
    KHeadUpDisplayCanvas* HudCanvas() const { return _hudCanvas.Get(); }
    engine::Transform* TargetTM() const { return _targetTM.Get(); }
    eHudType HudType() const;

    // Joins the display canvas under parentTM (the display canvas itself when none), keeping its
    // world placement, and fires "OnHeadUpDisplayInitialized" on this component. A missing display
    // canvas is a caller error (std::invalid_argument).
    virtual void Initialize(KHeadUpDisplayCanvas* hud_canvas, engine::Transform* targetTM, engine::Transform* parentTM);
    void SetAlpha(float alpha);
    // Leaves the display canvas, which destroys the element's object.
    void Destroy() override;

protected:
    // The placement, after every other per-frame step.
    void LateUpdate() override;
    virtual void UpdatePlacement();

private:
    friend class KHeadUpDisplayCanvas;

    engine::Ref<KHeadUpDisplayCanvas> _hudCanvas;
    engine::Ref<engine::Transform> _targetTM;
    engine::Ref<engine::CanvasGroup> _canvas_group;
};

class KHeadUpDisplayCanvas : public engine::Component {
public:
    // Set in the scene; 0 or less switches the fade off.
    float _fadeDistance = 0.0f;

    eHudType HudType() const { return _hudType; }
    float FadeDistance() const { return _fadeDistance; }
    engine::Canvas* Canvas() const { return _canvas.Get(); }
    engine::Camera* Camera() const { return _camera.Get(); }
    void SetCamera(engine::Camera* camera) { _camera = engine::Ref<engine::Camera>(camera); }

    void Initialize(eHudType hud_type, engine::Canvas* canvas, engine::Camera* camera);
    KHeadUpDisplay* AddHud(KHeadUpDisplay* hud);
    // Destroys the element's object and forgets it.
    bool RemoveHud(KHeadUpDisplay* hud);
    void ClearHud();
    KHeadUpDisplay* GetHud(int32_t idx) const;
    size_t HudCount() const { return _huds.size(); }

protected:
    // The distance fade, after every other per-frame step.
    void LateUpdate() override;

private:
    eHudType _hudType = eHudType::None;
    engine::Ref<engine::Canvas> _canvas;
    engine::Ref<engine::Camera> _camera;
    std::vector<engine::Ref<KHeadUpDisplay>> _huds;
};

class KHeadUpDisplayManager : public KSingleton<KHeadUpDisplayManager> {
public:
    // Set in the scene.
    engine::Ref<engine::Canvas> _defaultCanvas;
    engine::Ref<engine::Canvas> _damageFontCanvas;
    std::string _templatePrefix;
    std::shared_ptr<const engine::Template> _damageFontTemplate;  // reserved for floating numbers

    const std::vector<engine::Ref<KHeadUpDisplayCanvas>>& HudCanvas() const { return _hudCanvas; }
    KHeadUpDisplayCanvas* DefaultHudCanvas() const { return _defaultHudCanvas.Get(); }
    engine::Canvas* DefaultCanvas() const { return _defaultCanvas.Get(); }
    engine::Canvas* DamageFontCanvas() const { return _damageFontCanvas.Get(); }

    // A copy of the template _templatePrefix + template_name that follows targetTM, or none when
    // the template cannot be made or its root is no element.
    engine::Task<engine::Ref<KHeadUpDisplay>> MakeHud(eHudType hud_type, std::string template_name,
                                                      engine::Transform* targetTM, engine::Transform* parentTM);
    KHeadUpDisplayCanvas* MakeHudCanvas(eHudType hud_type, engine::Canvas* canvas, engine::Camera* camera);
    bool AddHudCanvas(KHeadUpDisplayCanvas* hud_canvas);
    KHeadUpDisplayCanvas* GetHudCanvas(int32_t idx) const;
    KHeadUpDisplayCanvas* GetHudCanvas(eHudType type) const;

protected:
    void Awake() override;

private:
    std::vector<engine::Ref<KHeadUpDisplayCanvas>> _hudCanvas;
    engine::Ref<KHeadUpDisplayCanvas> _defaultHudCanvas;
};

// Spins its UI element about its own forward axis.
class KRotateUI : public engine::Component {
public:
    float Speed = 10.0f;  // degrees per second of scaled time

protected:
    void Update() override;
};

}  // namespace K7v

K7V_TYPE_NAME(K7v::KHeadUpDisplayManager, "K7v.KHeadUpDisplayManager")
