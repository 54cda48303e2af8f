// The entity base: ids, transform shortcuts, movement and turning, calls by name, delayed calls
// and the event registrations it removes by itself.
#include "framework/periphery/KObject.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "framework/runtime/KEventHandler.h"
#include "tests/support/World.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using K7v::eEntityEventAutoRemove;
using K7v::KEventHandler;
using K7v::KObject;

// Exercises KObject through small entity classes whose method tables publish their methods by
// name. Each test runs in a new fixture with a world of its own, and Make puts an entity on a new
// scene object there. Delayed calls and the timed turn depend on world time, which the tests move
// on by hand with world.Tick and world.Advance. Callbacks add into local counters captured by
// reference, often with different weights, so that one total tells which of them ran.
class KTestEntity : public KObject {
public:
    int32_t Hits = 0;
    int32_t Add(int32_t a, int32_t b) const { return a + b; }
    void Hit() { ++Hits; }

private:
    // Private, yet callable by name, because the table below is written inside the class and may
    // take its address.
    std::string Secret(const std::string& who) { return "hello " + who; }
    K7V_METHOD_TABLE(KTestEntity, KObject) {
        methods.Add("Add", &KTestEntity::Add);
        methods.Add("Hit", &KTestEntity::Hit);
        methods.Add("Secret", &KTestEntity::Secret);
    }
};

// Inherits its base's methods without a table of its own, then one that adds and overrides.
class KPlainChild : public KTestEntity {};
class KLoudChild : public KTestEntity {
public:
    std::string Shout() { return "!"; }
    // Hides the base's Hit rather than overriding a virtual one; the table entry below is what
    // makes a call by name pick this one. It adds 10 so that the count tells the two apart.
    void Hit() { Hits += 10; }
    K7V_METHOD_TABLE(KLoudChild, KTestEntity) {
        methods.Add("Shout", &KLoudChild::Shout);
        methods.Add("Hit", &KLoudChild::Hit);
    }
};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class KObjectTest : public ::testing::Test {
protected:
    template <class T = KTestEntity>
    T* Make(const char* name = "entity", engine::SceneObject* parent = nullptr) {
        return engine::CreateObject(name, parent)->AddComponent<T>();
    }
    yktest::World world;
};

TEST_F(KObjectTest, ObjectsCreatedOneAfterTheOtherGetConsecutiveIds) {
    auto* a = Make();
    auto* b = Make();
    EXPECT_EQ(b->Guid(), a->Guid() + 1);
    EXPECT_EQ(a->EntityGuid(), a->Guid());
    b->SetEntityGuid(77);
    EXPECT_EQ(b->Guid(), 77);
    EXPECT_FALSE(a->IsEntity());
}

TEST_F(KObjectTest, LogTagDefaultsToTheClassNameAndNameAndLayerAreTheObjects) {
    auto* e = Make<KLoudChild>("hero");
    EXPECT_EQ(e->LogTag(), "KLoudChild");
    e->SetLogTag("Tagged");
    EXPECT_EQ(e->LogTag(), "Tagged");
    EXPECT_EQ(e->Name(), "hero");
    e->SetName("villain");
    e->SetLayer(5);
    EXPECT_EQ(e->Owner().Name(), "villain");
    EXPECT_EQ(e->Owner().Layer(), 5);
}

TEST_F(KObjectTest, RotationYReadsInZeroTo360AndWritesAPureVerticalTurn) {
    auto* e = Make();
    e->SetLocalRotation(Quaternion::Euler(0, -90, 0));
    EXPECT_NEAR(e->LocalRotationY(), 270.0f, 1e-3f);
    // The 30 and 10 degrees about the other axes are there to be lost: writing the vertical angle
    // must leave both at 0.
    e->SetLocalRotation(Quaternion::Euler(30, 45, 10));
    e->SetLocalRotationY(120.0f);
    ExpectNear(e->GetTransform().LocalEulerAngles(), {0, 120, 0}, 1e-3f);

    auto* child = Make("child", &e->Owner());
    // The parent already stands at 120, so a world angle of -30, read as 330, needs a local angle
    // of 330 - 120 = 210.
    child->SetRotationY(-30.0f);
    EXPECT_NEAR(child->RotationY(), 330.0f, 1e-3f);
    EXPECT_NEAR(child->LocalRotationY(), 210.0f, 1e-3f);
}

