// Tolerant reading of numbers from text: surrounding white space allowed, anything else that
// is not a number reads as 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace K7v::StringExtensions {

// A missing text is empty too.
inline bool IsEmpty(const std::string* str) {
    return str == nullptr || str->empty();
}
inline bool IsEmpty(const std::optional<std::string>& str) {
    return !str || str->empty();
}
inline bool IsEmpty(std::string_view str) {
    return str.empty();
}

// Optional sign and decimal digits, white space around them; nullopt when it does not parse or
// does not fit.
std::optional<int64_t> TryParseInteger(std::string_view str, int64_t min, int64_t max);

int32_t ToInt(std::string_view str);
int16_t ToShort(std::string_view str);
int64_t ToLong(std::string_view str);

// A decimal number with "." as the point and an optional exponent, white space around it; no
// group separators, no words. Too large a magnitude reads as infinity.
std::optional<float> TryParseFloat(std::string_view str);
std::optional<double> TryParseDouble(std::string_view str);

}  // namespace K7v::StringExtensions
