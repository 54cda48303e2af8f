// The store's behaviour, the same on SQLite and on PostgreSQL.
#include "school/store/Store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "school/store/SqlStore.h"
#include "school/store/StoreFixture.h"
#include "school/store/TestDatabases.h"

namespace school {
namespace {

using testing::eBackend;
using testing::TestDatabase;

// Checks the store's contract by writing rows through its interface and reading them back, once
// for each backend the suite is instantiated with. SetUp leaves one school, whose blocked window
// runs over midnight, and its class 3-1; the tests add pupils there through AddPupil and then
// drive sessions, clears and activity. Times and days are plain values handed in by the tests, so
// no count depends on the clock. The database is new for each test, which is why exact sizes can
// be expected. Two tests share the one store between threads.
class StoreTest : public testing::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A skip in the base SetUp returns from that function alone and leaves _store null, so
        // going on here would call through a null pointer.
        if (IsSkipped()) return;
        _schoolId = _store->AddSchool("한빛초등학교", BlockedWindow{"22:00", "06:00"});
        _store->AddClass(SchoolClass{0, _schoolId, 3, 1, "김선생"});
    }

    // Returns the new pupil's id. A schoolId of 0 means the fixture's school, because a default
    // argument cannot name a non-static member. The name is built from the login, so "kim" is
    // stored as "학생 kim", which later checks rely on.
    int64_t AddPupil(const std::string& login, int32_t grade = 3, int32_t classNo = 1, int32_t number = 1,
                     int64_t schoolId = 0) {
        Pupil pupil = StandInPupil(schoolId ? schoolId : _schoolId, login, "학생 " + login);
        pupil.Grade = grade;
        pupil.ClassNo = classNo;
        pupil.Number = number;
        return _store->AddPupil(pupil);
    }

    int64_t _schoolId = 0;
};

TEST_P(StoreTest, MigratesOnceAndReopensAtTheSameVersion) {
    EXPECT_EQ(_store->SchemaVersion(), LatestSchemaVersion());
    EXPECT_EQ(_store->Migrate(), LatestSchemaVersion());
    AddPupil("kim");
    // The first store is closed before the second opens, so the pupil found at the end has to come
    // from the database and not from memory.
    _store.reset();
    _store = OpenStore(_database->Url(), false);
    EXPECT_EQ(_store->SchemaVersion(), LatestSchemaVersion());
    EXPECT_EQ(_store->Migrate(), LatestSchemaVersion());
    ASSERT_TRUE(_store->FindPupilByLogin("kim"));
}

TEST_P(StoreTest, SchoolsClassesAndPupilsRoundTrip) {
    const auto school = _store->FindSchool("한빛초등학교");
    ASSERT_TRUE(school);
    ASSERT_TRUE(school->Window);
    EXPECT_EQ(school->Window->Start, "22:00");
    EXPECT_EQ(school->Window->End, "06:00");
    // An empty optional takes the window away. The result is read again by id, because the school
    // above was fetched before the change.
    _store->SetSchoolWindow(school->Id, std::nullopt);
    _store->SetSchoolSuspended(school->Id, true);
    EXPECT_FALSE(_store->SchoolById(school->Id)->Window);
    EXPECT_TRUE(_store->SchoolById(school->Id)->Suspended);
    EXPECT_FALSE(_store->FindSchool("없는학교"));

    const auto schoolClass = _store->FindClass(_schoolId, 3, 1);
    ASSERT_TRUE(schoolClass);
    EXPECT_EQ(schoolClass->Teacher, "김선생");
    EXPECT_FALSE(_store->FindClass(_schoolId, 3, 2));

    const int64_t id = AddPupil("kim", 3, 1, 7);
    const auto pupil = _store->FindPupilByLogin("kim");
    ASSERT_TRUE(pupil);
    EXPECT_EQ(pupil->Id, id);
    EXPECT_EQ(pupil->Name, "학생 kim");
    EXPECT_EQ(pupil->Number, 7);
    EXPECT_EQ(pupil->PasswordHash, "$argon2id$stand-in");
    // Zero stands for a pupil who has cleared nothing yet; RecordClear fills the Last fields.
    EXPECT_EQ(pupil->LastGrade, 0);
    _store->SetPupilPassword(id, "$argon2id$other");
    _store->SetPupilSuspended(id, true);
    EXPECT_EQ(_store->PupilById(id)->PasswordHash, "$argon2id$other");
    EXPECT_TRUE(_store->PupilById(id)->Suspended);
    EXPECT_FALSE(_store->FindPupilByLogin("KIM")) << "login ids are matched exactly";
}

