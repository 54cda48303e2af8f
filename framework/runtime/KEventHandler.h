// The framework's event bus: handlers registered under event names, globally or per target
// object, called when some code fires the name with arguments of exactly their argument list.
//
// A handler is an immutable list of callbacks of one argument list; registering or removing
// makes a new list and swaps it into the table. A firing holds on to the list it looked up, so
// callbacks that register or unregister while it runs change only later firings, and firing
// itself allocates nothing.
#pragma once

#include <cstdint>
#include <functional>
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

// The argument list of a callback: its parameter types without references or const, which is
// what firing code's arguments are matched against.
template <class F>
struct KCallableTraits : KCallableTraits<decltype(&F::operator())> {};
template <class R, class... A>
struct KCallableTraits<R(A...)> {
    using Function = std::function<void(std::decay_t<A>...)>;
    using Signature = KSignature<std::decay_t<A>...>;
    static constexpr size_t Arity = sizeof...(A);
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

    // Calls every callback in registration order when the argument list matches; else nothing.
    template <class... Args>
    void Invoke(const Args&... args) const {
        if (!Accepts<Args...>()) return;
        for (const Entry& entry : _entries) static_cast<const Typed<Args...>&>(*entry.Callback).Function(args...);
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
        if (handler) handler->Invoke<std::decay_t<Args>...>(args...);
    }
    template <class... Args>
    static void ExecuteEvent(const engine::Object* obj, std::string_view eventName, Args&&... args) {
        static_assert(sizeof...(Args) <= MaxArguments, "an event carries at most six arguments");
        if (!obj) return;
        ExecuteOnTarget(obj->InstanceId(), eventName, args...);
    }
    template <class... Args>
    static void ExecuteNetworkEvent(std::string_view eventName, Args&&... args) {
        ExecuteEvent(eventName, std::forward<Args>(args)...);
    }
    template <class... Args>
    static void ExecuteNetworkEvent(const engine::Object* obj, std::string_view eventName, Args&&... args) {
        ExecuteEvent(obj, eventName, std::forward<Args>(args)...);
    }

    // Fires at the scheduler's next frame step with the arguments captured now; the handlers
    // are looked up then.
    template <class... Args>
    static void ExecuteDelayedEvent(std::string_view eventName, Args&&... args) {
        static_assert(sizeof...(Args) <= MaxArguments, "an event carries at most six arguments");
        KScheduler::Instance().Schedule(
            0.0f, [name = std::string(eventName),
                   captured = std::make_tuple(std::decay_t<Args>(std::forward<Args>(args))...)] {
                std::apply([&name](const auto&... a) { ExecuteEvent(name, a...); }, captured);
            });
    }
    // The target is remembered by identity, so a target destroyed in between is no danger.
    template <class... Args>
    static void ExecuteDelayedEvent(const engine::Object* obj, std::string_view eventName, Args&&... args) {
        static_assert(sizeof...(Args) <= MaxArguments, "an event carries at most six arguments");
        const int64_t target = obj ? obj->InstanceId() : 0;
        KScheduler::Instance().Schedule(
            0.0f, [target, name = std::string(eventName),
                   captured = std::make_tuple(std::decay_t<Args>(std::forward<Args>(args))...)] {
                if (target == 0) return;
                std::apply([&](const auto&... a) { ExecuteOnTarget(target, name, a...); }, captured);
            });
    }

    // The name's handler, or null for an unknown name or an emptied entry.
    static KEventDelegatePtr GetDelegate(std::string_view eventName);
    static KEventDelegatePtr GetDelegate(const engine::Object* obj, std::string_view eventName);

    // Drops every per-object table (the global one stays), then fires "OnEventHandlerClear".
    static void ClearTable();

private:
    struct NewEntry {
        std::type_index Signature;
        std::shared_ptr<const KEventDelegate::Callable> Callback;
    };

    template <class F>
    static NewEntry MakeEntry(F&& handler) {
        using Traits = detail::KCallableTraits<std::remove_cvref_t<F>>;
        static_assert(Traits::Arity <= MaxArguments, "a handler takes at most six arguments");
        return MakeTyped(typename Traits::Function(std::forward<F>(handler)));
    }
    template <class... Args>
    static NewEntry MakeTyped(std::function<void(Args...)> function) {
        return NewEntry{std::type_index(typeid(detail::KSignature<Args...>)),
                        std::make_shared<const KEventDelegate::Typed<Args...>>(std::move(function))};
    }

    template <class... Args>
    static void ExecuteOnTarget(int64_t target, std::string_view eventName, const Args&... args) {
        const KEventDelegatePtr handler = FindOnTarget(target, eventName);
        if (handler) handler->Invoke<std::decay_t<Args>...>(args...);
    }

    static KEventHandle Combine(Table& table, std::string_view eventName, NewEntry entry);
    static void RemoveFrom(Table& table, std::string_view eventName, KEventHandle handle);
    static Table& GlobalTable();
    // The target's table; created when `create` is set, else null when it has none.
    static Table* ObjectTablePtr(int64_t target, bool create);
    static Table& ObjectTable(int64_t target, bool create) { return *ObjectTablePtr(target, create); }
    static KEventDelegatePtr FindOnTarget(int64_t target, std::string_view eventName);
    static void LogNullTarget(std::string_view operation);
};

}  // namespace K7v
