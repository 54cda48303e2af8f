// The wrong mark: its placement around a position, the picture and size drawn at random, the
// growth, the fade over five effect seconds and a frozen fade at effect time scale 0.
#include "game/screens/effects/YkEffectWrong.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "framework/utilities/KUtil.h"
#include "game/screens/effects/YkEffectManager.h"
#include "game/screens/effects/YkEffectTemplates.h"
#include "tests/support/World.h"

namespace {

using K7v::Yolkara::YkEffectManager;
using K7v::Yolkara::YkEffectTemplates;
using K7v::Yolkara::YkEffectWrong;

// Exercises the wrong mark through a real manager and its templates inside a test world, whose
// clock the tests move by hand. Marks come from AddWrong, so handing out and pooling are covered
// along with the mark itself. The random values are checked by range or over many draws, the timed
// ones by advancing the world just short of a limit and then past it.
class YkEffectWrongTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the world already stands when the
    // manager is made.
    YkEffectWrongTest() { manager = YkEffectTemplates::CreateManager(); }

    YkEffectWrong* AddWrong() { return manager->Add<YkEffectWrong>(manager->Templates.Wrong); }

    yktest::World world;
    YkEffectManager* manager = nullptr;
};

TEST_F(YkEffectWrongTest, RandomPositionStaysOnItsCurveAroundThePosition) {
    YkEffectWrong* wrong = AddWrong();
    ASSERT_NE(wrong, nullptr);
    const engine::Vector3 pos{2.0f, -3.0f, 5.0f};
    bool above = false;
    bool below = false;
    // With a fair sign, 300 draws leave one side unseen with a chance of about 2 to the power
    // -299.
    for (int i = 0; i < 300; ++i) {
        wrong->RandomPosition(pos);
        const engine::Vector3 p = wrong->GetTransform().Position();
        const float dx = p.x - pos.x;
        const float dy = p.y - pos.y;
        ASSERT_GE(dx, -1.0f - 1e-4f);
        ASSERT_LE(dx, 1.0f + 1e-4f);
        // Rounding can put dx just above 1; the max keeps the root's argument from going negative.
        ASSERT_NEAR(std::fabs(dy), std::sqrt(std::max(0.0f, 1.0f - dx)), 1e-3f);
        ASSERT_NEAR(p.z, pos.z, 1e-4f);
        above = above || dy > 0.0f;
        below = below || dy < 0.0f;
    }
    EXPECT_TRUE(above);
    EXPECT_TRUE(below);
}

TEST_F(YkEffectWrongTest, EveryHandOutPicksAPictureAndASizeAndGrowsByHalf) {
    std::set<const engine::Sprite*> shown;
    std::set<const engine::Sprite*> offered;
    for (int i = 0; i < 30; ++i) {
        YkEffectWrong* wrong = AddWrong();
        ASSERT_NE(wrong, nullptr);
        if (offered.empty())
            for (const auto& s : wrong->WrongSprites) offered.insert(s.get());
        const engine::Sprite* sprite = wrong->WrongImage->GetSprite().get();
        EXPECT_TRUE(offered.count(sprite));
        shown.insert(sprite);

        const float start = wrong->GetTransform().LocalScale().x;
        EXPECT_GE(start, 0.2f);
        EXPECT_LE(start, 0.6f);
        EXPECT_EQ(wrong->GetTransform().LocalScale().y, start);
        // The longest growth takes 0.9 seconds, so 0.95 is past its end, while the fade has used
        // only 0.95 * 0.2 = 0.19 of the alpha.
        world.Advance(0.95);
        const engine::Vector3 end = wrong->GetTransform().LocalScale();
        EXPECT_NEAR(end.x, start + 0.5f, 1e-4f);
        EXPECT_NEAR(end.z, start + 0.5f, 1e-4f);
        wrong->Destroy(true);
    }
    EXPECT_GE(offered.size(), 2u);
    // Needs each offered picture to turn up at least once in the 30 draws.
    EXPECT_EQ(shown, offered);
}

TEST_F(YkEffectWrongTest, TheMarkFadesOnTheEaseOutExpoCurveAndIsPooledWithinFiveEffectSeconds) {
    YkEffectWrong* wrong = AddWrong();
    world.Advance(2.0);
    const float alpha = wrong->Alpha();
    // The tolerance of 0.01 equals 0.05 effect seconds of fading, room for the frame steps.
    EXPECT_NEAR(alpha, 1.0f - 2.0f * 0.2f, 0.01f);
    EXPECT_NEAR(wrong->WrongImage->Color().a,
                K7v::KUtil::GetEaseCurveValue(K7v::eEaseCurveType::EaseOutExpo, alpha, 1.0f, 0.0f), 1e-5f);

    // Now 4.9 seconds in, with an alpha of about 0.02 left; the 0.2 after it crosses the
    // five-second end.
    world.Advance(2.9);
    EXPECT_TRUE(wrong->GetSceneObject()->ActiveSelf());
    world.Advance(0.2);
    EXPECT_FALSE(wrong->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(manager->PoolSize("Wrong"), 1u);

    // Handed out again it starts opaque.
    EXPECT_EQ(AddWrong(), wrong);
    EXPECT_EQ(wrong->Alpha(), 1.0f);
    // One frame lets Update write the eased alpha, which is still close to 1.
    world.Tick();
    EXPECT_GT(wrong->WrongImage->Color().a, 0.99f);
}

TEST_F(YkEffectWrongTest, AtEffectTimeScaleZeroTheMarkStopsFading) {
    YkEffectWrong* wrong = AddWrong();
    world.Advance(1.0);
    const float alpha = wrong->Alpha();
    YkEffectManager::TimeScale = 0.0f;
    // Four times the length of a whole fade, so a mark that still faded would be gone by then.
    world.Advance(20.0);
    EXPECT_EQ(wrong->Alpha(), alpha);
    EXPECT_TRUE(wrong->GetSceneObject()->ActiveSelf());
}

}  // namespace
