// A renderer that keeps what a frame asked to draw instead of drawing it, so that the frame can
// be compared with the one on screen and sent on to the real renderer only when it differs.
//
// A still screen (a round left alone between two ticks of its clock) then costs the layout and
// this list, never the pixels. The comparison is of everything a backend would see: the clear
// colour, the clips, every quad's corners, texture rectangle and tint, every triangle list, and
// each texture's identity and version (a painted or re-rendered texture counts as a change).
// It is made against the frame last shown, not the last one recorded, and it passes over what
// cannot be seen (a quarter of a pixel, less than one step of a colour byte), so a gauge that
// eases by a hundredth of a pixel a frame is drawn again once its moves add up to a visible one.
// When only some draws changed, the areas they covered before and cover now are all that needs
// drawing again, over a target that keeps its pixels (an egg breathing in a corner of the screen
// costs its corner, not the screen; a mark blinking in the other corner costs its own, not the
// rectangle between them).
// The lists keep their capacity, so recording allocates nothing once a screen has been seen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/ui/Renderer.h"

namespace engine {

class FrameRecorder final : public Renderer {
public:
    // Sizes and fonts come from `target`, which is where Replay draws.
    explicit FrameRecorder(Renderer& target);

    void SetTarget(Renderer& target) { _target = &target; }
    Renderer& Target() const { return *_target; }

    int32_t Width() const override { return _target->Width(); }
    int32_t Height() const override { return _target->Height(); }
    void BeginFrame(Color clear) override;
    void EndFrame() override {}
    void SetClip(std::optional<Rect> screenRect) override;
    void DrawTriangles(const TexturePtr& texture, std::span<const UiVertex> vertices,
                       std::span<const int32_t> indices) override;
    void DrawQuad(const TexturePtr& texture, const Vector2 corners[4], Rect uv, Color color) override;
    FontBackend* Fonts() override { return _target->Fonts(); }

    // How the frame recorded since BeginFrame differs from the one last shown.
    struct Change {
        enum class eKind : int32_t { None = 0, Part = 1, Whole = 2 };
        // Differences near each other share an area; past this many, the nearest are joined.
        static constexpr size_t MaxAreas = 8;
        eKind Kind = eKind::Whole;
        // Part: screen areas (whole pixels) that hold every difference between them.
        std::array<Rect, MaxAreas> Areas{};
        size_t AreaCount = 0;
        // The draws before this one are the same as those shown.
        size_t FirstChanged = 0;
        // Every draw that changed shows the same picture as before, moved by a couple of pixels
        // and recoloured by a few steps at most (a slow pulse, an egg rocking, a slow fade).
        bool Slight = false;
        std::span<const Rect> Parts() const { return {Areas.data(), AreaCount}; }
    };
    Change Compare() const;
    bool SameAsShown() const { return Compare().Kind == Change::eKind::None; }
    // Draws the recorded frame into the target, from its BeginFrame to its EndFrame. The first
    // `unchanged` draws are those of the frame shown: when a copy of what they drew was kept,
    // the frame starts from it (a fade over a still screen draws the fade, not the screen);
    // otherwise, with enough of them, such a copy is kept for the frames after.
    void Replay(size_t unchanged = 0);
    // Draws only `areas` of the recorded frame, over a target that still holds the one shown.
    // The areas start from the kept copy when there is one. Without one, once a few frames in
    // a row have changed only after the same many draws that cover the screen (a still board
    // under a rocking egg), the frame is drawn whole instead to keep a copy of them: false then.
    bool ReplayIn(std::span<const Rect> areas, size_t unchanged = 0);
    // Frames that started from a kept copy.
    int64_t LayersUsed() const { return _layersUsed; }
    // The recorded frame was shown (replayed): the next ones are compared with it.
    void Shown();
    // The next frame counts as changed whatever it draws (the screen was lost or must be shown).
    void Forget() {
        _hasShown = false;
        _layerValid = false;
    }

private:
    struct Command {
        enum class eKind : uint8_t { Clip = 0, NoClip = 1, Quad = 2, Triangles = 3 };
        eKind Kind = eKind::NoClip;
        uint32_t TextureIndex = NoTexture;
        Rect Area;  // the clip, or the quad's texture rectangle
        Color Tint;
        Vector2 Corners[4];
        uint32_t FirstVertex = 0;
        uint32_t VertexCount = 0;
        uint32_t FirstIndex = 0;
        uint32_t IndexCount = 0;
    };
    static constexpr uint32_t NoTexture = UINT32_MAX;

    struct Recording {
        int32_t Width = 0;
        int32_t Height = 0;
        Color Background;
        std::vector<Command> Commands;
        std::vector<UiVertex> Vertices;
        std::vector<int32_t> Indices;
        std::vector<TexturePtr> Textures;
        std::vector<uint64_t> Versions;  // of Textures, when they were drawn
        void Reset();
        // Room for a busy screen's draws (a result panel over a board: some thousand glyphs
        // and pictures), so that the frame that first shows one does not grow the lists.
        void Reserve();
    };

    uint32_t AddTexture(const TexturePtr& texture);
    // A quarter of a texel of the command's texture, in texture coordinates.
    static Vector2 UvQuantum(const Recording& r, uint32_t textureIndex);
    static bool SameCommand(const Recording& a, const Command& x, const Recording& b, const Command& y);
    static bool SlightlyChanged(const Recording& a, const Command& x, const Recording& b, const Command& y);
    // Both draw the same kind of thing from the same picture as it was (or both none).
    static bool SamePicture(const Recording& a, const Command& x, const Recording& b, const Command& y);
    // Both triangle lists have the same shape, every vertex within `move` and its colour `close`.
    static bool CloseTriangles(const Recording& a, const Command& x, const Recording& b, const Command& y, Vector2 move,
                               bool (*close)(const Color&, const Color&));
    // The screen rectangle a draw covers.
    static Rect Bounds(const Recording& r, const Command& c);
    // Whether a copy of what the first `count` draws of the frame recorded leave on the screen
    // saves drawing them again: they are many, or they cover the screen.
    bool WorthKeeping(size_t count) const;

    Renderer* _target;
    Recording _current;
    Recording _shown;
    bool _hasShown = false;
    // The target's kept copy holds the first _layerLength draws, which ended under _layerClip.
    bool _layerValid = false;
    size_t _layerLength = 0;
    std::optional<Rect> _layerClip;
    int64_t _layersUsed = 0;
    // Frames drawn in parts since the copy was spoilt, the fewest draws unchanged in them and
    // the pixels they drew: a whole frame to keep a copy is worth it once they add up to a
    // quarter of the screen (each draws several pictures over each pixel, which the copy saves,
    // and a still board keeps its copy for many frames).
    size_t _partsWithoutLayer = 0;
    size_t _fewestUnchanged = 0;
    float _partPixelsWithoutLayer = 0.0f;
    static constexpr float KeepingPixels = 0.25f;
    // Frames in parts, all changing after the same draws, before one is drawn whole to keep them.
    static constexpr size_t PartsBeforeKeeping = 4;
};

}  // namespace engine
