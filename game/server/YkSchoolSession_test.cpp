// The session's rules that need no service: the text check, the launch link's query, and the
// blocked window as the user information sets it, on a fixed clock.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "game/content/YkNetDataCenter.h"
#include "game/screens/PopupManager.h"
#include "game/screens/YkGuestProgress.h"
#include "game/server/DeepLinkManager.h"
#include "game/server/LogInPanel.h"
#include "game/server/NetworkManager.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// Drives the static entry points of the session code with literal texts, links and service
// answers, then checks results, log lines and the NetworkManager state left behind. That state is
// static and outlives a test, so the tests that depend on it reset it first. The BlockedWindow
// fixture replaces the session's clock with a field and signs in through the same answer handler
// as the service. The retry test differs: it sends real requests to a local port and moves game
// time by hand.
TEST(LogInPanelCheckString, EachRuleFailsOnItsOwnKindOfCharacter) {
    struct Case {
        const char* text;
        bool number, space, special, korean;
        bool passes;
        // The message expected in the log, held by address so the table follows a rewording; null
        // where the text passes and the log is not looked at.
        const std::string* rule;
    };
    // A flag set to true permits that kind of character. With the bounds 4 and 12, "abc" has 3
    // units and "abcdefghijklm" has 13, so both fail on length although everything is permitted.
    // The last row shows that accented Latin letters count neither as special nor as Korean.
    const Case cases[] = {
        {"abc", true, true, true, true, false, &LogInPanel::TooShortOrLong},
        {"abcdefghijklm", true, true, true, true, false, &LogInPanel::TooShortOrLong},
        {"abc def", true, false, true, true, false, &LogInPanel::HasSpace},
        {"abc def", true, true, true, true, true, nullptr},
        {"abc!", true, true, false, true, false, &LogInPanel::HasSpecial},
        {"abc_d", true, true, false, true, false, &LogInPanel::HasSpecial},
        {"abc1", false, true, true, true, false, &LogInPanel::HasDigit},
        {"abc1", true, true, true, true, true, nullptr},
        {"abc가", true, true, true, false, false, &LogInPanel::HasKorean},
        {"abc가", true, true, true, true, true, nullptr},
        // Four Hangul syllables are four 16-bit units, not twelve bytes.
        {"가나다라", true, true, false, true, true, nullptr},
        {"Ünïcödé", true, true, false, false, true, nullptr},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so a message logged for an earlier row cannot satisfy this one.
        yktest::LogCapture log;
        EXPECT_EQ(LogInPanel::CheckString(c.number, c.space, c.special, c.korean, c.text, 4, 12), c.passes) << c.text;
        if (c.rule) {
            EXPECT_TRUE(log.Contains(*c.rule)) << c.text;
        }
    }
}

// Hangul syllables count as letters, so the first text passes with its blanks and its digit, while
// in the last one the star alone makes the difference.
TEST(LogInPanelCheckString, SpecialCharactersAreNeitherLettersDigitsNorBlanks) {
    EXPECT_FALSE(LogInPanel::ContainsSpecialCharacter("pupil 3 한빛"));
    EXPECT_TRUE(LogInPanel::ContainsSpecialCharacter("_"));
    EXPECT_TRUE(LogInPanel::ContainsSpecialCharacter("a-b"));
    EXPECT_TRUE(LogInPanel::ContainsSpecialCharacter("별★"));
}

TEST(DeepLinkManagerQuery, ReadsTheDecodedValueOfAnAbsoluteAddress) {
    EXPECT_EQ(DeepLinkManager::GetQueryParameter("yolkara://launch?a=1&uuid=x%20y", "uuid"), "x y");
    // A plus sign decodes to a blank, and the fragment after # is not part of the value.
    EXPECT_EQ(DeepLinkManager::GetQueryParameter("https://school.example/p?uuid=k+1#top", "uuid"), "k 1");
    EXPECT_EQ(DeepLinkManager::GetQueryParameter("yolkara://launch?a=1", "uuid"), std::nullopt);
    EXPECT_EQ(DeepLinkManager::GetQueryParameter("yolkara://launch", "uuid"), std::nullopt);
    // A key that is present but empty gives an empty string, not nullopt. DeepLinkHandle depends
    // on the difference: nullopt keeps the session's key, an empty string overwrites it.
    EXPECT_EQ(DeepLinkManager::GetQueryParameter("yolkara://launch?uuid=", "uuid"), "");
}

