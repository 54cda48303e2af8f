// The names of a type as the framework writes them (namespace-qualified with dots, and short),
// from a small table each type registers itself in: C++ has no reflection to ask the type.
//
//   K7V_TYPE_NAME(K7v::KWindowManager, "K7v.KWindowManager")   // at global scope
#pragma once

#include <string_view>

namespace K7v {

// Left undefined: a type used by name without a registration fails to compile.
template <class T>
struct KTypeName;

namespace detail {
constexpr std::string_view ShortTypeName(std::string_view qualified) {
    const size_t dot = qualified.rfind('.');
    return dot == std::string_view::npos ? qualified : qualified.substr(dot + 1);
}
}  // namespace detail

}  // namespace K7v

#define K7V_TYPE_NAME(Type, Qualified)                                                      \
    template <>                                                                             \
    struct K7v::KTypeName<Type> {                                                           \
        static constexpr std::string_view FullName = Qualified;                             \
        static constexpr std::string_view Name = ::K7v::detail::ShortTypeName(Qualified);   \
    }
