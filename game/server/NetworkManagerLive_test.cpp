// The school session against a live yolkara-school on 127.0.0.1 with a temporary database: the
// login's refusals and a second tap while the first request is under way, and progress that a
// service down at the clear still receives once it is back.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "engine/net/Json.h"
#include "game/screens/PopupManager.h"
#include "game/server/NetworkManager.h"
#include "game/server/YkReportOutbox.h"
#include "game/server/YkSchoolSession.h"
#include "game/stage/YkScene_MainGame.h"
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

        ASSERT_TRUE(start("127.0.0.1:0"));
        NetworkManager::ResetSession();
        NetworkManager::Configure({url, "", ""});
        port = url.substr(url.rfind(':') + 1);
        NetworkManager::Hooks.ShowLoginError = [this](const std::string& error) { errors.push_back(error); };
        NetworkManager::Hooks.HideLoginPanel = [this] { hidden = true; };
    }

    void TearDown() override {
        (void)stopAndReadLog();
        NetworkManager::ResetSession();
        NetworkManager::Configure({});
        NetworkManager::Hooks = {};
        NetworkManager::TypedCredentials = {};
        YkReportOutbox::Close();
        std::filesystem::remove_all(folder);
    }

    // Starts the service on `listen` and reads its address from its first lines into `url`.
    bool start(const std::string& listen) {
        int err[2];
        if (pipe(err) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        std::vector<std::string> args{School, "--database", database, "serve", "--listen", listen};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid, School.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(err[1]);
        if (spawned != 0) {
            close(err[0]);
            pid = -1;
            return false;
        }
        log = fdopen(err[0], "r");
        char line[1024];
        url.clear();
        const std::string listening = "listening on http://127.0.0.1:";
        while (url.empty() && fgets(line, sizeof line, log)) {
            const std::string text(line);
            if (const size_t at = text.find(listening); at != std::string::npos)
                url = text.substr(at + 13, text.find(' ', at + 13) - at - 13);
        }
        while (!url.empty() && (url.back() == '\n' || url.back() == '\r')) url.pop_back();
        return !url.empty();
    }

    // The service's log once it has stopped.
    std::string stopAndReadLog() {
        std::string out;
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        if (log) {
            char line[1024];
            while (fgets(line, sizeof line, log)) out += line;
            fclose(log);
            log = nullptr;
        }
        return out;
    }

    // Signs `login` in through the panel and asks for the user information, as the lobby's
    // start button does.
    void signIn(const std::string& login) {
        type(login, passwords[login]);
        NetworkManager::isLoginning = false;
        hidden = false;
        NetworkManager::AndroidLogin(false);
        until([this] { return hidden; });
        ASSERT_TRUE(hidden) << "signed in";
        NetworkManager::Login();
        until([] { return NetworkManager::isLogin; });
        ASSERT_TRUE(NetworkManager::isLogin);
        // The first activity report goes with the user information; it is let through first.
        until([] { return NetworkManager::AttemptsByPath["game/over"] > 0; });
        world.Advance(0.5);
    }

    // Sub-stages of grade 3's first stage the service has stored for `login`.
    int32_t storedClears(const std::string& login) {
        std::istringstream table(Shell(School + " --database " + database + " progress 데모초등학교 2>/dev/null"));
        std::string header;
        std::getline(table, header);
        std::istringstream heads(header);
        std::vector<std::string> columns;
        for (std::string word; heads >> word;) columns.push_back(word);
        const auto column = std::find(columns.begin(), columns.end(), "3-1");
        for (std::string line; std::getline(table, line);) {
            std::istringstream cells(line);
            std::vector<std::string> row;
            for (std::string cell; cells >> cell;) row.push_back(cell);
            if (row.size() < columns.size() || std::find(row.begin(), row.end(), login) == row.end()) continue;
            return column == columns.end() ? 0 : std::stoi(row[static_cast<size_t>(column - columns.begin())]);
        }
        return -1;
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
    std::string url;
    std::string port;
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

// The service goes down after the sign-in: the clear's report is tried 61 times, waits in the
// outbox file, and reaches the service with the first request that gets through once it is back.
TEST_F(LiveService, AReportTheServiceMissedWaitsInTheOutboxAndGoesWhenItIsBack) {
    const auto outbox = folder / "data" / YkReportOutbox::FileName;
    NetworkManager::OpenOutbox(outbox);
    signIn("demo-new");
    (void)stopAndReadLog();

    NetworkManager::StageClear(3, 1, 1, 1500, 3);
    ASSERT_TRUE(std::filesystem::exists(outbox)) << "written before the first attempt";
    until([] { return NetworkManager::AttemptsByPath["game/prog/save"] >= 61; });
    world.Advance(0.5);
    EXPECT_EQ(NetworkManager::AttemptsByPath["game/prog/save"], 61) << "one attempt and 60 retries";
    EXPECT_EQ(NetworkManager::PendingReports(), 1);
    std::string error;
    std::ifstream in(outbox);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto kept = YkReportOutbox::Decode(text, error);
    ASSERT_TRUE(kept) << error;
    ASSERT_EQ(kept->size(), 1u);
    EXPECT_EQ((*kept)[0].Level, 1);
    EXPECT_EQ((*kept)[0].Score, 1500);
    EXPECT_EQ(text.find(NetworkManager::uuid), std::string::npos) << "no session key on the disk";
    EXPECT_EQ(storedClears("demo-new"), 0);

    ASSERT_TRUE(start("127.0.0.1:" + port)) << "back on the same address";
    NetworkManager::QuitGame(false);
    until([] { return NetworkManager::PendingReports() == 0; });
    EXPECT_EQ(NetworkManager::PendingReports(), 0);
    EXPECT_FALSE(std::filesystem::exists(outbox)) << "answered, so taken out";
    EXPECT_EQ(storedClears("demo-new"), 1);
}

// Reports an earlier run left behind go out, oldest first, once their pupil is signed in again;
// the service's "last sub-stage" is then the one cleared last.
TEST_F(LiveService, ReportsLeftByAnEarlierRunGoOldestFirstAtTheNextSignIn) {
    const auto outbox = folder / "data" / YkReportOutbox::FileName;
    NetworkManager::OpenOutbox(outbox);
    signIn("demo-new");
    (void)stopAndReadLog();
    NetworkManager::StageClear(3, 1, 1, 1500, 3);
    NetworkManager::StageClear(3, 1, 2, 1400, 2);
    until([] { return NetworkManager::AttemptsByPath["game/prog/save"] >= 61; });
    world.Advance(0.5);
    EXPECT_EQ(NetworkManager::PendingReports(), 2) << "the second waits behind the first";

    // A new run: signed out, the outbox read back from its file.
    NetworkManager::ResetSession();
    YkReportOutbox::Close();
    EXPECT_EQ(NetworkManager::PendingReports(), 0);
    NetworkManager::OpenOutbox(outbox);
    EXPECT_EQ(NetworkManager::PendingReports(), 2);
    ASSERT_TRUE(start("127.0.0.1:" + port));
    signIn("demo-new");
    until([] { return NetworkManager::PendingReports() == 0; });
    EXPECT_EQ(NetworkManager::PendingReports(), 0);
    EXPECT_EQ(storedClears("demo-new"), 2);

    int32_t lastLevel = -1;
    NetworkManager::GameConnect(
        "game/userInfo", {{"gameNo", "12"}, {"uuid", NetworkManager::uuid}},
        [&lastLevel](const std::string& answer) { lastLevel = engine::Json::parse(answer).value("lastLevel", 0); });
    until([&lastLevel] { return lastLevel >= 0; });
    EXPECT_EQ(lastLevel, 2) << "the later clear arrived last";
}

// Another pupil's waiting report stays for that pupil: it would go with this one's key.
TEST_F(LiveService, AnotherPupilsWaitingReportStaysForThem) {
    const auto outbox = folder / "data" / YkReportOutbox::FileName;
    NetworkManager::OpenOutbox(outbox);
    signIn("demo-new");
    const std::string newPupil = NetworkManager::userNo;
    (void)stopAndReadLog();
    NetworkManager::StageClear(3, 1, 1, 1500, 3);
    until([] { return NetworkManager::AttemptsByPath["game/prog/save"] >= 61; });
    world.Advance(0.5);

    NetworkManager::ResetSession();
    ASSERT_TRUE(start("127.0.0.1:" + port));
    signIn("demo-star");
    world.Advance(1.0);
    EXPECT_EQ(NetworkManager::AttemptsByPath["game/prog/save"], 0);
    EXPECT_EQ(NetworkManager::PendingReports(), 1);
    ASSERT_EQ(YkReportOutbox::Reports().size(), 1u);
    EXPECT_EQ(YkReportOutbox::Reports()[0].UserNo, newPupil);
}

// The school closed from an hour ago to an hour on: the popup comes with the user information and
// confirming it quits.
TEST_F(LiveService, AWindowAroundNowBlocksTheGameAndConfirmingQuits) {
    const YkLocalDateTime now = YkLocalDateTime::Now();
    const auto at = [&now](int32_t minutes) {
        const int32_t m = ((now.Hour * 60 + now.Minute + minutes) % 1440 + 1440) % 1440;
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", m / 60, m % 60);
        return std::string(text);
    };
    Shell(School + " --database " + database + " set-window 데모초등학교 " + at(-60) + "-" + at(60) + " 2>&1");
    NetworkManager::Instance();
    signIn("demo-star");
    world.Frames(2);
    EXPECT_TRUE(NetworkManager::BlockedShown);
    PopupManager* popup = PopupManager::Instance();
    ASSERT_TRUE(popup->confirm);
    EXPECT_FALSE(world.Engine().QuitRequested());
    popup->ConfirmButton();
    EXPECT_TRUE(world.Engine().QuitRequested());
}

// A launch link whose key the service does not know: its refusal comes up, and confirming quits.
TEST_F(LiveService, AnUnknownSessionKeyIsRefusedWithAPopupThatQuits) {
    NetworkManager::uuid = std::string(32, 'a');
    NetworkManager::Login();
    PopupManager* popup = PopupManager::Instance();
    until([popup] { return static_cast<bool>(popup->confirm); });
    ASSERT_TRUE(popup->confirm);
    EXPECT_FALSE(NetworkManager::isLogin);
    EXPECT_FALSE(NetworkManager::BlockedShown);
    popup->ConfirmButton();
    EXPECT_TRUE(world.Engine().QuitRequested());
}

// The rank screen's question, as the school session wires it, answered by the service: the class
// of the demo school, the pupil's own row among them.
TEST_F(LiveService, TheRankScreenAsksTheServiceForTheClassRankingOfASignedInPupil) {
    EXPECT_FALSE(NetworkManager::RequestRank(3, 1, 1, {})) << "nobody signed in: nothing asked";
    signIn("demo-star");
    InstallSchoolSession();
    ASSERT_TRUE(YkScene_Rank::ClassRanking);
    std::optional<YkScene_Rank::NClassRanking> ranking;
    EXPECT_TRUE(YkScene_Rank::ClassRanking(3, 1, 3, [&ranking](const YkScene_Rank::NClassRanking& r) { ranking = r; }));
    until([&ranking] { return ranking.has_value(); });
    ASSERT_TRUE(ranking);
    ASSERT_EQ(ranking->Ranks.size(), 1u);
    EXPECT_EQ(ranking->Ranks[0].Rank, 1);
    EXPECT_EQ(ranking->Ranks[0].Name, "박별님");
    EXPECT_EQ(ranking->Ranks[0].Score, 1500);
    ASSERT_TRUE(ranking->Me);
    EXPECT_EQ(ranking->Me->Score, 1500);

    ranking.reset();
    EXPECT_TRUE(
        NetworkManager::RequestRank(3, 1, 9, [&ranking](const YkScene_Rank::NClassRanking& r) { ranking = r; }));
    until([&ranking] { return ranking.has_value(); });
    ASSERT_TRUE(ranking);
    EXPECT_TRUE(ranking->Ranks.empty()) << "nobody has cleared 3-1-9";
    EXPECT_FALSE(ranking->Me);
    YkScene_MainGame::OnSubStageCleared = nullptr;
}

}  // namespace
}  // namespace K7v::Yolkara
