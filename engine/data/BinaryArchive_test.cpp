// Portable binary archive: values come back as written, the byte layout is fixed, and damaged
// data is an error instead of a wild read or a giant allocation.
#include "engine/data/BinaryArchive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

using engine::ArchiveError;
using engine::BinaryReader;
using engine::BinaryWriter;
using testing::HasSubstr;

// Writes values through a BinaryWriter into a string, then checks what a BinaryReader makes of it,
// whole or damaged on purpose. The helper runs a callback against a new writer and returns the raw
// bytes, byte order mark included. Damage is made by cutting those bytes or by writing a value
// that the read call must reject. The checksum is tested apart, on plain strings.
std::string Written(const std::function<void(BinaryWriter&)>& fill) {
    std::ostringstream out;
    {
        BinaryWriter writer(out);
        fill(writer);
    }
    return out.str();
}

// The data carries no type tags, so the reads must follow the writes in order and width.
TEST(BinaryArchiveTest, ValuesRoundTrip) {
    std::string data = Written([](BinaryWriter& w) {
        w.WriteBool(true);
        w.WriteBool(false);
        w.WriteUInt8(0xAB);
        w.WriteInt32(std::numeric_limits<int32_t>::min());
        w.WriteUInt32(0xFFFFFFFFu);
        w.WriteInt64(-1234567890123456789LL);
        w.WriteUInt64(std::numeric_limits<uint64_t>::max());
        w.WriteFloat(0.1f);
        w.WriteDouble(-0.0);
        w.WriteFloat(std::numeric_limits<float>::quiet_NaN());
        w.WriteSize(3);
        w.WriteString("");
        w.WriteString("3/4 × 2 ÷ 5");
        // The explicit length keeps the inner NUL, at which a plain literal would end.
        w.WriteString(std::string("nul\0inside", 10));
    });
    BinaryReader r(data);
    EXPECT_TRUE(r.ReadBool());
    EXPECT_FALSE(r.ReadBool());
    EXPECT_EQ(r.ReadUInt8(), 0xAB);
    EXPECT_EQ(r.ReadInt32(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(r.ReadUInt32(), 0xFFFFFFFFu);
    EXPECT_EQ(r.ReadInt64(), -1234567890123456789LL);
    EXPECT_EQ(r.ReadUInt64(), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(r.ReadFloat(), 0.1f);
    double negativeZero = r.ReadDouble();
    // -0.0 compares equal to 0.0, so the sign needs its own check; NaN, unequal even to itself,
    // needs isnan.
    EXPECT_TRUE(negativeZero == 0.0 && std::signbit(negativeZero));
    EXPECT_TRUE(std::isnan(r.ReadFloat()));
    EXPECT_EQ(r.ReadSize(), 3u);
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_EQ(r.ReadString(), "3/4 × 2 ÷ 5");
    EXPECT_EQ(r.ReadString(), std::string("nul\0inside", 10));
    // Nothing left over shows that each read took exactly what its write produced.
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(BinaryArchiveTest, LayoutIsLittleEndianWithAByteOrderMark) {
    std::string data = Written([](BinaryWriter& w) {
        w.WriteInt32(0x01020304);
        w.WriteString("ab");
    });
    // One mark byte, four for the integer with the lowest first, eight for the length and two for
    // the text: 15, given explicitly because of the NULs.
    const std::string expected("\x01\x04\x03\x02\x01\x02\0\0\0\0\0\0\0ab", 15);
    EXPECT_EQ(data, expected);
}

TEST(BinaryArchiveTest, DamagedDataIsAnError) {
    EXPECT_THAT([] { BinaryReader r(""); }, testing::ThrowsMessage<ArchiveError>(HasSubstr("empty")));

    std::string data = Written([](BinaryWriter& w) { w.WriteInt64(7); });
    // Leaves the mark and 7 of the 8 bytes.
    data.resize(data.size() - 1);
    BinaryReader cut(data);
    EXPECT_THAT([&] { cut.ReadInt64(); }, testing::ThrowsMessage<ArchiveError>(HasSubstr("ends early")));

    // A size that claims far more than is left must not be allocated.
    std::string huge = Written([](BinaryWriter& w) { w.WriteUInt64(uint64_t{1} << 60); });
    BinaryReader big(huge);
    EXPECT_THAT([&] { big.ReadString(); }, testing::ThrowsMessage<ArchiveError>(HasSubstr("exceeds")));

    std::string items = Written([](BinaryWriter& w) {
        w.WriteSize(4);
        w.WriteInt32(1);
        w.WriteInt32(2);
    });
    BinaryReader few(items);
    // Four items of 4 bytes need 16 and only 8 are left. With the default minimum of 1 the count
    // would pass, so the caller's item size is what catches it.
    EXPECT_THAT([&] { few.ReadSize(sizeof(int32_t)); }, testing::ThrowsMessage<ArchiveError>(HasSubstr("exceeds")));

    std::string flag = Written([](BinaryWriter& w) { w.WriteUInt8(2); });
    BinaryReader badFlag(flag);
    EXPECT_THAT([&] { badFlag.ReadBool(); }, testing::ThrowsMessage<ArchiveError>(HasSubstr("flag")));
}

TEST(BinaryArchiveTest, ChecksumSeesEveryFlippedBitAndEveryCut) {
    std::string data(1000, '\0');
    // Multiplying by 7, which is odd, runs through all 256 byte values before repeating.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 3);
    const uint64_t sum = engine::Checksum(data);
    EXPECT_EQ(sum, engine::Checksum(std::string(data))) << "the same bytes, the same sum";
    for (size_t bit = 0; bit < data.size() * 8; ++bit) {
        std::string damaged = data;
        damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
        // ASSERT stops at the first miss instead of reporting up to 8000.
        ASSERT_NE(engine::Checksum(damaged), sum) << "bit " << bit;
    }
    // The cuts fall on and around the 8-byte word and 32-byte block limits, where the checksum
    // changes loops, plus the empty text and a loss of one byte.
    for (size_t size : {0u, 1u, 7u, 8u, 31u, 32u, 33u, 999u})
        EXPECT_NE(engine::Checksum(std::string_view(data).substr(0, size)), sum) << size;
    // Both inputs are all zeros and differ only in length.
    EXPECT_NE(engine::Checksum(std::string(8, '\0')), engine::Checksum(std::string(16, '\0')));
}

}  // namespace
