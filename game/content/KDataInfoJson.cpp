// Field-table driven conversion between records and JSON.
#include "game/content/KDataInfoJson.h"

#include <string>
#include <variant>

namespace K7v {

namespace {

// Converts a data record to a JSON object and back by walking the record's field table, so a
// record type needs no JSON code of its own. Writing takes a value from the field's getter and
// lets the alternative held in the variant choose the JSON form. Reading goes by the field's
// declared type instead, checks the shape of the JSON against it and hands the result to the
// field's setter. Lists, map entries and plain fields all come down to the same scalar reader.
engine::Json ScalarToJson(const KScalarValue& v) {
    return std::visit(
        [](const auto& x) -> engine::Json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, engine::Vector3>) {
                return engine::Json{{"x", x.x}, {"y", x.y}, {"z", x.z}};
            } else {
                return engine::Json(x);
            }
        },
        v);
}

engine::Json FieldToJson(const KFieldValue& v) {
    return std::visit(
        [](const auto& x) -> engine::Json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, KFieldSequence>) {
                engine::Json a = engine::Json::array();
                for (const auto& e : x) a.push_back(ScalarToJson(e));
                return a;
            } else if constexpr (std::is_same_v<T, KFieldEntries>) {
                engine::Json a = engine::Json::array();
                // A map is written as an array of [key, value] pairs, not as a JSON object,
                // because keys may be numbers or other non-strings: {"a": 1} becomes [["a", 1]].
                // FieldFromJson expects this same form.
                for (const auto& [k, val] : x) a.push_back(engine::Json::array({ScalarToJson(k), ScalarToJson(val)}));
                return a;
            } else if constexpr (std::is_same_v<T, engine::Vector3>) {
                return engine::Json{{"x", x.x}, {"y", x.y}, {"z", x.z}};
            } else {
                return engine::Json(x);
            }
        },
        v);
}

// False when the JSON value does not have the scalar's shape.
bool ScalarFromJson(const KScalarType& type, const engine::Json& j, KScalarValue& out) {
    // Each case stores the exact C++ type of its kind, since the alternative held in the variant
    // is what the setter sees later. An Int64 field thus gets an int64_t even when the number is
    // small.
    switch (type.Kind) {
        case eFieldKind::Bool:
            if (!j.is_boolean()) return false;
            out = j.get<bool>();
            return true;
        case eFieldKind::Int32:
            if (!j.is_number_integer()) return false;
            out = j.get<int32_t>();
            return true;
        case eFieldKind::Enum:
            // An enum may be given by member name or by number, so "Df" and 2 both yield 2. An
            // unknown name is refused here; a string for a type without enum information falls
            // through to the integer check and is refused there.
            if (j.is_string() && type.Enum) {
                auto value = type.Enum->ValueOf(j.get<std::string>());
                if (!value) return false;
                out = *value;
                return true;
            }
            if (!j.is_number_integer()) return false;
            out = j.get<int32_t>();
            return true;
        case eFieldKind::Int64:
            if (!j.is_number_integer()) return false;
            out = j.get<int64_t>();
            return true;
        case eFieldKind::Float:
            if (!j.is_number()) return false;
            out = j.get<float>();
            return true;
        case eFieldKind::Double:
            if (!j.is_number()) return false;
            out = j.get<double>();
            return true;
        case eFieldKind::String:
            if (!j.is_string()) return false;
            out = j.get<std::string>();
            return true;
        case eFieldKind::Vector3:
            if (!j.is_object()) return false;
            // A missing component counts as 0, so {"x": 1} gives (1, 0, 0).
            out = engine::Vector3{j.value("x", 0.0f), j.value("y", 0.0f), j.value("z", 0.0f)};
            return true;
        default:
            return false;
    }
}

// Collections are built in a local and moved to `out` at the end, so one bad element refuses the
// whole value: [1, "x"] for a list of integers returns false and leaves `out` untouched.
bool FieldFromJson(const KFieldType& type, const engine::Json& j, KFieldValue& out) {
    switch (type.Kind) {
        case eFieldKind::Array:
        case eFieldKind::List: {
            if (!j.is_array()) return false;
            KFieldSequence seq;
            for (const auto& e : j) {
                KScalarValue v;
                if (!ScalarFromJson(type.Element, e, v)) return false;
                seq.push_back(std::move(v));
            }
            out = std::move(seq);
            return true;
        }
        case eFieldKind::Map: {
            if (!j.is_array()) return false;
            KFieldEntries entries;
            for (const auto& e : j) {
                if (!e.is_array() || e.size() != 2) return false;
                KScalarValue k;
                KScalarValue v;
                if (!ScalarFromJson(type.Element, e[0], k) || !ScalarFromJson(type.MapValue, e[1], v)) return false;
                entries.emplace_back(std::move(k), std::move(v));
            }
            out = std::move(entries);
            return true;
        }
        default: {
            KScalarValue v;
            if (!ScalarFromJson({type.Kind, type.Enum}, j, v)) return false;
            // The scalar variant and the field variant are different types, so the held value is
            // taken out of one and wrapped again in the other.
            out = std::visit([](auto&& x) -> KFieldValue { return std::forward<decltype(x)>(x); }, std::move(v));
            return true;
        }
    }
}

}  // namespace

engine::Json RecordToJson(const KDataInfo& record) {
    engine::Json out = engine::Json::object();
    out["Guid"] = record.Guid();
    for (const KFieldInfo& field : record.DataTable().Fields) {
        // Runs after the Guid member is written, so a table field that is itself named "Guid"
        // replaces that value.
        if (field.Get) out[std::string(field.Name)] = FieldToJson(field.Get(record));
    }
    return out;
}

bool RecordFromJson(KDataInfo& record, const engine::Json& json) {
    if (!json.is_object()) return false;
    if (auto it = json.find("Guid"); it != json.end() && it->is_number_integer()) record.SetGuid(it->get<int64_t>());
    for (const KFieldInfo& field : record.DataTable().Fields) {
        auto it = json.find(std::string(field.Name));
        if (it == json.end() || !field.Set) continue;
        KFieldValue value;
        // The setter is reached only after the whole value has been converted; a failure skips
        // this field and the loop goes on with the next one.
        if (FieldFromJson(field.Type, *it, value)) field.Set(record, value);
    }
    return true;
}

}  // namespace K7v
