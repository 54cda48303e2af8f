// The effect templates: registered under "Effect/", handed out as the right kind, drawn off screen
// with their art at a few moments of their lives (saved as PNG), and back in their pools after.
#include "game/screens/effects/YkEffectTemplates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/ContentFolders.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/props/Camera.h"
#include "engine/props/ParticleSystem.h"
#include "engine/props/PropView.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRenderSystem.h"
#include "game/screens/effects/YkEffectWrong.h"
#include "tests/support/BuiltContent.h"
#include "tests/support/World.h"

namespace {

using K7v::Yolkara::YkEffectBase;
using K7v::Yolkara::YkEffectManager;
using K7v::Yolkara::YkEffectTemplates;

// Draws effects off screen and compares sampled pixels with a frame of the bare backdrop, so that
// ink shows while an effect runs and none is left once it is pooled. YkEffectTemplatesLook builds
// the renderer, camera and canvas and takes the backdrop frame. YkEffectReuseLook adds whole runs,
// drawn once from a fresh copy and once from a pooled one; Seeded and HandOut fix the random
// values so that the two can be compared pixel by pixel. The last tests check the pictures and the
// wrong mark without drawing a frame.
struct TemplateCase {
    const char* name;
    // A pointer to member, so a case can name its template before a manager exists; the tests read
    // it with .* on manager->Templates.
    engine::TemplatePtr YkEffectManager::NTemplates::*slot;
    std::vector<double> moments;  // effect ages at which a frame is drawn, saved and checked for ink
    double life;                  // seconds by which the effect is back in its pool
};

void PrintTo(const TemplateCase& c, std::ostream* os) {
    *os << c.name;
}

// The effects with their art, drawn off screen over the stage backdrop through a camera of the
// stage's scale; ink is what differs from the backdrop alone.
class YkEffectTemplatesLook : public ::testing::TestWithParam<TemplateCase> {
protected:
    static constexpr int32_t Width = 960;
    static constexpr int32_t Height = 540;
    // Every fourth pixel both ways: 240 x 135, or 32400 samples a frame.
    static constexpr int32_t SampleStep = 4;

    yktest::World world;
    // Owned here; the UI render system gets only the plain pointer, which TearDown takes back
    // before this is destroyed.
    std::unique_ptr<engine::SdlRenderer> renderer;
    engine::SceneObject* markRoot = nullptr;
    std::vector<engine::Color> backdrop;

    // A failed ASSERT in here also keeps the test body from running, so the tests can count on the
    // art, the renderer and the backdrop frame.
    void SetUp() override {
        // Mounted before any template is made, because the builders fall back to pictures drawn in
        // code, or to no texture, when the art is missing.
        ASSERT_GT(engine::MountContent(yktest::BuiltContent()), 0u);
        ASSERT_TRUE(engine::Resources::Exists("Art/effects/click_burst")) << "the art is rasterised by yk_art";
        std::string error;
        renderer = engine::SdlRenderer::Offscreen(Width, Height, error);
        ASSERT_TRUE(renderer) << error;
        engine::UiRenderSystem::Current().SetRenderer(renderer.get());
        {
            engine::BuildScope build;
            auto* camera = engine::CreateObject("Camera")->AddComponent<engine::Camera>();
            camera->OrthographicSize = 5.4f;
            camera->GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
            engine::SceneObject* canvas = engine::CreateUIObject("Canvas");
            canvas->AddComponent<engine::Canvas>();
            engine::SceneObject* back = engine::CreateUIObject("Backdrop", canvas);
            back->GetRectTransform()->StretchToParent();
            back->AddComponent<engine::Image>()->SetSprite(
                engine::Resources::Load<engine::Sprite>("Art/stage/background"));
            engine::SceneObject* props = engine::CreateUIObject("Props", canvas);
            props->GetRectTransform()->SetSizeDelta(engine::Canvas::ReferenceResolution);
            props->AddComponent<engine::PropView>();
            markRoot = engine::CreateUIObject("WrongRoot", canvas);
            markRoot->GetRectTransform()->StretchToParent();
        }
        world.Tick();
        // Taken while no effect exists yet; Ink measures later frames against this one.
        backdrop = Frame();
    }
    void TearDown() override { engine::UiRenderSystem::Current().SetRenderer(nullptr); }

