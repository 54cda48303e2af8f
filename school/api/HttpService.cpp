// cpp-httplib under the game's requests.
#include "school/api/HttpService.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace school {
namespace {

using nlohmann::json;

std::string JsonError(const std::string& text) {
    return json{{"code", -1}, {"error", text}}.dump();
}

constexpr const char* JsonType = "application/json; charset=utf-8";

}  // namespace

HttpService::HttpService(GameApi& api, HttpSettings settings) : _api(api), _settings(std::move(settings)) {
    if (!_settings.CertFile.empty() || !_settings.KeyFile.empty()) {
        auto server = std::make_unique<httplib::SSLServer>(_settings.CertFile.c_str(), _settings.KeyFile.c_str());
        if (!server->is_valid()) {
            throw std::runtime_error("cannot use the certificate " + _settings.CertFile + " with the key " +
                                     _settings.KeyFile);
        }
        _server = std::move(server);
    } else {
        _server = std::make_unique<httplib::Server>();
    }
    const size_t threads = _settings.Threads;
    // cpp-httplib owns and deletes the queue it is handed.
    _server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    _server->set_tcp_nodelay(true);
    // The library's default also sets SO_REUSEPORT, with which a second service would share a
    // taken port instead of being refused it. Only SO_REUSEADDR, for a quick restart.
    _server->set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    _server->set_payload_max_length(_settings.MaxBody);
    // Each open connection holds one of the pool's threads until it closes. The game sends a
    // report a minute, so a short idle time frees the thread between reports and a class of
    // thirty never waits on the pool; a busy connection may stay open for as long as it sends.
    _server->set_keep_alive_max_count(100000);
    _server->set_keep_alive_timeout(5);
    Route();
    if (_settings.Routes) _settings.Routes(*_server);
}

HttpService::~HttpService() = default;

void HttpService::Route() {
    _server->Post(R"(/api/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
        const std::string path = request.matches[1];
        if (!GameApi::Knows(path)) {
            response.status = 404;
            response.set_content(JsonError("알 수 없는 요청입니다."), JsonType);
            return;
        }
        const auto form = ParseForm(request.body);
        if (!form) {
            response.set_content(JsonError("요청의 형식이 잘못되었습니다."), JsonType);
            return;
        }
        response.set_content(_api.Handle(path, *form, request.remote_addr).dump(), JsonType);
    });
    const auto wrongMethod = [](const httplib::Request& request, httplib::Response& response) {
        const std::string path = request.matches[1];
        if (!GameApi::Knows(path)) {
            response.status = 404;
            response.set_content(JsonError("알 수 없는 요청입니다."), JsonType);
            return;
        }
        response.status = 405;
        response.set_header("Allow", "POST");
        response.set_content(JsonError("POST로 보내야 하는 요청입니다."), JsonType);
    };
    _server->Get(R"(/api/(.*))", wrongMethod);
    _server->Put(R"(/api/(.*))", wrongMethod);
    _server->Patch(R"(/api/(.*))", wrongMethod);
    _server->Delete(R"(/api/(.*))", wrongMethod);

    _server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return;
        const std::string text = response.status == 413   ? "요청이 너무 큽니다."
                                 : response.status == 404 ? "알 수 없는 요청입니다."
                                                          : "요청을 처리할 수 없습니다.";
        response.set_content(JsonError(text), JsonType);
    });
    _server->set_exception_handler(
        [this](const httplib::Request& request, httplib::Response& response, std::exception_ptr fault) {
            std::string what = "unknown fault";
            try {
                std::rethrow_exception(fault);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            Log("fault in " + request.path + ": " + what);
            response.status = 500;
            response.set_content(JsonError("서버에 문제가 생겼습니다. 잠시 후 다시 시도해 주세요."), JsonType);
        });
    // Answers other than 200 are logged; sign-ins and their refusals are logged by the API. A
    // line for every report would cost more than the report.
    _server->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        if (response.status == 200) return;
        Log(request.remote_addr + " " + request.method + " " + request.path + " " + std::to_string(response.status));
    });
}

int HttpService::Bind() {
    const std::string where = _settings.Host + ":" + std::to_string(_settings.Port);
    int port = _settings.Port;
    if (port == 0) {
        port = _server->bind_to_any_port(_settings.Host);
        if (port < 0) port = 0;
    } else if (!_server->bind_to_port(_settings.Host, port)) {
        port = 0;
    }
    if (port == 0) {
        throw std::runtime_error("cannot listen on " + where +
                                 ": the port is taken, or the address is not one of this machine's");
    }
    return port;
}

void HttpService::Run() {
    _server->listen_after_bind();
}

void HttpService::Stop() {
    _server->stop();
}

void HttpService::Log(const std::string& line) const {
    if (_settings.Log) _settings.Log(line);
}

}  // namespace school
