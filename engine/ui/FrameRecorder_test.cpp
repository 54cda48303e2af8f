// The recorder's judgement of a frame against the one last shown: what can be seen counts as a
// change (a moved or retinted picture, a repainted or another texture, a clip), what cannot does
// not, and small moves that add up are drawn once they would show.
#include "engine/ui/FrameRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/SdlRenderer.h"

namespace {

using engine::Color;
using engine::FrameRecorder;
using engine::NullRenderer;
using engine::Rect;
using engine::Texture;
using engine::TexturePtr;
using engine::Vector2;

struct Quad {
    TexturePtr Tex;
    Vector2 At{100.0f, 100.0f};
    Vector2 Size{200.0f, 100.0f};
    Rect Uv{0.0f, 0.0f, 1.0f, 1.0f};
    Color Tint = Color::White();
};

// Pixels where two targets of the same size differ.
int Differing(engine::SdlRenderer& a, engine::SdlRenderer& b) {
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!(a.ReadPixel(x, y) == b.ReadPixel(x, y))) ++differing;
    return differing;
}

// Records one frame of the quads and says how it differs from the one shown; a frame that
// differs is drawn and shown.
FrameRecorder::Change Recorded(FrameRecorder& recorder, const std::vector<Quad>& quads,
                               std::optional<Rect> clip = std::nullopt) {
    recorder.BeginFrame(Color::Black());
    if (clip) recorder.SetClip(clip);
    for (const Quad& q : quads) {
        const Vector2 corners[4] = {
            q.At, {q.At.x, q.At.y + q.Size.y}, {q.At.x + q.Size.x, q.At.y + q.Size.y}, {q.At.x + q.Size.x, q.At.y}};
        recorder.DrawQuad(q.Tex, corners, q.Uv, q.Tint);
    }
    recorder.EndFrame();
    const FrameRecorder::Change change = recorder.Compare();
    if (change.Kind == FrameRecorder::Change::eKind::None) return change;
    recorder.Replay();
    recorder.Shown();
    return change;
}

// Whether the frame would be drawn.
bool Drawn(FrameRecorder& recorder, const std::vector<Quad>& quads, std::optional<Rect> clip = std::nullopt) {
    return Recorded(recorder, quads, clip).Kind != FrameRecorder::Change::eKind::None;
}

// What shows is drawn; what barely shows (the same picture, under a pixel away, a few colour
// steps off) is slight, and may wait a frame.
TEST(FrameRecorder, AChangeThatShowsIsDrawnAndOneThatCannotIsNot) {
    struct Case {
        const char* what;
        std::function<void(Quad&, TexturePtr&)> change;
        bool drawn;
        bool slight;
    };
    const Case cases[] = {
        {"nothing", [](Quad&, TexturePtr&) {}, false, false},
        {"a tenth of a pixel", [](Quad& q, TexturePtr&) { q.At.x += 0.1f; }, false, false},
        {"six tenths of a pixel, over an edge", [](Quad& q, TexturePtr&) { q.At.x += 0.6f; }, true, true},
        {"a pixel and a half", [](Quad& q, TexturePtr&) { q.At.y += 1.5f; }, true, true},
        {"three pixels", [](Quad& q, TexturePtr&) { q.At.y += 3.0f; }, true, false},
        {"a hundredth of alpha", [](Quad& q, TexturePtr&) { q.Tint.a = 0.99f; }, true, true},
        {"a tenth of alpha", [](Quad& q, TexturePtr&) { q.Tint.a = 0.9f; }, true, false},
        {"a thousandth of red", [](Quad& q, TexturePtr&) { q.Tint.r = 0.9995f; }, false, false},
        {"the texture slid by a pixel", [](Quad& q, TexturePtr&) { q.Uv.x = 1.0f / 200.0f; }, true, true},
        {"the texture repainted", [](Quad&, TexturePtr& t) { t->SetPixel(0, 0, Color::Black()); }, true, false},
        {"another texture", [](Quad& q, TexturePtr&) { q.Tex = std::make_shared<Texture>(16, 16); }, true, false},
        {"no texture", [](Quad& q, TexturePtr&) { q.Tex = nullptr; }, true, false},
    };
    for (const Case& c : cases) {
        NullRenderer target;
        FrameRecorder recorder(target);
        TexturePtr texture = std::make_shared<Texture>(16, 16);
        Quad quad{texture};
        ASSERT_TRUE(Drawn(recorder, {quad})) << "the first frame";
        c.change(quad, texture);
        const FrameRecorder::Change change = Recorded(recorder, {quad});
        EXPECT_EQ(change.Kind != FrameRecorder::Change::eKind::None, c.drawn) << c.what;
        EXPECT_EQ(change.Slight, c.slight) << c.what;
        EXPECT_EQ(target.Frames(), c.drawn ? 2 : 1) << c.what << ": frames that reached the renderer";
    }
    // A colour alone, a few steps darker, over the whole screen: a slow fade.
    NullRenderer target;
    FrameRecorder recorder(target);
    Quad fade{nullptr, {0.0f, 0.0f}, {static_cast<float>(target.Width()), static_cast<float>(target.Height())}};
    fade.Tint = Color{0.0f, 0.0f, 0.0f, 0.5f};
    ASSERT_TRUE(Drawn(recorder, {fade}));
    fade.Tint.a -= 4.0f / 255.0f;
    const FrameRecorder::Change change = Recorded(recorder, {fade});
    EXPECT_EQ(change.Kind, FrameRecorder::Change::eKind::Whole);
    EXPECT_TRUE(change.Slight) << "a slow fade";
}

