// The recorder's judgement of a frame against the one last shown: what can be seen counts as a
// change (a moved or retinted picture, a repainted or another texture, a clip), what cannot does
// not, and small moves that add up are drawn once they would show.
#include "engine/ui/FrameRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

// Records one frame of the quads and says whether it would be drawn; a drawn frame is shown.
bool Drawn(FrameRecorder& recorder, const std::vector<Quad>& quads, std::optional<Rect> clip = std::nullopt) {
    recorder.BeginFrame(Color::Black());
    if (clip) recorder.SetClip(clip);
    for (const Quad& q : quads) {
        const Vector2 corners[4] = {q.At, {q.At.x, q.At.y + q.Size.y}, {q.At.x + q.Size.x, q.At.y + q.Size.y},
                                    {q.At.x + q.Size.x, q.At.y}};
        recorder.DrawQuad(q.Tex, corners, q.Uv, q.Tint);
    }
    recorder.EndFrame();
    if (recorder.SameAsShown()) return false;
    recorder.Replay();
    recorder.Shown();
    return true;
}

TEST(FrameRecorder, AChangeThatShowsIsDrawnAndOneThatCannotIsNot) {
    struct Case {
        const char* what;
        std::function<void(Quad&, TexturePtr&)> change;
        bool drawn;
    };
    const Case cases[] = {
        {"nothing", [](Quad&, TexturePtr&) {}, false},
        {"a tenth of a pixel", [](Quad& q, TexturePtr&) { q.At.x += 0.1f; }, false},
        {"two pixels", [](Quad& q, TexturePtr&) { q.At.y += 2.0f; }, true},
        {"a hundredth of alpha", [](Quad& q, TexturePtr&) { q.Tint.a = 0.99f; }, true},
        {"a thousandth of red", [](Quad& q, TexturePtr&) { q.Tint.r = 0.9995f; }, false},
        {"the texture slid by a pixel", [](Quad& q, TexturePtr&) { q.Uv.x = 1.0f / 200.0f; }, true},
        {"the texture repainted", [](Quad&, TexturePtr& t) { t->SetPixel(0, 0, Color::Black()); }, true},
        {"another texture", [](Quad& q, TexturePtr&) { q.Tex = std::make_shared<Texture>(16, 16); }, true},
        {"no texture", [](Quad& q, TexturePtr&) { q.Tex = nullptr; }, true},
    };
    for (const Case& c : cases) {
        NullRenderer target;
        FrameRecorder recorder(target);
        TexturePtr texture = std::make_shared<Texture>(16, 16);
        Quad quad{texture};
        ASSERT_TRUE(Drawn(recorder, {quad})) << "the first frame";
        c.change(quad, texture);
        EXPECT_EQ(Drawn(recorder, {quad}), c.drawn) << c.what;
        EXPECT_EQ(target.Frames(), c.drawn ? 2 : 1) << c.what << ": frames that reached the renderer";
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

}  // namespace
