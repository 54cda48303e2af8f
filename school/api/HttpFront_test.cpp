// The plain front against real sockets on 127.0.0.1: framing, limits, keep-alive, pipelining,
// parked answers, vanishing and slow clients, a flood of connections.
#include "school/api/HttpFront.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace school {
namespace {

// A raw client: what it sends is exactly what the test wrote.
class Client {
public:
    // Connects over loopback as soon as it is built. A failed connect is only recorded, so a test
    // that depends on the connection asserts Connected() itself.
    explicit Client(int port) {
        _fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A test that goes wrong must fail, not hang.
        timeval wait{10, 0};
        // After ten silent seconds recv returns an error. Fill then reports false and Read gives
        // up with Status 0, while ClosedByServer answers false, since a timeout is not a close.
        setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        int yes = 1;
        // Without this the kernel may gather small writes into one segment, and the byte-by-byte
        // test would no longer deliver its request in small pieces.
        setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        _connected = connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { Close(); }

    bool Connected() const { return _connected; }

    // Loops because send may take only part of the bytes. An error ends it silently: the server
    // may refuse and close before all has been written, and the test then judges by the answer it
    // reads.
    void Send(std::string_view bytes) {
        while (!bytes.empty()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
            // SIGPIPE would kill the whole test process.
            const ssize_t sent = send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return;
            bytes.remove_prefix(static_cast<size_t>(sent));
        }
    }

    // Ends only the sending side, so the server sees the end of the stream while answers can still
    // be read here.
    void ShutdownWrite() { shutdown(_fd, SHUT_WR); }

    // Resets the descriptor so that the destructor, or a second call, does not close a number the
    // process may have reused by then.
    void Close() {
        if (_fd >= 0) close(_fd);
        _fd = -1;
    }

    struct Answer {
        int Status = 0;
        std::string Head;
        std::string Body;
        // Matches the exact spelling, case included, so it also holds the server to that form of
        // the header.
        bool Closes() const { return Head.find("Connection: close") != std::string::npos; }
    };

    // One answer; Status 0 when the connection ended first.
    Answer Read() {
        // Works on _in, which outlives the call: bytes read past one answer stay there for the
        // next Read, as happens when pipelined answers arrive in one segment.
        Answer answer;
        size_t headEnd = std::string::npos;
        while ((headEnd = _in.find("\r\n\r\n")) == std::string::npos) {
            if (!Fill()) return answer;
        }
        // The two extra bytes keep the CRLF of the last header line, so each line in Head ends the
        // same way.
        answer.Head = _in.substr(0, headEnd + 2);
        // "HTTP/1.1 " is nine characters, so the three digits of the status start at offset 9.
        answer.Status = std::stoi(answer.Head.substr(9, 3));
        size_t length = 0;
        // The name with its colon and space is 16 characters. An answer without the header counts
        // as having no body, which lets an interim 100 be read as an answer of its own.
        if (const size_t at = answer.Head.find("Content-Length: "); at != std::string::npos) {
            length = std::stoul(answer.Head.substr(at + 16));
        }
        while (_in.size() < headEnd + 4 + length) {
            // A body cut short gives a blank Answer, not the status already parsed, so a truncated
            // answer cannot pass for a whole one.
            if (!Fill()) return Answer{};
        }
        answer.Body = _in.substr(headEnd + 4, length);
        _in.erase(0, headEnd + 4 + length);
        return answer;
    }

    // Whether the server has closed the connection (after what it had to say).
    bool ClosedByServer() {
        char byte;
        for (;;) {
            const ssize_t got = recv(_fd, &byte, 1, 0);
            if (got == 0) return true;
            if (got < 0) return errno == ECONNRESET;
        }
    }

private:
    bool Fill() {
        char buffer[4096];
        const ssize_t got = recv(_fd, buffer, sizeof buffer, 0);
        if (got <= 0) return false;
        _in.append(buffer, static_cast<size_t>(got));
        return true;
    }

    int _fd = -1;
    bool _connected = false;
    std::string _in;
};

// `extra` must be whole header lines, each with its own CRLF, because the blank line follows it
// directly. The length is taken from `body`, so a test that wants a false length writes its
// request by hand.
std::string Post(const std::string& path, const std::string& body, const std::string& extra = "") {
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
           "\r\n" + body;
}

// A front on a free port with three routes: /echo answers at once with the body, /later parks
// until the test releases it, /page shows what a page sees (query, a header) and sets a cookie.
class HttpFrontTest : public ::testing::Test {
protected:
    // Routes and log are set up before the loop thread starts. Bind runs on the test's thread, so
    // _port is known and the socket listens before any client is made, even if Run has not begun
    // yet.
    void Start(HttpFrontSettings settings = {}) {
        _router.Add("POST", "/echo", [](const Request& request) {
            Response response;
            response.Body = request.Body;
            return response;
        });
        // Taking a Reply as second parameter is what makes this route answer later: the handler
        // returns with nothing sent and leaves body and Reply in _parked. The lock is needed
        // because the test thread works on the same queue.
        _router.Add("POST", "/later", [this](const Request& request, Reply reply) {
            std::lock_guard lock(_mutex);
            _parked.emplace_back(request.Body, std::move(reply));
            _changed.notify_all();
        });
        _router.Add("GET", "/page", [](const Request& request) {
            Response response;
            response.SetHeader("Content-Type", "text/html; charset=utf-8");
            response.Headers.emplace_back("Set-Cookie", "a=1; HttpOnly");
            response.Headers.emplace_back("Set-Cookie", "b=2");
            const std::string* cookie = request.Header("cookie");
            response.Body =
                request.Path + "|" + request.Query + "|" + (cookie ? *cookie : "-") + "|" + request.PeerAddress;
            return response;
        });
        _router.Add("POST", "/go", [](const Request&) { return Response::Redirect("/page?done=1"); });
        _router.Add("GET", "/bad-header", [](const Request&) {
            Response response;
            // The CRLF inside the value would start a second header line if it were written out as
            // it stands.
            response.Headers.emplace_back("Location", "/x\r\nSet-Cookie: stolen=1");
            return response;
        });
        _router.SetLog([this](const std::string& line) {
            std::lock_guard lock(_mutex);
            _log.push_back(line);
        });
        // Host and port are forced here whatever the test passed in, so only limits and timeouts
        // can vary, and port 0 keeps parallel runs from colliding.
        settings.Host = "127.0.0.1";
        settings.Port = 0;
        _front = std::make_unique<HttpFront>(_router, settings);
        _port = _front->Bind();
        _thread = std::thread([this] { _front->Run(); });
    }

