// The game's requests against a real store, on a hand-driven clock.
#include "school/api/GameApi.h"

#include <gtest/gtest.h>

#include "school/store/TestDatabases.h"

namespace school {
namespace {

using nlohmann::json;

// Drives the game's requests through GameApi::Handle and checks both the JSON answers and what the
// store holds afterwards. The fixture gives each test a migrated SQLite database with one school,
// classes 3-1 and 3-2, and four pupils: kim and lee share class 3-1, park sits in 3-2, and guest
// has no class. A test usually signs in first and passes the returned key to later requests.
// Session, throttle and activity times come from the manual clock, so tests move time on by whole
// seconds instead of waiting.
class GameApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        _store = OpenStore(_database.Url(), true);
        _store->Migrate();
        _schoolId = _store->AddSchool("한빛초등학교", BlockedWindow{"22:00", "06:00"});
        _store->AddClass(SchoolClass{0, _schoolId, 3, 1, "김선생"});
        _store->AddClass(SchoolClass{0, _schoolId, 3, 2, "이선생"});
        _kim = AddPupil("kim", "김하늘", 3, 1, 1);
        _lee = AddPupil("lee", "이바다", 3, 1, 2);
        _park = AddPupil("park", "박구름", 3, 2, 1);
        _guest = AddPupil("guest", "게스트", 0, 0, 0, true);
        _api = std::make_unique<GameApi>(*_store, _hasher, _clock);
    }

    // The password is derived from the login ("kim" gets "kim-pw"), and SignIn depends on the same
    // rule. The returned id is what the game later sends as userNo.
    int64_t AddPupil(const std::string& login, const std::string& name, int32_t grade, int32_t classNo, int32_t number,
                     bool guest = false) {
        Pupil pupil;
        pupil.SchoolId = _schoolId;
        pupil.LoginId = login;
        pupil.PasswordHash = _hasher.Hash(login + "-pw");
        pupil.Name = name;
        pupil.Grade = grade;
        pupil.ClassNo = classNo;
        pupil.Number = number;
        pupil.IsGuest = guest;
        return _store->AddPupil(pupil);
    }

    // All requests sent through here share one client address, so the throttle sees them as coming
    // from a single machine.
    json Post(const std::string& path, Form form) { return _api->Handle(path, form, "127.0.0.1"); }

    std::string SignIn(const std::string& login) {
        const json answer = Post("game/login", {{"gameNo", "12"}, {"loginId", login}, {"loginPw", login + "-pw"}});
        EXPECT_EQ(answer["code"], 1) << answer.dump();
        return answer["data"]["uuid"].get<std::string>();
    }

    // Builds a complete valid report. Because map::merge leaves keys that already exist untouched,
    // extra can add score or stars but cannot replace a field set here; tests that need a broken
    // field build their own form.
    json Save(int64_t userNo, const std::string& key, int grade, int stage, int level, Form extra = {}) {
        Form form{{"userNo", std::to_string(userNo)}, {"gameNo", "12"},
                  {"grade", std::to_string(grade)},   {"stageNum", std::to_string(stage)},
                  {"level", std::to_string(level)},   {"uuid", key}};
        form.merge(extra);
        return Post("game/prog/save", form);
    }

    json Rank(const std::string& key, int grade, int stage, int level) {
        return Post("game/rank", {{"gameNo", "12"},
                                  {"uuid", key},
                                  {"grade", std::to_string(grade)},
                                  {"stageNum", std::to_string(stage)},
                                  {"level", std::to_string(level)}});
    }

    // Members are destroyed in reverse order, so the API goes first, then the clock and hasher it
    // refers to, then the store, and the database last. Keep this order when adding members.
    testing::TestDatabase _database{testing::eBackend::Sqlite};
    std::unique_ptr<Store> _store;
    // Hashing at the minimum cost keeps the tests quick: every pupil added costs one hash, and the
    // long rank test adds 105.
    PasswordHasher _hasher{PasswordCost::TestOnlyMinimum()};
    ManualClock _clock;
    std::unique_ptr<GameApi> _api;
    int64_t _schoolId = 0, _kim = 0, _lee = 0, _park = 0, _guest = 0;
};

