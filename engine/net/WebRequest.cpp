// Requests run on worker threads owned by a small engine system; the system closes the way back
// into the engine and joins its workers when the engine shuts down, so no completion ever posts
// into an engine that has gone.
#include "engine/net/WebRequest.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/core/Engine.h"

namespace engine::net {

namespace {

// Turns a WebRequest into one blocking httplib exchange and sorts the outcome into an eWebResult.
// Send hands a copy of the request to NetWorkers::Start, whose worker runs RunFlight: parse the
// address, set up the client, send, Classify. The response goes back through Engine::Post, while
// Perform runs the same RunFlight on the calling thread with no engine involved. Worker and main
// thread share the gate, which decides whether a completion may still be posted, and the Flight,
// through which Close stops a client in mid-request. The list of flights has no lock, so Start,
// Reap and Close must run on one thread.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

struct ParsedUrl {
    std::string Origin;  // scheme://host[:port]
    std::string Target;  // /path?query
    // Stays false on every early return, even when Origin has already been filled in.
    bool Valid = false;
};

ParsedUrl ParseUrl(const std::string& url) {
    ParsedUrl out;
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return out;
    const std::string scheme = url.substr(0, schemeEnd);
    if (!EqualsIgnoreCase(scheme, "http") && !EqualsIgnoreCase(scheme, "https")) return out;
    const size_t hostStart = schemeEnd + 3;
    const size_t pathStart = url.find_first_of("/?#", hostStart);
    out.Origin = url.substr(0, pathStart);
    if (out.Origin.size() == hostStart) return out;
    out.Target = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    if (const size_t hash = out.Target.find('#'); hash != std::string::npos) out.Target.resize(hash);
    // Built anew rather than inserted into: GCC 12 at -O3 warns falsely (-Wrestrict) on the insert.
    if (out.Target.empty() || out.Target[0] != '/') out.Target = "/" + out.Target;
    out.Valid = true;
    return out;
}

// Escapes byte by byte, so a UTF-8 character becomes one %XX group for each of its bytes.
std::string PercentEncode(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, because std::isalnum is undefined for negative values and the shift below must
    // yield an index from 0 to 15.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            // High half first: '&' is 0x26 and becomes "%26".
            out.push_back(Hex[c >> 4]);
            out.push_back(Hex[c & 0x0F]);
        }
    }
    return out;
}

// One request in flight; the owner may abort it while it runs.
struct Flight {
    std::thread Worker;
    // Set by the worker as its last step, so Reap can join without waiting on the network.
    std::atomic<bool> Done{false};
    // Guards Client and Aborted.
    std::mutex ClientMutex;
    // Points at a local of RunFlight, and is set only while that local is alive.
    httplib::Client* Client = nullptr;
    bool Aborted = false;
};

// Keeps each started thread in _flights until it has been joined; destroying a std::thread that is
// still joinable would end the process.
class NetWorkers final : public EngineSystem {
public:
    // After OnShutdown this second Close finds the gate shut and no flights left.
    ~NetWorkers() override { Close(); }

    void OnShutdown() override { Close(); }
    void OnEndOfFrame() override { Reap(); }

    void Start(WebRequest request, std::function<void(WebResponse)> onDone) {
        Reap();
        auto flight = std::make_shared<Flight>();
        Engine* engine = &Engine::Current();
        // The worker holds its own reference to the gate, so the closure does not depend on the
        // system object.
        auto gate = _gate;
        // The caller's function is copied into the new closure before SetUploadPieces overwrites
        // it, so the wrapper reports to the original and not to itself.
        if (request.UploadProgress()) {
            // Progress is reported where the rest of the engine lives.
            request.SetUploadPieces(request.UploadPieceBytes(),
                                    [gate, engine, report = request.UploadProgress()](uint64_t sent, uint64_t total) {
                                        // Held across the Post: Close cannot shut the gate between
                                        // the check and the use of the engine pointer.
                                        std::lock_guard lock(gate->Mutex);
                                        if (gate->Open) engine->Post([report, sent, total] { report(sent, total); });
                                    });
        }
        flight->Worker =
            std::thread([flight, gate, engine, request = std::move(request), onDone = std::move(onDone)]() mutable {
                // Runs without the gate's mutex, since it may block for long and Close needs that
                // mutex before it can abort anything.
                WebResponse response = RunFlight(request, *flight);
                {
                    std::lock_guard lock(gate->Mutex);
                    if (gate->Open)
                        engine->Post([onDone = std::move(onDone), response = std::move(response)]() mutable {
                            onDone(std::move(response));
                        });
                    else
                        gate->Dropped.push_back(std::move(onDone));  // let go of on the main thread
                }
                // Comes after the gate's lock is released; from here the thread has nothing left
                // to wait for.
                flight->Done = true;
            });
        _flights.push_back(std::move(flight));
    }

