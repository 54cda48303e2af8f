// The framework's HTTP client: one shared set of default headers and request families per verb
// and result form (the whole response, its text, a stream, its bytes), a long-polling read and a
// binary upload written in pieces with retries. Every task completes on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/Task.h"
#include "engine/net/Json.h"
#include "engine/net/WebRequest.h"
#include "framework/utilities/KEnum.h"

namespace K7v::Network {

enum class eWebRequestMethod : int32_t {
    Get = 0,
    Head = 1,
    Post = 2,
    Put = 3,
    Delete = 4,
    Patch = 5,
    Merge = 6,
    Options = 7,
    Max = 8,
};

// Result codes of the API's answers.
struct KApiReturnStatus {
    static constexpr const char* OK = "";
    static constexpr const char* NotSupported = "NotSupported";
    static constexpr const char* Error = "Error";
    static constexpr const char* Wrong = "Wrong";
    static constexpr const char* Invalid_ID = "Invalid_ID";
    static constexpr const char* Invalid_Password = "Invalid_Password";
    static constexpr const char* Invalid_2ndPassword = "Invalid_2ndPassword";
    static constexpr const char* Exists = "Exists";
    static constexpr const char* NotExists = "NotExists";
};

template <class T>
struct WebJsonResponse {
    std::string Result;
    T Data{};
};

// A request body and its media type.
struct KHttpContent {
    std::string Body;
    std::string MediaType;
};

using KHttpResponse = engine::net::WebResponse;

// A long-polling read that got no answer at all.
class KWebException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class KWebClient {
public:
    static constexpr const char* CONTENT_TYPE = "Content_Type";
    static constexpr size_t UploadPieceBytes = 1048576;

    using ResponseTask = engine::Task<std::optional<KHttpResponse>>;
    using TextTask = engine::Task<std::string>;
    using StreamTask = engine::Task<std::shared_ptr<std::istringstream>>;
    using BytesTask = engine::Task<std::optional<std::vector<uint8_t>>>;
    using Progress = std::function<void(uint64_t sent, uint64_t total)>;

    // The whole response for a 2xx status; none otherwise, after the line "<Verb>Async : Retry..?".
    static ResponseTask PostAsync(std::string url, KHttpContent content);
    static ResponseTask GetAsync(std::string url);
    static ResponseTask PutAsync(std::string url, KHttpContent content);
    static ResponseTask DeleteAsync(std::string url);
    static ResponseTask PatchAsync(std::string url, KHttpContent content);

    // The body of a 2xx answer; the empty string (text) or none (stream, bytes) otherwise.
    static TextTask PostStringAsync(std::string url, KHttpContent content);
    static StreamTask PostStreamAsync(std::string url, KHttpContent content);
    static BytesTask PostBinaryAsync(std::string url, KHttpContent content);
    static TextTask GetStringAsync(std::string url);
    static StreamTask GetStreamAsync(std::string url);
    static BytesTask GetByteArrayAsync(std::string url);
    static TextTask PutStringAsync(std::string url, KHttpContent content);
    static StreamTask PutStreamAsync(std::string url, KHttpContent content);
    static BytesTask PutByteArrayAsync(std::string url, KHttpContent content);
    static TextTask DeleteStringAsync(std::string url);
    static StreamTask DeleteStreamAsync(std::string url);
    static BytesTask DeleteByteArrayAsync(std::string url);
    static TextTask PatchStringAsync(std::string url, KHttpContent content);
    static StreamTask PatchStreamAsync(std::string url, KHttpContent content);
    static BytesTask PatchByteArrayAsync(std::string url, KHttpContent content);

    // A GET without the default headers and without a time-out; the body whatever the status.
    // No answer at all faults the task with KWebException.
    static TextTask LongPollingAsync(std::string url);

    // POSTs data in pieces of at most 1 MiB; progress is called after each piece with the bytes
    // written so far. False when the upload failed (no answer, or an error status).
    static engine::Task<bool> BinaryUpload(std::string url, std::string content_type, std::vector<uint8_t> data,
                                           Progress fun_progress = {});
    // At most retry_count + 1 attempts; the result of the last one.
    static engine::Task<bool> BinaryUpload(std::string url, std::string content_type, std::vector<uint8_t> data,
                                           int32_t retry_count, Progress fun_progress);

    static void SetDefaultHeader(const std::string& name, std::string value);
    static void SetDefaultHeader(const std::string& name, std::vector<std::string> values);
    static void AddDefaultHeader(const std::string& name, std::string value);
    static void AddDefaultHeader(const std::string& name, const std::vector<std::string>& values);
    // Removes the header by name; the value is not looked at.
    static void RemoveDefaultHeader(const std::string& name, const std::string& value = {});
    static const std::map<std::string, std::vector<std::string>>& DefaultHeaders();
    // Seconds the shared client waits for an answer before it gives up (30 unless set).
    static void SetTimeout(double seconds);

    // Any value the JSON writer takes (maps, vectors, engine::Json, types with to_json).
    template <class T>
    static KHttpContent MakeJsonContent(const T& data) {
        return KHttpContent{engine::Json(data).dump(), "application/json; charset=utf-8"};
    }
    static KHttpContent MakeMultiformContent(const std::vector<KHttpContent>& basic_contents);

    // Back to the initial state, for tests.
    static void Reset();

private:
    static ResponseTask Send(const char* verb, std::string method, std::string url, KHttpContent content);
    static engine::Task<bool> UploadOnce(std::string url, std::string content_type,
                                         std::shared_ptr<const std::vector<uint8_t>> data, Progress fun_progress);
};

const KEnumInfo& EnumInfo(eWebRequestMethod);

}  // namespace K7v::Network
