// Named API calls over the framework's client and over the engine's web requests.
#include "framework/periphery/KWebRequest.h"

#include "framework/utilities/KLogger.h"
#include "framework/utilities/KUtil.h"

namespace K7v::Network {

engine::Task<std::optional<std::string>> KWebRequest::SendText(eWebRequestMethod method_type, std::string method_name,
                                                               std::vector<std::string> parameters) {
    if (method_type != eWebRequestMethod::Get && method_type != eWebRequestMethod::Delete) co_return std::nullopt;
    std::string url = KWebBase::MakeUrl(KWebBase::BaseUrl, method_name, parameters);
    if (method_type == eWebRequestMethod::Get) co_return co_await KWebClient::GetStringAsync(std::move(url));
    co_return co_await KWebClient::DeleteStringAsync(std::move(url));
}

engine::Task<std::optional<std::string>> KWebRequest::SendWebMessage(eWebRequestMethod method_type,
                                                                     std::string method_name,
                                                                     std::vector<std::string> parameters) {
    std::optional<std::string> text = co_await SendText(method_type, std::move(method_name), std::move(parameters));
    if (!text) co_return std::string(WrongUse);
    co_return KWebBase::ParseWebResponse(*text);
}

engine::Task<std::optional<std::string>> KWebRequest::SendJsonText(eWebRequestMethod method_type,
                                                                   std::string method_name, KHttpContent content) {
    std::string url = KWebBase::MakeUrl(KWebBase::BaseUrl, method_name);
    switch (method_type) {
        case eWebRequestMethod::Post:
            co_return co_await KWebClient::PostStringAsync(std::move(url), std::move(content));
        case eWebRequestMethod::Put:
            co_return co_await KWebClient::PutStringAsync(std::move(url), std::move(content));
        case eWebRequestMethod::Patch:
            co_return co_await KWebClient::PatchStringAsync(std::move(url), std::move(content));
        default:
            co_return std::nullopt;
    }
}

engine::Task<std::optional<std::string>> KWebRequest::SendJson(eWebRequestMethod method_type, std::string method_name,
                                                               KHttpContent content) {
    std::optional<std::string> text = co_await SendJsonText(method_type, std::move(method_name), std::move(content));
    if (!text) co_return std::string(WrongUse);
    co_return KWebBase::ParseWebResponse(*text);
}

// ---- over the engine's web requests ----

engine::Task<std::optional<KHttpResponse>> KEngineWebRequest::SendWebRequest(engine::net::WebRequest req) {
    KHttpResponse response = co_await req.Send();
    if (response.Result == engine::net::eWebResult::ConnectionError) {
        KLogger::WriteError("{0}", response.Error);
        co_return std::nullopt;
    }
    co_return response;
}

engine::Task<std::string> KEngineWebRequest::TextOf(engine::net::WebRequest req) {
    std::optional<KHttpResponse> response = co_await SendWebRequest(std::move(req));
    co_return response ? response->Body : std::string();
}

engine::Task<std::string> KEngineWebRequest::SendWebMessageText(eWebRequestMethod method_type, std::string method_name,
                                                                std::vector<std::string> parameters) {
    if (method_type != eWebRequestMethod::Get && method_type != eWebRequestMethod::Post) co_return std::string();
    std::string url = KWebBase::MakeUrl(KWebBase::BaseUrl, method_name, parameters);
    if (method_type == eWebRequestMethod::Get) co_return co_await TextOf(engine::net::WebRequest::Get(std::move(url)));
    std::string body = parameters.empty() ? std::string() : parameters.front();
    co_return co_await TextOf(engine::net::WebRequest::Post(std::move(url), std::move(body),
                                                            "application/x-www-form-urlencoded; charset=utf-8"));
}

std::string KEngineWebRequest::MultipartBody(const Sections& sections, const std::string& boundary) {
    std::string body;
    for (const KMultipartSection& s : sections) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + s.Name + "\"";
        if (!s.FileName.empty()) body += "; filename=\"" + s.FileName + "\"";
        body += "\r\n";
        if (!s.ContentType.empty()) body += "Content-Type: " + s.ContentType + "\r\n";
        body += "\r\n" + s.Data + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

engine::Task<std::string> KEngineWebRequest::SendWebMessageText(eWebRequestMethod method_type, std::string method_name,
                                                                Data data1, std::optional<Bytes> data2) {
    std::string url = KWebBase::MakeUrl(KWebBase::BaseUrl, method_name);
    switch (method_type) {
        case eWebRequestMethod::Get:
            co_return co_await TextOf(engine::net::WebRequest::Get(std::move(url)));
        case eWebRequestMethod::Post:
            if (const Form* form = std::get_if<Form>(&data1)) {
                engine::net::WebRequest::Form fields(form->begin(), form->end());
                co_return co_await TextOf(engine::net::WebRequest::PostForm(std::move(url), std::move(fields)));
            }
            if (const Sections* sections = std::get_if<Sections>(&data1)) {
                std::string boundary = data2 ? std::string(data2->begin(), data2->end())
                                             : "K7vFormBoundary" + std::to_string(KUtil::CreateUniqueId());
                std::string body = MultipartBody(*sections, boundary);
                co_return co_await TextOf(engine::net::WebRequest::Post(std::move(url), std::move(body),
                                                                        "multipart/form-data; boundary=" + boundary));
            }
            break;
        case eWebRequestMethod::Put:
            if (const std::string* text = std::get_if<std::string>(&data1))
                co_return co_await TextOf(
                    engine::net::WebRequest::Make("PUT", std::move(url), *text, "text/plain; charset=utf-8"));
            if (const Bytes* bytes = std::get_if<Bytes>(&data1))
                co_return co_await TextOf(engine::net::WebRequest::Make(
                    "PUT", std::move(url), std::string(bytes->begin(), bytes->end()), "application/octet-stream"));
            break;
        default:
            break;
    }
    co_return std::string();
}

engine::Task<std::optional<std::string>> KEngineWebRequest::SendWebMessage(eWebRequestMethod method_type,
                                                                           std::string method_name,
                                                                           std::vector<std::string> parameters) {
    const std::string text = co_await SendWebMessageText(method_type, std::move(method_name), std::move(parameters));
    co_return KWebBase::ParseWebResponse(text);
}

engine::Task<std::optional<std::string>> KEngineWebRequest::SendWebMessage(eWebRequestMethod method_type,
                                                                           std::string method_name, Data data1,
                                                                           std::optional<Bytes> data2) {
    const std::string text =
        co_await SendWebMessageText(method_type, std::move(method_name), std::move(data1), std::move(data2));
    co_return KWebBase::ParseWebResponse(text);
}

}  // namespace K7v::Network
