// The session table in memory: every change to what a session check reads is seen at the next
// look-up, whether this store made it or another process on the same database did.
#include <gtest/gtest.h>

#include <functional>
#include <future>

#include "school/store/Store.h"
#include "school/store/StoreFixture.h"
#include "school/store/TestDatabases.h"

namespace school {
namespace {

using testing::eBackend;
using testing::TestDatabase;

// Row ids of one fresh school and its only pupil. They are passed to each change because the ids
// differ from round to round.
struct Ids {
    int64_t School = 0;
    int64_t Pupil = 0;
};

// Seen has to be false before Change runs and true after it. A predicate that already holds at the
// start would prove nothing, and the test asserts against that.
struct ChangeCase {
    const char* Name;
    std::function<void(Store&, const Ids&)> Change;
    std::function<bool(const std::optional<SessionOwner>&)> Seen;
};

// The cases lean on the starting state the test sets up: session "hash-a" last seen at 1000, a
// school with a window, nothing suspended. So an idle limit of 1500 drops the session (1000 <
// 1500), and a touch at 1900 moves its mark forward.
const std::vector<ChangeCase>& Changes() {
    static const std::vector<ChangeCase> cases = {
        {"pupil suspended", [](Store& s, const Ids& ids) { s.SetPupilSuspended(ids.Pupil, true); },
         [](const auto& owner) { return owner && owner->ThePupil.Suspended; }},
        {"school suspended", [](Store& s, const Ids& ids) { s.SetSchoolSuspended(ids.School, true); },
         [](const auto& owner) { return owner && owner->TheSchool.Suspended; }},
        {"window lifted", [](Store& s, const Ids& ids) { s.SetSchoolWindow(ids.School, std::nullopt); },
         [](const auto& owner) { return owner && !owner->TheSchool.Window; }},
        {"new password", [](Store& s, const Ids& ids) { s.SetPupilPassword(ids.Pupil, "$argon2id$new"); },
         [](const auto& owner) { return owner && owner->ThePupil.PasswordHash == "$argon2id$new"; }},
        {"session deleted", [](Store& s, const Ids&) { s.DeleteSession("hash-a"); },
         [](const auto& owner) { return !owner; }},
        {"signed out everywhere", [](Store& s, const Ids& ids) { s.DeletePupilSessions(ids.Pupil); },
         [](const auto& owner) { return !owner; }},
        {"idle sessions dropped", [](Store& s, const Ids&) { s.DeleteIdleSessions(1500); },
         [](const auto& owner) { return !owner; }},
        {"session touched", [](Store& s, const Ids&) { s.TouchSession("hash-a", 1900); },
         [](const auto& owner) { return owner && owner->TheSession.LastSeen == 1900; }},
    };
    return cases;
}

class SessionTableTest : public testing::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A skip in the base SetUp only leaves that function, so without this check the code below
        // would still run and try to open a store.
        if (IsSkipped()) return;
        // A second store on the same database stands for another process: the admin command,
        // or a second service.
        _other = OpenStore(_database->Url(), false);
    }
    void TearDown() override {
        _other.reset();
        BackendTest::TearDown();
    }

    // School names are unique, so each call within one database needs a new name. The window is
    // set so that lifting it is a visible change.
    Ids Fresh(const std::string& name) {
        Ids ids;
        ids.School = _store->AddSchool(name, BlockedWindow{"22:00", "06:00"});
        ids.Pupil = _store->AddPupil(StandInPupil(ids.School, name, "학생"));
        return ids;
    }

    std::unique_ptr<Store> _other;
};

