// The listener over the engine's HTTP listener.
#include "framework/periphery/KWebListener.h"

#include <future>

#include "framework/utilities/KLogger.h"

namespace K7v::Network {

KWebListener::~KWebListener() {
    // Handlers are virtual: stop serving before the derived part is gone would be too late, so
    // derived classes that override them should Stop() in their own destructor; this is the backstop.
    Stop();
}

bool KWebListener::StartHttpListener(int32_t port, const std::string& host) {
    auto listener = std::make_unique<engine::net::HttpListener>(
        [this](const engine::net::HttpRequestInfo& request) { return Serve(request); });
    listener->SetMaxBodyBytes(MaxBodyBytes);
    if (!listener->Start(port, host, MaxConnections)) {
        KLogger::WriteError("Server Start Fail.");
        KLogger::WriteError("Please check administrator rights or port numbers.");
        KLogger::WriteError("{0}", listener->Error());
        return false;
    }
    Stop();
    _http_listener = std::move(listener);
    return true;
}

void KWebListener::Stop() {
    if (_http_listener) _http_listener->Stop();
    _http_listener.reset();
}

engine::net::HttpReply KWebListener::Serve(const engine::net::HttpRequestInfo& request) {
    KWebListenerContext ctx{request, {}, "text/plain; charset=utf-8"};
    const int32_t status = request.Method == "POST" ? ReadDataPost(ctx) : ReadDataGet(ctx);
    engine::net::HttpReply reply;
    reply.Status = status;
    reply.Body = ctx.ResponseBody.empty() ? engine::net::HttpListener::StatusName(status) : std::move(ctx.ResponseBody);
    reply.ContentType = ctx.ContentType;
    return reply;
}

int32_t KWebListener::ReadDataGet(KWebListenerContext&) {
    return 200;
}

int32_t KWebListener::ReadDataPost(KWebListenerContext&) {
    return std::async(std::launch::async, [] { return 200; }).get();
}

}  // namespace K7v::Network
