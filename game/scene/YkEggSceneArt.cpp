// The egg, the dinosaurs, the altar and the prop camera of the stage screen.
#include "game/scene/YkEggSceneArt.h"

#include <array>
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/Ease.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/props/Camera.h"
#include "engine/props/ParticleSystem.h"
#include "engine/props/PropRenderer.h"
#include "engine/props/PropView.h"
#include "engine/ui/Canvas.h"
#include "game/scene/YkSceneKit.h"
#include "game/stage/YkEggProgress.h"
#include "game/stage/YkScene_MainGame.h"

namespace K7v::Yolkara {

using SceneKit::Art;

namespace {

// World units are reference pixels / 100: the camera's half height of 5.4 spans the 1080 rows.
constexpr float CameraSize = 5.4f;
constexpr float CameraDistance = 10.0f;

// The altar stands in the lower part of the HUD panel (x -940..-580), which is empty below
// y -100; its foot is kept clear of the screen's lower edge.
constexpr float PropX = -7.6f;
constexpr float AltarBottom = -4.92f;
constexpr engine::Vector2 AltarSize{2.9f, 1.93f};
// The egg stands on the altar's top slab, a little in front of its back edge.
constexpr float EggFoot = AltarBottom + 1.49f;
constexpr engine::Vector2 EggSize{2.0f, 2.5f};
// The egg picture's shell ends 18 of its 320 rows above its lower edge.
constexpr float EggPivotY = 18.0f / 320.0f;
// A dinosaur a unit tall at scale 1; the hatching scales it to 3 and lowers it by 0.45, so it
// starts that much above the egg's foot and ends standing on the altar.
constexpr float DinoFoot = EggFoot + 0.45f;
constexpr engine::Vector2 DinoSize{1.0f, 1.0f};
constexpr engine::Vector2 DinoPivot{156.0f / 320.0f, 8.0f / 320.0f};

// Later orders draw on top: the altar, then the egg and dinosaur, then the flying shell.
constexpr int32_t AltarOrder = 1;
constexpr int32_t EggOrder = 2;
constexpr int32_t ShellOrder = 3;

constexpr float IdleLength = 2.2f;
constexpr float BrokenLength = 0.9f;
constexpr float GrowLength = 0.8f;
constexpr float DinoIdleLength = 1.6f;
// The hatching scales the dinosaur to 2.5 and then sets 3; "Grow" begins at the size it had.
constexpr float GrowFrom = 2.5f / 3.0f;

// The egg colours in the order of eEggColor; the art calls purple pink.
constexpr std::array<const char*, EggColorCount> ArtColors{"blue", "green", "pink", "yellow"};
constexpr std::array<const char*, EggColorCount> ColorNames{"Blue", "Green", "Purple", "Yellow"};

engine::TexturePtr ArtTexture(const std::string& name) {
    engine::SpritePtr sprite = Art(name);
    return sprite ? sprite->Tex : nullptr;
}

engine::MeshRenderer* AddMesh(engine::SceneObject* obj, const engine::TexturePtr& texture, engine::Vector2 size,
                              engine::Vector2 pivot, int32_t order) {
    auto* mesh = obj->AddComponent<engine::MeshRenderer>();
    mesh->Size = size;
    mesh->Pivot = pivot;
    mesh->SortingOrder = order;
    mesh->GetMaterial()->SetMainTexture(texture);
    return mesh;
}

// One shell piece: a quarter of the egg's picture cut along the piece's jagged outline, flying
// off the way its quarter faces and falling, spinning, while "Broken" plays.
struct ShellPiece {
    engine::Rect Uv;           // the quarter of the egg picture it shows
    engine::Vector2 Velocity;  // world units a second
    float Spin;                // degrees over the breaking
};

// The pieces' art: 2 is rounded at the upper left, 3 at the upper right, 1 and 4 are the cup.
constexpr std::array<ShellPiece, 4> Pieces{{
    {{0.0f, 0.0f, 0.5f, 0.5f}, {-1.3f, 1.2f}, 70.0f},
    {{0.0f, 0.5f, 0.5f, 0.5f}, {-1.2f, 3.2f}, -110.0f},
    {{0.5f, 0.5f, 0.5f, 0.5f}, {1.3f, 3.0f}, 120.0f},
    {{0.5f, 0.0f, 0.5f, 0.5f}, {1.4f, 1.0f}, -60.0f},
}};
constexpr float ShellGravity = -6.0f;
// Slightly larger than a quarter, so that the jagged edges of neighbouring pieces overlap.
constexpr float PieceOverlap = 1.12f;

void BuildCamera() {
    engine::SceneObject* obj = engine::CreateObject("PropCamera");
    obj->SetTag("MainCamera");
    auto* camera = obj->AddComponent<engine::Camera>();
    camera->Orthographic = true;
    camera->OrthographicSize = CameraSize;
    obj->GetTransform().SetPosition({0.0f, 0.0f, -CameraDistance});
}

// A flash and a spray of sparkles and stars where the egg was, each time it breaks open: they
// play whenever the broken egg is shown.
void BuildBreakingBurst(engine::SceneObject* broken) {
    const engine::Vector3 middle{0.0f, EggSize.y * 0.45f, 0.0f};
    auto part = [&](const char* name, const char* art, int32_t count, engine::Color from, engine::Color to) {
        engine::SceneObject* obj = engine::CreateObject(name, broken);
        obj->GetTransform().SetLocalPosition(middle);
        auto* ps = obj->AddComponent<engine::ParticleSystem>();
        ps->SetOneShotBurst(count, from, to);
        ps->Texture = ArtTexture(std::string("effects/") + art);
        ps->SortingOrder = ShellOrder + 1;
        return ps;
    };
    const engine::Color yolk = SceneKit::Yolk;
    engine::ParticleSystem* flash = part("BreakFlash", "click_burst", 1, engine::Color::White(), yolk.WithAlpha(0.0f));
    flash->StartLifetime = {0.45f, 0.45f};
    flash->StartSpeed = {0.0f, 0.0f};
    flash->StartSize = {2.4f, 2.4f};
    flash->EndSize = 1.6f;
    engine::ParticleSystem* sparks = part("BreakSparks", "sparkle", 14, engine::Color::White(), yolk.WithAlpha(0.0f));
    sparks->StartLifetime = {0.45f, 0.75f};
    sparks->StartSpeed = {2.0f, 4.0f};
    sparks->StartSize = {0.3f, 0.5f};
    sparks->EndSize = 0.3f;
    sparks->ShapeRadius = 0.5f;
    engine::ParticleSystem* stars =
        part("BreakStars", "star_particle", 6, engine::Color::White(), engine::Color::White().WithAlpha(0.0f));
    stars->StartLifetime = {0.6f, 0.9f};
    stars->StartSpeed = {1.5f, 3.0f};
    stars->StartSize = {0.3f, 0.42f};
    stars->EndSize = 0.6f;
    stars->ShapeRadius = 0.4f;
    stars->Gravity = {0.0f, -4.0f};
}

void BuildEgg(NEggInfo& egg, engine::SceneObject* root) {
    for (size_t i = 0; i < EggColorCount; ++i) {
        const std::string prefix = std::string("egg/egg_") + ArtColors[i];
        egg.EggBaseTextures[i] = ArtTexture(prefix + "_whole");
        egg.EggSmallBrokenTextures[i] = ArtTexture(prefix + "_crack_small");
        egg.EggLargeBrokenTextures[i] = ArtTexture(prefix + "_crack_large");
    }

    // The whole egg: it rocks about its foot now and then and breathes a little in between.
    engine::SceneObject* whole = engine::CreateObject("Egg", root);
    auto* idle = whole->AddComponent<engine::Animator>();
    idle->AddState("Idle", IdleLength, true);
    engine::SceneObject* body = engine::CreateObject("EggBody", whole);
    egg.EggMeshRenderer = AddMesh(body, egg.EggBaseTextures[0], EggSize, {0.5f, EggPivotY}, EggOrder);
    engine::Ref<engine::SceneObject> bodyRef(body);
    idle->OnSample = [bodyRef](const engine::AnimatorState&, float t) {
        engine::SceneObject* b = bodyRef.Get();
        if (!b) return;
        constexpr float wobble = 0.3f;  // share of the loop spent rocking
        float angle = 0.0f;
        if (t < wobble) {
            const float k = t / wobble;
            angle = 7.0f * std::sin(k * 4.0f * engine::Mathf::Pi) * (1.0f - k);
        }
        const float breath = 0.015f * std::sin(t * 2.0f * engine::Mathf::Pi);
        b->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, angle});
        b->GetTransform().SetLocalScale({1.0f - breath * 0.5f, 1.0f + breath, 1.0f});
    };
    egg.EggAnimator = idle;