    // Parked requests are answered first so that Stop has nothing to wait for, and Stop must come
    // before join, which blocks until Run returns. A test that has shut the front down itself
    // resets _front, and this is then skipped.
    void TearDown() override {
        if (_front) {
            ReleaseAll();
            _front->Stop();
            _thread.join();
        }
    }

    // Waits until `count` requests are parked.
    void AwaitParked(size_t count) {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _parked.size() >= count; });
    }

    // Answers the oldest parked request from another thread, as a store's writer would.
    void ReleaseOne(int status = 200) {
        std::pair<std::string, Reply> parked;
        {
            std::lock_guard lock(_mutex);
            parked = std::move(_parked.front());
            _parked.pop_front();
        }
        std::thread([parked = std::move(parked), status] {
            Response response;
            response.Status = status;
            response.Body = "later:" + parked.first;
            parked.second(std::move(response));
        }).join();
    }

    void ReleaseAll() {
        for (;;) {
            {
                // The inner scope drops the lock before ReleaseOne takes it again; std::mutex is
                // not recursive, so holding it across the call would deadlock.
                std::lock_guard lock(_mutex);
                if (_parked.empty()) return;
            }
            ReleaseOne();
        }
    }

    // Declared ahead of _front and therefore destroyed after it, since the front is built on a
    // reference to this router.
    Router _router;
    std::unique_ptr<HttpFront> _front;
    std::thread _thread;
    int _port = 0;
    std::mutex _mutex;
    std::condition_variable _changed;
    // Each entry pairs the request body with its Reply, oldest at the front.
    std::deque<std::pair<std::string, Reply>> _parked;
    std::vector<std::string> _log;
};

