// Egg progress tests: the crack thresholds over a stage of 20 matches, breaking and the fading
// shell, the wobble after a time-out and during the countdown, and the dinosaur put back.
#include "game/stage/YkEggProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/props/PropRenderer.h"
#include "framework/utilities/KUtil.h"
#include "game/stage/YkScene_MainGame.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// Builds a small scene with an altar, an egg, a four-piece shell and four dinosaurs, then drives
// them as a stage would and checks looks, visibility, speeds and alpha. Frame gives one simulated
// frame: the world ticks first, then the egg updates. TimeScale and s_isFailed are statics shared
// with the main scene, so the fixture sets them before each test and puts them back afterwards.
// Textures are named by look and colour, such as "small2", so a test can tell a look by its name.
engine::TexturePtr NamedTexture(const std::string& name) {
    return std::make_shared<engine::Texture>(2, 2, name);
}

class EggTest : public ::testing::Test {
protected:
    // With a loop of one second at speed 1, the loop position equals the seconds played in it.
    static constexpr float IdleLength = 1.0f;

    // Declared before the egg, dinosaurs and altar, so it is constructed first and outlives their
    // references.
    yktest::World World{11};
    NEggInfo Egg;
    NDinoInfo Dino;
    NAltarInfo Altar;

    EggTest() {
        KUtil::SeedRandom(11);
        YkScene_MainGame::TimeScale = 1.0f;
        YkScene_MainGame::s_isFailed = false;
        engine::BuildScope build;
        engine::SceneObject* altar = engine::CreateObject("Altar");
        Altar.Altar = altar;

        engine::SceneObject* eggObject = engine::CreateObject("Egg", altar);
        auto* idle = eggObject->AddComponent<engine::Animator>();
        idle->AddState("Idle", IdleLength, true);
        Egg.EggAnimator = idle;
        Egg.EggMeshRenderer = eggObject->AddComponent<engine::MeshRenderer>();

        // The shell hangs under a root of its own, so the root and the animator's object can be
        // switched separately.
        engine::SceneObject* brokenRoot = engine::CreateObject("EggBroken", altar);
        Egg.EggBrokenRoot = brokenRoot;
        engine::SceneObject* brokenObject = engine::CreateObject("Shell", brokenRoot);
        auto* broken = brokenObject->AddComponent<engine::Animator>();
        // A second state beside the breaking one, so that IsInState can show that the breaking was
        // really started.
        broken->AddState("Idle", 1.0f, true);
        // Half a second long and, unlike the idle states, added without the loop flag.
        broken->AddState(NEggInfo::BrokenState, 0.5f);
        Egg.EggBrokenAnimator = broken;
        for (size_t i = 0; i < EggColorCount; ++i) {
            engine::SceneObject* piece = engine::CreateObject("Piece" + std::to_string(i), brokenObject);
            Egg.EggBrokenRenderers[i] = piece->AddComponent<engine::SkinnedMeshRenderer>();
        }
        for (size_t i = 0; i < EggColorCount; ++i) {
            const std::string color = std::to_string(i);
            Egg.EggBaseTextures[i] = NamedTexture("base" + color);
            Egg.EggSmallBrokenTextures[i] = NamedTexture("small" + color);
            Egg.EggLargeBrokenTextures[i] = NamedTexture("large" + color);

            engine::SceneObject* dino = engine::CreateObject("Dino" + color);
            // Each dinosaur gets its own x from 1 to 4, so one put back in another's place would
            // show.
            dino->GetTransform().SetPosition({1.0f + static_cast<float>(i), 2.0f, 0.0f});
            auto* animator = dino->AddComponent<engine::Animator>();
            animator->AddState("Idle", 1.0f, true);
            animator->AddState("Grow", 1.0f);
            Dino.Animators[i] = animator;
        }
    }

    ~EggTest() override {
        YkScene_MainGame::TimeScale = 1.0f;
        YkScene_MainGame::s_isFailed = false;
    }

