// The props' renderers and how they reach the screen: each active renderer gives screen-space
// quads through the camera, and CollectPropQuads gathers them in drawing order for the UI's
// renderer. Mesh renderers draw their material's main texture on a quad of a set size.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Texture.h"
#include "engine/props/Material.h"
#include "engine/ui/Renderer.h"

namespace engine {

class Camera;

// One quad to draw, in screen pixels (origin lower-left, y up).
struct PropQuad {
    TexturePtr Texture;               // null: the tint alone
    Vector2 Corners[4];               // lower-left, upper-left, upper-right, lower-right
    Rect Uv{0.0f, 0.0f, 1.0f, 1.0f};  // fractions of the texture, v up
    Color Tint = Color::White();
    int32_t SortingOrder = 0;
    float Depth = 0.0f;     // distance in front of the camera
    uint32_t Sequence = 0;  // place in the collection, which breaks ties in the draw order
};

class PropRenderer : public Component, public PictureSource {
public:
    PropRenderer();

    // Higher orders draw later (on top); within one order, farther quads draw first.
    int32_t SortingOrder = 0;

    // Appends what this renderer shows through `camera`.
    virtual void CollectQuads(const Camera& camera, std::vector<PropQuad>& out) const = 0;
    // Steps what moves by itself (particles, trails), `deltaTime` seconds of scaled time.
    virtual void Advance(float deltaTime) { (void)deltaTime; }
    // The most quads CollectQuads can append.
    virtual size_t QuadRoom() const { return 1; }
    // Appends the pictures this renderer draws, for them to be made ready before it shows.
    void CollectTextures(std::vector<TexturePtr>& out) const override { (void)out; }

protected:
    void OnEnable() override;
    void OnDisable() override;

    // Projects the rectangle `size` around `pivot` (fractions) in the owner's local plane.
    void EmitLocalQuad(const Camera& camera, Vector2 size, Vector2 pivot, const TexturePtr& texture, Rect uv,
                       Color tint, std::vector<PropQuad>& out) const;
};

// A mesh drawn flat: the material's main texture, tinted by its "_Color", over a quad of
// `Size` world units.
class MeshRenderer : public PropRenderer {
public:
    Vector2 Size{1.0f, 1.0f};
    Vector2 Pivot{0.5f, 0.5f};

    // This renderer's own material: on first use a copy of the shared one (a white one when
    // none is set), so that changing it changes this renderer alone, as the egg's shell pieces
    // each fade their own "_Color".
    const MaterialPtr& GetMaterial();
    // The material as given, possibly shared with other renderers.
    const MaterialPtr& SharedMaterial() const { return _material; }
    // Setting the renderer's own material back keeps it its own.
    void SetMaterial(MaterialPtr material) {
        if (material == _material) return;
        _material = std::move(material);
        _ownsMaterial = false;
    }

    void CollectQuads(const Camera& camera, std::vector<PropQuad>& out) const override;
    void CollectTextures(std::vector<TexturePtr>& out) const override;

private:
    MaterialPtr _material;
    bool _ownsMaterial = false;
};

// Skinned meshes (the egg's shell pieces) draw like mesh renderers, cut to a shape of their own:
// the part `Uv` of the material's main texture shows through `Mask` (its alpha cuts, its colour
// shades), and `Outline` is drawn over it in the material's "_OutlineColor". So a piece of a
// cracked egg shows that egg's own shell, and its outline fades apart from its colour.
class SkinnedMeshRenderer : public MeshRenderer {
public:
    static constexpr const char* OutlineColorProperty = "_OutlineColor";

    Rect Uv{0.0f, 0.0f, 1.0f, 1.0f};  // fractions of the main texture, v up
    TexturePtr Mask;                  // null: the whole part, uncut
    TexturePtr Outline;               // null: no outline

    void CollectQuads(const Camera& camera, std::vector<PropQuad>& out) const override;
    // The cut picture, made now, and the outline.
    void CollectTextures(std::vector<TexturePtr>& out) const override;
    // The main texture's part cut by the mask, made again when either changes.
    TexturePtr CutTexture() const;

private:
    mutable TexturePtr _cut;
    mutable const Texture* _cutFrom = nullptr;
    mutable uint64_t _cutFromVersion = 0;
    mutable const Texture* _cutMask = nullptr;
    mutable uint64_t _cutMaskVersion = 0;
    mutable Rect _cutUv;
};

class SpriteRenderer : public PropRenderer {
public:
    const SpritePtr& GetSprite() const { return _sprite; }
    void SetSprite(SpritePtr sprite) { _sprite = std::move(sprite); }
    engine::Color Color() const { return _color; }
    void SetColor(engine::Color color) { _color = color; }

    void CollectQuads(const Camera& camera, std::vector<PropQuad>& out) const override;
    void CollectTextures(std::vector<TexturePtr>& out) const override {
        if (_sprite && _sprite->Tex) out.push_back(_sprite->Tex);
    }

private:
    SpritePtr _sprite;
    engine::Color _color = engine::Color::White();
};

// Every quad of the active props through `camera`, in drawing order (`out` is cleared first).
void CollectPropQuads(const Camera& camera, std::vector<PropQuad>& out);
// The same through the main camera, for a screen of the given size (which becomes the screen
// the cameras map to). Without a camera nothing is drawn.
void CollectPropQuads(int32_t screenWidth, int32_t screenHeight, std::vector<PropQuad>& out);

}  // namespace engine
