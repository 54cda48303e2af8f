// Off-screen SDL rendering of a UI tree: the pixels show the images, the fills, the Korean text
// and the canvas-group alpha; text lines and textures are made once, not every frame.
#include "engine/platform/SdlRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/platform/SdlWindow.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderSystem.h"
#include "tests/support/World.h"

namespace {

using engine::Color;
using engine::Vector2;

struct OffscreenTest : ::testing::Test {
    yktest::World world;
    std::unique_ptr<engine::SdlRenderer> renderer;
    engine::SceneObject* canvas = nullptr;

    void SetUp() override {
        std::string error;
        // Half the reference size: the canvas scales by 0.5.
        renderer = engine::SdlRenderer::Offscreen(960, 540, error);
        ASSERT_TRUE(renderer) << error;
        engine::UiRenderSystem::Current().SetRenderer(renderer.get());
        engine::UiRenderSystem::Current().ClearColor = Color::Black();
        canvas = engine::CreateUIObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    void TearDown() override { engine::UiRenderSystem::Current().SetRenderer(nullptr); }

    // An object placed by its centre in canvas units from the canvas centre.
    engine::SceneObject* Place(const char* name, Vector2 centre, Vector2 size, engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = engine::CreateUIObject(name, parent ? parent : canvas);
        o->GetRectTransform()->SetAnchoredPosition(centre);
        o->GetRectTransform()->SetSizeDelta(size);
        return o;
    }
    // The output pixel at a canvas point (canvas centre at 480, 270; half scale).
    Color At(Vector2 canvasPoint) {
        return renderer->ReadPixel(static_cast<int32_t>(480 + canvasPoint.x * 0.5f),
                                   static_cast<int32_t>(270 + canvasPoint.y * 0.5f));
    }
    // Bright pixels in a rectangle of the output (screen space).
    int CountBright(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Color c = renderer->ReadPixel(x, y);
                if (c.r + c.g + c.b > 1.5f) ++n;
            }
        return n;
    }
};

void ExpectColor(Color actual, Color expected, float tolerance = 0.02f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

TEST_F(OffscreenTest, ImagesDrawInHierarchyOrderWithTexturesAndGroupAlpha) {
    auto tex = std::make_shared<engine::Texture>(2, 2, "quarters");
    // Top row first: red, green over blue, white.
    tex->SetPixel(0, 0, Color::Red());
    tex->SetPixel(1, 0, Color::Green());
    tex->SetPixel(0, 1, Color::Blue());
    tex->SetPixel(1, 1, Color::White());
    auto* picture = Place("Picture", {-400, 0}, {400, 400})->AddComponent<engine::Image>();
    picture->SetSprite(engine::Sprite::FromTexture(tex));

    Place("Under", {400, 0}, {200, 200})->AddComponent<engine::Image>()->SetColor(Color::Red());
    Place("Over", {400, 0}, {100, 100})->AddComponent<engine::Image>()->SetColor(Color::Blue());

    engine::SceneObject* faded = Place("Faded", {0, 300}, {200, 200});
    faded->AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);
    Place("Inner", {0, 0}, {200, 200}, faded)->AddComponent<engine::Image>()->SetColor(Color::White());

    world.Tick();
    ExpectColor(At({-500, 100}), Color::Red());  // upper left of the texture
    ExpectColor(At({-300, 100}), Color::Green());
    ExpectColor(At({-500, -100}), Color::Blue());
    ExpectColor(At({-300, -100}), Color::White());
    ExpectColor(At({400, 0}), Color::Blue());  // the later sibling is on top
    ExpectColor(At({470, 0}), Color::Red());
    ExpectColor(At({0, 300}), Color{0.5f, 0.5f, 0.5f, 1}, 0.03f);
    ExpectColor(At({0, -300}), Color::Black());  // nothing drawn there
}

TEST_F(OffscreenTest, FilledImagesCoverTheirFillAmount) {
    auto* bar = Place("Bar", {0, 200}, {400, 100})->AddComponent<engine::Image>();
    bar->SetType(engine::Image::eType::Filled);
    bar->SetFillMethod(engine::Image::eFillMethod::Horizontal);
    bar->SetFillAmount(0.25f);
    auto* pie = Place("Pie", {0, -200}, {200, 200})->AddComponent<engine::Image>();
    pie->SetType(engine::Image::eType::Filled);
    pie->SetFillMethod(engine::Image::eFillMethod::Radial360);
    pie->SetFillOrigin(engine::Image::eOrigin::Top);
    pie->SetFillAmount(0.25f);  // clockwise from the top: the upper-right quarter
    world.Tick();
    ExpectColor(At({-180, 200}), Color::White());
    ExpectColor(At({-60, 200}), Color::Black());
    ExpectColor(At({50, -150}), Color::White());
    ExpectColor(At({-50, -150}), Color::Black());
    ExpectColor(At({50, -250}), Color::Black());
}

TEST_F(OffscreenTest, KoreanTextIsDrawnAndItsLinesAreCached) {
    ASSERT_FALSE(engine::SdlFonts::ResolveFontFile(engine::Text::DefaultFont).empty()) << "the Nanum fonts are missing";
    engine::SceneObject* label = Place("Label", {0, 0}, {800, 200});
    auto* text = label->AddComponent<engine::Text>();
    text->SetText("안녕하세요");
    text->SetFontSize(80);
    text->SetAlignment(engine::eTextAnchor::MiddleCenter);
    world.Tick();
    // Text centred at the canvas centre; 80 units is 40 pixels at this scale.
    const int inside = CountBright(380, 250, 580, 290);
    EXPECT_GT(inside, 400) << "the glyphs cover part of the text box";
    EXPECT_LT(inside, 200 * 40) << "but not all of it";
    EXPECT_EQ(CountBright(0, 0, 300, 540), 0);

    const int64_t glyphs = renderer->TextFonts().GlyphsRendered();
    const int64_t builds = text->LayoutBuilds();
    world.Frames(5);
    EXPECT_EQ(renderer->TextFonts().GlyphsRendered(), glyphs) << "an unchanged text is not rasterised again";
    EXPECT_EQ(text->LayoutBuilds(), builds);
    text->SetText("반가워요");
    world.Tick();
    EXPECT_EQ(renderer->TextFonts().GlyphsRendered(), glyphs + 3) << "only the syllables not drawn before";
    EXPECT_EQ(renderer->TextFonts().LinesRendered(), 0) << "Korean lines are drawn from glyphs";
}

TEST_F(OffscreenTest, TextWrapsAtSpacesWithinItsWidth) {
    auto* text = Place("Label", {0, 0}, {400, 400})->AddComponent<engine::Text>();
    text->SetFontSize(40);
    text->SetText("하나 둘 셋 넷 다섯 여섯 일곱 여덟");
    world.Tick();
    ASSERT_GT(text->Lines().size(), 1u);
    for (const auto& line : text->Lines()) {
        EXPECT_LE(line.Width, 400.0f) << line.Text;
        EXPECT_NE(line.Text.front(), ' ');
    }
}

TEST_F(OffscreenTest, ChangedTextureIsUploadedAgain) {
    auto tex = std::make_shared<engine::Texture>(4, 4, "pad");
    tex->Fill(Color::Red());
    auto* raw = Place("Pad", {0, 0}, {200, 200})->AddComponent<engine::RawImage>();
    raw->SetTexture(tex);
    world.Tick();
    ExpectColor(At({0, 0}), Color::Red());
    tex->Fill(Color::Green());
    world.Tick();
    ExpectColor(At({0, 0}), Color::Green());
    EXPECT_EQ(renderer->UploadedTextures(), 1u);
}

TEST_F(OffscreenTest, TintAndFadeModulateTheOneUploadedTexture) {
    auto tex = std::make_shared<engine::Texture>(8, 8, "white");
    tex->Fill(Color::White());
    auto* image = Place("Tinted", {0, 0}, {200, 200})->AddComponent<engine::Image>();
    image->SetSprite(engine::Sprite::FromTexture(tex, "white"));
    image->SetColor(Color{1.0f, 0.5f, 0.0f, 1.0f});
    world.Tick();
    ExpectColor(At({0, 0}), Color{1.0f, 0.5f, 0.0f, 1.0f});
    const int64_t created = renderer->TexturesCreated();
    EXPECT_EQ(created, 1);
    // A fade over black: every step a new alpha, the colour scaled by it.
    for (float alpha : {0.8f, 0.6f, 0.4f, 0.2f}) {
        image->SetColor(Color{0.0f, 1.0f, 1.0f, alpha});
        world.Tick();
        ExpectColor(At({0, 0}), Color{0.0f, alpha, alpha, 1.0f});
    }
    EXPECT_EQ(renderer->TexturesCreated(), created) << "a tint or a fade step makes no texture";
}

// A picture drawn larger than it is, frame after frame (a nine-slice centre, a card face): from
// the second frame it is blended from a copy stretched once, which looks as the stretch made
// for each draw did, and follows the picture when it is painted.
TEST_F(OffscreenTest, AStretchedPictureLooksTheSameFromItsStretchedCopy) {
    auto tex = std::make_shared<engine::Texture>(16, 12, "gradient");
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) tex->SetPixel(x, y, Color{x / 15.0f, y / 11.0f, 0.3f, 0.5f + x / 32.0f});
    auto* image = Place("Stretched", {0, 0}, {300, 220})->AddComponent<engine::Image>();
    image->SetSprite(engine::Sprite::FromTexture(tex, "gradient"));
    image->SetColor(Color{1.0f, 0.8f, 0.9f, 0.9f});
    auto frame = [&] {
        world.Tick();
        std::vector<Color> pixels;
        for (int y = 215; y < 325; ++y)
            for (int x = 405; x < 555; ++x) pixels.push_back(renderer->ReadPixel(x, y));
        return pixels;
    };
    const std::vector<Color> direct = frame();
    const std::vector<Color> copied = frame();
    ASSERT_EQ(direct.size(), copied.size());
    for (size_t i = 0; i < direct.size(); ++i) ExpectColor(copied[i], direct[i], 0.03f);
    EXPECT_EQ(frame(), copied) << "the copy is made once and kept";