TEST_F(KObjectTest, DirectionsFollowTheTransform) {
    auto* e = Make();
    e->SetForwardDirection({1, 0, 1});
    ExpectNear(e->ForwardDirection(), Vector3{1, 0, 1}.Normalized());
    ExpectNear(e->RightDirection(), Vector3{1, 0, -1}.Normalized());
    ExpectNear(e->UpDirection(), {0, 1, 0});
    // The world forward seen from the object itself is always straight ahead, over its scale.
    e->GetTransform().SetLocalScale({1, 1, 2});
    ExpectNear(e->LocalForwardDirection(), {0, 0, 0.5f});

    auto* child = Make("child", &e->Owner());
    child->SetLocalForwardDirection({-1, 0, 0});
    ExpectNear(child->GetTransform().LocalRotation() * Vector3::Forward(), {-1, 0, 0});
    e->SetForwardDirection({0, 1, 0});
    ExpectNear(e->ForwardDirection(), {0, 1, 0});
}

TEST_F(KObjectTest, AngleFromForward) {
    auto* e = Make();
    e->SetRotationY(40.0f);
    struct Case {
        Vector3 Direction;
        float Degrees;
    };
    const Case cases[] = {
        {e->RightDirection(), 90.0f},
        {e->ForwardDirection(), 0.0f},
        {e->RightDirection() * -1.0f, -90.0f},
        {e->ForwardDirection() * -3.0f, 180.0f},
    };
    // Only sizes are compared, since straight behind may come out as 180 or -180; the sign is
    // checked for the right side below. The row scaled by -3 shows that length doesn't matter.
    for (const Case& c : cases)
        EXPECT_NEAR(std::fabs(e->GetAngleFromForward(c.Direction)), std::fabs(c.Degrees), 1e-3f);
    EXPECT_GT(e->GetAngleFromForward(e->RightDirection()), 0.0f);
}

TEST_F(KObjectTest, ArrivalTests) {
    struct Case {
        Vector3 Cur, Dest, Next;
        bool Arrived, ArrivedXZ;
    };
    // The rows fit one rule: a step has passed the target when the way left points against the way
    // there. In the third row (1, 0, 0) becomes (-0.5, 0, 0), so it has passed. In the last row
    // (1, 5, 0) becomes (0.5, -4, 0), and their dot product is 0.5 - 20 = -19.5, so it has passed
    // in space; on the ground 1 and 0.5 still point the same way.
    const Case cases[] = {
        {{0, 0, 0}, {0.05f, 0, 0}, {0.05f, 0, 0}, true, true},  // within the check distance
        {{0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}, false, false},     // still short of it
        {{0, 0, 0}, {1, 0, 0}, {1.5f, 0, 0}, true, true},       // the step passes it
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, false, false},        // landing exactly: angle 0
        {{0, 0, 0}, {0, 5, 0}, {0, 6, 0}, true, true},          // height only: XZ sees it as reached
        {{0, 0, 0}, {1, 5, 0}, {0.5f, 9, 0}, true, false},      // passes in height, not on the ground
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KObject::IsArriveDestination(c.Cur, c.Dest, c.Next), c.Arrived);
        EXPECT_EQ(KObject::IsArriveDestinationXZ(c.Cur, c.Dest, c.Next), c.ArrivedXZ);
    }
}

TEST_F(KObjectTest, MoveTowardsStepsAndLandsExactlyOnTheTarget) {
    auto* e = Make();
    const Vector3 target{3, 0, 4};
    EXPECT_FALSE(e->MoveTowards(target, 1.0f, true));
    // The target is 5 away, so a step of 1 covers a fifth of (3, 0, 4); the third argument also
    // turns the entity the way it moves.
    ExpectNear(e->LocalPosition(), {0.6f, 0, 0.8f});
    ExpectNear(e->ForwardDirection(), {0.6f, 0, 0.8f});
    // Counts the calls that return false, starting with the one above. The call that returns true
    // ends the loop uncounted, so 5 means that the sixth call reports the arrival; the limit of 10
    // keeps a failure from looping forever.
    int steps = 1;
    while (!e->MoveTowards(target, 1.0f) && steps < 10) ++steps;
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(e->LocalPosition(), target);

    EXPECT_TRUE(e->MoveTowards({3, 0, 14}, 100.0f)) << "a step longer than the distance arrives";
    EXPECT_EQ(e->LocalPosition(), (Vector3{3, 0, 14}));
}

TEST_F(KObjectTest, MoveTowardsXZArrivesOnTheGroundPlane) {
    auto* e = Make();
    // The ground distance of 0.01 settles the arrival although a step of 1 could not cover the
    // height of 7; the position then takes the whole target, height included.
    EXPECT_TRUE(e->MoveTowardsXZ({0.01f, 7, 0}, 1.0f)) << "only the height differs";
    EXPECT_EQ(e->LocalPosition(), (Vector3{0.01f, 7, 0}));
}

