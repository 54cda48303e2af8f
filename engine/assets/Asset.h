// A loaded asset of any kind (texture, sprite, audio clip, template, text asset) behind one
// type-erased shared pointer, so the resource folders and the catalogue can hand out whatever
// an address holds and callers can ask for the exact type they expect.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace engine {

class AnyAsset {
public:
    AnyAsset() = default;
    template <class T>
    static AnyAsset From(std::shared_ptr<T> asset) {
        AnyAsset a;
        if (!asset) return a;
        a._type = std::type_index(typeid(std::remove_cv_t<T>));
        a._ptr = std::const_pointer_cast<std::remove_cv_t<T>>(std::move(asset));
        return a;
    }

    explicit operator bool() const { return _ptr != nullptr; }
    bool IsNull() const { return _ptr == nullptr; }
    std::type_index Type() const { return _type; }
    template <class T>
    bool Is() const {
        return _ptr && _type == std::type_index(typeid(std::remove_cv_t<T>));
    }
    // The asset as T, or null when it is empty or of another type.
    template <class T>
    std::shared_ptr<T> As() const {
        return Is<T>() ? std::static_pointer_cast<T>(_ptr) : nullptr;
    }
    // How many holders share the asset (the stores use it to find unused ones).
    long UseCount() const { return _ptr.use_count(); }
    const void* Raw() const { return _ptr.get(); }

private:
    std::shared_ptr<void> _ptr;
    std::type_index _type = std::type_index(typeid(void));
};

}  // namespace engine
