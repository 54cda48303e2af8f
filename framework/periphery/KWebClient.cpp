// The shared client is a set of default headers and a time-out that every request of the verb
// families carries; the requests themselves run on the engine's network workers.
#include "framework/periphery/KWebClient.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "framework/runtime/KScheduler.h"
#include "framework/utilities/KLogger.h"
#include "framework/utilities/KUtil.h"

namespace K7v::Network {

// Sends HTTP requests that carry the shared default headers and time-out, and shapes the answers
// into text, a stream or bytes. The verb methods go through Send, which yields a response just for
// a successful 2xx; the text, stream and byte methods wrap that task in AsText, AsStream or
// AsBytes, which on success copy the body and then wait for the main thread. Long polling and
// uploads build their own requests: polling ignores the shared settings, an upload takes just the
// time-out. The settings are read before a request is awaited, so a change doesn't reach one
// already under way.
const KEnumInfo& EnumInfo(eWebRequestMethod) {
    // Built once, on the first call. The names and numbers repeat the enum in the header by hand,
    // Max included, so a new value must be entered in both places.
    static const KEnumInfo info("eWebRequestMethod", {{"Get", 0},
                                                      {"Head", 1},
                                                      {"Post", 2},
                                                      {"Put", 3},
                                                      {"Delete", 4},
                                                      {"Patch", 5},
                                                      {"Merge", 6},
                                                      {"Options", 7},
                                                      {"Max", 8}});
    return info;
}

namespace {

struct SharedClient {
    std::map<std::string, std::vector<std::string>> Headers{{KWebClient::CONTENT_TYPE, {"application/json"}}};
    double TimeoutSeconds = 30.0;
};

SharedClient& Client() {
    static SharedClient client;
    return client;
}

std::string Join(const std::vector<std::string>& values) {
    std::string out;
    for (const std::string& v : values) {
        // Tests the text so far, not the position: "a" and "b" give "a, b", but a leading empty
        // value leaves no comma, and an empty list gives an empty header value.
        if (!out.empty()) out += ", ";
        out += v;
    }
    return out;
}

engine::net::WebTimeouts TimeoutsOf(double seconds) {
    // Anything below a millisecond, zero and negatives included, is raised to 1 ms; 2.5 seconds
    // give 2500. The same limit then fills all three fields.
    const auto ms = std::chrono::milliseconds(static_cast<int64_t>(std::max(0.001, seconds) * 1000.0));
    return engine::net::WebTimeouts{ms, ms, ms};
}

std::string BodyOf(const KHttpResponse& response) {
    return response.Body;
}

}  // namespace

// Takes its strings by value because the coroutine can outlive the call that started it; verb is a
// bare pointer, so it has to be a literal or live as long. It serves the log line alone, while
// method goes into the request.
KWebClient::ResponseTask KWebClient::Send(const char* verb, std::string method, std::string url, KHttpContent content) {
    engine::net::WebRequest request = engine::net::WebRequest::Make(
        std::move(method), std::move(url), std::move(content.Body), std::move(content.MediaType));
    for (const auto& [name, values] : Client().Headers) request.SetHeader(name, Join(values));
    request.SetTimeouts(TimeoutsOf(Client().TimeoutSeconds));
    KHttpResponse response = co_await request.Send();
    // Both tests count: a 2xx status whose transfer did not end in Success is treated as a failure
    // too.
    if (response.Status >= 200 && response.Status <= 299 && response.Result == engine::net::eWebResult::Success)
        co_return response;
    // The error text is logged just when no status came back. A 404 skips this line and leaves the
    // one below, after which nothing is sent again from here.
    if (response.Status == 0 && !response.Error.empty()) KLogger::WriteError("{0}", response.Error);
    KLogger::Write("{0}Async : Retry..?", verb);
    co_return std::nullopt;
}

KWebClient::ResponseTask KWebClient::PostAsync(std::string url, KHttpContent content) {
    return Send("Post", "POST", std::move(url), std::move(content));
}
KWebClient::ResponseTask KWebClient::GetAsync(std::string url) {
    return Send("Get", "GET", std::move(url), {});
}
KWebClient::ResponseTask KWebClient::PutAsync(std::string url, KHttpContent content) {
    return Send("Put", "PUT", std::move(url), std::move(content));
}
KWebClient::ResponseTask KWebClient::DeleteAsync(std::string url) {
    return Send("Delete", "DELETE", std::move(url), {});
}
KWebClient::ResponseTask KWebClient::PatchAsync(std::string url, KHttpContent content) {
    return Send("Patch", "PATCH", std::move(url), std::move(content));
}

namespace {

engine::Task<std::string> AsText(KWebClient::ResponseTask sending) {
    std::optional<KHttpResponse> response = co_await sending;
    // A failed request and a 2xx with an empty body both give the empty string; callers that must
    // tell them apart need GetAsync or the byte form.
    if (!response) co_return std::string();
    std::string body = BodyOf(*response);
    // The body is already copied out of the response here, so nothing but the finished text has to
    // cross over to the main thread.
    co_await KScheduler::WaitMainThread();
    co_return body;
}

engine::Task<std::shared_ptr<std::istringstream>> AsStream(KWebClient::ResponseTask sending) {
    std::optional<KHttpResponse> response = co_await sending;
    if (!response) co_return nullptr;
    auto stream = std::make_shared<std::istringstream>(BodyOf(*response));
    co_await KScheduler::WaitMainThread();
    co_return stream;
}

engine::Task<std::optional<std::vector<uint8_t>>> AsBytes(KWebClient::ResponseTask sending) {
    std::optional<KHttpResponse> response = co_await sending;
    if (!response) co_return std::nullopt;
    std::vector<uint8_t> bytes(response->Body.begin(), response->Body.end());
    co_await KScheduler::WaitMainThread();
    co_return bytes;
}

}  // namespace

KWebClient::TextTask KWebClient::PostStringAsync(std::string url, KHttpContent content) {
    return AsText(PostAsync(std::move(url), std::move(content)));
}
KWebClient::StreamTask KWebClient::PostStreamAsync(std::string url, KHttpContent content) {
    return AsStream(PostAsync(std::move(url), std::move(content)));
}
KWebClient::BytesTask KWebClient::PostBinaryAsync(std::string url, KHttpContent content) {
    return AsBytes(PostAsync(std::move(url), std::move(content)));
}
KWebClient::TextTask KWebClient::GetStringAsync(std::string url) {
    return AsText(GetAsync(std::move(url)));
}
KWebClient::StreamTask KWebClient::GetStreamAsync(std::string url) {
    return AsStream(GetAsync(std::move(url)));
}
KWebClient::BytesTask KWebClient::GetByteArrayAsync(std::string url) {
    return AsBytes(GetAsync(std::move(url)));
}
KWebClient::TextTask KWebClient::PutStringAsync(std::string url, KHttpContent content) {
    return AsText(PutAsync(std::move(url), std::move(content)));
}
KWebClient::StreamTask KWebClient::PutStreamAsync(std::string url, KHttpContent content) {
    return AsStream(PutAsync(std::move(url), std::move(content)));
}
KWebClient::BytesTask KWebClient::PutByteArrayAsync(std::string url, KHttpContent content) {
    return AsBytes(PutAsync(std::move(url), std::move(content)));
}
KWebClient::TextTask KWebClient::DeleteStringAsync(std::string url) {
    return AsText(DeleteAsync(std::move(url)));
}
KWebClient::StreamTask KWebClient::DeleteStreamAsync(std::string url) {
    return AsStream(DeleteAsync(std::move(url)));
}
KWebClient::BytesTask KWebClient::DeleteByteArrayAsync(std::string url) {
    return AsBytes(DeleteAsync(std::move(url)));
}
KWebClient::TextTask KWebClient::PatchStringAsync(std::string url, KHttpContent content) {
    return AsText(PatchAsync(std::move(url), std::move(content)));
}
KWebClient::StreamTask KWebClient::PatchStreamAsync(std::string url, KHttpContent content) {
    return AsStream(PatchAsync(std::move(url), std::move(content)));
}
KWebClient::BytesTask KWebClient::PatchByteArrayAsync(std::string url, KHttpContent content) {
    return AsBytes(PatchAsync(std::move(url), std::move(content)));
}

KWebClient::TextTask KWebClient::LongPollingAsync(std::string url) {
    engine::net::WebRequest request = engine::net::WebRequest::Get(std::move(url));
    // A poll waits as long as the server holds it; a day stands in for no limit.
    const auto day = std::chrono::milliseconds(24LL * 3600 * 1000);
    // Ten seconds for the first limit, a day for the other two. The shared time-out is left out
    // because its initial 30 seconds would cut off a poll the server holds longer.
    request.SetTimeouts(engine::net::WebTimeouts{std::chrono::milliseconds(10000), day, day});
    KHttpResponse response = co_await request.Send();
    // Only the lack of an answer throws; a 500 still returns its body.
    if (response.Status == 0) throw KWebException(response.Error.empty() ? "No answer" : response.Error);
    co_return std::move(response.Body);
}

engine::Task<bool> KWebClient::UploadOnce(std::string url, std::string content_type,
                                          std::shared_ptr<const std::vector<uint8_t>> data, Progress fun_progress) {
    KLogger::Write("BinaryUpload Try");
    engine::net::WebRequest request =
        engine::net::WebRequest::Make("POST", std::move(url), std::string(data->begin(), data->end()), content_type);
    request.SetHeader(CONTENT_TYPE, content_type);
    request.SetTimeouts(TimeoutsOf(Client().TimeoutSeconds));
    // Each upload reports to its own callback only, so an earlier caller never hears of a later upload.
    request.SetUploadPieces(UploadPieceBytes, std::move(fun_progress));
    KHttpResponse response = co_await request.Send();
    if (response.Result != engine::net::eWebResult::Success) {
        KLogger::Write("BinaryUpload Fail : {0}", response.Error);
        co_return false;
    }
    KLogger::Write("BinaryUpload Complate");
    co_return true;
}

engine::Task<bool> KWebClient::BinaryUpload(std::string url, std::string content_type, std::vector<uint8_t> data,
                                            Progress fun_progress) {
    return UploadOnce(std::move(url), std::move(content_type),
                      std::make_shared<const std::vector<uint8_t>>(std::move(data)), std::move(fun_progress));
}

engine::Task<bool> KWebClient::BinaryUpload(std::string url, std::string content_type, std::vector<uint8_t> data,
                                            int32_t retry_count, Progress fun_progress) {
    // One buffer serves all attempts, which saves a copy of the vector per retry; each attempt
    // still makes its own request body from it.
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(data));
    bool ok = co_await UploadOnce(url, content_type, shared, fun_progress);
    // A retry_count of 2 allows three attempts in all, and 0 or less leaves just the one above.
    // Retries follow at once, send the whole data again and read the shared time-out anew.
    for (int32_t retry = 0; !ok && retry < retry_count; ++retry)
        ok = co_await UploadOnce(url, content_type, shared, fun_progress);
    co_return ok;
}

