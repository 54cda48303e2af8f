// A fault thrown by one component's hook is logged with its type and object path, and the frame
// goes on: the other components run, deferred destruction happens, the engine leaves the frame.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "tests/support/World.h"

namespace faults {

enum class eHook { Awake, OnEnable, Start, Update, LateUpdate, OnDisable, OnDestroy };

// Throws from one chosen hook, every time it is called.
class Thrower : public engine::Component {
public:
    explicit Thrower(eHook hook) : _hook(hook) {}

protected:
    void Awake() override { Fail(eHook::Awake); }
    void OnEnable() override { Fail(eHook::OnEnable); }
    void Start() override { Fail(eHook::Start); }
    void Update() override { Fail(eHook::Update); }
    void LateUpdate() override { Fail(eHook::LateUpdate); }
    void OnDisable() override { Fail(eHook::OnDisable); }
    void OnDestroy() override { Fail(eHook::OnDestroy); }

private:
    void Fail(eHook hook) const {
        if (hook == _hook) throw std::runtime_error("boom");
    }
    eHook _hook;
};

// Counts its own calls; it sits after the thrower, so it shows whether the pass went on.
class Witness : public engine::Component {
public:
    std::vector<std::string>* Calls = nullptr;

protected:
    void Start() override { Calls->push_back("Start"); }
    void Update() override { Calls->push_back("Update"); }
    void LateUpdate() override { Calls->push_back("LateUpdate"); }
    void OnDestroy() override { Calls->push_back("OnDestroy"); }
};

struct HookCase {
    eHook Hook;
    const char* Name;
};

class FrameFaultTest : public ::testing::TestWithParam<HookCase> {
protected:
    yktest::World world;
};

TEST_P(FrameFaultTest, TheFaultIsLoggedAndTheFrameGoesOn) {
    const HookCase& c = GetParam();
    auto* root = engine::CreateObject("Root");
    auto* child = engine::CreateObject("Child", root);
    child->AddComponent<Thrower>(c.Hook);
    std::vector<std::string> calls;
    auto* witness = engine::CreateObject("Witness")->AddComponent<Witness>();
    witness->Calls = &calls;

    world.Frames(2);
    EXPECT_FALSE(world.Engine().InFrame());
    EXPECT_EQ(calls, (std::vector<std::string>{"Start", "Update", "LateUpdate", "Update", "LateUpdate"}))
        << "the component after the faulty one runs in every pass";

    // Destruction during a frame still waits for its end and then happens, thrower included.
    engine::Ref<engine::SceneObject> rootRef(root);
    struct Destroyer : engine::Component {
        engine::Ref<engine::SceneObject> Target;
        void Update() override { engine::Destroy(Target.Get()); }
    };
    engine::CreateObject("Destroyer")->AddComponent<Destroyer>()->Target = rootRef;
    world.Frames(2);
    EXPECT_FALSE(rootRef) << "the object destroyed during a frame is gone at its end";
    EXPECT_FALSE(world.Engine().InFrame());

    const std::string line = std::string(c.Name) + " of faults::Thrower on Root/Child threw: boom";
    EXPECT_GE(world.Log().Count(engine::LogLevel::Error, line), 1u) << line;

    // Outside a frame a Destroy is immediate again.
    engine::Ref<Witness> witnessRef(witness);
    engine::Destroy(witness->GetSceneObject());
    EXPECT_FALSE(witnessRef);
    EXPECT_EQ(calls.back(), "OnDestroy");
}

INSTANTIATE_TEST_SUITE_P(EveryHook, FrameFaultTest,
                         ::testing::Values(HookCase{eHook::Awake, "Awake"}, HookCase{eHook::OnEnable, "OnEnable"},
                                           HookCase{eHook::Start, "Start"}, HookCase{eHook::Update, "Update"},
                                           HookCase{eHook::LateUpdate, "LateUpdate"},
                                           HookCase{eHook::OnDisable, "OnDisable"},
                                           HookCase{eHook::OnDestroy, "OnDestroy"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Destroys itself at once and then throws: the log cannot name it any more, and must not try.
class SelfDestroyingThrower : public engine::Component {
protected:
    void Update() override {
        engine::DestroyImmediate(this);
        throw 42;
    }
};

TEST(FrameFaults, AComponentThatDestroysItselfAndThrowsIsReportedWithoutIt) {
    yktest::World world;
    engine::CreateObject("Gone")->AddComponent<SelfDestroyingThrower>();
    world.Frames(2);
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error,
                                "Update of a component it destroyed threw: an exception that is not a std::exception"),
              1u);
    EXPECT_FALSE(world.Engine().InFrame());
}

// A throw that does not come from a component (posted work, a system) still leaves the frame.
TEST(FrameFaults, PostedWorkThatThrowsLeavesTheFrameRunning) {
    std::vector<std::string> calls;  // outlives the world, whose end destroys the witness
    yktest::World world;
    auto* witness = engine::CreateObject("Witness")->AddComponent<Witness>();
    witness->Calls = &calls;
    world.Engine().Post([] { throw std::logic_error("posted"); });
    world.Tick();
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "Posted work failed: posted"), 1u);
    EXPECT_EQ(calls, (std::vector<std::string>{"Start", "Update", "LateUpdate"}));
}

struct ThrowingSystem : engine::EngineSystem {
    bool Armed = true;
    void OnAnimate() override {
        if (std::exchange(Armed, false)) throw std::runtime_error("system");
    }
};

TEST(FrameFaults, ASystemThatThrowsDoesNotLeaveTheEngineInFrame) {
    yktest::World world;
    world.Engine().AddSystem<ThrowingSystem>();
    EXPECT_THROW(world.Tick(), std::runtime_error);
    EXPECT_FALSE(world.Engine().InFrame()) << "a later Destroy would otherwise wait for ever";
    engine::Ref<engine::SceneObject> object(engine::CreateObject("Later"));
    engine::Destroy(object.Get());
    EXPECT_FALSE(object);
}

}  // namespace faults
