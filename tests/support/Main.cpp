// The main of every test program: each test starts from the process state of a fresh process,
// so a test binary passes run whole and in any order, not only one test per process.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/ProcessReset.h"
#include "engine/core/Ref.h"

namespace {

class HermeticTests final : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        if (!engine::Engine::HasCurrent()) engine::ProcessReset::RunAll();
    }

    // What a test leaves alive would be seen by the next one; it is named, and the run fails.
    void OnTestEnd(const testing::TestInfo& info) override {
        const std::string name = std::string(info.test_suite_name()) + "." + info.name();
        if (engine::Engine::HasCurrent()) {
            Leak(name, "an engine outlived the test");
            return;
        }
        if (const size_t live = engine::detail::RefRegistry::LiveCount(); live != 0)
            Leak(name, std::to_string(live) + " scene objects or components outlived the test");
        engine::ProcessReset::RunAll();
    }

    bool Leaked() const { return !_leaks.empty(); }
    void Report() const {
        for (const std::string& leak : _leaks) std::fprintf(stderr, "[  LEAKED  ] %s\n", leak.c_str());
    }

private:
    void Leak(const std::string& test, const std::string& what) { _leaks.push_back(test + ": " + what); }

    std::vector<std::string> _leaks;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    auto owned = std::make_unique<HermeticTests>();
    HermeticTests* hermetic = owned.get();
    testing::UnitTest::GetInstance()->listeners().Append(owned.release());  // gtest owns its listeners
    const int failed = RUN_ALL_TESTS();
    hermetic->Report();
    return failed != 0 || hermetic->Leaked() ? 1 : 0;
}
