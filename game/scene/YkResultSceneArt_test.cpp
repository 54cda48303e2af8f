// The drawn end of a stage with the shipped art, off screen: the rank row's medals, and the way
// from a timed-out stage through the result panel's rank button to the scrolling rank list and
// back, all by pointer. Set YK_SHOT_DIR to keep the frames as PNG files there.
#include "game/scene/YkResultSceneArt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/assets/ContentFolders.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderSystem.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkSceneTestQuestions.h"
#include "game/scene/YkStageSceneBuilder.h"
#include "game/screens/YkListItem_Rank.h"
#include "game/screens/YkRankBook.h"
#include "game/screens/YkScene_Rank.h"
#include "game/screens/YkScene_Result.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkScene_MainGame.h"
#include "tests/support/BuiltContent.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

using scenetest::ShippedQuestions;

// Does nothing when the variable is unset, so the tests run the same without a folder. The picture
// is whatever the renderer drew last, so a call belongs after Draw(), which also creates the
// renderer on first use.
void KeepShot(engine::SdlRenderer& renderer, const char* name) {
    if (const char* dir = std::getenv("YK_SHOT_DIR")) renderer.SavePng(std::string(dir) + "/" + name);
}

// Ranks 1 to 3 go through the three medals, 4 is the first place shown as a number, and 12 covers
// a number with two digits.
TEST(YkResultSceneArt, RankRowsShowTheFirstThreePlacesAsMedals) {
    yktest::World world{5};
    // The content is mounted before the row template is built, so that its pictures can be found
    // whether they load with the template or with an instance.
    ASSERT_GT(engine::MountContent(yktest::BuiltContent()), 0u);
    const engine::TemplatePtr row = YkResultSceneArt::RankListItem();
    engine::SceneObject* parent = engine::CreateUIObject("List");
    for (const int32_t rank : {1, 2, 3, 4, 12}) {
        SCOPED_TRACE(rank);
        auto* item = engine::Instantiate(*row, parent)->GetComponentInChildren<YkListItem_Rank>(true);
        ASSERT_NE(item, nullptr);
        item->InitItem(rank, "욜카라", 50);
        engine::SceneObject* medal = item->Owner().Find("Medal");
        ASSERT_NE(medal, nullptr);
        EXPECT_EQ(medal->ActiveSelf(), rank <= 3);
        EXPECT_EQ(item->Rank->Owner().ActiveSelf(), rank > 3);
        // The number is written even where a medal hides it: the row for rank 2 still holds the
        // text "2".
        EXPECT_EQ(item->Rank->GetText(), std::to_string(rank));
        EXPECT_EQ(item->Score->GetText(), "50");
        if (rank <= 3) {
            const engine::SpritePtr& sprite = medal->GetComponent<engine::Image>()->GetSprite();
            ASSERT_NE(sprite, nullptr);
            // This compares pointers, not pixels, so the row must hold the very sprite that
            // Resources hands out for the path. A copy, such as SceneKit::SlicedArt makes, would
            // fail here although it looks the same.
            EXPECT_EQ(sprite, engine::Resources::Load<engine::Sprite>("Art/ui/medal_" + std::to_string(rank)));
        }
    }
    // SceneKit::Art logs a missing picture and carries on with an empty sprite. Counting those log
    // lines catches missing art that would otherwise pass as a plain box.
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "is missing"), 0u);
}

// Holds a built stage with a full rank list and plays it by ticks and pointer events. SetUp leaves
// the scene undrawn; a test calls Draw() when it needs a picture. The world is declared first and
// so destroyed last, after the scene and the renderer.
class ResultToRankTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(engine::MountContent(yktest::BuiltContent()), 0u);
        // The fixed seed and the emptied quiz cache come before Build, so the stage doesn't depend
        // on which tests ran earlier in the process.
        KUtil::SeedRandom(5);
        YkNetDataCenter::Quizzes.clear();
        scene = YkStageSceneBuilder::Build({4, 2, 3}, ShippedQuestions());
        // Earlier rounds of this sub-stage on this device: a full list.
        YkRankBook::Close();
        // The scores are 1000, 2000 and so on, all above zero, so a round without points can't be
        // mistaken for one of these entries.
        for (int32_t i = 1; i <= static_cast<int32_t>(YkRankBook::MaxPerSubStage); ++i)
            YkRankBook::Record(4, 2, 3, 1000 * i);
        world.Tick();
        events = &engine::EventSystem::Current();
    }
    // The render system was given a raw pointer, so it is detached here, before the fixture's
    // members and with them the renderer are destroyed.
    void TearDown() override { engine::UiRenderSystem::Current().SetRenderer(nullptr); }

    // The renderer is created on the first call and kept. Until then the ticks run without one,
    // which spares the long wait for the time-out from drawing.
    void Draw() {
        if (!renderer) {
            std::string error;
            renderer = engine::SdlRenderer::Offscreen(960, 540, error);
            ASSERT_TRUE(renderer) << error;
            engine::UiRenderSystem::Current().SetRenderer(renderer.get());
        }
        world.Tick();
    }
    // The screen point at the middle of a UI object.
    static engine::Vector2 Middle(const engine::SceneObject& object) {
        return object.GetRectTransform()->WorldRect().Center();
    }
    // Press and release fall on the same point with no tick between them, so this is a click and
    // not a drag. The tick afterwards lets the screens react before the test looks at them.
    void Tap(engine::Vector2 p) {
        events->PointerDown(-1, p);
        events->PointerUp(-1, p);
        world.Tick();
    }

    yktest::World world{5};
    YkStageScene scene;
    engine::EventSystem* events = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer;
};

