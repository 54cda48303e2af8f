// The portable binary archive over cereal's; readers work on a borrowed byte range so that
// every size can be checked against what is left before anything is allocated.
#include "engine/data/BinaryArchive.h"

#include <algorithm>
#include <cereal/archives/portable_binary.hpp>
#include <cstring>
#include <ostream>
#include <streambuf>

namespace engine {

namespace {

// An input buffer over borrowed bytes that knows how much is left.
class SpanBuffer final : public std::streambuf {
public:
    // setg takes non-const pointers, hence the cast; nothing here writes through them. The whole
    // range is the get area from the start, so running off its end is simply end of file.
    explicit SpanBuffer(std::string_view data) : _begin(const_cast<char*>(data.data())) {
        setg(_begin, _begin, _begin + data.size());
    }
    size_t Position() const { return static_cast<size_t>(gptr() - _begin); }
    size_t Remaining() const { return static_cast<size_t>(egptr() - gptr()); }

protected:
    // The default copies through the buffer's generic path; the bytes are right here.
    std::streamsize xsgetn(char* out, std::streamsize count) override {
        // A request past the end gives a short count, which cereal reports as an exception.
        std::streamsize n = std::min<std::streamsize>(count, egptr() - gptr());
        std::memcpy(out, gptr(), static_cast<size_t>(n));
        // setg moves by pointer, while gbump takes an int and could not step over a very large
        // block.
        setg(eback(), gptr() + n, egptr());
        return n;
    }

private:
    char* _begin;
};

using OutOptions = cereal::PortableBinaryOutputArchive::Options;
using InOptions = cereal::PortableBinaryInputArchive::Options;

}  // namespace

// Building the archive already writes one byte, the byte order mark, so a writer that writes no
// values still leaves data that a reader accepts. A second writer on the same stream would put
// another mark in the middle.
struct BinaryWriter::Impl {
    explicit Impl(std::ostream& out) : archive(out, OutOptions::LittleEndian()) {}
    cereal::PortableBinaryOutputArchive archive;
};

BinaryWriter::BinaryWriter(std::ostream& out) : _impl(std::make_unique<Impl>(out)) {}
BinaryWriter::~BinaryWriter() = default;

void BinaryWriter::WriteBool(bool value) {
    _impl->archive(static_cast<uint8_t>(value ? 1 : 0));
}
void BinaryWriter::WriteUInt8(uint8_t value) {
    _impl->archive(value);
}
void BinaryWriter::WriteInt32(int32_t value) {
    _impl->archive(value);
}
void BinaryWriter::WriteUInt32(uint32_t value) {
    _impl->archive(value);
}
void BinaryWriter::WriteInt64(int64_t value) {
    _impl->archive(value);
}
void BinaryWriter::WriteUInt64(uint64_t value) {
    _impl->archive(value);
}
void BinaryWriter::WriteFloat(float value) {
    _impl->archive(value);
}
void BinaryWriter::WriteDouble(double value) {
    _impl->archive(value);
}
void BinaryWriter::WriteSize(size_t value) {
    // The cast fixes the width where size_t is narrower than 64 bits.
    _impl->archive(static_cast<uint64_t>(value));
}
void BinaryWriter::WriteString(std::string_view value) {
    WriteSize(value.size());
    // An empty view may hold a null pointer, so only the length is written. "ab" takes 8 + 2
    // bytes.
    if (!value.empty()) _impl->archive(cereal::binary_data(value.data(), value.size()));
}

// The member order matters: the archive reads the byte order mark while it is being constructed,
// so the buffer and the stream must be built before it.
struct BinaryReader::Impl {
    explicit Impl(std::string_view data) : buffer(data), stream(&buffer), archive(Open(stream, buffer)) {}

    // Runs before the archive's constructor, so that empty data gives an ArchiveError rather than
    // cereal's own exception.
    static std::istream& Open(std::istream& stream, const SpanBuffer& buffer) {
        if (buffer.Remaining() == 0) throw ArchiveError("binary data is empty");
        return stream;
    }

    // Checks before anything is consumed, so a failed read leaves the position where it was.
    // Example: an int64 cut by one byte needs 8 at offset 1 and finds 7.
    void Need(size_t bytes, const char* what) const {
        if (buffer.Remaining() < bytes)
            throw ArchiveError(std::string("binary data ends early: ") + what + " of " + std::to_string(bytes) +
                               " bytes at offset " + std::to_string(buffer.Position()) + ", " +
                               std::to_string(buffer.Remaining()) + " left");
    }

    template <class T>
    T Read(const char* what) {
        Need(sizeof(T), what);
        T value{};
        try {
            // Cereal's exceptions are translated so that callers have one error type to catch.
            archive(value);
        } catch (const cereal::Exception& e) {
            throw ArchiveError(std::string("binary data unreadable: ") + e.what());
        }
        return value;
    }

