// The local web listener over real sockets on 127.0.0.1: the status names it answers with, the
// POST handler, a port that is taken, bodies over the limit, and requests served side by side.
#include "framework/periphery/KWebListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/net/WebRequest.h"
#include "tests/support/World.h"

namespace {

using engine::net::WebRequest;
using engine::net::WebResponse;
using K7v::Network::KWebListener;
using K7v::Network::KWebListenerContext;

// Accepts POSTs, refuses DELETEs, and can hold GETs until released.
class KShopListener : public KWebListener {
public:
    ~KShopListener() override { Stop(); }

    std::atomic<bool> PostOffMain{false};
    std::atomic<int32_t> Holding{0};
    std::atomic<bool> Release{true};
    std::thread::id MainId = std::this_thread::get_id();

protected:
    int32_t ReadDataGet(KWebListenerContext& ctx) override {
        if (ctx.Request.Method == "DELETE") return 405;
        if (ctx.Request.Path == "/data") ctx.ResponseBody = "{\"n\":1}";
        ++Holding;
        while (!Release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --Holding;
        return 200;
    }
    int32_t ReadDataPost(KWebListenerContext& ctx) override {
        PostOffMain = std::this_thread::get_id() != MainId;
        return ctx.Request.Body == "new" ? 201 : 400;
    }
};

std::string At(const KWebListener& l, std::string_view path) {
    return "http://127.0.0.1:" + std::to_string(l.Port()) + std::string(path);
}

TEST(KWebListenerTest, AGetIsAnsweredOkWithTheStatusNameAsBody) {
    KWebListener listener;
    ASSERT_TRUE(listener.StartHttpListener(0));
    EXPECT_TRUE(listener.IsListening());
    for (const WebRequest& r :
         {WebRequest::Get(At(listener, "/")), WebRequest::Post(At(listener, "/x"), "a", "text/plain")}) {
        const WebResponse res = r.Perform();
        EXPECT_EQ(res.Status, 200) << r.Method();
        EXPECT_EQ(res.Body, "OK");
        EXPECT_EQ(res.Header("Content-Length"), "2");
    }
}

TEST(KWebListenerTest, DerivedHandlersChooseTheStatusPerMethod) {
    KShopListener listener;
    ASSERT_TRUE(listener.StartHttpListener(0));
    struct Case {
        WebRequest Request;
        int32_t Status;
        const char* Body;
    };
    const std::vector<Case> cases = {
        {WebRequest::Post(At(listener, "/item"), "new", "text/plain"), 201, "Created"},
        {WebRequest::Post(At(listener, "/item"), "old", "text/plain"), 400, "Bad Request"},
        {WebRequest::Make("DELETE", At(listener, "/item")), 405, "Method Not Allowed"},
        {WebRequest::Make("PUT", At(listener, "/item"), "x", "text/plain"), 200, "OK"},
        {WebRequest::Get(At(listener, "/data")), 200, "{\"n\":1}"},
    };
    for (const Case& c : cases) {
        const WebResponse res = c.Request.Perform();
        EXPECT_EQ(res.Status, c.Status) << c.Request.Method();
        EXPECT_EQ(res.Body, c.Body) << c.Request.Method();
    }
    EXPECT_TRUE(listener.PostOffMain) << "handlers run on background threads";
}

TEST(KWebListenerTest, ATakenPortLogsThreeLinesAndFails) {
    yktest::World world;
    KWebListener first;
    ASSERT_TRUE(first.StartHttpListener(0));
    KWebListener second;
    EXPECT_FALSE(second.StartHttpListener(first.Port()));
    EXPECT_FALSE(second.IsListening());
    const auto& lines = world.Log().Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].second, "Server Start Fail.");
    EXPECT_EQ(lines[1].second, "Please check administrator rights or port numbers.");
    EXPECT_NE(lines[2].second.find("already in use"), std::string::npos) << lines[2].second;
    EXPECT_EQ(WebRequest::Get(At(first, "/")).Perform().Body, "OK") << "the first listener is untouched";
}

TEST(KWebListenerTest, BodiesOverTheLimitAreRefusedBeforeTheHandler) {
    KShopListener listener;
    listener.MaxBodyBytes = 1000;
    ASSERT_TRUE(listener.StartHttpListener(0));
    EXPECT_EQ(WebRequest::Post(At(listener, "/item"), std::string(1001, 'a'), "text/plain").Perform().Status, 413);
    EXPECT_FALSE(listener.PostOffMain) << "the handler never saw it";
    EXPECT_EQ(WebRequest::Post(At(listener, "/item"), "new", "text/plain").Perform().Status, 201);
}

TEST(KWebListenerTest, RequestsAreServedSideBySide) {
    KShopListener listener;
    listener.Release = false;
    ASSERT_TRUE(listener.StartHttpListener(0));
    std::vector<std::thread> clients;
    std::atomic<int32_t> ok{0};
    for (int i = 0; i < 4; ++i)
        clients.emplace_back([&] { ok += WebRequest::Get(At(listener, "/")).Perform().Status == 200; });
    // All four are inside the handler at once before any is let go.
    while (listener.Holding < 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    listener.Release = true;
    for (auto& c : clients) c.join();
    EXPECT_EQ(ok, 4);
}

}  // namespace
