// The prop system (every enabled prop renderer, stepped in the animation pass) and the quads
// the renderers give.
#include "engine/props/PropRenderer.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/props/Camera.h"

namespace engine {

namespace {

// Tracks prop renderers, advances the enabled ones in the animation pass and turns them into a
// sorted list of screen quads. A renderer becomes known when constructed and joins the stepped
// list when enabled. CollectPropQuads reserves room for the known renderers, lets the active ones
// append their quads, largely through EmitLocalQuad, and sorts the result for drawing. Disabling
// empties a slot without moving the others, and Compact closes the gaps afterwards, so the list
// can change while it is being stepped.
class PropSystem final : public EngineSystem {
public:
    PropSystem() {
        _renderers.reserve(128);
        _known.reserve(128);
    }

    static PropSystem& Get() { return *Engine::Current().GetOrAddSystem<PropSystem>(); }
    // Unlike Get it creates nothing, and it gives null without an engine, so disabling and
    // collecting can simply skip their work.
    static PropSystem* Find() { return Engine::HasCurrent() ? Engine::Current().GetSystem<PropSystem>() : nullptr; }

    void Know(PropRenderer* renderer) { _known.emplace_back(renderer); }
    void Add(PropRenderer* renderer) {
        // A second entry would advance the renderer twice a frame.
        for (const auto& ref : _renderers)
            if (ref.Get() == renderer) return;
        _renderers.emplace_back(renderer);
    }
    // The most quads every renderer that exists can draw at once, hidden ones too: an effect
    // kept for reuse or the egg's burst, shown mid-round, finds room for its particles.
    size_t QuadRoom() const {
        size_t room = 0;
        for (const auto& ref : _known)
            if (const PropRenderer* r = ref.Get()) room += r->QuadRoom();
        return room;
    }
    void Remove(PropRenderer* renderer) {
        // Slots are emptied in place because this can run inside OnAnimate's loop, where erasing
        // would shift the indexes.
        for (auto& ref : _renderers)
            if (ref.Get() == renderer) ref.Reset();
        _dirty = true;
    }

    void OnAnimate() override {
        const float dt = Engine::Current().DeltaTime();
        // Fixed before the loop: a renderer added during the step waits for the next frame.
        // Indexing survives the reallocation such an addition may cause.
        const size_t count = _renderers.size();
        for (size_t i = 0; i < count; ++i) {
            PropRenderer* r = _renderers[i].Get();
            if (r && r->IsActiveAndEnabled()) r->Advance(dt);
        }
        Compact();
    }

    void OnEndOfFrame() override { Compact(); }

    template <class F>
    void ForEach(F&& f) const {
        for (const auto& ref : _renderers)
            if (PropRenderer* r = ref.Get(); r && r->IsActiveAndEnabled()) f(*r);
    }

private:
    void Compact() {
        size_t out = 0;
        // Closes gaps without reordering: A, empty, B becomes A, B. Collection order settles ties
        // in the sort, so a reshuffle here could swap overlapping quads.
        for (size_t i = 0; i < _renderers.size(); ++i)
            if (_renderers[i]) _renderers[out++] = _renderers[i];
        _renderers.resize(out);
        // Disabled renderers stay known; just null references go.
        std::erase_if(_known, [](const Ref<PropRenderer>& r) { return r.IsNull(); });
        _dirty = false;
    }

    std::vector<Ref<PropRenderer>> _renderers;
    std::vector<Ref<PropRenderer>> _known;  // every renderer made, enabled or not
    bool _dirty = false;
};

}  // namespace

PropRenderer::PropRenderer() {
    // Done at construction so that QuadRoom also counts renderers never enabled so far.
    if (Engine::HasCurrent()) PropSystem::Get().Know(this);
}

void PropRenderer::OnEnable() {
    PropSystem::Get().Add(this);
}

void PropRenderer::OnDisable() {
    if (PropSystem* system = PropSystem::Find()) system->Remove(this);
}

void PropRenderer::EmitLocalQuad(const Camera& camera, Vector2 size, Vector2 pivot, const TexturePtr& texture, Rect uv,
                                 Color tint, std::vector<PropQuad>& out) const {
    const Transform& t = GetTransform();
    // The pivot is a fraction of the size: a width of 2 with pivot 0.5 runs from -1 to 1.
    const float x0 = -pivot.x * size.x;
    const float y0 = -pivot.y * size.y;
    const Vector3 local[4] = {{x0, y0, 0}, {x0, y0 + size.y, 0}, {x0 + size.x, y0 + size.y, 0}, {x0 + size.x, y0, 0}};
    PropQuad quad;
    float depth = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const Vector3 s = camera.WorldToScreenPoint(t.TransformPoint(local[i]));
        quad.Corners[i] = {s.x, s.y};
        // The mean of the four corner depths. It decides for the whole quad below, so a quad
        // crossing a plane is kept or dropped entire, and it later orders the drawing.
        depth += s.z * 0.25f;
    }
    if (!camera.Orthographic && depth < camera.NearClipPlane) return;
    if (depth > camera.FarClipPlane) return;
    quad.Texture = texture;
    quad.Uv = uv;
    quad.Tint = tint;
    quad.SortingOrder = SortingOrder;
    quad.Depth = depth;
    out.push_back(std::move(quad));
}

