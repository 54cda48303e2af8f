// Object graphs in the portable binary archive. Records are written by field name, so a cache
// stays readable when a field moves in its table; a field of the wrong shape is damage.
#include "game/content/KSerialization.h"

#include <sstream>

namespace K7v {

namespace {

// Value tags: the index of the alternative in KFieldValue (and KScalarValue for 0-6).
enum class eValueTag : uint8_t {
    // The number is stored as one byte and is written from the variant's index(), not from these
    // names. A new or moved alternative in KFieldValue therefore needs the same change here, and
    // renumbering makes stored data unreadable.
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
    // The name is copied here because the next line moves from it. Registering a type under a
    // second name makes writes use the new one, while the old name stays in _records and can still
    // be read.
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

// The pointer leads into the _surrogates vector and may dangle after the next AddSurrogate; null
// means the type has none.
const KBinaryFormatter::Surrogate* KBinaryFormatter::FindSurrogate(std::string_view typeName) const {
    for (const auto& s : _surrogates)
        if (s.TypeName == typeName) return &s;
    return nullptr;
}

void KBinaryFormatter::Serialize(engine::BinaryWriter& writer, const KSerializable& graph) const {
    std::string_view name = graph.SerialTypeName();
    // Checked before the first write, so an unregistered type leaves nothing in the writer.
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

void KBinaryFormatter::WriteRecords(engine::BinaryWriter& writer, size_t count,
                                    const std::function<const KDataInfo&(size_t)>& recordAt) const {
    writer.WriteSize(count);
    // An empty list is its count alone, since there is no record to take the type and fields from;
    // ReadRecords stops at the same point.
    if (count == 0) return;
    const KDataInfo& first = recordAt(0);
    const std::type_index type = typeid(first);
    auto it = _recordNames.find(type);
    if (it == _recordNames.end())
        throw KSerializationError(std::string("record type ") + type.name() + " is not registered");
    writer.WriteString(it->second);
    // The schema: each field's name and the tag of its value type; the records then carry
    // bare values.
    const auto& fields = first.DataTable().Fields;
    std::vector<size_t> tags;
    writer.WriteSize(fields.size());
    for (const auto& field : fields) {
        tags.push_back(field.Get(first).index());
        writer.WriteString(field.Name);
        writer.WriteUInt8(static_cast<uint8_t>(tags.back()));
    }
    for (size_t i = 0; i < count; ++i) {
        const KDataInfo& record = recordAt(i);
        // The getters and tags came from the first record, so a record of another type, even a
        // derived one, is refused. Records before it have already gone to the writer.
        if (std::type_index(typeid(record)) != type)
            throw KSerializationError("a list of " + it->second + " records holds a record of another type");
        writer.WriteInt64(record.Guid());
        for (size_t f = 0; f < fields.size(); ++f) {
            KFieldValue value = fields[f].Get(record);
            // The reader decodes by the one tag in the schema. A field that is Int32 in the first
            // record and Int64 in a later one would put 8 bytes where 4 are expected and shift
            // everything after it.
            if (value.index() != tags[f])
                throw KSerializationError("field '" + std::string(fields[f].Name) + "' changes its value type");
            WriteFieldBody(writer, value);
        }
    }
}

void KBinaryFormatter::ReadRecords(engine::BinaryReader& reader,
                                   const std::function<void(std::shared_ptr<KDataInfo>)>& add) const {
    size_t count = reader.ReadSize(8);
    if (count == 0) return;
    std::string name = reader.ReadString();
    auto it = _records.find(name);
    if (it == _records.end()) throw KSerializationError("unknown record type '" + name + "'");
    // The table comes from a temporary record that is gone after this statement, so DataTable()
    // has to return a table that outlives the record.
    const KDataTable& table = it->second()->DataTable();
    // Stored field names resolved once; a field the record no longer has is read and dropped.
    std::vector<const KFieldInfo*> fields(reader.ReadSize(10));
    std::vector<std::string> names(fields.size());
    std::vector<uint8_t> tags(fields.size());
    for (size_t f = 0; f < fields.size(); ++f) {
        names[f] = reader.ReadString();
        tags[f] = reader.ReadUInt8();
        // Null when the table has no such field. A table field missing from the data is not set
        // either and keeps the value the factory gave it.
        fields[f] = table.FindField(names[f]);
    }
    // Checked once the schema has been consumed: a record takes at least the 8 bytes of its Guid.
    // With 20 bytes left, 20 / 8 is 2, so a count of 3 is refused before a record is read.
    // Dividing avoids the overflow that count * 8 could have.
    if (count > reader.Remaining() / 8)
        throw KSerializationError("a list of " + std::to_string(count) + " records is longer than the data");
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<KDataInfo> record = it->second();
        record->SetGuid(reader.ReadInt64());
        for (size_t f = 0; f < fields.size(); ++f) {
            // The value is decoded even for a dropped field, because that moves the reader on to
            // the next one. The tag stands in the schema, so the offset given for errors is that
            // of the value.
            KFieldValue value = ReadFieldBody(reader, tags[f], reader.Position());
            if (fields[f] && !fields[f]->Set(*record, value))
                throw KSerializationError("field '" + names[f] + "' of record '" + name + "' has the wrong type");
        }
        // Records handed over before a later one fails stay with the caller, so a caller that
        // needs all or nothing has to collect them apart.
        add(std::move(record));
    }
}

// The values follow the order of Entries, one float per entry, and the array's length is not
// checked. A Vector2 of 1.5 and -2 becomes 2, "x", 1.5, "y", -2. The type name itself is not
// stored.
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

// Entries are matched by name, so their stored order does not matter: "y" then "x" fills values[1]
// then values[0]. As the count must equal the surrogate's and a name may come once, all slots are
// filled on return. The array needs room for them; after a throw it may be partly filled.
void KBinaryFormatter::ReadSurrogate(engine::BinaryReader& reader, std::string_view typeName, float* values) const {
    const Surrogate* s = FindSurrogate(typeName);
    if (!s) throw KSerializationError("no surrogate for " + std::string(typeName));
    size_t count = reader.ReadSize(9);
    if (count != s->Entries.size())
        throw KSerializationError(std::string(typeName) + " stored with " + std::to_string(count) +
                                  " entries, expected " + std::to_string(s->Entries.size()));
    std::vector<bool> seen(count, false);
    for (size_t i = 0; i < count; ++i) {
        std::string entry = reader.ReadString();
        // Nothing in the data says whether entries are bytes or floats; the surrogate alone
        // decides, so changing ByteEntries changes the format.
        float v = s->ByteEntries ? static_cast<float>(reader.ReadUInt8()) : reader.ReadFloat();
        size_t k = 0;
        while (k < s->Entries.size() && s->Entries[k] != entry) ++k;
        if (k == s->Entries.size() || seen[k])
            throw KSerializationError(std::string(typeName) + " has an unexpected entry '" + entry + "'");
        seen[k] = true;
        values[k] = v;
    }
}

// The array order here and in the overloads below must match the entry lists in
// MakeBinaryFormatter; swapped values would be stored under the wrong names without an error.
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

// The array length must equal the number of registered entries, here and in the readers below,
// because ReadSurrogate gets a bare pointer.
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
    // The casts are exact, since a byte surrogate yields whole numbers from 0 to 255.
    return {static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]),
            static_cast<uint8_t>(v[3])};
}

