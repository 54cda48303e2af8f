// A minimal embedded HTTP server: every request is answered with the status code one of two
// handlers chooses (one for POST, one for every other method) and the status's name as body.
// Derived classes replace the handlers. The handlers run on background threads: they must not
// touch objects that only the main thread may use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/net/HttpListener.h"

namespace K7v::Network {

struct KWebListenerContext {
    const engine::net::HttpRequestInfo& Request;
    // What the answer carries; the status's name unless a handler writes a body of its own.
    std::string ResponseBody;
    std::string ContentType = "text/plain; charset=utf-8";
};

class KWebListener {
public:
    // Marks a handler class with a name.
    struct Document {
        explicit Document(std::string name) : Name(std::move(name)) {}
        std::string Name;
    };

    static constexpr int32_t MaxConnections = 30;
    static constexpr size_t DefaultMaxBodyBytes = 1024 * 1024;

    KWebListener() = default;
    virtual ~KWebListener();
    KWebListener(const KWebListener&) = delete;
    KWebListener& operator=(const KWebListener&) = delete;

    // Listens on host:port (port 0: any free port). Only this machine can reach the listener
    // unless another host is given. False, after three log lines, when the port cannot be taken.
    bool StartHttpListener(int32_t port, const std::string& host = "127.0.0.1");
    // Stops accepting and waits for the requests being served; the destructor does it too.
    void Stop();
    bool IsListening() const { return _http_listener && _http_listener->IsRunning(); }
    int32_t Port() const { return _http_listener ? _http_listener->Port() : 0; }

    // Bodies longer than this are refused with 413 before a handler sees them; set before starting.
    size_t MaxBodyBytes = DefaultMaxBodyBytes;

protected:
    virtual int32_t ReadDataGet(KWebListenerContext& ctx);
    virtual int32_t ReadDataPost(KWebListenerContext& ctx);

private:
    engine::net::HttpReply Serve(const engine::net::HttpRequestInfo& request);

    std::unique_ptr<engine::net::HttpListener> _http_listener;
};

}  // namespace K7v::Network