    tex->Fill(Color::Green());
    frame();
    ExpectColor(At({0, 0}), Color{0.0f, 0.72f, 0.0f, 1.0f}, 0.03f);
}

// A picture that does not change along one axis (an edge's glow) can be cut to one texel along
// it and stretched: drawn row by row, it shows exactly what the whole picture stretched shows,
// whatever the tint, the window's edge or a mask cuts off.
TEST_F(OffscreenTest, ALineStretchedLooksAsThePictureItWasCutFrom) {
    // Eight equal columns (or rows) of a gradient whose colour and alpha change down (across) it.
    auto banded = [](bool down) {
        auto tex = std::make_shared<engine::Texture>(down ? 8 : 16, down ? 16 : 8, "band");
        for (int y = 0; y < tex->Height(); ++y)
            for (int x = 0; x < tex->Width(); ++x) {
                const float t = static_cast<float>(down ? y : x) / 15.0f;
                tex->SetPixel(x, y, Color{1.0f, 0.7f - 0.5f * t, 0.1f + 0.3f * t, t < 0.7f ? 0.9f - t : 0.0f});
            }
        return tex;
    };
    struct Case {
        const char* Name;
        bool Down;
        Vector2 Centre, Size;
        Color Tint;
        bool Masked;
    };
    const Case cases[] = {
        {"a column stretched both ways", true, {0, 0}, {1500, 300}, Color::White(), false},
        {"a row stretched both ways", false, {0, 0}, {300, 900}, Color::White(), false},
        {"tinted and faded", true, {100, -50}, {1300, 410}, Color{1.0f, 0.6f, 0.8f, 0.7f}, false},
        {"past the window's edges", true, {-900, 400}, {2400, 500}, Color::White(), false},
        {"a row past the window's edge", false, {-880, 0}, {340, 1400}, Color{0.9f, 1.0f, 0.5f, 0.8f}, false},
        {"under a mask", false, {30, 20}, {620, 700}, Color::White(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        engine::SceneObject* mask = Place("Mask", {0, 0}, {500, 260});
        if (c.Masked) mask->AddComponent<engine::RectMask>();
        auto tex = banded(c.Down);
        auto* image = Place("Band", c.Centre, c.Size, mask)->AddComponent<engine::Image>();
        image->SetColor(c.Tint);
        auto sprite = [&](bool line) {
            auto s = engine::Sprite::FromTexture(tex, "band");
            if (line) s->PixelRect = c.Down ? engine::Rect{3, 0, 1, 16} : engine::Rect{0, 5, 16, 1};
            return s;
        };
        auto frame = [&](bool line) {
            image->SetSprite(sprite(line));
            engine::UiRenderSystem::Current().RenderNow();
            std::vector<Color> pixels;
            for (int y = 0; y < 540; ++y)
                for (int x = 0; x < 960; ++x) pixels.push_back(renderer->ReadPixel(x, y));
            return pixels;
        };
        const std::vector<Color> whole = frame(false);
        EXPECT_TRUE(whole == frame(true));
        engine::DestroyImmediate(mask);
    }
}

// A picture hidden for a while gives its drawing copy back when it can be decoded again, and is
// drawn as before when shown; a painted picture (nothing to decode it from) keeps its copy.
TEST_F(OffscreenTest, AHiddenPictureLetsItsCopyGoOnlyWhenItCanBeDecodedAgain) {
    int decoded = 0;
    auto decodable = std::make_shared<engine::Texture>(64, 64, "decodable",
                                                       [&decoded](const engine::Texture&, std::vector<uint8_t>& px) {
                                                           ++decoded;
                                                           for (size_t i = 0; i < px.size(); i += 4) {
                                                               px[i] = 40;
                                                               px[i + 1] = 200;
                                                               px[i + 2] = 90;
                                                               px[i + 3] = 255;
                                                           }
                                                       });
    auto painted = std::make_shared<engine::Texture>(64, 64, "painted");
    painted->Fill(Color::Red());
    engine::SceneObject* left = Place("Decodable", {-300, 0}, {128, 128});
    left->AddComponent<engine::RawImage>()->SetTexture(decodable);
    engine::SceneObject* right = Place("Painted", {300, 0}, {128, 128});
    right->AddComponent<engine::RawImage>()->SetTexture(painted);
    world.Tick();
    const Color shown = At({-300, 0});
    const size_t both = renderer->KeptPictureBytes();
    ASSERT_EQ(decoded, 1);
    ASSERT_GE(both, 2u * 64 * 64 * 4);

    left->SetActive(false);
    right->SetActive(false);
    for (int i = 0; i < 2000; ++i) world.Tick();  // half a minute
    EXPECT_EQ(renderer->KeptPictureBytes(), 64u * 64 * 4) << "only the painted picture is kept";

    left->SetActive(true);
    right->SetActive(true);
    world.Tick();
    EXPECT_EQ(decoded, 2);
    EXPECT_EQ(At({-300, 0}), shown);
    ExpectColor(At({300, 0}), Color::Red());
}

// A picture that decodes when first read, counting how often it does.
engine::TexturePtr Decodable(const char* name, int& decoded, uint8_t green) {
    return std::make_shared<engine::Texture>(64, 64, name,
                                             [&decoded, green](const engine::Texture&, std::vector<uint8_t>& px) {
                                                 ++decoded;
                                                 for (size_t i = 0; i < px.size(); i += 4) {
                                                     px[i] = 40;
                                                     px[i + 1] = green;
                                                     px[i + 2] = static_cast<uint8_t>(i / 64);
                                                     px[i + 3] = 255;
                                                 }
                                             });
}

// A panel built hidden and made ready ahead shows with nothing left to decode or rasterise, and
// looks as one that was not; its pictures stay ready while it lives, however long it stays
// hidden, and go as any other once it is gone.
TEST_F(OffscreenTest, APanelPreparedAheadShowsWithNothingLeftToDecodeOrRasterise) {
    auto& render = engine::UiRenderSystem::Current();
    int decodedAhead = 0;
    int decodedLate = 0;
    auto panel = [&](const char* name, float x, engine::TexturePtr picture) {
        engine::SceneObject* root = Place(name, {x, 0}, {600, 400});
        Place("Picture", {0, 80}, {256, 256}, root)->AddComponent<engine::RawImage>()->SetTexture(std::move(picture));
        auto* text = Place("Text", {0, -150}, {560, 90}, root)->AddComponent<engine::Text>();
        text->SetText("별 세 개! 12 / 20");
        text->SetFontSize(44);
        root->SetActive(false);
        return root;
    };
    engine::SceneObject* ahead = panel("Ahead", -450, Decodable("ahead", decodedAhead, 200));
    engine::SceneObject* late = panel("Late", 450, Decodable("late", decodedLate, 200));
    world.Tick();
    render.PrepareAhead(*ahead);
    EXPECT_GT(render.PreparingCount(), 0u);
    render.FinishPreparing();
    EXPECT_EQ(render.PreparingCount(), 0u);
    EXPECT_EQ(decodedAhead, 1);
    EXPECT_FALSE(ahead->ActiveSelf()) << "readying shows nothing";

    // Half a minute hidden: a picture made ready for a panel that lives is still ready.
    for (int i = 0; i < 2000; ++i) world.Tick();
    const size_t atlas = renderer->TextFonts().AtlasBytes();
    const int64_t created = renderer->TexturesCreated();
    ahead->SetActive(true);
    world.Tick();
    EXPECT_EQ(decodedAhead, 1) << "shown without decoding again";
    EXPECT_EQ(renderer->TexturesCreated(), created) << "no picture was converted as it showed";
    EXPECT_EQ(renderer->TextFonts().AtlasBytes(), atlas) << "its glyphs were in the atlas";

    // The same panel not made ready draws the same pixels, a panel's width to the right.
    std::vector<Color> readied;
    for (int y = 120; y < 420; y += 3)
        for (int x = 90; x < 390; x += 3) readied.push_back(renderer->ReadPixel(x, y));
    ahead->SetActive(false);
    late->SetActive(true);
    world.Tick();
    EXPECT_EQ(decodedLate, 1);
    std::vector<Color> plain;
    for (int y = 120; y < 420; y += 3)
        for (int x = 90; x < 390; x += 3) plain.push_back(renderer->ReadPixel(x + 450, y));
    EXPECT_TRUE(readied == plain);

    // Gone, its pictures are no longer held: a hidden picture that can be decoded again lets
    // its copy go after half a minute unseen, as before.
    const size_t kept = renderer->KeptPictureBytes();
    engine::DestroyImmediate(ahead);
    late->SetActive(false);
    for (int i = 0; i < 2000; ++i) world.Tick();
    EXPECT_LE(renderer->KeptPictureBytes() + 2u * 64 * 64 * 4, kept);
}

// A part destroyed before its turn, or a subtree left out, is not readied, and waiting for the
// rest ends.
TEST_F(OffscreenTest, WhatIsGoneOrLeftOutIsNotPrepared) {
    auto& render = engine::UiRenderSystem::Current();
    int decodedGone = 0;
    int decodedLeftOut = 0;
    int decodedKept = 0;
    engine::SceneObject* gone = Place("Gone", {0, 0}, {100, 100});
    gone->AddComponent<engine::RawImage>()->SetTexture(Decodable("gone", decodedGone, 10));
    engine::SceneObject* kept = Place("Kept", {0, 0}, {100, 100});
    engine::SceneObject* popup = Place("Popup", {0, 0}, {100, 100}, kept);
    Place("Picture", {0, 0}, {100, 100}, popup)
        ->AddComponent<engine::RawImage>()
        ->SetTexture(Decodable("popup", decodedLeftOut, 20));
    Place("Picture", {0, 0}, {100, 100}, kept)
        ->AddComponent<engine::RawImage>()
        ->SetTexture(Decodable("kept", decodedKept, 30));
    gone->SetActive(false);
    kept->SetActive(false);
    render.PrepareAhead(*gone);
    engine::SceneObject* const leftOut[] = {popup};
    render.PrepareAhead(*kept, leftOut);
    engine::DestroyImmediate(gone);
    render.FinishPreparing();
    EXPECT_EQ(render.PreparingCount(), 0u);
    EXPECT_EQ(decodedGone, 0);
    EXPECT_EQ(decodedLeftOut, 0);
    EXPECT_EQ(decodedKept, 1);
}

// A picture made where a freed one was (the same address, its versions counting from 1 again)
// is drawn as itself, not from the stretched copy kept of the one freed.
TEST_F(OffscreenTest, APictureMadeWhereAFreedOneWasIsNotDrawnFromItsCopy) {
    auto* image = Place("Stretched", {0, 0}, {300, 220})->AddComponent<engine::RawImage>();
    auto painted = [](Color c) {
        // Not made with make_shared: the memory goes as the last holder lets go, and the next
        // picture of the size is likely to be made in it.
        engine::TexturePtr t(new engine::Texture(16, 12, "painted"));
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) t->SetPixel(x, y, y < 6 ? c : Color::White());
        return t;
    };
    engine::TexturePtr first = painted(Color::Red());
    const engine::Texture* address = first.get();
    image->SetTexture(first);
    for (int i = 0; i < 4; ++i) world.Tick();  // drawn from a stretched copy from the third frame
    ExpectColor(At({0, 50}), Color::Red());
    image->SetTexture(nullptr);
    first.reset();
    engine::TexturePtr second = painted(Color::Blue());
    if (second.get() != address) GTEST_SKIP() << "the new picture was made elsewhere";
    image->SetTexture(second);
    for (int i = 0; i < 4; ++i) {
        world.Tick();
        ExpectColor(At({0, 50}), Color::Blue());
    }
}

// A picture whose pixels code reads again (a shape is cut from it) keeps them when the renderer
// converts it: reading it does not decode it a second time.
TEST_F(OffscreenTest, APictureKeptForReadingIsNotDecodedAgainAfterItIsDrawn) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        int decoded = 0;
        engine::TexturePtr picture = Decodable("read", decoded, 90);
        picture->SetKeepPixels(keep);
        engine::SceneObject* o = Place("Picture", {0, 0}, {128, 128});
        o->AddComponent<engine::RawImage>()->SetTexture(picture);
        world.Tick();
        ASSERT_EQ(decoded, 1);
        EXPECT_EQ(picture->Pixels()[1], 90);
        EXPECT_EQ(decoded, keep ? 1 : 2);
        engine::DestroyImmediate(o);
    }
}

