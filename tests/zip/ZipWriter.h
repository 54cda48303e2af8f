// Zip containers written byte by byte for tests and fuzz targets: the headers can declare any
// size (a lie, to test the reader's limits) and carry ZIP64 sizes, which no zip library writes
// on request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace yolkara::testing {

struct ZipEntry {
    ZipEntry(std::string name, std::string content, std::optional<uint64_t> declared = {}, bool zip64 = false)
        : Name(std::move(name)), Content(std::move(content)), Declared(declared), Zip64(zip64) {}
    std::string Name;
    std::string Content;
    // The uncompressed size written in both headers; the content's own size when unset.
    std::optional<uint64_t> Declared;
    // The sizes go into a ZIP64 extra field, the 32-bit fields hold 0xFFFFFFFF.
    bool Zip64 = false;
};

enum class ZipMethod { Stored, Deflated };

// The whole container. Throws std::runtime_error when deflating fails.
std::string WriteZip(const std::vector<ZipEntry>& entries, ZipMethod method);

}  // namespace yolkara::testing
