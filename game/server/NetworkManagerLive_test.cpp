// The login against a live yolkara-school on 127.0.0.1 with a temporary database: the refusals
// and a second tap while the first request is under way.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "game/screens/PopupManager.h"
#include "game/server/NetworkManager.h"
#include "tests/support/World.h"

extern char** environ;

namespace K7v::Yolkara {
namespace {

const std::string School = std::string(YK_BINARY_DIR) + "/bin/yolkara-school";

std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// One service on a free port of 127.0.0.1; stopped by its pid, whatever the test did.
class LiveService : public ::testing::Test {
protected:
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() / ("yk-signin-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        database = (folder / "school.db").string();
        Shell(School + " --database " + database + " init 2>/dev/null");
        std::istringstream demo(Shell(School + " --database " + database + " demo 2>/dev/null"));
        for (std::string line; std::getline(demo, line);) {
            const size_t comma = line.find(',');
            const size_t second = line.find(',', comma + 1);
            if (comma != std::string::npos)
                passwords[line.substr(0, comma)] = line.substr(comma + 1, second - comma - 1);
        }
        ASSERT_TRUE(passwords.count("demo-new")) << "demo accounts";

        int err[2];
        ASSERT_EQ(pipe(err), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        std::vector<std::string> args{School, "--database", database, "serve", "--listen", "127.0.0.1:0"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid, School.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(err[1]);
        log = fdopen(err[0], "r");
        char line[1024];
        std::string url;
        const std::string listening = "listening on http://127.0.0.1:";
        while (url.empty() && fgets(line, sizeof line, log)) {
            const std::string text(line);
            if (const size_t at = text.find(listening); at != std::string::npos)
                url = text.substr(at + 13, text.find(' ', at + 13) - at - 13);
        }
        ASSERT_FALSE(url.empty()) << "the service did not start";
        NetworkManager::ResetSession();
        NetworkManager::Configure({url, "", ""});
        NetworkManager::Hooks.ShowLoginError = [this](const std::string& error) { errors.push_back(error); };
        NetworkManager::Hooks.HideLoginPanel = [this] { hidden = true; };
    }

    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (log) fclose(log);
        NetworkManager::ResetSession();
        NetworkManager::Configure({});
        NetworkManager::Hooks = {};
        NetworkManager::TypedCredentials = {};
        std::filesystem::remove_all(folder);
    }

    // The service's log once it has stopped.
    std::string stopAndReadLog() {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
        std::string out;
        char line[1024];
        while (fgets(line, sizeof line, log)) out += line;
        return out;
    }

    // Frames until `done` holds or the service has had ample time to answer.
    template <class F>
    void until(F done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            world.Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    void type(const std::string& id, const std::string& password) {
        NetworkManager::TypedCredentials = [id, password] { return std::pair{id, password}; };
    }

    static size_t count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    yktest::World world;
    std::filesystem::path folder;
    std::string database;
    std::map<std::string, std::string> passwords;
    pid_t pid = -1;
    FILE* log = nullptr;
    std::vector<std::string> errors;
    bool hidden = false;
};

TEST_F(LiveService, AWrongPasswordShowsTheRefusalAndAllowsAnotherTry) {
    type("demo-new", "wrong");
    NetworkManager::AndroidLogin(false);
    // The second tap while the first is under way sends nothing.
    NetworkManager::AndroidLogin(false);
    until([this] { return !errors.empty(); });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "아이디 또는 비밀번호가 맞지 않습니다.");
    EXPECT_FALSE(NetworkManager::isLoginning);
    EXPECT_EQ(NetworkManager::uuid, "");

    type("demo-new", passwords["demo-new"]);
    NetworkManager::AndroidLogin(false);
    until([this] { return hidden; });
    EXPECT_TRUE(hidden);
    EXPECT_EQ(NetworkManager::uuid.size(), 32u);
    const std::string serviceLog = stopAndReadLog();
    EXPECT_EQ(count(serviceLog, "login failed for demo-new"), 1u) << serviceLog;
    EXPECT_EQ(count(serviceLog, "login of demo-new"), 1u) << serviceLog;
}

TEST_F(LiveService, ASuspendedAccountGetsAPopupWhoseConfirmQuits) {
    Shell(School + " --database " + database + " suspend demo-star 2>&1");
    type("demo-star", passwords["demo-star"]);
    NetworkManager::AndroidLogin(false);
    PopupManager* popup = PopupManager::Instance();
    until([popup] { return static_cast<bool>(popup->confirm); });
    ASSERT_TRUE(popup->confirm);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(hidden);
    EXPECT_FALSE(world.Engine().QuitRequested());
    popup->ConfirmButton();
    EXPECT_TRUE(world.Engine().QuitRequested());
}

TEST_F(LiveService, TheGuestButtonSendsTheConfiguredAccountNotTheTypedOne) {
    const auto guest =
        std::find_if(passwords.begin(), passwords.end(), [](const auto& p) { return p.first.rfind("guest-", 0) == 0; });
    ASSERT_NE(guest, passwords.end());
    NetworkManager::Configure({NetworkManager::serverUrl, guest->first, guest->second});
    type("demo-new", "typed");
    NetworkManager::AndroidLogin(true);
    until([this] { return hidden || !errors.empty(); });
    EXPECT_TRUE(hidden);
    const std::string serviceLog = stopAndReadLog();
    EXPECT_EQ(count(serviceLog, "login of " + guest->first), 1u) << serviceLog;
    EXPECT_EQ(count(serviceLog, "demo-new"), 0u) << serviceLog;
}

}  // namespace
}  // namespace K7v::Yolkara