TEST(DeepLinkManagerQuery, ARelativeAddressIsLoggedAndGivesNothing) {
    yktest::LogCapture log;
    // Without a scheme the address is relative, so the value is not returned even though uuid=x is
    // plainly in the text.
    EXPECT_EQ(DeepLinkManager::GetQueryParameter("launch?uuid=x", "uuid"), std::nullopt);
    EXPECT_TRUE(log.Contains("URL 파싱 중 오류 발생: "));
}

TEST(DeepLinkManagerQuery, NoValueKeepsTheKeyAndAnEmptyOneReplacesIt) {
    NetworkManager::ResetSession();
    DeepLinkManager::DeepLinkHandle("k1");
    DeepLinkManager::DeepLinkHandle(std::nullopt);
    EXPECT_EQ(NetworkManager::uuid, "k1");
    DeepLinkManager::HandleLaunchLink("yolkara://launch?uuid=k2");
    EXPECT_EQ(NetworkManager::uuid, "k2");
    DeepLinkManager::DeepLinkHandle("");
    EXPECT_EQ(NetworkManager::uuid, "");
}

// The window the user information sets, checked on a clock the test holds.
class BlockedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkManager::ResetSession();
        // The lambda reads the field at each call, so a test moves the session's clock by
        // assigning `now`, with nothing to install again.
        NetworkManager::LocalNow = [this] { return now; };
    }
    void TearDown() override {
        // The lambda holds a pointer to this fixture, which is destroyed after the test; left in
        // place, the next reading of the clock would go through a dangling pointer.
        NetworkManager::LocalNow = &YkLocalDateTime::Now;
        NetworkManager::ResetSession();
    }
    // Signs in at `now` with the window START-END (none when empty); no pupil number, so no
    // activity report goes out.
    void signIn(const std::string& start, const std::string& end) {
        // This piece closes the data object but leaves the outer one open, so the times land
        // beside data, not inside it, and the last brace is added on sending. For 22:00 and 06:00
        // the tail becomes ,"startTime":"22:00","endTime":"06:00"}.
        std::string answer = R"({"code":1,"data":{"uuid":"k","isGuest":false})";
        if (!start.empty()) answer += R"(,"startTime":")" + start + R"(","endTime":")" + end + "\"";
        NetworkManager::OnUserInfoAnswer(answer + "}");
    }
    // Moves the clock as well as asking, so `now` keeps the given time afterwards. A window with
    // either bound missing counts as not blocked, and testing both first keeps the optionals from
    // being dereferenced empty. The default day is that of the sign-in.
    bool blockedAt(int32_t hour, int32_t minute, int32_t second = 0, int32_t day = 24) {
        now = {2026, 12, day, hour, minute, second};
        return NetworkManager::shutDownStartDateTime && NetworkManager::shutDownEndDateTime &&
               NetworkManager::IsBlocked(*NetworkManager::shutDownStartDateTime, *NetworkManager::shutDownEndDateTime,
                                         now);
    }

    // Built before SetUp and destroyed after TearDown, so both session resets run while the world
    // exists.
    yktest::World world;
    YkLocalDateTime now{2026, 12, 24, 9, 0, 0};
};

