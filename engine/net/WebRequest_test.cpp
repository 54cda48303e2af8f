// Web requests against real sockets on 127.0.0.1: a form POST answered with JSON, refused and
// silent servers, error statuses, broken answers, and completion on the main thread.
#include "engine/net/WebRequest.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "engine/net/HttpListener.h"
#include "engine/net/Json.h"
#include "tests/support/World.h"

namespace {

using engine::net::eWebResult;
using engine::net::HttpListener;
using engine::net::HttpReply;
using engine::net::HttpRequestInfo;
using engine::net::WebRequest;
using engine::net::WebResponse;

// Drives WebRequest over loopback sockets from sending to completion, and checks EncodeForm by
// itself. HttpListener gives the well-formed answers and RawServer the broken or missing ones,
// each on a port the system picks. A completion arrives only while the world is ticked, so Run
// steps frames until its callback has been called. The shutdown tests instead let the World go out
// of scope while a silent server holds the request open, then look at what became of the callback
// or the coroutine.
std::string Local(int32_t port, std::string_view path) {
    return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

// A bare TCP server that answers every connection with fixed bytes (or nothing), for answers
// no well-behaved server would give.
class RawServer {
public:
    // The socket is already listening when the constructor returns, so a client can connect even
    // before the thread reaches accept.
    explicit RawServer(std::string answer, bool silent = false) : _answer(std::move(answer)), _silent(silent) {
        _fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free one; getsockname below reads back which.
        addr.sin_port = 0;
        EXPECT_EQ(bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        EXPECT_EQ(listen(_fd, 4), 0);
        socklen_t len = sizeof(addr);
        getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
        // Started last, since Serve uses the socket set up above.
        _thread = std::thread([this] { Serve(); });
    }
    // _stop is set first so that both loops in Serve can end; the shutdown then wakes a thread
    // blocked in accept, and the join waits for it.
    ~RawServer() {
        _stop = true;
        shutdown(_fd, SHUT_RDWR);
        close(_fd);
        _thread.join();
    }
    int32_t Port() const { return _port; }

private:
    void Serve() {
        while (!_stop) {
            const int client = accept(_fd, nullptr, nullptr);
            // This is the way out when the destructor has shut the listening socket.
            if (client < 0) return;
            // The request is read before answering, because closing a socket with unread input can
            // reset the connection and lose the answer.
            char buffer[4096];
            (void)recv(client, buffer, sizeof(buffer), 0);
            // A silent server keeps the connection open without a byte until it is destroyed, so
            // the client sees neither an answer nor a close.
            if (_silent) {
                while (!_stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            } else {
                (void)send(client, _answer.data(), _answer.size(), MSG_NOSIGNAL);
            }
            // The close marks the end of the data, which is how a client notices a body shorter
            // than promised.
            close(client);
        }
    }

    std::string _answer;
    bool _silent;
    int _fd = -1;
    int32_t _port = 0;
    // Written by the test's thread and read by the server's.
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

class WebRequestTest : public ::testing::Test {
protected:
    // Steps frames until the request completes; network time is real, so wait between frames.
    WebResponse Run(const WebRequest& request) {
        // The callback fills this from inside Tick on the same thread, so it needs no lock.
        std::optional<WebResponse> out;
        request.Send([&](WebResponse r) {
            completedOnMain = world.Engine().IsMainThread() && world.Engine().InFrame();
            out = std::move(r);
        });
        // At most 3000 rounds of 2 ms, so a request that never completes fails the test after 6
        // seconds or a little more.
        for (int i = 0; i < 3000 && !out; ++i) {
            world.Tick();
            if (!out) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(out.has_value()) << "the request never completed";
        return out.value_or(WebResponse{});
    }

    yktest::World world;
    // Set by the callback in Run, so it describes the latest request that completed.
    bool completedOnMain = false;
};

TEST_F(WebRequestTest, FormPostIsAnsweredWithJsonOnTheMainThread) {
    // Atomic because the handler writes it on another thread.
    std::atomic<bool> servedOffMain{false};
    const auto mainId = std::this_thread::get_id();
    HttpListener listener([&](const HttpRequestInfo& req) {
        servedOffMain = std::this_thread::get_id() != mainId;
        engine::Json answer;
        answer["code"] = 1;
        answer["method"] = req.Method;
        answer["path"] = req.Path;
        answer["contentType"] = req.Header("content-type");
        answer["body"] = req.Body;
        answer["data"]["loginId"] = req.Param("loginId");
        answer["data"]["loginPw"] = req.Param("loginPw");
        return HttpReply{200, answer.dump(), "application/json", {}};
    });
    ASSERT_TRUE(listener.Start(0, "127.0.0.1")) << listener.Error();

    // The password holds the characters that have a meaning in a form. Left unescaped, "a&b=c+d%"
    // would split at '&' and its '+' would be read as a space.
    const WebResponse response =
        Run(WebRequest::PostForm(Local(listener.Port(), "/api/game/login"),
                                 {{"gameNo", "12"}, {"loginId", "김 철수"}, {"loginPw", "a&b=c+d%"}}));

    // An ASSERT, so that a failed request stops here and its body is not parsed as JSON.
    ASSERT_EQ(response.Result, eWebResult::Success) << response.Error;
    EXPECT_TRUE(completedOnMain);
    EXPECT_TRUE(servedOffMain);
    EXPECT_EQ(response.Status, 200);
    const engine::Json answer = engine::Json::parse(response.Body);
    EXPECT_EQ(answer["code"], 1);
    EXPECT_EQ(answer["method"], "POST");
    EXPECT_EQ(answer["path"], "/api/game/login");
    // rfind with position 0 tests for a prefix, so the charset after the media type does not
    // matter.
    EXPECT_EQ(answer["contentType"].get<std::string>().rfind("application/x-www-form-urlencoded", 0), 0u);
    EXPECT_EQ(answer["data"]["loginId"], "김 철수");
    EXPECT_EQ(answer["data"]["loginPw"], "a&b=c+d%");
    EXPECT_EQ(answer["body"].get<std::string>().rfind("gameNo=12&loginId=", 0), 0u) << "fields keep their order";
}

TEST_F(WebRequestTest, TaskFormCompletesWithTheQueryAndStatus) {
    HttpListener listener([](const HttpRequestInfo& req) {
        // The reply is built from the parsed path and the decoded parameter, so %EB%B3%84 must
        // come back as 별.
        return HttpReply{202, req.Method + " " + req.Path + "?" + req.Param("q"), "text/plain", {{"X-Kind", "echo"}}};
    });
    ASSERT_TRUE(listener.Start(0, "127.0.0.1")) << listener.Error();
    auto task = WebRequest::Get(Local(listener.Port(), "/find?q=%EB%B3%84")).Send();
    for (int i = 0; i < 3000 && !task.IsDone(); ++i) {
        world.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(task.IsDone());
    const WebResponse& r = task.Result();
    EXPECT_EQ(r.Result, eWebResult::Success);
    EXPECT_EQ(r.Status, 202);
    EXPECT_EQ(r.Body, "GET /find?별");
    // The server sent "X-Kind"; the lower-case name checks that the lookup ignores case.
    EXPECT_EQ(r.Header("x-kind"), "echo");
}

TEST_F(WebRequestTest, ErrorStatusesAreProtocolFailuresThatKeepTheBody) {
    HttpListener listener([](const HttpRequestInfo& req) {
        // The path names the status to answer with: "/404" without its slash gives 404.
        const int32_t status = std::stoi(req.Path.substr(1));
        return HttpReply{status, "{\"status\":\"" + std::to_string(status) + "\"}", "application/json", {}};
    });
    ASSERT_TRUE(listener.Start(0, "127.0.0.1")) << listener.Error();
    for (int32_t status : {400, 404, 500, 503}) {
        const WebResponse r = Run(WebRequest::PostForm(Local(listener.Port(), "/" + std::to_string(status)), {}));
        EXPECT_EQ(r.Result, eWebResult::ProtocolError) << status;
        EXPECT_EQ(r.Status, status);
        EXPECT_EQ(r.Body, "{\"status\":\"" + std::to_string(status) + "\"}");
        EXPECT_FALSE(r.Error.empty());
    }
}

TEST_F(WebRequestTest, RedirectsAreFollowedToTheirTarget) {
    HttpListener listener([](const HttpRequestInfo& req) {
        // The Location has no host, so the second request must go to the same server.
        if (req.Path == "/old") return HttpReply{302, "", "text/plain", {{"Location", "/new"}}};
        return HttpReply{200, req.Method + " " + req.Path, "text/plain", {}};
    });
    ASSERT_TRUE(listener.Start(0, "127.0.0.1")) << listener.Error();
    const WebResponse r = Run(WebRequest::Get(Local(listener.Port(), "/old")));
    EXPECT_EQ(r.Result, eWebResult::Success) << r.Error;
    EXPECT_EQ(r.Status, 200);
    // The final reply names the method and path it was asked for, which shows that the GET reached
    // the new target.
    EXPECT_EQ(r.Body, "GET /new");
}

TEST_F(WebRequestTest, RefusedConnectionIsAConnectionFailure) {
    int32_t port = 0;
    {
        // A port that was just free and has nobody listening on it now.
        HttpListener probe([](const HttpRequestInfo&) { return HttpReply{}; });
        ASSERT_TRUE(probe.Start(0, "127.0.0.1"));
        // The number is kept while the probe goes out of scope, so the request below meets a port
        // without a listener.
        port = probe.Port();
    }
    const WebResponse r = Run(WebRequest::PostForm(Local(port, "/api/game/login"), {{"gameNo", "12"}}));
    EXPECT_EQ(r.Result, eWebResult::ConnectionError);
    EXPECT_EQ(r.Status, 0);
    // A failure takes the same way back to the main thread as a success.
    EXPECT_TRUE(completedOnMain);
    EXPECT_FALSE(r.Error.empty());
}

TEST_F(WebRequestTest, BrokenAnswersAreDataProcessingFailures) {
    struct Case {
        const char* What;
        std::string Answer;
    };
    // Each answer has a valid status line and headers, so the fault shows only in the body. The
    // first promises 100 bytes and sends 9, the second gives "zz" where a hexadecimal size
    // belongs, and the third has the right length of 8 but is no gzip data.
    const Case cases[] = {
        {"body shorter than its length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"code\":1"},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n"},
        {"corrupt gzip body", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 8\r\n\r\nnot-gzip"},
    };
    for (const Case& c : cases) {
        // A server for each case; its destructor joins the thread before the next one starts.
        RawServer server(c.Answer);
        const WebResponse r = Run(WebRequest::Get(Local(server.Port(), "/")));
        EXPECT_EQ(r.Result, eWebResult::DataProcessingError) << c.What << ": " << r.Error;
    }
}

TEST_F(WebRequestTest, ServerThatNeverAnswersTimesOutAsAConnectionFailure) {
    // The server accepts and reads, so connecting and writing succeed and the 200 ms read limit is
    // what runs out.
    RawServer server("", true);
    auto request = WebRequest::Get(Local(server.Port(), "/"));
    request.SetTimeouts(
        {std::chrono::milliseconds(500), std::chrono::milliseconds(200), std::chrono::milliseconds(500)});
    const WebResponse r = Run(request);
    // No status line arrived, so the failed read counts as a lost connection and not as a broken
    // answer.
    EXPECT_EQ(r.Result, eWebResult::ConnectionError);
}

TEST_F(WebRequestTest, AddressesThatAreNotHttpFailWithoutARequest) {
    // These fail at different checks in ParseUrl: the first and third have no "://", the second
    // has another scheme, and the last has an empty host.
    for (const char* url : {"", "ftp://127.0.0.1/", "127.0.0.1:80/api", "http:///path"}) {
        const WebResponse r = Run(WebRequest::Get(url));
        EXPECT_EQ(r.Result, eWebResult::ConnectionError) << url;
    }
}

TEST(WebRequestShutdown, EngineGoingAwayDropsThePendingCompletion) {
    // Declared outside the world's scope, so it is still holding the connection when the engine
    // goes.
    RawServer server("", true);
    bool called = false;
    {
        yktest::World world;
        // The callback must not run: the default read limit is 30 seconds, so the request is still
        // open when the world is destroyed.
        WebRequest::Get(Local(server.Port(), "/")).Send([&](WebResponse) { called = true; });
        world.Tick();
    }  // the engine joins its worker here, aborting the request
    EXPECT_FALSE(called);
}

// Records its own destruction; as a local of a coroutine it shows when the frame is destroyed,
// even if the coroutine never resumed.
struct SetOnExit {
    bool& Flag;
    ~SetOnExit() { Flag = true; }
};

// The request is taken by value so that it lives in the coroutine's frame. The flags are
// references and must outlive that frame.
engine::Task<> AwaitAnswer(WebRequest request, bool& called, bool& freed) {
    SetOnExit exit{freed};
    (void)co_await request.Send();
    called = true;
}

TEST(WebRequestShutdown, ATaskAwaitingTheAnswerIsFreedWithTheEngine) {
    RawServer server("", true);
    bool called = false;
    bool freed = false;
    {
        yktest::World world;
        auto task = AwaitAnswer(WebRequest::Get(Local(server.Port(), "/")), called, freed);
        world.Tick();
        // The server is silent, so the coroutine is still suspended and its frame must still
        // exist.
        EXPECT_FALSE(freed);
    }
    // Together the two flags show that the frame was destroyed without being resumed.
    EXPECT_FALSE(called);
    EXPECT_TRUE(freed) << "the waiting coroutine's frame was left behind";
}

TEST(WebRequestForm, EncodesReservedAndKoreanCharacters) {
    struct Case {
        WebRequest::Form Form;
        const char* Encoded;
    };
    // No fields give an empty string, and an empty value keeps its '='. A space becomes '+' while
    // a real plus becomes %2B, so the two stay distinct. The Korean letter is three UTF-8 bytes
    // and so three groups, and the marks '-', '_', '.' and '~' pass unchanged.
    const Case cases[] = {
        {{}, ""},
        {{{"gameNo", "12"}}, "gameNo=12"},
        {{{"a", ""}, {"b", "x y"}}, "a=&b=x+y"},
        {{{"pw", "a&b=c+d%/?"}}, "pw=a%26b%3Dc%2Bd%25%2F%3F"},
        {{{"id", "별"}}, "id=%EB%B3%84"},
        {{{"k-_.~", "~"}}, "k-_.~=~"},
    };
    for (const Case& c : cases) EXPECT_EQ(WebRequest::EncodeForm(c.Form), c.Encoded);
}

}  // namespace
