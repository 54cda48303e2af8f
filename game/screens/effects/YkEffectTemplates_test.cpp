// The plain effect templates: registered under "Effect/", handed out as the right kind, visible
// while they run and back in their pools by the end of their lives.
#include "game/screens/effects/YkEffectTemplates.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/props/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "game/screens/effects/YkEffectWrong.h"
#include "tests/support/World.h"

namespace {

using K7v::Yolkara::YkEffectBase;
using K7v::Yolkara::YkEffectManager;
using K7v::Yolkara::YkEffectTemplates;

struct TemplateCase {
    const char* name;
    engine::TemplatePtr YkEffectManager::NTemplates::*slot;
    double life;  // seconds by which the effect is back in its pool
};

class YkEffectTemplatesTest : public ::testing::TestWithParam<TemplateCase> {
protected:
    yktest::World world;
};

TEST_P(YkEffectTemplatesTest, TheEffectRunsAndReturnsToItsPoolByTheEndOfItsLife) {
    const TemplateCase& c = GetParam();
    YkEffectManager* manager = YkEffectTemplates::CreateManager();
    const engine::TemplatePtr& tmpl = manager->Templates.*(c.slot);
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(tmpl->Name, c.name);
    EXPECT_TRUE(engine::Resources::Exists(std::string("Effect/") + c.name));

    YkEffectBase* effect = manager->Add(tmpl);
    ASSERT_NE(effect, nullptr);
    world.Tick();
    if (!effect->GetComponentsInChildren<engine::ParticleSystem>().empty()) {
        int32_t live = 0;
        for (auto* ps : effect->GetComponentsInChildren<engine::ParticleSystem>()) live += ps->ParticleCount();
        EXPECT_GT(live, 0);
    }
    world.Advance(c.life);
    EXPECT_EQ(manager->PoolSize(c.name), 1u);
    EXPECT_FALSE(effect->GetSceneObject()->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Templates, YkEffectTemplatesTest,
                         ::testing::Values(TemplateCase{"Click", &YkEffectManager::NTemplates::Click, 1.6},
                                           TemplateCase{"ResultWin", &YkEffectManager::NTemplates::ResultWin, 6.1},
                                           TemplateCase{"Wrong", &YkEffectManager::NTemplates::Wrong, 5.1},
                                           TemplateCase{"IceExplosion", &YkEffectManager::NTemplates::IceExplosion,
                                                        2.1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(YkEffectTemplatesWrong, TheMarkPicksAmongSeveralPicturesAndLetsTapsThrough) {
    yktest::World world;
    YkEffectManager* manager = YkEffectTemplates::CreateManager();
    auto* wrong = manager->Add<K7v::Yolkara::YkEffectWrong>(manager->Templates.Wrong);
    ASSERT_NE(wrong, nullptr);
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
        EXPECT_GT(t.GetPixel(w / 2, h / 2).a, 0.9f) << sprite->Name;
        for (auto [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}})
            EXPECT_EQ(t.GetPixel(x, y).a, 0.0f) << sprite->Name;
    }
}

}  // namespace