const MaterialPtr& MeshRenderer::GetMaterial() {
    // The first call swaps a shared material for a copy, so changes made through the result do not
    // reach other renderers. Without a material a new one is made.
    if (!_ownsMaterial) {
        _material = _material ? std::make_shared<Material>(*_material) : std::make_shared<Material>(Name());
        _ownsMaterial = true;
    }
    return _material;
}

void MeshRenderer::CollectQuads(const Camera& camera, std::vector<PropQuad>& out) const {
    // A lasting null pointer lets the choice below yield a reference instead of copying a shared
    // pointer.
    static const TexturePtr none;
    EmitLocalQuad(camera, Size, Pivot, _material ? _material->MainTexture() : none, {0, 0, 1, 1},
                  _material ? _material->Color() : Color::White(), out);
}

void MeshRenderer::CollectTextures(std::vector<TexturePtr>& out) const {
    if (_material && _material->MainTexture()) out.push_back(_material->MainTexture());
}

void SkinnedMeshRenderer::CollectTextures(std::vector<TexturePtr>& out) const {
    if (!Mask) {
        MeshRenderer::CollectTextures(out);
    } else if (TexturePtr cut = CutTexture()) {
        // Asking for the texture builds the cut when it is out of date, so collecting textures
        // ahead spares the first draw that work.
        out.push_back(std::move(cut));
    }
    if (Outline) out.push_back(Outline);
}

TexturePtr SkinnedMeshRenderer::CutTexture() const {
    const MaterialPtr& material = SharedMaterial();
    const TexturePtr main = material ? material->MainTexture() : nullptr;
    if (!main || !Mask) return nullptr;
    // The versions catch pixels changed inside the same texture, which the addresses alone would
    // miss. The material's colour is absent because it is applied as a tint when drawing.
    if (_cut && _cutFrom == main.get() && _cutFromVersion == main->Version() && _cutMask == Mask.get() &&
        _cutMaskVersion == Mask->Version() && _cutUv == Uv)
        return _cut;
    const int32_t w = Mask->Width();
    const int32_t h = Mask->Height();
    const int32_t mw = main->Width();
    const int32_t mh = main->Height();
    if (w <= 0 || h <= 0 || mw <= 0 || mh <= 0) return nullptr;
    // The result takes the mask's size, and main is sampled at the nearest pixel. A texture of the
    // right size is reused, so holders of it see the new pixels.
    if (!_cut || _cut->Width() != w || _cut->Height() != h) _cut = std::make_shared<Texture>(w, h, Name() + "_cut");
    const std::vector<uint8_t>& src = main->Pixels();
    const std::vector<uint8_t>& mask = Mask->Pixels();
    std::vector<uint8_t>& dst = _cut->MutablePixels();
    for (int32_t y = 0; y < h; ++y) {
        // Rows run top first; v runs up.
        const float v = Uv.y + (1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(h)) * Uv.height;
        // Turns v back into a row from the top: with the full Uv, 2 mask rows over 4 main rows
        // read rows 1 and 3. The clamp holds a Uv beyond the texture to its edge.
        const int32_t my = std::clamp(static_cast<int32_t>((1.0f - v) * static_cast<float>(mh)), 0, mh - 1);
        for (int32_t x = 0; x < w; ++x) {
            const float u = Uv.x + (static_cast<float>(x) + 0.5f) / static_cast<float>(w) * Uv.width;
            const int32_t mx = std::clamp(static_cast<int32_t>(u * static_cast<float>(mw)), 0, mw - 1);
            const size_t s = (static_cast<size_t>(my) * static_cast<size_t>(mw) + static_cast<size_t>(mx)) * 4;
            const size_t d = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            // Multiplies all four channels, alpha included. Adding 127 rounds to nearest: 200 x
            // 200 gives 40127 / 255 = 157, where plain division gives 156.
            for (int c = 0; c < 4; ++c)
                dst[d + static_cast<size_t>(c)] = static_cast<uint8_t>(
                    (static_cast<uint32_t>(src[s + static_cast<size_t>(c)]) * mask[d + static_cast<size_t>(c)] + 127) /
                    255);
        }
    }
    // Noted once the pixels are written, so the early returns above leave the key describing the
    // cut's present content.
    _cutFrom = main.get();
    _cutFromVersion = main->Version();
    _cutMask = Mask.get();
    _cutMaskVersion = Mask->Version();
    _cutUv = Uv;
    return _cut;
}