    engine::Animator& Idle() { return *Egg.EggAnimator; }
    engine::Animator& Broken() { return *Egg.EggBrokenAnimator; }
    size_t Color() const { return static_cast<size_t>(Egg.CurrentEggColorType); }
    // Gives an empty name when no texture is set, so a comparison fails instead of dereferencing
    // null.
    std::string EggTexture() {
        const engine::TexturePtr& texture = Egg.EggMeshRenderer->GetMaterial()->MainTexture();
        return texture ? texture->Name() : std::string();
    }
    // One frame of the stage: the engine steps the animators, then the stage updates the egg.
    void Frame() {
        // The animators have to step first, because Update reads the loop position that this tick
        // produced.
        World.Tick();
        Egg.Update();
    }
    // The same fraction that Update works with, so a fall in its value means the loop has wrapped.
    float LoopPosition() {
        float whole = 0.0f;
        return std::modf(Idle().NormalizedTime(), &whole);
    }
};

TEST_F(EggTest, CracksFollowTheShareOfMatchesAndTheTwentiethBreaksTheEgg) {
    Egg.Reset();
    const std::string color = std::to_string(Color());
    for (int matches = 1; matches <= 20; ++matches) {
        Egg.ChangeTextureAndEggObj(static_cast<float>(matches) / 20.0f);
        SCOPED_TRACE("match " + std::to_string(matches));
        if (matches == 20) {
            EXPECT_FALSE(Idle().Owner().ActiveSelf());
            EXPECT_TRUE(Broken().Owner().ActiveSelf());
            EXPECT_TRUE(Broken().IsInState(NEggInfo::BrokenState));
            // The whole egg is hidden now, so the checks below no longer apply.
            continue;
        }
        // 5 of 20 is 0.25 and still whole, 6 is 0.3 and cracks, 13 is 0.65 and keeps the small
        // cracks, 14 is 0.7 and gets the large ones.
        const std::string expected = matches < 6 ? "base" : matches < 14 ? "small" : "large";
        EXPECT_EQ(EggTexture(), expected + color);
        // The shell is still hidden but must follow the egg's look, or the pieces would not match
        // it when it breaks.
        for (const auto& shell : Egg.EggBrokenRenderers)
            EXPECT_EQ(shell->GetMaterial()->MainTexture()->Name(), expected + color);
        EXPECT_TRUE(Idle().Owner().ActiveSelf());
        EXPECT_FALSE(Broken().Owner().ActiveSelf());
    }
}

TEST_F(EggTest, ResetPicksEachColourAndShowsAWholeEgg) {
    std::set<size_t> colours;
    // The chance of missing one of four equally likely colours in 200 draws is practically nil.
    for (int i = 0; i < 200; ++i) {
        Egg.Reset();
        ASSERT_LT(Color(), EggColorCount);
        colours.insert(Color());
        EXPECT_EQ(EggTexture(), "base" + std::to_string(Color()));
    }
    EXPECT_EQ(colours.size(), EggColorCount);
}