TEST_F(ResultToRankTest, TheRankButtonOpensADrawnListThatScrollsUnderTheFingerAndBackReturnsToThePanel) {
    // One second is left and nobody taps, so the round ends by time-out with no match made, hence
    // the zero stars below.
    scene.MainGame->State.Timer = 1.0f;
    // The limit of 1800 ticks turns a round that never ends into a failed assertion instead of a
    // hanging test.
    for (int i = 0; i < 30 * 60 && !scene.MainGame->IsResultShown(); ++i) world.Tick();
    ASSERT_TRUE(scene.MainGame->IsResultShown());
    auto* result = dynamic_cast<YkScene_Result*>(scene.MainGame->GuiSetting.YkScene_Result.Get());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->EarnedStars(), 0);
    for (const auto& star : result->Setting.Stars) {
        ASSERT_TRUE(star);
        EXPECT_EQ(star->GetSprite(), engine::Resources::Load<engine::Sprite>("Art/ui/star_empty"));
    }
    world.Advance(1.0);  // the panel has grown in
    Draw();
    KeepShot(*renderer, "result_timeout.png");

    // The button is found by its object path, so renaming Panel or RankButton in the scene builder
    // breaks this lookup.
    engine::SceneObject* rankButton = result->Owner().Find("Panel/RankButton");
    ASSERT_NE(rankButton, nullptr);
    Tap(Middle(*rankButton));
    auto* rank = dynamic_cast<YkScene_Rank*>(scene.Root->Scene_Rank());
    ASSERT_NE(rank, nullptr);
    ASSERT_TRUE(rank->Owner().ActiveSelf());
    ASSERT_EQ(rank->RankLst.size(), YkRankBook::MaxPerSubStage) << "the timed-out round scored nothing";
    EXPECT_TRUE(rank->Setting.Replay->Owner().ActiveSelf()) << "over the result panel it offers the replay";
    Draw();
    KeepShot(*renderer, "rank_top.png");

    // Drag the list up by 200 screen pixels (400 canvas units at half size): it follows the finger.
    auto* scroll = rank->Setting.ScrollViewGo->GetComponent<engine::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FLOAT_EQ(scroll->ScrollOffset(), 0.0f);
    // Without inertia the list stops where the finger leaves it, so the offset can be checked
    // against an exact distance.
    scroll->Inertia = false;
    const engine::Vector2 start = Middle(*rank->Setting.ScrollViewGo);
    events->PointerDown(-1, start);
    world.Tick();
    // The finger moves in five steps of 40 pixels, 40, 80 and on to 200, with a tick after each,
    // so the scroll view sees a drag spread over frames and not one jump.
    for (int step = 1; step <= 5; ++step) {
        events->PointerMove(-1, start + engine::Vector2{0.0f, 40.0f * static_cast<float>(step)});
        world.Tick();
    }
    // The release is at the last move's point, 5 x 40 = 200, so it adds no distance of its own.
    events->PointerUp(-1, start + engine::Vector2{0.0f, 200.0f});
    Draw();
    EXPECT_NEAR(scroll->ScrollOffset(), 400.0f, 0.5f);
    KeepShot(*renderer, "rank_scrolled.png");
    // The first row has left the viewport: a press where it was finds the own row's card, not it.
    engine::SceneObject* firstRow = rank->RankLst.front()->GetSceneObject();
    // The row's middle is read after the scroll, so the point has moved out with the row. The
    // check is that clipping holds for presses as well as for drawing; finding nothing at all
    // there passes too.
    for (const auto& hit : events->RaycastAll(Middle(*firstRow))) EXPECT_NE(hit.Object, firstRow);

    Tap(Middle(*rank->Setting.Exit->GetSceneObject()));
    EXPECT_FALSE(rank->Owner().ActiveSelf());
    // ActiveInHierarchy also covers the panel's parents, so this fails if leaving the rank screen
    // had hidden something above the panel.
    EXPECT_TRUE(result->Owner().ActiveInHierarchy());
    // Opened again, the list starts at the top.
    Tap(Middle(*rankButton));
    ASSERT_TRUE(rank->Owner().ActiveSelf());
    // The list was left at about 400 when the screen closed, so zero here shows that opening
    // resets it.
    EXPECT_FLOAT_EQ(scroll->ScrollOffset(), 0.0f);
}

}  // namespace
}  // namespace K7v::Yolkara