// A move too small to count still counts when it takes an edge to another whole pixel: the
// processor's renderer snaps edges, so the frame would otherwise keep a picture a pixel off.
TEST(FrameRecorder, AMoveThatSnapsAnEdgeToAnotherPixelIsDrawn) {
    struct Case {
        const char* what;
        Vector2 from, to;
        std::optional<Rect> clipFrom, clipTo;
        bool drawn;
    };
    const Case cases[] = {
        {"a tenth across no half", {100.05f, 100.0f}, {100.15f, 100.0f}, {}, {}, false},
        {"a tenth across a half", {100.45f, 100.0f}, {100.55f, 100.0f}, {}, {}, true},
        {"a tenth up across a half", {100.0f, 60.45f}, {100.0f, 60.55f}, {}, {}, true},
        {"a clip's edge across a whole pixel",
         {100.0f, 100.0f},
         {100.0f, 100.0f},
         Rect{10.95f, 0, 500, 400},
         Rect{11.05f, 0, 500, 400},
         true},
        {"a clip's edge within a pixel",
         {100.0f, 100.0f},
         {100.0f, 100.0f},
         Rect{10.2f, 0, 500, 400},
         Rect{10.3f, 0, 500, 400},
         false},
    };
    for (const Case& c : cases) {
        NullRenderer target;
        FrameRecorder recorder(target);
        Quad quad{std::make_shared<Texture>(16, 16), c.from};
        ASSERT_TRUE(Drawn(recorder, {quad}, c.clipFrom)) << "the first frame";
        quad.At = c.to;
        EXPECT_EQ(Drawn(recorder, {quad}, c.clipTo), c.drawn) << c.what;
    }
}

TEST(FrameRecorder, SmallMovesAreDrawnOnceTheyAddUp) {
    NullRenderer target;
    FrameRecorder recorder(target);
    Quad quad{std::make_shared<Texture>(16, 16)};
    ASSERT_TRUE(Drawn(recorder, {quad}));
    int drawn = 0;
    for (int frame = 0; frame < 100; ++frame) {
        quad.At.x += 0.01f;  // a gauge easing towards its value
        drawn += Drawn(recorder, {quad}) ? 1 : 0;
    }
    EXPECT_GE(drawn, 3) << "a whole pixel's move is shown as it goes";
    EXPECT_LE(drawn, 5) << "but not a frame for every hundredth";
}