TEST_P(StoreTest, DuplicatesAreRefusedAndLeaveNothingBehind) {
    AddPupil("kim");
    EXPECT_THROW(AddPupil("kim"), StoreError);
    EXPECT_THROW(_store->AddSchool("한빛초등학교", std::nullopt), StoreError);
    EXPECT_THROW(_store->AddClass(SchoolClass{0, _schoolId, 3, 1, "다른 선생"}), StoreError);
    // Class 3-2 is still free, so this refusal has to come from the school id, which belongs to no
    // school.
    EXPECT_THROW(_store->AddClass(SchoolClass{0, _schoolId + 100, 3, 2, "선생"}), StoreError);
    // An update that matches no row is an error, not a silent success.
    EXPECT_THROW(_store->SetPupilSuspended(9999, true), StoreError);
    EXPECT_EQ(_store->Pupils(_schoolId).size(), 1u);
    EXPECT_EQ(_store->Classes(_schoolId).size(), 1u);
}

TEST_P(StoreTest, PupilsListInClassAndNumberOrderWithGuestsLast) {
    _store->AddClass(SchoolClass{0, _schoolId, 4, 2, "이선생"});
    // The guest goes in first and the others in reverse, so a listing in insertion order would
    // give guest, c, b, a and fail.
    Pupil guest;
    guest.SchoolId = _schoolId;
    guest.LoginId = "guest";
    guest.PasswordHash = "h";
    guest.Name = "게스트";
    guest.IsGuest = true;
    _store->AddPupil(guest);
    AddPupil("c", 4, 2, 1);
    AddPupil("b", 3, 1, 2);
    AddPupil("a", 3, 1, 1);
    std::vector<std::string> all;
    for (const Pupil& p : _store->Pupils(_schoolId)) all.push_back(p.LoginId);
    EXPECT_EQ(all, (std::vector<std::string>{"a", "b", "c", "guest"}));
    std::vector<std::string> oneClass;
    for (const Pupil& p : _store->Pupils(_schoolId, 3, 1)) oneClass.push_back(p.LoginId);
    EXPECT_EQ(oneClass, (std::vector<std::string>{"a", "b"}));
}

TEST_P(StoreTest, SessionsAreFoundTouchedAndExpired) {
    const int64_t kim = AddPupil("kim");
    const int64_t lee = AddPupil("lee", 3, 1, 2);
    _store->AddSession(Session{"hash-a", kim, 1000, 1000});
    _store->AddSession(Session{"hash-b", kim, 1000, 1000});
    _store->AddSession(Session{"hash-c", lee, 1000, 1000});
    ASSERT_TRUE(_store->FindSession("hash-a"));
    EXPECT_EQ(_store->FindSession("hash-a")->PupilId, kim);
    EXPECT_FALSE(_store->FindSession("hash-x"));
    // One lookup brings the session, its pupil and the school together. It asks for lee, the
    // second pupil added, so a result that just took the first one would show.
    const auto owner = _store->FindSessionOwner("hash-c");
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->TheSession.PupilId, lee);
    EXPECT_EQ(owner->ThePupil.LoginId, "lee");
    EXPECT_EQ(owner->ThePupil.Number, 2);
    EXPECT_EQ(owner->TheSchool.Name, "한빛초등학교");
    ASSERT_TRUE(owner->TheSchool.Window);
    EXPECT_EQ(owner->TheSchool.Window->End, "06:00");
    EXPECT_FALSE(_store->FindSessionOwner("hash-x"));

    _store->TouchSession("hash-a", 5000);
    _store->TouchSession("hash-a", 4000);  // never moves back
    EXPECT_EQ(_store->FindSession("hash-a")->LastSeen, 5000);
    // hash-b and hash-c were last seen at 1000, before the limit of 4500, and go; hash-a stands at
    // 5000 and stays.
    EXPECT_EQ(_store->DeleteIdleSessions(4500), 2);
    EXPECT_TRUE(_store->FindSession("hash-a"));
    EXPECT_FALSE(_store->FindSession("hash-b"));

    _store->AddSession(Session{"hash-d", kim, 6000, 6000});
    _store->DeletePupilSessions(kim);
    EXPECT_FALSE(_store->FindSession("hash-a"));
    EXPECT_FALSE(_store->FindSession("hash-d"));
    // hash-c already went with the idle sessions, so this call finds nothing to delete and must
    // not throw.
    _store->DeleteSession("hash-c");
    EXPECT_FALSE(_store->FindSession("hash-c"));
}