    // The broken egg: hidden until the last match; its root is hidden again once the pieces
    // have faded.
    engine::SceneObject* broken = engine::CreateObject("EggBroken", root);
    auto* breaking = broken->AddComponent<engine::Animator>();
    breaking->AddState(NEggInfo::BrokenState, BrokenLength, false);
    engine::SceneObject* shellRoot = engine::CreateObject("EggBrokenRoot", broken);
    std::array<engine::Ref<engine::SceneObject>, 4> pieceRefs;
    std::array<engine::Vector3, 4> starts{};
    for (size_t i = 0; i < Pieces.size(); ++i) {
        const ShellPiece& p = Pieces[i];
        const std::string n = std::to_string(i + 1);
        engine::SceneObject* obj = engine::CreateObject("ShellPiece_" + n, shellRoot);
        auto* shell = obj->AddComponent<engine::SkinnedMeshRenderer>();
        shell->Size = {EggSize.x * p.Uv.width * PieceOverlap, EggSize.y * p.Uv.height * PieceOverlap};
        shell->Uv = p.Uv;
        shell->Mask = ArtTexture("egg/shell_piece_" + n);
        shell->Outline = ArtTexture("egg/shell_outline_" + n);
        shell->SortingOrder = ShellOrder;
        engine::MaterialPtr material = shell->GetMaterial();
        material->SetMainTexture(egg.EggBaseTextures[0]);
        material->SetColor(NEggInfo::ColorProperty, engine::Color::White());
        material->SetColor(NEggInfo::OutlineColorProperty, engine::Color{0.0f, 0.0f, 0.0f, 1.0f});
        // Each quarter's centre, measured from the egg's foot.
        starts[i] = {(p.Uv.x + p.Uv.width * 0.5f - 0.5f) * EggSize.x,
                     (p.Uv.y + p.Uv.height * 0.5f - EggPivotY) * EggSize.y, 0.0f};
        obj->GetTransform().SetLocalPosition(starts[i]);
        egg.EggBrokenRenderers[i] = shell;
        pieceRefs[i] = obj;
    }
    breaking->OnSample = [pieceRefs, starts](const engine::AnimatorState&, float t) {
        const float s = t * BrokenLength;
        for (size_t i = 0; i < Pieces.size(); ++i) {
            engine::SceneObject* obj = pieceRefs[i].Get();
            if (!obj) continue;
            const ShellPiece& p = Pieces[i];
            engine::Transform& tm = obj->GetTransform();
            tm.SetLocalPosition(
                {starts[i].x + p.Velocity.x * s, starts[i].y + p.Velocity.y * s + 0.5f * ShellGravity * s * s, 0.0f});
            tm.SetLocalEulerAngles({0.0f, 0.0f, p.Spin * engine::Ease::Evaluate(engine::eEase::OutQuad, t)});
        }
    };
    egg.EggBrokenRoot = shellRoot;
    egg.EggBrokenAnimator = breaking;
    BuildBreakingBurst(broken);
    broken->SetActive(false);
}