TEST_F(KObjectTest, TurningTowardsAndLookingAt) {
    auto* e = Make();
    auto* other = Make("other");
    other->SetPosition({0, 0, -5});
    e->LookAt(other);
    ExpectNear(e->ForwardDirection(), {0, 0, -1});

    e->LookAt(Vector3{1e-6f, 0, 0});  // too close to have a direction
    ExpectNear(e->ForwardDirection(), {0, 0, -1}, 1e-3f);
    e->LookAt(Vector3{0.05f, 0, 0});  // close, but a direction all the same
    ExpectNear(e->ForwardDirection(), {1, 0, 0}, 1e-3f);
    e->LookAt(other);
    ExpectNear(e->ForwardDirection(), {0, 0, -1}, 1e-3f);

    e->ResetTransform();
    // The target lies at 90 degrees on the ground, so a fraction of 0.5 turns from 0 to 45, and
    // the full fraction then goes the rest of the way.
    e->RotateTowards({10, 3, 0}, 0.5f);
    EXPECT_NEAR(e->LocalRotationY(), 45.0f, 1e-2f);
    e->RotateTowards({10, 3, 0}, 1.0f);
    EXPECT_NEAR(e->LocalRotationY(), 90.0f, 1e-2f);
    // Over 9 units away in space but 0.05 on the ground, which is what counts here; LookAt above
    // still accepted a distance of 0.05.
    e->RotateTowards(e->Position() + Vector3{0.05f, 9, 0}, 1.0f);  // too close on the ground
    EXPECT_NEAR(e->LocalRotationY(), 90.0f, 1e-2f);

    e->LookRotation(Quaternion::Euler(0, 180, 0), true);
    EXPECT_NEAR(e->RotationY(), 180.0f, 1e-2f);
}

TEST_F(KObjectTest, InterpolatedLookAtTurnsByFrameTimeTimesSpeed) {
    auto* e = Make();
    world.Tick(0.25);  // the frame time the turn reads
    // The turn covers 0.25 * 2 = 0.5 of the 90 degrees, so the tick has to come first to set the
    // frame time.
    e->LookAt(Vector3{10, 0, 0}, true, 2.0f);
    EXPECT_NEAR(e->RotationY(), 45.0f, 1e-2f);
}

TEST_F(KObjectTest, SetParentAndResetTransform) {
    auto* e = Make();
    auto* holder = engine::CreateObject("holder");
    holder->GetTransform().SetPosition({5, 0, 0});
    e->SetParent(holder);
    EXPECT_EQ(e->ParentTransform(), &holder->GetTransform());
    EXPECT_EQ(e->Position(), Vector3::Zero()) << "the world placement stays";
    e->GetTransform().SetLocalScale({2, 2, 2});
    e->SetLocalRotationY(30);
    // The local x was -5, to offset the holder, and goes to zero; passing false spares the scale,
    // while the default argument below resets it too.
    e->ResetTransform(false);
    EXPECT_EQ(e->LocalPosition(), Vector3::Zero());
    EXPECT_EQ(e->GetTransform().LocalScale(), (Vector3{2, 2, 2}));
    e->ResetTransform();
    EXPECT_EQ(e->GetTransform().LocalScale(), Vector3::One());
    e->SetParent(static_cast<engine::SceneObject*>(nullptr));
    EXPECT_EQ(e->ParentTransform(), nullptr);
}

TEST_F(KObjectTest, CallsByNameReachRegisteredMethodsOfTheClassAndItsBases) {
    auto* e = Make();
    EXPECT_EQ(std::any_cast<int32_t>(e->InvokeMethod("Add", {int32_t{2}, int32_t{3}})), 5);
    EXPECT_EQ(std::any_cast<std::string>(e->InvokeMethod("Secret", {std::string("pupil")})), "hello pupil");
    // A void method returns an empty value, just as an unknown name does; HasMethod or the side
    // effect tells the two apart.
    EXPECT_FALSE(e->InvokeMethod("Hit").has_value());
    EXPECT_EQ(e->Hits, 1);
    EXPECT_FALSE(e->InvokeMethod("Missing").has_value());
    EXPECT_FALSE(e->HasMethod("Missing"));
    EXPECT_EQ(std::any_cast<int32_t>(e->InvokeMethod(999, "Add", {int32_t{1}, int32_t{1}})), 2) << "the id is ignored";

    auto* plain = Make<KPlainChild>();
    EXPECT_TRUE(plain->HasMethod("Add"));
    auto* loud = Make<KLoudChild>();
    loud->InvokeMethod("Hit");
    EXPECT_EQ(loud->Hits, 10) << "the derived class's method wins";
    EXPECT_EQ(std::any_cast<std::string>(loud->InvokeMethod("Shout")), "!");
    EXPECT_FALSE(e->HasMethod("Shout"));
    EXPECT_EQ(loud->FindMethod("Add"), e->FindMethod("Add")) << "the base's method is shared";
}

