// The note pad on the built stage screen, all by pointer: its button opens it over the board, a
// drag on the paper draws, the pull lowers and raises it, the eraser wipes, and closing forgets
// the drawing. Set YK_SHOT_DIR to
// keep the drawn pad as a PNG file there.
#include "game/scene/YkNotePadArt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/assets/ContentFolders.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/paint/PaintController.h"
#include "engine/paint/PaintDragInput.h"
#include "engine/paint/PaintSurface.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiRenderSystem.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkSceneTestQuestions.h"
#include "game/scene/YkStageSceneBuilder.h"
#include "game/screens/YkPaint.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkScene_MainGame.h"
#include "tests/support/BuiltContent.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

using scenetest::ShippedQuestions;

class NotePadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(engine::MountContent(yktest::BuiltContent()), 0u);
        engine::PaintController::Instance() = {};
        KUtil::SeedRandom(5);
        YkNetDataCenter::Quizzes.clear();
        scene = YkStageSceneBuilder::Build({4, 2, 3}, ShippedQuestions());
        std::string error;
        renderer = engine::SdlRenderer::Offscreen(960, 540, error);
        ASSERT_TRUE(renderer) << error;
        engine::UiRenderSystem::Current().SetRenderer(renderer.get());
        world.Tick();
        events = &engine::EventSystem::Current();
        // Past the countdown, when the screen takes presses.
        engine::SceneObject* blocker = scene.MainGame->GuiSetting.IgnoreInputPanel.Get();
        ASSERT_NE(blocker, nullptr);
        for (int i = 0; i < 15 * 60 && blocker->ActiveSelf(); ++i) world.Tick();
        ASSERT_FALSE(blocker->ActiveSelf());
    }
    void TearDown() override { engine::UiRenderSystem::Current().SetRenderer(nullptr); }

    engine::SceneObject* Find(engine::SceneObject& from, const char* path) {
        engine::SceneObject* found = from.Find(path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    static engine::Vector2 Middle(const engine::SceneObject& object) {
        return object.GetRectTransform()->WorldRect().Center();
    }
    void Tap(engine::SceneObject* object) {
        ASSERT_NE(object, nullptr);
        const engine::Vector2 p = Middle(*object);
        events->PointerDown(-1, p);
        events->PointerUp(-1, p);
        world.Tick();
    }
    // A stroke across the paper from a quarter to three quarters of its width, at mid height.
    void Drag(const engine::RectTransform& paper) {
        const engine::Rect r = paper.WorldRect();
        const engine::Vector2 from{r.x + r.width * 0.25f, r.y + r.height * 0.5f};
        const engine::Vector2 to{r.x + r.width * 0.75f, from.y};
        events->PointerDown(-1, from);
        world.Tick();
        for (int i = 1; i <= 4; ++i) {
            events->PointerMove(-1, {from.x + (to.x - from.x) * static_cast<float>(i) / 4.0f, from.y});
            world.Tick();
        }
        events->PointerUp(-1, to);
        world.Tick();
    }
    // How much ink is at the middle of the paper.
    float InkAtMiddle(const engine::PaintSurface& surface) const {
        const auto& t = *surface.GetTexture();
        return t.GetPixel(t.Width() / 2, t.Height() / 2).a;
    }

    yktest::World world{5};
    YkStageScene scene;
    engine::EventSystem* events = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer;
};

TEST_F(NotePadTest, TheButtonOpensAPadThatDrawsUnderTheFingerAndClosingForgetsTheDrawing) {
    engine::SceneObject* pad = scene.Root->Paint.Get();
    ASSERT_NE(pad, nullptr);
    EXPECT_FALSE(pad->ActiveSelf());
    engine::SceneObject* notePadButton = Find(scene.MainGame->Owner(), "NotePadButton");
    Tap(notePadButton);
    ASSERT_TRUE(pad->ActiveInHierarchy());
    world.Advance(1.2);  // risen
    EXPECT_FLOAT_EQ(pad->GetRectTransform()->AnchoredPosition().y, YkPaint::RaisedY);

    engine::SceneObject* drawing = Find(*pad, "Paper/Drawing");
    ASSERT_NE(drawing, nullptr);
    auto* surface = drawing->GetComponent<engine::PaintSurface>();
    ASSERT_NE(surface, nullptr);
    // The paper lies over the board, so the drag reaches the pad and not the cards beneath.
    Drag(*drawing->GetRectTransform());
    EXPECT_GT(InkAtMiddle(*surface), 0.99f);
    if (const char* dir = std::getenv("YK_SHOT_DIR")) renderer->SavePng(std::string(dir) + "/notepad.png");

    // The pull on the top edge lowers the pad to a strip over the board and raises it again.
    engine::SceneObject* pull = Find(*pad, "UpOrDownToggle");
    Tap(pull);
    world.Advance(1.2);
    EXPECT_FLOAT_EQ(pad->GetRectTransform()->AnchoredPosition().y, YkPaint::LoweredY);
    if (const char* dir = std::getenv("YK_SHOT_DIR")) renderer->SavePng(std::string(dir) + "/notepad_lowered.png");
    Tap(pull);
    world.Advance(1.2);
    EXPECT_FLOAT_EQ(pad->GetRectTransform()->AnchoredPosition().y, YkPaint::RaisedY);
    EXPECT_GT(InkAtMiddle(*surface), 0.99f) << "lowering keeps the drawing";

    Tap(Find(*pad, "EraseToggle"));
    EXPECT_EQ(surface->CurrentTool(), engine::ePaintTool::Eraser);
    Drag(*drawing->GetRectTransform());
    EXPECT_EQ(InkAtMiddle(*surface), 0.0f) << "the eraser wipes the line";
    Tap(Find(*pad, "BrushToggle"));
    EXPECT_EQ(surface->CurrentTool(), engine::ePaintTool::Brush);
    Drag(*drawing->GetRectTransform());
    ASSERT_GT(InkAtMiddle(*surface), 0.99f);

    Tap(Find(*pad, "CloseButton"));
    EXPECT_FALSE(pad->ActiveSelf());
    Tap(notePadButton);
    ASSERT_TRUE(pad->ActiveInHierarchy());
    EXPECT_EQ(InkAtMiddle(*surface), 0.0f) << "a new opening starts from clean paper";
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "is missing"), 0u);
}

}  // namespace
}  // namespace K7v::Yolkara
