// Portable binary writing and reading of primitive values, texts and sizes: little-endian on
// every machine, so a cache written on one computer reads on any other. The archive format
// underneath stays inside the implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// Data that ends early or holds a size larger than what is left of it.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BinaryWriter {
public:
    // The stream is borrowed and must outlive the writer.
    explicit BinaryWriter(std::ostream& out);
    ~BinaryWriter();
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    void WriteBool(bool value);
    void WriteUInt8(uint8_t value);
    void WriteInt32(int32_t value);
    void WriteUInt32(uint32_t value);
    void WriteInt64(int64_t value);
    void WriteUInt64(uint64_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    // Count of a sequence that follows; always 64 bits wide.
    void WriteSize(size_t value);
    // Length, then the bytes.
    void WriteString(std::string_view value);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// Reads what BinaryWriter wrote. Every read checks what is left first and throws ArchiveError
// instead of reading past the end or allocating for a size the data cannot hold.
class BinaryReader {
public:
    // The bytes are borrowed and must outlive the reader. Throws ArchiveError when empty.
    explicit BinaryReader(std::string_view data);
    ~BinaryReader();
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;

    bool ReadBool();
    uint8_t ReadUInt8();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    uint64_t ReadUInt64();
    float ReadFloat();
    double ReadDouble();
    // A count whose items take at least `minBytesPerItem` each; larger than the rest allows → error.
    size_t ReadSize(size_t minBytesPerItem = 1);
    std::string ReadString();

    size_t Position() const;
    size_t Remaining() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// A 64-bit checksum for telling whether stored bytes came back whole. Four independent lanes
// of multiply-and-rotate over 8-byte words keep it near memory speed; any change confined to
// one word always changes the sum, and other damage goes unseen with odds of about 2^-64.
// Not a defence against deliberate tampering.
uint64_t Checksum(std::string_view data);

}  // namespace engine