TEST_F(HttpFrontTest, MalformedRequestsAreRefusedWithTheirStatusAndTheConnectionCloses) {
    HttpFrontSettings settings;
    // Small limits keep the cases short and apart: a 600-byte target breaks the 500-byte target
    // limit but fits in 2000 header bytes, so it gives 414 and not 431. The body case is one byte
    // over, 1001 against 1000.
    settings.Limits.MaxBody = 1000;
    settings.Limits.MaxHeaderBytes = 2000;
    settings.Limits.MaxTargetBytes = 500;
    Start(settings);
    const struct {
        const char* Name;
        std::string Bytes;
        int Status;
    } cases[] = {
        {"not a request line", "GARBAGE\r\n\r\n", 400},
        {"a word too many", "GET /page HTTP/1.1 extra\r\n\r\n", 400},
        {"a target that is no path", "GET page HTTP/1.1\r\n\r\n", 400},
        {"an absolute target", "GET http://x/page HTTP/1.1\r\n\r\n", 400},
        {"a later HTTP", "GET /page HTTP/2.0\r\n\r\n", 505},
        {"no HTTP at all", "GET /page HTTX/1.1\r\n\r\n", 400},
        {"a method with a slash", "GE/T /page HTTP/1.1\r\n\r\n", 400},
        {"a length that is no number", "POST /echo HTTP/1.1\r\nContent-Length: 12a\r\n\r\n", 400},
        {"a negative length", "POST /echo HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"two lengths", "POST /echo HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", 400},
        {"a chunked body", "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 411},
        {"a folded header", "GET /page HTTP/1.1\r\nX-A: 1\r\n  folded\r\n\r\n", 400},
        {"a header without a colon", "GET /page HTTP/1.1\r\nNoColon\r\n\r\n", 400},
        {"a space in a header name", "GET /page HTTP/1.1\r\nBad Name: 1\r\n\r\n", 400},
        {"a bare CR in a header", "GET /page HTTP/1.1\r\nX-A: 1\r2\r\n\r\n", 400},
        {"an unknown expectation", "POST /echo HTTP/1.1\r\nExpect: magic\r\nContent-Length: 1\r\n\r\nx", 417},
        {"headers over the limit", "GET /page HTTP/1.1\r\nX-A: " + std::string(3000, 'a') + "\r\n\r\n", 431},
        {"headers that never end", "GET /page HTTP/1.1\r\nX-A: " + std::string(3000, 'a'), 431},
        {"a target over the limit", "GET /" + std::string(600, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"a body over the limit", Post("/echo", std::string(1001, 'x')), 413},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new connection for each case, since a refusal ends the one it came on.
        Client client(_port);
        ASSERT_TRUE(client.Connected());
        client.Send(c.Bytes);
        const auto answer = client.Read();
        EXPECT_EQ(answer.Status, c.Status) << answer.Head;
        EXPECT_TRUE(answer.Closes()) << answer.Head;
        EXPECT_TRUE(client.ClosedByServer());
    }
    // Each refusal is logged with its reason; the front still serves.
    EXPECT_GE(_log.size(), std::size(cases));
    Client client(_port);
    client.Send(Post("/echo", "still here"));
    EXPECT_EQ(client.Read().Body, "still here");
}

TEST_F(HttpFrontTest, KeepAliveServesManyRequestsAndPipelinedOnesAnswerInOrder) {
    Start();
    Client client(_port);
    for (int i = 0; i < 5; ++i) {
        client.Send(Post("/echo", "n" + std::to_string(i)));
        const auto answer = client.Read();
        EXPECT_EQ(answer.Status, 200);
        EXPECT_EQ(answer.Body, "n" + std::to_string(i));
        EXPECT_FALSE(answer.Closes());
    }
    // Three at once, the middle one parked: the third waits behind it.
    client.Send(Post("/echo", "first") + Post("/later", "second") + Post("/echo", "third"));
    EXPECT_EQ(client.Read().Body, "first");
    // "second" has to be parked before it can be released. "third" is already sent by then, so an
    // answer out of order would show up in the next Read.
    AwaitParked(1);
    ReleaseOne();
    EXPECT_EQ(client.Read().Body, "later:second");
    EXPECT_EQ(client.Read().Body, "third");
    // The last of a pipeline asks to close: answered, then closed.
    client.Send(Post("/echo", "a") + Post("/echo", "b", "Connection: close\r\n") + Post("/echo", "never"));
    EXPECT_EQ(client.Read().Body, "a");
    const auto last = client.Read();
    EXPECT_EQ(last.Body, "b");
    EXPECT_TRUE(last.Closes());
    EXPECT_TRUE(client.ClosedByServer());
}

TEST_F(HttpFrontTest, ARequestSplitIntoManyWritesIsReadWhole) {
    Start();
    Client client(_port);
    const std::string body = "gameNo=12&uuid=" + std::string(200, 'k');
    const std::string request = Post("/echo", body, "Expect: 100-continue\r\n");
    // Offset of the first body byte, just past the blank line.
    const size_t head = request.find("\r\n\r\n") + 4;
    for (size_t i = 0; i < head; ++i) client.Send(request.substr(i, 1));
    // The client that asked waits for the go-ahead before it sends the body.
    auto answer = client.Read();
    EXPECT_EQ(answer.Status, 100);
    // The body also goes out one byte at a time, so the server meets it incomplete many times
    // before it is whole.
    for (size_t i = head; i < request.size(); ++i) client.Send(request.substr(i, 1));
    answer = client.Read();
    EXPECT_EQ(answer.Status, 200);
    EXPECT_EQ(answer.Body, body);
}

TEST_F(HttpFrontTest, PagesSeeQueryHeadersAndPeerAndSendCookiesAndRedirects) {
    Start();
    Client client(_port);
    client.Send("GET /page?class=3-1&day=2026-01-01 HTTP/1.1\r\nCookie: s=abc\r\n\r\n");
    auto answer = client.Read();
    EXPECT_EQ(answer.Status, 200);
    // The route looks up "cookie" while the client sent "Cookie", so this also checks that header
    // names are found without regard to case.
    EXPECT_EQ(answer.Body, "/page|class=3-1&day=2026-01-01|s=abc|127.0.0.1");
    EXPECT_NE(answer.Head.find("Content-Type: text/html; charset=utf-8"), std::string::npos);
    // Both cookies must keep a line of their own, in the order the handler added them.
    EXPECT_NE(answer.Head.find("Set-Cookie: a=1; HttpOnly\r\nSet-Cookie: b=2"), std::string::npos);
    client.Send(Post("/go", "x=1"));
    answer = client.Read();
    EXPECT_EQ(answer.Status, 303);
    EXPECT_NE(answer.Head.find("Location: /page?done=1"), std::string::npos);
    // A header that would split the answer is dropped, not sent.
    client.Send("GET /bad-header HTTP/1.1\r\n\r\n");
    answer = client.Read();
    EXPECT_EQ(answer.Status, 200);
    EXPECT_EQ(answer.Head.find("stolen"), std::string::npos);
    // Known path, other method: 405 with what is allowed; unknown path: 404.
    client.Send("GET /echo HTTP/1.1\r\n\r\n");
    answer = client.Read();
    EXPECT_EQ(answer.Status, 405);
    EXPECT_NE(answer.Head.find("Allow: POST"), std::string::npos);
    client.Send("GET /nowhere HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.Read().Status, 404);
    // HTTP/1.0 closes unless it asks to stay.
    client.Send("GET /page HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
    // The next request goes out on this same connection, which proves that it really stayed open.
    answer = client.Read();
    EXPECT_NE(answer.Head.find("Connection: keep-alive"), std::string::npos);
    client.Send("GET /page HTTP/1.0\r\n\r\n");
    EXPECT_TRUE(client.Read().Closes());
    EXPECT_TRUE(client.ClosedByServer());
}

TEST_F(HttpFrontTest, ClientsThatVanishLeaveTheOthersServed) {
    Start();
    {
        Client halfway(_port);
        // Promises 100 bytes and sends 9; the destructor then closes the socket in the middle of
        // the body.
        halfway.Send("POST /echo HTTP/1.1\r\nContent-Length: 100\r\n\r\nonly part");
    }
    {
        // Gone while its request waits for its commit: the late answer finds nobody and is dropped.
        Client parked(_port);
        parked.Send(Post("/later", "orphan"));
        // Without this wait the client could be gone before its request reached the handler, and
        // the late answer would go untested.
        AwaitParked(1);
    }
    Client other(_port);
    other.Send(Post("/later", "kept"));
    // Two, because "orphan" is still in the queue. The first release answers it and the second
    // answers "kept".
    AwaitParked(2);
    ReleaseOne();
    ReleaseOne();
    EXPECT_EQ(other.Read().Body, "later:kept");
    // A client that stops sending still gets the answer to what it sent whole.
    Client halfClosed(_port);
    halfClosed.Send(Post("/echo", "bye"));
    halfClosed.ShutdownWrite();
    EXPECT_EQ(halfClosed.Read().Body, "bye");
}

TEST_F(HttpFrontTest, QuietAndSlowClientsAreClosedButParkedOnesWait) {
    HttpFrontSettings settings;
    settings.IdleTimeout = std::chrono::milliseconds(100);
    settings.RequestTimeout = std::chrono::milliseconds(200);
    Start(settings);
    Client quiet(_port);
    EXPECT_TRUE(quiet.ClosedByServer());
    Client slow(_port);
    // Three of ten promised bytes: the request has begun but will never be whole.
    slow.Send("POST /echo HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
    EXPECT_TRUE(slow.ClosedByServer());
    // A request waiting for its answer is not idle, however long the commit takes.
    Client waiting(_port);
    waiting.Send(Post("/later", "slow commit"));
    AwaitParked(1);
    Client witness(_port);
    EXPECT_TRUE(witness.ClosedByServer());  // at least one idle time has passed meanwhile
    ReleaseOne();
    EXPECT_EQ(waiting.Read().Body, "later:slow commit");
}

TEST_F(HttpFrontTest, ConnectionsPastTheLimitAreAnswered503) {
    HttpFrontSettings settings;
    settings.MaxConnections = 3;
    Start(settings);
    std::vector<std::unique_ptr<Client>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<Client>(_port));
        held.back()->Send(Post("/echo", "in"));
        // Reading the answer proves that the server has taken this connection in, so the three
        // places are surely full before the fourth client connects.
        ASSERT_EQ(held.back()->Read().Status, 200);
    }
    Client extra(_port);
    // Nothing was sent: the refusal comes on connecting, not in reply to a request.
    const auto answer = extra.Read();
    EXPECT_EQ(answer.Status, 503);
    EXPECT_TRUE(extra.ClosedByServer());
    // A place freed is a place taken.
    held.pop_back();
    for (int attempt = 0; attempt < 100; ++attempt) {
        Client again(_port);
        again.Send(Post("/echo", "back"));
        if (again.Read().Body == "back") return;
    }
    ADD_FAILURE() << "a freed place was never given to a new connection";
}

TEST_F(HttpFrontTest, StopAnswersWhatIsParkedThenCloses) {
    Start();
    Client client(_port);
    client.Send(Post("/later", "in flight"));
    AwaitParked(1);
    // Must return while the request is still parked: the same thread releases it on the next line,
    // so a Stop that waited for the drain would hold up the very answer it waits for.
    _front->Stop();
    ReleaseOne();
    const auto answer = client.Read();
    EXPECT_EQ(answer.Body, "later:in flight");
    // The client never asked to close; the front says so because it is stopping.
    EXPECT_TRUE(answer.Closes());
    _thread.join();
    // Tells TearDown that all is done. A second join on the same thread would throw.
    _front.reset();
}

}  // namespace
}  // namespace school