void KBinaryFormatter::WriteScalar(engine::BinaryWriter& writer, const KScalarValue& value) const {
    writer.WriteUInt8(static_cast<uint8_t>(value.index()));
    WriteScalarBody(writer, value);
}

void KBinaryFormatter::WriteScalarBody(engine::BinaryWriter& writer, const KScalarValue& value) const {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            // The last branch takes what remains, which is Vector3. A new alternative needs a
            // branch or a WriteValue overload, and a case in ReadScalarBody.
            if constexpr (std::is_same_v<V, bool>)
                writer.WriteBool(v);
            else if constexpr (std::is_same_v<V, int32_t>)
                writer.WriteInt32(v);
            else if constexpr (std::is_same_v<V, int64_t>)
                writer.WriteInt64(v);
            else if constexpr (std::is_same_v<V, float>)
                writer.WriteFloat(v);
            else if constexpr (std::is_same_v<V, double>)
                writer.WriteDouble(v);
            else if constexpr (std::is_same_v<V, std::string>)
                writer.WriteString(v);
            else
                WriteValue(writer, v);
        },
        value);
}

KScalarValue KBinaryFormatter::ReadScalar(engine::BinaryReader& reader) const {
    // Taken before the tag is read, so an error names the tag's offset; inside the call the order
    // in which arguments are evaluated is not fixed.
    size_t at = reader.Position();
    return ReadScalarBody(reader, reader.ReadUInt8(), at);
}

KScalarValue KBinaryFormatter::ReadScalarBody(engine::BinaryReader& reader, uint8_t tag, size_t at) const {
    switch (static_cast<eValueTag>(tag)) {
        case eValueTag::Bool:
            return reader.ReadBool();
        case eValueTag::Int32:
            return reader.ReadInt32();
        case eValueTag::Int64:
            return reader.ReadInt64();
        case eValueTag::Float:
            return reader.ReadFloat();
        case eValueTag::Double:
            return reader.ReadDouble();
        case eValueTag::String:
            return reader.ReadString();
        case eValueTag::Vector3:
            return ReadVector3(reader);
        // Tags 7 and 8 also end here when an item carries them, which keeps containers from
        // nesting.
        default:
            throw KSerializationError("unknown value tag at offset " + std::to_string(at));
    }
}

