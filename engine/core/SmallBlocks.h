// Small blocks of memory kept by size for reuse: what is made and dropped at every use (a
// routine's frame, a scheduled event) costs an allocation only until enough have been made.
// Per thread; blocks up to MaxSize bytes are kept, in steps of Grain bytes.
#pragma once

#include <cstddef>
#include <new>

namespace engine::SmallBlocks {

inline constexpr std::size_t Grain = 64;
inline constexpr std::size_t MaxSize = 2048;

void* Take(std::size_t size);
void Give(void* block, std::size_t size) noexcept;

// An allocator over the kept blocks, for std::allocate_shared and the like.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}  // NOLINT: rebinding is implicit
    T* allocate(std::size_t n) { return static_cast<T*>(Take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { Give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine::SmallBlocks
