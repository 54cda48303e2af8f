// Calls by name for framework entities: each class that wants its methods callable by name
// lists them once in a table that also knows its base class's table, since C++ cannot look
// methods up by itself.
//
//   class KMyWindow : public KWindow_base {
//       void OnClick_Close();
//       K7V_METHOD_TABLE(KMyWindow, KWindow_base) { methods.Add("OnClick_Close", &KMyWindow::OnClick_Close); }
//   };
#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace K7v {

class KObject;

// Raised to the caller of a method by name whose arguments do not fit the method.
class KMethodInvokeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct KMethodInfo {
    std::string Name;
    size_t ParameterCount = 0;
    // The method's result, or an empty value for a method without one.
    std::function<std::any(KObject& self, const std::vector<std::any>& argus)> Invoke;
};

class KMethodTable {
public:
    using Filler = std::function<void(KMethodTable&)>;

    KMethodTable(const KMethodTable* base, Filler fill) : _base(base), _fill(std::move(fill)) {}
    KMethodTable(const KMethodTable&) = delete;
    KMethodTable& operator=(const KMethodTable&) = delete;

    template <class D, class R, class... Args>
    void Add(std::string name, R (D::*method)(Args...)) {
        AddInfo(Make<D, R, Args...>(std::move(name), [method](D& d, auto&&... a) -> R {
            return (d.*method)(std::forward<decltype(a)>(a)...);
        }));
    }
    template <class D, class R, class... Args>
    void Add(std::string name, R (D::*method)(Args...) const) {
        AddInfo(Make<D, R, Args...>(std::move(name), [method](D& d, auto&&... a) -> R {
            return (d.*method)(std::forward<decltype(a)>(a)...);
        }));
    }

    // The method of this class or of the nearest base class that has one. A hit is remembered;
    // a miss is looked up again next time.
    const KMethodInfo* Find(std::string_view name) const;

private:
    void AddInfo(KMethodInfo info) { _own.insert_or_assign(info.Name, std::move(info)); }
    const KMethodInfo* FindUncached(std::string_view name) const;

    template <class D, class R, class... Args, class Call>
    static KMethodInfo Make(std::string name, Call call) {
        KMethodInfo info;
        info.Name = name;
        info.ParameterCount = sizeof...(Args);
        info.Invoke = [call, name](KObject& self, const std::vector<std::any>& argus) -> std::any {
            if (argus.size() != sizeof...(Args))
                throw KMethodInvokeError("Parameter count mismatch calling " + name + ": " +
                                         std::to_string(sizeof...(Args)) + " expected, " +
                                         std::to_string(argus.size()) + " given.");
            D* target = dynamic_cast<D*>(&self);
            if (!target) throw KMethodInvokeError("Object does not match target type of " + name + ".");
            return CallWith<D, R, Args...>(*target, call, argus, name, std::index_sequence_for<Args...>{});
        };
        return info;
    }

    template <class D, class R, class... Args, class Call, size_t... I>
    static std::any CallWith(D& target, const Call& call, const std::vector<std::any>& argus, const std::string& name,
                             std::index_sequence<I...>) {
        try {
            if constexpr (std::is_void_v<R>) {
                call(target, std::any_cast<std::decay_t<Args>>(argus[I])...);
                return {};
            } else {
                return std::any(call(target, std::any_cast<std::decay_t<Args>>(argus[I])...));
            }
        } catch (const std::bad_any_cast&) {
            throw KMethodInvokeError("An argument of " + name + " has the wrong type.");
        }
    }

    void EnsureFilled() const;

    const KMethodTable* _base;
    Filler _fill;
    mutable bool _filled = false;
    mutable std::map<std::string, KMethodInfo, std::less<>> _own;
    mutable std::map<std::string, const KMethodInfo*, std::less<>> _resolved;
};

}  // namespace K7v

// Inside a class derived from KObject: declares its method table (chained to Base's) and opens
// the function that fills it; write the body right after. Leaves the class at private access.
#define K7V_METHOD_TABLE(Class, Base)                                                                            \
public:                                                                                                          \
    static ::K7v::KMethodTable& MethodTable() {                                                                  \
        static ::K7v::KMethodTable table(&Base::MethodTable(),                                                   \
                                         [](::K7v::KMethodTable& methods) { Class::RegisterMethods(methods); }); \
        return table;                                                                                            \
    }                                                                                                            \
    const ::K7v::KMethodTable& ClassMethods() const override {                                                   \
        return MethodTable();                                                                                    \
    }                                                                                                            \
                                                                                                                 \
private:                                                                                                         \
    static void RegisterMethods([[maybe_unused]] ::K7v::KMethodTable& methods)
