// A UI picture: a sprite (or a plain colour without one), drawn whole, nine-sliced for frames
// with rounded corners, or filled in part horizontally, vertically or radially.
#pragma once

#include <cstdint>

#include "engine/core/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    enum class eType : int32_t { Simple = 0, Sliced = 1, Filled = 3 };
    enum class eFillMethod : int32_t { Horizontal = 0, Vertical = 1, Radial360 = 4 };
    // Horizontal: Left, Right. Vertical: Bottom, Top. Radial360: Bottom, Right, Top, Left.
    enum class eOrigin : int32_t { Left = 0, Right = 1, Bottom = 2, Top = 3 };

    const SpritePtr& GetSprite() const { return _sprite; }
    void SetSprite(SpritePtr sprite) { _sprite = std::move(sprite); }
    eType Type() const { return _type; }
    void SetType(eType type) { _type = type; }
    eFillMethod FillMethod() const { return _fillMethod; }
    void SetFillMethod(eFillMethod method) { _fillMethod = method; }
    eOrigin FillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(eOrigin origin) { _fillOrigin = origin; }
    bool FillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool clockwise) { _fillClockwise = clockwise; }
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount) { _fillAmount = Mathf::Clamp01(amount); }

    void Draw(DrawContext& context) override;
    void Prepare(DrawContext& context, std::vector<TexturePtr>& pictures) override;

private:
    Rect SpriteUv() const;
    void DrawSliced(DrawContext& context, Rect rect, engine::Color color);
    void DrawFilled(DrawContext& context, Rect rect, engine::Color color);
    void DrawRadial(DrawContext& context, Rect rect, engine::Color color);

    SpritePtr _sprite;
    eType _type = eType::Simple;
    eFillMethod _fillMethod = eFillMethod::Radial360;
    eOrigin _fillOrigin = eOrigin::Bottom;
    bool _fillClockwise = true;
    float _fillAmount = 1.0f;
};

}  // namespace engine
