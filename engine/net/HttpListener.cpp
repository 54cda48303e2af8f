// The listener over the HTTP library's server: one accept thread, a pool of workers that serve
// the requests, and sockets that refuse to share a port with another listener.
#include "engine/net/HttpListener.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace engine::net {

namespace {

// Start sets up an HTTP library server in a local Impl, binds the port and hands the accept loop
// to a thread. It stores the Impl in _impl once the loop runs, so a failed bind leaves nothing
// behind. Each request is copied into an HttpRequestInfo, passed to _handler on a pool thread, and
// the reply copied back; the handler can run on several threads at once. Stop ends the loop, joins
// the thread and drops the Impl, after which Start may be called again.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char outside ASCII can
               // have.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The first match wins when a name repeats. An absent name and an empty value both give an empty
// text.
std::string Find(const std::vector<std::pair<std::string, std::string>>& list, std::string_view name, bool ignoreCase) {
    for (const auto& [n, v] : list)
        if (ignoreCase ? EqualsIgnoreCase(n, name) : n == name) return v;
    return {};
}

}  // namespace

// A std::thread destroyed while still joinable ends the program, so Acceptor must be joined before
// an Impl that runs is released.
struct HttpListener::Impl {
    httplib::Server Server;
    std::thread Acceptor;
};

std::string HttpRequestInfo::Header(std::string_view name) const {
    return Find(Headers, name, true);
}
std::string HttpRequestInfo::Param(std::string_view name) const {
    // Parameter names keep their case, unlike header names. Multipart parts are appended last, so
    // a query parameter of the same name is found first.
    return Find(Params, name, false);
}

HttpListener::HttpListener(Handler handler) : _handler(std::move(handler)) {}

HttpListener::~HttpListener() {
    Stop();
}

bool HttpListener::Start(int32_t port, const std::string& host, int32_t maxConnections) {
    // A set _impl means started and not yet stopped. The running server is left as it is; only the
    // error text changes.
    if (_impl) {
        _error = "The listener is already running on port " + std::to_string(_port) + ".";
        return false;
    }
    auto impl = std::make_unique<Impl>();
    httplib::Server& server = impl->Server;
    server.set_tcp_nodelay(true);
    // The library's default also sets SO_REUSEPORT, which would let a second listener bind a
    // port that is already in use and silently share its requests.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        // Lets a port be bound again soon after a stop, while old connections still linger in the
        // system.
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    if (_maxBodyBytes > 0) server.set_payload_max_length(_maxBodyBytes);
    // Zero or a negative count becomes one worker. Without this, -1 would turn into a huge size_t.
    const size_t workers = static_cast<size_t>(std::max(1, maxConnections));
    // The server takes ownership of the pool it gets here.
    server.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };

    // The routes keep copies of this lambda and its `this`, so the listener must stay in place
    // until Stop has joined the thread.
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        HttpRequestInfo info;
        info.Method = req.method;
        info.Path = req.path;
        info.Target = req.target;
        info.Body = req.body;
        info.RemoteAddress = req.remote_addr;
        for (const auto& [name, value] : req.headers) info.Headers.emplace_back(name, value);
        for (const auto& [name, value] : req.params) info.Params.emplace_back(name, value);
        // Multipart parts become parameters too, uploaded files included, with the content as the
        // value.
        for (const auto& [name, part] : req.files) info.Params.emplace_back(name, part.content);
        HttpReply reply;
        try {
            reply = _handler(info);
        } catch (const std::exception&) {
            // The client gets a plain 500, and the exception's text is not sent.
            reply = HttpReply{500, StatusName(500), "text/plain; charset=utf-8", {}};
        }
        res.status = reply.Status;
        for (const auto& [name, value] : reply.Headers) res.set_header(name, value);
        res.set_content(reply.Body, reply.ContentType);
    };
    server.Get(".*", serve);
    server.Post(".*", serve);
    server.Put(".*", serve);
    server.Patch(".*", serve);
    server.Delete(".*", serve);
    server.Options(".*", serve);

    // Cleared so that a failure which sets no errno is not explained by an older one.
    errno = 0;
    int bound = -1;
    if (port == 0) {
        bound = server.bind_to_any_port(host);
    } else if (server.bind_to_port(host, port)) {
        bound = port;
    }
    if (bound <= 0) {
        // Copied at once, since building the message could change errno.
        const int err = errno;
        _error = "Cannot listen on " + host + ":" + std::to_string(port) + ": " +
                 (err == EADDRINUSE ? std::string("the port is already in use")
                                    : (err ? std::string(std::strerror(err)) : std::string("bind failed")));
        return false;
    }
    _port = bound;
    _error.clear();
    // Ends the wait below if the loop returns before it was seen running. It is shared because the
    // thread sets it after Start may have returned.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    // The reference stays good when `impl` is moved into _impl, as the move leaves the Impl where
    // it is on the heap.
    impl->Acceptor = std::thread([&server, ended] {
        server.listen_after_bind();
        *ended = true;
    });
    // A stop that came before the accept loop began would be lost and leave it running forever.
    while (!server.is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    _impl = std::move(impl);
    return true;
}

void HttpListener::Stop() {
    if (!_impl) return;
    // The order matters: stop makes the accept loop return, join waits for that, and only then may
    // the server be destroyed.
    _impl->Server.stop();
    if (_impl->Acceptor.joinable()) _impl->Acceptor.join();
    _impl.reset();
}

bool HttpListener::IsRunning() const {
    // False before Start and after Stop, when there is no server to ask.
    return _impl && _impl->Server.is_running();
}

std::string HttpListener::StatusName(int32_t status) {
    switch (status) {
        case 100:
            return "Continue";
        case 101:
            return "Switching Protocols";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 413:
            return "Payload Too Large";
        case 415:
            return "Unsupported Media Type";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "Unknown";
    }
}

}  // namespace engine::net
