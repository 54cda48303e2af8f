// Number parsing of the string extensions.
#include "framework/utilities/StringExtensions.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace K7v::StringExtensions {

namespace {

// Turns text into numbers in two hand-written scans that share the trimming and digit tests, which
// compare plain character codes and so ignore the locale. The integer scan gathers an unsigned
// magnitude and applies the sign last; the real scan first checks the whole shape and then leaves
// the conversion to from_chars. Failure travels as nullopt, which the To functions turn into 0, so
// their callers cannot tell "0" from bad text.
bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

template <class T>
std::optional<T> ParseReal(std::string_view str) {
    std::string_view s = Trim(str);
    bool negative = false;
    // The sign is taken off here because from_chars accepts no leading plus; a second sign then
    // fails as a non-digit.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Checked by hand first: from_chars alone would take "inf", "nan" and a bare exponent.
    size_t i = 0;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    // Counts digits on both sides of the point, so ".5" and "2." pass while "." does not.
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const size_t start = j;
        while (j < s.size() && IsDigit(s[j])) ++j;
        if (j == start) return std::nullopt;
        i = j;
    }
    if (i != s.size()) return std::nullopt;
    T value{};
    auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Tiny magnitudes read as zero, huge ones as infinity.
        const bool huge = [&] {
            // Reading s[e + 1] stays in bounds, as the scan above has required a digit after the
            // exponent mark.
            size_t e = s.find_first_of("eE");
            return e == std::string_view::npos || s[e + 1] != '-';
        }();
        value = huge ? std::numeric_limits<T>::infinity() : T(0);
    } else if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace

std::optional<int64_t> TryParseInteger(std::string_view str, int64_t min, int64_t max) {
    std::string_view s = Trim(str);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    uint64_t magnitude = 0;
    for (char c : s) {
        if (!IsDigit(c)) return std::nullopt;
        // Tested before multiplying, so that magnitude * 10 + 9 still fits in 64 unsigned bits.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - 9) / 10) return std::nullopt;
        magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
    }
    // Adding 1 before negating avoids overflow for INT64_MIN: -(min + 1) is 2^63 - 1, and the last
    // 1 makes it 2^63. This relies on min <= 0 <= max.
    const uint64_t limit = negative ? static_cast<uint64_t>(-(min + 1)) + 1 : static_cast<uint64_t>(max);
    if (magnitude > limit) return std::nullopt;
    // A magnitude of 2^63 has no positive int64_t form, so it goes through 2^63 - 1 to reach
    // INT64_MIN; zero is split off because magnitude - 1 would wrap.
    if (negative) return magnitude == 0 ? 0 : -static_cast<int64_t>(magnitude - 1) - 1;
    return static_cast<int64_t>(magnitude);
}

int32_t ToInt(std::string_view str) {
    return static_cast<int32_t>(
        TryParseInteger(str, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()).value_or(0));
}

int16_t ToShort(std::string_view str) {
    return static_cast<int16_t>(
        TryParseInteger(str, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()).value_or(0));
}

int64_t ToLong(std::string_view str) {
    return TryParseInteger(str, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()).value_or(0);
}

std::optional<float> TryParseFloat(std::string_view str) {
    return ParseReal<float>(str);
}

std::optional<double> TryParseDouble(std::string_view str) {
    return ParseReal<double>(str);
}

}  // namespace K7v::StringExtensions