// Follows one key from login to userInfo. The last position is 0, 0, 0 because nothing has been
// reported yet.
TEST_F(GameApiTest, ALoginLeadsToTheUserInformationWithTheBlockedWindow) {
    const std::string key = SignIn("kim");
    EXPECT_EQ(key.size(), 32u);
    const json info = Post("game/userInfo", {{"gameNo", "12"}, {"uuid", key}});
    EXPECT_EQ(info["code"], 1);
    EXPECT_EQ(info["data"]["userNo"], std::to_string(_kim));
    EXPECT_EQ(info["data"]["uuid"], key);
    EXPECT_EQ(info["data"]["isGuest"], false);
    EXPECT_EQ(info["startTime"], "22:00");
    EXPECT_EQ(info["endTime"], "06:00");
    EXPECT_EQ(info["lastGrade"], 0);
    EXPECT_EQ(info["lastStage"], 0);
    EXPECT_EQ(info["lastLevel"], 0);

    // Clearing the window takes effect for the session already open, and the two fields disappear
    // from the answer rather than turning up empty.
    _store->SetSchoolWindow(_schoolId, std::nullopt);
    const json open = Post("game/userInfo", {{"gameNo", "12"}, {"uuid", key}});
    EXPECT_FALSE(open.contains("startTime"));
    EXPECT_FALSE(open.contains("endTime"));
}

// kim and park differ in class but not in school, so a window set on class 3-1 must change kim's
// answer and leave park's at the school's 22:00-06:00.
TEST_F(GameApiTest, AClassWindowStandsInForTheSchoolsOnlyForThatClass) {
    const auto classOne = _store->FindClass(_schoolId, 3, 1);
    ASSERT_TRUE(classOne);
    _store->SetClassWindow(classOne->Id, BlockedWindow{"12:00", "13:00"});
    // Signs in afresh on each call and joins the two times. An omitted window would give just "-",
    // which matches none of the expected values.
    const auto window = [&](const std::string& login) {
        const json info = Post("game/userInfo", {{"gameNo", "12"}, {"uuid", SignIn(login)}});
        return info.value("startTime", "") + "-" + info.value("endTime", "");
    };
    EXPECT_EQ(window("kim"), "12:00-13:00");
    EXPECT_EQ(window("park"), "22:00-06:00");

    // Removing the class window brings the school's back, so the class setting covers the school's
    // without overwriting it.
    _store->SetClassWindow(classOne->Id, std::nullopt);
    EXPECT_EQ(window("kim"), "22:00-06:00");
}

// A wrong password and an unknown id must carry the same text, so the answer does not tell which
// ids exist. The other rows check that the text names the missing field or the kind of mistake.
TEST_F(GameApiTest, RefusalsCarryTheirCodeAndAKoreanText) {
    struct Case {
        const char* What;
        Form TheForm;
        int Code;
        const char* Error;
    };
    // The Error column is a fragment to look for, not the full sentence. "12a" shows that a number
    // with trailing letters is refused instead of being read as 12.
    const std::vector<Case> cases = {
        {"wrong password", {{"gameNo", "12"}, {"loginId", "kim"}, {"loginPw", "nope"}}, -1, "아이디 또는 비밀번호"},
        {"unknown id", {{"gameNo", "12"}, {"loginId", "nobody"}, {"loginPw", "x"}}, -1, "아이디 또는 비밀번호"},
        {"no password", {{"gameNo", "12"}, {"loginId", "kim"}}, -1, "loginPw"},
        {"no game", {{"loginId", "kim"}, {"loginPw", "kim-pw"}}, -1, "gameNo"},
        {"game not a number", {{"gameNo", "12a"}, {"loginId", "kim"}, {"loginPw", "kim-pw"}}, -1, "숫자"},
        {"another game", {{"gameNo", "13"}, {"loginId", "kim"}, {"loginPw", "kim-pw"}}, -1, "게임"},
    };
    for (const Case& c : cases) {
        const json answer = Post("game/login", c.TheForm);
        EXPECT_EQ(answer["code"], c.Code) << c.What;
        // value() supplies an empty text when there is no error field, so a wrongly accepted login
        // fails the check with its row's name instead of throwing.
        EXPECT_NE(answer.value("error", "").find(c.Error), std::string::npos) << c.What << ": " << answer.dump();
    }
}

