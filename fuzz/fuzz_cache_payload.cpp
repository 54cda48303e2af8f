// A cache payload behind a header that checks out (signature, version, size, checksum), so that
// every input reaches the deserializer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/data/BinaryArchive.h"
#include "fuzz/CacheRoundTrip.h"
#include "game/content/KDataInfoManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yolkara::fuzz::QuietLogs();
    const std::string_view payload = yolkara::fuzz::Bytes(data, size);
    std::string cache(K7v::KDataInfoManager::CacheMagic, sizeof K7v::KDataInfoManager::CacheMagic);
    auto put = [&](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) cache.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    put(K7v::KDataInfoManager::CacheFormatVersion, 4);
    put(payload.size(), 8);
    put(engine::Checksum(payload), 8);
    cache += payload;
    yolkara::fuzz::LoadAndRoundTrip(cache);
    return 0;
}