// Stretched copies come from buffers made before the first frame. A picture that finds none to
// hold it (one stretched over a whole large screen), or one of a single colour painted over with
// a gradient under its copy, is drawn as sampled until a copy can be made: every frame shows the
// same pixels.
// Drawn only when changed: a slow fade is drawn every other frame, each step twice the size,
// and its last step a frame late at most; a move of pixels a frame is drawn every frame.
TEST_F(OffscreenTest, ASlowChangeWaitsAFrameAndAFastOneDoesNot) {
    auto& render = engine::UiRenderSystem::Current();
    render.SkipUnchangedFrames = true;
    engine::SceneObject* spot = Place("Spot", {0, 0}, {200, 200});
    auto* image = spot->AddComponent<engine::Image>();
    image->SetColor(Color{1.0f, 0.5f, 0.2f, 1.0f});
    world.Tick();
    auto drawnOver = [&](int frames, const std::function<void(int)>& step) {
        const int64_t before = render.DrawnFrames();
        for (int i = 1; i <= frames; ++i) {
            step(i);
            world.Tick();
        }
        return render.DrawnFrames() - before;
    };
    // Three colour steps a frame.
    EXPECT_EQ(drawnOver(10, [&](int i) { image->SetColor(Color{1.0f, 0.5f, 0.2f, 1.0f - i * 3.0f / 255.0f}); }), 5);
    EXPECT_EQ(drawnOver(1, [](int) {}), 0) << "the tenth step was drawn in its frame: nothing waits";
    // An eleventh step alone waits a frame, then is drawn.
    image->SetColor(Color{1.0f, 0.5f, 0.2f, 1.0f - 33.0f / 255.0f});
    world.Tick();
    const int64_t held = render.DrawnFrames();
    world.Tick();
    EXPECT_EQ(render.DrawnFrames(), held + 1) << "a step held back is drawn in the frame after";
    const Color shown = At({0, 0});
    render.Invalidate();
    world.Tick();
    ExpectColor(shown, At({0, 0}), 0.0f);
    // Four pixels a frame.
    EXPECT_EQ(drawnOver(6, [&](int i) { spot->GetRectTransform()->SetAnchoredPosition({8.0f * i, 0.0f}); }), 6);
    // Under a finger, and for a while after it lifts, a slight step is drawn in its frame.
    auto fade = [&](int i) { image->SetColor(Color{1.0f, 0.5f, 0.2f, 0.8f - i * 3.0f / 255.0f}); };
    engine::EventSystem::Current().PointerDown(-1, {10.0f, 10.0f});
    EXPECT_EQ(drawnOver(4, fade), 4) << "under the finger";
    engine::EventSystem::Current().PointerUp(-1, {10.0f, 10.0f});
    EXPECT_EQ(drawnOver(4, [&](int i) { fade(4 + i); }), 4) << "just after it lifts";
    render.SkipUnchangedFrames = false;
}

