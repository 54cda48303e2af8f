// The web layer against a real listener on 127.0.0.1: every verb and result form, error
// statuses, a refused connection, slow answers, long polling, the piecewise upload with its
// retries, the addresses and the answer envelope, and named API calls over both request paths.
#include "framework/periphery/KWebClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/net/HttpListener.h"
#include "framework/periphery/KWebBase.h"
#include "framework/periphery/KWebRequest.h"
#include "tests/support/World.h"

namespace {

using engine::net::HttpListener;
using engine::net::HttpReply;
using engine::net::HttpRequestInfo;
using K7v::Network::eWebRequestMethod;
using K7v::Network::KEngineWebRequest;
using K7v::Network::KHttpContent;
using K7v::Network::KWebBase;
using K7v::Network::KWebClient;
using K7v::Network::KWebRequest;

std::string Decoded(std::string target) {
    for (size_t at; (at = target.find("%2C")) != std::string::npos;) target.replace(at, 3, ",");
    return target;
}

// What the server saw of one request.
struct Seen {
    std::string Method;
    std::string Path;
    std::string Body;
    std::string ContentType;
    std::string ContentTypeUnderscore;
    std::string Target;
    std::vector<std::pair<std::string, std::string>> Params;
};

class WebTest : public ::testing::Test {
protected:
    void SetUp() override {
        KWebClient::Reset();
        listener = std::make_unique<HttpListener>([this](const HttpRequestInfo& req) {
            {
                std::lock_guard lock(mutex);
                seen.push_back({req.Method, req.Path, req.Body, req.Header("Content-Type"), req.Header("Content_Type"),
                                req.Target, req.Params});
            }
            if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
            return HttpReply{status.load(), answer.empty() ? req.Method + ":" + req.Body : answer, "text/plain", {}};
        });
        ASSERT_TRUE(listener->Start(0, "127.0.0.1")) << listener->Error();
        KWebBase::BaseUrl = Url("/api");
    }
    void TearDown() override {
        listener->Stop();
        KWebClient::Reset();
    }

    std::string Url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(listener->Port()) + std::string(path);
    }
    // A port nobody listens on.
    static std::string RefusedUrl() {
        HttpListener closed([](const HttpRequestInfo&) { return HttpReply{}; });
        EXPECT_TRUE(closed.Start(0, "127.0.0.1"));
        const int32_t port = closed.Port();
        closed.Stop();
        return "http://127.0.0.1:" + std::to_string(port) + "/api";
    }