TEST_F(EggTest, ShellFadesOutAndTheNextStageBringsTheWholeEggBack) {
    Egg.Reset();
    Egg.ChangeTextureAndEggObj(1.0f);
    EXPECT_FALSE(Egg.IsBrokenAnimationDone());
    World.Advance(0.45);  // the breaking state lasts 0.5 s
    EXPECT_FALSE(Egg.IsBrokenAnimationDone());
    // 0.55 s in all, which is past the end of the half-second state.
    World.Advance(0.1);
    EXPECT_TRUE(Egg.IsBrokenAnimationDone());
    Egg.UpdateEggBrokenAlpha();
    const engine::MaterialPtr& piece = Egg.EggBrokenRenderers[0]->GetMaterial();
    // One step takes 2 × 1/60, about 0.033, from the alpha; the root stays on because something is
    // still visible.
    EXPECT_NEAR(piece->GetColor(NEggInfo::ColorProperty).a, 1.0f - 2.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(piece->GetColor(NEggInfo::OutlineColorProperty).a, 1.0f - 2.0f / 60.0f, 1e-4f);
    EXPECT_TRUE(Egg.EggBrokenRoot->ActiveSelf());

    // At 1/30 a step the whole fade takes about 30 steps, so 40 more leave room for rounding and
    // test that the alpha stays at 0.
    for (int step = 0; step < 40; ++step) {
        World.Tick();
        Egg.UpdateEggBrokenAlpha();
    }
    for (const auto& shell : Egg.EggBrokenRenderers) {
        // An exact comparison holds because the alpha is clamped at 0.
        EXPECT_EQ(shell->GetMaterial()->GetColor(NEggInfo::ColorProperty).a, 0.0f);
        EXPECT_EQ(shell->GetMaterial()->GetColor(NEggInfo::OutlineColorProperty).a, 0.0f);
    }
    EXPECT_FALSE(Egg.EggBrokenRoot->ActiveSelf());
    EXPECT_FALSE(Broken().Enabled());

    Egg.Reset();
    EXPECT_TRUE(Idle().Owner().ActiveSelf());
    // The root is back on while the animator's object is off: the waiting state of a shell that
    // has not broken.
    EXPECT_TRUE(Egg.EggBrokenRoot->ActiveSelf());
    EXPECT_FALSE(Broken().Owner().ActiveSelf());
    EXPECT_TRUE(Broken().Enabled());
    for (const auto& shell : Egg.EggBrokenRenderers) {
        const engine::MaterialPtr& material = shell->GetMaterial();
        EXPECT_EQ(material->GetColor(NEggInfo::ColorProperty).a, 1.0f);
        // The outline must return to opaque black, not to the white of the piece's own colour.
        EXPECT_EQ(material->GetColor(NEggInfo::OutlineColorProperty).r, 0.0f);
        EXPECT_EQ(material->GetColor(NEggInfo::OutlineColorProperty).a, 1.0f);
    }
}

TEST_F(EggTest, FadingDoesNothingBeforeTheEggBreaks) {
    Egg.Reset();
    World.Tick();
    Egg.UpdateEggBrokenAlpha();
    // The broken egg's object is hidden, so the fade returns before touching a material.
    EXPECT_EQ(Egg.EggBrokenRenderers[0]->GetMaterial()->GetColor(NEggInfo::ColorProperty).a, 1.0f);
}

TEST_F(EggTest, TimeOutStopsTheWobbleOnlyAtTheEndOfItsLoop) {
    Egg.Reset();
    while (LoopPosition() < 0.4f) Frame();
    // The failure comes at about 0.4 of the loop, well away from its end, so an immediate stop
    // would be noticed.
    YkScene_MainGame::s_isFailed = true;
    // The result sets the stage's time factor to 0; the egg still ends its loop.
    YkScene_MainGame::TimeScale = 0.0f;

    int frames = 0;
    float previous = LoopPosition();
    // The limit of 120 frames is two seconds, twice the loop, and keeps a missing wrap from
    // running on without end.
    for (; frames < 120; ++frames) {
        Frame();
        const float now = LoopPosition();
        if (now < previous) break;  // wrapped
        EXPECT_GT(Idle().Speed(), 0.0f) << "stopped before the loop ended, at " << now;
        previous = now;
    }
    ASSERT_LT(frames, 120) << "the loop never ended";
    // 0.6 s at 60 frames a second is about 36 frames, so 30 leaves some slack.
    EXPECT_GE(frames, 30);  // about 0.6 s of the loop were left
    EXPECT_EQ(Idle().Speed(), 0.0f);

    // Further frames must not move the egg once it rests.
    const float rest = Idle().NormalizedTime();
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(Idle().NormalizedTime(), rest);
    // The stop comes in the frame that sees the wrap, so the egg rests about one frame, 1/60, past
    // the loop's start.
    EXPECT_LT(LoopPosition(), 0.05f);
}

TEST_F(EggTest, EggStandsStillDuringTheCountdownAndSpeedsUpInFever) {
    Egg.Reset();
    YkScene_MainGame::TimeScale = 0.0f;
    // Reset leaves the speed at 1, so without this call the first tick would already move the egg.
    Egg.Update();  // as the stage screen does when it is entered
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(Idle().Speed(), 0.0f);
    EXPECT_EQ(Idle().NormalizedTime(), 0.0f);

    YkScene_MainGame::TimeScale = 1.0f;
    Egg.AniSpeed = 1.5f;
    // This tick still runs at the old speed of 0, and the update after it sets 1.5. The time
    // therefore moves just in the second frame, by 1.5/60 = 0.025.
    Frame();
    EXPECT_EQ(Idle().Speed(), 1.5f);
    Frame();
    EXPECT_NEAR(Idle().NormalizedTime(), 1.5f / 60.0f, 1e-4f);
}

TEST_F(EggTest, HiddenEggIsLeftAlone) {
    Egg.Reset();
    Egg.Exit();
    EXPECT_FALSE(Idle().Owner().ActiveSelf());
    EXPECT_FALSE(Egg.EggBrokenRoot->ActiveSelf());
    // A marker value: if Update did not return early for a hidden egg, it would overwrite this
    // with 0.
    Idle().SetSpeed(0.25f);
    YkScene_MainGame::TimeScale = 0.0f;
    Egg.Update();
    EXPECT_EQ(Idle().Speed(), 0.25f);
}

TEST_F(EggTest, DinosaurIsPutBackHiddenAtScaleOneOnResetAndExit) {
    Dino.Reset();
    // Records the place (3, 2, 0), since the dinosaur at index 2 was put at x = 1 + 2.
    Dino.SetActive(2);
    engine::SceneObject& dino = Dino.Animators[2]->Owner();
    EXPECT_TRUE(dino.ActiveSelf());
    EXPECT_EQ(Dino.OriPairInfo.first, 2);
    // What the success sequence does to the hatched dinosaur.
    dino.GetTransform().SetLocalScale({3.0f, 3.0f, 3.0f});
    dino.GetTransform().SetLocalPosition(dino.GetTransform().LocalPosition() + engine::Vector3{0.0f, -0.45f, 0.0f});

    // Exit first, then Reset. The second pass shows that the record survives the first and that
    // putting back twice does not shift the dinosaur.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            Dino.Exit();
        else
            Dino.Reset();
        for (const auto& animator : Dino.Animators) {
            EXPECT_FALSE(animator->Owner().ActiveSelf());
            EXPECT_EQ(animator->GetTransform().LocalScale().x, 1.0f);
        }
        const engine::Vector3 position = dino.GetTransform().Position();
        EXPECT_NEAR(position.x, 3.0f, 1e-5f);
        EXPECT_NEAR(position.y, 2.0f, 1e-5f);
        EXPECT_EQ(Dino.OriPairInfo.first, 2);
    }
}

TEST_F(EggTest, OnlyTheFourDinosaursCanBeShown) {
    Dino.Reset();
    // -1 and 4 lie just outside the valid range of 0 to 3. The record staying at -1 shows that the
    // call returned before storing anything.
    for (int index : {-1, 4, 100}) {
        Dino.SetActive(index);
        EXPECT_EQ(Dino.OriPairInfo.first, -1);
    }
    for (const auto& animator : Dino.Animators) EXPECT_FALSE(animator->Owner().ActiveSelf());
}

TEST_F(EggTest, AltarShowsForTheStageAndHidesWhenItIsLeft) {
    // Exit comes first, so that Reset has to turn the altar back on instead of finding it shown.
    Altar.Exit();
    EXPECT_FALSE(Altar.Altar->ActiveSelf());
    Altar.Reset();
    EXPECT_TRUE(Altar.Altar->ActiveSelf());
}

}  // namespace
}  // namespace K7v::Yolkara
