// The shared serializer: the five value-type surrogates, records by field name, unknown types
// and the typed read that refuses another type.
#include "game/content/KSerialization.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "game/content/YkDataInfoManager.h"

namespace K7v {
namespace {

using testing::HasSubstr;

std::string Bytes(const std::function<void(engine::BinaryWriter&)>& fill) {
    std::ostringstream out;
    {
        // The scope ends the writer before out.str() is taken, so the result cannot miss bytes it
        // still held.
        engine::BinaryWriter w(out);
        fill(w);
    }
    return out.str();
}

// The five values share one archive and are read back in the order written; Remaining() at 0 shows
// that the reads took exactly what the writes put there.
TEST(KSerialization, SurrogatesCarryTheFiveValueTypes) {
    const KBinaryFormatter& f = KSerialization::GetBinaryFormatter();
    EXPECT_EQ(&f, &KSerialization::GetBinaryFormatter());
    const engine::Vector2 v2{1.5f, -2};
    const engine::Vector3 v3{1, 2, 3};
    const engine::Quaternion q{0.1f, 0.2f, 0.3f, 0.9f};
    const engine::Color c{0.25f, 0.5f, 0.75f, 1};
    const engine::Color32 c32{1, 128, 254, 255};
    std::string data = Bytes([&](engine::BinaryWriter& w) {
        f.WriteValue(w, v2);
        f.WriteValue(w, v3);
        f.WriteValue(w, q);
        f.WriteValue(w, c);
        f.WriteValue(w, c32);
    });
    engine::BinaryReader r(data);
    EXPECT_EQ(f.ReadVector2(r), v2);
    EXPECT_EQ(f.ReadVector3(r), v3);
    EXPECT_EQ(f.ReadQuaternion(r), q);
    EXPECT_EQ(f.ReadColor(r), c);
    EXPECT_EQ(f.ReadColor32(r), c32);
    EXPECT_EQ(r.Remaining(), 0u);

    // The byte colour is four named byte entries.
    std::string one = Bytes([&](engine::BinaryWriter& w) { f.WriteValue(w, c32); });
    // The explicit length keeps the zero bytes, at the first of which a plain literal would end.
    // One leading byte, the 8-byte count of 4 and four entries of 10 bytes (8-byte name length,
    // letter, value) make 49.
    const std::string expected(
        "\x01\x04\0\0\0\0\0\0\0"
        "\x01\0\0\0\0\0\0\0r\x01"
        "\x01\0\0\0\0\0\0\0g\x80"
        "\x01\0\0\0\0\0\0\0b\xFE"
        "\x01\0\0\0\0\0\0\0a\xFF",
        1 + 8 + 4 * 10);
    EXPECT_EQ(one, expected);
    // Color has the same entry names, but reading "r" as a float takes 4 bytes where 1 was stored,
    // so the next name's length is read from the wrong place.
    engine::BinaryReader wrong(one);
    EXPECT_THROW(f.ReadColor(wrong), std::runtime_error) << "a byte colour is no float colour";
}

TEST(KSerialization, ObjectGraphsRoundTripAndRefuseOtherTypes) {
    Yolkara::YkDataInfoManager::RegisterSerialTypes();
    // The name alone is enough, since the lookup fails before object data is read.
    std::string unknown = Bytes([](engine::BinaryWriter& w) { w.WriteString("SomethingElse"); });
    EXPECT_THAT([&] { KSerialization::Deserialize(unknown); },
                testing::ThrowsMessage<KSerializationError>(HasSubstr("unknown object type 'SomethingElse'")));

    Yolkara::YkDataInfoManager manager;
    std::ostringstream out;
    KSerialization::Serialize(out, manager);
    auto back = KSerialization::Deserialize<Yolkara::YkDataInfoManager>(out.str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Yolkara::YkDataInfoManager::Instance(), &manager) << "a read manager does not take the singleton";

    // The graph itself reads back without error; the throw comes from the cast, as a
    // YkDataInfoManager is no KDataInfo.
    EXPECT_THAT([&] { KSerialization::Deserialize<KDataInfo>(out.str()); }, testing::Throws<KInvalidCastError>());
}

}  // namespace
}  // namespace K7v