void KWebClient::SetDefaultHeader(const std::string& name, std::string value) {
    // Replaces the values set so far, where AddDefaultHeader keeps them. Names are compared
    // exactly, so a different letter case makes a second entry.
    Client().Headers[name] = {std::move(value)};
}
void KWebClient::SetDefaultHeader(const std::string& name, std::vector<std::string> values) {
    Client().Headers[name] = std::move(values);
}
void KWebClient::AddDefaultHeader(const std::string& name, std::string value) {
    Client().Headers[name].push_back(std::move(value));
}
void KWebClient::AddDefaultHeader(const std::string& name, const std::vector<std::string>& values) {
    auto& list = Client().Headers[name];
    list.insert(list.end(), values.begin(), values.end());
}
void KWebClient::RemoveDefaultHeader(const std::string& name, const std::string&) {
    // Takes all values of the name away; an unknown name changes nothing.
    Client().Headers.erase(name);
}
const std::map<std::string, std::vector<std::string>>& KWebClient::DefaultHeaders() {
    return Client().Headers;
}
void KWebClient::SetTimeout(double seconds) {
    Client().TimeoutSeconds = seconds;
}

KHttpContent KWebClient::MakeMultiformContent(const std::vector<KHttpContent>& basic_contents) {
    // A boundary that no body holds, so no part can end early.
    std::string boundary;
    bool clash = true;
    // Draws again until no part's body contains the candidate; with no parts the first one stands.
    while (clash) {
        boundary = "----K7vBoundary" + std::to_string(KUtil::CreateUniqueId()) + "x" +
                   std::to_string(KUtil::RandomIndex(1000000));
        clash = std::any_of(basic_contents.begin(), basic_contents.end(),
                            [&](const KHttpContent& c) { return c.Body.find(boundary) != std::string::npos; });
    }
    std::string body;
    for (const KHttpContent& part : basic_contents) {
        body += "--" + boundary + "\r\n";
        if (!part.MediaType.empty()) body += "Content-Type: " + part.MediaType + "\r\n";
        // The blank line ends the part's headers and is needed even when there are none. A
        // text/plain part "hi" becomes the boundary line, its Content-Type line, an empty line,
        // then hi.
        body += "\r\n" + part.Body + "\r\n";
    }
    // The two trailing dashes mark the end of the last part. The media type has to name this same
    // boundary, or a reader can't split the body.
    body += "--" + boundary + "--\r\n";
    return KHttpContent{std::move(body), "multipart/form-data; boundary=\"" + boundary + "\""};
}

void KWebClient::Reset() {
    // Assigned over the existing object, so a reference from DefaultHeaders stays valid but sees
    // the initial headers again.
    Client() = SharedClient{};
}

}  // namespace K7v::Network
