// The game's requests over both fronts, plain HTTP and HTTPS, on 127.0.0.1: the same routes,
// the same answers and refusals.
#include "school/api/HttpService.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "school/store/TestDatabases.h"

namespace school {
namespace {

using nlohmann::json;

// Drives the service with a real HTTP client over a socket, each test once per front. The fixture
// fills a SQLite database with one school, one class and one pupil, builds the API and the service
// on it, and runs the service on its own thread until TearDown. The tests send requests through
// Send or PostJson and check the answers, and in one place the store itself.
enum class eFront : int32_t { Plain = 0, Tls = 1 };

class HttpServiceTest : public ::testing::TestWithParam<eFront> {
protected:
    void SetUp() override {
        _store = OpenStore(_database.Url(), true);
        _store->Migrate();
        const int64_t schoolId = _store->AddSchool("한빛초등학교", BlockedWindow{"22:00", "06:00"});
        _store->AddClass(SchoolClass{0, schoolId, 3, 1, "김선생"});
        Pupil pupil;
        pupil.SchoolId = schoolId;
        pupil.LoginId = "kim";
        pupil.PasswordHash = _hasher.Hash("kim-pw");
        pupil.Name = "김하늘";
        pupil.Grade = 3;
        pupil.ClassNo = 1;
        pupil.Number = 1;
        _kim = _store->AddPupil(pupil);
        _api = std::make_unique<GameApi>(*_store, _hasher, _clock);

        HttpSettings http;
        // A free port is picked, so test processes running side by side do not collide. The
        // clients use the port that Bind returns.
        http.Port = 0;
        // Low enough that the 2000-byte body in the refusal cases is over the limit.
        http.MaxBody = 1024;
        if (GetParam() == eFront::Tls) {
            // The process id keeps test processes from overwriting each other's certificate.
            _folder = std::filesystem::path(::testing::TempDir()) / ("yk-tls-" + std::to_string(getpid()));
            std::filesystem::create_directories(_folder);
            http.CertFile = (_folder / "cert.pem").string();
            http.KeyFile = (_folder / "key.pem").string();
            // Needs the openssl command on the machine. The certificate is self-signed, which is
            // why Send turns verification off.
            const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                                     http.KeyFile + " -out " + http.CertFile + " >/dev/null 2>&1";
            // A failed assertion leaves SetUp here with _service still null; TearDown checks for
            // that.
            ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a certificate";
        }
        _service = std::make_unique<HttpService>(*_api, http);
        // Bound on the test's thread, before the serving thread starts, so _port is set by the
        // time a test connects.
        _port = _service->Bind();
        _thread = std::thread([this] { _service->Run(); });
    }

    void TearDown() override {
        if (_service) {
            // Stop makes Run return, so the join can finish. A std::thread destroyed without being
            // joined would end the process.
            _service->Stop();
            _thread.join();
        }
        if (!_folder.empty()) std::filesystem::remove_all(_folder);
    }

