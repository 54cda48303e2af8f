// One HTTP/1.1 request read from the front of a connection's bytes: the request line, the
// headers and a Content-Length body. What the plain front needs and no more: no chunked bodies
// (411), no folded header lines (400). A request that breaks a rule is refused with the status
// that names what is wrong; the connection then cannot be trusted to frame another request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "school/api/Router.h"

namespace school {

struct HttpLimits {
    size_t MaxHeaderBytes = 8 * 1024;  // request line and headers
    size_t MaxTargetBytes = 2 * 1024;
    size_t MaxBody = 16 * 1024;
};

enum class eHttpParse : int32_t { NeedMore = 0, Done = 1, Refused = 2 };

struct HttpParse {
    eHttpParse State = eHttpParse::NeedMore;
    size_t Consumed = 0;        // bytes of the request, once Done
    int Status = 0;             // the refusal's status, once Refused
    std::string Why;            // the refusal's reason, for the log
    bool KeepAlive = true;      // the client lets the connection serve another request
    bool HeadComplete = false;  // the headers are in; only the body is missing
    bool ExpectContinue = false;
    bool Http10 = false;  // answered with an explicit keep-alive when it asked for one
};

// Parses one request from the front of `data` into `request` (its method, path, query, headers
// and body; the peer is the caller's). NeedMore until all of it is there.
HttpParse ParseHttpRequest(std::string_view data, const HttpLimits& limits, Request& request);

}  // namespace school
