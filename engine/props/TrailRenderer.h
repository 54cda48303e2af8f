// A trail behind a moving prop: while emitting, the object's path is kept for `Time` seconds
// and drawn as a band of `Width` world units fading from StartColor to EndColor.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/props/PropRenderer.h"

namespace engine {

class TrailRenderer : public PropRenderer {
public:
    float Time = 0.5f;
    float Width = 0.1f;
    float MinVertexDistance = 0.05f;
    Color StartColor = Color::White();
    Color EndColor = Color::Clear();
    TexturePtr Texture;

    // A trail that stops emitting keeps fading out what it has.
    bool Emitting() const { return _emitting; }
    void SetEmitting(bool emitting) { _emitting = emitting; }
    void Clear() { _points.clear(); }
    int32_t PointCount() const { return static_cast<int32_t>(_points.size()); }

    void Advance(float deltaTime) override;
    void CollectQuads(const Camera& camera, std::vector<PropQuad>& out) const override;
    size_t QuadRoom() const override { return MaxPoints; }
    void CollectTextures(std::vector<TexturePtr>& out) const override {
        if (Texture) out.push_back(Texture);
    }

protected:
    void OnEnable() override;

private:
    struct Point {
        Vector3 Position;
        float Age;
    };
    static constexpr size_t MaxPoints = 128;

    std::vector<Point> _points;  // oldest first
    bool _emitting = true;
};

}  // namespace engine
