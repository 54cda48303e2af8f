// Requests and answers as both fronts hand them over (plain HTTP of our own, HTTPS through
// cpp-httplib), and the routes that answer them. Nothing here knows a socket or a thread.
//
// A handler answers through its Reply exactly once, at once or later from any thread (after a
// commit, say); the request itself lives only for the call, so a handler that answers later
// copies what it needs. Paths match exactly, or by a prefix for a tree of pages.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace school {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string Method;
    std::string Path;   // without the query, as sent (not %-decoded)
    std::string Query;  // after the '?', as sent; empty without one
    HeaderList Headers;
    std::string Body;
    std::string PeerAddress;

    // The first header of that name (names compare without case), or nothing.
    const std::string* Header(std::string_view name) const;
};

struct Response {
    int Status = 200;
    HeaderList Headers;  // Content-Length and Connection are the front's
    std::string Body;

    void SetHeader(std::string name, std::string value);
    const std::string* Header(std::string_view name) const;

    static Response Json(int status, std::string body);
    // 303 by default: a POSTed form answered with a page to GET.
    static Response Redirect(const std::string& location, int status = 303);
};

// The standard reason phrase of a status ("Not Found"); "Unknown" for one we never send.
const char* StatusText(int status);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

using Reply = std::function<void(Response)>;
using Handler = std::function<void(const Request&, Reply)>;
using SyncHandler = std::function<Response(const Request&)>;

class Router {
public:
    // The answer to a request the router or a front refuses (404, 405, 413, 500 ...); the
    // default is a short text body.
    using Refusal = std::function<Response(int status, const Request& request)>;

    void Add(const std::string& method, const std::string& path, Handler handler);
    void Add(const std::string& method, const std::string& path, SyncHandler handler);
    // Every path that starts with `prefix`, where no exact path matches.
    void AddPrefix(const std::string& method, const std::string& prefix, Handler handler);
    void AddPrefix(const std::string& method, const std::string& prefix, SyncHandler handler);

    void SetRefusal(Refusal refusal) { _refusal = std::move(refusal); }
    // Told of every answer that is not 200 (method, path, status and peer; never a field).
    void SetLog(std::function<void(const std::string&)> log) { _log = std::move(log); }

    // Routes the request. A path that is known for other methods gets 405 with Allow; an unknown
    // one 404; a handler that throws 500 (logged with the fault). `reply` runs exactly once.
    void Handle(const Request& request, Reply reply) const;

    Response Refuse(int status, const Request& request) const;
    void Log(const std::string& line) const;

private:
    using Methods = std::map<std::string, Handler>;
    const Methods* Find(const std::string& path) const;

    std::map<std::string, Methods, std::less<>> _exact;
    std::vector<std::pair<std::string, Methods>> _prefixes;  // longest first
    Refusal _refusal;
    std::function<void(const std::string&)> _log;
};

}  // namespace school
