// UTF conversions over utfcpp.
#include "engine/core/Utf8.h"

#include <utf8.h>

namespace engine::Utf8 {

// Converts between UTF-8, UTF-16 and code points. UTF-8 input to the conversions is first cleaned
// here, so the strict decoders that follow meet only valid sequences and do not throw.
static std::string Sanitised(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(out), 0xFFFD);
    return out;
}

std::u16string ToUtf16(std::string_view text) {
    const std::string clean = Sanitised(text);
    std::u16string out;
    // Enough for the whole result: no code point takes more UTF-16 units than UTF-8 bytes.
    out.reserve(clean.size());
    utf8::utf8to16(clean.begin(), clean.end(), std::back_inserter(out));
    return out;
}

std::string FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    auto it = text.begin();
    while (it != text.end()) {
        char32_t cp = *it++;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate takes the next unit only if that is a low one; otherwise the next
            // unit is left for its own turn. Example: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            if (it != text.end() && *it >= 0xDC00 && *it <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(*it++) - 0xDC00);
            } else {
                cp = 0xFFFD;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        utf8::append(static_cast<uint32_t>(cp), std::back_inserter(out));
    }
    return out;
}

std::vector<char32_t> CodePoints(std::string_view text) {
    const std::string clean = Sanitised(text);
    std::vector<char32_t> out;
    out.reserve(clean.size());
    for (auto it = clean.begin(); it != clean.end();) out.push_back(static_cast<char32_t>(utf8::next(it, clean.end())));
    return out;
}

// Throws utfcpp's exception for a surrogate or a value above 0x10FFFF.
std::string FromCodePoint(char32_t cp) {
    std::string out;
    utf8::append(static_cast<uint32_t>(cp), std::back_inserter(out));
    return out;
}

std::string FromCodePoints(const std::vector<char32_t>& cps) {
    std::string out;
    for (char32_t cp : cps) utf8::append(static_cast<uint32_t>(cp), std::back_inserter(out));
    return out;
}

// Matches ToUtf16(text).size(), counting each replacement character as one unit.
size_t Utf16Length(std::string_view text) {
    size_t n = 0;
    for (char32_t cp : CodePoints(text)) n += cp >= 0x10000 ? 2 : 1;
    return n;
}

bool IsValid(std::string_view text) {
    return utf8::is_valid(text.begin(), text.end());
}

}  // namespace engine::Utf8