    SpanBuffer buffer;
    std::istream stream;
    cereal::PortableBinaryInputArchive archive;
};

// After construction the position is 1, past the mark.
BinaryReader::BinaryReader(std::string_view data) : _impl(std::make_unique<Impl>(data)) {
    // The archive's first byte records the byte order it was written in; we always write little.
}
BinaryReader::~BinaryReader() = default;

bool BinaryReader::ReadBool() {
    uint8_t v = _impl->Read<uint8_t>("a flag");
    // Only 0 and 1 are ever written for a flag, so another value means damage or a reader out of
    // step with the writer. The byte is already consumed, hence the offset less one.
    if (v > 1)
        throw ArchiveError("binary data damaged: flag byte " + std::to_string(v) + " at offset " +
                           std::to_string(_impl->buffer.Position() - 1));
    return v == 1;
}
uint8_t BinaryReader::ReadUInt8() {
    return _impl->Read<uint8_t>("a byte");
}
int32_t BinaryReader::ReadInt32() {
    return _impl->Read<int32_t>("a 32-bit integer");
}
uint32_t BinaryReader::ReadUInt32() {
    return _impl->Read<uint32_t>("a 32-bit integer");
}
int64_t BinaryReader::ReadInt64() {
    return _impl->Read<int64_t>("a 64-bit integer");
}
uint64_t BinaryReader::ReadUInt64() {
    return _impl->Read<uint64_t>("a 64-bit integer");
}
float BinaryReader::ReadFloat() {
    return _impl->Read<float>("a float");
}
double BinaryReader::ReadDouble() {
    return _impl->Read<double>("a double");
}

size_t BinaryReader::ReadSize(size_t minBytesPerItem) {
    size_t at = _impl->buffer.Position();
    uint64_t count = _impl->Read<uint64_t>("a size");
    uint64_t left = _impl->buffer.Remaining();
    // Dividing what is left avoids the overflow that count * minBytesPerItem could have. With 8
    // bytes left and 4 per item, at most 2 items fit, so a count of 4 throws. The first branch
    // also keeps a minimum of 0 from dividing by zero.
    if (minBytesPerItem <= 1 ? count > left : count > left / minBytesPerItem)
        throw ArchiveError("binary data damaged: a size of " + std::to_string(count) + " at offset " +
                           std::to_string(at) + " exceeds the " + std::to_string(left) + " bytes left");
    // The cast loses nothing, since the count is no larger than a remainder that came from a
    // size_t.
    return static_cast<size_t>(count);
}

std::string BinaryReader::ReadString() {
    // The size is checked before the string is allocated, so the allocation is no larger than the
    // bytes left.
    size_t size = ReadSize(1);
    std::string value(size, '\0');
    if (size) {
        try {
            _impl->archive(cereal::binary_data(value.data(), size));
        } catch (const cereal::Exception& e) {
            throw ArchiveError(std::string("binary data unreadable: ") + e.what());
        }
    }
    return value;
}

uint64_t Checksum(std::string_view data) {
    constexpr uint64_t Prime1 = 0x9E3779B185EBCA87ull;
    constexpr uint64_t Prime2 = 0xC2B2AE3D27D4EB4Full;
    // Each step is reversible modulo 2^64, because both multipliers are odd and a rotation loses
    // no bits. Two different words from the same state therefore never give the same result.
    auto round = [](uint64_t acc, uint64_t word) {
        acc += word * Prime2;
        acc = (acc << 31) | (acc >> 33);
        return acc * Prime1;
    };
    // Building the word by shifts gives the same sum on machines of either byte order and needs no
    // alignment.
    auto word = [](const char* p) {
        uint64_t w = 0;
        for (int i = 0; i < 8; ++i) w |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
        return w;
    };
    uint64_t lane[4] = {Prime1 + Prime2, Prime2, 0, 0 - Prime1};
    const char* p = data.data();
    size_t n = data.size();
    while (n >= 32) {
        // Word i of each 32-byte block feeds lane i only, so the lanes do not wait for each other.
        for (int i = 0; i < 4; ++i) lane[i] = round(lane[i], word(p + 8 * i));
        p += 32;
        n -= 32;
    }
    // The lanes are rotated by different amounts before they are combined, so swapping two of them
    // changes the result.
    uint64_t h = lane[0] ^ ((lane[1] << 7) | (lane[1] >> 57)) ^ ((lane[2] << 12) | (lane[2] >> 52)) ^
                 ((lane[3] << 18) | (lane[3] >> 46));
    h += static_cast<uint64_t>(data.size());
    // The tail goes in as whole words, then single bytes: 999 bytes are 31 blocks and 7 bytes,
    // 1000 are 31 blocks and one word. Data under 32 bytes uses the starting lanes alone.
    while (n >= 8) {
        h = round(h, word(p));
        p += 8;
        n -= 8;
    }
    while (n > 0) {
        h = round(h, static_cast<unsigned char>(*p));
        ++p;
        --n;
    }
    // Spreads the last bytes over all bits of the sum; these steps are reversible too.
    h ^= h >> 33;
    h *= Prime2;
    h ^= h >> 29;
    return h;
}

size_t BinaryReader::Position() const {
    return _impl->buffer.Position();
}
size_t BinaryReader::Remaining() const {
    return _impl->buffer.Remaining();
}

}  // namespace engine