    // Sends GET as such and every other method as a POST with a form body. Each call opens a new
    // connection.
    httplib::Result Send(const std::string& method, const std::string& path, const std::string& body = "") {
        // Generic because the plain and TLS clients are different types.
        const auto send = [&](auto& client) {
            client.set_connection_timeout(10);
            client.set_read_timeout(10);
            if (method == "GET") return client.Get(path);
            return client.Post(path, body, "application/x-www-form-urlencoded");
        };
        if (GetParam() == eFront::Tls) {
            httplib::SSLClient client("127.0.0.1", _port);
            client.enable_server_certificate_verification(false);
            return send(client);
        }
        httplib::Client client("127.0.0.1", _port);
        return send(client);
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. When no
    // response came at all, the result is a null JSON value.
    json PostJson(const std::string& path, const std::string& body, int expectedStatus = 200) {
        const auto result = Send("POST", path, body);
        EXPECT_TRUE(result) << path;
        if (!result) return nullptr;
        EXPECT_EQ(result->status, expectedStatus) << path;
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");
        return json::parse(result->body);
    }

    // Members are destroyed from the bottom up: the service goes before the API it refers to, and
    // the API before the store.
    testing::TestDatabase _database{testing::eBackend::Sqlite};
    std::unique_ptr<Store> _store;
    PasswordHasher _hasher{PasswordCost::TestOnlyMinimum()};
    ManualClock _clock;
    std::unique_ptr<GameApi> _api;
    std::filesystem::path _folder;
    std::unique_ptr<HttpService> _service;
    std::thread _thread;
    int _port = 0;
    int64_t _kim = 0;
};

TEST_P(HttpServiceTest, TheGameSignsInReportsAndResumesOverEitherFront) {
    const json login = PostJson("/api/game/login", "gameNo=12&loginId=kim&loginPw=kim-pw");
    ASSERT_EQ(login["code"], 1) << login.dump();
    // The key from the login identifies the pupil in the requests that follow; the report and
    // game-over requests carry the pupil's number as well.
    const std::string key = login["data"]["uuid"];
    const std::string owner = "userNo=" + std::to_string(_kim) + "&gameNo=12&uuid=" + key;
    const json saved = PostJson("/api/game/prog/save", owner + "&grade=4&stageNum=2&level=6&score=900&stars=3");
    EXPECT_EQ(saved["data"]["saved"], true) << saved.dump();
    // Acknowledged means committed: the store holds it the moment the answer is in.
    EXPECT_EQ(_store->Clears(_kim).size(), 1u);
    const json info = PostJson("/api/game/userInfo", "gameNo=12&uuid=" + key);
    // The level just reported comes back as the place to resume.
    EXPECT_EQ(info["lastLevel"], 6);
    // The start of the school's blocked window, as set in SetUp.
    EXPECT_EQ(info["startTime"], "22:00");
    EXPECT_EQ(PostJson("/api/game/over", owner)["data"]["counted"], true);
    EXPECT_EQ(
        PostJson("/api/game/rank", "gameNo=12&uuid=" + key + "&grade=4&stageNum=2&level=6")["data"]["me"]["score"],
        900);
}

// An unknown path is 404, a known path with the wrong method is 405, and both are decided by the
// router. The last two cases reach the API's route and are refused with 200 and code −1. Over TLS,
// the 413 also covers the error handler that gives the library's own refusal its JSON body.
TEST_P(HttpServiceTest, RefusalsHaveTheSameStatusAndJsonOnEitherFront) {
    const struct {
        const char* Method;
        const char* Path;
        std::string Body;
        int Status;
        int Code;
    } cases[] = {
        {"POST", "/api/game/nothing", "", 404, -1},
        {"POST", "/elsewhere", "", 404, -1},
        {"GET", "/api/game/login", "", 405, -1},
        {"POST", "/api/game/login", std::string(2000, 'x'), 413, -1},
        {"POST", "/api/game/userInfo", "gameNo=12&uuid=%zz", 200, -1},
        {"POST", "/api/game/userInfo", "gameNo=12&uuid=0123456789abcdef0123456789abcdef", 200, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Method) + " " + c.Path);
        const auto result = Send(c.Method, c.Path, c.Body);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.Status);
        // Parsing without exceptions yields a discarded value for a body that is not JSON, so the
        // failure can print that body.
        const json answer = json::parse(result->body, nullptr, false);
        ASSERT_FALSE(answer.is_discarded()) << result->body;
        EXPECT_EQ(answer["code"], c.Code);
        EXPECT_TRUE(answer["error"].is_string());
        if (c.Status == 405) {
            EXPECT_EQ(result->get_header_value("Allow"), "POST");
        }
    }
}

// Names the variants by front, so a failure reads as ending in /Plain or /Tls.
INSTANTIATE_TEST_SUITE_P(Fronts, HttpServiceTest, ::testing::Values(eFront::Plain, eFront::Tls),
                         [](const auto& info) { return info.param == eFront::Plain ? "Plain" : "Tls"; });

}  // namespace
}  // namespace school
