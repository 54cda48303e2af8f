// The teacher's page for a full class: thirty pupils with a term's clears and a month of minutes,
// on an SQLite store. The class table, its CSV and a pupil's page are each built per request.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "school/auth/Clock.h"
#include "school/auth/Passwords.h"
#include "school/store/Store.h"
#include "school/teacher/TeacherSite.h"

namespace {

using namespace school;

// Fills a temporary store and signs a teacher in through the site itself, all in the constructor,
// so that each later Get carries a valid cookie and costs one page request and nothing of the
// set-up.
class TeacherClass {
public:
    TeacherClass() {
        // mkdtemp writes the folder's final name over the X's, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/yk-teacher-bench-XXXXXX";
        _folder = mkdtemp(pattern);
        _store = OpenStore(_folder + "/school.db", true);
        _store->Migrate();
        const int64_t schoolId = _store->AddSchool("벤치초등학교", std::nullopt);
        ClassId = _store->AddClass(SchoolClass{0, schoolId, 3, 1, "김선생"});
        const int64_t now = _clock.Now();
        for (int32_t number = 1; number <= 30; ++number) {
            // Appended, not prefixed: GCC 12 at -O3 warns falsely (-Wrestrict) on "p" + string.
            const std::string digits = std::to_string(number);
            Pupil pupil;
            pupil.SchoolId = schoolId;
            pupil.LoginId = std::string("p").append(digits);
            pupil.PasswordHash = "$argon2id$stand-in";
            pupil.Name = std::string("학생").append(digits);
            pupil.Grade = 3;
            pupil.ClassNo = 1;
            pupil.Number = number;
            const int64_t id = _store->AddPupil(pupil);
            // Pupil 1 is the one whose page is measured, and has the fewest clears of the class:
            // 41, against 70 for pupil 30.
            if (number == 1) PupilId = id;
            for (int32_t i = 0; i < 40 + number; ++i) {
                // Walks nine sub-stages a stage and six stages a grade without repeats: i = 0
                // gives {3, 1, 1}, i = 53 gives {3, 6, 9} and i = 54 moves on to {4, 1, 1}, which
                // only pupils 15 and up reach.
                _store->RecordClear(id, SubStage{3 + i / 54, 1 + (i / 9) % 6, 1 + i % 9}, 1000 + i, 3, now);
            }
            const std::string key = std::string("k").append(digits);
            // Written straight to the store, so the set-up hashes no pupil password; the activity
            // below is recorded under the same key.
            _store->AddSession(Session{key, id, now, now});
            // Thirty days, oldest first and ending today; the day and the time of each record are
            // shifted back together.
            for (int32_t day = 29; day >= 0; --day) {
                _store->RecordActivity(key, id, LocalDayOffset(now, -day), now - day * 86400, 0);
            }
        }
        const auto teacher = teacher::CreateTeacher(*_store, _hasher, "t-kim", "김선생", {ClassId});
        _site = std::make_unique<teacher::TeacherSite>(*_store, _hasher, _clock);
        teacher::WebRequest signIn;
        signIn.Method = "POST";
        signIn.Path = "/teacher/login";
        signIn.Body = {{"login", "t-kim"}, {"password", teacher.Password}};
        for (const auto& [name, value] : _site->Handle(signIn).Headers) {
            // Keeps the name=value pair alone, as a browser sends it back: "a=b; Path=/" becomes
            // "a=b".
            if (name == "Set-Cookie") Cookie = value.substr(0, value.find(';'));
        }
    }
    ~TeacherClass() {
        // The site works on the store, so it goes first; the store must go before its folder is
        // deleted, and left to the members' own destruction it would outlive that.
        _site.reset();
        _store.reset();
        std::filesystem::remove_all(_folder);
    }

    teacher::WebResponse Get(const std::string& path, const Form& query) {
        teacher::WebRequest request;
        request.Method = "GET";
        request.Path = path;
        request.Query = query;
        request.Cookie = Cookie;
        return _site->Handle(request);
    }

    int64_t ClassId = 0;
    int64_t PupilId = 0;
    std::string Cookie;

private:
    std::string _folder;
    std::unique_ptr<Store> _store;
    PasswordHasher _hasher{PasswordCost::TestOnlyMinimum()};
    SystemClock _clock;
    std::unique_ptr<teacher::TeacherSite> _site;
};

// The fixture is built before the loop and so is not timed. The suffix counts only for class
// pages, and "bytes" is the body size of the last answer.
void Page(benchmark::State& state, const std::string& suffix, bool pupil, const Form& query = {}) {
    TeacherClass fixture;
    const std::string path = pupil ? "/teacher/pupil/" + std::to_string(fixture.PupilId)
                                   : "/teacher/class/" + std::to_string(fixture.ClassId) + suffix;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto response = fixture.Get(path, query);
        if (response.Status != 200) state.SkipWithError("the page was refused");
        bytes = response.Body.size();
        benchmark::DoNotOptimize(response);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_ClassPage(benchmark::State& state) {
    Page(state, "", false, {{"sort", "progress"}});
}
BENCHMARK(BM_ClassPage)->Unit(benchmark::kMillisecond);

void BM_ClassCsv(benchmark::State& state) {
    Page(state, "/csv", false);
}
BENCHMARK(BM_ClassCsv)->Unit(benchmark::kMillisecond);

void BM_PupilPage(benchmark::State& state) {
    Page(state, "", true);
}
BENCHMARK(BM_PupilPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
