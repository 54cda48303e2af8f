// HTTP requests off the main thread: a GET, a POST of a URL-encoded form or of a raw body, sent on
// a worker thread and completed on the main thread with the status, the body and, when it
// failed, which kind of failure it was.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/Task.h"

namespace engine::net {

enum class eWebResult : int32_t {
    InProgress = 0,
    Success = 1,
    // No answer came: the host was unreachable or refused, TLS or its certificate check failed,
    // the request could not be written, or a time-out ran out before the answer began.
    ConnectionError = 2,
    // An answer came with an HTTP error status (400 and above).
    ProtocolError = 3,
    // An answer began but could not be read: a body cut short, a broken encoding.
    DataProcessingError = 4,
};

struct WebResponse {
    eWebResult Result = eWebResult::InProgress;
    int32_t Status = 0;  // the HTTP status, 0 when no answer was read
    std::string Body;    // the whole body as received (also for error statuses)
    std::string Error;   // what went wrong, empty on success
    std::vector<std::pair<std::string, std::string>> Headers;

    bool Succeeded() const { return Result == eWebResult::Success; }
    // The value of a header, case-insensitively; empty when absent.
    std::string Header(std::string_view name) const;
};

struct WebTimeouts {
    std::chrono::milliseconds Connect{10000};
    std::chrono::milliseconds Read{30000};
    std::chrono::milliseconds Write{30000};
};

class WebRequest {
public:
    using Form = std::vector<std::pair<std::string, std::string>>;

    static WebRequest Get(std::string url);
    // Fields in the given order, as application/x-www-form-urlencoded UTF-8.
    static WebRequest PostForm(std::string url, Form form);
    static WebRequest Post(std::string url, std::string body, std::string contentType);
    // Any verb ("PUT", "DELETE", "PATCH", "HEAD", ...); the body goes with every verb but GET.
    static WebRequest Make(std::string method, std::string url, std::string body = {}, std::string contentType = {});

    const std::string& Url() const { return _url; }
    const std::string& Method() const { return _method; }
    const std::string& Body() const { return _body; }
    const std::string& ContentType() const { return _contentType; }

    // Replaces a header of the same name (compared case-insensitively).
    void SetHeader(std::string name, std::string value);
    const std::vector<std::pair<std::string, std::string>>& Headers() const { return _headers; }
    void SetTimeouts(WebTimeouts timeouts) { _timeouts = timeouts; }
    const WebTimeouts& Timeouts() const { return _timeouts; }
    // A file of trusted root certificates in place of the system's (a test's own authority).
    void SetCaCertificateFile(std::string path) { _caFile = std::move(path); }
    const std::string& CaCertificateFile() const { return _caFile; }
    // Writes the body in pieces of at most chunkBytes, reporting the bytes written so far and
    // the total after each piece; through Send the report runs on the main thread.
    using Progress = std::function<void(uint64_t sent, uint64_t total)>;
    void SetUploadPieces(size_t chunkBytes, Progress progress = {}) {
        _chunkBytes = chunkBytes;
        _progress = std::move(progress);
    }
    size_t UploadPieceBytes() const { return _chunkBytes; }
    const Progress& UploadProgress() const { return _progress; }

    // Sends the request on a worker thread; the task completes on the main thread, and never
    // faults: every failure is a WebResponse with its kind. Call on the main thread of a running
    // engine. An engine shut down before the answer drops the completion.
    Task<WebResponse> Send() const;
    // The same with a callback, called on the main thread.
    void Send(std::function<void(WebResponse)> onDone) const;

    // The form encoded as it goes on the wire: name=value pairs joined by '&'.
    static std::string EncodeForm(const Form& form);

    // Runs the request on the calling thread (what the worker does).
    WebResponse Perform() const;

private:
    WebRequest(std::string method, std::string url) : _method(std::move(method)), _url(std::move(url)) {}

    std::string _method;
    std::string _url;
    std::string _body;
    std::string _contentType;
    std::string _caFile;
    std::vector<std::pair<std::string, std::string>> _headers;
    WebTimeouts _timeouts;
    size_t _chunkBytes = 0;
    Progress _progress;
};

}  // namespace engine::net
