// The effects' looks: bursts of the effect art (click ring, sparkles, stars, ice shards, confetti)
// and the wrong pictures, with pictures drawn in code where the art is not mounted.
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
    ps->SetOneShotBurst(count, from, to);
    ps->SortingOrder = EffectSortingOrder;
    return ps;
}

// A rasterised effect picture, or null (plain squares of colour) where the art was not mounted,
// as in tests that run without the content folders.
engine::SpritePtr ArtSprite(const std::string& name) {
    const std::string path = std::string("Art/effects/") + name;
    if (!engine::Resources::Exists(path)) return nullptr;
    return engine::Resources::Load<engine::Sprite>(path);
}

engine::TexturePtr ArtTexture(const std::string& name) {
    engine::SpritePtr sprite = ArtSprite(name);
    return sprite ? sprite->Tex : nullptr;
}

// A burst of `count` pictures from a child object of its own, so each part keeps its own
// texture and colours.
engine::ParticleSystem* Part(engine::SceneObject& root, const char* name, const char* art, int32_t count,
                             engine::Color from, engine::Color to) {
    engine::SceneObject* child = engine::CreateObject(name, &root);
    engine::ParticleSystem* ps = Burst(*child, count, from, to);
    ps->Texture = ArtTexture(art);
    return ps;
}

// One still particle that grows and fades: a flash ring that pauses, slows and ends with the
// rest of the effect's particles.
engine::ParticleSystem* Flash(engine::SceneObject& root, const char* name, engine::Color color, float size, float grow,
                              float life) {
    engine::ParticleSystem* ps = Part(root, name, "click_burst", 1, color, color.WithAlpha(0.0f));
    ps->StartLifetime = {life, life};
    ps->StartSpeed = {0.0f, 0.0f};
    ps->StartSize = {size, size};
    ps->EndSize = grow;
    return ps;
}

constexpr uint32_t Yolk = 0xFFD23F;
constexpr uint32_t Ice = 0xBDF0FF;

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
    std::vector<engine::SpritePtr> art;
    for (const char* name : {"wrong_cross", "wrong_dizzy", "wrong_puff", "wrong_sweat"})
        if (engine::SpritePtr sprite = ArtSprite(name)) art.push_back(std::move(sprite));
    if (!art.empty()) return art;
    // Without the art the mark still has several shapes to pick from.
    const engine::Color red = engine::Color::FromRgb(0xE53935);
    return {
        Picture("Wrong_Cross", red, [](float x, float y) { return Cross(x, y, 0.1f); }),
        Picture("Wrong_BoldCross", engine::Color::FromRgb(0xC62828),
                [](float x, float y) { return Cross(x, y, 0.17f); }),
        Picture("Wrong_Ring", red, RingWithSlash),
    };
}

engine::SpritePtr YkEffectTemplates::StarSprite() {
    if (engine::SpritePtr art = ArtSprite("star_particle")) return art;
    return Picture("Star", engine::Color::FromRgb(0xFFD54F), Star);
}

engine::TemplatePtr YkEffectTemplates::Click() {
    return MakeTemplate("Click", false, [](engine::SceneObject& root) {
        root.AddComponent<YkEffectBase>()->Duration = 0.5f;
        // A ring the size of a card that opens past its edge, with sparks and a few stars
        // thrown off it: quick, so fast tapping never buries the board.
        Flash(root, "Ring", engine::Color::White(), 1.8f, 1.35f, 0.3f);
        engine::ParticleSystem* sparks =
            Part(root, "Sparks", "sparkle", 10, engine::Color::White(), engine::Color::FromRgb(Yolk, 0.0f));
        sparks->StartLifetime = {0.28f, 0.42f};
        sparks->StartSpeed = {2.5f, 4.5f};
        sparks->StartSize = {0.34f, 0.5f};
        sparks->EndSize = 0.3f;
        sparks->ShapeRadius = 0.45f;
        engine::ParticleSystem* stars =
            Part(root, "Stars", "star_particle", 5, engine::Color::White(), engine::Color::FromRgb(0xFFFFFF, 0.0f));
        stars->StartLifetime = {0.38f, 0.5f};
        stars->StartSpeed = {1.8f, 3.2f};
        stars->StartSize = {0.28f, 0.4f};
        stars->EndSize = 0.6f;
        stars->ShapeRadius = 0.4f;
        stars->Gravity = {0.0f, -5.0f};
    });
}

