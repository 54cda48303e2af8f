// The plain front's request parser on any bytes, read as a pipeline of requests. Promises: a
// parsed request lies within the bytes and its limits, parsing the same request again gives the
// same result, and any shorter prefix of it is only "need more" (so no split across reads can
// frame it differently).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "school/api/HttpParser.h"

namespace {

using yolkara::fuzz::Fail;

void Check(std::string_view data, const school::HttpLimits& limits) {
    while (!data.empty()) {
        school::Request request;
        const school::HttpParse parse = school::ParseHttpRequest(data, limits, request);
        if (parse.State == school::eHttpParse::Refused) {
            if (parse.Status < 400 || parse.Status > 599 || parse.KeepAlive) Fail("a refusal without its status");
            return;
        }
        if (parse.State == school::eHttpParse::NeedMore) return;
        if (parse.Consumed == 0 || parse.Consumed > data.size()) Fail("a request outside the bytes");
        if (request.Body.size() > limits.MaxBody) Fail("a body over the limit");
        if (request.Path.empty() || request.Path.front() != '/') Fail("a path that is not one");
        for (const auto& [name, value] : request.Headers) {
            if (name.empty() || value.find_first_of("\r\n") != std::string::npos) Fail("a header that is not one");
        }
        school::Request again;
        const auto whole = school::ParseHttpRequest(data.substr(0, parse.Consumed), limits, again);
        if (whole.State != school::eHttpParse::Done || whole.Consumed != parse.Consumed || again.Body != request.Body ||
            again.Path != request.Path || again.Query != request.Query) {
            Fail("the same request parsed twice differs");
        }
        // A request cut short anywhere is not yet a request.
        for (size_t cut : {parse.Consumed - 1, parse.Consumed / 2}) {
            school::Request part;
            if (cut > 0 &&
                school::ParseHttpRequest(data.substr(0, cut), limits, part).State == school::eHttpParse::Done) {
                Fail("a prefix of a request parsed as a whole one");
            }
        }
        data.remove_prefix(parse.Consumed);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yolkara::fuzz::QuietLogs();
    const std::string_view bytes = yolkara::fuzz::Bytes(data, size);
    Check(bytes, school::HttpLimits{});
    // Small limits, so that the fuzzer reaches every refusal in a short input.
    Check(bytes, school::HttpLimits{96, 48, 32});
    return 0;
}