TEST_P(SessionTableTest, EveryChangeIsSeenAtTheNextLookUpFromEitherProcess) {
    // Counts on across both passes: with eight cases, the second pass starts at school-9 and never
    // reuses a name.
    int round = 0;
    for (const bool fromOther : {false, true}) {
        for (const ChangeCase& change : Changes()) {
            SCOPED_TRACE(std::string(change.Name) + (fromOther ? " by another process" : " by this store"));
            const Ids ids = Fresh("school-" + std::to_string(++round));
            // Several cases leave their session behind. Clearing all of them lets every round add
            // "hash-a" again.
            _store->DeleteIdleSessions(INT64_MAX);
            _store->AddSession(Session{"hash-a", ids.Pupil, 1000, 1000});
            // Looked up twice, so that the second answer comes from the table.
            ASSERT_TRUE(_store->FindSessionOwner("hash-a"));
            ASSERT_FALSE(change.Seen(_store->FindSessionOwner("hash-a")));
            change.Change(fromOther ? *_other : *_store, ids);
            EXPECT_TRUE(change.Seen(_store->FindSessionOwner("hash-a")));
            // The second look-up checks that the refreshed answer stays, not just the first one
            // after the change.
            EXPECT_TRUE(change.Seen(_store->FindSessionOwner("hash-a")));
        }
    }
}

TEST_P(SessionTableTest, AsyncWritesAnswerAfterTheCommitWithTheirOutcome) {
    const Ids ids = Fresh("async");
    _store->AddSession(Session{"hash-a", ids.Pupil, 1000, 1000});
    // Brings the session into memory before the report, so the later LastLevel check covers an
    // entry that was already held.
    ASSERT_TRUE(_store->FindSessionOwner("hash-a"));

    std::promise<std::exception_ptr> cleared;
    _store->RecordClearAsync(ids.Pupil, {5, 6, 9}, 70, 2, 1100,
                             [&cleared](std::exception_ptr fault) { cleared.set_value(fault); });
    // get() blocks until the callback has run, which also keeps the promise captured by reference
    // alive long enough. A null exception_ptr means success.
    EXPECT_FALSE(cleared.get_future().get());
    // Committed before the answer: another process reads it at once.
    ASSERT_EQ(_other->Clears(ids.Pupil).size(), 1u);
    EXPECT_EQ(_store->FindSessionOwner("hash-a")->ThePupil.LastLevel, 9);

    // A report for a pupil who is not there fails alone, and says so.
    std::promise<std::exception_ptr> refused;
    _store->RecordClearAsync(ids.Pupil + 1000, {5, 6, 9}, 70, 2, 1100,
                             [&refused](std::exception_ptr fault) { refused.set_value(fault); });
    const std::exception_ptr fault = refused.get_future().get();
    ASSERT_TRUE(fault);
    EXPECT_THROW(std::rethrow_exception(fault), StoreError);

    // Sized up front, because the callbacks hold references to the elements and growth would move
    // them. All three reports carry time 1200 with a 60 second interval, so one counts and the
    // other two fall 0 seconds after it.
    std::vector<std::promise<bool>> counted(3);
    for (auto& promise : counted) {
        _store->RecordActivityAsync("hash-a", ids.Pupil, "2026-01-01", 1200, 60,
                                    [&promise](bool count, std::exception_ptr) { promise.set_value(count); });
    }
    int counts = 0;
    for (auto& promise : counted) counts += promise.get_future().get() ? 1 : 0;
    EXPECT_EQ(counts, 1);
    EXPECT_EQ(_other->Minutes(ids.Pupil, "2026-01-01", "2026-01-01"), 1);
}

TEST_P(SessionTableTest, ALaterTouchMovesTheMarkAtOnceAndInTheDatabase) {
    const Ids ids = Fresh("touch");
    _store->AddSession(Session{"hash-a", ids.Pupil, 1000, 1000});
    ASSERT_TRUE(_store->FindSessionOwner("hash-a"));
    // The write is only queued here, so the next check can rely on nothing but the mark in memory.
    _store->TouchSessionLater("hash-a", 1300);
    EXPECT_EQ(_store->FindSessionOwner("hash-a")->TheSession.LastSeen, 1300);
    // A write that waits goes after the one queued before it.
    _store->TouchSession("hash-a", 1200);
    EXPECT_EQ(_other->FindSession("hash-a")->LastSeen, 1300);
}

INSTANTIATE_TEST_SUITE_P(Backends, SessionTableTest, ::testing::Values(eBackend::Sqlite, eBackend::Postgres),
                         [](const auto& info) { return testing::BackendName(info.param); });

}  // namespace
}  // namespace school
