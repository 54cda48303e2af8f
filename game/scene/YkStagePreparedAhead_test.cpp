// What a round shows only later (the cracked egg, the dinosaur, the win's effect, the result panel
// with its texts and stars, the glyphs of later boards' faces) is made ready while its countdown
// runs: from then to the result panel, drawing converts no new picture and rasterises no glyph.
#include <gtest/gtest.h>

#include "engine/ui/UiRenderSystem.h"
#include "game/scene/YkSceneOffscreenStage.h"
#include "game/scene/YkStageBot.h"
#include "game/stage/YkScene_MainGame.h"

namespace K7v::Yolkara {
namespace {

using PreparedAhead = scenetest::OffscreenStage;

TEST_F(PreparedAhead, FromTheCountdownToTheResultNothingIsDecodedOrRasterised) {
    auto& render = engine::UiRenderSystem::Current();
    engine::CreateObject("YkStageBot")->AddComponent<YkStageBot>()->Seed(5);
    world.Tick();
    ASSERT_GT(render.PreparingCount(), 0u) << "the round asks for what it shows later";
    render.FinishPreparing();
    // The countdown draws what it shows first; input is let through as it ends.
    for (int i = 0; i < 10 * 60 && scene.MainGame->GuiSetting.IgnoreInputPanel->ActiveSelf(); ++i) world.Tick();
    ASSERT_FALSE(scene.MainGame->GuiSetting.IgnoreInputPanel->ActiveSelf());
    const int64_t created = renderer->TexturesCreated();
    const size_t atlas = renderer->TextFonts().AtlasBytes();
    // Every third frame is drawn: whatever shows for a moment is seen.
    for (int i = 0; i < 200 * 60 && !scene.MainGame->IsResultShown(); ++i) {
        render.SetDrawing(i % 3 == 0);
        world.Tick();
    }
    render.SetDrawing(true);
    ASSERT_TRUE(scene.MainGame->IsResultShown()) << "the bot wins the round";
    for (int i = 0; i < 90; ++i) world.Tick();  // the panel's stars pop in
    EXPECT_EQ(renderer->TexturesCreated(), created) << "no picture was first converted as it showed";
    EXPECT_EQ(renderer->TextFonts().AtlasBytes(), atlas) << "no glyph was first rasterised as it showed";
}

}  // namespace
}  // namespace K7v::Yolkara
