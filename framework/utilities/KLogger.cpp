// Composite formatting and colour tags of the framework's logger.
#include "framework/utilities/KLogger.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/core/Utf8.h"

namespace K7v {

// Turns a composite format string and its arguments into log text, and wraps text in colour tags.
// Format copies literal text through; for a hole it picks an argument by index, has ApplyFormat
// work out the numeric format, then pads the result to the hole's alignment. A hole it cannot
// resolve is no error and comes out as written. The number helpers fill KFormatArg::Text
// beforehand, so a hole without a format needs no conversion here.
const KEnumInfo& EnumInfo(eLogColor) {
    static const KEnumInfo info("eLogColor", {{"BLACK", 0},
                                              {"RED", 1},
                                              {"YELLOW", 2},
                                              {"BLUE", 3},
                                              {"GRAY", 4},
                                              {"GREEN", 5},
                                              {"CYAN", 6},
                                              {"CLEAR", 7},
                                              {"WHITE", 8}});
    return info;
}

namespace {

// Without a precision, to_chars writes the fewest digits that read back as the same T. Keeping T
// matters: 0.1f gives "0.1", while the same value widened to double would give
// "0.10000000149011612".
template <class T>
std::string Shortest(T value) {
    // Handled first because to_chars would spell these "nan" and "inf".
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    std::array<char, 64> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), res.ptr);
}

// Applies the numeric format of a hole: F<n> fixed places, D<n> zero-padded digits, N<n> fixed
// places with thousands separators. Anything else keeps the plain text.
std::string ApplyFormat(const KFormatArg& arg, std::string_view format) {
    // Text, booleans and named enumerations set neither flag, so a format on them is ignored.
    if (format.empty() || (!arg.IsInteger && !arg.IsReal)) return arg.Text;
    const char kind = format[0];
    // -1 means that no digits were given: F and N then use two places, and D adds no padding.
    int precision = -1;
    if (format.size() > 1) {
        int p = 0;
        auto res = std::from_chars(format.data() + 1, format.data() + format.size(), p);
        // The digits must fill the rest of the format, so "F2x" falls back to the plain text.
        if (res.ec != std::errc() || res.ptr != format.data() + format.size() || p > 60) return arg.Text;
        precision = p;
    }
    const double value = arg.IsReal ? arg.Real : static_cast<double>(arg.Integer);
    switch (kind) {
        case 'F':
        case 'f':
        case 'N':
        case 'n': {
            // The largest double has 309 digits before the point; with a sign, the point and 60
            // places that still fits.
            std::array<char, 512> buf{};
            std::snprintf(buf.data(), buf.size(), "%.*f", precision < 0 ? 2 : precision, value);
            const std::string_view text(buf.data());
            if (kind != 'N' && kind != 'n') return std::string(text);
            const size_t start = text[0] == '-' ? 1 : 0;
            // With a precision of 0 there is no point, so the end of the text stands in for it and
            // nothing is appended after the grouping.
            const size_t point = std::min(text.find('.'), text.size());
            std::string grouped(text.substr(0, start));
            for (size_t i = start; i < point; ++i) {
                // A comma goes in where the whole digits still to come are a multiple of three: in
                // "1234.50" the point is at 4, so i = 1 gives "1,234.50".
                if (i > start && (point - i) % 3 == 0) grouped += ',';
                grouped += text[i];
            }
            grouped.append(text.substr(point));
            return grouped;
        }
        case 'D':
        case 'd': {
            if (!arg.IsInteger) return arg.Text;
            const bool negative = arg.Integer < 0;
            // Padding counts digits only, with the sign set aside: -7 with D3 gives "-007".
            const std::string_view digits = std::string_view(arg.Text).substr(negative ? 1 : 0);
            std::string out(negative ? "-" : "");
            if (precision > 0 && static_cast<int>(digits.size()) < precision)
                out.append(static_cast<size_t>(precision) - digits.size(), '0');
            out.append(digits);
            return out;
        }
        default:
            return arg.Text;
    }
}

}  // namespace