engine::TemplatePtr YkEffectTemplates::ResultWin() {
    return MakeTemplate("ResultWin", false, [](engine::SceneObject& root) {
        root.AddComponent<YkEffectBase>()->Duration = 3.0f;
        Flash(root, "Flash", engine::Color::FromRgb(Yolk), 3.0f, 2.6f, 0.6f);
        // Confetti in the eggs' colours and the fever orange, thrown up and raining down.
        const struct {
            const char* name;
            uint32_t color;
        } confetti[] = {{"Confetti_Pink", 0xFF86B8},
                        {"Confetti_Blue", 0x5AB4FF},
                        {"Confetti_Green", 0x6DDC7E},
                        {"Confetti_Yellow", 0xFFCD3C},
                        {"Confetti_Orange", 0xFFAC0E}};
        for (const auto& c : confetti) {
            const engine::Color color = engine::Color::FromRgb(c.color);
            // Fading only to a quarter keeps the pieces bright while they fall.
            engine::ParticleSystem* ps = Part(root, c.name, "confetti", 22, color, color.WithAlpha(0.25f));
            ps->StartLifetime = {2.6f, 3.4f};
            ps->StartSpeed = {3.5f, 6.0f};
            ps->StartSize = {0.32f, 0.48f};
            ps->EndSize = 0.75f;
            // Thrown from across the board's middle, so it rains over the whole board.
            ps->ShapeRadius = 1.6f;
            ps->Direction = 90.0f;
            ps->Spread = 150.0f;
            ps->Gravity = {0.0f, -3.5f};
        }
        engine::ParticleSystem* stars =
            Part(root, "Stars", "star_particle", 16, engine::Color::White(), engine::Color::FromRgb(0xFFFFFF, 0.0f));
        stars->StartLifetime = {1.0f, 1.6f};
        stars->StartSpeed = {3.0f, 6.0f};
        stars->StartSize = {0.4f, 0.6f};
        stars->EndSize = 0.4f;
        stars->Gravity = {0.0f, -2.0f};
        // Twinkles over the whole burst while the confetti falls.
        engine::ParticleSystem* twinkle =
            Part(root, "Twinkle", "sparkle", 30, engine::Color::White(), engine::Color::FromRgb(Yolk, 0.0f));
        twinkle->BurstCount = 0;
        twinkle->Duration = 2.0f;
        twinkle->EmissionRate = 14.0f;
        twinkle->StartLifetime = {0.5f, 0.9f};
        twinkle->StartSpeed = {0.1f, 0.4f};
        twinkle->StartSize = {0.3f, 0.6f};
        twinkle->EndSize = 0.1f;
        twinkle->ShapeRadius = 4.0f;
        engine::SceneObject* glow = engine::CreateObject("Glow", &root);
        engine::Light* light = glow->AddComponent<engine::Light>();
        light->Color = engine::Color::FromRgb(0xFFF8E1);
        light->Intensity = 2.0f;
    });
}

engine::TemplatePtr YkEffectTemplates::Wrong() {
    // Drawn once per template; every copy shares the pictures.
    return MakeTemplate("Wrong", true, [sprites = WrongSprites()](engine::SceneObject& root) {
        // The mark grows to 0.7-1.1 of this, so even the smallest reads clearly beside a 192 px card.
        root.GetRectTransform()->SetSizeDelta({220.0f, 220.0f});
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
        // The ice cover bursts: shards of three shapes flung out and falling, and frost that
        // drifts and melts away. No ring: the yolk rays of the click would warm the ice.
        const char* const shardArt[] = {"ice_shard_1", "ice_shard_2", "ice_shard_3"};
        const char* const shardNames[] = {"Shards_1", "Shards_2", "Shards_3"};
        for (size_t i = 0; i < 3; ++i) {
            engine::ParticleSystem* shards =
                Part(root, shardNames[i], shardArt[i], 7, engine::Color::White(), engine::Color::FromRgb(Ice, 0.0f));
            shards->StartLifetime = {0.55f, 0.85f};
            shards->StartSpeed = {3.0f, 6.5f};
            shards->StartSize = {0.5f, 0.8f};
            shards->EndSize = 0.55f;
            shards->ShapeRadius = 0.5f;
            shards->Spread = 300.0f;
            shards->Gravity = {0.0f, -10.0f};
        }
        engine::ParticleSystem* frost =
            Part(root, "Frost", "sparkle", 14, engine::Color::FromRgb(Ice, 0.95f), engine::Color::FromRgb(Ice, 0.0f));
        frost->StartLifetime = {0.5f, 0.9f};
        frost->StartSpeed = {0.6f, 2.0f};
        frost->StartSize = {0.3f, 0.55f};
        frost->EndSize = 0.2f;
        frost->ShapeRadius = 0.8f;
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
