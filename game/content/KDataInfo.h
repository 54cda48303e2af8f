// Base of every workbook-backed record, and the per-record field table that binds fields to
// workbook columns: name, column, type and typed setter/getter, so that a generic importer can
// fill any record from converted cell texts without knowing the record's class.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "framework/utilities/KEnum.h"
#include "game/content/KNetData.h"

namespace K7v {

// The field types a cell text can be converted to.
enum class eFieldKind : int32_t {
    None = 0,  // no conversion: the importer leaves such a field alone
    Bool = 1,
    Int32 = 2,
    Int64 = 3,
    Float = 4,
    Double = 5,
    String = 6,
    Enum = 7,
    Vector3 = 8,
    Array = 9,  // fixed elements: a part that does not convert keeps the element's zero value
    List = 10,  // a part that does not convert is left out
    Map = 11,
};

struct KScalarType {
    eFieldKind Kind = eFieldKind::None;
    const KEnumInfo* Enum = nullptr;  // set when Kind is Enum
};

struct KFieldType {
    eFieldKind Kind = eFieldKind::None;
    const KEnumInfo* Enum = nullptr;  // Kind Enum: the enumeration's names
    KScalarType Element;              // Array and List: the element type; Map: the key type
    KScalarType MapValue;             // Map: the value type
};

// One converted scalar. An enumeration member travels as its int32_t value.
using KScalarValue = std::variant<bool, int32_t, int64_t, float, double, std::string, engine::Vector3>;
using KFieldSequence = std::vector<KScalarValue>;
using KFieldEntries = std::vector<std::pair<KScalarValue, KScalarValue>>;
// A converted field: a scalar, the parts of an array or list, or the entries of a map.
using KFieldValue =
    std::variant<bool, int32_t, int64_t, float, double, std::string, engine::Vector3, KFieldSequence, KFieldEntries>;

class KDataInfo;

struct KFieldInfo {
    int32_t Column = -1;  // -1: not bound to a column
    std::string_view Name;
    KFieldType Type;
    // False (and the field unchanged) when the value does not have the field's shape.
    std::function<bool(KDataInfo&, const KFieldValue&)> Set;
    std::function<KFieldValue(const KDataInfo&)> Get;
};

struct KDataTable {
    bool IsTable = false;             // the record class reads a workbook sheet
    std::vector<int32_t> IgnoreRows;  // row counters skipped on import (the header row 0)
    std::vector<KFieldInfo> Fields;   // own and inherited fields, in declaration order

    bool IsIgnoredRow(int32_t row) const {
        for (int32_t r : IgnoreRows) {
            if (r == row) return true;
        }
        return false;
    }
    const KFieldInfo* FindField(std::string_view name) const {
        for (const KFieldInfo& f : Fields) {
            if (f.Name == name) return &f;
        }
        return nullptr;
    }
    const KFieldInfo* FindColumn(int32_t column) const {
        for (const KFieldInfo& f : Fields) {
            if (f.Column == column) return &f;
        }
        return nullptr;
    }
};

class KDataInfo : public KNetData {
public:
    std::unique_ptr<KNetData> Clone() const override = 0;

    virtual bool IsValid() const { return true; }
    virtual bool ParseExcelSheet(const std::vector<std::string>& /*row*/) { return true; }
    // Called for every record once the cache has been read.
    virtual void OnDeserialized() {}
    virtual bool CheckValidation() { return true; }