TEST(StretchedCopies, APictureWithoutACopyLooksAsOneWithIt) {
    yktest::World world;
    std::string error;
    auto renderer = engine::SdlRenderer::Offscreen(1920, 1080, error);
    ASSERT_TRUE(renderer) << error;
    auto& render = engine::UiRenderSystem::Current();
    render.SetRenderer(renderer.get());
    engine::SceneObject* canvas = engine::CreateUIObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto gradient = [](engine::Texture& tex) {
        for (int y = 0; y < tex.Height(); ++y)
            for (int x = 0; x < tex.Width(); ++x)
                tex.SetPixel(x, y, Color{x / 15.0f, y / 11.0f, 0.4f, 0.6f + x / 40.0f});
    };
    struct Case {
        const char* Name;
        engine::Vector2 Size;
        bool PaintedLater;
    };
    const Case cases[] = {
        {"over the whole screen, larger than any buffer", {1920, 1080}, false},
        {"one colour, then painted", {700, 500}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto tex = std::make_shared<engine::Texture>(16, 12, "stretched");
        if (c.PaintedLater)
            tex->Fill(Color{0.2f, 0.5f, 0.9f, 1.0f});
        else
            gradient(*tex);
        engine::SceneObject* o = engine::CreateUIObject("Stretched", canvas);
        o->GetRectTransform()->SetSizeDelta(c.Size);
        o->AddComponent<engine::Image>()->SetSprite(engine::Sprite::FromTexture(tex, "stretched"));
        auto frame = [&] {
            world.Tick();
            std::vector<Color> pixels;
            for (int y = 300; y < 780; y += 7)
                for (int x = 600; x < 1320; x += 7) pixels.push_back(renderer->ReadPixel(x, y));
            return pixels;
        };
        for (int i = 0; i < 4; ++i) frame();  // a copy of the one colour, where there can be one
        if (c.PaintedLater) gradient(*tex);
        const std::vector<Color> sampled = frame();
        for (int i = 0; i < 6; ++i) {
            const std::vector<Color> later = frame();
            ASSERT_EQ(later.size(), sampled.size());
            for (size_t p = 0; p < later.size(); ++p) ExpectColor(later[p], sampled[p], 0.03f);
        }
        engine::DestroyImmediate(o);
    }
    render.SetRenderer(nullptr);
}

TEST_F(OffscreenTest, CardTurnedAboutItsVerticalAxisIsSqueezed) {
    engine::SceneObject* card = Place("Card", {0, 0}, {400, 200});
    card->AddComponent<engine::Image>();
    card->GetTransform().SetLocalEulerAngles({0, 60, 0});  // cos 60 = half as wide
    world.Tick();
    ExpectColor(At({90, 0}), Color::White());
    ExpectColor(At({110, 0}), Color::Black());
}

TEST_F(OffscreenTest, FrameIsWrittenAsPng) {
    Place("Box", {0, 0}, {200, 200})->AddComponent<engine::Image>();
    const auto path = std::filesystem::temp_directory_path() / "yk_offscreen_test.png";
    std::filesystem::remove(path);
    renderer->CaptureNextFrame(path.string());
    world.Tick();
    const auto results = renderer->TakeCaptureResults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].second, "");
    EXPECT_GT(std::filesystem::file_size(path), 100u);
    std::filesystem::remove(path);

    renderer->CaptureNextFrame("/nonexistent-folder/x.png");
    world.Tick();
    const auto failed = renderer->TakeCaptureResults();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].second, "");
}

