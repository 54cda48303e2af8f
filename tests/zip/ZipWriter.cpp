/*
 * Builds a zip container in memory as one string. Each entry's local header and data go straight
 * to the output, while its central directory record collects in a second string that is appended
 * after the last entry, followed by the end record. Both headers take their shared fields from one
 * lambda, so they agree even when the declared size is false.
 */
#include "tests/zip/ZipWriter.h"

#include <zlib.h>

#include <stdexcept>

namespace yolkara::testing {
namespace {

// Appends the lowest `bytes` bytes of the value, least significant first, and drops higher ones:
// 0x04034b50 in 4 bytes becomes 50 4B 03 04.
void Le(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string Deflate(const std::string& content) {
    z_stream z{};
    // Negative window bits select raw deflate without the zlib header and trailer, as zip entries
    // require.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zip writer: deflateInit2 failed");
    std::string out;
    char chunk[1 << 16];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    z.avail_in = static_cast<uInt>(content.size());
    int status = Z_OK;
    // All input is supplied up front, so each further pass only drains output that did not fit the
    // 64 KiB chunk.
    while (status != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = deflate(&z, Z_FINISH);
        if (status == Z_STREAM_ERROR) {
            deflateEnd(&z);
            throw std::runtime_error("zip writer: deflate failed");
        }
        out.append(chunk, sizeof chunk - z.avail_out);
    }
    deflateEnd(&z);
    return out;
}

}  // namespace

std::string WriteZip(const std::vector<ZipEntry>& entries, ZipMethod method) {
    const bool deflated = method == ZipMethod::Deflated;
    std::string out;
    std::string directory;
    for (const ZipEntry& e : entries) {
        const std::string data = deflated ? Deflate(e.Content) : e.Content;
        const uint64_t size = e.Declared.value_or(e.Content.size());
        // The checksum covers the real uncompressed content, whatever size is declared.
        const auto crc =
            crc32(0, reinterpret_cast<const Bytef*>(e.Content.data()), static_cast<uInt>(e.Content.size()));
        std::string extra;
        if (e.Zip64) {
            // Tag, then a payload length of 16 for two 8-byte sizes. The uncompressed size comes
            // first here, but second in the 32-bit header fields.
            Le(extra, 0x0001, 2);
            Le(extra, 16, 2);
            Le(extra, size, 8);
            Le(extra, data.size(), 8);
        }
        const uint64_t size32 = e.Zip64 ? 0xFFFFFFFF : size;
        const uint64_t data32 = e.Zip64 ? 0xFFFFFFFF : data.size();
        auto common = [&](std::string& h) {
            Le(h, e.Zip64 ? 45 : 20, 2);  // version needed
            Le(h, 0, 2);                  // flags
            Le(h, deflated ? 8 : 0, 2);   // method
            Le(h, 0, 2);                  // time
            Le(h, 0x21, 2);               // 1980-01-01
            Le(h, crc, 4);
            Le(h, data32, 4);
            Le(h, size32, 4);
            Le(h, e.Name.size(), 2);
            Le(h, extra.size(), 2);
        };
        // Taken before the local header is written, because the directory record must point at
        // that header's first byte.
        const size_t offset = out.size();
        Le(out, 0x04034b50, 4);
        common(out);
        out += e.Name + extra + data;

        Le(directory, 0x02014b50, 4);
        Le(directory, 45, 2);  // made by
        common(directory);
        Le(directory, 0, 2);  // comment
        Le(directory, 0, 2);  // disk
        Le(directory, 0, 2);  // internal attributes
        Le(directory, 0, 4);  // external attributes
        Le(directory, offset, 4);
        directory += e.Name + extra;
    }
    const size_t directoryOffset = out.size();
    out += directory;
    Le(out, 0x06054b50, 4);
    Le(out, 0, 2);
    Le(out, 0, 2);
    Le(out, entries.size(), 2);
    Le(out, entries.size(), 2);
    Le(out, directory.size(), 4);
    Le(out, directoryOffset, 4);
    Le(out, 0, 2);
    return out;
}

}  // namespace yolkara::testing