    // The field table of the most derived record class.
    virtual const KDataTable& DataTable() const;

protected:
    KDataInfo() = default;
    KDataInfo(const KDataInfo&) = default;
    KDataInfo& operator=(const KDataInfo&) = default;
};

namespace KFieldBinding {

template <class T>
inline constexpr bool IsScalar =
    std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> || std::is_same_v<T, float> ||
    std::is_same_v<T, double> || std::is_same_v<T, std::string> || std::is_same_v<T, engine::Vector3> || KNamedEnum<T>;

template <class T>
KScalarType ScalarTypeOf() {
    static_assert(IsScalar<T>, "field type has no cell conversion");
    if constexpr (KNamedEnum<T>) {
        return {eFieldKind::Enum, &EnumInfoOf<T>()};
    } else if constexpr (std::is_same_v<T, bool>) {
        return {eFieldKind::Bool};
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return {eFieldKind::Int32};
    } else if constexpr (std::is_same_v<T, int64_t>) {
        return {eFieldKind::Int64};
    } else if constexpr (std::is_same_v<T, float>) {
        return {eFieldKind::Float};
    } else if constexpr (std::is_same_v<T, double>) {
        return {eFieldKind::Double};
    } else if constexpr (std::is_same_v<T, std::string>) {
        return {eFieldKind::String};
    } else {
        return {eFieldKind::Vector3};
    }
}

template <class T>
std::optional<T> FromScalar(const KScalarValue& v) {
    if constexpr (KNamedEnum<T>) {
        if (const auto* p = std::get_if<int32_t>(&v)) return static_cast<T>(*p);
        return std::nullopt;
    } else {
        if (const auto* p = std::get_if<T>(&v)) return *p;
        return std::nullopt;
    }
}

template <class T>
KScalarValue ToScalar(const T& v) {
    if constexpr (KNamedEnum<T>) {
        return static_cast<int32_t>(v);
    } else {
        return v;
    }
}

template <class T>
struct Traits {
    static KFieldType Type() {
        KScalarType s = ScalarTypeOf<T>();
        return {s.Kind, s.Enum, {}, {}};
    }
    static bool Set(T& field, const KFieldValue& value) {
        if constexpr (KNamedEnum<T>) {
            const auto* p = std::get_if<int32_t>(&value);
            if (!p) return false;
            field = static_cast<T>(*p);
        } else {
            const auto* p = std::get_if<T>(&value);
            if (!p) return false;
            field = *p;
        }
        return true;
    }
    static KFieldValue Get(const T& field) {
        if constexpr (KNamedEnum<T>) {
            return KFieldValue(static_cast<int32_t>(field));
        } else {
            return KFieldValue(field);
        }
    }
};

template <class T>
struct Traits<std::vector<T>> {
    static KFieldType Type() { return {eFieldKind::List, nullptr, ScalarTypeOf<T>(), {}}; }
    static bool Set(std::vector<T>& field, const KFieldValue& value) {
        const auto* parts = std::get_if<KFieldSequence>(&value);
        if (!parts) return false;
        std::vector<T> out;
        out.reserve(parts->size());
        for (const KScalarValue& p : *parts) {
            auto converted = FromScalar<T>(p);
            if (!converted) return false;
            out.push_back(std::move(*converted));
        }
        field = std::move(out);
        return true;
    }
    static KFieldValue Get(const std::vector<T>& field) {
        KFieldSequence out;
        out.reserve(field.size());
        for (const T& v : field) out.push_back(ToScalar(v));
        return out;
    }
};

template <class K, class V>
struct Traits<std::map<K, V>> {
    static KFieldType Type() { return {eFieldKind::Map, nullptr, ScalarTypeOf<K>(), ScalarTypeOf<V>()}; }
    static bool Set(std::map<K, V>& field, const KFieldValue& value) {
        const auto* entries = std::get_if<KFieldEntries>(&value);
        if (!entries) return false;
        std::map<K, V> out;
        for (const auto& [k, v] : *entries) {
            auto key = FromScalar<K>(k);
            auto val = FromScalar<V>(v);
            if (!key || !val) return false;
            out.insert_or_assign(std::move(*key), std::move(*val));
        }
        field = std::move(out);
        return true;
    }
    static KFieldValue Get(const std::map<K, V>& field) {
        KFieldEntries out;
        for (const auto& [k, v] : field) out.emplace_back(ToScalar(k), ToScalar(v));
        return out;
    }
};

}  // namespace KFieldBinding

// Binds `member` of Record (declared on Record or one of its bases) to a workbook column.
// A std::vector field is a list; pass eFieldKind::Array to give it array conversion instead.
template <class Record, class Owner, class Value>
KFieldInfo MakeField(int32_t column, std::string_view name, Value Owner::*member,
                     eFieldKind sequenceKind = eFieldKind::List) {
    static_assert(std::is_base_of_v<KDataInfo, Record> && std::is_base_of_v<Owner, Record>);
    using T = KFieldBinding::Traits<Value>;
    KFieldInfo info;
    info.Column = column;
    info.Name = name;
    info.Type = T::Type();
    if (info.Type.Kind == eFieldKind::List && sequenceKind == eFieldKind::Array) info.Type.Kind = eFieldKind::Array;
    info.Set = [member](KDataInfo& record, const KFieldValue& value) {
        return T::Set(static_cast<Record&>(record).*member, value);
    };
    info.Get = [member](const KDataInfo& record) { return T::Get(static_cast<const Record&>(record).*member); };
    return info;
}

}  // namespace K7v
