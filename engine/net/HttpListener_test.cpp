// The listener on real ports of 127.0.0.1: serving, concurrent requests, taken ports.
#include "engine/net/HttpListener.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/net/WebRequest.h"

namespace {

using engine::net::eWebResult;
using engine::net::HttpListener;
using engine::net::HttpReply;
using engine::net::HttpRequestInfo;
using engine::net::WebRequest;

// Runs real listeners on the loopback address and talks to them through WebRequest or a raw
// socket. Most tests start on port 0, so the system picks a free port and the test reads it back
// through Port, which avoids clashes with whatever else runs on the machine. Listeners are locals,
// so their destructors stop them at the end of each test.
std::string Local(int32_t port, std::string_view path) {
    return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

HttpReply Ok(const HttpRequestInfo&) {
    return HttpReply{200, HttpListener::StatusName(200), "text/plain", {}};
}

TEST(HttpListener, AnswersAGetWithTheHandlersReply) {
    HttpListener listener(Ok);
    ASSERT_TRUE(listener.Start(0, "127.0.0.1")) << listener.Error();
    EXPECT_TRUE(listener.IsRunning());
    EXPECT_GT(listener.Port(), 0);
    const auto r = WebRequest::Get(Local(listener.Port(), "/")).Perform();
    EXPECT_EQ(r.Result, eWebResult::Success);
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Body, "OK");
}

// The second request shows that the exception cost one reply and not the server.
TEST(HttpListener, AHandlerThatThrowsAnswers500AndTheListenerGoesOn) {
    HttpListener listener([](const HttpRequestInfo& req) -> HttpReply {
        if (req.Path == "/boom") throw std::runtime_error("handler failed");
        return HttpReply{200, "fine", "text/plain", {}};
    });
    ASSERT_TRUE(listener.Start(0, "127.0.0.1")) << listener.Error();
    EXPECT_EQ(WebRequest::Get(Local(listener.Port(), "/boom")).Perform().Status, 500);
    EXPECT_EQ(WebRequest::Get(Local(listener.Port(), "/next")).Perform().Body, "fine");
}

TEST(HttpListener, ServesRequestsConcurrently) {
    // Each request waits until all have arrived: served one at a time, none would finish.
    constexpr int Count = 4;
    // Declared before the listener and so destroyed after it, because handlers may use the counter
    // until the listener has stopped.
    std::atomic<int> arrived{0};
    HttpListener listener([&](const HttpRequestInfo&) {
        ++arrived;
        // The wait is bounded at 2000 steps of 1 ms or slightly more. Served one at a time, the
        // first request would give up with a count of 1 and answer "alone", so the test fails
        // instead of hanging.
        for (int i = 0; i < 2000 && arrived < Count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return HttpReply{200, arrived >= Count ? "together" : "alone", "text/plain", {}};
    });
    // Eight workers leave room for the four requests that have to be inside the handler together.
    ASSERT_TRUE(listener.Start(0, "127.0.0.1", 8)) << listener.Error();
    // Sized before the threads start, so each client writes its own element and no lock is needed.
    std::vector<std::string> bodies(Count);
    std::vector<std::thread> clients;
    for (int i = 0; i < Count; ++i)
        clients.emplace_back([&, i] { bodies[i] = WebRequest::Get(Local(listener.Port(), "/")).Perform().Body; });
    for (auto& t : clients) t.join();
    for (const auto& body : bodies) EXPECT_EQ(body, "together");
}

TEST(HttpListener, APortHeldByAnotherListenerIsAClearFailure) {
    HttpListener first(Ok);
    ASSERT_TRUE(first.Start(0, "127.0.0.1")) << first.Error();
    HttpListener second(Ok);
    // Asks for the very port the first listener was given; the error must name both the reason and
    // that port.
    EXPECT_FALSE(second.Start(first.Port(), "127.0.0.1"));
    EXPECT_FALSE(second.IsRunning());
    EXPECT_NE(second.Error().find("already in use"), std::string::npos) << second.Error();
    EXPECT_NE(second.Error().find(std::to_string(first.Port())), std::string::npos) << second.Error();
    // The first one still serves every request itself.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(WebRequest::Get(Local(first.Port(), "/")).Perform().Body, "OK");
}

TEST(HttpListener, APortHeldByAPlainSocketIsAClearFailure) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(listen(fd, 1), 0);
    socklen_t len = sizeof(addr);
    // The address was bound with port 0, so this fetches the port the system chose. It is in
    // network byte order, hence the ntohs below.
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    HttpListener listener(Ok);
    EXPECT_FALSE(listener.Start(ntohs(addr.sin_port), "127.0.0.1"));
    EXPECT_NE(listener.Error().find("already in use"), std::string::npos) << listener.Error();
    close(fd);
}

TEST(HttpListener, StopFreesThePortForTheNextListener) {
    HttpListener first(Ok);
    ASSERT_TRUE(first.Start(0, "127.0.0.1"));
    const int32_t port = first.Port();
    first.Stop();
    // The second call finds nothing running and returns at once.
    first.Stop();
    EXPECT_FALSE(first.IsRunning());
    HttpListener second(Ok);
    // Binding the same number succeeds only if Stop really closed the listening socket.
    EXPECT_TRUE(second.Start(port, "127.0.0.1")) << second.Error();
}

TEST(HttpListener, StatusNames) {
    EXPECT_EQ(HttpListener::StatusName(200), "OK");
    EXPECT_EQ(HttpListener::StatusName(404), "Not Found");
    EXPECT_EQ(HttpListener::StatusName(500), "Internal Server Error");
    // 799 has no case in the switch and takes the default.
    EXPECT_EQ(HttpListener::StatusName(799), "Unknown");
}

}  // namespace
