// The framework's event bus: handlers registered under event names, globally or per target
// object, called when some code fires the name with arguments of exactly their argument list.
//
// A handler is an immutable list of callbacks of one argument list; registering or removing
// makes a new list and swaps it into the table. A firing holds on to the list it looked up, so
// callbacks that register or unregister while it runs change only later firings, and firing
// itself allocates nothing (but the std::string a text literal or pointer becomes).
//
// Argument lists are compared as C++ types without references and const, with one reading for
// text: a literal, a character pointer or array, a std::string_view and a std::string all are
// std::string, on the firing side and on the handler side alike. A firing whose arguments are
// pointers (raw or shared) to mutable objects also reaches handlers that take pointers to const.
// Anything else of another list is skipped; in debug builds the first such firing of a name is
// logged, since a silently skipped handler is otherwise hard to find.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "framework/runtime/KScheduler.h"

namespace K7v {

// Raised to the registering code when a name already holds handlers of another argument list.
class KEventHandlerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Names one registration, for UnregisterEvent (callbacks themselves cannot be compared in C++).
struct KEventHandle {
    uint64_t Value = 0;
    explicit operator bool() const { return Value != 0; }
    bool operator==(const KEventHandle&) const = default;
};

namespace detail {

template <class... Args>
struct KSignature {};

// Character pointers and views: text that travels through the bus as a std::string.
template <class T>
inline constexpr bool KIsText =
    std::is_same_v<std::decay_t<T>, const char*> || std::is_same_v<std::decay_t<T>, char*> ||
    std::is_same_v<std::decay_t<T>, std::string_view>;

// The type an argument or a handler's parameter is matched as.
template <class T>
using KEventArg = std::conditional_t<KIsText<T>, std::string, std::decay_t<T>>;

// A fired argument as the bus passes it on: text as a std::string (a null pointer as empty
// text), anything else as it is.
template <class T>
decltype(auto) ToEventArg(T&& value) {
    if constexpr (!KIsText<T>)
        return std::forward<T>(value);
    else if constexpr (std::is_same_v<std::decay_t<T>, std::string_view>)
        return std::string(value);
    else if constexpr (std::is_array_v<std::remove_cvref_t<T>>)
        return std::string(std::begin(value), std::find(std::begin(value), std::end(value), '\0'));
    else
        return value ? std::string(value) : std::string();
}

// The stored text handed to a handler parameter of type P.
template <class P, class S>
decltype(auto) FromEventArg(S& stored) {
    using D = std::decay_t<P>;
    if constexpr (std::is_same_v<D, const char*>)
        return stored.c_str();
    else if constexpr (std::is_same_v<D, char*>)
        return stored.data();
    else if constexpr (std::is_same_v<D, std::string_view>)
        return std::string_view(stored);
    else
        return std::move(stored);
}

// A pointer to a mutable object seen as a pointer to const, the one conversion a firing gets.
template <class T>
struct KConstViewOf {
    using Type = T;
};
template <class T>
struct KConstViewOf<std::shared_ptr<T>> {
    using Type = std::shared_ptr<const T>;
};
template <class T>
struct KConstViewOf<T*> {
    using Type = const T*;
};
template <class T>
using KConstView = typename KConstViewOf<T>::Type;
template <class... Args>
inline constexpr bool KHasConstView = (!std::is_same_v<Args, KConstView<Args>> || ...);

// The argument list of a callback: its parameter types as the bus matches them.
template <class F>
struct KCallableTraits : KCallableTraits<decltype(&F::operator())> {};
template <class R, class... A>
struct KCallableTraits<R(A...)> {
    using Function = std::function<void(KEventArg<A>...)>;
    using Signature = KSignature<KEventArg<A>...>;
    static constexpr size_t Arity = sizeof...(A);

    template <class H>
    static Function Wrap(H&& handler) {
        if constexpr ((KIsText<A> || ...))
            return Function([handler = std::forward<H>(handler)](KEventArg<A>... args) mutable {
                std::invoke(handler, FromEventArg<A>(args)...);
            });
        else
            return Function(std::forward<H>(handler));
    }
};
template <class R, class... A>
struct KCallableTraits<R (*)(A...)> : KCallableTraits<R(A...)> {};
template <class C, class R, class... A>
struct KCallableTraits<R (C::*)(A...)> : KCallableTraits<R(A...)> {};
template <class C, class R, class... A>
struct KCallableTraits<R (C::*)(A...) const> : KCallableTraits<R(A...)> {};
template <class R, class... A>
struct KCallableTraits<std::function<R(A...)>> : KCallableTraits<R(A...)> {};

}  // namespace detail

class KEventDelegate {
public:
    size_t Count() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }
    std::type_index Signature() const { return _signature; }
    template <class... Args>
    bool Accepts() const {
        return _signature == std::type_index(typeid(detail::KSignature<Args...>));
    }