// A picture that cannot be written whole is reported, and never leaves a cut file in the place of
// an earlier one: a device that is full, and a disk that fills up in the middle of the write (a
// file size limit stands in for it).
TEST_F(OffscreenTest, APictureThatCannotBeWrittenIsReportedAndLeavesNoCutFile) {
    Place("Box", {0, 0}, {200, 200})->AddComponent<engine::Image>();
    const auto dir = std::filesystem::temp_directory_path() / ("yk_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto earlier = dir / "shot.png";
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        return names;
    };
    auto capture = [&](const std::string& path) {
        renderer->CaptureNextFrame(path);
        world.Tick();
        auto results = renderer->TakeCaptureResults();
        EXPECT_EQ(results.size(), 1u);
        return results.empty() ? std::string("no result") : results[0].second;
    };

    EXPECT_EQ(capture(earlier.string()), "");
    const auto whole = std::filesystem::file_size(earlier);
    EXPECT_EQ(entries(), std::vector<std::string>{"shot.png"}) << "no temporary file stays behind";

    EXPECT_NE(capture("/dev/full").find("No space left on device"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << "a device is written to, never replaced";

    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string error = capture(earlier.string());
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_NE(error.find("could not be written"), std::string::npos) << error;
    EXPECT_EQ(std::filesystem::file_size(earlier), whole) << "the earlier picture is whole";
    EXPECT_EQ(entries(), std::vector<std::string>{"shot.png"});

    EXPECT_NE(capture(dir.string()).find("is a directory"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(OffscreenCanvasShape, TheCanvasCoversTheWholeWindow) {
    yktest::World world;
    std::string error;
    // 4:3 output: the 16:9 reference area scales by 0.5 and leaves 90 pixels above and below,
    // which the canvas covers too.
    auto renderer = engine::SdlRenderer::Offscreen(960, 720, error);
    ASSERT_TRUE(renderer) << error;
    engine::UiRenderSystem::Current().SetRenderer(renderer.get());
    engine::SceneObject* canvas = engine::CreateUIObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::SceneObject* full = engine::CreateUIObject("Full", canvas);
    full->GetRectTransform()->StretchToParent();
    full->AddComponent<engine::Image>()->SetColor(Color::Blue());
    // A reference-sized child stays in the middle band.
    engine::SceneObject* middle = engine::CreateUIObject("Middle", canvas);
    middle->GetRectTransform()->SetSizeDelta({1920, 1080});
    middle->AddComponent<engine::Image>();
    world.Tick();
    ExpectColor(renderer->ReadPixel(480, 360), Color::White());
    ExpectColor(renderer->ReadPixel(480, 91), Color::White());
    ExpectColor(renderer->ReadPixel(480, 88), Color::Blue());
    ExpectColor(renderer->ReadPixel(480, 1), Color::Blue());
    ExpectColor(renderer->ReadPixel(480, 718), Color::Blue());
    engine::UiRenderSystem::Current().SetRenderer(nullptr);
}

// A window drawn by the processor, on the dummy video driver: frames go into the window's own
// pixels, a change in one place redraws that place alone and leaves pixels a whole redraw
// would give, and a resized window starts again from a whole frame of its new size.
TEST(SoftwareWindow, PartsDrawnAgainMatchTheWholeFrameAndAResizeDrawsAnew) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    yktest::World world;
    engine::SdlWindow window;
    ASSERT_TRUE(window.Open("test", 480, 270, false)) << window.Error();
    std::string error;
    auto renderer = engine::SdlRenderer::ForWindow(window.Native(), error, engine::SdlRenderer::eDriver::Software);
    ASSERT_TRUE(renderer) << error;
    EXPECT_TRUE(renderer->Software());
    ASSERT_TRUE(renderer->KeepsFrame());
    auto& render = engine::UiRenderSystem::Current();
    render.SetRenderer(renderer.get());
    render.SkipUnchangedFrames = true;
    render.ClearColor = Color::Black();

    engine::SceneObject* canvas = engine::CreateUIObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto gradient = std::make_shared<engine::Texture>(32, 18, "gradient");
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 32; ++x) gradient->SetPixel(x, y, Color{x / 31.0f, y / 17.0f, 0.4f, 1.0f});
    engine::SceneObject* back = engine::CreateUIObject("Back", canvas);
    back->GetRectTransform()->StretchToParent();
    back->AddComponent<engine::Image>()->SetSprite(engine::Sprite::FromTexture(gradient, "gradient"));
    auto place = [&](const char* name, Vector2 at) {
        engine::SceneObject* o = engine::CreateUIObject(name, canvas);
        o->GetRectTransform()->SetSizeDelta({120, 90});
        o->GetRectTransform()->SetAnchoredPosition(at);
        o->AddComponent<engine::Image>()->SetColor(Color{1.0f, 0.9f, 0.2f, 0.7f});
        return o;
    };
    engine::SceneObject* moving = place("Moving", {-600, -300});
    engine::SceneObject* blinking = place("Blinking", {700, 350});
    // A turned picture is drawn as a quad; the moving one passes over it, so parts of it are
    // drawn again, and must match the whole.
    engine::SceneObject* turned = place("Turned", {-470, -250});
    turned->GetComponent<engine::Image>()->SetSprite(engine::Sprite::FromTexture(gradient, "gradient"));
    turned->GetComponent<engine::Image>()->SetColor(Color{1.0f, 1.0f, 1.0f, 0.8f});
    turned->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 21.0f});
    auto shown = [&] {
        SDL_Surface* s = SDL_GetWindowSurface(window.Native());
        std::vector<uint32_t> pixels;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x) pixels.push_back(row[x] & 0xffffffu);
        }
        return pixels;
    };
    world.Tick();
    for (int step = 1; step <= 4; ++step) {
        const int64_t parts = render.PartFrames();
        moving->GetRectTransform()->SetAnchoredPosition({-600.0f + 37.5f * step, -300.0f + 11.25f * step});
        blinking->GetComponent<engine::Image>()->SetColor(Color{0.2f, 0.9f, 1.0f, 0.25f * step});
        world.Tick();
        EXPECT_EQ(render.PartFrames(), parts + 1) << "step " << step << " drew only what changed";
        const std::vector<uint32_t> part = shown();
        render.Invalidate();
        world.Tick();
        EXPECT_EQ(shown(), part) << "step " << step;
    }

    SDL_SetWindowSize(window.Native(), 320, 180);
    ASSERT_TRUE(window.PumpEvents());
    const int64_t parts = render.PartFrames();
    world.Tick();
    EXPECT_EQ(render.PartFrames(), parts) << "a resized window is drawn whole";
    EXPECT_EQ(renderer->Width(), 320);
    const Color middle = renderer->ReadPixel(160, 90);
    EXPECT_NEAR(middle.r, 0.5f, 0.05f) << "the gradient fills the new size";
    EXPECT_NEAR(middle.g, 0.5f, 0.05f);
    render.SkipUnchangedFrames = false;
    render.SetRenderer(nullptr);
}

}  // namespace