// A dinosaur per colour, hidden until its egg hatches. It bobs gently from the moment it shows
// (while the hatching scales it up to 2.5); "Grow", played as it is set to 3, starts from the
// size it had and settles with a bounce and a squash, then it bobs again.
void BuildDinos(NDinoInfo& dinos, engine::SceneObject* root) {
    for (size_t i = 0; i < EggColorCount; ++i) {
        engine::SceneObject* obj = engine::CreateObject(std::string("Dino_") + ColorNames[i], root);
        obj->GetTransform().SetLocalPosition({0.0f, DinoFoot - EggFoot, 0.0f});
        auto* animator = obj->AddComponent<engine::Animator>();
        animator->AddState("Idle", DinoIdleLength, true);
        animator->AddState("Grow", GrowLength, false);
        engine::SceneObject* body = engine::CreateObject("DinoBody", obj);
        AddMesh(body, ArtTexture(std::string("egg/dino_") + ArtColors[i]), DinoSize, DinoPivot, EggOrder);
        engine::Ref<engine::SceneObject> bodyRef(body);
        engine::Ref<engine::Animator> self(animator);
        animator->OnSample = [bodyRef, self](const engine::AnimatorState& state, float t) {
            engine::SceneObject* b = bodyRef.Get();
            if (!b) return;
            engine::Vector3 scale{1.0f, 1.0f, 1.0f};
            if (state.Name == "Grow") {
                // From 2.5 / 3 of its size, over the top and back, settling at 1.
                const float left = (1.0f - t) * (1.0f - t);
                const float g = 1.0f - (1.0f - GrowFrom) * left * std::cos(3.0f * engine::Mathf::Pi * t);
                const float squash = 0.1f * std::sin(2.0f * engine::Mathf::Pi * t) * (1.0f - t);
                scale = {g * (1.0f + squash), g * (1.0f - squash), 1.0f};
                if (t >= 1.0f)
                    if (engine::Animator* a = self.Get()) a->Play("Idle");
            } else {
                const float bob = 0.03f * std::sin(t * 2.0f * engine::Mathf::Pi);
                scale = {1.0f - bob * 0.5f, 1.0f + bob, 1.0f};
            }
            b->GetTransform().SetLocalScale(scale);
        };
        dinos.Animators[i] = animator;
        obj->SetActive(false);
    }
}

}  // namespace