void SkinnedMeshRenderer::CollectQuads(const Camera& camera, std::vector<PropQuad>& out) const {
    const MaterialPtr& material = SharedMaterial();
    if (!Mask) {
        static const TexturePtr none;
        EmitLocalQuad(camera, Size, Pivot, material ? material->MainTexture() : none, Uv,
                      material ? material->Color() : Color::White(), out);
    } else if (TexturePtr cut = CutTexture()) {
        // Uv went into the cut already, so the quad spans the whole texture. With a mask but no
        // main texture there is no cut, and the body is not drawn.
        EmitLocalQuad(camera, Size, Pivot, cut, {0, 0, 1, 1}, material ? material->Color() : Color::White(), out);
    }
    if (Outline && material && material->HasProperty(OutlineColorProperty)) {
        const Color ink = material->GetColor(OutlineColorProperty);
        // Drawn from the same corners, the outline ties with the body in order and depth; being
        // collected later puts it on top. Zero alpha skips the quad.
        if (ink.a > 0.0f) EmitLocalQuad(camera, Size, Pivot, Outline, {0, 0, 1, 1}, ink, out);
    }
}

void SpriteRenderer::CollectQuads(const Camera& camera, std::vector<PropQuad>& out) const {
    if (!_sprite || !_sprite->Tex || _sprite->PixelsPerUnit <= 0.0f) return;
    const Rect& px = _sprite->PixelRect;
    const float w = static_cast<float>(_sprite->Tex->Width());
    const float h = static_cast<float>(_sprite->Tex->Height());
    // Pixels become fractions of the texture: 64 of 256 is 0.25.
    const Rect uv = w > 0 && h > 0 ? Rect{px.x / w, px.y / h, px.width / w, px.height / h} : Rect{0, 0, 1, 1};
    // World size is pixels over PixelsPerUnit, so 50 pixels at 100 a unit span 0.5; the check
    // above keeps the divisor positive.
    EmitLocalQuad(camera, {px.width / _sprite->PixelsPerUnit, px.height / _sprite->PixelsPerUnit}, _sprite->Pivot,
                  _sprite->Tex, uv, _color, out);
}

void CollectPropQuads(const Camera& camera, std::vector<PropQuad>& out) {
    out.clear();
    const PropSystem* system = PropSystem::Find();
    if (!system) return;
    out.reserve(system->QuadRoom());
    system->ForEach([&](const PropRenderer& r) { r.CollectQuads(camera, out); });
    // Ties keep the collection's order, as a stable sort would, without the buffer a stable
    // sort takes on every drawn frame.
    for (size_t i = 0; i < out.size(); ++i) out[i].Sequence = static_cast<uint32_t>(i);
    // Lower sorting orders come first, then greater depths, so nearer quads cover farther ones
    // within an order.
    std::sort(out.begin(), out.end(), [](const PropQuad& a, const PropQuad& b) {
        if (a.SortingOrder != b.SortingOrder) return a.SortingOrder < b.SortingOrder;
        if (a.Depth != b.Depth) return a.Depth > b.Depth;
        return a.Sequence < b.Sequence;
    });
}

void CollectPropQuads(int32_t screenWidth, int32_t screenHeight, std::vector<PropQuad>& out) {
    out.clear();
    // Set before collecting, since the corners are projected to this screen. Without a main camera
    // the list stays empty.
    Camera::SetScreenSize(screenWidth, screenHeight);
    if (const Camera* camera = Camera::Main()) CollectPropQuads(*camera, out);
}

}  // namespace engine