    // Steps frames until the task ends; network time is real, so wait between frames.
    template <class T>
    void Drive(const engine::Task<T>& task) {
        for (int i = 0; i < 5000 && !task.IsDone(); ++i) {
            world.Tick();
            if (!task.IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(task.IsDone()) << "the task never completed";
    }
    template <class T>
    T Await(const engine::Task<T>& task) {
        Drive(task);
        return task.Result();
    }
    std::vector<Seen> Requests() {
        std::lock_guard lock(mutex);
        return seen;
    }

    yktest::World world;
    std::unique_ptr<HttpListener> listener;
    std::mutex mutex;
    std::vector<Seen> seen;
    std::atomic<int32_t> status{200};
    std::atomic<int32_t> delayMs{0};
    std::string answer;
};

TEST_F(WebTest, EveryVerbSendsItsMethodBodyAndDefaultHeaderAndEveryFormReadsTheAnswer) {
    const KHttpContent body{"{\"n\":1}", "application/json"};
    struct Case {
        const char* Method;
        std::function<KWebClient::TextTask()> Text;
        std::function<KWebClient::StreamTask()> Stream;
        std::function<KWebClient::BytesTask()> Bytes;
        std::string Expected;
    };
    const std::string u = Url("/api/x");
    const std::vector<Case> cases = {
        {"POST", [&] { return KWebClient::PostStringAsync(u, body); },
         [&] { return KWebClient::PostStreamAsync(u, body); }, [&] { return KWebClient::PostBinaryAsync(u, body); },
         "POST:{\"n\":1}"},
        {"GET", [&] { return KWebClient::GetStringAsync(u); }, [&] { return KWebClient::GetStreamAsync(u); },
         [&] { return KWebClient::GetByteArrayAsync(u); }, "GET:"},
        {"PUT", [&] { return KWebClient::PutStringAsync(u, body); },
         [&] { return KWebClient::PutStreamAsync(u, body); }, [&] { return KWebClient::PutByteArrayAsync(u, body); },
         "PUT:{\"n\":1}"},
        {"DELETE", [&] { return KWebClient::DeleteStringAsync(u); }, [&] { return KWebClient::DeleteStreamAsync(u); },
         [&] { return KWebClient::DeleteByteArrayAsync(u); }, "DELETE:"},
        {"PATCH", [&] { return KWebClient::PatchStringAsync(u, body); },
         [&] { return KWebClient::PatchStreamAsync(u, body); },
         [&] { return KWebClient::PatchByteArrayAsync(u, body); }, "PATCH:{\"n\":1}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Method);
        EXPECT_EQ(Await(c.Text()), c.Expected);
        const auto stream = Await(c.Stream());
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->str(), c.Expected);
        const auto bytes = Await(c.Bytes());
        ASSERT_TRUE(bytes);
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.Expected);
        const Seen last = Requests().back();
        EXPECT_EQ(last.Method, c.Method);
        EXPECT_EQ(last.Path, "/api/x");
        EXPECT_EQ(last.ContentTypeUnderscore, "application/json") << "the shared client's default header";
    }
    EXPECT_EQ(world.Log().Count("Retry..?"), 0u);
}

TEST_F(WebTest, ErrorStatusesGiveNoneOrEmptyAndLogTheRetryLineOnce) {
    struct Case {
        int32_t Status;
        const char* Line;
        std::function<KWebClient::ResponseTask()> Send;
    };
    const std::string u = Url("/api/e");
    const std::vector<Case> cases = {
        {404, "GetAsync : Retry..?", [&] { return KWebClient::GetAsync(u); }},
        {500, "PostAsync : Retry..?",
         [&] {
             return KWebClient::PostAsync(u, {"a", "text/plain"});
         }},
        {500, "PutAsync : Retry..?",
         [&] {
             return KWebClient::PutAsync(u, {"a", "text/plain"});
         }},
        {403, "DeleteAsync : Retry..?", [&] { return KWebClient::DeleteAsync(u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        status = c.Status;
        world.Log().Clear();
        EXPECT_FALSE(Await(c.Send()).has_value());
        EXPECT_EQ(world.Log().Count(c.Line), 1u);
    }
    status = 404;
    world.Log().Clear();
    EXPECT_EQ(Await(KWebClient::GetStringAsync(u)), "");
    EXPECT_FALSE(Await(KWebClient::GetByteArrayAsync(u)).has_value());
    EXPECT_EQ(Await(KWebClient::GetStreamAsync(u)), nullptr);
    EXPECT_EQ(world.Log().Count("GetAsync : Retry..?"), 3u) << "once per request, nothing retried";
    EXPECT_EQ(Requests().size(), cases.size() + 3);
}

TEST_F(WebTest, ARefusedConnectionLogsItsReasonThenTheRetryLine) {
    EXPECT_EQ(Await(KWebClient::GetStringAsync(RefusedUrl() + "/x")), "");
    ASSERT_EQ(world.Log().Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(world.Log().Count("GetAsync : Retry..?"), 1u);
    EXPECT_EQ(world.Log().Lines().front().first, engine::LogLevel::Error) << "the reason comes first";
}

TEST_F(WebTest, ASlowAnswerArrivesFramesLaterUnlessItOutlastsTheTimeout) {
    delayMs = 300;
    answer = "late";
    const auto task = KWebClient::GetStringAsync(Url("/api/slow"));
    world.Tick();
    EXPECT_FALSE(task.IsDone()) << "the frame goes on while the answer is awaited";
    EXPECT_EQ(Await(task), "late");

    KWebClient::SetTimeout(0.05);
    EXPECT_EQ(Await(KWebClient::GetStringAsync(Url("/api/slow"))), "");
    EXPECT_EQ(world.Log().Count("GetAsync : Retry..?"), 1u);
}

TEST_F(WebTest, LongPollingWaitsForTheAnswerWhateverItsStatusAndFaultsWithoutOne) {
    KWebClient::SetTimeout(0.05);  // the poll has its own, unlimited wait
    delayMs = 300;
    status = 500;
    answer = "event";
    EXPECT_EQ(Await(KWebClient::LongPollingAsync(Url("/poll"))), "event");
    EXPECT_TRUE(Requests().back().ContentTypeUnderscore.empty()) << "without the shared default headers";
    EXPECT_EQ(world.Log().Count("Retry"), 0u);

    const auto refused = KWebClient::LongPollingAsync(RefusedUrl());
    Drive(refused);
    EXPECT_TRUE(refused.IsFaulted());
    EXPECT_THROW(refused.Result(), K7v::Network::KWebException);
}

TEST_F(WebTest, BinaryUploadWritesPiecesOfOneMebibyteAndReportsEach) {
    std::vector<uint8_t> data(2 * 1048576 + 524288);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
    std::vector<uint64_t> reports;
    const bool ok = Await(
        KWebClient::BinaryUpload(Url("/upload"), "application/octet-stream", data, [&](uint64_t sent, uint64_t total) {
            EXPECT_TRUE(world.Engine().IsMainThread());
            EXPECT_EQ(total, data.size());
            reports.push_back(sent);
        }));
    world.Tick();  // reports posted with the last piece run at the next frame at the latest
    EXPECT_TRUE(ok);
    EXPECT_EQ(reports, (std::vector<uint64_t>{1048576, 2097152, 2621440}));
    const Seen got = Requests().back();
    EXPECT_EQ(got.Method, "POST");
    EXPECT_EQ(got.ContentType, "application/octet-stream");
    EXPECT_EQ(got.ContentTypeUnderscore, "application/octet-stream");
    EXPECT_TRUE(got.Body == std::string(data.begin(), data.end())) << "every byte arrives in order";
    EXPECT_EQ(world.Log().Count("BinaryUpload Try"), 1u);
    EXPECT_EQ(world.Log().Count("BinaryUpload Complate"), 1u);

    // A later upload reports to its own callback only.
    std::vector<uint64_t> second;
    reports.clear();
    EXPECT_TRUE(Await(KWebClient::BinaryUpload(Url("/upload"), "text/plain", {1, 2, 3},
                                               [&](uint64_t sent, uint64_t) { second.push_back(sent); })));
    world.Tick();
    EXPECT_EQ(second, (std::vector<uint64_t>{3}));
    EXPECT_TRUE(reports.empty());
}

TEST_F(WebTest, BinaryUploadRetriesUntilItsCountIsSpent) {
    status = 500;
    EXPECT_FALSE(Await(KWebClient::BinaryUpload(Url("/upload"), "text/plain", {1, 2}, 2, {})));
    EXPECT_EQ(Requests().size(), 3u);
    EXPECT_EQ(world.Log().Count("BinaryUpload Try"), 3u);
    EXPECT_EQ(world.Log().Count("BinaryUpload Fail : "), 3u);

    // A failure then a success stops at the success.
    world.Log().Clear();
    std::thread heal([this] {
        while (Requests().size() < 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        status = 200;
    });
    const bool ok = Await(KWebClient::BinaryUpload(Url("/upload"), "text/plain", {1, 2}, 5, {}));
    heal.join();
    EXPECT_TRUE(ok);
    EXPECT_LE(Requests().size(), 6u);
    EXPECT_EQ(world.Log().Count("BinaryUpload Complate"), 1u);

    EXPECT_FALSE(Await(KWebClient::BinaryUpload(RefusedUrl(), "text/plain", {1}, 0, {})));
}

TEST_F(WebTest, DefaultHeadersAreSetAddedAndRemovedByName) {
    KWebClient::SetDefaultHeader("X-A", "1");
    KWebClient::AddDefaultHeader("X-A", std::vector<std::string>{"2", "3"});
    KWebClient::SetDefaultHeader("X-B", std::vector<std::string>{"b"});
    KWebClient::RemoveDefaultHeader("X-B", "not looked at");
    EXPECT_EQ(KWebClient::DefaultHeaders().at("X-A"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(KWebClient::DefaultHeaders().count("X-B"), 0u);
    KWebClient::RemoveDefaultHeader(KWebClient::CONTENT_TYPE);
    Await(KWebClient::GetStringAsync(Url("/h")));
    EXPECT_TRUE(Requests().back().ContentTypeUnderscore.empty());
}

TEST(KWebBaseTest, MakeUrlJoinsPairsWithCommas) {
    EXPECT_EQ(KWebBase::MakeUrl("b", "m"), "b/m");
    EXPECT_EQ(KWebBase::MakeUrl("b", "m", {"x", "1", "y", "2"}), "b/m?x=1,y=2");
    EXPECT_EQ(KWebBase::MakeUrl("http://h/api", "user/get", {"id", "김"}), "http://h/api/user/get?id=김");
    EXPECT_THROW(KWebBase::MakeUrl("b", "m", {"x", "1", "y"}), std::invalid_argument);
}

struct Score {
    int32_t Points = 0;
    std::string Name;
};
void from_json(const engine::Json& j, Score& s) {
    s.Points = j.at("Points").get<int32_t>();
    s.Name = j.at("Name").get<std::string>();
}

TEST(KWebBaseTest, TheEnvelopeGivesItsStatusAndData) {
    yktest::World world;
    struct Case {
        const char* Text;
        std::optional<std::string> Status;
    };
    const std::vector<Case> cases = {
        {R"([""])", ""},         {R"(["Exists", 1])", "Exists"}, {R"([1, "OK"])", std::nullopt},
        {R"([])", std::nullopt}, {R"({"a":1})", std::nullopt},   {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(KWebBase::ParseWebResponse(c.Text), c.Status) << c.Text;
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Warning, "ParseWebResponse"), 3u) << "what is not an array is named";

    const auto good = KWebBase::ParseWebResponse<Score>(R"(["", {"Points": 7, "Name": "별"}])");
    EXPECT_EQ(good.first, "");
    ASSERT_TRUE(good.second);
    EXPECT_EQ(good.second->Points, 7);
    EXPECT_EQ(good.second->Name, "별");
    const auto statusOnly = KWebBase::ParseWebResponse<Score>(R"(["NotExists"])");
    EXPECT_EQ(statusOnly.first, "NotExists");
    EXPECT_FALSE(statusOnly.second);
    const auto wrong = KWebBase::ParseWebResponse<Score>(R"(["", {"Points": "many"}])");
    ASSERT_TRUE(wrong.first);
    EXPECT_NE(wrong.first->find("type must be number"), std::string::npos) << *wrong.first;
    EXPECT_FALSE(wrong.second);
}

TEST_F(WebTest, NamedCallsGoThroughTheClientWithSegmentsOrAJsonBody) {
    answer = R"(["OK", {"Points": 3, "Name": "a"}])";
    EXPECT_EQ(Await(KWebRequest::SendWebMessage(eWebRequestMethod::Get, "rank", {"x", "1", "y", "2"})), "OK");
    Seen last = Requests().back();
    EXPECT_EQ(last.Method, "GET");
    EXPECT_EQ(last.Path, "/api/rank");
    // The client percent-encodes the comma on the wire; the server reads it back as one.
    EXPECT_EQ(Decoded(last.Target), "/api/rank?x=1,y=2");

    const auto scored = Await(KWebRequest::SendWebMessage<Score>(eWebRequestMethod::Post, "save",
                                                                 std::map<std::string, std::string>{{"k", "v"}}));
    EXPECT_EQ(scored.first, "OK");
    ASSERT_TRUE(scored.second);
    EXPECT_EQ(scored.second->Points, 3);
    last = Requests().back();
    EXPECT_EQ(last.Method, "POST");
    EXPECT_EQ(last.Body, R"({"k":"v"})");
    EXPECT_EQ(last.ContentType.rfind("application/json", 0), 0u);

    const size_t sent = Requests().size();
    EXPECT_EQ(Await(KWebRequest::SendWebMessage(eWebRequestMethod::Put, "rank", {"x", "1"})), "WrongUse");
    EXPECT_EQ(Await(KWebRequest::SendWebMessage(eWebRequestMethod::Get, "save", engine::Json::object())), "WrongUse");
    EXPECT_EQ(Await(KWebRequest::SendWebMessage<Score>(eWebRequestMethod::Head, "rank", {})).first, "WrongUse");
    EXPECT_EQ(Requests().size(), sent) << "a wrong use sends nothing";
}

TEST_F(WebTest, EngineRequestsSendFormsMultipartAndBodiesAndKeepErrorAnswers) {
    answer = R"(["OK"])";
    EXPECT_EQ(Await(KEngineWebRequest::SendWebMessage(eWebRequestMethod::Get, "a", {"p", "1"})), "OK");
    EXPECT_EQ(Requests().back().Method, "GET");

    answer.clear();
    // The first parameter is the body, and the pairs are the address's segments as well.
    EXPECT_EQ(Await(KEngineWebRequest::SendWebMessageText(eWebRequestMethod::Post, "b", {"k", "v"})), "POST:k");
    EXPECT_EQ(Requests().back().Target, "/api/b?k=v");
    EXPECT_EQ(Await(KEngineWebRequest::SendWebMessageText(eWebRequestMethod::Post, "b", {})), "POST:");

    EXPECT_EQ(
        Await(KEngineWebRequest::SendWebMessageText(
            eWebRequestMethod::Post, "f", KEngineWebRequest::Form{{"grade", "3"}, {"이름", "민수"}}, std::nullopt)),
        "POST:grade=3&%EC%9D%B4%EB%A6%84=%EB%AF%BC%EC%88%98");

    const std::string boundary = "b0undary";
    Await(KEngineWebRequest::SendWebMessageText(
        eWebRequestMethod::Post, "m",
        KEngineWebRequest::Sections{{"note", "hi", "", ""}, {"file", "x\r\n--y", "a.txt", "text/plain"}},
        KEngineWebRequest::Bytes(boundary.begin(), boundary.end())));
    EXPECT_EQ(Requests().back().ContentType, "multipart/form-data; boundary=b0undary");
    using Fields = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Requests().back().Params, (Fields{{"file", "x\r\n--y"}, {"note", "hi"}}))
        << "the server reads both parts";

    EXPECT_EQ(Await(KEngineWebRequest::SendWebMessageText(eWebRequestMethod::Put, "p", KEngineWebRequest::Bytes{65, 66},
                                                          std::nullopt)),
              "PUT:AB");
    const size_t sent = Requests().size();
    EXPECT_EQ(Await(KEngineWebRequest::SendWebMessageText(eWebRequestMethod::Delete, "d", {"x", "1"})), "");
    EXPECT_EQ(Await(KEngineWebRequest::SendWebMessageText(eWebRequestMethod::Put, "p", KEngineWebRequest::Form{},
                                                          std::nullopt)),
              "");
    EXPECT_EQ(Requests().size(), sent);

    // The server's error answer is still the answer; only no answer at all is none.
    status = 500;
    answer = R"(["Error"])";
    EXPECT_EQ(Await(KEngineWebRequest::SendWebMessage(eWebRequestMethod::Get, "a", {})), "Error");
    KWebBase::BaseUrl = RefusedUrl();
    world.Log().Clear();
    EXPECT_EQ(Await(KEngineWebRequest::SendWebMessageText(eWebRequestMethod::Get, "a", {})), "");
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error), 1u);
}

}  // namespace
