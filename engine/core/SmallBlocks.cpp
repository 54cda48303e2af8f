// The kept blocks: a free list per size step, per thread.
#include "engine/core/SmallBlocks.h"

#include <array>
#include <vector>

#include "engine/core/ProcessReset.h"

namespace engine::SmallBlocks {

namespace {

constexpr std::size_t Steps = MaxSize / Grain;
constexpr std::size_t KeptPerStep = 64;
// Blocks made at once when a size has none kept: what is made per use tends to be alive a few
// at a time (a match's effects, events and routines), so the next few of them cost nothing when
// they come mid-round.
constexpr std::size_t MadeAtOnce = 8;

// Set when the thread's lists are gone (at its exit): blocks given back after that, by objects
// that outlive them, go straight to the heap.
thread_local bool t_gone = false;

struct Lists {
    std::array<std::vector<void*>, Steps> free;
    // Room for every list at once: the first block given back of a size mid-round must not
    // cost the allocation that keeping it is there to save.
    Lists() {
        for (std::vector<void*>& list : free) list.reserve(KeptPerStep);
    }
    ~Lists() {
        Release();
        t_gone = true;
    }
    void Release() {
        for (std::vector<void*>& list : free) {
            for (void* block : list) ::operator delete(block);
            list.clear();
        }
    }
};

Lists& Kept() {
    thread_local Lists lists;
    return lists;
}

const bool s_resetRegistered = ProcessReset::Register("Small blocks", [] {
    if (!t_gone) Kept().Release();
});

}  // namespace

void* Take(std::size_t size) {
    const std::size_t steps = (size + Grain - 1) / Grain;
    if (steps == 0 || steps > Steps || t_gone) return ::operator new(size);
    std::vector<void*>& list = Kept().free[steps - 1];
    if (list.empty()) {
        for (std::size_t i = 1; i < MadeAtOnce; ++i) list.push_back(::operator new(steps* Grain));
        return ::operator new(steps* Grain);
    }
    void* block = list.back();
    list.pop_back();
    return block;
}

void Give(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t steps = (size + Grain - 1) / Grain;
    if (steps == 0 || steps > Steps || t_gone) {
        ::operator delete(block);
        return;
    }
    std::vector<void*>& list = Kept().free[steps - 1];
    if (list.size() >= KeptPerStep) {
        ::operator delete(block);
        return;
    }
    // Never grows: the room was made with the lists, and the cap above keeps within it.
    list.push_back(block);
}

}  // namespace engine::SmallBlocks
