// The portable binary archive over cereal's; readers work on a borrowed byte range so that
// every size can be checked against what is left before anything is allocated.
#include "engine/data/BinaryArchive.h"

#include <array>
#include <cereal/archives/portable_binary.hpp>
#include <ostream>
#include <streambuf>

namespace engine {

namespace {

// An input buffer over borrowed bytes that knows how much is left.
class SpanBuffer final : public std::streambuf {
public:
    explicit SpanBuffer(std::string_view data) : _begin(const_cast<char*>(data.data())) {
        setg(_begin, _begin, _begin + data.size());
    }
    size_t Position() const { return static_cast<size_t>(gptr() - _begin); }
    size_t Remaining() const { return static_cast<size_t>(egptr() - gptr()); }

private:
    char* _begin;
};

using OutOptions = cereal::PortableBinaryOutputArchive::Options;
using InOptions = cereal::PortableBinaryInputArchive::Options;

}  // namespace

struct BinaryWriter::Impl {
    explicit Impl(std::ostream& out) : archive(out, OutOptions::LittleEndian()) {}
    cereal::PortableBinaryOutputArchive archive;
};

BinaryWriter::BinaryWriter(std::ostream& out) : _impl(std::make_unique<Impl>(out)) {}
BinaryWriter::~BinaryWriter() = default;

void BinaryWriter::WriteBool(bool value) { _impl->archive(static_cast<uint8_t>(value ? 1 : 0)); }
void BinaryWriter::WriteUInt8(uint8_t value) { _impl->archive(value); }
void BinaryWriter::WriteInt32(int32_t value) { _impl->archive(value); }
void BinaryWriter::WriteUInt32(uint32_t value) { _impl->archive(value); }
void BinaryWriter::WriteInt64(int64_t value) { _impl->archive(value); }
void BinaryWriter::WriteUInt64(uint64_t value) { _impl->archive(value); }
void BinaryWriter::WriteFloat(float value) { _impl->archive(value); }
void BinaryWriter::WriteDouble(double value) { _impl->archive(value); }
void BinaryWriter::WriteSize(size_t value) { _impl->archive(static_cast<uint64_t>(value)); }
void BinaryWriter::WriteString(std::string_view value) {
    WriteSize(value.size());
    if (!value.empty()) _impl->archive(cereal::binary_data(value.data(), value.size()));
}

struct BinaryReader::Impl {
    explicit Impl(std::string_view data) : buffer(data), stream(&buffer), archive(Open(stream, buffer)) {}

    static std::istream& Open(std::istream& stream, const SpanBuffer& buffer) {
        if (buffer.Remaining() == 0) throw ArchiveError("binary data is empty");
        return stream;
    }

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

BinaryReader::BinaryReader(std::string_view data) : _impl(std::make_unique<Impl>(data)) {
    // The archive's first byte records the byte order it was written in; we always write little.
}
BinaryReader::~BinaryReader() = default;

bool BinaryReader::ReadBool() {
    uint8_t v = _impl->Read<uint8_t>("a flag");
    if (v > 1) throw ArchiveError("binary data damaged: flag byte " + std::to_string(v) + " at offset " +
                                  std::to_string(_impl->buffer.Position() - 1));
    return v == 1;
}
uint8_t BinaryReader::ReadUInt8() { return _impl->Read<uint8_t>("a byte"); }
int32_t BinaryReader::ReadInt32() { return _impl->Read<int32_t>("a 32-bit integer"); }
uint32_t BinaryReader::ReadUInt32() { return _impl->Read<uint32_t>("a 32-bit integer"); }
int64_t BinaryReader::ReadInt64() { return _impl->Read<int64_t>("a 64-bit integer"); }
uint64_t BinaryReader::ReadUInt64() { return _impl->Read<uint64_t>("a 64-bit integer"); }
float BinaryReader::ReadFloat() { return _impl->Read<float>("a float"); }
double BinaryReader::ReadDouble() { return _impl->Read<double>("a double"); }

size_t BinaryReader::ReadSize(size_t minBytesPerItem) {
    size_t at = _impl->buffer.Position();
    uint64_t count = _impl->Read<uint64_t>("a size");
    uint64_t left = _impl->buffer.Remaining();
    if (minBytesPerItem == 0) minBytesPerItem = 1;
    if (count > left / minBytesPerItem)
        throw ArchiveError("binary data damaged: a size of " + std::to_string(count) + " at offset " +
                           std::to_string(at) + " exceeds the " + std::to_string(left) + " bytes left");
    return static_cast<size_t>(count);
}

std::string BinaryReader::ReadString() {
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

uint32_t Crc32(std::string_view data) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

size_t BinaryReader::Position() const { return _impl->buffer.Position(); }
size_t BinaryReader::Remaining() const { return _impl->buffer.Remaining(); }

}  // namespace engine