    std::vector<engine::Color> Frame() {
        engine::UiRenderSystem::Current().RenderNow();
        std::vector<engine::Color> out;
        for (int32_t y = 0; y < Height; y += SampleStep)
            for (int32_t x = 0; x < Width; x += SampleStep) out.push_back(renderer->ReadPixel(x, y));
        return out;
    }
    // Sampled pixels that differ visibly from the backdrop alone.
    int32_t Ink(const std::vector<engine::Color>& frame) const {
        int32_t ink = 0;
        for (size_t i = 0; i < frame.size(); ++i) {
            const engine::Color& a = frame[i];
            const engine::Color& b = backdrop[i];
            // The three channel differences are added up: 0.06 on each makes 0.18 and counts, 0.04
            // makes 0.12 and does not.
            if (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.15f) ++ink;
        }
        return ink;
    }
};

TEST_P(YkEffectTemplatesLook, TheEffectShowsInkWhileItRunsAndReturnsToItsPoolLeavingNothingDrawn) {
    const TemplateCase& c = GetParam();
    YkEffectManager* manager = YkEffectTemplates::CreateManager();
    const engine::TemplatePtr& tmpl = manager->Templates.*(c.slot);
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(tmpl->Name, c.name);
    EXPECT_TRUE(engine::Resources::Exists(std::string("Effect/") + c.name));

    // The wrong mark is a UI template and goes under a canvas child; the others go under the
    // manager and are placed in view of the camera.
    YkEffectBase* effect = tmpl->IsUI ? manager->Add(tmpl, markRoot) : manager->Add(tmpl);
    ASSERT_NE(effect, nullptr);
    if (!tmpl->IsUI) effect->GetTransform().SetPosition({0.0f, 0.0f, 5.0f});

    double age = 0.0;
    for (double moment : c.moments) {
        // Moments are ages since the hand-out and must rise; the clock moves by the differences.
        // For the click that is 0.03, 0.09 and 0.13 s, and 1.35 s after the loop.
        world.Advance(moment - age);
        age = moment;
        const int32_t ink = Ink(Frame());
        const std::string path = ::testing::TempDir() + "effect_" + c.name + "_" +
                                 std::to_string(static_cast<int32_t>(std::lround(moment * 1000.0))) + "ms.png";
        EXPECT_TRUE(renderer->SavePng(path)) << renderer->Error();
        // A card is about 24 x 18 samples at this size; even the smallest wrong mark covers a
        // few of them.
        EXPECT_GT(ink, 8) << c.name << " at " << moment << " s";
    }
    world.Advance(c.life - age);
    EXPECT_EQ(manager->PoolSize(c.name), 1u);
    EXPECT_FALSE(effect->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(Ink(Frame()), 0) << c.name << " left something on screen";
}

// The lives leave room past the durations: 1.6 s for a click of 0.5 s, 6.1 s for a win burst of 3
// s. The wrong mark has no duration and ends with its fade.
INSTANTIATE_TEST_SUITE_P(
    Templates, YkEffectTemplatesLook,
    ::testing::Values(TemplateCase{"Click", &YkEffectManager::NTemplates::Click, {0.03, 0.12, 0.25}, 1.6},
                      TemplateCase{"IceExplosion", &YkEffectManager::NTemplates::IceExplosion, {0.03, 0.2, 0.45}, 2.1},
                      TemplateCase{"Wrong", &YkEffectManager::NTemplates::Wrong, {0.1, 0.8, 2.5}, 5.1},
                      TemplateCase{"ResultWin", &YkEffectManager::NTemplates::ResultWin, {0.1, 0.6, 1.4, 2.4}, 6.1}),
    [](const auto& info) { return std::string(info.param.name); });

// A template as the game's, with a seed of its own for every particle system, and the shared
// random sequence (the wrong mark's picture and size) restarted before each hand-out: a copy
// then draws the same at the same age each time it is handed out, whatever it drew before.
engine::TemplatePtr Seeded(const engine::TemplatePtr& tmpl) {
    // Works on a copy, so the game's template keeps its own Build. The name is copied too, and
    // with it the pool the effects go to.
    auto seeded = std::make_shared<engine::Template>(*tmpl);
    seeded->Build = [inner = tmpl->Build](engine::SceneObject& root) {
        inner(root);
        // The count starts over for each copy, so equal parts get equal seeds: 11, 12 and 13 for
        // the three systems of a click.
        uint32_t seed = 11;
        for (engine::ParticleSystem* ps : root.GetComponentsInChildren<engine::ParticleSystem>(true))
            ps->RandomSeed = seed++;
    };
    return seeded;
}

class YkEffectReuseLook : public YkEffectTemplatesLook {
protected:
    YkEffectBase* HandOut(YkEffectManager& manager, const engine::TemplatePtr& tmpl) {
        engine::Random::InitState(5);
        YkEffectBase* effect = tmpl->IsUI ? manager.Add(tmpl, markRoot) : manager.Add(tmpl);
        // Set on every hand-out, so that a fresh and a pooled copy draw at the same place.
        if (effect && !tmpl->IsUI) effect->GetTransform().SetPosition({0.0f, 0.0f, 5.0f});
        return effect;
    }
    // The frames drawn at the case's moments (and at once, before the effect's first step), then
    // the effect's life out.
    std::vector<std::vector<engine::Color>> Frames(YkEffectManager& manager, const engine::TemplatePtr& tmpl,
                                                   const TemplateCase& c) {
        std::vector<std::vector<engine::Color>> frames;
        last = HandOut(manager, tmpl);
        if (!last) return frames;
        frames.push_back(Frame());
        double age = 0.0;
        for (double moment : c.moments) {
            world.Advance(moment - age);
            age = moment;
            frames.push_back(Frame());
        }
        // Runs the effect out, so that it is idle in its pool when the frames are returned and the
        // next hand-out can reuse it.
        world.Advance(c.life - age);
        return frames;
    }

    YkEffectBase* last = nullptr;  // the last one handed out
};

TEST_P(YkEffectReuseLook, AnEffectHandedOutAgainDrawsAsTheFreshCopyDidAtEveryAge) {
    const TemplateCase& c = GetParam();
    YkEffectManager* manager = YkEffectTemplates::CreateManager();
    const engine::TemplatePtr tmpl = Seeded(manager->Templates.*(c.slot));
    const auto fresh = Frames(*manager, tmpl, c);
    YkEffectBase* first = last;
    // Without this one idle copy the second run would build a new one and compare nothing of
    // reuse.
    ASSERT_EQ(manager->PoolSize(c.name), 1u);
    const auto reused = Frames(*manager, tmpl, c);
    EXPECT_EQ(last, first) << "the second hand-out is the pooled copy";
    ASSERT_EQ(fresh.size(), reused.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
        // Frame 0 is drawn before the first step, when there may be nothing to see yet; it is
        // compared but not checked for ink.
        if (i > 0) {
            EXPECT_GT(Ink(fresh[i]), 8) << c.name << ": nothing drawn at frame " << i;
        }
        // Exact equality, not the tolerance of Ink: one sample off fails the frame.
        EXPECT_TRUE(fresh[i] == reused[i]) << c.name << " draws otherwise when reused, frame " << i;
    }
    EXPECT_EQ(manager->PoolSize(c.name), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, YkEffectReuseLook,
    ::testing::Values(TemplateCase{"Click", &YkEffectManager::NTemplates::Click, {0.05, 0.2}, 1.6},
                      TemplateCase{"IceExplosion", &YkEffectManager::NTemplates::IceExplosion, {0.05, 0.4}, 2.1},
                      TemplateCase{"Wrong", &YkEffectManager::NTemplates::Wrong, {0.1, 2.5}, 5.1},
                      TemplateCase{"ResultWin", &YkEffectManager::NTemplates::ResultWin, {0.1, 1.4}, 6.1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(YkEffectReuseLook, TheWinBurstBuiltAheadStaysUnseenAndShowsAsOneBuiltWhenAskedFor) {
    // TEST_F has no parameter to read, so the case is written out here.
    const TemplateCase c{"ResultWin", &YkEffectManager::NTemplates::ResultWin, {0.05, 0.6, 1.4, 2.4}, 6.1};
    std::vector<std::vector<engine::Color>> builtAhead;
    {
        YkEffectManager* manager = YkEffectTemplates::CreateManager();
        const engine::TemplatePtr tmpl = Seeded(manager->Templates.ResultWin);
        manager->Reserve(tmpl, 1);
        ASSERT_EQ(manager->PoolSize("ResultWin"), 1u);
        world.Advance(1.0);
        EXPECT_EQ(Ink(Frame()), 0) << "a kept effect shows";
        builtAhead = Frames(*manager, tmpl, c);
        EXPECT_EQ(manager->PoolSize("ResultWin"), 1u);
        // Destroyed at once with its pool, so that nothing of the first run is drawn in the second
        // and the next manager has to build anew.
        engine::DestroyImmediate(manager->GetSceneObject());
    }
    YkEffectManager* manager = YkEffectTemplates::CreateManager();
    const auto builtThen = Frames(*manager, Seeded(manager->Templates.ResultWin), c);
    ASSERT_EQ(builtAhead.size(), builtThen.size());
    for (size_t i = 0; i < builtThen.size(); ++i) {
        EXPECT_TRUE(builtAhead[i] == builtThen[i]) << "frame " << i;
        if (i > 0) {
            EXPECT_GT(Ink(builtAhead[i]), 8) << "frame " << i;
        }
    }
}

TEST(YkEffectTemplatesArt, TheWrongMarkPicksAmongTheFourArtPictures) {
    yktest::World world;
    ASSERT_GT(engine::MountContent(yktest::BuiltContent()), 0u);
    const auto sprites = YkEffectTemplates::WrongSprites();
    // A missing picture would be left out of the list, and with none at all there would be three
    // drawn shapes, so 4 means that every art picture was found.
    ASSERT_EQ(sprites.size(), 4u);
    for (const auto& sprite : sprites) {
        ASSERT_TRUE(sprite && sprite->Tex);
        EXPECT_EQ(sprite->Tex->Width(), 160);
    }
}

TEST(YkEffectTemplatesWrong, TheMarkPicksAmongSeveralPicturesAndLetsTapsThrough) {
    yktest::World world;
    YkEffectManager* manager = YkEffectTemplates::CreateManager();
    auto* wrong = manager->Add<K7v::Yolkara::YkEffectWrong>(manager->Templates.Wrong);
    ASSERT_NE(wrong, nullptr);
    // Holds for the full art, with four pictures, and for the three shapes drawn in code.
    EXPECT_GE(wrong->WrongSprites.size(), 2u);
    ASSERT_TRUE(wrong->WrongImage);
    EXPECT_FALSE(wrong->WrongImage->RaycastTarget());
    EXPECT_NE(wrong->GetSceneObject()->GetRectTransform(), nullptr);
}

TEST(YkEffectTemplatesPictures, EveryPictureCoversItsCentreAndLeavesItsCornersClear) {
    auto pictures = YkEffectTemplates::WrongSprites();
    pictures.push_back(YkEffectTemplates::StarSprite());
    for (const auto& sprite : pictures) {
        ASSERT_TRUE(sprite && sprite->Tex) << "a picture is missing";
        const engine::Texture& t = *sprite->Tex;
        const int32_t w = t.Width();
        const int32_t h = t.Height();
        // For the drawn thin cross the centre pixel lies on a diagonal: a distance of 0 gives 0.1
        // / (2 / 96) + 0.5 = 5.3, clamped to 1.
        EXPECT_GT(t.GetPixel(w / 2, h / 2).a, 0.9f) << sprite->Name;
        // The corner pixels lie at about 0.99 both ways, past the 0.8 where a drawn cross ends.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}})
            EXPECT_EQ(t.GetPixel(x, y).a, 0.0f) << sprite->Name;
    }
}

}  // namespace
