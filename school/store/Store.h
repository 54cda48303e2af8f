// The school service's storage: one interface over SQLite (one file, the default) and PostgreSQL.
//
// Every write method returns only once its transaction is durably committed, so an answer built
// from its result may be acknowledged to the game; the ...Async twins of the writes a request makes
// return at once and call back on the store's writer thread after the commit, for a server that
// must not wait on a sync. Times are Unix seconds; days are local dates
// written YYYY-MM-DD. Methods are safe to call from many threads at once.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace school {

// A refusal of the store that a caller can show as it is (a duplicate name, an unknown school).
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The daily window in which the game may not be played, as HH:mm texts ("22:00" to "06:00").
struct BlockedWindow {
    std::string Start;
    std::string End;
};

struct School {
    int64_t Id = 0;
    std::string Name;
    std::optional<BlockedWindow> Window;
    bool Suspended = false;
};

struct SchoolClass {
    int64_t Id = 0;
    int64_t SchoolId = 0;
    int32_t Grade = 0;
    int32_t ClassNo = 0;
    std::string Teacher;
};

// A pupil's account, or the school's one guest account (IsGuest; grade and class 0).
struct Pupil {
    int64_t Id = 0;
    int64_t SchoolId = 0;
    std::string LoginId;
    std::string PasswordHash;  // an Argon2id string; never the password
    std::string Name;
    int32_t Number = 0;
    int32_t Grade = 0;
    int32_t ClassNo = 0;
    bool Suspended = false;
    bool IsGuest = false;
    // The sub-stage the pupil reported last (0, 0, 0 before the first).
    int32_t LastGrade = 0;
    int32_t LastStage = 0;
    int32_t LastLevel = 0;
};

struct Session {
    std::string KeyHash;  // the hash of the key the game holds; the key itself is never stored
    int64_t PupilId = 0;
    int64_t CreatedAt = 0;
    int64_t LastSeen = 0;
};

// A session with its pupil and the pupil's school, found in one look-up: what every request checks.
struct SessionOwner {
    Session TheSession;
    Pupil ThePupil;
    School TheSchool;
};

struct SubStage {
    int32_t Grade = 0;  // 3 to 6
    int32_t Stage = 0;  // 1 to 6
    int32_t Level = 0;  // 1 to 9
};

struct PupilResume {
    int32_t LastGrade = 0;
    int32_t LastStage = 0;
    int32_t LastLevel = 0;
    std::optional<BlockedWindow> ClassWindow;
};

// One cleared sub-stage of one pupil: stored once however often it is reported.
struct Clear {
    SubStage Where;
    int64_t FirstAt = 0;
    int64_t LastAt = 0;
    std::optional<int32_t> BestScore;
    std::optional<int32_t> BestStars;
};

// One pupil's best score on a sub-stage, for the class ranking.
struct ScoreRow {
    int64_t PupilId = 0;
    std::string Name;
    int32_t Number = 0;
    int32_t Score = 0;
};

// A teacher's account; the classes taught are kept beside it.
struct Teacher {
    int64_t Id = 0;
    std::string LoginId;
    std::string PasswordHash;  // an Argon2id string; never the password
    std::string Name;
};

struct TeacherSession {
    std::string KeyHash;  // as for pupils: only the hash of the cookie's key is stored
    int64_t TeacherId = 0;
    int64_t CreatedAt = 0;
    int64_t LastSeen = 0;
};

// Minutes played on one local day.
struct DayMinutes {
    std::string Day;  // YYYY-MM-DD
    int32_t Minutes = 0;
};

// When a pupil last played: the latest cleared sub-stage or counted minute whose time is known,
// and the latest day with minutes (kept after the session that counted them has gone).
struct LastPlay {
    std::optional<int64_t> At;
    std::optional<std::string> Day;
};

class Store {
public:
    virtual ~Store() = default;

    // Brings the schema up to the newest numbered migration; returns the version now in force.
    virtual int32_t Migrate() = 0;
    // 0 for a database no migration has touched yet.
    virtual int32_t SchemaVersion() = 0;

    // Schools: names are unique. Adding one throws StoreError when the name is taken.
    virtual int64_t AddSchool(const std::string& name, const std::optional<BlockedWindow>& window) = 0;
    virtual std::optional<School> FindSchool(const std::string& name) = 0;
    virtual std::optional<School> SchoolById(int64_t id) = 0;
    virtual void SetSchoolWindow(int64_t schoolId, const std::optional<BlockedWindow>& window) = 0;
    virtual void SetSchoolSuspended(int64_t schoolId, bool suspended) = 0;

    // Classes: (school, grade, class number) is unique.
    virtual int64_t AddClass(const SchoolClass& schoolClass) = 0;
    virtual std::optional<SchoolClass> FindClass(int64_t schoolId, int32_t grade, int32_t classNo) = 0;
    virtual std::vector<SchoolClass> Classes(int64_t schoolId) = 0;

    // Pupils: login ids are unique across the whole database. Id and Last* of the argument are ignored.
    virtual int64_t AddPupil(const Pupil& pupil) = 0;
    virtual std::optional<Pupil> FindPupilByLogin(const std::string& loginId) = 0;
    virtual std::optional<Pupil> PupilById(int64_t id) = 0;
    // Pupils of a school in class and number order, guests last; a grade and class of 0 means all.
    virtual std::vector<Pupil> Pupils(int64_t schoolId, int32_t grade = 0, int32_t classNo = 0) = 0;
    virtual void SetPupilPassword(int64_t pupilId, const std::string& passwordHash) = 0;
    virtual void SetPupilSuspended(int64_t pupilId, bool suspended) = 0;