// The cases cover text, an empty value, a fraction, a leading space and numbers outside the range,
// such as level 10, grade 2 and stars 4. The score 99999999999 is also beyond a 32-bit integer,
// whose maximum is 2147483647.
TEST_F(GameApiTest, MalformedNumbersInAReportAreRefusedByName) {
    const std::string key = SignIn("kim");
    const std::vector<std::pair<Form, std::string>> cases = {
        {{{"grade", "three"}}, "grade"},       {{{"grade", ""}}, "grade"},   {{{"stageNum", "1.5"}}, "stageNum"},
        {{{"level", " 3"}}, "level"},          {{{"level", "10"}}, "level"}, {{{"grade", "2"}}, "grade"},
        {{{"userNo", "x"}}, "userNo"},         {{{"score", "-1"}}, "score"}, {{{"stars", "4"}}, "stars"},
        {{{"score", "99999999999"}}, "score"},
    };
    for (const auto& [fields, name] : cases) {
        Form form{{"userNo", std::to_string(_kim)},
                  {"gameNo", "12"},
                  {"grade", "3"},
                  {"stageNum", "1"},
                  {"level", "1"},
                  {"uuid", key}};
        // Starts from a valid report and overwrites a single field, so the refusal can come from
        // that field alone and must name it.
        for (const auto& [field, value] : fields) form[field] = value;
        const json answer = Post("game/prog/save", form);
        EXPECT_EQ(answer["code"], -1) << name;
        EXPECT_NE(answer.value("error", "").find(name), std::string::npos) << answer.dump();
    }
    // A refusal must come before any write: after ten bad reports kim still has no clears.
    EXPECT_TRUE(_store->Clears(_kim).empty());
}

// Tries another pupil's key, an empty key, a key of the right length that was never issued, and no
// key field. The final report with kim's own key succeeds, which shows the earlier ones failed
// because of the key and not the form.
TEST_F(GameApiTest, AReportNeedsTheSessionOfThatPupil) {
    const std::string kimKey = SignIn("kim");
    const std::string leeKey = SignIn("lee");
    EXPECT_EQ(Save(_kim, leeKey, 3, 1, 1)["code"], -1) << "lee's key cannot write kim's progress";
    EXPECT_EQ(Save(_kim, "", 3, 1, 1)["code"], -1);
    EXPECT_EQ(Save(_kim, std::string(32, 'a'), 3, 1, 1)["code"], -1);
    Form noKey{{"userNo", std::to_string(_kim)}, {"gameNo", "12"}, {"grade", "3"}, {"stageNum", "1"}, {"level", "1"}};
    EXPECT_EQ(Post("game/prog/save", noKey)["code"], -1);
    EXPECT_TRUE(_store->Clears(_kim).empty());
    EXPECT_EQ(Save(_kim, kimKey, 3, 1, 1)["code"], 1);
    EXPECT_EQ(_store->Clears(_kim).size(), 1u);
}

// Three identical reports leave one clear. The later report for level 4 adds a second, and
// although level 5 is further on, userInfo resumes at 4 because the last report counts, not the
// highest.
TEST_F(GameApiTest, ProgressIsStoredOnceAndResumedFromTheLastReport) {
    const std::string key = SignIn("kim");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Save(_kim, key, 4, 2, 5, {{"score", "1500"}, {"stars", "2"}})["code"], 1);
    EXPECT_EQ(Save(_kim, key, 4, 2, 4)["code"], 1);
    const auto clears = _store->Clears(_kim);
    ASSERT_EQ(clears.size(), 2u);
    // The 1500 was sent for level 5 only, so finding it at index 1 shows that the clears are not
    // listed in the order they were reported.
    EXPECT_EQ(clears[1].BestScore, 1500);
    const json info = Post("game/userInfo", {{"gameNo", "12"}, {"uuid", key}});
    EXPECT_EQ(info["lastGrade"], 4);
    EXPECT_EQ(info["lastStage"], 2);
    EXPECT_EQ(info["lastLevel"], 4);
}

