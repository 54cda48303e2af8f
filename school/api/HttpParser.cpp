// The plain front's request parser; strict where leniency would let two readers of one stream
// disagree on where a request ends.
#include "school/api/HttpParser.h"

#include <charconv>
#include <optional>

namespace school {
namespace {

// Plain ASCII ranges, so the locale has no say and bytes from 0x80 up are refused. Space, colon
// and slash are not in the set, which is why "GE/T" fails as a method.
bool IsTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '!':
        case '#':
        case '$':
        case '%':
        case '&':
        case '\'':
        case '*':
        case '+':
        case '-':
        case '.':
        case '^':
        case '_':
        case '`':
        case '|':
        case '~':
            return true;
        default:
            return false;
    }
}

// Empty text is no token, so a header line that starts with its colon is refused.
bool IsToken(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!IsTokenChar(c)) return false;
    }
    return true;
}

// Strips spaces and tabs only. Other control bytes stay in the view, where the caller's check can
// still find them.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Whether a comma-separated header value holds `token` (without case).
bool HasToken(std::string_view value, std::string_view token) {
    // The last item has no comma: substr with npos takes all that is left, then the loop breaks.
    // "Upgrade, Close" therefore holds "close".
    while (!value.empty()) {
        const size_t comma = value.find(',');
        if (EqualsIgnoringCase(Trim(value.substr(0, comma)), token)) return true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

HttpParse Refuse(int status, std::string why) {
    HttpParse parse;
    parse.State = eHttpParse::Refused;
    parse.Status = status;
    parse.Why = std::move(why);
    // After a refusal nobody can say where the next request would start, so the connection must
    // not be reused.
    parse.KeepAlive = false;
    return parse;
}

}  // namespace

// Keeps nothing between calls: `data` must begin at the start of the request each time, with all
// bytes received so far. A default HttpParse means the head is not whole yet. `request` is filled
// along the way, so use it only when State is Done; it holds copies and does not depend on `data`
// afterwards.
HttpParse ParseHttpRequest(std::string_view data, const HttpLimits& limits, Request& request) {
    // Empty lines before a request are allowed (a client may end its last body with one).
    size_t start = 0;
    while (data.size() - start >= 2 && data[start] == '\r' && data[start + 1] == '\n') start += 2;
    // Stops a client that sends nothing but line ends from being waited on for ever.
    if (start > limits.MaxHeaderBytes) return Refuse(400, "empty lines instead of a request");
    const std::string_view rest = data.substr(start);
    const size_t headEnd = rest.find("\r\n\r\n");
    if (headEnd == std::string_view::npos) {
        if (rest.size() > limits.MaxHeaderBytes) return Refuse(431, "the headers are too large");
        // A request line that is already too long or broken need not wait for the rest.
        const size_t lineEnd = rest.find("\r\n");
        // With a target limit of 500, an unfinished line is refused once it passes 532 bytes; the
        // 32 leave room for what surrounds the target.
        if (lineEnd == std::string_view::npos && rest.size() > limits.MaxTargetBytes + 32) {
            return Refuse(414, "the request line is too long");
        }
        return HttpParse{};
    }
    // Counts the closing blank line too, so a head is held to the limit even when it arrives all
    // at once.
    if (headEnd + 4 > limits.MaxHeaderBytes) return Refuse(431, "the headers are too large");
    const std::string_view head = rest.substr(0, headEnd + 2);  // every line ends in CRLF

    // The request line: METHOD SP target SP HTTP/1.x
    size_t lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    const size_t space1 = line.find(' ');
    const size_t space2 = space1 == std::string_view::npos ? space1 : line.find(' ', space1 + 1);
    if (space1 == std::string_view::npos || space2 == std::string_view::npos ||
        line.find(' ', space2 + 1) != std::string_view::npos) {
        return Refuse(400, "a malformed request line");
    }
    const std::string_view method = line.substr(0, space1);
    const std::string_view target = line.substr(space1 + 1, space2 - space1 - 1);
    const std::string_view version = line.substr(space2 + 1);
    if (!IsToken(method) || method.size() > 32) return Refuse(400, "a malformed method");
    if (target.size() > limits.MaxTargetBytes) return Refuse(414, "the request target is too long");
    if (target.empty() || target.front() != '/') return Refuse(400, "a request target that is not a path");
    for (char c : target) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
        // taken for control bytes. As it is, they pass.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return Refuse(400, "a control byte in the target");
    }
    bool http10 = false;
    if (version == "HTTP/1.0") {
        http10 = true;
    } else if (version != "HTTP/1.1") {
        // Tells a well-formed but unsupported version from nonsense: "HTTP/2.0" gives 505,
        // "HTTX/1.1" gives 400. The size test comes first so that the indexes up to 7 exist.
        if (version.size() == 8 && version.starts_with("HTTP/") && version[5] >= '0' && version[5] <= '9' &&
            version[6] == '.' && version[7] >= '0' && version[7] <= '9') {
            return Refuse(505, "an HTTP version other than 1.0 and 1.1");
        }
        return Refuse(400, "a malformed HTTP version");
    }

    request.Method.assign(method);
    const size_t question = target.find('?');
    // Splits at the first '?': "/page?done=1" becomes "/page" and "done=1". Without one, npos
    // makes the whole target the path. Nothing is percent-decoded here.
    request.Path.assign(target.substr(0, question));
    request.Query.assign(question == std::string_view::npos ? std::string_view() : target.substr(question + 1));
    // The caller may pass the same Request again, so what an earlier call left must go.
    request.Headers.clear();
    request.Body.clear();

    std::optional<uint64_t> contentLength;
    bool close = false;
    bool keepAlive = false;
    bool expectContinue = false;
    // Since `head` ends in CRLF, find succeeds for each line. With no headers, "GET / HTTP/1.1"
    // ends at 14, `at` is 16, the size of `head`, and the loop does not run.
    for (size_t at = lineEnd + 2; at < head.size(); at = lineEnd + 2) {
        lineEnd = head.find("\r\n", at);
        const std::string_view header = head.substr(at, lineEnd - at);
        // front() needs a non-empty line, and there is one: an empty line would have been the end
        // of the head.
        if (header.front() == ' ' || header.front() == '\t') return Refuse(400, "a folded header line");
        const size_t colon = header.find(':');
        if (colon == std::string_view::npos || !IsToken(header.substr(0, colon))) {
            return Refuse(400, "a malformed header line");
        }
        const std::string_view name = header.substr(0, colon);
        const std::string_view value = Trim(header.substr(colon + 1));
        // Lines are split at CRLF pairs, so a lone CR or LF can still sit inside a value; this
        // refuses it.
        for (char c : value) {
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) {
                return Refuse(400, "a control byte in a header");
            }
        }
        if (EqualsIgnoringCase(name, "Content-Length")) {
            uint64_t length = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
            // from_chars stops at the first non-digit, so "12a" leaves `end` short of the value's
            // end. A minus sign and a number too big for 64 bits come back as errors.
            if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
                return Refuse(400, "a Content-Length that is not a number");
            }
            // A repeated length passes if it is the same number; two that differ would leave the
            // end of the body in doubt.
            if (contentLength && *contentLength != length) return Refuse(400, "two different Content-Lengths");
            contentLength = length;
        } else if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
            // Without its framing the body cannot be found: the client must send a length.
            return Refuse(411, "a Transfer-Encoding body; send Content-Length");
        } else if (EqualsIgnoringCase(name, "Connection")) {
            // Gathered over all Connection lines, so a later one does not undo an earlier one.
            close = close || HasToken(value, "close");
            keepAlive = keepAlive || HasToken(value, "keep-alive");
        } else if (EqualsIgnoringCase(name, "Expect")) {
            if (!EqualsIgnoringCase(value, "100-continue")) return Refuse(417, "an Expect other than 100-continue");
            expectContinue = true;
        }
        // Headers keep their order, their spelling and their repeats, including those interpreted
        // above.
        request.Headers.emplace_back(std::string(name), std::string(value));
    }

    // No length means no body: what follows the head belongs to the next request.
    const uint64_t length = contentLength.value_or(0);
    // Judged by the announced length, before the body is waited for.
    if (length > limits.MaxBody) return Refuse(413, "a body over the limit");
    HttpParse parse;
    parse.HeadComplete = true;
    parse.ExpectContinue = expectContinue;
    // "close" wins over "keep-alive". Without either, 1.1 stays open and 1.0 closes.
    parse.KeepAlive = http10 ? keepAlive && !close : !close;
    parse.Http10 = http10;
    const size_t bodyStart = start + headEnd + 4;
    // The head is known but the body is not whole. HeadComplete and ExpectContinue are already
    // set, so the caller can send its go-ahead now.
    if (data.size() - bodyStart < length) return parse;
    request.Body.assign(data.substr(bodyStart, static_cast<size_t>(length)));
    parse.State = eHttpParse::Done;
    // Counts from the start of `data`, skipped empty lines included: 2 + 40 + 4 + 5 gives 51,
    // where the next pipelined request begins.
    parse.Consumed = bodyStart + static_cast<size_t>(length);
    return parse;
}

}  // namespace school
