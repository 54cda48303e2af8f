// The launch link: yolkara://launch?uuid=KEY.
#include "game/server/DeepLinkManager.h"

#include "engine/core/Log.h"
#include "game/server/NetworkManager.h"

namespace K7v::Yolkara {

namespace {

// Takes the session key out of a launch link and stores it in NetworkManager. HandleLaunchLink
// gives the link to GetQueryParameter, which checks that the address has a scheme, walks the query
// pair by pair and decodes names and values; DeepLinkHandle stores what was found.
// HandleLaunchLink does not compare the scheme's name, which is the job of IsLaunchLink.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding with '+' as a blank; a broken escape is kept as written.
std::string Decode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter A. A "%4" at the end of the text fails the
            // length test and stays as it is.
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool IsSchemeChar(char c, bool first) {
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return alpha || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// The scheme of an absolute address, or the reason it is not one.
bool ReadScheme(const std::string& url, std::string& reason) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) {
        reason = "not an absolute address: " + url.substr(0, 40);
        return false;
    }
    for (size_t i = 0; i < colon; ++i) {
        if (!IsSchemeChar(url[i], i == 0)) {
            reason = "not an absolute address: " + url.substr(0, 40);
            return false;
        }
    }
    return true;
}

}  // namespace

void DeepLinkManager::DeepLinkHandle(const std::optional<std::string>& value) {
    if (value) NetworkManager::uuid = *value;
}

std::optional<std::string> DeepLinkManager::GetQueryParameter(const std::string& url, const std::string& key) {
    std::string reason;
    if (!ReadScheme(url, reason)) {
        engine::Log::Error("URL 파싱 중 오류 발생: " + reason);
        return std::nullopt;
    }
    const size_t question = url.find('?');
    if (question == std::string::npos) return std::nullopt;
    std::string_view query(url);
    query = query.substr(question + 1);
    // The fragment is not part of the query. Without a '#' find gives npos and substr keeps the
    // whole rest.
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // Cuts the pair off before it is looked at, so the continue below still moves on and the
        // loop ends.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const size_t equals = pair.find('=');
        // The name is compared after decoding, and the first pair that matches wins.
        if (Decode(pair.substr(0, equals)) != key) continue;
        // Both "uuid" and "uuid=" give an empty string, which DeepLinkHandle stores; only a
        // missing name gives nothing.
        return equals == std::string_view::npos ? std::string() : Decode(pair.substr(equals + 1));
    }
    return std::nullopt;
}

bool DeepLinkManager::IsLaunchLink(const std::string& argument) {
    // The search may match at position 0 only, and it is case-sensitive.
    return argument.rfind(Scheme + ":", 0) == 0;
}

void DeepLinkManager::HandleLaunchLink(const std::string& link) {
    DeepLinkHandle(GetQueryParameter(link, "uuid"));
}

}  // namespace K7v::Yolkara