// A guest's reports are answered with code 1 so the game carries on normally, but the store keeps
// neither clears nor minutes, and the rank list is empty.
TEST_F(GameApiTest, AGuestSignsInButSavesNothing) {
    const std::string key = SignIn("guest");
    const json info = Post("game/userInfo", {{"gameNo", "12"}, {"uuid", key}});
    EXPECT_EQ(info["data"]["isGuest"], true);
    const json saved = Save(_guest, key, 3, 1, 1, {{"score", "100"}});
    EXPECT_EQ(saved["code"], 1);
    EXPECT_EQ(saved["data"]["saved"], false);
    EXPECT_TRUE(_store->Clears(_guest).empty());
    EXPECT_EQ(Post("game/over", {{"userNo", std::to_string(_guest)}, {"gameNo", "12"}, {"uuid", key}})["code"], 1);
    // The date range spans a century so that the result does not depend on which day the activity
    // would be booked.
    EXPECT_EQ(_store->Minutes(_guest, "2000-01-01", "2100-01-01"), 0);
    EXPECT_EQ(Rank(key, 3, 1, 1)["data"]["ranks"].size(), 0u);
}

// The default idle limit is 7200 seconds. Five requests 3600 seconds apart reach 18000 in all, so
// the session survives only if each request renews it.
TEST_F(GameApiTest, SessionsExpireWhenIdleAndLiveOnWhileUsed) {
    const std::string key = SignIn("kim");
    const Form info{{"gameNo", "12"}, {"uuid", key}};
    for (int i = 0; i < 5; ++i) {
        _clock.Advance(3600);  // an hour between requests, five hours in all
        ASSERT_EQ(Post("game/userInfo", info)["code"], 1) << i;
    }
    // Exactly 7200 idle seconds already count as expired. The refused request must not renew the
    // session either, which the second attempt checks.
    _clock.Advance(2 * 3600);
    const json expired = Post("game/userInfo", info);
    EXPECT_EQ(expired["code"], -1);
    EXPECT_NE(expired["error"].get<std::string>().find("만료"), std::string::npos);
    EXPECT_EQ(Post("game/userInfo", info)["code"], -1) << "an expired session stays gone";
    const std::string fresh = SignIn("kim");
    EXPECT_NE(fresh, key);
    EXPECT_EQ(Post("game/userInfo", {{"gameNo", "12"}, {"uuid", fresh}})["code"], 1);
}

// A wrong password for a suspended pupil still gets -1, so the suspension shows only to someone
// who knows the password. A key issued before the suspension gets -2 on its next request.
TEST_F(GameApiTest, SuspensionRefusesWithMinusTwoOnlyAfterTheRightPassword) {
    const std::string key = SignIn("kim");
    _store->SetPupilSuspended(_kim, true);
    const json login = Post("game/login", {{"gameNo", "12"}, {"loginId", "kim"}, {"loginPw", "kim-pw"}});
    EXPECT_EQ(login["code"], -2);
    EXPECT_NE(login["error"].get<std::string>().find("계정"), std::string::npos);
    EXPECT_EQ(Post("game/login", {{"gameNo", "12"}, {"loginId", "kim"}, {"loginPw", "bad"}})["code"], -1);
    EXPECT_EQ(Post("game/userInfo", {{"gameNo", "12"}, {"uuid", key}})["code"], -2) << "an open session too";

    // lee's own account is not suspended, so the refusal has to come from the school, and its text
    // must say so.
    _store->SetSchoolSuspended(_schoolId, true);
    const json school = Post("game/login", {{"gameNo", "12"}, {"loginId", "lee"}, {"loginPw", "lee-pw"}});
    EXPECT_EQ(school["code"], -2);
    EXPECT_NE(school["error"].get<std::string>().find("학교"), std::string::npos);
}

