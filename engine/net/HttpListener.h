// A small HTTP server: listens on one port and serves every request on a background thread
// through a handler the owner gives. Start reports a taken port as a failure with its reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::net {

struct HttpRequestInfo {
    std::string Method;
    std::string Path;
    std::string Target;  // the path with its query as the request line had it
    std::string Body;
    std::string RemoteAddress;
    std::vector<std::pair<std::string, std::string>> Headers;
    // Query parameters and the fields of a URL-encoded or multipart form body.
    std::vector<std::pair<std::string, std::string>> Params;

    std::string Header(std::string_view name) const;
    std::string Param(std::string_view name) const;
};

struct HttpReply {
    int32_t Status = 200;
    std::string Body;
    std::string ContentType = "text/plain; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> Headers;
};

class HttpListener {
public:
    // Runs on a background thread, never on the main thread: it must not touch scene state.
    using Handler = std::function<HttpReply(const HttpRequestInfo&)>;

    explicit HttpListener(Handler handler);
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // Binds host:port (port 0: any free port) and starts serving. False when the port cannot be
    // taken; Error() then says why. maxConnections bounds the requests served at once.
    bool Start(int32_t port, const std::string& host = "0.0.0.0", int32_t maxConnections = 30);
    // Requests whose body is longer are refused with 413 before the handler sees them; takes
    // effect at the next Start. 0 leaves the library's own limit.
    void SetMaxBodyBytes(size_t bytes) { _maxBodyBytes = bytes; }
    // Stops accepting and waits for the background thread; safe to call twice.
    void Stop();
    bool IsRunning() const;
    int32_t Port() const { return _port; }
    const std::string& Error() const { return _error; }

    // The standard reason phrase of a status code ("OK" for 200), or "Unknown".
    static std::string StatusName(int32_t status);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    Handler _handler;
    int32_t _port = 0;
    size_t _maxBodyBytes = 0;
    std::string _error;
};

}  // namespace engine::net