TEST_F(BlockedWindow, OverMidnightBlocksFromTheStartOnAndUntilTheEndOfTheLoginDay) {
    // Sign-in happens at 09:00 on the 24th, and both bounds take that date. As the start is later
    // than the end, a time is blocked when it is at or after the start, or at or before the end:
    // 22:00:00 meets the first condition, 05:59 the second, and noon neither.
    signIn("22:00", "06:00");
    struct Case {
        int32_t hour, minute, second, day;
        bool blocked;
    } const cases[] = {
        {21, 59, 59, 24, false},
        {22, 0, 0, 24, true},
        {23, 59, 0, 24, true},
        {5, 59, 0, 24, true},
        {6, 0, 0, 24, true},
        {6, 0, 1, 24, false},
        {12, 0, 0, 24, false},
        // The dates stay those of the login day: the next morning is still after its start.
        {3, 0, 0, 25, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blockedAt(c.hour, c.minute, c.second, c.day), c.blocked) << c.hour << ":" << c.minute;
}

TEST_F(BlockedWindow, WithinADayBlocksBetweenStartAndEndInclusive) {
    signIn("12:00", "13:00");
    EXPECT_FALSE(blockedAt(11, 59, 59));
    EXPECT_TRUE(blockedAt(12, 0));
    EXPECT_TRUE(blockedAt(13, 0));
    // The end is the instant 13:00:00, not the whole minute, so one second later is free again.
    EXPECT_FALSE(blockedAt(13, 0, 1));
}

TEST_F(BlockedWindow, NoWindowNeverBlocksAndABrokenTimeIsLogged) {
    signIn("", "");
    EXPECT_TRUE(NetworkManager::isLogin);
    EXPECT_FALSE(blockedAt(12, 0));
    // Drops the first sign-in, so that isLogin below can only come from the second answer.
    NetworkManager::ResetSession();
    // An hour of 25 leaves the start unset and is logged, but the pupil is signed in all the same.
    signIn("25:00", "06:00");
    EXPECT_TRUE(NetworkManager::isLogin);
    EXPECT_FALSE(NetworkManager::shutDownStartDateTime);
    EXPECT_TRUE(world.Log().Contains("not written HH:mm"));
}

TEST_F(BlockedWindow, TheFrameCheckOpensThePopupWhoseConfirmQuits) {
    // Set before signing in, because the window takes its date from the clock at that moment;
    // 12:30 then lies inside it.
    now = {2026, 12, 24, 12, 30, 0};
    signIn("12:00", "13:00");
    // The result is dropped: the call is there so that a manager exists when the frames run.
    NetworkManager::Instance();
    world.Frames(2);
    EXPECT_TRUE(NetworkManager::BlockedShown);
    // Being blocked does not end the game by itself; the quit is requested once the popup is
    // confirmed.
    EXPECT_FALSE(world.Engine().QuitRequested());
    PopupManager::Instance()->ConfirmButton();
    EXPECT_TRUE(world.Engine().QuitRequested());
}

TEST_F(BlockedWindow, AnAnswerThatIsNotJsonIsLoggedAndChangesNothing) {
    NetworkManager::OnUserInfoAnswer("<html>502</html>");
    // This one parses and carries code 1, but data is an array with no uuid in it, so it gets past
    // the JSON check and stops at the missing session key.
    NetworkManager::OnLoginAnswer(R"({"code":1,"data":[]})");
    EXPECT_FALSE(NetworkManager::isLogin);
    EXPECT_EQ(NetworkManager::uuid, "");
    EXPECT_TRUE(world.Log().Contains("is not JSON"));
    EXPECT_TRUE(world.Log().Contains("no session key"));
}

// What the rank screen shows comes only from an answer that is a ranking; anything else is named
// in the log and the device's list stays.
TEST(NetworkManagerRank, OnlyARankingTheServiceGaveIsShown) {
    yktest::LogCapture log;
    const auto good = NetworkManager::OnRankAnswer(
        R"({"code":1,"data":{"ranks":[{"rank":1,"name":"박별님","score":1500}],"me":null}})");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->Ranks.size(), 1u);
    // A null `me` is accepted as a ranking without a row for the pupil, whereas a malformed `me`,
    // as in the last case below, voids the whole answer.
    EXPECT_FALSE(good->Me);
    struct Case {
        const char* answer;
        const char* logged;
    } const cases[] = {
        {R"({"code":-1,"error":"다시 로그인해 주세요."})", "was refused (-1): 다시 로그인해 주세요."},
        {"<html>", "is not JSON"},
        {R"({"code":1,"data":{}})", "no list of ranks"},
        {R"({"code":1,"data":{"ranks":[{"rank":"1","name":"a","score":1}]}})", "is not rank, name and score"},
        {R"({"code":1,"data":{"ranks":[{"rank":1,"name":"a","score":-5}]}})", "is not rank, name and score"},
        {R"({"code":1,"data":{"ranks":[],"me":{"rank":0}}})", "the pupil's row"},
    };
    for (const Case& c : cases) {
        // Two neighbouring cases expect the same message, so without clearing, the second would
        // pass on the first one's log line.
        log.Clear();
        EXPECT_FALSE(NetworkManager::OnRankAnswer(c.answer)) << c.answer;
        EXPECT_TRUE(log.Contains(c.logged)) << c.answer;
    }
}