// Two services on one database (behind one address, say), each with its sessions in memory.
TEST_F(GameApiTest, ASecondServiceOnTheSameDatabaseIsSeenAtOnce) {
    // A separate store object on the same database stands for the second process; whatever the two
    // services share must pass through the database.
    auto otherStore = OpenStore(_database.Url(), false);
    GameApi other(*otherStore, _hasher, _clock);
    const std::string key = SignIn("kim");
    const Form info{{"gameNo", "12"}, {"uuid", key}};
    ASSERT_EQ(Post("game/userInfo", info)["code"], 1);

    // A session kept alive through either service lives on in both.
    for (int i = 0; i < 4; ++i) {
        // The services take turns, so each one sees a request just every 7200 seconds, which is
        // the idle limit. Relying on its own record of use, either would drop the session; it
        // lives on because each counts the other's requests.
        _clock.Advance(3600);
        GameApi& api = i % 2 == 0 ? other : *_api;
        ASSERT_EQ(api.Handle("game/userInfo", info, "127.0.0.1")["code"], 1) << i;
    }
    // A report taken by the other one is where this one resumes.
    Form save{{"userNo", std::to_string(_kim)},
              {"gameNo", "12"},
              {"grade", "5"},
              {"stageNum", "3"},
              {"level", "8"},
              {"uuid", key}};
    ASSERT_EQ(other.Handle("game/prog/save", save, "127.0.0.1")["code"], 1);
    const json resumed = Post("game/userInfo", info);
    EXPECT_EQ(resumed["lastGrade"], 5);
    EXPECT_EQ(resumed["lastLevel"], 8);
    // The admin command's suspension and signing out, from a third process, at once.
    otherStore->SetPupilSuspended(_kim, true);
    EXPECT_EQ(Post("game/userInfo", info)["code"], -2);
    otherStore->SetPupilSuspended(_kim, false);
    EXPECT_EQ(Post("game/userInfo", info)["code"], 1);
    otherStore->DeletePupilSessions(_kim);
    EXPECT_EQ(Post("game/userInfo", info)["code"], -1);
}

// After five wrong guesses the sixth attempt is refused although its password is right. One second
// later the same login works, and so does lee's from the same address.
TEST_F(GameApiTest, AThrottledLoginIsRefusedEvenWithTheRightPassword) {
    for (int i = 0; i < 5; ++i) {
        Post("game/login", {{"gameNo", "12"}, {"loginId", "kim"}, {"loginPw", "guess" + std::to_string(i)}});
    }
    const json refused = Post("game/login", {{"gameNo", "12"}, {"loginId", "kim"}, {"loginPw", "kim-pw"}});
    EXPECT_EQ(refused["code"], -1);
    EXPECT_NE(refused["error"].get<std::string>().find("잠시 후"), std::string::npos);
    _clock.Advance(1);
    SignIn("kim");
    SignIn("lee");
}

// With an interval of 60 seconds, reports at 0, 0, 59 and 60 seconds give counted, not, not,
// counted. The refused ones must not restart the interval, or the report at 60 would fail too. The
// store ends with two minutes.
TEST_F(GameApiTest, ActivityCountsAMinuteAtMostOncePerSessionPerMinute) {
    const std::string key = SignIn("kim");
    const Form over{{"userNo", std::to_string(_kim)}, {"gameNo", "12"}, {"uuid", key}};
    EXPECT_EQ(Post("game/over", over)["data"]["counted"], true);
    EXPECT_EQ(Post("game/over", over)["data"]["counted"], false) << "a retry";
    _clock.Advance(59);
    EXPECT_EQ(Post("game/over", over)["data"]["counted"], false);
    _clock.Advance(1);
    EXPECT_EQ(Post("game/over", over)["data"]["counted"], true);
    EXPECT_EQ(Post("game/over", {{"userNo", std::to_string(_lee)}, {"gameNo", "12"}, {"uuid", key}})["code"], -1);
    EXPECT_EQ(_store->Minutes(_kim, "2000-01-01", "2100-01-01"), 2);
}

