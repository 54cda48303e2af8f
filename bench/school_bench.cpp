// The school service's two checks side by side: a password (Argon2id at the served cost) and a
// session (the whole user-information request against an SQLite store). The session check must
// be at least a thousand times cheaper: it runs on every request, the password only at sign-in.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "school/api/GameApi.h"
#include "school/auth/Clock.h"
#include "school/auth/Passwords.h"
#include "school/store/Store.h"

namespace {

using namespace school;

void BM_PasswordCheck(benchmark::State& state) {
    const PasswordHasher hasher;
    const std::string hash = hasher.Hash("correct horse");
    for (auto _ : state) benchmark::DoNotOptimize(hasher.Verify(hash, "correct horse"));
}
BENCHMARK(BM_PasswordCheck)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SessionCheck(benchmark::State& state) {
    char pattern[] = "/tmp/yk-school-bench-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    {
        auto store = OpenStore(folder + "/school.db", true);
        store->Migrate();
        const int64_t schoolId = store->AddSchool("벤치초등학교", BlockedWindow{"22:00", "06:00"});
        store->AddClass(SchoolClass{0, schoolId, 3, 1, "김선생"});
        const PasswordHasher hasher(PasswordCost::TestOnlyMinimum());
        Pupil pupil;
        pupil.SchoolId = schoolId;
        pupil.LoginId = "bench";
        pupil.PasswordHash = hasher.Hash("pw");
        pupil.Name = "벤치";
        pupil.Grade = 3;
        pupil.ClassNo = 1;
        pupil.Number = 1;
        store->AddPupil(pupil);
        SystemClock clock;
        GameApi api(*store, hasher, clock);
        const auto login = api.Login({{"gameNo", "12"}, {"loginId", "bench"}, {"loginPw", "pw"}}, "127.0.0.1");
        const Form form{{"gameNo", "12"}, {"uuid", login["data"]["uuid"].get<std::string>()}};
        for (auto _ : state) {
            auto answer = api.UserInfo(form);
            if (answer["code"] != 1) state.SkipWithError("the session was refused");
            benchmark::DoNotOptimize(answer);
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SessionCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
