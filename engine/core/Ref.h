// Generation-checked weak references to scene objects and components.
//
// Every engine object takes a slot in one registry; destroying it bumps the slot's generation,
// so a Ref kept anywhere (a field, a queued callback, a tween) reads as null from then on
// instead of dangling. The registry is main-thread only, like the scene itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

namespace detail {
struct RefSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

class RefRegistry {
public:
    static uint32_t Acquire(Object* object, uint32_t& generation);
    static void Release(uint32_t index);
    static bool Alive(uint32_t index, uint32_t generation) {
        return index < s_slots.size() && s_slots[index].generation == generation && s_slots[index].object;
    }
    // Objects alive now: none once every engine and every object outside one has gone.
    static size_t LiveCount() { return s_slots.size() - s_free.size(); }
    // With no object alive, hands slots out again from the first one, as a fresh process does.
    static void Reset();

private:
    static std::vector<RefSlot> s_slots;
    static std::vector<uint32_t> s_free;
};
}  // namespace detail

// Base of everything that lives in a scene and can be referred to weakly.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t RefIndex() const { return _refIndex; }
    uint32_t RefGeneration() const { return _refGeneration; }
    // Unique for the life of the process.
    int64_t InstanceId() const { return _instanceId; }
    bool IsAlive() const { return detail::RefRegistry::Alive(_refIndex, _refGeneration); }

protected:
    // Called by the owner when the object is destroyed, before its memory goes: from here on
    // every Ref to it reads null.
    void InvalidateRefs();

private:
    uint32_t _refIndex = 0;
    uint32_t _refGeneration = 0;
    int64_t _instanceId = 0;
    bool _released = false;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}       // NOLINT: a null Ref reads naturally from nullptr
    Ref(T* ptr) { Reset(ptr); }  // NOLINT: taking a Ref of a live object is implicit
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {  // NOLINT
        Reset(other.Get());
    }

    T* Get() const { return _ptr && detail::RefRegistry::Alive(_index, _generation) ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNull() const { return Get() == nullptr; }
    // True when the Ref was given an object that has since been destroyed.
    bool IsDestroyed() const { return _ptr && !detail::RefRegistry::Alive(_index, _generation); }

    void Reset(T* ptr = nullptr) {
        _ptr = ptr;
        if (ptr) {
            const Object* obj = ptr;
            _index = obj->RefIndex();
            _generation = obj->RefGeneration();
        } else {
            _index = 0;
            _generation = 0;
        }
    }

    template <class U>
    Ref<U> Cast() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    T* _ptr = nullptr;
    uint32_t _index = 0;
    uint32_t _generation = 0;
};

}  // namespace engine