    // Sessions, keyed by the hash of their key.
    virtual void AddSession(const Session& session) = 0;
    virtual std::optional<Session> FindSession(const std::string& keyHash) = 0;
    // Answered from a table in memory, with one read of a change counter that every write to
    // sessions, accounts and schools moves: a change made by another process (the admin command,
    // a second service on the same database) is seen at the next look-up. The pupil's Last* are
    // the exception: they follow this store's own reports only (read the pupil for the truth).
    virtual std::optional<SessionOwner> FindSessionOwner(const std::string& keyHash) = 0;
    virtual void TouchSession(const std::string& keyHash, int64_t now) = 0;
    // Moves the session's mark in memory at once and writes it behind: a mark lost to a crash
    // only lets the session expire a little sooner.
    virtual void TouchSessionLater(const std::string& keyHash, int64_t now) = 0;
    // Calls `done` on the writer's thread once every write queued before it has committed.
    virtual void AfterWrites(std::function<void(std::exception_ptr)> done) = 0;
    virtual void DeleteSession(const std::string& keyHash) = 0;
    // Signs a pupil out everywhere (after a new password, say).
    virtual void DeletePupilSessions(int64_t pupilId) = 0;
    // Drops every session idle since before `idleSince`; returns how many went.
    virtual int64_t DeleteIdleSessions(int64_t idleSince) = 0;

    // Stores a cleared sub-stage once (a repeat keeps the first time and the best score and stars)
    // and makes it the pupil's last sub-stage, in one transaction.
    virtual void RecordClear(int64_t pupilId, const SubStage& where, std::optional<int32_t> score,
                             std::optional<int32_t> stars, int64_t now) = 0;
    using WriteDone = std::function<void(std::exception_ptr)>;
    virtual void RecordClearAsync(int64_t pupilId, const SubStage& where, std::optional<int32_t> score,
                                  std::optional<int32_t> stars, int64_t now, WriteDone done) = 0;
    virtual std::vector<Clear> Clears(int64_t pupilId) = 0;

    // Counts one minute of activity on `day` unless this session already counted one in the last
    // `interval` seconds, so a retried or replayed report adds nothing. Returns whether it counted.
    virtual bool RecordActivity(const std::string& keyHash, int64_t pupilId, const std::string& day, int64_t now,
                                int64_t interval) = 0;
    virtual void RecordActivityAsync(const std::string& keyHash, int64_t pupilId, const std::string& day, int64_t now,
                                     int64_t interval, std::function<void(bool counted, std::exception_ptr)> done) = 0;
    // Minutes from `fromDay` to `toDay`, both included.
    virtual int32_t Minutes(int64_t pupilId, const std::string& fromDay, const std::string& toDay) = 0;

    // Best scores on one sub-stage of the pupils of one class (guests never), best first.
    virtual std::vector<ScoreRow> ClassScores(int64_t schoolId, int32_t grade, int32_t classNo,
                                              const SubStage& where) = 0;

    // A class's own blocked window, which the game's pupils of that class get instead of the
    // school's; nothing clears it back to the school's.
    virtual std::optional<BlockedWindow> ClassWindow(int64_t classId) = 0;
    // What the game resumes from, read fresh in one look-up: the pupil's last sub-stage and the
    // own window of the pupil's class (never a guest's). Nothing for an unknown pupil.
    virtual std::optional<PupilResume> ResumeOf(int64_t pupilId) = 0;
    virtual void SetClassWindow(int64_t classId, const std::optional<BlockedWindow>& window) = 0;
    virtual std::optional<SchoolClass> ClassById(int64_t id) = 0;

    // Teachers: login ids are unique among teachers. Id of the argument is ignored.
    virtual int64_t AddTeacher(const Teacher& teacher) = 0;
    virtual std::optional<Teacher> FindTeacherByLogin(const std::string& loginId) = 0;
    virtual std::optional<Teacher> TeacherById(int64_t id) = 0;
    virtual void SetTeacherPassword(int64_t teacherId, const std::string& passwordHash) = 0;
    // Adding a class the teacher already teaches changes nothing.
    virtual void AddTeacherClass(int64_t teacherId, int64_t classId) = 0;
    // In school, grade and class order.
    virtual std::vector<SchoolClass> TeacherClasses(int64_t teacherId) = 0;

    virtual void AddTeacherSession(const TeacherSession& session) = 0;
    virtual std::optional<TeacherSession> FindTeacherSession(const std::string& keyHash) = 0;
    virtual void TouchTeacherSession(const std::string& keyHash, int64_t now) = 0;
    virtual void DeleteTeacherSession(const std::string& keyHash) = 0;
    virtual int64_t DeleteIdleTeacherSessions(int64_t idleSince) = 0;

    // The days from `fromDay` to `toDay` with minutes, in day order.
    virtual std::vector<DayMinutes> DailyMinutes(int64_t pupilId, const std::string& fromDay,
                                                 const std::string& toDay) = 0;
    virtual LastPlay LastPlayed(int64_t pupilId) = 0;
};

// Opens the store a --database argument names: a postgresql:// (or postgres://) connection
// string, or else the path of an SQLite file. An SQLite file is created only when `create` is
// set; otherwise a missing file is a StoreError naming it.
std::unique_ptr<Store> OpenStore(const std::string& database, bool create);

}  // namespace school
