// Calls of named API methods: through the framework's client (KWebRequest) or through the
// engine's own web requests (KEngineWebRequest), answered with the envelope's status and data.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/async/Task.h"
#include "framework/periphery/KWebBase.h"
#include "framework/periphery/KWebClient.h"

namespace K7v::Network {

template <class T>
using KStatusAnd = std::pair<std::optional<std::string>, std::optional<T>>;

// A body the JSON writer takes, but not a name/value list, which always means URL segments.
template <class D>
concept KJsonData = !std::is_same_v<std::remove_cvref_t<D>, std::vector<std::string>>;

class KWebRequest {
public:
    static constexpr const char* WrongUse = "WrongUse";

    // Get and Delete with the pairs as URL segments; any other method answers "WrongUse".
    static engine::Task<std::optional<std::string>> SendWebMessage(eWebRequestMethod method_type,
                                                                   std::string method_name,
                                                                   std::vector<std::string> parameters);
    // Post, Put and Patch with data as a JSON body; any other method answers "WrongUse".
    template <KJsonData D>
    static engine::Task<std::optional<std::string>> SendWebMessage(eWebRequestMethod method_type,
                                                                   std::string method_name, const D& data) {
        return SendJson(method_type, std::move(method_name), KWebClient::MakeJsonContent(data));
    }
    template <class T>
    static engine::Task<KStatusAnd<T>> SendWebMessage(eWebRequestMethod method_type, std::string method_name,
                                                      std::vector<std::string> parameters) {
        std::optional<std::string> text = co_await SendText(method_type, std::move(method_name), std::move(parameters));
        if (!text) co_return KStatusAnd<T>{std::string(WrongUse), std::nullopt};
        co_return KWebBase::ParseWebResponse<T>(*text);
    }
    template <class T, KJsonData D>
    static engine::Task<KStatusAnd<T>> SendWebMessage(eWebRequestMethod method_type, std::string method_name,
                                                      const D& data) {
        std::optional<std::string> text =
            co_await SendJsonText(method_type, std::move(method_name), KWebClient::MakeJsonContent(data));
        if (!text) co_return KStatusAnd<T>{std::string(WrongUse), std::nullopt};
        co_return KWebBase::ParseWebResponse<T>(*text);
    }

private:
    // The answer text, or none for a method the form does not send.
    static engine::Task<std::optional<std::string>> SendText(eWebRequestMethod method_type, std::string method_name,
                                                             std::vector<std::string> parameters);
    static engine::Task<std::optional<std::string>> SendJsonText(eWebRequestMethod method_type, std::string method_name,
                                                                 KHttpContent content);
    static engine::Task<std::optional<std::string>> SendJson(eWebRequestMethod method_type, std::string method_name,
                                                             KHttpContent content);
};

// One section of a multipart form.
struct KMultipartSection {
    std::string Name;
    std::string Data;
    std::string FileName;     // empty for a plain field
    std::string ContentType;  // empty: none sent
};

class KEngineWebRequest {
public:
    using Form = std::map<std::string, std::string>;
    using Sections = std::vector<KMultipartSection>;
    using Bytes = std::vector<uint8_t>;
    // What the second argument list sends: form fields or multipart sections (POST), a text
    // or bytes body (PUT).
    using Data = std::variant<std::monostate, Form, Sections, std::string, Bytes>;

    // The answer whatever its status; none (after an error line) when no answer came.
    static engine::Task<std::optional<KHttpResponse>> SendWebRequest(engine::net::WebRequest req);

    // Get with the pairs as URL segments; Post with the first parameter as its body. Other
    // methods, or no answer, give the empty string.
    static engine::Task<std::string> SendWebMessageText(eWebRequestMethod method_type, std::string method_name,
                                                        std::vector<std::string> parameters);
    // data2 is the multipart boundary (bytes) for sections; made up when not given.
    static engine::Task<std::string> SendWebMessageText(eWebRequestMethod method_type, std::string method_name,
                                                        Data data1, std::optional<Bytes> data2);

    static engine::Task<std::optional<std::string>> SendWebMessage(eWebRequestMethod method_type,
                                                                   std::string method_name,
                                                                   std::vector<std::string> parameters);
    static engine::Task<std::optional<std::string>> SendWebMessage(eWebRequestMethod method_type,
                                                                   std::string method_name, Data data1,
                                                                   std::optional<Bytes> data2);
    template <class T>
    static engine::Task<KStatusAnd<T>> SendWebMessage(eWebRequestMethod method_type, std::string method_name,
                                                      std::vector<std::string> parameters) {
        const std::string text =
            co_await SendWebMessageText(method_type, std::move(method_name), std::move(parameters));
        co_return KWebBase::ParseWebResponse<T>(text);
    }
    template <class T>
    static engine::Task<KStatusAnd<T>> SendWebMessage(eWebRequestMethod method_type, std::string method_name,
                                                      Data data1, std::optional<Bytes> data2) {
        const std::string text =
            co_await SendWebMessageText(method_type, std::move(method_name), std::move(data1), std::move(data2));
        co_return KWebBase::ParseWebResponse<T>(text);
    }

    // The multipart body of the sections between the boundary's lines.
    static std::string MultipartBody(const Sections& sections, const std::string& boundary);

private:
    static engine::Task<std::string> TextOf(engine::net::WebRequest req);
};

}  // namespace K7v::Network
