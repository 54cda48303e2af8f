// The board's backing hugs the cards: it wraps the cards on the board with an even margin, and
// the instruction line rides just above it, so a 3 x 3 board does not float in a backing made
// for the widest board. It fits again only in frames after something was placed.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
}

namespace K7v::Yolkara {

class YkBoardBacking : public engine::Component {
public:
    // Set in the scene: the grid whose active children are the cards, the backing, and what sits
    // above the backing (the instruction bar and its line). All are siblings, anchored at their
    // parent's centre.
    engine::Ref<engine::RectTransform> Grid;
    engine::Ref<engine::RectTransform> Backing;
    std::vector<engine::Ref<engine::RectTransform>> Above;
    float Margin = 40.0f;  // reference pixels between the cards and the backing's edge
    float Gap = 14.0f;     // between the backing's top and what sits above it

protected:
    void LateUpdate() override;

private:
    uint64_t _fittedVersion = 0;
    const engine::RectTransform* _fittedGrid = nullptr;
    const engine::RectTransform* _fittedBacking = nullptr;
};

}  // namespace K7v::Yolkara