    // Static, so that Perform can run it with a Flight of its own and no system.
    static WebResponse RunFlight(const WebRequest& request, Flight& flight);

private:
    struct Gate {
        std::mutex Mutex;
        // Goes from true to false in Close and is never set back.
        bool Open = true;
        // Completions of requests that ended after the close: a task waiting on one is freed when
        // it goes, which must happen on the main thread.
        std::vector<std::function<void(WebResponse)>> Dropped;
    };

    // Joins only the finished workers, so a frame does not stall on a request still running.
    void Reap() {
        for (auto it = _flights.begin(); it != _flights.end();) {
            if ((*it)->Done) {
                (*it)->Worker.join();
                it = _flights.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The order matters: shut the gate, abort the clients, join the workers, then release the
    // dropped callbacks. After the joins no worker can add another one.
    void Close() {
        {
            // Released before the joins below, because each worker takes this mutex on its way
            // out.
            std::lock_guard lock(_gate->Mutex);
            _gate->Open = false;
        }
        // Every flight is aborted before the first join, so the workers wind down together and not
        // one after another.
        for (auto& flight : _flights) {
            std::lock_guard lock(flight->ClientMutex);
            // Set even when there is no client yet; a worker that has not reached its send sees
            // the flag and answers "Canceled".
            flight->Aborted = true;
            if (flight->Client) flight->Client->stop();
        }
        for (auto& flight : _flights)
            if (flight->Worker.joinable()) flight->Worker.join();
        _flights.clear();
        // Declared outside the locked block so that the callbacks are destroyed after the mutex is
        // released; their destructors may run a waiting task's cleanup.
        std::vector<std::function<void(WebResponse)>> dropped;
        {
            std::lock_guard lock(_gate->Mutex);
            dropped.swap(_gate->Dropped);
        }
    }

    std::shared_ptr<Gate> _gate = std::make_shared<Gate>();
    std::vector<std::shared_ptr<Flight>> _flights;
};

// Here error tells only whether the exchange worked, not what the server said: a 404 arrives as
// Error::Success and becomes ProtocolError with the text "HTTP 404" and its body kept.
WebResponse Classify(const httplib::Response& res, httplib::Error error, bool answerBegan) {
    WebResponse out;
    if (error == httplib::Error::Success) {
        out.Status = res.status;
        out.Body = res.body;
        for (const auto& [name, value] : res.headers) out.Headers.emplace_back(name, value);
        if (res.status >= 400) {
            out.Result = eWebResult::ProtocolError;
            out.Error = "HTTP " + std::to_string(res.status);
        } else {
            out.Result = eWebResult::Success;
        }
        return out;
    }
    out.Error = httplib::to_string(error);
    // A read that fails before the status line arrived is a connection that died; after it, the
    // answer itself was broken.
    const bool brokenAnswer = answerBegan && (error == httplib::Error::Read || error == httplib::Error::Compression ||
                                              error == httplib::Error::Unknown);
    // Status and the part of the body that was read are passed on; Headers stay empty for every
    // transport failure.
    if (brokenAnswer) {
        out.Result = eWebResult::DataProcessingError;
        out.Status = res.status;
        out.Body = res.body;
    } else {
        out.Result = eWebResult::ConnectionError;
    }
    return out;
}

// Blocks until the exchange ends. An address or client that is unusable returns a ConnectionError
// with Status 0 before anything is sent.
WebResponse NetWorkers::RunFlight(const WebRequest& request, Flight& flight) {
    const ParsedUrl url = ParseUrl(request.Url());
    if (!url.Valid) {
        WebResponse out;
        out.Result = eWebResult::ConnectionError;
        out.Error = "Not an http or https address: " + request.Url();
        return out;
    }
    httplib::Client client(url.Origin);
    if (!client.is_valid()) {
        WebResponse out;
        out.Result = eWebResult::ConnectionError;
        out.Error = "Cannot make a client for " + url.Origin;
        return out;
    }
    client.set_tcp_nodelay(true);
    const auto& t = request.Timeouts();
    // These limits apply to each wait on the socket, not to the whole request, so a slow but
    // steady answer may take longer than Read.
    client.set_connection_timeout(t.Connect);
    client.set_read_timeout(t.Read);
    client.set_write_timeout(t.Write);
    client.enable_server_certificate_verification(true);
    // Redirects are followed as a browser would (a POST answered 301, 302 or 303 continues as a GET).
    client.set_follow_location(true);
    if (!request.CaCertificateFile().empty()) client.set_ca_cert_path(request.CaCertificateFile());
    {
        // The abort check and the publishing of the client share one lock: a Close that came
        // earlier is seen here, and a later one finds Client and stops it.
        std::lock_guard lock(flight.ClientMutex);
        if (flight.Aborted) {
            WebResponse out;
            out.Result = eWebResult::ConnectionError;
            out.Error = "Canceled";
            return out;
        }
        flight.Client = &client;
    }

    httplib::Request req;
    req.method = request.Method();
    req.path = url.Target;
    for (const auto& [name, value] : request.Headers()) req.headers.emplace(name, value);
    if (request.Method() != "GET") {
        if (!request.ContentType().empty()) req.headers.emplace("Content-Type", request.ContentType());
        // With a piece size of 0 or an empty body the request is sent whole and progress is not
        // reported.
        if (request.UploadPieceBytes() > 0 && !request.Body().empty()) {
            const std::string& body = request.Body();
            const size_t piece = request.UploadPieceBytes();
            const WebRequest::Progress& progress = request.UploadProgress();
            // A content provider needs the length beforehand: httplib asks for more until the
            // offset reaches it.
            req.content_length_ = body.size();
            req.content_provider_ = [&body, piece, &progress](size_t offset, size_t length, httplib::DataSink& sink) {
                // A 10-byte body in pieces of 4 is asked for at offsets 0, 4 and 8 with 10, 6 and
                // 2 bytes left; it writes 4, 4 and 2 and reports 4, 8 and 10.
                const size_t n = std::min(piece, length);
                if (!sink.write(body.data() + offset, n)) return false;
                if (progress) progress(offset + n, body.size());
                return true;
            };
        } else {
            req.body = request.Body();
        }
    }
    bool answerBegan = false;
    // Called once the headers are in and before the body is read. Returning false would cancel the
    // request.
    req.response_handler = [&answerBegan](const httplib::Response&) {
        answerBegan = true;
        return true;
    };
    httplib::Response res;
    httplib::Error error = httplib::Error::Success;
    // The returned bool is not needed, as error carries the outcome.
    client.send(req, res, error);
    {
        // Must happen before client goes out of scope; the lock also waits for a Close that is
        // just calling stop on it.
        std::lock_guard lock(flight.ClientMutex);
        flight.Client = nullptr;
    }
    return Classify(res, error, answerBegan);
}

}  // namespace

// Returns the first match. An absent header and one with an empty value look the same.
std::string WebResponse::Header(std::string_view name) const {
    for (const auto& [n, v] : Headers)
        if (EqualsIgnoreCase(n, name)) return v;
    return {};
}

WebRequest WebRequest::Get(std::string url) {
    return WebRequest("GET", std::move(url));
}

WebRequest WebRequest::PostForm(std::string url, Form form) {
    WebRequest r("POST", std::move(url));
    r._body = EncodeForm(form);
    r._contentType = "application/x-www-form-urlencoded; charset=utf-8";
    return r;
}

WebRequest WebRequest::Make(std::string method, std::string url, std::string body, std::string contentType) {
    // RunFlight compares the method with "GET" exactly, so "get" must be raised here for its body
    // to be left out.
    for (char& c : method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    WebRequest r(std::move(method), std::move(url));
    r._body = std::move(body);
    r._contentType = std::move(contentType);
    return r;
}

WebRequest WebRequest::Post(std::string url, std::string body, std::string contentType) {
    WebRequest r("POST", std::move(url));
    r._body = std::move(body);
    r._contentType = std::move(contentType);
    return r;
}

// A replaced header keeps its place and the spelling of its first name.
void WebRequest::SetHeader(std::string name, std::string value) {
    for (auto& [n, v] : _headers)
        if (EqualsIgnoreCase(n, name)) {
            v = std::move(value);
            return;
        }
    _headers.emplace_back(std::move(name), std::move(value));
}

std::string WebRequest::EncodeForm(const Form& form) {
    std::string out;
    for (const auto& [name, value] : form) {
        // After the first pair out is never empty, because '=' is written even for an empty name
        // and value.
        if (!out.empty()) out.push_back('&');
        out += PercentEncode(name);
        out.push_back('=');
        out += PercentEncode(value);
    }
    return out;
}

// This Flight is known to nobody else, so the call cannot be aborted, and progress is reported on
// the calling thread.
WebResponse WebRequest::Perform() const {
    Flight flight;
    return NetWorkers::RunFlight(*this, flight);
}

// The request is copied, so the caller's object may go as soon as this returns.
void WebRequest::Send(std::function<void(WebResponse)> onDone) const {
    Engine::Current().GetOrAddSystem<NetWorkers>()->Start(*this, std::move(onDone));
}

Task<WebResponse> WebRequest::Send() const {
    TaskSource<WebResponse> source;
    // The callback holds the source, so a callback dropped at shutdown lets go of it without
    // setting a result.
    Send([source](WebResponse response) mutable { source.SetResult(std::move(response)); });
    return source.GetTask();
}

}  // namespace engine::net
