// The neutral router under both fronts.
#include "school/api/Router.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>

namespace school {
namespace {

// Finds the handler for a request by path and then by method, and sees that its reply goes out at
// most once. Handle looks for an exact path first and then for the longest matching prefix, wraps
// the reply so that it logs and drops repeats, and calls the handler. Unknown paths, wrong methods
// and exceptions thrown by the handler become refusals made by Refuse. Nothing here locks the
// route tables, so routes have to be in place before requests are handled.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Returns the first match, or null. The pointer leads into the list, so adding headers can leave
// it dangling.
const std::string* FindHeader(const HeaderList& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (EqualsIgnoringCase(key, name)) return &value;
    }
    return nullptr;
}

// The reply is called before the handler returns. An exception from the inner handler passes
// through to the catch blocks in Handle.
Handler FromSync(SyncHandler handler) {
    return [handler = std::move(handler)](const Request& request, Reply reply) { reply(handler(request)); };
}

}  // namespace

// Folds only the ASCII letters A to Z, whatever the locale; other bytes have to match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

const std::string* Request::Header(std::string_view name) const {
    return FindHeader(Headers, name);
}

const std::string* Response::Header(std::string_view name) const {
    return FindHeader(Headers, name);
}

// Replaces the first header of that name, keeping the spelling it was stored with, or appends a
// new one. Setting a header twice this way does not duplicate it.
void Response::SetHeader(std::string name, std::string value) {
    for (auto& [key, old] : Headers) {
        if (EqualsIgnoringCase(key, name)) {
            old = std::move(value);
            return;
        }
    }
    Headers.emplace_back(std::move(name), std::move(value));
}

Response Response::Json(int status, std::string body) {
    Response response;
    response.Status = status;
    response.Headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    response.Body = std::move(body);
    return response;
}

Response Response::Redirect(const std::string& location, int status) {
    Response response;
    response.Status = status;
    response.Headers.emplace_back("Location", location);
    return response;
}

const char* StatusText(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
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
        case 411:
            return "Length Required";
        case 413:
            return "Content Too Large";
        case 414:
            return "URI Too Long";
        case 417:
            return "Expectation Failed";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Unknown";
    }
}

// Path and method are matched exactly, with case. Adding the same pair again replaces the earlier
// handler.
void Router::Add(const std::string& method, const std::string& path, Handler handler) {
    _exact[path][method] = std::move(handler);
}

void Router::Add(const std::string& method, const std::string& path, SyncHandler handler) {
    Add(method, path, FromSync(std::move(handler)));
}

void Router::AddPrefix(const std::string& method, const std::string& prefix, Handler handler) {
    auto found = std::find_if(_prefixes.begin(), _prefixes.end(), [&](const auto& p) { return p.first == prefix; });
    if (found == _prefixes.end()) {
        _prefixes.emplace_back(prefix, Methods());
        // Appending can move the vector's storage, so the old iterator is not reused.
        found = std::prev(_prefixes.end());
    }
    // Has to come before the sort, which may put another prefix where found points.
    found->second[method] = std::move(handler);
    // Longest first, so the first match in Find is the most specific: "/a/b/" is tried before
    // "/a/".
    std::stable_sort(_prefixes.begin(), _prefixes.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

void Router::AddPrefix(const std::string& method, const std::string& prefix, SyncHandler handler) {
    AddPrefix(method, prefix, FromSync(std::move(handler)));
}

// The method plays no part here. An exact path registered only for POST therefore answers a GET
// with 405, even if a prefix route would have taken it.
const Router::Methods* Router::Find(const std::string& path) const {
    if (const auto found = _exact.find(path); found != _exact.end()) return &found->second;
    for (const auto& [prefix, methods] : _prefixes) {
        if (path.starts_with(prefix)) return &methods;
    }
    return nullptr;
}

// The refusal set through SetRefusal decides the whole answer; without one it is the status text
// as plain text. TlsFront calls this as well, for refusals made by its library.
Response Router::Refuse(int status, const Request& request) const {
    if (_refusal) return _refusal(status, request);
    Response response;
    response.Status = status;
    response.Headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    response.Body = std::string(StatusText(status)) + "\n";
    return response;
}

void Router::Log(const std::string& line) const {
    if (_log) _log(line);
}

// May return before the answer is given, when the handler keeps the reply for later.
void Router::Handle(const Request& request, Reply reply) const {
    // Built now, as text of its own, because a late answer may come when the request no longer
    // exists.
    const std::string where = request.PeerAddress + " " + request.Method + " " + request.Path;
    // The first answer wins: a handler that replies and then throws has still answered.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    // A late answer may come after the router has gone: it holds its own copy of the log.
    Reply once = [log = _log, answered, where, reply = std::move(reply)](Response response) {
        // Exchange sets the flag and tells whether it was set before, so of two simultaneous
        // answers exactly one passes.
        if (answered->exchange(true)) return;
        if (response.Status != 200 && log) log(where + " " + std::to_string(response.Status));
        reply(std::move(response));
    };
    const Methods* methods = Find(request.Path);
    if (!methods) {
        once(Refuse(404, request));
        return;
    }
    const auto handler = methods->find(request.Method);
    if (handler == methods->end()) {
        Response refusal = Refuse(405, request);
        std::string allow;
        // Joins the path's registered methods with commas: GET and POST become "GET, POST", a
        // single POST stays "POST".
        for (const auto& [method, unused] : *methods) allow += (allow.empty() ? "" : ", ") + method;
        refusal.SetHeader("Allow", allow);
        once(std::move(refusal));
        return;
    }
    try {
        // The handler gets a copy of the reply, leaving this one for the catch blocks. They see
        // only what is thrown during this call, not what work on another thread throws later.
        handler->second(request, once);
    } catch (const std::exception& e) {
        // The fault is logged even when an answer has already gone out; the 500 is then dropped.
        Log("fault in " + request.Path + ": " + e.what());
        once(Refuse(500, request));
    } catch (...) {
        Log("fault in " + request.Path + ": unknown fault");
        once(Refuse(500, request));
    }
}

}  // namespace school
