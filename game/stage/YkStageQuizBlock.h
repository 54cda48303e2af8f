// One cell of the board: a card with an expression or an answer on its front and a plain back;
// it turns over around its vertical axis, is selected by a tap, pulses a hint frame, blinks while
// it is a trap and wears an ice cover while it is frozen.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventSystem.h"
#include "framework/runtime/KScheduledEvent.h"
#include "game/stage/YkBaseObject.h"
#include "game/stage/YkBlockFace.h"
#include "game/stage/YkStageQuizData.h"

namespace engine {
class Image;
class SceneObject;
}  // namespace engine

namespace K7v::Yolkara {

// The instruction says "connect": a press on one card dragged to another and released there
// selects both, as two taps would.
class YkStageQuizBlock : public YkBaseObject,
                         public engine::IBeginDragHandler,
                         public engine::IDragHandler,
                         public engine::IEndDragHandler {
public:
    enum class eBlockColorType : int32_t { Default = -1, Fever1 = 0, Fever2 = 1, Max = 2 };

    static constexpr engine::Color s_FrontColor{66 / 255.0f, 56 / 255.0f, 82 / 255.0f, 1.0f};
    static constexpr engine::Color s_BackColor{22 / 255.0f, 19 / 255.0f, 30 / 255.0f, 1.0f};
    static constexpr engine::Color s_FeverColor1{1.0f, 172 / 255.0f, 14 / 255.0f, 1.0f};
    static constexpr engine::Color s_FeverColor2{1.0f, 64 / 255.0f, 8 / 255.0f, 1.0f};
    static constexpr engine::Color s_HintColor{141 / 255.0f, 1.0f, 0.0f, 1.0f};
    // Taps on blocks are accepted; the board, the stage screen and the countdown switch it.
    static inline bool s_canClick = true;
    // The alpha of every trap mark now; the board drives it.
    static inline float TrapBlockAlpha = 0.5f;
    static constexpr int32_t Width = 24;
    static constexpr int32_t Height = 24;

    // Set in the scene.
    engine::Ref<engine::SceneObject> Selection;
    // The red frame with a cross a wrong pair shows while it shakes (optional).
    engine::Ref<engine::SceneObject> WrongMark;
    engine::Ref<engine::SceneObject> BackObj;
    engine::Ref<engine::SceneObject> FontRoot;
    engine::Ref<engine::SceneObject> WaitDestroy;
    static constexpr float StartRotY = 180.0f;
    static constexpr float EndRotY = 0.0f;
    engine::Ref<engine::Image> FrameImage;
    engine::Ref<engine::Image> HintIndicatorImage;
    engine::Ref<engine::Image> TrapFrameImage;
    engine::Ref<engine::Image> TrapBackImage;
    engine::Ref<engine::Image> IceImage;
    static constexpr float MinHintAlpha = 0.1f;
    static constexpr float MaxHintAlpha = 1.0f;
    // Runs once when the current turn ends (unless the turn belongs to a match).
    std::function<void()> OnCompleteReverse;
    static constexpr int32_t Spacing = 3;

    bool RunFront = false;
    bool IsAnswer = false;

    bool IsSelected() const;
    bool IsBack() const;
    bool IsShowHint() const;
    const YkBlockDataPtr& BlockData() const { return _blockData; }
    // The turn's progress, 0 to 1, and whether a turn is running.
    float EaseDelay() const { return _easeDelay; }
    bool IsTurning() const { return _reverseBlockSE && _reverseBlockSE->IsPlay(); }
    bool IsTrapBlinking() const { return _trapBlockSE && _trapBlockSE->IsPlay(); }
    bool ChangeColor() const { return _changeColor; }

    void Initialize(YkBlockDataPtr blockData);
    void ChangeBlockData(YkBlockDataPtr blockData);
    // Starts a turn towards the front or the back, or turns a running one around where it is.
    void ReverseBlock(bool answer, bool showFront);
    void Answer();
    void ShowHint(bool show);
    void SetBlockColorType(eBlockColorType colorType);
    void StartBlock();
    void ResetSelection();
    // Marks the card as half of a wrong pair, seen without sound: the red frame and cross in
    // place of the selection's check, until the selection is reset. The card stays selected.
    void ShowWrong(bool shown);
    // Takes the face's glyphs off the card (into the board's glyph pool when there is one).
    void ClearFace() { clearFontImage(); }
    // Makes room for faces of up to `glyphs` glyphs, so that a board turn places them without
    // growing any list.
    void ReserveFace(size_t glyphs);
    void Shake(float duration, float strength, int32_t vibrato);
    void OnClick_Item();

    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData&) override {}
    void OnEndDrag(engine::PointerEventData& data) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void makeFontImage();
    void clearFontImage();
    void park(engine::SceneObject& glyph);
    void resetMarks();
    void reverseStep();
    void hintStep();
    void trapStep();
    void setFrameColor(engine::Color color);
    void showTrapImages(bool show);

    float _radian = 0.0f;
    float _easeDelay = 0.0f;
    KScheduledEventPtr _reverseBlockSE;
    KScheduledEventPtr _hintBlockSE;
    KScheduledEventPtr _trapBlockSE;
    bool _useCompleteReverseEvent = false;
    YkBlockDataPtr _blockData;
    bool _changeColor = false;
    // The face's glyphs with their fonts, to hand them back to the pool; the composed face is
    // kept too, so that a new face reuses its storage.
    std::vector<std::pair<engine::Ref<engine::SceneObject>, eFontType>> _glyphs;
    std::vector<YkFaceGlyph> _face;
};

}  // namespace K7v::Yolkara
