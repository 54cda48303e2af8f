// The reset hook registry: hooks run on a reset, once per name, never under a live engine, and
// the state the engine itself keeps across scenes comes back as a fresh process has it.
#include "engine/core/ProcessReset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "tests/support/World.h"

namespace {

// Exercises the registry with hooks over these variables, then checks the engine's own hooks by
// dirtying its state and resetting it. Registered hooks can't be taken out again, so they run on
// later resets too and the variables they refer to must outlive each test.
int s_runs = 0;
int s_counter = 5;
std::string s_label = "start";

TEST(ProcessReset, HooksRunOnEveryResetAndANameRegisteredTwiceRunsOnce) {
    engine::ProcessReset::Register("test hook", [] { ++s_runs; });
    // Had this hook replaced or joined the first, the difference below would be 200 or 202 instead
    // of 2.
    engine::ProcessReset::Register("test hook", [] { s_runs += 100; });
    const int before = s_runs;
    engine::ProcessReset::RunAll();
    engine::ProcessReset::RunAll();
    EXPECT_EQ(s_runs - before, 2);
}

TEST(ProcessReset, InitialValuesComeBack) {
    // The values to restore are copied at this call, so it has to come before the assignments.
    engine::ProcessReset::RegisterInitial("test initial values", s_counter, s_label);
    s_counter = 9;
    s_label = "changed";
    engine::ProcessReset::RunAll();
    EXPECT_EQ(s_counter, 5);
    EXPECT_EQ(s_label, "start");
}

TEST(ProcessReset, IsRefusedWhileAnEngineExists) {
    yktest::World world;
    EXPECT_THROW(engine::ProcessReset::RunAll(), std::logic_error);
}

TEST(ProcessReset, TheEnginesOwnProcessStateStartsAfresh) {
    // The reset hook seeds with 0, so the first number drawn after seeding with 0 here is the one
    // expected later.
    engine::Random::InitState(0);
    const uint32_t fresh = engine::Random::NextUInt();
    {
        // The inner scope destroys the world before RunAll, which throws while an engine exists.
        yktest::World world;
        engine::CreateObject("left behind");
        engine::Application::Quit();
        engine::Random::InitState(99);
    }
    engine::ProcessReset::RunAll();
    EXPECT_FALSE(engine::Application::IsQuitting());
    EXPECT_EQ(engine::Random::NextUInt(), fresh);
    EXPECT_EQ(engine::detail::RefRegistry::LiveCount(), 0u);
    const auto names = engine::ProcessReset::Names();
    for (const char* name : {"engine::Application", "engine::Random", "engine::Ref slots", "engine::Log terminal"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

}  // namespace
