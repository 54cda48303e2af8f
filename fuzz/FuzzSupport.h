// What the fuzz targets share: quiet logs, and the input cut into pieces at NUL bytes (which no
// text, XML part or argument of ours holds, so a corpus file stays readable).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace yolkara::fuzz {

inline void QuietLogs() {
    static const bool s_done = (engine::Log::SetTerminalEnabled(false), true);
    (void)s_done;
}

inline std::string_view Bytes(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline std::vector<std::string> SplitAtNul(std::string_view input) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t nul = input.find('\0', start);
        pieces.emplace_back(input.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
        if (nul == std::string_view::npos) return pieces;
        start = nul + 1;
    }
}

// Stops the run with a report the fuzzer shows as a crash, naming the broken promise.
[[noreturn]] void Fail(const std::string& what);

}  // namespace yolkara::fuzz
