// Tweens: timing on scaled time, kill and complete by target, targets that go away, shakes that
// end where they began, eases at their ends and text revealed letter by letter.
#include "engine/anim/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Ease.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/props/PropRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/support/World.h"

namespace {

using engine::Tweens;
using engine::Vector3;

// Each test gets a fresh world with one plain object, and most of the tests here animate that
// object's transform frame by frame.
class TweenTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the world exists before CreateObject runs, and
    // the object before its transform is bound. Keep this order.
    yktest::World world;
    engine::SceneObject* object = engine::CreateObject("object");
    engine::Transform& transform = object->GetTransform();
};

struct TimingCase {
    const char* name;
    float duration;
    float delay;
    // Delay plus duration times 60, but at least 1, since even a tween of no length needs one step
    // to finish.
    int framesToEnd;  // 60 frames a second
};

class TweenTimingTest : public TweenTest, public ::testing::WithParamInterface<TimingCase> {};

// Stops one frame short of the end, checks that nothing has finished, then takes the last frame
// alone. A tween that ends a frame early or late fails on one side or the other.
TEST_P(TweenTimingTest, EndsOnItsFrameWithItsExactValueAndCallsBackOnce) {
    const TimingCase& c = GetParam();
    world.Tick();
    int completions = 0;
    auto tween =
        Tweens::Scale(transform, 3.0f, c.duration).SetEase(engine::eEase::Linear).SetDelay(c.delay).OnComplete([&] {
            ++completions;
        });
    world.Frames(c.framesToEnd - 1);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_EQ(completions, 0);
    // One frame before the end of the one-second case the scale is 1 + 2 * 59 / 60, about 2.97. In
    // the zero-length case no frame has run yet, so the scale is still the starting one.
    EXPECT_LT(transform.LocalScale().x, 3.0f);
    world.Tick();
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(completions, 1);
    // Exact equality is fair here because ValueDriver hands over the target itself at progress 1
    // and doesn't interpolate to it.
    EXPECT_EQ(transform.LocalScale(), (Vector3{3, 3, 3}));
    // Runs well past the end to show that a finished tween doesn't call back again.
    world.Frames(10);
    EXPECT_EQ(completions, 1);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TweenTimingTest,
                         ::testing::Values(TimingCase{"OneSecond", 1.0f, 0.0f, 60},
                                           TimingCase{"ShortFade", 0.3f, 0.0f, 18},
                                           TimingCase{"Delayed", 0.5f, 0.5f, 60},
                                           TimingCase{"ZeroLengthEndsOnTheNextStep", 0.0f, 0.0f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, MovesLinearlyThroughItsMiddle) {
    world.Tick();
    Tweens::LocalMove(transform, {10, 0, 0}, 1.0f).SetEase(engine::eEase::Linear);
    world.Frames(30);
    EXPECT_NEAR(transform.LocalPosition().x, 5.0f, 1e-3f);
}

// Runs a callback from inside the frame's update, which lets a test make a tween in the middle of
// a frame and not between two frames.
struct Probe : engine::Component {
    std::function<void()> OnUpdate;
    void Update() override {
        if (OnUpdate) OnUpdate();
    }
};

TEST_F(TweenTest, MadeDuringAFrameItLastsItsWholeDurationFromThen) {
    auto* probe = object->AddComponent<Probe>();
    engine::Tween tween;
    bool made = false;
    probe->OnUpdate = [&] {
        // Update runs again on later frames; without this guard each of them would start another
        // tween and replace the handle being watched.
        if (made) return;
        made = true;
        tween = Tweens::Scale(transform, 2.0f, 0.5f);
    };
    world.Tick();  // made here; its first step is the next frame's
    EXPECT_EQ(transform.LocalScale().x, 1.0f);
    // 0.5 s is 30 frames counted from the one after the tween was made: 29 here, with the tween
    // still active, and the last one below.
    world.Frames(29);
    EXPECT_TRUE(tween.IsActive());
    world.Tick();
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(transform.LocalScale().x, 2.0f);
}

TEST_F(TweenTest, StandsStillAtTimeScaleZero) {
    world.Tick();
    auto tween = Tweens::LocalMove(transform, {10, 0, 0}, 1.0f);
    world.Frames(15);
    const float at = transform.LocalPosition().x;
    world.Engine().SetTimeScale(0.0f);
    // These 300 frames would be five times the duration if they counted. Only the 15 before and
    // the 45 after do, and they add up to the full 60.
    world.Frames(300);
    EXPECT_EQ(transform.LocalPosition().x, at);
    EXPECT_TRUE(tween.IsActive());
    world.Engine().SetTimeScale(1.0f);
    world.Frames(45);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(transform.LocalPosition().x, 10.0f);
}

// The tween on the second object is the control: killing by target must leave it to run out and
// call back, while the two killed ones stay silent.
TEST_F(TweenTest, KillByTargetStopsWhereItIsAndCompleteJumpsToTheEnd) {
    auto* other = engine::CreateObject("other");
    std::vector<std::string> calls;
    Tweens::Scale(transform, 2.0f, 1.0f).OnComplete([&] { calls.push_back("scale"); });
    Tweens::LocalMove(transform, {4, 0, 0}, 1.0f).OnComplete([&] { calls.push_back("move"); });
    Tweens::LocalMove(other->GetTransform(), {8, 0, 0}, 1.0f).OnComplete([&] { calls.push_back("other"); });
    world.Frames(30);

    const Vector3 scale = transform.LocalScale();
    // Kill returns how many tweens it stopped, here the scale and the move.
    EXPECT_EQ(Tweens::Kill(transform), 2);
    // 30 + 60 frames is past the one-second length of all three tweens, so a killed one that was
    // still running would show in the scale or in the calls.
    world.Frames(60);
    EXPECT_EQ(transform.LocalScale(), scale);
    EXPECT_TRUE(calls == std::vector<std::string>{"other"});
    EXPECT_FALSE(Tweens::IsTweening(transform));

    Tweens::Scale(transform, 5.0f, 1.0f).OnComplete([&] { calls.push_back("again"); });
    world.Frames(10);
    EXPECT_EQ(Tweens::Complete(transform), 1);
    EXPECT_EQ(transform.LocalScale(), (Vector3{5, 5, 5}));
    EXPECT_EQ(calls.back(), "again");
    // Complete has already removed the tween, so there is nothing left to kill, and asking for
    // completion must not call back a second time.
    EXPECT_EQ(Tweens::Kill(transform, true), 0);
}

// The tween is still inside its two-second delay and has never stepped, so Complete has to take it
// straight to its end value.
TEST_F(TweenTest, CompletingATweenThatHasNotStartedStillLandsOnItsEnd) {
    int done = 0;
    auto tween = Tweens::Scale(transform, 0.0f, 1.0f).SetDelay(2.0f).OnComplete([&] { ++done; });
    tween.Complete();
    EXPECT_EQ(transform.LocalScale(), Vector3::Zero());
    EXPECT_EQ(done, 1);
    // The handle outlives its tween; using it again must do nothing.
    tween.Complete();
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, StopsItselfWithoutCallingBackWhenItsTargetIsDestroyed) {
    int completions = 0;
    float lastSet = -1.0f;
    Tweens::Scale(transform, 2.0f, 1.0f).OnComplete([&] { ++completions; });
    // A second tween tied to the object itself and not to its transform, whose setter writes to a
    // local. It would go on changing lastSet if it were not stopped with the object.
    Tweens::To(
        object, [] { return 0.0f; }, [&](float v) { lastSet = v; }, 1.0f, 1.0f)
        .OnComplete([&] { ++completions; });
    world.Frames(10);
    engine::Destroy(object);
    const float before = lastSet;
    // Twice the duration, enough for both tweens to have finished and called back had they
    // survived. From here on the transform reference must not be used, as its object is destroyed.
    world.Frames(120);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(lastSet, before);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// The setter ends the tween that is calling it, first by a plain kill and then by a kill that
// completes. Completing sets the end value through the same setter, so Kill is entered again from
// within itself and must still call back just once.
TEST_F(TweenTest, ASetterMayKillOrCompleteItsOwnTween) {
    int completions = 0;
    float last = 0.0f;
    for (bool complete : {false, true}) {
        Tweens::To(
            object, [] { return 0.0f; },
            [&, complete](float v) {
                last = v;
                // Linear progress passes 0.25 at about frame 16 of 60, so the 30 frames below are
                // enough to reach this but too few for the tween to end by itself.
                if (v > 0.25f) Tweens::Kill(*object, complete);
            },
            1.0f, 1.0f)
            .SetEase(engine::eEase::Linear)
            .OnComplete([&] { ++completions; });
        world.Frames(30);
        EXPECT_EQ(Tweens::ActiveCount(), 0);
    }
    // Only the completing pass counts; the plain kill adds nothing.
    EXPECT_EQ(completions, 1);
    // The value left by the completing pass: its end was set, not the 0.27 or so at which the
    // setter stepped in.
    EXPECT_EQ(last, 1.0f);
}

TEST_F(TweenTest, ACompletionMayStartTheNextTween) {
    world.Tick();
    Tweens::Scale(transform, 2.0f, 0.5f).OnComplete([&] { Tweens::Scale(transform, 4.0f, 0.5f); });
    world.Frames(30);
    // The follow-up exists already but hasn't moved the scale yet. Its first step comes a frame
    // later, so it takes 30 whole frames of its own.
    EXPECT_EQ(transform.LocalScale().x, 2.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    world.Frames(30);
    EXPECT_EQ(transform.LocalScale().x, 4.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// ---- colour, alpha and text of UI and props ----

class UiTweenTest : public ::testing::Test {
protected:
    // As in TweenTest, the world is declared first because the object and its image are made in
    // it.
    yktest::World world;
    engine::SceneObject* object = engine::CreateUIObject("combo");
    engine::Image* image = object->AddComponent<engine::Image>();
};

TEST_F(UiTweenTest, AColourTweenEndsOnItsColourAndAFadeKeepsTheColour) {
    world.Tick();
    Tweens::Color(*image, engine::Color{1, 0.5f, 0, 1}, 0.3f);
    world.Frames(18);
    EXPECT_EQ(image->Color(), (engine::Color{1, 0.5f, 0, 1}));
    // Fade starts from the colour the first tween left, alpha 1, so 15 of its 30 frames bring
    // alpha to 0.5 while red, green and blue stay put.
    Tweens::Fade(*image, 0.0f, 0.5f).SetEase(engine::eEase::Linear);
    world.Frames(15);
    EXPECT_NEAR(image->Color().a, 0.5f, 1e-3f);
    EXPECT_EQ(image->Color().g, 0.5f);
    world.Frames(15);
    EXPECT_EQ(image->Color(), (engine::Color{1, 0.5f, 0, 0}));
}

// The image and the transform sit on one object but count as separate targets, so killing by one
// must not reach the tweens of the other.
TEST_F(UiTweenTest, KillingTheImageLeavesItsTransformTweensRunning) {
    Tweens::Fade(*image, 0.0f, 1.0f);
    Tweens::ShakePosition(object->GetTransform(), 1.0f, 10.0f, 20);
    EXPECT_EQ(Tweens::Kill(*image), 1);
    EXPECT_TRUE(Tweens::IsTweening(object->GetTransform()));
}

TEST_F(UiTweenTest, AnAnchoredSlideEasesOutAndCompletesOnItsEnd) {
    auto* rt = object->GetRectTransform();
    rt->SetAnchoredPosition({12, -960});
    world.Tick();
    Tweens::AnchorPosY(*rt, 0.0f, 1.0f).SetEase(engine::eEase::OutCirc);
    world.Frames(30);
    // OutCirc at half time is sqrt(1 - 0.5 * 0.5) = sqrt(0.75), about 0.866, which leaves some
    // 13.4% of the way, or y near -128.6.
    EXPECT_NEAR(rt->AnchoredPosition().y, -960.0f * (1.0f - std::sqrt(0.75f)), 0.5f);
    Tweens::Complete(*rt);
    // The x of 12 must survive, since the tween drives y alone.
    EXPECT_EQ(rt->AnchoredPosition(), (engine::Vector2{12, 0}));
}

TEST_F(UiTweenTest, CanvasGroupsAndSpriteRenderersFadeToo) {
    auto* group = object->AddComponent<engine::CanvasGroup>();
    auto* sprite = engine::CreateObject("star")->AddComponent<engine::SpriteRenderer>();
    sprite->SetColor(engine::Color::Yellow());
    world.Tick();
    Tweens::Fade(*group, 0.0f, 0.5f);
    Tweens::Fade(*sprite, 0.0f, 0.5f);
    world.Frames(30);
    EXPECT_EQ(group->Alpha(), 0.0f);
    EXPECT_EQ(sprite->Color(), engine::Color::Yellow().WithAlpha(0.0f));
}

TEST_F(UiTweenTest, WritesATextLetterByLetterAndCallsBackWhenItIsWhole) {
    auto* text = engine::CreateUIObject("desc")->AddComponent<engine::Text>();
    text->SetText("old");
    // Progress counts letters, not bytes: each Hangul syllable takes three bytes in UTF-8, and the
    // space and the full stop count as letters too.
    const std::string line = "블럭을 선택하세요.";  // 10 letters
    bool done = false;
    world.Tick();
    Tweens::Text(*text, line, 10 * 0.04f).OnComplete([&] { done = true; });
    // The old text is cleared as soon as the tween is made, before any frame has run.
    EXPECT_EQ(text->GetText(), "");
    world.Tick();
    EXPECT_EQ(text->GetText(), "");
    // Thirteen frames in all: 0.217 / 0.4 * 10 = 5.4, cut down to 5 letters, the space among them.
    world.Frames(12);  // 0.217 s: 5 letters
    EXPECT_EQ(text->GetText(), "블럭을 선");
    EXPECT_FALSE(done);
    // Frame 25 is at 0.417 s, just past the 0.4 s length, so the whole line is there.
    world.Frames(12);
    EXPECT_EQ(text->GetText(), line);
    EXPECT_TRUE(done);
}

// ---- shakes ----

struct ShakeCase {
    const char* name;
    float duration;
    float strength;
    int32_t vibrato;
    float randomness;
    bool snapping;
    bool fadeOut;
};

// Follows a shake frame by frame from a start that is not on whole numbers, so that both snapping
// and the return to the start can be told apart.
class ShakeTest : public TweenTest, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(ShakeTest, MovesWithinItsStrengthAndEndsExactlyWhereItStarted) {
    const ShakeCase& c = GetParam();
    // x and y are fractions, so a last value left rounded would miss the start. z is whole, so
    // snapping leaves it as it is and the z check holds in the snapped case too.
    const Vector3 start{3.25f, -7.5f, 2.0f};
    transform.SetLocalPosition(start);
    world.Tick();
    auto tween =
        Tweens::ShakePosition(transform, c.duration, c.strength, c.vibrato, c.randomness, c.snapping, c.fadeOut);
    float farthest = 0.0f;
    while (tween.IsActive()) {
        world.Tick();
        const Vector3 p = transform.LocalPosition();
        EXPECT_EQ(p.z, start.z);
        // The final step writes the resting value unrounded, so a whole x is expected only while
        // the shake still runs.
        if (c.snapping && tween.IsActive()) {
            EXPECT_EQ(p.x, std::round(p.x));
        }
        farthest = std::max(farthest, Vector3::Distance(p, start));
    }
    EXPECT_GT(farthest, 0.0f);
    // The path runs in straight lines between points no farther out than the strength, and
    // snapping adds at most half a unit per axis. The bound leaves room beyond both.
    EXPECT_LE(farthest, c.strength * 1.5f + 1.0f);
    // Exact, because the resting value is stored at the start and is adjusted only when something
    // else moves the object; offsets are never subtracted back out.
    EXPECT_EQ(transform.LocalPosition(), start);
}

// Vibrato times duration gives the number of path points: 15, 6, 10 and 5 here. With randomness 0
// the steady case turns by exactly 180 degrees each time, so it swings along one line.
INSTANTIATE_TEST_SUITE_P(Cases, ShakeTest,
                         ::testing::Values(ShakeCase{"ComboImage", 0.75f, 10.0f, 20, 90.0f, false, true},
                                           ShakeCase{"WrongPair", 0.2f, 15.0f, 30, 90.0f, false, true},
                                           ShakeCase{"Steady", 0.5f, 3.0f, 20, 0.0f, false, false},
                                           ShakeCase{"Snapped", 0.5f, 6.0f, 10, 180.0f, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second shake starts while the first is off by some a, so it takes start + a as its rest. If
// the first then ends, the second sees the value drop by a and takes that off its own rest, which
// brings it back to the start.
TEST_F(TweenTest, AShakeCompletedEarlyOrOverlappingAnotherStillEndsAtTheStart) {
    const Vector3 start{1, 2, 0};
    transform.SetLocalPosition(start);
    Tweens::ShakePosition(transform, 1.0f, 10.0f, 20);
    world.Frames(7);
    Tweens::ShakePosition(transform, 0.2f, 15.0f, 30);
    world.Frames(5);
    EXPECT_NE(transform.LocalPosition(), start);
    Tweens::Complete(transform);
    // Near and not equal, as the rests have been corrected by adding and subtracting floats.
    EXPECT_LT(Vector3::Distance(transform.LocalPosition(), start), 1e-4f);
}

TEST_F(TweenTest, AShakeKeepsAMoveMadeWhileItRuns) {
    transform.SetLocalPosition({0, 0, 0});
    auto shake = Tweens::ShakePosition(transform, 0.5f, 5.0f, 20);
    world.Frames(10);
    // Moves the object from outside, on top of the current offset. The next step finds a value it
    // didn't write and adds the difference of 100 to its rest.
    transform.SetLocalPosition(transform.LocalPosition() + Vector3{100, 0, 0});
    while (shake.IsActive()) world.Tick();
    EXPECT_NEAR(transform.LocalPosition().x, 100.0f, 1e-3f);
    EXPECT_NEAR(transform.LocalPosition().y, 0.0f, 1e-3f);
}

// Vibrato 10 over 0.2 s gives the shortest path there is, two points: one turn and the way back to
// rest.
TEST_F(TweenTest, AScaleShakeReturnsToTheScale) {
    transform.SetLocalScale({2, 2, 1});
    auto shake = Tweens::ShakeScale(transform, 0.2f, 0.5f, 10, 90.0f, true);
    world.Frames(3);
    EXPECT_NE(transform.LocalScale(), (Vector3{2, 2, 1}));
    while (shake.IsActive()) world.Tick();
    EXPECT_EQ(transform.LocalScale(), (Vector3{2, 2, 1}));
}

// Drivers of ended tweens are handed to the next tweens of their kind.
TEST_F(TweenTest, ATweenAfterAnEndedOneOfItsKindStartsFromItsOwnTargetAndValue) {
    engine::SceneObject* other = engine::CreateObject("other");
    transform.SetLocalPosition({0, 0, 0});
    other->GetTransform().SetLocalPosition({50, 60, 0});
    // A long strong shake cut short, then a short weak one on another object: the second must
    // follow its own path and leave the first object where it came to rest.
    Tweens::ShakePosition(transform, 2.0f, 40.0f, 5);
    // Cut off early, with a path of 10 points against the next shake's 9, so points or strength
    // left over from it would show.
    world.Frames(3);
    // Killing with completion puts the object back at its rest; a plain kill would leave it off
    // centre and fail the zero check in the loop.
    Tweens::Kill(transform, true);
    auto weak = Tweens::ShakePosition(other->GetTransform(), 0.3f, 2.0f, 30);
    while (weak.IsActive()) {
        world.Tick();
        // The weak shake's own strength is the limit. A path kept from the strong one could reach
        // up to 40.
        EXPECT_LE(Vector3::Distance(other->GetTransform().LocalPosition(), Vector3{50, 60, 0}), 2.0f + 1e-3f);
        EXPECT_EQ(transform.LocalPosition(), (Vector3{0, 0, 0}));
    }
    EXPECT_LT(Vector3::Distance(other->GetTransform().LocalPosition(), Vector3{50, 60, 0}), 1e-4f);

    transform.SetLocalScale({1, 1, 1});
    Tweens::Scale(transform, 5.0f, 0.1f);
    world.Frames(10);
    other->GetTransform().SetLocalScale({2, 2, 2});
    auto grow = Tweens::Scale(other->GetTransform(), 4.0f, 1.0f).SetEase(engine::eEase::Linear);
    world.Frames(30);
    // From its own start of 2 the middle is 3; a start of 1 kept from the tween before would give
    // 2.5.
    EXPECT_NEAR(other->GetTransform().LocalScale().x, 3.0f, 0.05f) << "halfway from its own start, 2";
    EXPECT_EQ(transform.LocalScale(), (Vector3{5, 5, 5}));
    grow.Complete();
}

// Both accessors hold a copy of the shared pointer. The count must fall back to 1 once the tween
// ends, even though its driver may be kept for later use.
TEST_F(TweenTest, AnEndedTweenLetsGoOfWhatItsAccessorsHeld) {
    auto held = std::make_shared<float>(0.0f);
    Tweens::To(
        object, [held] { return *held; }, [held](float v) { *held = v; }, 1.0f, 0.2f);
    EXPECT_GT(held.use_count(), 1);
    world.Frames(20);
    EXPECT_EQ(*held, 1.0f);
    EXPECT_EQ(held.use_count(), 1);
}

// ---- eases ----

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Relies on the eases being numbered from 0 without gaps and on InOutBounce being the last; a
    // curve added after it would not be tested.
    for (int32_t i = 0; i <= static_cast<int32_t>(engine::eEase::InOutBounce); ++i) {
        const auto ease = static_cast<engine::eEase>(i);
        EXPECT_EQ(engine::Ease::Evaluate(ease, 0.0f), 0.0f) << i;
        // Must be exactly 1, as ValueDriver sets the precise target only when progress equals 1.
        EXPECT_EQ(engine::Ease::Evaluate(ease, 1.0f), 1.0f) << i;
        // Progress outside 0 to 1 is held to the nearer end.
        EXPECT_EQ(engine::Ease::Evaluate(ease, -0.5f), 0.0f) << i;
        EXPECT_EQ(engine::Ease::Evaluate(ease, 1.5f), 1.0f) << i;
    }
}

TEST(EaseTest, MiddlesFollowTheirCurves) {
    using engine::eEase;
    using engine::Ease::Evaluate;
    EXPECT_FLOAT_EQ(Evaluate(eEase::Linear, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(Evaluate(eEase::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Evaluate(eEase::OutQuad, 0.5f), 0.75f);
    // 1 - 2^-5, mirrored by InExpo below with 2^-5.
    EXPECT_FLOAT_EQ(Evaluate(eEase::OutExpo, 0.5f), 0.96875f);
    EXPECT_FLOAT_EQ(Evaluate(eEase::InExpo, 0.5f), 0.03125f);
    EXPECT_FLOAT_EQ(Evaluate(eEase::OutBounce, 0.5f), 0.765625f);
    EXPECT_NEAR(Evaluate(eEase::InCirc, 0.5f), 1.0f - std::sqrt(0.75f), 1e-6f);
    EXPECT_NEAR(Evaluate(eEase::OutCirc, 0.5f), std::sqrt(0.75f), 1e-6f);
    // The Back curves leave the 0 to 1 range on purpose: OutBack overshoots its end and InBack
    // first draws back below its start.
    EXPECT_GT(Evaluate(eEase::OutBack, 0.8f), 1.0f);
    EXPECT_LT(Evaluate(eEase::InBack, 0.2f), 0.0f);
}

// ---- letter by letter ----

TEST_F(TweenTest, RevealsTextLetterByLetterKeepingTagsBalanced) {
    std::vector<std::string> shown;
    int done = 0;
    const std::string text = "가<color=#ff0>나다</color>라";
    world.Tick();
    Tweens::Text(
        object, [&](const std::string& s) { shown.push_back(s); }, text, 0.4f)
        .OnComplete([&] { ++done; });
    // Four letters over 24 frames make one every 6. The setter is called for the empty start and
    // then only when the letter count changes, so there are five strings and not one per frame.
    world.Frames(24);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(shown == (std::vector<std::string>{"<color=#ff0></color>", "가<color=#ff0></color>",
                                                   "가<color=#ff0>나</color>", "가<color=#ff0>나다</color>", text}));
}

TEST_F(TweenTest, PlainTextCountsAngleBracketsAsLetters) {
    std::string last;
    world.Tick();
    Tweens::Text(
        object, [&](const std::string& s) { last = s; }, "1 < 2", 1.0f, false);
    // 42 of 60 frames is 0.7 * 5 = 3.5, cut down to 3 letters: the digit, the space and the
    // bracket.
    world.Frames(42);
    EXPECT_EQ(last, "1 <");
    world.Frames(18);
    EXPECT_EQ(last, "1 < 2");
}

}  // namespace
