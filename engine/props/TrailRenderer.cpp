// Trail points and their band.
#include "engine/props/TrailRenderer.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/props/Camera.h"

namespace engine {

// Keeps the object's recent path as ageing points and turns each neighbouring pair into one quad
// of the band. Advance ages the points, drops expired ones from the front and, while emitting,
// adds the current place at the back; CollectQuads only reads the list. Enabling empties it, so no
// band stretches from an earlier place.
void TrailRenderer::OnEnable() {
    PropRenderer::OnEnable();
    _points.reserve(MaxPoints);
    _points.clear();
}

void TrailRenderer::Advance(float deltaTime) {
    size_t expired = 0;
    for (Point& p : _points) {
        p.Age += deltaTime;
        if (p.Age >= Time) ++expired;
    }
    // Ages grow from newest to oldest, so the expired ones are at the front.
    if (expired > 0) _points.erase(_points.begin(), _points.begin() + static_cast<std::ptrdiff_t>(expired));
    if (!_emitting) return;
    const Vector3 here = GetTransform().Position();
    if (!_points.empty() && Vector3::Distance(_points.back().Position, here) < MinVertexDistance) return;
    // At the limit the oldest point goes early, which keeps the list within its reserved room.
    if (_points.size() >= MaxPoints) _points.erase(_points.begin());
    _points.push_back({here, 0.0f});
}

void TrailRenderer::CollectQuads(const Camera& camera, std::vector<PropQuad>& out) const {
    if (Time <= 0.0f) return;
    for (size_t i = 1; i < _points.size(); ++i) {
        const Vector3 a = camera.WorldToScreenPoint(_points[i - 1].Position);
        const Vector3 b = camera.WorldToScreenPoint(_points[i].Position);
        Vector2 along{b.x - a.x, b.y - a.y};
        const float length = along.Magnitude();
        // Points that coincide on screen give no direction, and dividing by their length would
        // blow up.
        if (length < 1e-4f) continue;
        along = along / length;
        const Vector2 side{-along.y, along.x};
        // Each end takes the scale at its own depth: a width of 0.1 at 100 pixels a unit gives 5
        // to either side.
        const float ha = 0.5f * Width * camera.PixelsPerUnit(a.z);
        const float hb = 0.5f * Width * camera.PixelsPerUnit(b.z);
        PropQuad quad;
        quad.Texture = Texture;
        quad.Corners[0] = Vector2{a.x, a.y} - side * ha;
        quad.Corners[1] = Vector2{a.x, a.y} + side * ha;
        quad.Corners[2] = Vector2{b.x, b.y} + side * hb;
        quad.Corners[3] = Vector2{b.x, b.y} - side * hb;
        // Ages 0.2 and 0.1 with a Time of 0.5 give 0.3 of the way to EndColor.
        const float age = 0.5f * (_points[i - 1].Age + _points[i].Age) / Time;
        quad.Tint = Color::Lerp(StartColor, EndColor, age);
        quad.SortingOrder = SortingOrder;
        quad.Depth = 0.5f * (a.z + b.z);
        out.push_back(std::move(quad));
    }
}

}  // namespace engine
