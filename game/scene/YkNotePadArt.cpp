// Building the note pad panel: frame, paper and paint surface, the tool bar and its wiring.
#include "game/scene/YkNotePadArt.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/paint/PaintDragInput.h"
#include "engine/paint/PaintSurface.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/scene/YkSceneKit.h"
#include "game/screens/YkPaint.h"
#include "game/stage/YkRoot.h"

namespace K7v::Yolkara {
namespace {

using namespace SceneKit;

// The pad's dark lettering colour, shared by its title, tool words, guide and clear button.
constexpr engine::Color PadInk{0.14f, 0.10f, 0.21f, 1.0f};
// Used both as the surface's brush colour and as the tint of the preview dot, so the dot shows the
// colour that will be drawn.
constexpr engine::Color Pencil{0.16f, 0.23f, 0.47f, 1.0f};
constexpr engine::Color ClearPill{1.0f, 0.53f, 0.72f, 1.0f};
constexpr float Width = 1760.0f;
constexpr float Height = 960.0f;
// Positions are measured from the pad's centre, whose top edge is at 480. The tallest piece on the
// bar, the 112 unit close button, spans 324 to 436.
constexpr float BarY = 380.0f;
constexpr float PaperWidth = 1680.0f;
constexpr float PaperHeight = 740.0f;
// Centres the sheet so that it runs from -460 to 280: 20 units above the pad's lower edge and 44
// below the close button. Changing the height means working this out again.
constexpr float PaperY = -90.0f;

engine::Text* Label(engine::SceneObject* obj, const char* text, int32_t size) {
    engine::Text* label = AddText(obj, text, size);
    label->SetFont(engine::Text::ExtraBoldFont);
    label->SetColor(PadInk);
    return label;
}

// A tool tile with its icon and word; the yolk ring shows while it is the chosen tool.
engine::Toggle* ToolToggle(const char* name, engine::SceneObject* bar, float x, const char* icon, const char* word,
                           float width) {
    // Icon and word are placed from the tile's width. At 200 the icon covers -86 to -2 and the
    // word -6 to 94; a wider tile gives all the extra room to the word.
    engine::SceneObject* obj = Box(name, bar, x, BarY, width, 104.0f);
    engine::Image* tile = AddSlicedArt(obj, "notepad/tool_tile", 40.0f, true);
    // Made before the icon and the word so that the ring lies beneath them, as later children are
    // drawn on top.
    engine::Image* ring = AddSlicedArt(Full("On", obj), "notepad/tool_on", 40.0f);
    AddArt(Box("Icon", obj, -width * 0.5f + 56.0f, 2.0f, 84.0f, 84.0f), icon);
    engine::Text* text = Label(Box("Label", obj, 44.0f, 0.0f, width - 100.0f, 80.0f), word, 38);
    text->SetAlignment(engine::eTextAnchor::MiddleCenter);
    auto* toggle = obj->AddComponent<engine::Toggle>();
    toggle->SetTargetGraphic(tile);
    toggle->SetMark(ring);
    return toggle;
}

}  // namespace

// Builds the whole tree first, then adds YkPaint and hands it the pieces it works with, and hides
// the pad last. The caller gets the pad's root and opens it by making it active.
engine::SceneObject* YkNotePadArt::Build(engine::SceneObject* canvas) {
    engine::SceneObject* pad = Box("Paint", canvas, 0.0f, 0.0f, Width, Height);
    engine::RectTransform* rt = pad->GetRectTransform();
    // Anchor and pivot both sit at the bottom centre, so the anchored y is the height of the pad's
    // lower edge above the canvas's. YkPaint's hidden, lowered and raised positions are all values
    // of this y.
    rt->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    rt->SetPivot({0.5f, 0.0f});
    rt->SetAnchoredPosition({0.0f, YkPaint::HiddenY});
    // Taken by the frame so a press on the pad never reaches the board underneath.
    AddSlicedArt(pad, "notepad/frame", 48.0f, true);

    engine::SceneObject* paper = Box("Paper", pad, 0.0f, PaperY, PaperWidth, PaperHeight);
    AddArt(paper, "notepad/paper");
    engine::SceneObject* sheet = Full("Drawing", paper);
    auto* image = sheet->AddComponent<engine::RawImage>();
    // The drag input sits on this same object, so the picture has to take presses for a stroke to
    // reach it.
    image->SetRaycastTarget(true);
    auto* surface = sheet->AddComponent<engine::PaintSurface>();
    // Taken from the paper's own size, which keeps one texture pixel to one canvas unit. With any
    // other size the preview dot would no longer match the drawn line.
    surface->TextureWidth = static_cast<int32_t>(PaperWidth);
    surface->TextureHeight = static_cast<int32_t>(PaperHeight);
    surface->BrushScale = BrushScale;
    surface->BrushColor = Pencil;
    sheet->AddComponent<engine::PaintDragInput>();

    // Comes after the drawing sheet under the same parent, so the hint lies over the paper when it
    // is shown.
    engine::SceneObject* guide = Box("PaintGuide", paper, 0.0f, 0.0f, 900.0f, 120.0f);
    AddSlicedArt(guide, "ui/pill", 60.0f)->SetColor(Yolk);
    Label(Full("Text", guide), "여기에 식을 풀어 보세요", 46);
    guide->SetActive(false);

    engine::Text* title = Label(Box("Title", pad, -745.0f, BarY, 230.0f, 100.0f), "연습장", 60);
    title->SetAlignment(engine::eTextAnchor::MiddleCenter);

    // The bar is laid out by hand: pencil -620 to -420, eraser -410 to -180, slider -145 to 105,
    // preview 128 to 232. Widening one piece means moving its neighbours.
    engine::Toggle* brush = ToolToggle("BrushToggle", pad, -520.0f, "notepad/icon_pencil", "연필", 200.0f);
    engine::Toggle* erase = ToolToggle("EraseToggle", pad, -295.0f, "notepad/icon_eraser", "지우개", 230.0f);
    // The two tools act as one choice: picking one puts the other down, and the chosen one stays
    // chosen when pressed again.
    engine::Ref<engine::Toggle> brushRef(brush), eraseRef(erase);
    // Makes the listener for one tool. Pressing the eraser while the pencil is on gives it true,
    // and it puts the pencil off. Pressing the eraser again gives false with the pencil already
    // off, so it switches itself back on. Both corrections are silent, so they do not run the
    // listeners a second time.
    const auto pair = [](engine::Ref<engine::Toggle> self, engine::Ref<engine::Toggle> other) {
        return [self, other](bool on) {
            engine::Toggle* s = self.Get();
            engine::Toggle* o = other.Get();
            if (!s || !o) return;
            if (on)
                o->SetIsOnWithoutNotify(false);
            else if (!o->IsOn())
                s->SetIsOnWithoutNotify(true);
        };
    };
    brush->OnValueChanged.AddListener(pair(brushRef, eraseRef));
    erase->OnValueChanged.AddListener(pair(eraseRef, brushRef));

    engine::SceneObject* track = Box("BrushSlider", pad, -20.0f, BarY, 250.0f, 34.0f);
    AddSlicedArt(track, "notepad/slider_track", 14.0f, true);
    engine::SceneObject* fill = Full("Fill", track);
    AddSlicedArt(fill, "notepad/slider_fill", 14.0f);
    engine::SceneObject* knob = Box("Knob", track, 0.0f, 0.0f, 60.0f, 60.0f);
    AddArt(knob, "notepad/slider_knob");
    auto* slider = track->AddComponent<engine::Slider>();
    // The lower end stays above zero so that the brush never shrinks to nothing. With BrushScale
    // at 64 the line runs from 3.2 to 64 pixels wide.
    slider->SetMinValue(0.05f);
    slider->SetMaxValue(1.0f);
    slider->SetFillRect(fill->GetRectTransform());
    slider->SetHandleRect(knob->GetRectTransform());

    engine::SceneObject* preview = Box("BrushPreview", pad, 180.0f, BarY, 104.0f, 104.0f);
    AddSlicedArt(preview, "notepad/tool_tile", 40.0f);
    // Built at the full brush width, so its scale alone carries the brush size. Even at size 1 it
    // leaves 20 units free on each side of the 104 unit tile.
    engine::SceneObject* dot = Box("Dot", preview, 0.0f, 2.0f, BrushScale, BrushScale);
    AddArt(dot, "notepad/dot")->SetColor(Pencil);

    engine::SceneObject* clear = Box("CleanUpButton", pad, 410.0f, BarY, 260.0f, 100.0f);
    AddSlicedArt(clear, "ui/pill", 50.0f, true)->SetColor(ClearPill);
    Label(Full("Label", clear), "모두 지우기", 40);

    // A drawer pull on the top edge: it stays in sight when the pad is lowered to a strip.
    engine::SceneObject* tab = Box("UpOrDownToggle", pad, 0.0f, Height * 0.5f + 6.0f, 200.0f, 64.0f);
    // The lowering picture is the toggle's base and the raising one its mark, laid over it, so the
    // pull changes its face with the toggle's state.
    engine::Image* down = AddArt(tab, "notepad/tab_down", true);
    engine::Image* up = AddArt(Full("Raise", tab), "notepad/tab_up");
    auto* upDown = tab->AddComponent<engine::Toggle>();
    upDown->SetTargetGraphic(down);
    upDown->SetMark(up);

    engine::SceneObject* close = Box("CloseButton", pad, 800.0f, BarY, 112.0f, 112.0f);
    AddArt(close, "notepad/button_close", true);
    // The root is looked up at the moment of the press, and without one the press does nothing.
    AddButton(close, [] {
        if (YkRoot* root = YkRoot::Instance()) root->OnClick_ClosePaint();
    });

    auto* paint = pad->AddComponent<YkPaint>();
    // Filled by position: the pencil toggle, the size slider, then the transform of the preview
    // dot.
    paint->BrushSetting = {brush, slider, &dot->GetTransform()};
    paint->EraseToggle = erase;
    paint->UpOrDownToggle = upDown;
    paint->PaintGuide = guide;
    paint->PaintManager = surface;
    engine::Ref<YkPaint> ref(paint);
    // Wired only here because it needs YkPaint, which is added after the button. The Ref is
    // checked on each press, so a press after the component is gone does nothing.
    AddButton(clear, [ref] {
        if (YkPaint* p = ref.Get()) p->OnClick_CleanUp();
    });
    pad->SetActive(false);
    return pad;
}

}  // namespace K7v::Yolkara
