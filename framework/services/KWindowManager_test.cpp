// The window manager's canvases, the choice of canvas for UI, and the window template folder.
#include "framework/services/KWindowManager.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "framework/services/KWindow_base.h"
#include "tests/support/World.h"

namespace {

using K7v::KWindowManager;

// Checks how the manager settles its canvases on waking, which canvas MoveToCanvas picks, what a
// manager made on demand looks like, and the shared GuiPath string. Tests that need a scene call
// Place, which builds the manager and three canvases and returns the manager once it has woken.
// The fixture's canvas pointers record what was built, and the tests compare the manager's choice
// with them.
class WindowManagerTest : public ::testing::Test {
protected:
    // The manager as a scene places it: its own canvas, a second canvas and the fade image,
    // with the fields set before the manager wakes.
    KWindowManager* Place(bool setBaseCanvas) {
        // Lives until the function ends, which holds back waking past AddComponent. Without it the
        // manager would wake with BaseCanvas still null, whatever setBaseCanvas says.
        engine::BuildScope build;
        engine::SceneObject* root = engine::CreateUIObject("WindowManager");
        ownCanvas = root->AddComponent<engine::Canvas>();
        engine::SceneObject* other = engine::CreateUIObject("BaseCanvas");
        otherCanvas = other->AddComponent<engine::Canvas>();
        engine::SceneObject* post = engine::CreateUIObject("PostCanvas");
        postCanvas = post->AddComponent<engine::Canvas>();
        auto* manager = root->AddComponent<KWindowManager>();
        auto* fade = engine::CreateUIObject("Fade", root)->AddComponent<engine::Image>();
        manager->_fade_image = fade;
        manager->PostCanvas = postCanvas;
        if (setBaseCanvas) manager->BaseCanvas = otherCanvas;
        return manager;
    }

    yktest::World world;
    engine::Canvas* ownCanvas = nullptr;
    engine::Canvas* otherCanvas = nullptr;
    engine::Canvas* postCanvas = nullptr;
};

TEST_F(WindowManagerTest, WithoutABaseCanvasTheManagerUsesTheCanvasOnItsOwnObject) {
    KWindowManager* manager = Place(false);
    EXPECT_EQ(manager->BaseCanvas.Get(), ownCanvas);
    EXPECT_EQ(KWindowManager::Instance(), manager) << "the placed manager is the one found";
}

TEST_F(WindowManagerTest, ABaseCanvasSetInTheSceneIsKept) {
    KWindowManager* manager = Place(true);
    EXPECT_EQ(manager->BaseCanvas.Get(), otherCanvas);
}

TEST_F(WindowManagerTest, MoveToCanvasPicksThePostCanvasOnlyForOne) {
    KWindowManager* manager = Place(true);
    struct Case {
        int32_t CanvasType;
        engine::Canvas* Expected;
    };
    // Only 1 leads to PostCanvas; 0, 2 and -1 fall back to BaseCanvas. The closing 1 shows that
    // the choice does not depend on the moves before it.
    const Case cases[] = {{1, postCanvas}, {0, otherCanvas}, {2, otherCanvas}, {-1, otherCanvas}, {1, postCanvas}};
    for (const Case& c : cases) {
        engine::SceneObject* element = engine::CreateUIObject("Countdown");
        manager->MoveToCanvas(element->GetRectTransform(), c.CanvasType);
        EXPECT_EQ(element->Parent(), c.Expected->GetSceneObject()) << c.CanvasType;
        // A moved element becomes the last sibling, also when earlier rounds have already left
        // elements on that canvas.
        EXPECT_EQ(element, c.Expected->GetSceneObject()->Child(c.Expected->GetSceneObject()->ChildCount() - 1));
    }
}

TEST_F(WindowManagerTest, MoveToAMissingCanvasLeavesTheElementAndSaysSo) {
    KWindowManager* manager = Place(false);
    manager->PostCanvas = nullptr;
    engine::SceneObject* holder = engine::CreateUIObject("Holder");
    engine::SceneObject* element = engine::CreateUIObject("Element", holder);
    manager->MoveToCanvas(element->GetRectTransform(), 1);
    EXPECT_EQ(element->Parent(), holder);
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "PostCanvas is not set"), 1u);
    // A null element has to be tolerated; the check is that the call returns.
    manager->MoveToCanvas(nullptr, 0);
}

TEST_F(WindowManagerTest, ManagerMadeOnDemandHasNoCanvasesButIsNamedForItsType) {
    // Nothing was placed, so Instance() has to create the manager. Its new object has no Canvas to
    // fall back on, hence the null BaseCanvas.
    KWindowManager* made = KWindowManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Owner().Name(), "K7v.KWindowManager");
    EXPECT_TRUE(made->BaseCanvas.IsNull());
}

TEST(WindowBase, GuiPathIsEmptyUntilSetAndThenShared) {
    // GuiPath is static, so this holds only if whatever ran earlier in the process left it empty.
    EXPECT_TRUE(K7v::KWindow_base::GuiPath.empty());
    K7v::KWindow_base::GuiPath = "Assets/Data/04. Yolkara/02. Gui/Prefabs/";
    EXPECT_EQ(K7v::KWindow_base::GuiPath, "Assets/Data/04. Yolkara/02. Gui/Prefabs/");
}

}  // namespace
