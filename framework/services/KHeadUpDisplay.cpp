// Display canvases, their elements' placement and fade, and the manager that makes elements.
#include "framework/services/KHeadUpDisplay.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/props/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/runtime/KEventHandler.h"
#include "framework/services/KAssetManager.h"

namespace K7v {

namespace {
// Off the left edge of any screen: where an overlay goes while its target is behind the camera.
constexpr float OffScreenX = -10000.0f;
}  // namespace

// ---- element ----

eHudType KHeadUpDisplay::HudType() const {
    // The canvas may have been destroyed since Initialize; the element then reports None.
    const KHeadUpDisplayCanvas* canvas = _hudCanvas.Get();
    return canvas ? canvas->HudType() : eHudType::None;
}

void KHeadUpDisplay::Initialize(KHeadUpDisplayCanvas* hud_canvas, engine::Transform* targetTM,
                                engine::Transform* parentTM) {
    // The check comes before any field is set, so a failed call leaves the element as it was.
    if (!hud_canvas) throw std::invalid_argument("KHeadUpDisplay.Initialize: there is no display canvas of that type.");
    _hudCanvas = hud_canvas;
    _targetTM = targetTM;
    if (!parentTM) parentTM = &hud_canvas->GetTransform();
    GetTransform().SetParent(parentTM, true);
    // The event goes out last, so its handler finds the canvas, target and parent already in
    // place.
    KEventHandler::ExecuteEvent(this, "OnHeadUpDisplayInitialized");
}

void KHeadUpDisplay::SetAlpha(float alpha) {
    // The group is looked up on the first call, added if the object has none, and then kept for
    // later calls.
    if (!_canvas_group) {
        engine::CanvasGroup* group = GetComponent<engine::CanvasGroup>();
        _canvas_group = group ? group : Owner().AddComponent<engine::CanvasGroup>();
    }
    _canvas_group->SetAlpha(alpha);
    // At alpha 0 the whole object is switched off, which also stops its own LateUpdate. The
    // canvas's LateUpdate switches it on again by passing an alpha above 0.
    Owner().SetActive(alpha > 0.0f);
}

// With a canvas the removal goes through it, so the element also leaves the canvas's list.
void KHeadUpDisplay::Destroy() {
    if (KHeadUpDisplayCanvas* canvas = _hudCanvas.Get())
        canvas->RemoveHud(this);
    else
        KObject::Destroy();
}

void KHeadUpDisplay::LateUpdate() {
    UpdatePlacement();
}

// Places the element by its canvas's type, lifted by _offsetYPos: with an offset of 2, a target at
// (2, 1, 5) puts a World3D element at (2, 3, 5). Without a target or canvas it stays where it is.
void KHeadUpDisplay::UpdatePlacement() {
    const engine::Transform* target = _targetTM.Get();
    KHeadUpDisplayCanvas* canvas = _hudCanvas.Get();
    if (!target || !canvas) return;
    const engine::Vector3 p = target->Position();
    const float h = _offsetYPos;
    // A canvas without a camera takes the main one here, and the search is repeated on each call
    // until there is one. The canvas's fade needs that camera too.
    if (!canvas->Camera()) canvas->SetCamera(engine::Camera::Main());
    const engine::Camera* camera = canvas->Camera();
    engine::Transform& tm = GetTransform();
    switch (canvas->HudType()) {
        case eHudType::World3D:
            tm.SetPosition({p.x, p.y + h, p.z});
            // The position is already set, so without a camera the element still follows its
            // target and only the turning is skipped.
            if (!camera) break;
            if (_billboardType == eHudBillboardType::RotationY) {
                // Only the yaw is taken, so the element stays upright when the camera tilts. With
                // a pitch of 30 and a yaw of 90 it turns by 90 about the up axis.
                const float yaw = camera->GetTransform().EulerAngles().y;
                tm.SetRotation(engine::Quaternion::AngleAxis(yaw, engine::Vector3::Up()));
            } else if (_billboardType == eHudBillboardType::CameraLook) {
                tm.SetRotation(camera->GetTransform().Rotation());
            }
            break;
        case eHudType::Overlay2D: {
            if (!camera) break;
            engine::Vector3 s = camera->WorldToScreenPoint({p.x, p.y + h, p.z});
            // A point behind the camera still gets screen coordinates, so without this the element
            // could appear on screen for a target nobody can see.
            if (s.z < 0.0f) s.x = OffScreenX;
            tm.SetPosition(s);
            tm.SetLocalRotation(engine::Quaternion::Identity());
            tm.SetLocalScale(engine::Vector3::One());
            break;
        }
        default:
            break;
    }
}

// ---- display canvas ----

void KHeadUpDisplayCanvas::Initialize(eHudType hud_type, engine::Canvas* canvas, engine::Camera* camera) {
    _hudType = hud_type;
    _canvas = canvas;
    _camera = camera;
}

KHeadUpDisplay* KHeadUpDisplayCanvas::AddHud(KHeadUpDisplay* hud) {
    if (!hud) return nullptr;
    _huds.emplace_back(hud);
    return hud;
}

// True means that an element was given, not that it was in this list.
bool KHeadUpDisplayCanvas::RemoveHud(KHeadUpDisplay* hud) {
    if (!hud) return false;
    engine::Destroy(hud->GetSceneObject());
    // The second test also sweeps out entries whose element was destroyed in some other way.
    std::erase_if(_huds, [hud](const engine::Ref<KHeadUpDisplay>& r) { return r.Get() == hud || !r; });
    return true;
}

void KHeadUpDisplayCanvas::ClearHud() {
    for (const engine::Ref<KHeadUpDisplay>& hud : _huds)
        if (hud) engine::Destroy(hud->GetSceneObject());
    _huds.clear();
}

// The index counts entries whose element is gone, and those give null as well. Removing an element
// shifts the later indexes down.
KHeadUpDisplay* KHeadUpDisplayCanvas::GetHud(int32_t idx) const {
    if (idx < 0 || static_cast<size_t>(idx) >= _huds.size()) return nullptr;
    return _huds[static_cast<size_t>(idx)].Get();
}

void KHeadUpDisplayCanvas::LateUpdate() {
    const engine::Camera* camera = _camera.Get();
    // A fade distance of 0 or less turns fading off, and the elements keep the alpha they have.
    if (!_canvas || !camera || _fadeDistance <= 0.0f) return;
    const engine::Vector3 c = camera->GetTransform().Position();
    for (const engine::Ref<KHeadUpDisplay>& ref : _huds) {
        KHeadUpDisplay* hud = ref.Get();
        if (!hud) continue;
        // A hidden element runs no frame step of its own; placing it here lets it come back once
        // its target is far enough again, instead of staying hidden where it was last placed.
        if (!hud->GetSceneObject()->ActiveSelf()) hud->UpdatePlacement();
        const float d = engine::Vector3::Distance(hud->GetTransform().Position(), c);
        // The fade spans two units beyond _fadeDistance. With a distance of 5, an element 5 away
        // gets alpha 0 and is hidden, one 6 away gets 0.5, and from 7 on it is fully visible.
        hud->SetAlpha(std::clamp((d - _fadeDistance) / 2.0f, 0.0f, 1.0f));
    }
}

// ---- manager ----

void KHeadUpDisplayManager::Awake() {
    if (!_defaultCanvas) _defaultCanvas = engine::FindObjectOfType<engine::Canvas>();
    if (_defaultCanvas) {
        engine::Camera* main = engine::Camera::Main();
        // Both display canvases are components on the same canvas object, and the overlay one is
        // kept as the default. The main camera may still be null here; UpdatePlacement looks for
        // it again.
        _defaultHudCanvas = MakeHudCanvas(eHudType::Overlay2D, _defaultCanvas.Get(), main);
        MakeHudCanvas(eHudType::World3D, _defaultCanvas.Get(), main);
    }
    // This must follow the search above, so that the fallback is the canvas that was found.
    if (!_damageFontCanvas) _damageFontCanvas = _defaultCanvas;
}

KHeadUpDisplayCanvas* KHeadUpDisplayManager::MakeHudCanvas(eHudType hud_type, engine::Canvas* canvas,
                                                           engine::Camera* camera) {
    if (!canvas) return nullptr;
    auto* hudCanvas = canvas->Owner().AddComponent<KHeadUpDisplayCanvas>();
    hudCanvas->Initialize(hud_type, canvas, camera);
    // Only listed canvases are found by GetHudCanvas, and so by MakeHud.
    AddHudCanvas(hudCanvas);
    return hudCanvas;
}

bool KHeadUpDisplayManager::AddHudCanvas(KHeadUpDisplayCanvas* hud_canvas) {
    if (!hud_canvas) return false;
    _hudCanvas.emplace_back(hud_canvas);
    return true;
}

KHeadUpDisplayCanvas* KHeadUpDisplayManager::GetHudCanvas(int32_t idx) const {
    if (idx < 0 || static_cast<size_t>(idx) >= _hudCanvas.size()) return nullptr;
    return _hudCanvas[static_cast<size_t>(idx)].Get();
}

// The first live canvas of the type wins, in the order they were added.
KHeadUpDisplayCanvas* KHeadUpDisplayManager::GetHudCanvas(eHudType type) const {
    for (const auto& c : _hudCanvas)
        if (c && c->HudType() == type) return c.Get();
    return nullptr;
}

engine::Task<engine::Ref<KHeadUpDisplay>> KHeadUpDisplayManager::MakeHud(eHudType hud_type, std::string template_name,
                                                                         engine::Transform* targetTM,
                                                                         engine::Transform* parentTM) {
    // The pointers become Refs before the load suspends, since their objects may be destroyed
    // meanwhile. A lost parent then falls back to the canvas's transform, and a lost target leaves
    // the element unplaced.
    engine::Ref<engine::Transform> target(targetTM);
    engine::Ref<engine::Transform> parent(parentTM);
    engine::Ref<KHeadUpDisplayManager> self(this);
    engine::Ref<engine::SceneObject> copy = co_await KAssetManager::InstantiateAsync(
        _templatePrefix + template_name, engine::Vector3::Zero(), engine::Quaternion::Identity(), nullptr, false);
    KHeadUpDisplay* hud = copy ? copy->GetComponent<KHeadUpDisplay>() : nullptr;
    // The manager itself may have gone during the load, so it is checked before its canvases are
    // read.
    if (!hud || !self) co_return engine::Ref<KHeadUpDisplay>();
    KHeadUpDisplayCanvas* canvas = self->GetHudCanvas(hud_type);
    // Initialize throws when no canvas of the type exists, so the AddHud call below is reached
    // only with a valid canvas.
    hud->Initialize(canvas, target.Get(), parent.Get());
    canvas->AddHud(hud);
    co_return engine::Ref<KHeadUpDisplay>(hud);
}

// ---- spinning UI ----

void KRotateUI::Update() {
    engine::Transform& tm = GetTransform();
    // Scaling by the frame time keeps the turning rate independent of the frame rate: a Speed of
    // 90 turns 45 in half a second. The step is multiplied on the right, so it turns about the
    // element's own forward axis.
    tm.SetLocalRotation(tm.LocalRotation() *
                        engine::Quaternion::AngleAxis(Speed * engine::Time::DeltaTime(), engine::Vector3::Forward()));
}

}  // namespace K7v