std::string KFormatArg::ShortestText(float value) {
    return Shortest(value);
}
std::string KFormatArg::ShortestText(double value) {
    return Shortest(value);
}
std::string KFormatArg::FromCodePoint(char32_t cp) {
    return engine::Utf8::FromCodePoint(cp);
}

// Makes one pass from left to right. Inserted argument text is not scanned again, so braces inside
// an argument are printed as they are.
std::string KLogger::Format(std::string_view log, const std::vector<KFormatArg>& args) {
    std::string out;
    out.reserve(log.size() + 16);
    size_t i = 0;
    while (i < log.size()) {
        const char c = log[i];
        // Doubled braces are tested before a hole can open, which is why "{{0}}" prints "{0}".
        if (c == '{' && i + 1 < log.size() && log[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        if (c == '}' && i + 1 < log.size() && log[i + 1] == '}') {
            out += '}';
            i += 2;
            continue;
        }
        // A single '}' outside a hole also lands here and is copied.
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        const size_t close = log.find('}', i);
        if (close == std::string_view::npos) {
            out.append(log.substr(i));
            break;
        }
        const std::string_view hole = log.substr(i + 1, close - i - 1);
        const std::string_view verbatim = log.substr(i, close - i + 1);
        i = close + 1;

        std::string_view placeholder = hole;
        std::string_view format;
        // The colon is split off before the comma, so a comma in the format stays there.
        // "{0,8:F2}" gives index 0, alignment 8 and format "F2".
        if (size_t colon = placeholder.find(':'); colon != std::string_view::npos) {
            format = placeholder.substr(colon + 1);
            placeholder = placeholder.substr(0, colon);
        }
        std::string_view alignText;
        if (size_t comma = placeholder.find(','); comma != std::string_view::npos) {
            alignText = placeholder.substr(comma + 1);
            placeholder = placeholder.substr(0, comma);
        }
        while (!placeholder.empty() && placeholder.back() == ' ') placeholder.remove_suffix(1);
        size_t index = 0;
        auto res = std::from_chars(placeholder.data(), placeholder.data() + placeholder.size(), index);
        // The index must be the whole placeholder apart from trailing spaces: "{x}", "{ 0}" and an
        // index past the last argument stay as written.
        if (placeholder.empty() || res.ec != std::errc() || res.ptr != placeholder.data() + placeholder.size() ||
            index >= args.size()) {
            out.append(verbatim);
            continue;
        }
        int alignment = 0;
        if (!alignText.empty()) {
            while (!alignText.empty() && alignText.front() == ' ') alignText.remove_prefix(1);
            auto ar = std::from_chars(alignText.data(), alignText.data() + alignText.size(), alignment);
            // An alignment that is unreadable or beyond 1000 either way counts as none, which
            // bounds the padding.
            if (ar.ec != std::errc() || alignment > 1000 || alignment < -1000) alignment = 0;
        }
        std::string text = ApplyFormat(args[index], format);
        const auto width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        // Measured in UTF-16 units, not bytes, so that a multi-byte character does not use up
        // extra width.
        const size_t length = engine::Utf8::Utf16Length(text);
        if (length < width) {
            // For the value 5, "{0,3}" pads on the left to "  5" and "{0,-3}" on the right to "5
            // ".
            if (alignment > 0)
                text.insert(0, width - length, ' ');
            else
                text.append(width - length, ' ');
        }
        out += text;
    }
    return out;
}

std::string KLogger::ColorTagged(eLogColor col, std::string_view log) {
    // Indexed by the enumeration's value, so the order must follow eLogColor. WHITE is 8, one past
    // the last entry, and takes the bare return below.
    static constexpr std::string_view Tags[] = {"black", "red", "yellow", "blue", "gray", "green", "cyan", "clear"};
    const auto index = static_cast<int32_t>(col);
    if (index < 0 || index >= static_cast<int32_t>(std::size(Tags))) return std::string(log);
    std::string out = "<color=";
    out += Tags[index];
    out += '>';
    out += log;
    out += "</color>";
    return out;
}

}  // namespace K7v
