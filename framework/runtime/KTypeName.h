// Type names for code that keys things by class name (C++ has no reflection): a class gets its
// names by one K7V_TYPE_NAME line after its definition, at global scope.
//
//   K7V_TYPE_NAME(K7v::Yolkara::YkScene_Lobby, "K7v.Yolkara.YkScene_Lobby")
//   KTypeName<K7v::Yolkara::YkScene_Lobby>::Name   == "YkScene_Lobby"
//   KTypeName<K7v::Yolkara::YkScene_Lobby>::FullName == "K7v.Yolkara.YkScene_Lobby"
#pragma once

#include <string_view>

namespace K7v {

template <class T>
struct KTypeName;

namespace detail {
// The part after the last '.', as a type's short name.
constexpr std::string_view ShortTypeName(std::string_view fullName) {
    const size_t dot = fullName.rfind('.');
    return dot == std::string_view::npos ? fullName : fullName.substr(dot + 1);
}
}  // namespace detail

template <class T>
concept KNamedType = requires {
    { KTypeName<T>::Name } -> std::convertible_to<std::string_view>;
};

}  // namespace K7v

#define K7V_TYPE_NAME(Type, FullNameText)                                                    \
    template <>                                                                              \
    struct K7v::KTypeName<Type> {                                                            \
        [[maybe_unused]] static constexpr std::string_view FullName = FullNameText;          \
        static constexpr std::string_view Name = ::K7v::detail::ShortTypeName(FullNameText); \
    };