TEST_P(StoreTest, ARepeatedClearIsStoredOnceWithTheBestScore) {
    const int64_t kim = AddPupil("kim");
    // Score and stars keep their best values apart: 900 comes from the first call and 3 stars from
    // the second. The third call has neither, so it moves LastAt to 300 and leaves both bests
    // alone.
    _store->RecordClear(kim, SubStage{3, 2, 4}, 900, 2, 100);
    _store->RecordClear(kim, SubStage{3, 2, 4}, 700, 3, 200);
    _store->RecordClear(kim, SubStage{3, 2, 4}, std::nullopt, std::nullopt, 300);
    _store->RecordClear(kim, SubStage{3, 1, 1}, std::nullopt, std::nullopt, 400);
    const auto clears = _store->Clears(kim);
    ASSERT_EQ(clears.size(), 2u);
    // Clears come back in sub-stage order, so 3-1-1 is at index 0 although it was recorded last.
    EXPECT_EQ(clears[1].Where.Stage, 2);
    EXPECT_EQ(clears[1].FirstAt, 100);
    EXPECT_EQ(clears[1].LastAt, 300);
    EXPECT_EQ(clears[1].BestScore, 900);
    EXPECT_EQ(clears[1].BestStars, 3);
    EXPECT_FALSE(clears[0].BestScore);

    // The Last fields follow the latest call, not the furthest stage: 3-1-1 replaces 3-2-4.
    const auto pupil = _store->PupilById(kim);
    EXPECT_EQ(pupil->LastGrade, 3);
    EXPECT_EQ(pupil->LastStage, 1);
    EXPECT_EQ(pupil->LastLevel, 1);
    EXPECT_THROW(_store->RecordClear(9999, SubStage{3, 1, 1}, 1, 1, 1), StoreError);
}

// The interval runs from the last counted report of the same session. After 1000, the report at
// 1059 is refused and does not restart the wait, so 1060 counts, being exactly 60 later. Session
// s2 keeps its own interval and counts at 1061.
TEST_P(StoreTest, ActivityCountsOneMinutePerSessionPerInterval) {
    const int64_t kim = AddPupil("kim");
    _store->AddSession(Session{"s1", kim, 0, 0});
    _store->AddSession(Session{"s2", kim, 0, 0});
    EXPECT_TRUE(_store->RecordActivity("s1", kim, "2026-03-02", 1000, 60));
    EXPECT_FALSE(_store->RecordActivity("s1", kim, "2026-03-02", 1001, 60)) << "a replay";
    EXPECT_FALSE(_store->RecordActivity("s1", kim, "2026-03-02", 1059, 60));
    EXPECT_TRUE(_store->RecordActivity("s1", kim, "2026-03-02", 1060, 60));
    EXPECT_TRUE(_store->RecordActivity("s2", kim, "2026-03-02", 1061, 60)) << "another device of the pupil";
    EXPECT_TRUE(_store->RecordActivity("s1", kim, "2026-03-04", 9000, 60));
    // At 99000 the interval has long passed, so the refusal can come from the pupil not matching
    // and from nothing else.
    EXPECT_FALSE(_store->RecordActivity("s1", kim + 1, "2026-03-04", 99000, 60)) << "not that pupil's session";
    EXPECT_FALSE(_store->RecordActivity("nope", kim, "2026-03-04", 99000, 60));
    // Three minutes fall on 03-02 and one on 03-04, hence 4, then 1 from 03-03 on, then 0.
    EXPECT_EQ(_store->Minutes(kim, "2026-03-02", "2026-03-08"), 4);
    EXPECT_EQ(_store->Minutes(kim, "2026-03-03", "2026-03-08"), 1);
    EXPECT_EQ(_store->Minutes(kim, "2026-03-05", "2026-03-08"), 0);
}