TEST_F(KObjectTest, CallsByNameWithArgumentsThatDoNotFitRaise) {
    auto* e = Make();
    // An unknown name yields an empty value, but a known one with a missing argument or a string
    // in place of a number throws.
    EXPECT_THROW(e->InvokeMethod("Add", {int32_t{1}}), K7v::KMethodInvokeError);
    EXPECT_THROW(e->InvokeMethod("Add", {std::string("1"), int32_t{1}}), K7v::KMethodInvokeError);
    EXPECT_EQ(e->Hits, 0);
}

TEST_F(KObjectTest, DelayRunCallsBackAfterScaledTimeUnlessDisabledFirst) {
    auto* e = Make();
    int calls = 0;
    e->DelayRun(0.5f, [&] { ++calls; });
    world.Advance(0.4);
    EXPECT_EQ(calls, 0);
    world.Engine().SetTimeScale(0.0f);
    world.Advance(1.0);
    EXPECT_EQ(calls, 0) << "scaled time stands still";
    world.Engine().SetTimeScale(1.0f);
    // The 0.4 from before the pause plus 0.2 passes the 0.5 due; the second spent at time scale 0
    // added nothing.
    world.Advance(0.2);
    EXPECT_EQ(calls, 1);

    e->DelayRun(0.1f, [&] { ++calls; });
    e->Owner().SetActive(false);
    world.Advance(0.5);
    e->Owner().SetActive(true);
    // The time after re-enabling shows that the call was dropped, not merely held back while the
    // object was inactive.
    world.Advance(0.5);
    EXPECT_EQ(calls, 1) << "lost with the disable";

    e->DelayRun(0.1f, [&] { ++calls; });
    engine::Destroy(&e->Owner());
    world.Advance(0.5);
    EXPECT_EQ(calls, 1);
}

TEST_F(KObjectTest, DefaultRegistrationGoesAtTheFirstDisableAndStaysGone) {
    auto* e = Make();
    int heard = 0;
    e->RegisterEntityEvent("Ping", [&] { ++heard; });
    e->RegisterGlobalEvent("Tick", [&](int32_t n) { heard += n; });
    KEventHandler::ExecuteEvent(&e->Owner(), "Ping");
    KEventHandler::ExecuteEvent("Tick", int32_t{10});
    EXPECT_EQ(heard, 11);

    e->Owner().SetActive(false);
    e->Owner().SetActive(true);
    KEventHandler::ExecuteEvent(&e->Owner(), "Ping");
    KEventHandler::ExecuteEvent("Tick", int32_t{10});
    // Still 11, so neither handler came back with the re-enabling; Ping alone would give 12, Tick
    // alone 21.
    EXPECT_EQ(heard, 11);
}

TEST_F(KObjectTest, DestroyRegistrationSurvivesDisablesAndGoesOnDestroy) {
    auto* e = Make();
    int heard = 0;
    e->RegisterEntityEvent(
        "Ping", [&] { ++heard; }, eEntityEventAutoRemove::Destroy);
    e->RegisterEntityEvent(
        "Kept", [&] { heard += 100; }, eEntityEventAutoRemove::None);
    e->SetEnabled(false);
    e->SetEnabled(true);
    KEventHandler::ExecuteEvent(&e->Owner(), "Ping");
    EXPECT_EQ(heard, 1);
    // Taken first, because e is gone after DestroyImmediate while its owner stays and still serves
    // as the event's target.
    engine::SceneObject* owner = &e->Owner();
    engine::DestroyImmediate(e);
    KEventHandler::ExecuteEvent(owner, "Ping");
    KEventHandler::ExecuteEvent(owner, "Kept");
    EXPECT_EQ(heard, 101) << "only the None registration is left";
}

TEST_F(KObjectTest, GlobalDestroyRegistrationRemovesEveryHandlerOfThatName) {
    auto* a = Make("a");
    auto* b = Make("b");
    int heardA = 0, heardB = 0, heardOther = 0;
    a->RegisterGlobalEvent(
        "OnMainGameStart", [&] { ++heardA; }, eEntityEventAutoRemove::Destroy);
    b->RegisterGlobalEvent(
        "OnMainGameStart", [&] { ++heardB; }, eEntityEventAutoRemove::None);
    KEventHandler::RegisterEvent("OnMainGameStart", [&] { ++heardOther; });
    KEventHandler::ExecuteEvent("OnMainGameStart");
    a->Destroy();
    world.Tick();
    KEventHandler::ExecuteEvent("OnMainGameStart");
    // Each count stems from the first event. Destroying a removed its own handler, b's None
    // registration and the one no entity owns, since a global Destroy registration is taken out by
    // name.
    EXPECT_EQ(heardA, 1);
    EXPECT_EQ(heardB, 1);
    EXPECT_EQ(heardOther, 1);
}

}  // namespace
