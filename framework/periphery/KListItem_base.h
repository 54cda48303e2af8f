// The base of one row of a scrolled list (rank rows and the like). It is an entity like the
// framework's other scene things and adds nothing of its own; rows derive from it so that lists
// can find them by their base.
#pragma once

#include "framework/periphery/KObject.h"

namespace K7v {

class KListItem_base : public KObject {};

}  // namespace K7v