// Eight threads send the same report at the same time. Exactly one may win, which holds if
// checking the last counted time and writing the new one are a single step in the store.
TEST_P(StoreTest, ConcurrentReportsOfOneSessionCountOnce) {
    const int64_t kim = AddPupil("kim");
    _store->AddSession(Session{"s1", kim, 0, 0});
    std::atomic<int> counted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            if (_store->RecordActivity("s1", kim, "2026-03-02", 1000, 60)) ++counted;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counted.load(), 1);
    EXPECT_EQ(_store->Minutes(kim, "2026-03-02", "2026-03-02"), 1);
}

TEST_P(StoreTest, ConcurrentWritersAllLand) {
    std::vector<int64_t> pupils;
    for (int i = 0; i < 4; ++i) pupils.push_back(AddPupil("p" + std::to_string(i), 3, 1, i + 1));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the thread runs. A StoreError
        // leaving this function would end the whole test program, so a write refused because
        // another writer is busy cannot pass unnoticed.
        threads.emplace_back([&, t] {
            for (int level = 1; level <= 9; ++level) {
                _store->RecordClear(pupils[static_cast<size_t>(t)], SubStage{4, 1, level}, level, 1, level);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int64_t pupil : pupils) EXPECT_EQ(_store->Clears(pupil).size(), 9u);
}

// Each pupil but a and b breaks one condition: c has no score, d cleared another level, e is in
// class 3-2, and f is in the other school's class 3-1. The 9000s would lead the list if either
// leaked in. The rows that remain run from the best score down.
TEST_P(StoreTest, ClassScoresHoldOnlyThatClassesPupilsWithAScore) {
    _store->AddClass(SchoolClass{0, _schoolId, 3, 2, "이선생"});
    const int64_t otherSchool = _store->AddSchool("다른초등학교", std::nullopt);
    _store->AddClass(SchoolClass{0, otherSchool, 3, 1, "박선생"});
    const int64_t a = AddPupil("a", 3, 1, 1);
    const int64_t b = AddPupil("b", 3, 1, 2);
    const int64_t c = AddPupil("c", 3, 1, 3);
    const int64_t d = AddPupil("d", 3, 1, 4);
    const int64_t otherClass = AddPupil("e", 3, 2, 1);
    const int64_t otherSchools = AddPupil("f", 3, 1, 1, otherSchool);
    const SubStage where{3, 1, 1};
    _store->RecordClear(a, where, 500, 1, 1);
    _store->RecordClear(b, where, 800, 2, 1);
    _store->RecordClear(c, where, std::nullopt, std::nullopt, 1);
    _store->RecordClear(d, SubStage{3, 1, 2}, 999, 3, 1);
    _store->RecordClear(otherClass, where, 9000, 3, 1);
    _store->RecordClear(otherSchools, where, 9000, 3, 1);
    const auto rows = _store->ClassScores(_schoolId, 3, 1, where);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].PupilId, b);
    EXPECT_EQ(rows[0].Score, 800);
    EXPECT_EQ(rows[1].PupilId, a);
    EXPECT_EQ(rows[1].Name, "학생 a");
}

TEST_P(StoreTest, AMissingDatabaseIsNamed) {
    if (GetParam() == eBackend::Postgres) {
        try {
            OpenStore("postgresql://nobody@127.0.0.1:1/none", false);
            FAIL() << "connected to a port where nothing listens";
        } catch (const StoreError& e) {
            EXPECT_NE(std::string(e.what()).find("cannot connect to PostgreSQL"), std::string::npos) << e.what();
        }
        return;
    }
    try {
        // With false as the second argument a missing file is refused instead of created, and the
        // message has to carry the path.
        OpenStore("/tmp/no-such-folder-yk/school.db", false);
        FAIL() << "opened a database that is not there";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("/tmp/no-such-folder-yk/school.db"), std::string::npos) << e.what();
    }
}

// The generator's text ends each test's name, so a failure shows its backend; GoogleTest accepts
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, ::testing::Values(eBackend::Sqlite, eBackend::Postgres),
                         [](const auto& info) { return testing::BackendName(info.param); });

}  // namespace
}  // namespace school
