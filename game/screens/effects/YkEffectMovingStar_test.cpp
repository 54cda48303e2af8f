// The moving star: it shrinks to 0.01 and fades out in half a second, and a star handed out
// again mid-way starts over from its full size.
#include "game/screens/effects/YkEffectMovingStar.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/props/PropRenderer.h"
#include "game/screens/effects/YkEffectManager.h"
#include "game/screens/effects/YkEffectTemplates.h"
#include "tests/support/World.h"

namespace {

using K7v::Yolkara::YkEffectManager;
using K7v::Yolkara::YkEffectMovingStar;
using K7v::Yolkara::YkEffectTemplates;

// Hands out the moving star through a real manager and reads its renderer's scale and colour as
// the world's clock advances. The tweens take 0.5 s and the template's duration is 0.6 s, so the
// checks at 0.55 s see the finished values on a star that is still out. AddStar asks for one and
// the same template, so a star sent back to the pool is what its next call returns.
class YkEffectMovingStarTest : public ::testing::Test {
protected:
    YkEffectMovingStarTest() : manager(YkEffectTemplates::CreateManager()), star(YkEffectTemplates::MovingStar()) {}

    YkEffectMovingStar* AddStar() { return manager->Add<YkEffectMovingStar>(star); }

    // Declared first: the initialisers of manager and star run in this order, and the manager's
    // object needs a world to be created in.
    yktest::World world;
    YkEffectManager* manager;
    engine::TemplatePtr star;
};

TEST_F(YkEffectMovingStarTest, TheStarReachesItsEndSizeAndFullTransparencyInHalfASecond) {
    YkEffectMovingStar* effect = AddStar();
    ASSERT_NE(effect, nullptr);
    engine::SpriteRenderer* renderer = effect->StarSpirteRenderer.Get();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetTransform().LocalScale().x, 0.55f);
    EXPECT_EQ(renderer->Color(), engine::Color::White());

    world.Advance(0.25);
    const float midScale = renderer->GetTransform().LocalScale().x;
    EXPECT_LT(midScale, 0.55f);
    EXPECT_GT(midScale, 0.01f);
    EXPECT_GT(renderer->Color().a, 0.0f);
    EXPECT_LT(renderer->Color().a, 1.0f);

    world.Advance(0.3);
    EXPECT_EQ(renderer->GetTransform().LocalScale().x, 0.01f);
    EXPECT_EQ(renderer->GetTransform().LocalScale().y, 0.01f);
    EXPECT_EQ(renderer->Color().a, 0.0f);
    // The fade changes only the alpha.
    EXPECT_EQ(renderer->Color().r, 1.0f);
}

TEST_F(YkEffectMovingStarTest, AStarHandedOutAgainMidWayStartsOverFromFullSize) {
    YkEffectMovingStar* effect = AddStar();
    engine::SpriteRenderer* renderer = effect->StarSpirteRenderer.Get();
    world.Advance(0.2);
    effect->Destroy(true);
    // Both tweens were still running when the star went back. Init completes them before it writes
    // the start values, so 0.55 is not overwritten.
    ASSERT_EQ(AddStar(), effect);
    EXPECT_EQ(renderer->GetTransform().LocalScale().x, 0.55f);
    EXPECT_EQ(renderer->Color().a, 1.0f);
    world.Advance(0.25);
    EXPECT_GT(renderer->GetTransform().LocalScale().x, 0.01f);
    world.Advance(0.3);
    EXPECT_EQ(renderer->GetTransform().LocalScale().x, 0.01f);
}

TEST_F(YkEffectMovingStarTest, AStarWithoutARendererIsAPlainEffect) {
    auto bare = std::make_shared<engine::Template>();
    bare->Name = "BareStar";
    bare->Build = [](engine::SceneObject& root) { root.AddComponent<YkEffectMovingStar>()->Duration = 0.3f; };
    YkEffectMovingStar* effect = manager->Add<YkEffectMovingStar>(bare);
    ASSERT_NE(effect, nullptr);
    // Init returns early with no renderer, and the 0.3 s duration still ends the effect.
    world.Advance(0.4);
    EXPECT_EQ(manager->PoolSize("BareStar"), 1u);
}

}  // namespace