// The self-describing form, tag and body. Records use the body alone, because their tags stand
// once in the schema.
void KBinaryFormatter::WriteFieldValue(engine::BinaryWriter& writer, const KFieldValue& value) const {
    writer.WriteUInt8(static_cast<uint8_t>(value.index()));
    WriteFieldBody(writer, value);
}

namespace {

// The scalar alternatives come first in both variants, in the same order.
bool IsScalar(const KFieldValue& value) {
    // KScalarValue has 7 alternatives, so indexes 0 to 6 are scalars and 7 and 8 are not.
    return value.index() < std::variant_size_v<KScalarValue>;
}

KScalarValue AsScalar(const KFieldValue& value) {
    return std::visit(
        [](const auto& v) -> KScalarValue {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, KFieldSequence> || std::is_same_v<V, KFieldEntries>) {
                return false;  // never asked: IsScalar comes first
            } else {
                return v;
            }
        },
        value);
}

// Moves the held value, such as a string, into the alternative of the same type, so the index
// stays the tag that was read.
KFieldValue AsField(KScalarValue value) {
    return std::visit([](auto&& v) -> KFieldValue { return std::forward<decltype(v)>(v); }, std::move(value));
}

}  // namespace

// Containers write a count and then tagged items, whose types may differ from one to the next.
// Entries keep their order, and equal keys are not merged.
void KBinaryFormatter::WriteFieldBody(engine::BinaryWriter& writer, const KFieldValue& value) const {
    if (IsScalar(value)) {
        WriteScalarBody(writer, AsScalar(value));
    } else if (const auto* seq = std::get_if<KFieldSequence>(&value)) {
        writer.WriteSize(seq->size());
        for (const auto& item : *seq) WriteScalar(writer, item);
    } else {
        const auto& entries = std::get<KFieldEntries>(value);
        writer.WriteSize(entries.size());
        for (const auto& [key, item] : entries) {
            WriteScalar(writer, key);
            WriteScalar(writer, item);
        }
    }
}

KFieldValue KBinaryFormatter::ReadFieldValue(engine::BinaryReader& reader) const {
    size_t at = reader.Position();
    return ReadFieldBody(reader, reader.ReadUInt8(), at);
}

KFieldValue KBinaryFormatter::ReadFieldBody(engine::BinaryReader& reader, uint8_t tag, size_t at) const {
    switch (static_cast<eValueTag>(tag)) {
        case eValueTag::Sequence: {
            KFieldSequence seq(reader.ReadSize(MinScalarBytes));
            for (auto& v : seq) v = ReadScalar(reader);
            return seq;
        }
        case eValueTag::Entries: {
            // A pair is two tagged scalars, so at least 4 bytes.
            KFieldEntries entries(reader.ReadSize(2 * MinScalarBytes));
            for (auto& [k, v] : entries) {
                k = ReadScalar(reader);
                v = ReadScalar(reader);
            }
            return entries;
        }
        default:
            return AsField(ReadScalarBody(reader, tag, at));
    }
}

KBinaryFormatter& KSerialization::GetBinaryFormatter() {
    // Built on the first call, so static initialisers in other files, such as the registration in
    // YkDataInfoManager.cpp, can use it in whatever order they run.
    static std::unique_ptr<KBinaryFormatter> s_formatter = MakeBinaryFormatter();
    return *s_formatter;
}

std::unique_ptr<KBinaryFormatter> KSerialization::MakeBinaryFormatter() {
    auto formatter = std::make_unique<KBinaryFormatter>();
    formatter->AddSurrogate({"Vector2", {"x", "y"}, false});
    formatter->AddSurrogate({"Vector3", {"x", "y", "z"}, false});
    formatter->AddSurrogate({"Quaternion", {"x", "y", "z", "w"}, false});
    formatter->AddSurrogate({"Color", {"r", "g", "b", "a"}, false});
    // The entry names are those of Color; the byte flag is the whole difference between the two
    // layouts.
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

// The bytes must stay valid until this returns. What follows the graph is not checked here;
// YkDataInfoManager::ReadObject does that for itself.
std::unique_ptr<KSerializable> KSerialization::Deserialize(std::string_view bytes) {
    engine::BinaryReader reader(bytes);
    return Deserialize(reader);
}

std::unique_ptr<KSerializable> KSerialization::Deserialize(engine::BinaryReader& reader) {
    return GetBinaryFormatter().Deserialize(reader);
}

}  // namespace K7v
