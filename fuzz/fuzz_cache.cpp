// The question cache as raw bytes, header included: what a damaged or hostile cache file does.
#include <cstddef>
#include <cstdint>

#include "fuzz/CacheRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yolkara::fuzz::QuietLogs();
    yolkara::fuzz::LoadAndRoundTrip(yolkara::fuzz::Bytes(data, size));
    return 0;
}
