// Object graphs in the portable binary archive. Records are written by field name, so a cache
// stays readable when a field moves in its table; a field of the wrong shape is damage.
#include "game/content/KSerialization.h"

#include <sstream>

namespace K7v {

namespace {

// Value tags: the index of the alternative in KFieldValue (and KScalarValue for 0-6).
enum class eValueTag : uint8_t {
    Bool = 0,
    Int32 = 1,
    Int64 = 2,
    Float = 3,
    Double = 4,
    String = 5,
    Vector3 = 6,
    Sequence = 7,
    Entries = 8,
};

constexpr size_t MinScalarBytes = 2;  // a tag and a flag byte

}  // namespace

void KBinaryFormatter::RegisterObjectType(std::string name, ObjectFactory factory) {
    _objects.insert_or_assign(std::move(name), std::move(factory));
}

void KBinaryFormatter::RegisterRecordType(std::string name, std::type_index type, RecordFactory factory) {
    _recordNames.insert_or_assign(type, name);
    _records.insert_or_assign(std::move(name), std::move(factory));
}

void KBinaryFormatter::AddSurrogate(Surrogate surrogate) {
    for (auto& s : _surrogates) {
        if (s.TypeName == surrogate.TypeName) {
            s = std::move(surrogate);
            return;
        }
    }
    _surrogates.push_back(std::move(surrogate));
}

const KBinaryFormatter::Surrogate* KBinaryFormatter::FindSurrogate(std::string_view typeName) const {
    for (const auto& s : _surrogates)
        if (s.TypeName == typeName) return &s;
    return nullptr;
}

void KBinaryFormatter::Serialize(engine::BinaryWriter& writer, const KSerializable& graph) const {
    std::string_view name = graph.SerialTypeName();
    if (_objects.find(name) == _objects.end())
        throw KSerializationError("type '" + std::string(name) + "' is not registered for serialization");
    writer.WriteString(name);
    graph.WriteObject(*this, writer);
}

std::unique_ptr<KSerializable> KBinaryFormatter::Deserialize(engine::BinaryReader& reader) const {
    std::string name = reader.ReadString();
    auto it = _objects.find(name);
    if (it == _objects.end()) throw KSerializationError("unknown object type '" + name + "'");
    auto object = it->second();
    object->ReadObject(*this, reader);
    return object;
}

void KBinaryFormatter::WriteRecord(engine::BinaryWriter& writer, const KDataInfo& record) const {
    auto it = _recordNames.find(typeid(record));
    if (it == _recordNames.end())
        throw KSerializationError(std::string("record type ") + typeid(record).name() + " is not registered");
    writer.WriteString(it->second);
    writer.WriteInt64(record.Guid());
    const auto& fields = record.DataTable().Fields;
    writer.WriteSize(fields.size());
    for (const auto& field : fields) {
        writer.WriteString(field.Name);
        WriteFieldValue(writer, field.Get(record));
    }
}

std::unique_ptr<KDataInfo> KBinaryFormatter::ReadRecord(engine::BinaryReader& reader) const {
    std::string name = reader.ReadString();
    auto it = _records.find(name);
    if (it == _records.end()) throw KSerializationError("unknown record type '" + name + "'");
    auto record = it->second();
    record->SetGuid(reader.ReadInt64());
    size_t count = reader.ReadSize(8 + MinScalarBytes);
    const KDataTable& table = record->DataTable();
    for (size_t i = 0; i < count; ++i) {
        std::string fieldName = reader.ReadString();
        KFieldValue value = ReadFieldValue(reader);
        // A field the record no longer has is skipped; one of another shape means damage.
        if (const KFieldInfo* field = table.FindField(fieldName); field && !field->Set(*record, value))
            throw KSerializationError("field '" + fieldName + "' of record '" + name + "' has the wrong type");
    }
    return record;
}

void KBinaryFormatter::WriteSurrogate(engine::BinaryWriter& writer, std::string_view typeName,
                                      const float* values) const {
    const Surrogate* s = FindSurrogate(typeName);
    if (!s) throw KSerializationError("no surrogate for " + std::string(typeName));
    writer.WriteSize(s->Entries.size());
    for (size_t i = 0; i < s->Entries.size(); ++i) {
        writer.WriteString(s->Entries[i]);
        if (s->ByteEntries)
            writer.WriteUInt8(static_cast<uint8_t>(values[i]));
        else
            writer.WriteFloat(values[i]);
    }
}

void KBinaryFormatter::ReadSurrogate(engine::BinaryReader& reader, std::string_view typeName, float* values) const {
    const Surrogate* s = FindSurrogate(typeName);
    if (!s) throw KSerializationError("no surrogate for " + std::string(typeName));
    size_t count = reader.ReadSize(9);
    if (count != s->Entries.size())
        throw KSerializationError(std::string(typeName) + " stored with " + std::to_string(count) + " entries, expected " +
                                  std::to_string(s->Entries.size()));
    std::vector<bool> seen(count, false);
    for (size_t i = 0; i < count; ++i) {
        std::string entry = reader.ReadString();
        float v = s->ByteEntries ? static_cast<float>(reader.ReadUInt8()) : reader.ReadFloat();
        size_t k = 0;
        while (k < s->Entries.size() && s->Entries[k] != entry) ++k;
        if (k == s->Entries.size() || seen[k])
            throw KSerializationError(std::string(typeName) + " has an unexpected entry '" + entry + "'");
        seen[k] = true;
        values[k] = v;
    }
}

void KBinaryFormatter::WriteValue(engine::BinaryWriter& writer, const engine::Vector2& v) const {
    const float values[] = {v.x, v.y};
    WriteSurrogate(writer, "Vector2", values);
}
void KBinaryFormatter::WriteValue(engine::BinaryWriter& writer, const engine::Vector3& v) const {
    const float values[] = {v.x, v.y, v.z};
    WriteSurrogate(writer, "Vector3", values);
}
void KBinaryFormatter::WriteValue(engine::BinaryWriter& writer, const engine::Quaternion& v) const {
    const float values[] = {v.x, v.y, v.z, v.w};
    WriteSurrogate(writer, "Quaternion", values);
}
void KBinaryFormatter::WriteValue(engine::BinaryWriter& writer, const engine::Color& v) const {
    const float values[] = {v.r, v.g, v.b, v.a};
    WriteSurrogate(writer, "Color", values);
}
void KBinaryFormatter::WriteValue(engine::BinaryWriter& writer, const engine::Color32& v) const {
    const float values[] = {float(v.r), float(v.g), float(v.b), float(v.a)};
    WriteSurrogate(writer, "Color32", values);
}

engine::Vector2 KBinaryFormatter::ReadVector2(engine::BinaryReader& reader) const {
    float v[2] = {};
    ReadSurrogate(reader, "Vector2", v);
    return {v[0], v[1]};
}
engine::Vector3 KBinaryFormatter::ReadVector3(engine::BinaryReader& reader) const {
    float v[3] = {};
    ReadSurrogate(reader, "Vector3", v);
    return {v[0], v[1], v[2]};
}
engine::Quaternion KBinaryFormatter::ReadQuaternion(engine::BinaryReader& reader) const {
    float v[4] = {};
    ReadSurrogate(reader, "Quaternion", v);
    return {v[0], v[1], v[2], v[3]};
}
engine::Color KBinaryFormatter::ReadColor(engine::BinaryReader& reader) const {
    float v[4] = {};
    ReadSurrogate(reader, "Color", v);
    return {v[0], v[1], v[2], v[3]};
}
engine::Color32 KBinaryFormatter::ReadColor32(engine::BinaryReader& reader) const {
    float v[4] = {};
    ReadSurrogate(reader, "Color32", v);
    return {static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]),
            static_cast<uint8_t>(v[3])};
}

