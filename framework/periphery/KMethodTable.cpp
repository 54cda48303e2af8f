// Method look-up by name through a class's table and its bases'.
#include "framework/periphery/KMethodTable.h"

namespace K7v {

void KMethodTable::EnsureFilled() const {
    if (_filled) return;
    // Set before the filler runs, so a look-up made from inside it returns here instead of filling
    // again.
    _filled = true;
    if (_fill) _fill(const_cast<KMethodTable&>(*this));
}

const KMethodInfo* KMethodTable::FindUncached(std::string_view name) const {
    EnsureFilled();
    if (auto it = _own.find(name); it != _own.end()) return &it->second;
    return _base ? _base->FindUncached(name) : nullptr;
}

const KMethodInfo* KMethodTable::Find(std::string_view name) const {
    if (auto it = _resolved.find(name); it != _resolved.end()) return it->second;
    const KMethodInfo* found = FindUncached(name);
    // The remembered pointers stay good because a std::map does not move its entries when more are
    // added.
    if (found) _resolved.emplace(std::string(name), found);
    return found;
}

}  // namespace K7v