TEST(FrameRecorder, ClipsQuadCountAndForgettingCountAsChanges) {
    NullRenderer target;
    FrameRecorder recorder(target);
    Quad quad{std::make_shared<Texture>(16, 16)};
    ASSERT_TRUE(Drawn(recorder, {quad}, Rect{0, 0, 500, 500}));
    EXPECT_FALSE(Drawn(recorder, {quad}, Rect{0, 0, 500, 500}));
    EXPECT_TRUE(Drawn(recorder, {quad}, Rect{0, 0, 400, 500})) << "a narrower clip";
    EXPECT_TRUE(Drawn(recorder, {quad, quad}, Rect{0, 0, 400, 500})) << "one more quad";
    EXPECT_TRUE(Drawn(recorder, {quad})) << "no clip";
    recorder.Forget();
    EXPECT_TRUE(Drawn(recorder, {quad})) << "the screen was lost";
    EXPECT_EQ(target.Frames(), 5);
}

// Draws that come or go between draws both frames share (a card turned to its face shows its
// glyphs) change the area they cover, not the screen; one that changes a clip changes the
// screen. What is drawn in parts looks as the whole frame does.
TEST(FrameRecorder, DrawsThatComeOrGoChangeTheirAreaOnly) {
    std::string error;
    auto parts = engine::SdlRenderer::Offscreen(320, 200, error);
    auto whole = engine::SdlRenderer::Offscreen(320, 200, error);
    ASSERT_TRUE(parts && whole) << error;
    auto card = std::make_shared<Texture>(8, 8);
    card->Fill(Color{0.9f, 0.8f, 0.2f, 0.7f});
    // A row of cards; `extra` draws a glyph on card `at` after it (at < 0: none), `clipped`
    // puts that glyph under a clip of its own.
    struct Frame {
        int extraAt = -1;
        bool clipped = false;
    };
    auto frame = [&](FrameRecorder& r, const Frame& f) {
        r.BeginFrame(Color{0.1f, 0.1f, 0.2f, 1.0f});
        for (int i = 0; i < 6; ++i) {
            const float x = 10.0f + 50.0f * i;
            const Vector2 q[4] = {{x, 40}, {x, 100}, {x + 40, 100}, {x + 40, 40}};
            r.DrawQuad(card, q, {0, 0, 1, 1}, Color{0.4f, 0.6f, 1.0f, 1.0f});
            if (i != f.extraAt) continue;
            if (f.clipped) r.SetClip(Rect{x, 50.0f, 30.0f, 30.0f});
            const Vector2 g[4] = {{x + 5, 45}, {x + 5, 95}, {x + 35, 95}, {x + 35, 45}};
            r.DrawQuad(nullptr, g, {0, 0, 1, 1}, Color{1.0f, 0.2f, 0.2f, 0.9f});
            if (f.clipped) r.SetClip(std::nullopt);
        }
        r.EndFrame();
    };
    struct Case {
        const char* what;
        Frame before, after;
        FrameRecorder::Change::eKind kind;
        size_t firstChanged;
        float areaX;  // where the one area starts
    };
    // A glyph that moves to a card two along shifts the draws between: those cards are drawn
    // again, side by side, as one area.
    const Case cases[] = {
        {"a glyph comes", {}, {2}, FrameRecorder::Change::eKind::Part, 3, 114.0f},
        {"a glyph goes", {4}, {}, FrameRecorder::Change::eKind::Part, 5, 214.0f},
        {"a glyph moves to another card", {1}, {3}, FrameRecorder::Change::eKind::Part, 2, 64.0f},
        {"the last card's glyph comes", {}, {5}, FrameRecorder::Change::eKind::Part, 6, 264.0f},
        {"a glyph comes under its own clip", {}, {2, true}, FrameRecorder::Change::eKind::Whole, 3, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameRecorder partRecorder(*parts);
        FrameRecorder wholeRecorder(*whole);
        frame(partRecorder, c.before);
        partRecorder.Replay();
        partRecorder.Shown();
        frame(partRecorder, c.after);
        const FrameRecorder::Change change = partRecorder.Compare();
        EXPECT_EQ(change.Kind, c.kind);
        EXPECT_EQ(change.FirstChanged, c.firstChanged);
        if (change.Kind == FrameRecorder::Change::eKind::Part) {
            ASSERT_EQ(change.AreaCount, 1u);
            EXPECT_FLOAT_EQ(change.Areas[0].x, c.areaX);
            EXPECT_FALSE(change.Slight);
            partRecorder.ReplayIn(change.Parts(), change.FirstChanged);
        } else {
            partRecorder.Replay(change.FirstChanged);
        }
        frame(wholeRecorder, c.after);
        wholeRecorder.Replay();
        EXPECT_EQ(Differing(*parts, *whole), 0);
    }
}

// Two off-screen targets fed the same frames, one drawing only the parts that changed: after
// each frame they hold the same pixels, stretched pictures cut by the redrawn areas included
// (a seam where a part was sampled afresh would show here), and two changes far apart are
// drawn as two areas, not the rectangle between them.
TEST(FrameRecorder, APartDrawnAgainLooksLikeTheWholeFrameDrawnAgain) {
    std::string error;
    auto parts = engine::SdlRenderer::Offscreen(320, 200, error);
    auto whole = engine::SdlRenderer::Offscreen(320, 200, error);
    ASSERT_TRUE(parts && whole) << error;
    ASSERT_TRUE(parts->KeepsFrame());
    FrameRecorder partRecorder(*parts);
    FrameRecorder wholeRecorder(*whole);

    // Drawn stretched over the whole screen, from a picture of a fifth of its size.
    auto gradient = std::make_shared<Texture>(64, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            gradient->SetPixel(x, y, Color{x / 63.0f, y / 39.0f, (x * 7 + y * 3) % 11 / 10.0f, 1.0f});
    auto spot = std::make_shared<Texture>(8, 8);
    spot->Fill(Color{1.0f, 1.0f, 1.0f, 0.6f});
    const Rect panel{200, 20, 100, 80};
    auto frame = [&](FrameRecorder& r, Vector2 moving, float fade) {
        r.BeginFrame(Color{0.1f, 0.1f, 0.2f, 1.0f});
        const Vector2 screen[4] = {{0, 0}, {0, 200}, {320, 200}, {320, 0}};
        r.DrawQuad(gradient, screen, {0, 0, 1, 1}, Color{1.0f, 1.0f, 1.0f, 0.9f});
        const Vector2 m[4] = {
            moving, {moving.x, moving.y + 40}, {moving.x + 50, moving.y + 40}, {moving.x + 50, moving.y}};
        r.DrawQuad(spot, m, {0, 0, 1, 1}, Color{1.0f, 0.5f, 0.5f, 1.0f});
        r.SetClip(panel);
        const Vector2 p[4] = {{180, 10}, {180, 120}, {260, 120}, {260, 10}};
        r.DrawQuad(nullptr, p, {0, 0, 1, 1}, Color{0.2f, 0.9f, 0.3f, fade});
        r.SetClip(std::nullopt);
        // A mark in the far corner, blinking with the fade.
        const Vector2 mark[4] = {{300, 180}, {300, 196}, {316, 196}, {316, 180}};
        r.DrawQuad(spot, mark, {0, 0, 1, 1}, Color{0.3f, 0.3f, 1.0f, fade});
        r.EndFrame();
    };
    auto samePixels = [&] { return Differing(*parts, *whole); };
    frame(partRecorder, {20, 30}, 1.0f);
    partRecorder.Replay();
    partRecorder.Shown();
    frame(wholeRecorder, {20, 30}, 1.0f);
    wholeRecorder.Replay();
    wholeRecorder.Shown();

    struct Step {
        Vector2 moving;
        float fade;
    };
    // A short move, a move far across to the clipped panel (where it was and where it is), a
    // fade of the panel and of the mark far from it, and all of them at once.
    struct Expect {
        Step step;
        size_t areas;
    };
    for (const Expect& e : {Expect{{{60.5f, 42.25f}, 1.0f}, 1}, Expect{{{190, 50}, 1.0f}, 2},
                            Expect{{{190, 50}, 0.4f}, 2}, Expect{{{23.5f, 31.25f}, 0.7f}, 3}}) {
        const Step& step = e.step;
        frame(partRecorder, step.moving, step.fade);
        const FrameRecorder::Change change = partRecorder.Compare();
        ASSERT_EQ(change.Kind, FrameRecorder::Change::eKind::Part);
        EXPECT_EQ(change.AreaCount, e.areas) << "at " << step.moving.x << ", " << step.moving.y;
        float covered = 0.0f;
        for (const Rect& area : change.Parts()) covered += area.width * area.height;
        EXPECT_LT(covered, 320.0f * 200.0f * 0.5f);
        partRecorder.ReplayIn(change.Parts());
        partRecorder.Shown();
        frame(wholeRecorder, step.moving, step.fade);
        wholeRecorder.Replay();
        wholeRecorder.Shown();
        EXPECT_EQ(samePixels(), 0) << "at " << step.moving.x << ", " << step.moving.y << " fade " << step.fade;
    }
}

// Two blinking cards across a corner of the grid from each other are drawn as two areas (their
// box would hold two still cards as well), two side by side as one, and two whose areas would
// overlap (cards that touch at a corner) as one; every frame gives the whole frame's pixels.
TEST(FrameRecorder, CardsMeetingAtACornerAreDrawnApartAndSideBySideTogether) {
    std::string error;
    auto parts = engine::SdlRenderer::Offscreen(320, 200, error);
    auto whole = engine::SdlRenderer::Offscreen(320, 200, error);
    ASSERT_TRUE(parts && whole) << error;
    FrameRecorder partRecorder(*parts);
    FrameRecorder wholeRecorder(*whole);
    auto card = std::make_shared<Texture>(8, 8);
    card->Fill(Color{0.9f, 0.8f, 0.2f, 0.7f});
    struct Case {
        const char* what;
        Rect a, b;
        size_t areas;
    };
    const Case cases[] = {
        {"across a corner", {40, 40, 56, 46}, {100, 90, 56, 46}, 2},
        {"side by side", {40, 40, 56, 46}, {100, 40, 56, 46}, 1},
        {"touching at a corner", {40, 40, 60, 50}, {100, 90, 60, 50}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto frame = [&](FrameRecorder& r, float blink) {
            r.BeginFrame(Color{0.1f, 0.1f, 0.2f, 1.0f});
            // Still cards around the blinking pair.
            for (float x = 40; x < 220; x += 60)
                for (float y = 40; y < 190; y += 50) {
                    const Vector2 q[4] = {{x, y}, {x, y + 46}, {x + 56, y + 46}, {x + 56, y}};
                    r.DrawQuad(card, q, {0, 0, 1, 1}, Color{0.4f, 0.6f, 1.0f, 1.0f});
                }
            for (const Rect& b : {c.a, c.b}) {
                const Vector2 q[4] = {{b.x, b.y}, {b.x, b.YMax()}, {b.XMax(), b.YMax()}, {b.XMax(), b.y}};
                r.DrawQuad(card, q, {0, 0, 1, 1}, Color{1.0f, 0.3f, 0.3f, blink});
            }
            r.EndFrame();
        };
        frame(partRecorder, 1.0f);
        partRecorder.Replay();
        partRecorder.Shown();
        for (float blink : {0.6f, 0.3f}) {
            frame(partRecorder, blink);
            const FrameRecorder::Change change = partRecorder.Compare();
            ASSERT_EQ(change.Kind, FrameRecorder::Change::eKind::Part);
            EXPECT_EQ(change.AreaCount, c.areas);
            partRecorder.ReplayIn(change.Parts());
            partRecorder.Shown();
            frame(wholeRecorder, blink);
            wholeRecorder.Replay();
            wholeRecorder.Shown();
            EXPECT_EQ(Differing(*parts, *whole), 0) << "blink " << blink;
        }
    }
}

// A fade over a still screen: from the second faded frame on, each frame starts from a copy of
// the screen drawn under the fade and draws the fade alone, and looks as a whole redraw does;
// a change under the fade spoils the copy, and the frames stay right.
TEST(FrameRecorder, AFadeOverAStillScreenStartsFromTheScreenKeptUnderIt) {
    std::string error;
    auto layered = engine::SdlRenderer::Offscreen(160, 100, error);
    auto whole = engine::SdlRenderer::Offscreen(160, 100, error);
    ASSERT_TRUE(layered && whole) << error;
    FrameRecorder recorder(*layered);
    FrameRecorder plain(*whole);
    auto spot = std::make_shared<Texture>(8, 8);
    spot->Fill(Color{0.9f, 0.6f, 0.2f, 0.8f});
    auto frame = [&](FrameRecorder& r, float shift, float fade) {
        r.BeginFrame(Color{0.1f, 0.2f, 0.3f, 1.0f});
        for (int i = 0; i < 12; ++i) {
            const Vector2 at{5.0f + 12.0f * i + shift, 10.0f + 5.0f * i};
            const Vector2 c[4] = {at, {at.x, at.y + 20}, {at.x + 15, at.y + 20}, {at.x + 15, at.y}};
            r.DrawQuad(spot, c, {0, 0, 1, 1}, Color{1.0f, 1.0f - 0.05f * i, 1.0f, 1.0f});
        }
        const Vector2 screen[4] = {{0, 0}, {0, 100}, {160, 100}, {160, 0}};
        r.DrawQuad(nullptr, screen, {0, 0, 1, 1}, Color{0.0f, 0.0f, 0.0f, fade});
        r.EndFrame();
    };
    auto show = [&](float shift, float fade) {
        frame(recorder, shift, fade);
        const FrameRecorder::Change change = recorder.Compare();
        ASSERT_EQ(change.Kind, FrameRecorder::Change::eKind::Whole);
        recorder.Replay(change.FirstChanged);
        recorder.Shown();
        frame(plain, shift, fade);
        plain.Replay();
        plain.Shown();
        EXPECT_EQ(Differing(*layered, *whole), 0) << "shift " << shift << " fade " << fade;
    };
    show(0.0f, 0.9f);
    for (int step = 1; step <= 4; ++step) show(0.0f, 0.9f - 0.2f * step);
    EXPECT_EQ(recorder.LayersUsed(), 3) << "every faded frame after the one that kept the copy";
    show(3.0f, 0.05f);  // the screen under the fade moved
    show(3.0f, 0.0f);
    EXPECT_EQ(recorder.LayersUsed(), 3) << "the copy was spoilt by the move and kept again after it";
    show(3.0f, 0.3f);
    EXPECT_EQ(recorder.LayersUsed(), 4);
}

// A spot rocking over a still screen, under a clip set before it: a few frames are drawn in
// parts, then one whole to keep a copy of the screen under the spot, and the parts after start
// from that copy; a change under the spot spoils it. Every frame looks as a whole redraw does.
TEST(FrameRecorder, PartsOverAStillScreenStartFromTheScreenKeptUnderThem) {
    std::string error;
    auto layered = engine::SdlRenderer::Offscreen(160, 100, error);
    auto whole = engine::SdlRenderer::Offscreen(160, 100, error);
    ASSERT_TRUE(layered && whole) << error;
    FrameRecorder recorder(*layered);
    FrameRecorder plain(*whole);
    // A background stretched over the screen, which a copy put back in the wrong place shows.
    auto backdrop = std::make_shared<Texture>(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) backdrop->SetPixel(x, y, Color{x / 15.0f, y / 15.0f, 0.5f, 1.0f});
    auto spot = std::make_shared<Texture>(8, 8);
    spot->Fill(Color{0.9f, 0.6f, 0.2f, 0.8f});
    auto frame = [&](FrameRecorder& r, float spotX, float tileTint) {
        r.BeginFrame(Color{0.1f, 0.2f, 0.3f, 1.0f});
        const Vector2 screen[4] = {{0, 0}, {0, 100}, {160, 100}, {160, 0}};
        r.DrawQuad(backdrop, screen, {0, 0, 1, 1}, Color::White());
        r.SetClip(Rect{20.0f, 10.0f, 120.0f, 80.0f});
        for (int i = 0; i < 8; ++i) {
            const Vector2 at{24.0f + 14.0f * i, 20.0f};
            const Vector2 c[4] = {at, {at.x, at.y + 10}, {at.x + 10, at.y + 10}, {at.x + 10, at.y}};
            r.DrawQuad(spot, c, {0, 0, 1, 1}, Color{1.0f, i == 3 ? tileTint : 1.0f, 1.0f, 1.0f});
        }
        // Partly outside the clip: what it draws there would show a copy started under no clip.
        const Vector2 at{spotX, 60.0f};
        const Vector2 c[4] = {at, {at.x, at.y + 40}, {at.x + 40, at.y + 40}, {at.x + 40, at.y}};
        r.DrawQuad(spot, c, {0, 0, 1, 1}, Color::White());
        // A still mark drawn over all, away from the spot: not in the copy, and kept on screen.
        r.SetClip(std::nullopt);
        const Vector2 mark[4] = {{4, 4}, {4, 14}, {14, 14}, {14, 4}};
        r.DrawQuad(nullptr, mark, {0, 0, 1, 1}, Color{0.0f, 1.0f, 0.0f, 1.0f});
        r.EndFrame();
    };
    bool drawnInParts = true;
    auto show = [&](float spotX, float tileTint) {
        frame(recorder, spotX, tileTint);
        const FrameRecorder::Change change = recorder.Compare();
        ASSERT_EQ(change.Kind, FrameRecorder::Change::eKind::Part);
        drawnInParts = recorder.ReplayIn(change.Parts(), change.FirstChanged);
        recorder.Shown();
        frame(plain, spotX, tileTint);
        plain.Replay();
        plain.Shown();
        EXPECT_EQ(Differing(*layered, *whole), 0) << "spot at " << spotX << ", tile " << tileTint;
    };
    frame(recorder, 0.0f, 1.0f);
    recorder.Replay();
    recorder.Shown();
    float x = 0.0f;
    int inParts = 0;
    for (; inParts < 20; ++inParts) {
        show(x += 3.0f, 1.0f);
        if (!drawnInParts) break;
    }
    EXPECT_GE(inParts, 3) << "a few frames in parts before one is drawn whole to keep a copy";
    EXPECT_LT(inParts, 20) << "a copy is kept in the end";
    EXPECT_EQ(recorder.LayersUsed(), 0);
    for (int i = 0; i < 3; ++i) {
        show(x += 3.0f, 1.0f);
        EXPECT_TRUE(drawnInParts);
    }
    EXPECT_EQ(recorder.LayersUsed(), 3) << "each frame in parts after the one that kept the copy";
    show(x += 3.0f, 0.4f);  // a tile under the spot changed
    EXPECT_TRUE(drawnInParts);
    EXPECT_EQ(recorder.LayersUsed(), 3) << "the copy was spoilt by the change under the spot";
    show(x += 3.0f, 0.4f);
    EXPECT_EQ(recorder.LayersUsed(), 3);
}

// A target that finds its pixels gone as a partial frame begins (a window whose memory was
// replaced) gets the whole frame, not the changed corner over an empty screen.
TEST(FrameRecorder, ATargetThatLostItsPixelsGetsTheWholeFrame) {
    class Losing final : public engine::Renderer {
    public:
        int32_t Width() const override { return 320; }
        int32_t Height() const override { return 200; }
        void BeginFrame(Color) override { kept = true; }
        void BeginFrameIn(Color, std::span<const Rect>) override { kept = false; }
        void EndFrame() override {}
        bool KeepsFrame() const override { return kept; }
        void SetClip(std::optional<Rect>) override {}
        void DrawTriangles(const TexturePtr&, std::span<const engine::UiVertex>, std::span<const int32_t>) override {}
        void DrawQuad(const TexturePtr&, const Vector2*, Rect, Color) override { ++quads; }
        bool kept = true;
        int quads = 0;
    };
    Losing target;
    FrameRecorder recorder(target);
    TexturePtr texture = std::make_shared<Texture>(4, 4);
    std::vector<Quad> quads;
    for (int i = 0; i < 6; ++i) quads.push_back({texture, {10.0f + 50.0f * i, 20.0f}, {20.0f, 20.0f}});
    ASSERT_TRUE(Drawn(recorder, quads));
    quads[0].At.x += 3.0f;
    recorder.BeginFrame(Color::Black());
    for (const Quad& q : quads) {
        const Vector2 c[4] = {
            q.At, {q.At.x, q.At.y + q.Size.y}, {q.At.x + q.Size.x, q.At.y + q.Size.y}, {q.At.x + q.Size.x, q.At.y}};
        recorder.DrawQuad(q.Tex, c, q.Uv, q.Tint);
    }
    recorder.EndFrame();
    const FrameRecorder::Change change = recorder.Compare();
    ASSERT_EQ(change.Kind, FrameRecorder::Change::eKind::Part);
    target.quads = 0;
    recorder.ReplayIn(change.Parts(), change.FirstChanged);
    EXPECT_EQ(target.quads, 6) << "every quad, not only the moved one";
}

}  // namespace