void KBinaryFormatter::WriteScalar(engine::BinaryWriter& writer, const KScalarValue& value) const {
    writer.WriteUInt8(static_cast<uint8_t>(value.index()));
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>) writer.WriteBool(v);
            else if constexpr (std::is_same_v<V, int32_t>) writer.WriteInt32(v);
            else if constexpr (std::is_same_v<V, int64_t>) writer.WriteInt64(v);
            else if constexpr (std::is_same_v<V, float>) writer.WriteFloat(v);
            else if constexpr (std::is_same_v<V, double>) writer.WriteDouble(v);
            else if constexpr (std::is_same_v<V, std::string>) writer.WriteString(v);
            else WriteValue(writer, v);
        },
        value);
}

KScalarValue KBinaryFormatter::ReadScalar(engine::BinaryReader& reader) const {
    size_t at = reader.Position();
    return ReadScalarBody(reader, reader.ReadUInt8(), at);
}

KScalarValue KBinaryFormatter::ReadScalarBody(engine::BinaryReader& reader, uint8_t tag, size_t at) const {
    switch (static_cast<eValueTag>(tag)) {
        case eValueTag::Bool: return reader.ReadBool();
        case eValueTag::Int32: return reader.ReadInt32();
        case eValueTag::Int64: return reader.ReadInt64();
        case eValueTag::Float: return reader.ReadFloat();
        case eValueTag::Double: return reader.ReadDouble();
        case eValueTag::String: return reader.ReadString();
        case eValueTag::Vector3: return ReadVector3(reader);
        default: throw KSerializationError("unknown value tag at offset " + std::to_string(at));
    }
}

