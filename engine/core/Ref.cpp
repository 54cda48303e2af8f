// The slot registry behind Ref<T>.
#include "engine/core/Ref.h"

#include <algorithm>
#include <functional>

#include "engine/core/ProcessReset.h"

namespace engine {
namespace detail {

// Gives each object a slot index plus the generation the slot has at that moment, and a reference
// counts as alive only while both still match. Release bumps the generation and puts the index on
// the free list that Acquire draws from first.
std::vector<RefSlot> RefRegistry::s_slots;
std::vector<uint32_t> RefRegistry::s_free;

uint32_t RefRegistry::Acquire(Object* object, uint32_t& generation) {
    uint32_t index;
    if (!s_free.empty()) {
        index = s_free.back();
        s_free.pop_back();
    } else {
        index = static_cast<uint32_t>(s_slots.size());
        s_slots.emplace_back();
    }
    s_slots[index].object = object;
    generation = s_slots[index].generation;
    return index;
}

void RefRegistry::Release(uint32_t index) {
    if (index >= s_slots.size()) return;
    s_slots[index].object = nullptr;
    ++s_slots[index].generation;
    // Generation 0 is skipped on wrap-around, so the 0 held by a cleared Ref matches no slot.
    if (s_slots[index].generation == 0) s_slots[index].generation = 1;
    s_free.push_back(index);
}

// Generations are kept: a Ref left over from before still reads null, whatever takes its slot.
void RefRegistry::Reset() {
    if (LiveCount() != 0) return;
    // Acquire takes from the back, so descending order hands out slot 0 first: {0, 2, 1} becomes
    // {2, 1, 0}.
    std::sort(s_free.begin(), s_free.end(), std::greater<>());
}

static const bool s_resetRegistered = ProcessReset::Register("engine::Ref slots", &RefRegistry::Reset);

}  // namespace detail

static int64_t s_nextInstanceId = 1;

Object::Object() {
    _refIndex = detail::RefRegistry::Acquire(this, _refGeneration);
    _instanceId = s_nextInstanceId++;
}

Object::~Object() {
    InvalidateRefs();
}

void Object::InvalidateRefs() {
    // An owner may call this before the destructor does; a second Release would put the slot on
    // the free list twice and give it to two objects.
    if (_released) return;
    _released = true;
    detail::RefRegistry::Release(_refIndex);
}

}  // namespace engine
