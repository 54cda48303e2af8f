// The school service's game requests without HTTP: the bytes decoded as a URL-encoded form body
// and answered on every request path, against an SQLite store holding the demo school. Every
// answer must be JSON with a "code". So that the fuzzer can reach past the session check, "@K"
// in the body stands for a live session key and "@U" for its pupil's number (the first input
// byte picks which of the demo's pupils).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "school/admin/Admin.h"
#include "school/api/GameApi.h"
#include "school/auth/Clock.h"
#include "school/auth/Passwords.h"
#include "school/store/Store.h"

namespace {

struct Signed {
    std::string Key;
    std::string UserNo;
};

struct World {
    std::filesystem::path Folder;
    std::unique_ptr<school::Store> Store;
    school::PasswordHasher Hasher{school::PasswordCost::TestOnlyMinimum()};
    school::ManualClock Clock;
    std::unique_ptr<school::GameApi> Api;
    std::vector<Signed> Sessions;

    World() {
        Folder = std::filesystem::temp_directory_path() / ("yk-fuzz-school-" + std::to_string(getpid()));
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        const std::string database = (Folder / "school.sqlite").string();
        std::ostringstream out, err;
        if (school::RunAdmin({"--database", database, "demo"}, out, err) != 0)
            yolkara::fuzz::Fail("the demo school could not be made: " + err.str());
        Store = school::OpenStore(database, false);
        // The demo's passwords are random and hashed at the service's cost; known ones at the
        // cheapest cost keep a login from costing the run tens of milliseconds.
        std::istringstream csv(out.str());
        std::string line;
        std::getline(csv, line);  // the header
        while (std::getline(csv, line)) {
            const std::string login = line.substr(0, line.find(','));
            const auto pupil = Store->FindPupilByLogin(login);
            if (!pupil) continue;
            Store->SetPupilPassword(pupil->Id, Hasher.Hash(login + "-pw"));
        }
        Api = std::make_unique<school::GameApi>(*Store, Hasher, Clock);
        for (const std::string login : {"demo-new", "demo-star"}) {
            const auto answer = Api->Handle(
                "game/login", {{"gameNo", "12"}, {"loginId", login}, {"loginPw", login + "-pw"}}, "127.0.0.1");
            if (answer.value("code", 0) != 1) yolkara::fuzz::Fail("a demo pupil cannot sign in: " + answer.dump());
            Sessions.push_back(
                {answer["data"]["uuid"].get<std::string>(), std::to_string(Store->FindPupilByLogin(login)->Id)});
        }
    }
    ~World() {
        Api.reset();
        Store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }
};

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yolkara::fuzz::QuietLogs();
    static World world;
    if (size < 1) return 0;
    const Signed& session = world.Sessions[data[0] % world.Sessions.size()];
    std::string body(yolkara::fuzz::Bytes(data + 1, size - 1));
    ReplaceAll(body, "@K", session.Key);
    ReplaceAll(body, "@U", session.UserNo);

    const auto form = school::ParseForm(body);
    if (!form) return 0;
    // Failed logins from one address are throttled; a few addresses keep the login path open.
    const std::string address = "127.0.0." + std::to_string(1 + data[0] % 8);
    for (const char* path : {"game/login", "game/userInfo", "game/prog/save", "game/over", "game/rank", "game/none"}) {
        const nlohmann::json answer = world.Api->Handle(path, *form, address);
        if (!answer.is_object() || !answer.contains("code") || !answer["code"].is_number_integer())
            yolkara::fuzz::Fail(std::string(path) + " answered without a code: " + answer.dump());
        // What goes on the wire must be text the game's parser takes back.
        const std::string wire = answer.dump();
        if (nlohmann::json::parse(wire, nullptr, false).is_discarded())
            yolkara::fuzz::Fail(std::string(path) + " answered with text that is no JSON: " + wire);
    }
    return 0;
}
