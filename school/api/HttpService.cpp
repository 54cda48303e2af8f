// The game's routes on the neutral router, and the two fronts that serve it.
#include "school/api/HttpService.h"

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "school/api/HttpFront.h"

namespace school {
namespace {

using nlohmann::json;

// Puts the game's API routes on one router and serves them through one of two fronts, picked when
// the service is constructed. A front turns what it read into a neutral Request and calls
// Router::Handle; the route's handler parses the form, calls GameApi and answers through the Reply
// it was given. Slow requests are handed to the SlowWork threads and answered from there. Refusals
// and faults leave as JSON with code −1. The order of use is construct, Bind, Run, and Stop to end
// Run.
std::string JsonError(const std::string& text) {
    return json{{"code", -1}, {"error", text}}.dump();
}

// A status without its own case, such as 400 or 431, gets the general sentence, so the result is
// never null.
const char* RefusalText(int status) {
    switch (status) {
        case 404:
            return "알 수 없는 요청입니다.";
        case 405:
            return "POST로 보내야 하는 요청입니다.";
        case 411:
            return "요청의 길이가 필요합니다.";
        case 413:
            return "요청이 너무 큽니다.";
        case 500:
            return "서버에 문제가 생겼습니다. 잠시 후 다시 시도해 주세요.";
        case 503:
            return "서버가 바쁩니다. 잠시 후 다시 시도해 주세요.";
        default:
            return "요청을 처리할 수 없습니다.";
    }
}

// Joined with a route's name to make the router's path: "/api/" and "game/login" give
// "/api/game/login". GameApi is handed the name without the prefix.
constexpr const char* ApiPrefix = "/api/";

}  // namespace

// Requests that would hold the event loop for long (a password check) run here.
class HttpService::SlowWork {
public:
    // The threads start in the constructor's body, once every member exists, because a worker
    // locks the mutex and looks at the queue at once.
    explicit SlowWork(size_t threads) {
        for (size_t i = 0; i < threads; ++i) _threads.emplace_back([this] { Serve(); });
    }
    // Work still queued is run before the threads are joined, so destruction can take as long as
    // that work does.
    ~SlowWork() {
        {
            // The flag changes under the mutex: otherwise a worker that has just found nothing to
            // do, but does not sleep yet, could miss the wake-up and the join would hang.
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        for (std::thread& thread : _threads) thread.join();
    }
    void Post(std::function<void()> work) {
        {
            std::lock_guard lock(_mutex);
            _queue.push_back(std::move(work));
        }
        _wake.notify_one();
    }

private:
    void Serve() {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(_mutex);
                // The condition is checked before sleeping too, so work posted while all the
                // workers were busy is not missed.
                _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
                // An empty queue here means stopping. While work remains the worker goes on, even
                // after _stopping is set.
                if (_queue.empty()) return;
                work = std::move(_queue.front());
                _queue.pop_front();
            }
            // Runs without the lock, so other workers and Post can go on meanwhile. An exception
            // leaving the work would end the process; posted work has to keep its own in.
            work();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _queue;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

// What HttpService needs of a front. Bind returns the port bound, or 0 when it could not;
// HttpService::Bind turns the 0 into an exception.
class HttpService::Front {
public:
    virtual ~Front() = default;
    virtual int Bind() = 0;
    virtual void Run() = 0;
    virtual void Stop() = 0;
};

class HttpService::PlainFront : public Front {
public:
    PlainFront(const Router& router, const HttpSettings& settings) : _front(router, FrontSettings(settings)) {}
    int Bind() override { return _front.Bind(); }
    void Run() override { _front.Run(); }
    void Stop() override { _front.Stop(); }

private:
    // Static because it runs in the initializer list, before _front exists. Threads is not passed
    // on, and whatever is not set here keeps HttpFrontSettings' defaults.
    static HttpFrontSettings FrontSettings(const HttpSettings& settings) {
        HttpFrontSettings front;
        front.Host = settings.Host;
        front.Port = settings.Port;
        front.Limits.MaxBody = settings.MaxBody;
        front.MaxConnections = settings.MaxConnections;
        return front;
    }
    HttpFront _front;
};

// cpp-httplib for HTTPS: each connection on a thread of its pool, which waits for its answer.
class HttpService::TlsFront : public Front {
public:
    // A certificate or key that cannot be loaded throws here, so it surfaces while HttpService is
    // being constructed, before Bind is called.
    TlsFront(const Router& router, const HttpSettings& settings) : _router(router), _settings(settings) {
        auto server = std::make_unique<httplib::SSLServer>(settings.CertFile.c_str(), settings.KeyFile.c_str());
        if (!server->is_valid()) {
            throw std::runtime_error("cannot use the certificate " + settings.CertFile + " with the key " +
                                     settings.KeyFile);
        }
        _server = std::move(server);
        // Copied into a local because the factory runs later, when listening starts.
        const size_t threads = settings.Threads;
        // cpp-httplib owns and deletes the queue it is handed.
        _server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        _server->set_tcp_nodelay(true);
        // The library's default also sets SO_REUSEPORT, with which a second service would share a
        // taken port instead of being refused it. Only SO_REUSEADDR, for a quick restart.
        _server->set_socket_options([](socket_t socket) {
            int yes = 1;
            setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        _server->set_payload_max_length(settings.MaxBody);
        // Each open connection holds one of the pool's threads until it closes; a short idle time
        // frees it between the game's reports.
        _server->set_keep_alive_max_count(100000);
        _server->set_keep_alive_timeout(5);
        const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
            Serve(request, response);
        };
        // A pattern that matches any path: which paths and methods exist is left to the router, so
        // 404 and 405 come out as on the plain front.
        const std::string any = ".*";
        _server->Get(any, serve);
        _server->Post(any, serve);
        _server->Put(any, serve);
        _server->Patch(any, serve);
        _server->Delete(any, serve);
        _server->Options(any, serve);
        // The library's own refusals (a body over the limit, say) in the router's shape.
        _server->set_error_handler([this](const httplib::Request& request, httplib::Response& response) {
            // The library calls this for its own refusals and also for error answers the router
            // has already given. A body means the router has spoken, and its answer stays.
            if (!response.body.empty()) return;
            Request neutral;
            neutral.Method = request.method;
            neutral.Path = request.path;
            neutral.PeerAddress = request.remote_addr;
            const Response refusal = _router.Refuse(response.status, neutral);
            Copy(refusal, response);
        });
    }

    // The library reports a failed bind_to_any_port as a negative number and a failed bind_to_port
    // as false; both become 0 here.
    int Bind() override {
        if (_settings.Port == 0) {
            const int port = _server->bind_to_any_port(_settings.Host);
            return port < 0 ? 0 : port;
        }
        return _server->bind_to_port(_settings.Host, _settings.Port) ? _settings.Port : 0;
    }
    void Run() override { _server->listen_after_bind(); }
    void Stop() override { _server->stop(); }

private:
    // Blocks this pool thread until the reply is called, which may happen on a SlowWork thread.
    // The promise lives on this stack, so a handler that never answers would hold the thread
    // forever.
    void Serve(const httplib::Request& request, httplib::Response& response) {
        Request neutral;
        neutral.Method = request.method;
        neutral.Path = request.path;
        // Taken from the raw target, still encoded: in "/a?b=1" the mark is at 2, and the query is
        // "b=1".
        const size_t question = request.target.find('?');
        if (question != std::string::npos) neutral.Query = request.target.substr(question + 1);
        for (const auto& [name, value] : request.headers) neutral.Headers.emplace_back(name, value);
        neutral.Body = request.body;
        neutral.PeerAddress = request.remote_addr;
        std::promise<Response> answered;
        std::future<Response> done = answered.get_future();
        // A promise can be set once only; a second set_value would throw. Handle lets just the
        // first answer through to this reply.
        _router.Handle(neutral, [&answered](Response answer) { answered.set_value(std::move(answer)); });
        Copy(done.get(), response);
    }

    // Content-Type goes through set_content, which sets that header itself. An answer without one,
    // such as a redirect, is sent as text/plain.
    static void Copy(const Response& from, httplib::Response& to) {
        to.status = from.Status;
        std::string type = "text/plain";
        for (const auto& [name, value] : from.Headers) {
            if (EqualsIgnoringCase(name, "Content-Type")) {
                type = value;
            } else {
                to.set_header(name, value);
            }
        }
        to.set_content(from.Body, type);
    }

    const Router& _router;
    HttpSettings _settings;
    std::unique_ptr<httplib::Server> _server;
};

// The number of slow workers follows the processor count, held between 1 and 4: 16 gives 4, and 0,
// which the library returns when it cannot tell, gives 1.
HttpService::HttpService(GameApi& api, HttpSettings settings)
    : _api(api),
      _settings(std::move(settings)),
      _slow(std::make_unique<SlowWork>(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4))) {
    Route();
    // The callback may use Routes() and OffLoop, since the router and the workers exist by now.
    // The front does not yet, so Bind, Run and Stop are out of reach from it.
    if (_settings.Routes) _settings.Routes(*this);
    // One of the two files is enough to choose HTTPS: a half-filled setting then fails on the
    // certificate instead of quietly serving plain HTTP.
    if (!_settings.CertFile.empty() || !_settings.KeyFile.empty()) {
        _front = std::make_unique<TlsFront>(_router, _settings);
    } else {
        _front = std::make_unique<PlainFront>(_router, _settings);
    }
}

// Defined here, where Front and SlowWork are complete types, as unique_ptr needs. The front is
// destroyed first, then the workers, which finish their queue while the router and settings still
// exist.
HttpService::~HttpService() = default;

void HttpService::Route() {
    _router.SetLog([this](const std::string& line) { Log(line); });
    _router.SetRefusal(
        [](int status, const Request&) { return Response::Json(status, JsonError(RefusalText(status))); });
    for (const char* known : {"game/login", "game/userInfo", "game/prog/save", "game/over", "game/rank"}) {
        const std::string path = known;
        // The path is captured by value because the handler outlives this loop.
        _router.Add("POST", ApiPrefix + path, [this, path](const Request& request, Reply reply) {
            // A form that cannot be parsed is answered with 200 and code −1, not with 400.
            auto form = ParseForm(request.Body);
            if (!form) {
                reply(Response::Json(200, JsonError("요청의 형식이 잘못되었습니다.")));
                return;
            }
            // May be called after this handler has returned, so it holds its own copy of the
            // reply. A fault becomes the general 500 text; its details are not sent.
            auto answer = [reply](json answer, std::exception_ptr fault) {
                if (fault) {
                    reply(Response::Json(500, JsonError(RefusalText(500))));
                } else {
                    reply(Response::Json(200, answer.dump()));
                }
            };
            if (GameApi::IsSlow(path)) {
                // The form and the client's address move or copy into the work, since the request
                // is only a reference and may be gone when a worker gets to it.
                _slow->Post(
                    [this, path, form = std::move(*form), peer = request.PeerAddress,
                     answer = std::move(answer)]() mutable { _api.HandleAsync(path, form, peer, std::move(answer)); });
                return;
            }
            _api.HandleAsync(path, *form, request.PeerAddress, std::move(answer));
        });
    }
}

// The handler is copied for each request because the route is used again and again; the request is
// copied because the worker runs after this call returns.
Handler HttpService::OffLoop(SyncHandler handler) {
    return [this, handler = std::move(handler)](const Request& request, Reply reply) {
        _slow->Post([handler, request, reply = std::move(reply), log = _settings.Log] {
            try {
                reply(handler(request));
            } catch (const std::exception& e) {
                // The router's own 500 is out of reach on this thread: the same answer, here.
                if (log) log("fault in " + request.Path + ": " + e.what());
                reply(Response::Json(500, JsonError(RefusalText(500))));
            } catch (...) {
                if (log) log("fault in " + request.Path + ": unknown fault");
                reply(Response::Json(500, JsonError(RefusalText(500))));
            }
        });
    };
}

int HttpService::Bind() {
    const std::string where = _settings.Host + ":" + std::to_string(_settings.Port);
    int port = 0;
    try {
        port = _front->Bind();
    } catch (const std::runtime_error&) {
        port = 0;
    }
    if (port == 0) {
        throw std::runtime_error("cannot listen on " + where +
                                 ": the port is taken, or the address is not one of this machine's");
    }
    return port;
}

void HttpService::Run() {
    _front->Run();
}

void HttpService::Stop() {
    _front->Stop();
}

void HttpService::Log(const std::string& line) const {
    if (_settings.Log) _settings.Log(line);
}

}  // namespace school
