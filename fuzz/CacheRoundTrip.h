// The promise both cache targets check: bytes that load are refused only with KDataCacheError,
// and what loaded writes out as a cache that loads again to the same bytes.
#pragma once

#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "game/content/YkDataInfoManager.h"

namespace yolkara::fuzz {

inline void LoadAndRoundTrip(std::string_view bytes) {
    using K7v::Yolkara::YkDataInfoManager;
    try {
        YkDataInfoManager::LoadAll(bytes, "fuzz cache");
    } catch (const K7v::KDataCacheError&) {
        return;
    }
    const std::string written = YkDataInfoManager::Instance()->WriteAllBinaryDataInfos();
    try {
        YkDataInfoManager::LoadAll(written, "rewritten cache");
    } catch (const K7v::KDataCacheError& e) {
        Fail(std::string("a cache written from a loaded one is refused: ") + e.what());
    }
    if (YkDataInfoManager::Instance()->WriteAllBinaryDataInfos() != written)
        Fail("a rewritten cache does not read back to the same bytes");
}

}  // namespace yolkara::fuzz
