// The plain-HTTP front: one thread serves every socket through epoll, non-blocking, with
// keep-alive and pipelined requests answered in order.
//
// A handler that answers later (after a commit) parks its connection: the answer comes back
// through a completion queue whose eventfd wakes the loop, so one slow sync never holds up the
// other connections. Limits: header and body sizes (431, 413), an idle time after which a quiet
// connection closes, a time within which a started request must arrive whole, and a number of
// connections past which new ones are answered 503 and closed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "school/api/HttpParser.h"
#include "school/api/Router.h"

namespace school {

struct HttpFrontSettings {
    std::string Host = "127.0.0.1";
    int Port = 0;  // 0 picks a free port
    HttpLimits Limits;
    size_t MaxConnections = 1024;
    std::chrono::milliseconds IdleTimeout{5000};
    std::chrono::milliseconds RequestTimeout{10000};
    // How long Stop waits for parked requests to be answered before it closes them.
    std::chrono::milliseconds DrainTimeout{5000};
};

class HttpFront {
public:
    HttpFront(const Router& router, HttpFrontSettings settings);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds and listens; returns the port. Throws std::runtime_error naming the address.
    int Bind();
    // Serves until Stop, on the calling thread.
    void Run();
    // Safe from any thread: stops taking connections, answers what is parked, then returns from Run.
    void Stop();

private:
    class Loop;
    std::unique_ptr<Loop> _loop;
};

}  // namespace school
