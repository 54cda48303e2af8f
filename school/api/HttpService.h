// The game's requests over HTTP (or HTTPS): POST /api/<path> with a URL-encoded form, JSON answers.
//
// Both fronts serve one Router: plain HTTP our own event-driven front (one thread for every
// socket; reports wait for their commit without holding it), HTTPS cpp-httplib when a
// certificate is set. Other pages (the teacher's) add their routes through HttpSettings::Routes.
//
// Beyond GameApi's answers: bodies over MaxBody bytes get 413, paths outside the API 404, other
// methods on an API path 405 (Allow: POST), a fault inside a request 500; each of them with a
// JSON body in the same shape ("code" −1 and an "error" text). The access log names method, path,
// status and client, never a form field.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "school/api/GameApi.h"
#include "school/api/Router.h"

namespace school {

class HttpService;

struct HttpSettings {
    std::string Host = "127.0.0.1";
    int Port = 8460;       // 0 picks a free port
    std::string CertFile;  // with KeyFile: serve HTTPS
    std::string KeyFile;
    size_t MaxBody = 16 * 1024;
    size_t MaxConnections = 1024;  // plain HTTP: open connections past this are answered 503
    size_t Threads = 64;           // HTTPS: connections served at once; an idle one closes after 5 s
    std::function<void(const std::string&)> Log;
    // Puts further pages on the router (the teacher's), beside the API; called once, before Bind.
    std::function<void(HttpService&)> Routes;
};

class HttpService {
public:
    HttpService(GameApi& api, HttpSettings settings);
    ~HttpService();
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    Router& Routes() { return _router; }
    // A handler that runs `handler` on a worker thread rather than on the front's own: for pages
    // that check a password or wait for a commit.
    Handler OffLoop(SyncHandler handler);

    // Binds the address; returns the port bound. Throws std::runtime_error naming the address
    // when it cannot (the port is taken, the address is not this machine's, a bad certificate).
    int Bind();
    // Serves until Stop; call after Bind.
    void Run();
    // Safe from any thread (a signal watcher's, say).
    void Stop();

private:
    class Front;
    class PlainFront;
    class TlsFront;
    class SlowWork;

    void Route();
    void Log(const std::string& line) const;

    GameApi& _api;
    HttpSettings _settings;
    Router _router;
    std::unique_ptr<SlowWork> _slow;
    std::unique_ptr<Front> _front;
};

}  // namespace school
