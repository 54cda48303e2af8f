// UTF-8 text helpers: conversion to and from UTF-16 (where lengths and characters are counted
// in 16-bit units) and iteration by code point. Never index UTF-8 bytes as characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::Utf8 {

// Invalid byte sequences are replaced by U+FFFD.
std::u16string ToUtf16(std::string_view text);
std::string FromUtf16(std::u16string_view text);
std::vector<char32_t> CodePoints(std::string_view text);
std::string FromCodePoint(char32_t cp);
std::string FromCodePoints(const std::vector<char32_t>& cps);
// Number of UTF-16 units the text would take.
size_t Utf16Length(std::string_view text);
bool IsValid(std::string_view text);

}  // namespace engine::Utf8
