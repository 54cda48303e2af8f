// The store's part for the teacher's page, the same on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include "school/store/Store.h"
#include "school/store/StoreFixture.h"
#include "school/store/TestDatabases.h"

namespace school {
namespace {

using testing::eBackend;
using testing::TestDatabase;

// Checks the parts of the store that serve teachers: their accounts and classes, their sessions, a
// class's own blocked window, and what can be told of a pupil's play. SetUp makes one school
// without a window, classes 3-1 and 4-2, and a pupil, and keeps their ids for the tests. The last
// test leans on pupil sessions, activity and clears together, since the last play is worked out
// from all of these. Ids such as 9999 stand for rows that do not exist.
class TeacherStoreTest : public testing::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped()) return;
        _schoolId = _store->AddSchool("한빛초등학교", std::nullopt);
        // The 0 fills the id field; the id that counts is the one AddClass returns.
        _classOne = _store->AddClass(SchoolClass{0, _schoolId, 3, 1, "김선생"});
        _classTwo = _store->AddClass(SchoolClass{0, _schoolId, 4, 2, "이선생"});
        _pupilId = _store->AddPupil(StandInPupil(_schoolId, "kim", "김하늘"));
    }

    int64_t _schoolId = 0, _classOne = 0, _classTwo = 0, _pupilId = 0;
};

TEST_P(TeacherStoreTest, TeachersKeepTheirClassesAndLoginsAreUnique) {
    const int64_t kim = _store->AddTeacher(Teacher{0, "t-kim", "$argon2id$a", "김선생"});
    const int64_t lee = _store->AddTeacher(Teacher{0, "t-lee", "$argon2id$b", "이선생"});
    EXPECT_THROW(_store->AddTeacher(Teacher{0, "t-kim", "$argon2id$c", "딴사람"}), StoreError);
    // Class 4-2 is linked before 3-1, and 3-1 twice. The list must still hold two classes with 3-1
    // first, so a repeated link is accepted without effect and the order does not follow the
    // linking.
    _store->AddTeacherClass(kim, _classTwo);
    _store->AddTeacherClass(kim, _classOne);
    _store->AddTeacherClass(kim, _classOne);
    _store->AddTeacherClass(lee, _classTwo);
    EXPECT_THROW(_store->AddTeacherClass(kim, 9999), StoreError);
    EXPECT_THROW(_store->AddTeacherClass(9999, _classOne), StoreError);

    const auto classes = _store->TeacherClasses(kim);
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].Id, _classOne);
    EXPECT_EQ(classes[1].Id, _classTwo);
    // Both teachers hold class 4-2, so a class may have more than one teacher.
    ASSERT_EQ(_store->TeacherClasses(lee).size(), 1u);

    const auto found = _store->FindTeacherByLogin("t-kim");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Id, kim);
    EXPECT_EQ(found->Name, "김선생");
    _store->SetTeacherPassword(kim, "$argon2id$new");
    EXPECT_EQ(_store->TeacherById(kim)->PasswordHash, "$argon2id$new");
    EXPECT_FALSE(_store->FindTeacherByLogin("nobody"));
    EXPECT_THROW(_store->SetTeacherPassword(9999, "x"), StoreError);
}

TEST_P(TeacherStoreTest, TeacherSessionsAreFoundTouchedAndExpired) {
    const int64_t kim = _store->AddTeacher(Teacher{0, "t-kim", "$argon2id$a", "김선생"});
    _store->AddTeacherSession(TeacherSession{"old", kim, 100, 100});
    _store->AddTeacherSession(TeacherSession{"new", kim, 100, 100});
    _store->TouchTeacherSession("new", 500);
    // An earlier time must not pull LastSeen back from 500. If it did, or if the first touch were
    // lost, the sweep at 200 could not be trusted to spare this session.
    _store->TouchTeacherSession("new", 400);
    EXPECT_EQ(_store->FindTeacherSession("new")->LastSeen, 500);
    EXPECT_EQ(_store->DeleteIdleTeacherSessions(200), 1);
    EXPECT_FALSE(_store->FindTeacherSession("old"));
    _store->DeleteTeacherSession("new");
    EXPECT_FALSE(_store->FindTeacherSession("new"));
}

TEST_P(TeacherStoreTest, AClassWindowIsSetAndClearedApartFromTheSchools) {
    EXPECT_FALSE(_store->ClassWindow(_classOne));
    _store->SetClassWindow(_classOne, BlockedWindow{"21:30", "07:00"});
    const auto window = _store->ClassWindow(_classOne);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Start, "21:30");
    EXPECT_EQ(window->End, "07:00");
    EXPECT_FALSE(_store->ClassWindow(_classTwo));
    // Setting the class's window leaves the school's empty; the two are stored apart.
    EXPECT_FALSE(_store->SchoolById(_schoolId)->Window);
    _store->SetClassWindow(_classOne, std::nullopt);
    EXPECT_FALSE(_store->ClassWindow(_classOne));
    // Even clearing a window is refused for an unknown class.
    EXPECT_THROW(_store->SetClassWindow(9999, std::nullopt), StoreError);
    EXPECT_EQ(_store->ClassById(_classTwo)->Grade, 4);
    EXPECT_FALSE(_store->ClassById(9999));
}

TEST_P(TeacherStoreTest, MinutesPerDayAndTheLastPlayKeepWhatTheSessionsLeft) {
    EXPECT_FALSE(_store->LastPlayed(_pupilId).At);
    EXPECT_FALSE(_store->LastPlayed(_pupilId).Day);

    _store->AddSession(Session{"key", _pupilId, 1000, 1000});
    // The reports at 1000 and 1100 lie more than 60 apart and both count, giving two minutes on
    // 03-02 and one on 03-04.
    ASSERT_TRUE(_store->RecordActivity("key", _pupilId, "2026-03-02", 1000, 60));
    ASSERT_TRUE(_store->RecordActivity("key", _pupilId, "2026-03-02", 1100, 60));
    ASSERT_TRUE(_store->RecordActivity("key", _pupilId, "2026-03-04", 5000, 60));
    _store->RecordClear(_pupilId, SubStage{3, 1, 1}, 900, 2, 3000);

    const auto days = _store->DailyMinutes(_pupilId, "2026-03-01", "2026-03-04");
    // Days without play are left out, so the four days asked for give two rows.
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].Day, "2026-03-02");
    EXPECT_EQ(days[0].Minutes, 2);
    EXPECT_EQ(days[1].Day, "2026-03-04");
    EXPECT_EQ(days[1].Minutes, 1);
    EXPECT_TRUE(_store->DailyMinutes(_pupilId, "2026-03-03", "2026-03-03").empty());

    EXPECT_EQ(_store->LastPlayed(_pupilId).At, 5000);
    // While the session exists, its report at 5000 is the latest time. Once it is deleted, At
    // falls back to the clear at 3000, but Day stays 03-04 because the minutes per day outlive the
    // session.
    _store->DeletePupilSessions(_pupilId);
    const LastPlay last = _store->LastPlayed(_pupilId);
    EXPECT_EQ(last.At, 3000);
    EXPECT_EQ(last.Day, "2026-03-04");
}

INSTANTIATE_TEST_SUITE_P(Backends, TeacherStoreTest, ::testing::Values(eBackend::Sqlite, eBackend::Postgres),
                         [](const auto& info) { return testing::BackendName(info.param); });

}  // namespace
}  // namespace school