// Retries wait the delay given them, in game time; without one they go at once.
TEST(NetworkManagerRetry, ARetryWaitsTheDelayItIsGiven) {
    yktest::World world;
    // A port nobody listens on: every attempt is refused at once.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which makes bind choose a free one; getsockname then writes that port
    // back into this structure in network byte order, hence the ntohs below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe);
    NetworkManager::Configure({"http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)), "", ""});
    std::vector<int32_t> asked;
    // Notes the error count handed over and answers one second. It refers to a local vector, so
    // the hook must be removed before the test returns.
    NetworkManager::RetryDelay = [&asked](int32_t errorCount) {
        asked.push_back(errorCount);
        return 1.0f;
    };
    bool gaveUp = false;
    NetworkManager::GameConnect("game/over", {}, {}, [&gaveUp](const std::string&) { gaveUp = true; });
    // Frames of no game time: answers are taken, scheduled retries wait.
    const auto settle = [&world] {
        // The limit of 2000 rounds, with a millisecond's sleep in each, turns a request that never
        // finishes into a failed expectation instead of a hang.
        for (int i = 0; i < 2000 && NetworkManager::RequestsInFlight > 0; ++i) {
            world.Tick(0.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Runs even when nothing was in flight, so a call gives at least one frame.
        world.Tick(0.0);
    };
    settle();
    EXPECT_EQ(NetworkManager::AttemptsSent, 1);
    EXPECT_EQ(asked, std::vector<int32_t>{1});
    // The first refusal scheduled a retry one second ahead: 0.9 falls short of it, and the 0.2
    // added later brings the total to 1.1, past the delay.
    world.Advance(0.9);
    settle();
    EXPECT_EQ(NetworkManager::AttemptsSent, 1) << "not before its second";
    world.Advance(0.2);
    settle();
    EXPECT_EQ(NetworkManager::AttemptsSent, 2);
    EXPECT_EQ(asked, (std::vector<int32_t>{1, 2}));

    // From here on retries need no game time. This matters because settle ticks by zero: with the
    // one-second delay kept, the remaining retries would not come due in the loop below.
    NetworkManager::RetryDelay = {};
    world.Advance(1.1);  // the third, asked for before
    for (int i = 0; i < 200 && !gaveUp; ++i) settle();
    EXPECT_TRUE(gaveUp);
    EXPECT_EQ(NetworkManager::AttemptsSent, 61) << "one attempt and 60 retries";
}

// A pupil resumed from the service finds open what they cleared there, whatever this device saw.
TEST_F(BlockedWindow, AResumedPupilsLastClearOpensEverySubStageUpToTheNext) {
    // The stage table and the device's own locks are in place before the answer arrives, so the
    // answer's effect is seen on top of them.
    YkNetDataCenter::InitDatas();
    YkGuestProgress::ApplyLocks();
    NetworkManager::OnUserInfoAnswer(
        R"({"code":1,"data":{"uuid":"k","isGuest":false},"lastGrade":4,"lastStage":2,"lastLevel":5})");
    const auto locked = [](int32_t grade, int32_t stage, int32_t level) {
        // Grade indexes the table directly, while stage and level count from one: 4-2-7 is read at
        // [4][1][6].
        return YkNetDataCenter::StageInfos[static_cast<size_t>(grade)][static_cast<size_t>(stage - 1)]
                                          [static_cast<size_t>(level - 1)]
                                              ->IsLock;
    };
    // With 4-2-5 as the last clear, the earlier stage 4-1 is open to its ninth sub-stage and 4-2
    // up to the sixth, the next to play. The seventh, the following stage and the neighbouring
    // grades stay locked.
    struct Case {
        int32_t grade, stage, level;
        bool locked;
    } const cases[] = {
        {4, 1, 9, false}, {4, 2, 1, false}, {4, 2, 5, false}, {4, 2, 6, false},
        {4, 2, 7, true},  {4, 3, 2, true},  {3, 1, 2, true},  {5, 2, 2, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(locked(c.grade, c.stage, c.level), c.locked) << c.grade << "-" << c.stage << "-" << c.level;

    // The ninth cleared opens nothing past the stage; a sub-stage out of range opens nothing.
    NetworkManager::ResetSession();
    NetworkManager::OnUserInfoAnswer(
        R"({"code":1,"data":{"uuid":"k","isGuest":false},"lastGrade":4,"lastStage":3,"lastLevel":9})");
    EXPECT_FALSE(locked(4, 3, 9));
    EXPECT_TRUE(locked(4, 4, 2));
    NetworkManager::ResetSession();
    // A level of 12 is not cut down to 9: if it were, 5-1-2 would be open here.
    NetworkManager::OnUserInfoAnswer(
        R"({"code":1,"data":{"uuid":"k","isGuest":false},"lastGrade":5,"lastStage":1,"lastLevel":12})");
    EXPECT_TRUE(locked(5, 1, 2));
    EXPECT_TRUE(world.Log().Contains("5-1-12 is not one of the game's"));
}

}  // namespace
}  // namespace K7v::Yolkara
