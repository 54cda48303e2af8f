// The application's folders, quit notification and the shared random source.
#include "engine/core/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "tests/support/World.h"

namespace {

// The folder variables as they were before the test, put back after it: the environment is
// the process's, and later tests read it.
class ApplicationFolders : public ::testing::Test {
protected:
    void TearDown() override {
        for (const auto& [name, value] : _saved) {
            // A variable that was absent is removed again rather than set to an empty string,
            // which keeps the two states apart for later tests.
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

private:
    // The value is copied because a later setenv or unsetenv may invalidate the pointer getenv
    // returned.
    static std::optional<std::string> Get(const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    // This initialiser runs while the fixture is constructed, before the test body changes a
    // variable. The names are string literals, so keeping bare pointers to them is enough.
    std::vector<std::pair<const char*, std::optional<std::string>>> _saved = {
        {"XDG_DATA_HOME", Get("XDG_DATA_HOME")}, {"XDG_CONFIG_HOME", Get("XDG_CONFIG_HOME")}, {"HOME", Get("HOME")}};
};

TEST_F(ApplicationFolders, FollowTheXdgVariablesAndAreCreated) {
    engine::Application::SetName("yolkara");
    // The process id keeps test processes running at the same time out of each other's folders.
    const auto base = std::filesystem::temp_directory_path() / ("yk-app-" + std::to_string(::getpid()));
    ::setenv("XDG_DATA_HOME", (base / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
    EXPECT_EQ(engine::Application::DataPath(), base / "data" / "yolkara");
    EXPECT_EQ(engine::Application::ConfigPath(), base / "config" / "yolkara");
    // Nothing in the test makes this directory, so its presence shows that DataPath() did.
    EXPECT_TRUE(std::filesystem::is_directory(base / "data" / "yolkara"));
    std::filesystem::remove_all(base);
}

TEST_F(ApplicationFolders, FallBackToHome) {
    engine::Application::SetName("yolkara");
    const auto base = std::filesystem::temp_directory_path() / ("yk-home-" + std::to_string(::getpid()));
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", base.c_str(), 1);
    // With XDG_DATA_HOME unset, the path is built from HOME, the .local/share fallback and the
    // name.
    EXPECT_EQ(engine::Application::DataPath(), base / ".local/share/yolkara");
    std::filesystem::remove_all(base);
}

TEST(ApplicationName, IsWhatTheProgramHandsOverElseItsFileName) {
    // An empty name makes Name() look up the running executable, so the expected text has to match
    // the test binary's file name.
    engine::Application::SetName("");
    EXPECT_EQ(engine::Application::Name(), "engine_core_tests");
    engine::Application::SetName("some-game");
    EXPECT_EQ(engine::Application::Name(), "some-game");
    // Clears the name again, so that it does not carry over into later tests in this process.
    engine::Application::SetName("");
}

TEST(ApplicationQuit, NotifiesEveryComponentOnce) {
    yktest::World world;
    struct Listener : engine::Component {
        int Calls = 0;
        void OnApplicationQuit() override { ++Calls; }
    };
    auto* a = engine::CreateObject("a")->AddComponent<Listener>();
    auto* hidden = engine::CreateObject("b");
    auto* b = hidden->AddComponent<Listener>();
    // Inactive objects must hear of the quit too: RequestQuit() walks the engine's whole component
    // list without checking whether a component is active.
    hidden->SetActive(false);
    engine::Application::Quit();
    // The second request finds the engine's quit flag already set and returns before calling the
    // hooks, so each count stays at 1.
    engine::Application::Quit();
    EXPECT_TRUE(engine::Application::IsQuitting());
    EXPECT_TRUE(world.Engine().QuitRequested());
    EXPECT_EQ(a->Calls, 1);
    EXPECT_EQ(b->Calls, 1);
}

TEST(SharedRandom, SameSeedSameSequenceAndRangesHold) {
    engine::Random::InitState(77);
    std::vector<int32_t> first;
    for (int i = 0; i < 100; ++i) first.push_back(engine::Random::Range(0, 9));
    // Seeding again with the same value must restart the sequence, so the next hundred draws
    // repeat the first hundred.
    engine::Random::InitState(77);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(engine::Random::Range(0, 9), first[static_cast<size_t>(i)]);
    bool sawLow = false;
    bool sawHigh = false;
    // The integer range leaves out its upper bound, so Range(1, 10) gives 1 to 9. A thousand draws
    // make it very unlikely that either end is missed by chance.
    for (int i = 0; i < 1000; ++i) {
        const int32_t v = engine::Random::Range(1, 10);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 10);
        sawLow |= v == 1;
        sawHigh |= v == 9;
        const float f = engine::Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        // Unlike the integer form, the float form may return its upper bound.
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(engine::Random::Range(5, 5), 5);
    // An empty or reversed range gives back its first argument.
    EXPECT_EQ(engine::Random::Range(5, 2), 5);
}

}  // namespace
