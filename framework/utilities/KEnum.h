// Name <-> value tables for enumerations: data files and logs name members by their exact names,
// so every enumeration that is read from or written to text publishes one table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace K7v {

class KEnumInfo {
public:
    struct Member {
        std::string_view Name;
        int32_t Value;
    };

    KEnumInfo(std::string_view typeName, std::initializer_list<Member> members)
        : _typeName(typeName), _members(members) {}

    std::string_view TypeName() const { return _typeName; }
    const std::vector<Member>& Members() const { return _members; }

    // Exact, case-sensitive match: "vf" names no member of a table that holds "Vf".
    std::optional<int32_t> ValueOf(std::string_view name) const {
        for (const Member& m : _members) {
            if (m.Name == name) return m.Value;
        }
        return std::nullopt;
    }

    // A value without a member prints as its number, as a cast-in integer would.
    std::string NameOf(int32_t value) const {
        for (const Member& m : _members) {
            if (m.Value == value) return std::string(m.Name);
        }
        return std::to_string(value);
    }

    bool IsDefined(int32_t value) const {
        for (const Member& m : _members) {
            if (m.Value == value) return true;
        }
        return false;
    }

private:
    std::string_view _typeName;
    std::vector<Member> _members;
};

// An enumeration takes part by declaring, beside itself, `const KEnumInfo& EnumInfo(E)`;
// the helpers below find it by argument-dependent lookup.
template <class E>
concept KNamedEnum = std::is_enum_v<E> && requires(E e) {
    { EnumInfo(e) } -> std::same_as<const KEnumInfo&>;
};

template <KNamedEnum E>
const KEnumInfo& EnumInfoOf() {
    return EnumInfo(E{});
}

template <KNamedEnum E>
std::string EnumToString(E value) {
    return EnumInfo(E{}).NameOf(static_cast<int32_t>(value));
}

template <KNamedEnum E>
std::optional<E> EnumParse(std::string_view name) {
    if (auto v = EnumInfo(E{}).ValueOf(name)) return static_cast<E>(*v);
    return std::nullopt;
}

}  // namespace K7v
