// The shared binary object-graph serializer: named object types, records written field by field
// through their field tables, and surrogates for the engine's value types.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/BinaryArchive.h"
#include "game/content/KDataInfo.h"

namespace K7v {

// Bytes that do not form an object graph of known types.
class KSerializationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The object read is not of the type the caller asked for.
class KInvalidCastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class KBinaryFormatter;

// An object that can be the root of a serialized graph. Its type is registered with the
// formatter under SerialTypeName().
class KSerializable {
public:
    virtual ~KSerializable() = default;
    virtual std::string_view SerialTypeName() const = 0;
    virtual void WriteObject(const KBinaryFormatter& formatter, engine::BinaryWriter& writer) const = 0;
    virtual void ReadObject(const KBinaryFormatter& formatter, engine::BinaryReader& reader) = 0;
};

class KBinaryFormatter {
public:
    using ObjectFactory = std::function<std::unique_ptr<KSerializable>()>;
    using RecordFactory = std::function<std::shared_ptr<KDataInfo>()>;

    // How one engine value type is stored: its entries by name, in order.
    struct Surrogate {
        std::string TypeName;
        std::vector<std::string> Entries;
        bool ByteEntries = false;  // bytes instead of single-precision floats
    };

    void RegisterObjectType(std::string name, ObjectFactory factory);
    void RegisterRecordType(std::string name, std::type_index type, RecordFactory factory);
    template <class T>
    void RegisterRecordType(std::string name) {
        RegisterRecordType(std::move(name), typeid(T), [] { return std::make_shared<T>(); });
    }
    void AddSurrogate(Surrogate surrogate);
    const Surrogate* FindSurrogate(std::string_view typeName) const;

    // The type name, then the object's own data.
    void Serialize(engine::BinaryWriter& writer, const KSerializable& graph) const;
    std::unique_ptr<KSerializable> Deserialize(engine::BinaryReader& reader) const;

    // Records of one type: the count, then (when there are any) the type name and the names of
    // its table's fields once, then each record's Guid and field values in that order.
    void WriteRecords(engine::BinaryWriter& writer, size_t count,
                      const std::function<const KDataInfo&(size_t)>& recordAt) const;
    void ReadRecords(engine::BinaryReader& reader, const std::function<void(std::shared_ptr<KDataInfo>)>& add) const;

    // The five value types go through their surrogates.
    void WriteValue(engine::BinaryWriter& writer, const engine::Vector2& value) const;
    void WriteValue(engine::BinaryWriter& writer, const engine::Vector3& value) const;
    void WriteValue(engine::BinaryWriter& writer, const engine::Quaternion& value) const;
    void WriteValue(engine::BinaryWriter& writer, const engine::Color& value) const;
    void WriteValue(engine::BinaryWriter& writer, const engine::Color32& value) const;
    engine::Vector2 ReadVector2(engine::BinaryReader& reader) const;
    engine::Vector3 ReadVector3(engine::BinaryReader& reader) const;
    engine::Quaternion ReadQuaternion(engine::BinaryReader& reader) const;
    engine::Color ReadColor(engine::BinaryReader& reader) const;
    engine::Color32 ReadColor32(engine::BinaryReader& reader) const;

    void WriteFieldValue(engine::BinaryWriter& writer, const KFieldValue& value) const;
    KFieldValue ReadFieldValue(engine::BinaryReader& reader) const;

private:
    void WriteSurrogate(engine::BinaryWriter& writer, std::string_view typeName, const float* values) const;
    void ReadSurrogate(engine::BinaryReader& reader, std::string_view typeName, float* values) const;
    void WriteScalar(engine::BinaryWriter& writer, const KScalarValue& value) const;
    void WriteScalarBody(engine::BinaryWriter& writer, const KScalarValue& value) const;
    KScalarValue ReadScalar(engine::BinaryReader& reader) const;
    KScalarValue ReadScalarBody(engine::BinaryReader& reader, uint8_t tag, size_t at) const;
    void WriteFieldBody(engine::BinaryWriter& writer, const KFieldValue& value) const;
    KFieldValue ReadFieldBody(engine::BinaryReader& reader, uint8_t tag, size_t at) const;

    std::map<std::string, ObjectFactory, std::less<>> _objects;
    std::map<std::string, RecordFactory, std::less<>> _records;
    std::map<std::type_index, std::string> _recordNames;
    std::vector<Surrogate> _surrogates;
};

class KSerialization {
public:
    // One formatter for the process, made on first use. Main thread only.
    static KBinaryFormatter& GetBinaryFormatter();
    // A formatter that carries the surrogates of the five engine value types.
    static std::unique_ptr<KBinaryFormatter> MakeBinaryFormatter();

    static void Serialize(std::ostream& stream, const KSerializable& graph);
    static void Serialize(engine::BinaryWriter& writer, const KSerializable& graph);
    static std::unique_ptr<KSerializable> Deserialize(std::string_view bytes);
    static std::unique_ptr<KSerializable> Deserialize(engine::BinaryReader& reader);

    // Throws KInvalidCastError when the object read is not a T.
    template <class T>
    static std::unique_ptr<T> Deserialize(engine::BinaryReader& reader) {
        return Cast<T>(Deserialize(reader));
    }
    template <class T>
    static std::unique_ptr<T> Deserialize(std::string_view bytes) {
        return Cast<T>(Deserialize(bytes));
    }

private:
    template <class T>
    static std::unique_ptr<T> Cast(std::unique_ptr<KSerializable> object) {
        if (auto* typed = dynamic_cast<T*>(object.get())) {
            object.release();
            return std::unique_ptr<T>(typed);
        }
        throw KInvalidCastError("Unable to cast object of type '" + std::string(object->SerialTypeName()) +
                                "' to the requested type.");
    }
};

}  // namespace K7v
