// Counts heap allocations of the whole program: the C allocator's entry points (malloc, calloc,
// realloc, the aligned forms) are replaced, so what SDL, the font code and the C++ library
// allocate is seen alike; `operator new` is replaced too so its share can be told apart.
// Include it in exactly one source file of a benchmark program (glibc only: the replacements
// forward to glibc's own allocator under its internal names).
#pragma once

// GCC sees malloc inside these replacements and free inside their partners and takes them for a
// mismatch; they are a matched pair by construction.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace ykbench {
inline std::atomic<long long> g_allocations{0};
inline std::atomic<long long> g_newAllocations{0};
// Every allocation, C and C++.
inline long long Allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}
// Those made through operator new alone.
inline long long NewAllocations() {
    return g_newAllocations.load(std::memory_order_relaxed);
}
// Called on every counted allocation when set (AllocStacks.h records call stacks through it).
inline void (*g_onAllocation)() = nullptr;
inline void Count() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_onAllocation) g_onAllocation();
}
}  // namespace ykbench

extern "C" {
void* malloc(std::size_t size) noexcept {
    ykbench::Count();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    ykbench::Count();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
    // A realloc that only frees is no allocation.
    if (size != 0 || !p) ykbench::Count();
    return __libc_realloc(p, size);
}
void free(void* p) noexcept {
    __libc_free(p);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    ykbench::Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    ykbench::Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
    ykbench::Count();
    void* p = __libc_memalign(alignment, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}

// operator new goes straight to glibc so that it is counted once, here.
void* operator new(std::size_t size) {
    ykbench::g_newAllocations.fetch_add(1, std::memory_order_relaxed);
    ykbench::Count();
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ykbench::g_newAllocations.fetch_add(1, std::memory_order_relaxed);
    ykbench::Count();
    return __libc_malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete[](void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    __libc_free(p);
}
