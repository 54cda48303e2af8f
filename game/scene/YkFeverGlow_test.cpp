// The fever's edge glow drawn off screen by the processor: each band, cut to one texel along its
// edge, shows what the middle of that edge of the whole screen's glow picture shows at every size
// the shake gives it, and a fever drawn in parts (as a window draws) shows what it shows drawn whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRenderSystem.h"
#include "game/scene/YkSceneOffscreenStage.h"
#include "game/scene/YkStageBot.h"
#include "game/scene/YkStageSceneBuilder.h"
#include "game/stage/YkScene_MainGame.h"

namespace K7v::Yolkara {
namespace {

using FeverGlow = scenetest::OffscreenStage;

// The bands are cut from a picture of the lines alone; each shows what the glow picture of the
// whole screen shows along the middle of its edge.
TEST_F(FeverGlow, EachBandShowsItsEdgeOfTheScreensGlowAtEverySizeOfTheShake) {
    world.Tick();
    scene.MainGame->GuiSetting.VignettingRoot.Get()->SetActive(true);
    ASSERT_EQ(scene.MainGame->GuiSetting.FeverVignetting.size(), 4u);
    const engine::SpritePtr screenGlow = engine::Resources::Load<engine::Sprite>("Art/effects/edge_glow");
    ASSERT_NE(screenGlow, nullptr);
    struct Scale {
        float X, Y;
    };
    // At rest, the shake's two extremes, and uneven in between (each axis shakes on its own).
    const Scale scales[] = {{1.0f, 1.0f}, {0.5f, 0.5f}, {1.5f, 1.5f}, {0.62f, 1.31f}};
    for (const auto& ref : scene.MainGame->GuiSetting.FeverVignetting) {
        engine::Image* band = ref.Get();
        ASSERT_NE(band, nullptr);
        SCOPED_TRACE(band->GetSceneObject()->Name());
        const engine::SpritePtr line = band->GetSprite();
        ASSERT_NE(line, nullptr);
        const engine::Rect cut = line->PixelRect;
        ASSERT_TRUE(cut.width == 1.0f || cut.height == 1.0f) << "one texel along its edge";
        // The middle of the edge as the whole screen's glow picture has it, away from the other
        // edges' warmth (rows counted from the picture's bottom).
        const std::string name = band->GetSceneObject()->Name();
        const engine::Rect middle = name == "Top"      ? engine::Rect{400.0f, 864.0f, 1120.0f, 216.0f}
                                    : name == "Bottom" ? engine::Rect{400.0f, 0.0f, 1120.0f, 216.0f}
                                    : name == "Left"   ? engine::Rect{0.0f, 300.0f, 288.0f, 480.0f}
                                                       : engine::Rect{1632.0f, 300.0f, 288.0f, 480.0f};
        auto whole = std::make_shared<engine::Sprite>(*screenGlow);
        whole->PixelRect = middle;
        for (const Scale s : scales) {
            SCOPED_TRACE(std::to_string(s.X) + " x " + std::to_string(s.Y));
            band->GetTransform().SetLocalScale({s.X, s.Y, 1.0f});
            band->SetSprite(whole);
            engine::UiRenderSystem::Current().RenderNow();
            const std::vector<engine::Color> expected = Shown();
            band->SetSprite(line);
            engine::UiRenderSystem::Current().RenderNow();
            EXPECT_TRUE(Shown() == expected);
        }
        band->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
    }
}

TEST_F(FeverGlow, AFeverDrawnInPartsShowsWhatItShowsDrawnWhole) {
    auto& render = engine::UiRenderSystem::Current();
    render.SkipUnchangedFrames = true;
    auto* bot = engine::CreateObject("YkStageBot")->AddComponent<YkStageBot>();
    bot->Seed(5);
    render.SetDrawing(false);
    for (int i = 0; i < 90 * 60 && !scene.MainGame->Fever.IsFever; ++i) world.Tick();
    ASSERT_TRUE(scene.MainGame->Fever.IsFever) << "the bot's matches fill the gauge";
    // The egg rocks by less than a recorder sees in a frame: left to itself, a frame drawn in
    // parts would rightly keep the pose last shown where a whole redraw shows the new one.
    for (engine::Animator* animator : engine::FindObjectsOfType<engine::Animator>()) animator->SetEnabled(false);
    render.SetDrawing(true);
    world.Tick();
    // Past the banner's second, over a colour swap: the glow breathes, the board and the HUD
    // shake, the strip scrolls.
    world.Advance(1.0);
    const int64_t parts = render.PartFrames();
    for (int frame = 0; frame < 36; ++frame) {
        world.Tick();
        const std::vector<engine::Color> drawn = Shown();
        render.RenderNow();
        ASSERT_TRUE(Shown() == drawn) << "frame " << frame;
    }
    EXPECT_GT(render.PartFrames(), parts) << "some frames were drawn in parts";
}

}  // namespace
}  // namespace K7v::Yolkara
