// The JSON form of the question tables: any text is read or refused with KDataCacheError, and a
// table that was read writes out as JSON that reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/content/YkDataInfoManager.h"

using namespace K7v::Yolkara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yolkara::fuzz::QuietLogs();
    static YkDataInfoManager& s_manager =
        static_cast<YkDataInfoManager&>(K7v::KDataInfoManager::AdoptInstance(std::make_unique<YkDataInfoManager>()));
    try {
        K7v::KDataInfoManager::ReadAllJsonText(yolkara::fuzz::Bytes(data, size));
    } catch (const K7v::KDataCacheError&) {
        return 0;
    }
    const std::string written = s_manager.ToJsonText();
    K7v::KDataInfoManager::ReadAllJsonText(written);
    if (s_manager.ToJsonText() != written) yolkara::fuzz::Fail("the JSON form does not read back to itself");
    return 0;
}