    // Calls every callback in registration order when the argument list matches, or matches
    // once pointers to mutable objects are read as pointers to const; returns whether it did.
    template <class... Args>
    bool Invoke(const Args&... args) const {
        if (Accepts<Args...>()) {
            InvokeExactly<Args...>(args...);
            return true;
        }
        if constexpr (detail::KHasConstView<Args...>) {
            if (Accepts<detail::KConstView<Args>...>()) {
                InvokeExactly<detail::KConstView<Args>...>(detail::KConstView<Args>(args)...);
                return true;
            }
        }
        return false;
    }

private:
    friend class KEventHandler;

    struct Callable {
        virtual ~Callable() = default;
    };
    template <class... Args>
    struct Typed final : Callable {
        explicit Typed(std::function<void(Args...)> f) : Function(std::move(f)) {}
        std::function<void(Args...)> Function;
    };
    struct Entry {
        uint64_t Id = 0;
        std::shared_ptr<const Callable> Callback;
    };

    template <class... Args>
    void InvokeExactly(const Args&... args) const {
        for (const Entry& entry : _entries) static_cast<const Typed<Args...>&>(*entry.Callback).Function(args...);
    }

    std::type_index _signature = std::type_index(typeid(void));
    std::vector<Entry> _entries;
};

using KEventDelegatePtr = std::shared_ptr<const KEventDelegate>;

class KEventHandler {
public:
    static constexpr size_t MaxArguments = 6;
    // Entries by name; an emptied entry holds null.
    using Table = std::map<std::string, KEventDelegatePtr, std::less<>>;

    // ---- registering ----
    template <class F>
    static KEventHandle RegisterEvent(std::string_view eventName, F&& handler) {
        return Combine(GlobalTable(), eventName, MakeEntry(std::forward<F>(handler)));
    }
    template <class F>
    static KEventHandle RegisterEvent(const engine::Object* obj, std::string_view eventName, F&& handler) {
        if (!obj) {
            LogNullTarget("RegisterEvent");
            return {};
        }
        return Combine(ObjectTable(obj->InstanceId(), true), eventName, MakeEntry(std::forward<F>(handler)));
    }

    // Takes that registration out of the name's entry; the entry stays, possibly emptied.
    static void UnregisterEvent(std::string_view eventName, KEventHandle handle);
    static void UnregisterEvent(const engine::Object* obj, std::string_view eventName, KEventHandle handle);
    // Removes the name's whole entry.
    static void UnregisterEvent(std::string_view eventName);
    static void UnregisterEvent(const engine::Object* obj, std::string_view eventName);

    // ---- firing ----
    template <class... Args>
    static void ExecuteEvent(std::string_view eventName, Args&&... args) {
        static_assert(sizeof...(Args) <= MaxArguments, "an event carries at most six arguments");
        const KEventDelegatePtr handler = GetDelegate(eventName);
        if (handler) Fire(*handler, eventName, detail::ToEventArg(std::forward<Args>(args))...);
    }
    template <class... Args>
    static void ExecuteEvent(const engine::Object* obj, std::string_view eventName, Args&&... args) {
        static_assert(sizeof...(Args) <= MaxArguments, "an event carries at most six arguments");
        if (!obj) return;
        ExecuteOnTarget(obj->InstanceId(), eventName, detail::ToEventArg(std::forward<Args>(args))...);
    }
    template <class... Args>
    static void ExecuteNetworkEvent(std::string_view eventName, Args&&... args) {
        ExecuteEvent(eventName, std::forward<Args>(args)...);
    }
    template <class... Args>
    static void ExecuteNetworkEvent(const engine::Object* obj, std::string_view eventName, Args&&... args) {
        ExecuteEvent(obj, eventName, std::forward<Args>(args)...);
    }