void KBinaryFormatter::WriteFieldValue(engine::BinaryWriter& writer, const KFieldValue& value) const {
    if (const auto* seq = std::get_if<KFieldSequence>(&value)) {
        writer.WriteUInt8(static_cast<uint8_t>(eValueTag::Sequence));
        writer.WriteSize(seq->size());
        for (const auto& v : *seq) WriteScalar(writer, v);
    } else if (const auto* entries = std::get_if<KFieldEntries>(&value)) {
        writer.WriteUInt8(static_cast<uint8_t>(eValueTag::Entries));
        writer.WriteSize(entries->size());
        for (const auto& [k, v] : *entries) {
            WriteScalar(writer, k);
            WriteScalar(writer, v);
        }
    } else {
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (!std::is_same_v<V, KFieldSequence> && !std::is_same_v<V, KFieldEntries>)
                    WriteScalar(writer, KScalarValue(v));
            },
            value);
    }
}

KFieldValue KBinaryFormatter::ReadFieldValue(engine::BinaryReader& reader) const {
    size_t at = reader.Position();
    auto tag = static_cast<eValueTag>(reader.ReadUInt8());
    if (tag == eValueTag::Sequence) {
        KFieldSequence seq(reader.ReadSize(MinScalarBytes));
        for (auto& v : seq) v = ReadScalar(reader);
        return seq;
    }
    if (tag == eValueTag::Entries) {
        KFieldEntries entries(reader.ReadSize(2 * MinScalarBytes));
        for (auto& [k, v] : entries) {
            k = ReadScalar(reader);
            v = ReadScalar(reader);
        }
        return entries;
    }
    KScalarValue scalar = ReadScalarBody(reader, static_cast<uint8_t>(tag), at);
    return std::visit([](auto&& s) { return KFieldValue(std::move(s)); }, std::move(scalar));
}

KBinaryFormatter& KSerialization::GetBinaryFormatter() {
    static std::unique_ptr<KBinaryFormatter> s_formatter = MakeBinaryFormatter();
    return *s_formatter;
}

std::unique_ptr<KBinaryFormatter> KSerialization::MakeBinaryFormatter() {
    auto formatter = std::make_unique<KBinaryFormatter>();
    formatter->AddSurrogate({"Vector2", {"x", "y"}, false});
    formatter->AddSurrogate({"Vector3", {"x", "y", "z"}, false});
    formatter->AddSurrogate({"Quaternion", {"x", "y", "z", "w"}, false});
    formatter->AddSurrogate({"Color", {"r", "g", "b", "a"}, false});
    formatter->AddSurrogate({"Color32", {"r", "g", "b", "a"}, true});
    return formatter;
}

void KSerialization::Serialize(std::ostream& stream, const KSerializable& graph) {
    engine::BinaryWriter writer(stream);
    Serialize(writer, graph);
}

void KSerialization::Serialize(engine::BinaryWriter& writer, const KSerializable& graph) {
    GetBinaryFormatter().Serialize(writer, graph);
}

std::unique_ptr<KSerializable> KSerialization::Deserialize(std::string_view bytes) {
    engine::BinaryReader reader(bytes);
    return Deserialize(reader);
}

std::unique_ptr<KSerializable> KSerialization::Deserialize(engine::BinaryReader& reader) {
    return GetBinaryFormatter().Deserialize(reader);
}

}  // namespace K7v