// kim's 900 replaces the earlier 700 and ties with lee, so both hold rank 1. park's 5000 would
// lead the list if classes were mixed.
TEST_F(GameApiTest, TheRankShowsTheClassBestFirstWithSharedRanks) {
    const std::string kim = SignIn("kim");
    const std::string lee = SignIn("lee");
    const std::string park = SignIn("park");
    Save(_kim, kim, 3, 1, 1, {{"score", "700"}});
    Save(_kim, kim, 3, 1, 1, {{"score", "900"}});
    Save(_lee, lee, 3, 1, 1, {{"score", "900"}});
    Save(_park, park, 3, 1, 1, {{"score", "5000"}});  // another class

    const json kimRank = Rank(kim, 3, 1, 1);
    ASSERT_EQ(kimRank["code"], 1);
    const json& ranks = kimRank["data"]["ranks"];
    ASSERT_EQ(ranks.size(), 2u);
    EXPECT_EQ(ranks[0], (json{{"rank", 1}, {"name", "김하늘"}, {"score", 900}}));
    EXPECT_EQ(ranks[1], (json{{"rank", 1}, {"name", "이바다"}, {"score", 900}}));
    EXPECT_EQ(kimRank["data"]["me"]["name"], "김하늘");
    EXPECT_EQ(kimRank.dump().find("박구름"), std::string::npos) << "another class's name";

    const json parkRank = Rank(park, 3, 1, 1);
    ASSERT_EQ(parkRank["data"]["ranks"].size(), 1u);
    // kim has no clear at level 2, so the answer has a null "me" rather than a row with score 0.
    EXPECT_EQ(Rank(kim, 3, 1, 2)["data"]["me"], nullptr);
}

// Pupil i scores 10000 - i, so p1 leads with 9999 and p105 comes last with 9895, making rank equal
// to i. The list is cut at 100 rows, yet p105 must still learn rank 105.
TEST_F(GameApiTest, TheRankListStopsAtAHundredRowsButStillFindsMe) {
    _store->AddClass(SchoolClass{0, _schoolId, 5, 1, "최선생"});
    int64_t last = 0;
    for (int i = 1; i <= 105; ++i) {
        last = AddPupil("p" + std::to_string(i), "학생" + std::to_string(i), 5, 1, i);
        // Clears are written straight to the store, which spares 105 sign-ins; only p105 needs a
        // session.
        _store->RecordClear(last, SubStage{5, 1, 1}, 10000 - i, 3, 1);
    }
    const std::string key = SignIn("p105");
    const json answer = Rank(key, 5, 1, 1);
    EXPECT_EQ(answer["data"]["ranks"].size(), 100u);
    EXPECT_EQ(answer["data"]["ranks"][99]["rank"], 100);
    EXPECT_EQ(answer["data"]["me"]["rank"], 105);
}

// The bytes EA B9 80 are one Korean letter in UTF-8, a bare plus is a space, and %2B is a real
// plus. A field without "=" counts as empty.
TEST(ParseFormTest, DecodesPlusPercentAndKeepsTheFirstOfARepeatedField) {
    const auto form = ParseForm("loginId=%EA%B9%80+a&loginPw=a%2Bb%3D&empty=&flag&loginId=second");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->at("loginId"), "김 a");
    EXPECT_EQ(form->at("loginPw"), "a+b=");
    EXPECT_EQ(form->at("empty"), "");
    EXPECT_EQ(form->at("flag"), "");
    // Covers an escape with no digits, with one digit, with letters that are not hexadecimal, and
    // one inside a field name. An empty body is different: it gives an empty form, not a failure.
    for (const char* bad : {"a=%", "a=%4", "a=%zz", "%=1"}) EXPECT_FALSE(ParseForm(bad)) << bad;
    EXPECT_TRUE(ParseForm("")->empty());
}

}  // namespace
}  // namespace school