    // Fires at the scheduler's next frame step with the arguments captured now (text copied, so
    // the caller's buffer may go); the handlers are looked up then.
    template <class... Args>
    static void ExecuteDelayedEvent(std::string_view eventName, Args&&... args) {
        static_assert(sizeof...(Args) <= MaxArguments, "an event carries at most six arguments");
        KScheduler::Instance().Schedule(
            0.0f,
            [name = std::string(eventName),
             captured = std::make_tuple(detail::KEventArg<Args>(detail::ToEventArg(std::forward<Args>(args)))...)] {
                std::apply([&name](const auto&... a) { ExecuteEvent(name, a...); }, captured);
            });
    }
    // The target is remembered by identity, so a target destroyed in between is no danger.
    template <class... Args>
    static void ExecuteDelayedEvent(const engine::Object* obj, std::string_view eventName, Args&&... args) {
        static_assert(sizeof...(Args) <= MaxArguments, "an event carries at most six arguments");
        const int64_t target = obj ? obj->InstanceId() : 0;
        KScheduler::Instance().Schedule(
            0.0f,
            [target, name = std::string(eventName),
             captured = std::make_tuple(detail::KEventArg<Args>(detail::ToEventArg(std::forward<Args>(args)))...)] {
                if (target == 0) return;
                std::apply([&](const auto&... a) { ExecuteOnTarget(target, name, a...); }, captured);
            });
    }

    // The name's handler, or null for an unknown name or an emptied entry.
    static KEventDelegatePtr GetDelegate(std::string_view eventName);
    static KEventDelegatePtr GetDelegate(const engine::Object* obj, std::string_view eventName);

    // Drops every per-object table (the global one stays), then fires "OnEventHandlerClear".
    static void ClearTable();
    // Empties both tables and forgets which names were reported, as at start-up.
    static void ResetTables();

#ifdef NDEBUG
    static constexpr bool ReportMismatchesByDefault = false;
#else
    static constexpr bool ReportMismatchesByDefault = true;
#endif
    // Whether a firing that skips the handlers of a name for their argument list logs a warning
    // (once per name).
    static void SetReportMismatches(bool report) {
        s_reportMismatches = report;
    }
    static bool ReportMismatches() {
        return s_reportMismatches;
    }

private:
    struct NewEntry {
        std::type_index Signature;
        std::shared_ptr<const KEventDelegate::Callable> Callback;
    };

    template <class F>
    static NewEntry MakeEntry(F&& handler) {
        using Traits = detail::KCallableTraits<std::remove_cvref_t<F>>;
        static_assert(Traits::Arity <= MaxArguments, "a handler takes at most six arguments");
        return MakeTyped(Traits::Wrap(std::forward<F>(handler)));
    }
    template <class... Args>
    static NewEntry MakeTyped(std::function<void(Args...)> function) {
        return NewEntry{std::type_index(typeid(detail::KSignature<Args...>)),
                        std::make_shared<const KEventDelegate::Typed<Args...>>(std::move(function))};
    }

    // Arguments already read as the bus matches them.
    template <class... Args>
    static void ExecuteOnTarget(int64_t target, std::string_view eventName, const Args&... args) {
        const KEventDelegatePtr handler = FindOnTarget(target, eventName);
        if (handler) Fire(*handler, eventName, args...);
    }
    template <class... Args>
    static void Fire(const KEventDelegate& handler, std::string_view eventName, const Args&... args) {
        if (!handler.Invoke(args...) && s_reportMismatches && !handler.Empty())
            ReportMismatch(eventName, std::type_index(typeid(detail::KSignature<Args...>)), handler.Signature());
    }
    static void ReportMismatch(std::string_view eventName, std::type_index fired, std::type_index taken);

    static KEventHandle Combine(Table& table, std::string_view eventName, NewEntry entry);
    static void RemoveFrom(Table& table, std::string_view eventName, KEventHandle handle);
    static Table& GlobalTable();
    // The target's table; created when `create` is set, else null when it has none.
    static Table* ObjectTablePtr(int64_t target, bool create);
    static Table& ObjectTable(int64_t target, bool create) {
        return *ObjectTablePtr(target, create);
    }
    static KEventDelegatePtr FindOnTarget(int64_t target, std::string_view eventName);
    static void LogNullTarget(std::string_view operation);

    static inline bool s_reportMismatches = ReportMismatchesByDefault;
};

}  // namespace K7v
