// Plain looks for the effects: particle bursts of flat colour and pictures drawn in code.
#include "game/screens/effects/YkEffectTemplates.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/props/Light.h"
#include "engine/props/ParticleSystem.h"
#include "engine/props/PropRenderer.h"
#include "engine/ui/Image.h"
#include "game/screens/effects/YkEffectMovingStar.h"
#include "game/screens/effects/YkEffectWrong.h"

namespace K7v::Yolkara {

namespace {

constexpr int32_t PictureSize = 96;
// Above the blocks and the board's props.
constexpr int32_t EffectSortingOrder = 20;

// A picture of `color` where `coverage` (x and y from -1 to 1, y up) says how much of each
// pixel is covered.
engine::SpritePtr Picture(const std::string& name, engine::Color color,
                          const std::function<float(float, float)>& coverage) {
    auto texture = std::make_shared<engine::Texture>(PictureSize, PictureSize, name);
    for (int32_t py = 0; py < PictureSize; ++py) {
        for (int32_t px = 0; px < PictureSize; ++px) {
            const float x = (static_cast<float>(px) + 0.5f) / PictureSize * 2.0f - 1.0f;
            const float y = 1.0f - (static_cast<float>(py) + 0.5f) / PictureSize * 2.0f;
            const float c = std::clamp(coverage(x, y), 0.0f, 1.0f);
            texture->SetPixel(px, py, color.WithAlpha(color.a * c));
        }
    }
    return engine::Sprite::FromTexture(texture, name);
}

// Coverage of a band of half-width `half` around a distance of 0, softened over one pixel.
float Band(float distance, float half) {
    constexpr float pixel = 2.0f / PictureSize;
    return (half - distance) / pixel + 0.5f;
}

float Cross(float x, float y, float half) {
    if (std::max(std::fabs(x), std::fabs(y)) > 0.8f) return 0.0f;
    const float d = std::min(std::fabs(x - y), std::fabs(x + y)) / std::sqrt(2.0f);
    return Band(d, half);
}

float RingWithSlash(float x, float y) {
    const float r = std::sqrt(x * x + y * y);
    const float ring = Band(std::fabs(r - 0.72f), 0.11f);
    const float slash = r < 0.72f ? Band(std::fabs(x + y) / std::sqrt(2.0f), 0.1f) : 0.0f;
    return std::max(ring, slash);
}

float Star(float x, float y) {
    // Five points: the outline's radius swings between the inner and the outer radius.
    const float r = std::sqrt(x * x + y * y);
    const float angle = std::atan2(y, x) - engine::Mathf::Pi / 2.0f;
    const float sector = 2.0f * engine::Mathf::Pi / 5.0f;
    float a = std::fmod(std::fabs(angle), sector) / sector;  // 0 at a point, 0.5 between two
    a = std::fabs(a - 0.5f) * 2.0f;                          // 1 at a point, 0 between two
    const float outline = 0.42f + (0.95f - 0.42f) * a * a;
    return Band(r - outline, 0.0f);
}

engine::ParticleSystem* Burst(engine::SceneObject& object, int32_t count, engine::Color from, engine::Color to) {
    auto* ps = object.AddComponent<engine::ParticleSystem>();
    ps->Looping = false;
    ps->Duration = 0.1f;
    ps->EmissionRate = 0.0f;
    ps->BurstCount = count;
    ps->MaxParticles = count;
    ps->StartColor = from;
    ps->EndColor = to;
    ps->SortingOrder = EffectSortingOrder;
    return ps;
}

engine::TemplatePtr MakeTemplate(std::string name, bool ui, std::function<void(engine::SceneObject&)> build) {
    auto tmpl = std::make_shared<engine::Template>();
    tmpl->Name = std::move(name);
    tmpl->IsUI = ui;
    tmpl->Build = std::move(build);
    return tmpl;
}

const char* const Names[] = {"Click", "ResultWin", "Wrong", "IceExplosion", "MovingStar"};

}  // namespace

std::vector<engine::SpritePtr> YkEffectTemplates::WrongSprites() {
    const engine::Color red = engine::Color::FromRgb(0xE53935);
    return {
        Picture("Wrong_Cross", red, [](float x, float y) { return Cross(x, y, 0.1f); }),
        Picture("Wrong_BoldCross", engine::Color::FromRgb(0xC62828),
                [](float x, float y) { return Cross(x, y, 0.17f); }),
        Picture("Wrong_Ring", red, RingWithSlash),
    };
}

engine::SpritePtr YkEffectTemplates::StarSprite() {
    return Picture("Star", engine::Color::FromRgb(0xFFD54F), Star);
}

engine::TemplatePtr YkEffectTemplates::Click() {
    return MakeTemplate("Click", false, [](engine::SceneObject& root) {
        root.AddComponent<YkEffectBase>()->Duration = 0.5f;
        engine::ParticleSystem* sparks =
            Burst(root, 14, engine::Color::FromRgb(0xFFF59D), engine::Color::FromRgb(0xFFB300, 0.0f));
        sparks->StartLifetime = {0.25f, 0.4f};
        sparks->StartSpeed = {2.0f, 4.0f};
        sparks->StartSize = {0.08f, 0.14f};
        sparks->EndSize = 0.3f;
        sparks->ShapeRadius = 0.1f;
    });
}

engine::TemplatePtr YkEffectTemplates::ResultWin() {
    return MakeTemplate("ResultWin", false, [](engine::SceneObject& root) {
        root.AddComponent<YkEffectBase>()->Duration = 3.0f;
        const struct {
            const char* name;
            uint32_t color;
        } confetti[] = {{"Confetti_Pink", 0xF06292}, {"Confetti_Sky", 0x4FC3F7}, {"Confetti_Lime", 0xAED581}};
        for (const auto& c : confetti) {
            engine::SceneObject* child = engine::CreateObject(c.name, &root);
            engine::ParticleSystem* ps =
                Burst(*child, 40, engine::Color::FromRgb(c.color), engine::Color::FromRgb(c.color, 0.0f));
            ps->StartLifetime = {1.5f, 2.5f};
            ps->StartSpeed = {4.0f, 8.0f};
            ps->StartSize = {0.12f, 0.22f};
            ps->Direction = 90.0f;
            ps->Spread = 120.0f;
            ps->Gravity = {0.0f, -6.0f};
        }
        engine::SceneObject* glow = engine::CreateObject("Glow", &root);
        engine::Light* light = glow->AddComponent<engine::Light>();
        light->Color = engine::Color::FromRgb(0xFFF8E1);
        light->Intensity = 2.0f;
    });
}

engine::TemplatePtr YkEffectTemplates::Wrong() {
    // Drawn once per template; every copy shares the pictures.
    return MakeTemplate("Wrong", true, [sprites = WrongSprites()](engine::SceneObject& root) {
        root.GetRectTransform()->SetSizeDelta({160.0f, 160.0f});
        auto* image = root.AddComponent<engine::Image>();
        // The mark lies over the board and must never take a tap meant for a block.
        image->SetRaycastTarget(false);
        auto* wrong = root.AddComponent<YkEffectWrong>();
        wrong->Duration = 0.0f;  // the fade ends it
        wrong->WrongImage = image;
        wrong->WrongSprites = sprites;
        image->SetSprite(wrong->WrongSprites.front());
    });
}

engine::TemplatePtr YkEffectTemplates::IceExplosion() {
    return MakeTemplate("IceExplosion", false, [](engine::SceneObject& root) {
        root.AddComponent<YkEffectBase>()->Duration = 1.0f;
        engine::SceneObject* shardsObject = engine::CreateObject("Shards", &root);
        engine::ParticleSystem* shards =
            Burst(*shardsObject, 24, engine::Color::FromRgb(0xB3E5FC), engine::Color::FromRgb(0x81D4FA, 0.0f));
        shards->StartLifetime = {0.5f, 0.8f};
        shards->StartSpeed = {2.0f, 5.0f};
        shards->StartSize = {0.1f, 0.2f};
        shards->Gravity = {0.0f, -6.0f};
        engine::SceneObject* frostObject = engine::CreateObject("Frost", &root);
        engine::ParticleSystem* frost =
            Burst(*frostObject, 12, engine::Color::FromRgb(0xFFFFFF, 0.8f), engine::Color::FromRgb(0xE1F5FE, 0.0f));
        frost->StartLifetime = {0.6f, 1.0f};
        frost->StartSpeed = {0.5f, 1.5f};
        frost->StartSize = {0.3f, 0.5f};
        frost->EndSize = 2.0f;
    });
}

engine::TemplatePtr YkEffectTemplates::MovingStar() {
    return MakeTemplate("MovingStar", false, [sprite = StarSprite()](engine::SceneObject& root) {
        auto* star = root.AddComponent<YkEffectMovingStar>();
        star->Duration = 0.6f;
        engine::SceneObject* picture = engine::CreateObject("Star", &root);
        auto* renderer = picture->AddComponent<engine::SpriteRenderer>();
        renderer->SetSprite(sprite);
        renderer->SortingOrder = EffectSortingOrder;
        star->StarSpirteRenderer = renderer;
    });
}

void YkEffectTemplates::Register() {
    const std::string folder = ResourceFolder;
    engine::Resources::Add(folder + "Click", Click());
    engine::Resources::Add(folder + "ResultWin", ResultWin());
    engine::Resources::Add(folder + "Wrong", Wrong());
    engine::Resources::Add(folder + "IceExplosion", IceExplosion());
    engine::Resources::Add(folder + "MovingStar", MovingStar());
}

YkEffectManager::NTemplates YkEffectTemplates::Load() {
    const std::string folder = ResourceFolder;
    if (!std::all_of(std::begin(Names), std::end(Names),
                     [&](const char* name) { return engine::Resources::Exists(folder + name); }))
        Register();
    YkEffectManager::NTemplates templates;
    templates.Click = engine::Resources::Load<engine::Template>(folder + "Click");
    templates.ResultWin = engine::Resources::Load<engine::Template>(folder + "ResultWin");
    templates.Wrong = engine::Resources::Load<engine::Template>(folder + "Wrong");
    templates.IceExplosion = engine::Resources::Load<engine::Template>(folder + "IceExplosion");
    return templates;
}

YkEffectManager* YkEffectTemplates::CreateManager(engine::SceneObject* parent) {
    engine::BuildScope build;
    engine::SceneObject* object = engine::CreateObject("YkEffectManager", parent);
    auto* manager = object->AddComponent<YkEffectManager>();
    manager->Templates = Load();
    return manager;
}

}  // namespace K7v::Yolkara
