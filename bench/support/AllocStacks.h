// Where the counted allocations come from: while recording, every allocation's call stack is
// kept (in fixed storage, so recording allocates nothing itself) and the most frequent stacks
// are printed as "module+offset" lines, ready for `addr2line -f -i -C -e MODULE OFFSET...`.
// Include it after AllocCounter.h in the one source file of a benchmark program that includes it.
#pragma once

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>

namespace ykbench {

namespace stacks {
constexpr int Depth = 24;
constexpr int Slots = 4096;
struct Entry {
    uint64_t Hash = 0;
    int Frames = 0;
    void* Pc[Depth] = {};
    long long Count = 0;
};
inline Entry g_table[Slots];
inline std::atomic<bool> g_recording{false};
inline thread_local bool t_inside = false;
inline long long g_dropped = 0;

inline void Record() {
    if (!g_recording.load(std::memory_order_relaxed) || t_inside) return;
    t_inside = true;
    void* pc[Depth];
    const int n = backtrace(pc, Depth);
    uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < n; ++i) hash = (hash ^ reinterpret_cast<uintptr_t>(pc[i])) * 1099511628211ull;
    for (int probe = 0; probe < Slots; ++probe) {
        Entry& e = g_table[(hash + static_cast<uint64_t>(probe)) % Slots];
        if (e.Count == 0) {
            e.Hash = hash;
            e.Frames = n;
            std::copy(pc, pc + n, e.Pc);
        }
        if (e.Hash == hash) {
            ++e.Count;
            t_inside = false;
            return;
        }
    }
    ++g_dropped;
    t_inside = false;
}
}  // namespace stacks

// Starts or stops recording; the first call also loads what backtrace needs, outside the count.
inline void RecordStacks(bool on) {
    if (on) {
        void* warm[2];
        stacks::t_inside = true;
        backtrace(warm, 2);
        stacks::t_inside = false;
    }
    g_onAllocation = &stacks::Record;
    stacks::g_recording.store(on, std::memory_order_relaxed);
}

// Prints the `top` most frequent stacks to stderr, each frame as module and offset.
inline void PrintStacks(int top) {
    RecordStacks(false);
    static stacks::Entry* order[stacks::Slots];
    int used = 0;
    for (stacks::Entry& e : stacks::g_table)
        if (e.Count > 0) order[used++] = &e;
    std::sort(order, order + used, [](const stacks::Entry* a, const stacks::Entry* b) { return a->Count > b->Count; });
    std::fprintf(stderr, "allocation stacks: %d distinct, %lld not kept\n", used, stacks::g_dropped);
    for (int i = 0; i < std::min(top, used); ++i) {
        std::fprintf(stderr, "== %lld allocations\n", order[i]->Count);
        for (int f = 0; f < order[i]->Frames; ++f) {
            Dl_info info{};
            if (dladdr(order[i]->Pc[f], &info) && info.dli_fname)
                std::fprintf(stderr, "  %s+%#lx\n", info.dli_fname,
                             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(order[i]->Pc[f]) -
                                                        reinterpret_cast<uintptr_t>(info.dli_fbase) - 1));
            else
                std::fprintf(stderr, "  ?+%p\n", order[i]->Pc[f]);
        }
    }
}

}  // namespace ykbench
