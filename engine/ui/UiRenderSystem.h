// Draws the UI at the render step of the frame: every root canvas in sorting order, each tree in
// hierarchy order (so SetAsLastSibling draws on top), alpha multiplied down the canvas groups,
// drawing cut to the rectangles of the masks (RectMask) above.
// Other drawers (props through a camera) add a render pass at a sorting order of their own.
// Layout runs every frame, drawn or not, so positions read by game code are current.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Texture.h"

namespace engine {

class Component;
class FrameRecorder;
class Renderer;
class SceneObject;

class UiRenderSystem final : public EngineSystem {
public:
    static UiRenderSystem& Current();

    // The output; null draws nothing (layout still runs).
    // The screen is what the renderer draws into from the moment it is set, so the frames a
    // headless run does not draw are laid out for the same screen as those it draws.
    void SetRenderer(Renderer* renderer);
    Renderer* GetRenderer() const { return _renderer; }
    // A headless run draws only the frames it keeps.
    void SetDrawing(bool drawing) { _drawing = drawing; }
    Color ClearColor = Color::Black();
    // A frame that would draw exactly what is already on screen is not drawn at all (a window's
    // still screen then costs no pixels and no present). RenderNow draws whatever it finds.
    bool SkipUnchangedFrames = false;
    // The next frame is drawn even when nothing in it changed: the window lost its pixels
    // (uncovered, resized) or a picture of the frame is wanted.
    void Invalidate();
    // Frames handed to the renderer; those skipped as unchanged do not count.
    int64_t DrawnFrames() const { return _drawnFrames; }
    // Of those, the frames that drew only the part of the screen that changed.
    int64_t PartFrames() const { return _partFrames; }

    using RenderPass = std::function<void(Renderer&)>;
    // Drawn before the canvases of a higher sorting order and after those of a lower or equal one.
    int32_t AddRenderPass(int32_t sortingOrder, RenderPass pass);
    void RemoveRenderPass(int32_t id);

    // A part of the scene shown later (a panel built hidden, an effect waiting for its moment):
    // its texts and pictures, hidden ones included, are made ready for drawing a few at a time
    // in the frames that follow, so the frame that shows it decodes and rasterises nothing. Its
    // pictures stay ready while `root` lives. Nothing is done without a renderer.
    // Subtrees under `root` listed in `except` are left out (a popup that only a pupil's tap
    // opens need not take memory for the whole round).
    void PrepareAhead(SceneObject& root, std::span<SceneObject* const> except = {});
    // Asked again for the same root, its part is looked through anew (what it keeps ready, a
    // picture below included, is what it finds then).
    // A picture that code shows later (the egg's next look), kept ready while `holder` lives.
    void PrepareAhead(SceneObject& holder, TexturePtr texture);
    // Readies now whatever is still waiting.
    void FinishPreparing();
    // Parts of the scene, texts, graphics and pictures still waiting.
    size_t PreparingCount() const;

    // Lays out and draws one frame now, into the renderer that is set.
    void RenderNow();
    void OnRender() override;

    UiRenderSystem();
    ~UiRenderSystem() override;

private:
    void Render(bool always);
    void DrawInto(Renderer& out);
    // Readies waiting parts until `budgetSeconds` have gone (at least one part).
    void PrepareSome(double budgetSeconds);
    // Lets the renderer forget the pictures kept for holders that are gone.
    void DropGoneHolders();
    void ForgetAhead();

    struct Ahead {
        Ref<SceneObject> Holder;
        std::vector<Ref<Component>> Parts;  // graphics and picture sources still to ready
        std::vector<Ref<SceneObject>> Except;
        std::vector<TexturePtr> Pictures;  // still to ready
        std::vector<TexturePtr> Kept;      // readied and kept by the renderer
        bool Unseen = false;               // its parts are still to be looked for
    };
    std::vector<Ahead> _ahead;
    std::vector<TexturePtr> _found;  // a part's pictures, kept storage
    int64_t _renders = 0;

    std::vector<class Canvas*> _canvases;  // reused every frame
    struct Pass {
        int32_t Id;
        int32_t Order;
        RenderPass Draw;
    };

    Renderer* _renderer = nullptr;
    bool _drawing = true;
    std::vector<Pass> _passes;
    int32_t _nextPassId = 1;
    std::unique_ptr<FrameRecorder> _recorder;  // made when the first frame is compared
    bool _heldBack = false;                    // the last frame's slight change was not drawn
    // Frames still drawn at the full rate after the last touch.
    int32_t _touchedRenders = 0;
    static constexpr int32_t TouchedRenders = 30;
    bool _invalid = true;
    int64_t _drawnFrames = 0;
    int64_t _partFrames = 0;
};

}  // namespace engine