engine::SceneObject* YkEggSceneArt::Build(YkScene_MainGame* game, engine::SceneObject* screen) {
    engine::BuildScope build;
    if (!engine::Camera::Main()) BuildCamera();

    // The props draw here in the screen's order: over the board, the HUD and the items, under
    // the panels built after.
    engine::SceneObject* view = nullptr;
    if (screen) {
        view = SceneKit::Box("StageProps", screen, 0.0f, 0.0f, engine::Canvas::ReferenceResolution.x,
                             engine::Canvas::ReferenceResolution.y);
        view->AddComponent<engine::PropView>();
    }
    if (!game) return view;

    // Props live in world units outside the canvas; the view above shows them only while the
    // stage screen is shown.
    engine::SceneObject* props = engine::CreateObject("StageEggProps");
    engine::SceneObject* altar = engine::CreateObject("Altar", props);
    altar->GetTransform().SetPosition({PropX, AltarBottom, 0.0f});
    AddMesh(altar, ArtTexture("egg/altar"), AltarSize, {0.5f, 0.0f}, AltarOrder);
    game->AltarInfo.Altar = altar;

    engine::SceneObject* eggRoot = engine::CreateObject("EggRoot", props);
    eggRoot->GetTransform().SetPosition({PropX, EggFoot, 0.0f});
    BuildEgg(game->EggInfo, eggRoot);
    BuildDinos(game->DinoInfo, eggRoot);
    return view;
}

}  // namespace K7v::Yolkara
