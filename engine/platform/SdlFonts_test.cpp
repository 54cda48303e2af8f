// The glyph atlas against SDL_ttf drawing the same lines whole: the same box, the same pixels,
// the same widths; lines it cannot draw go whole; a changed text reuses the atlas and shows the
// new string; tints, fades and pages let go under a small budget draw as a fresh renderer does.
#include "engine/platform/SdlFonts.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/core/Utf8.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderSystem.h"
#include "tests/support/World.h"

namespace {

using engine::Color;

// A face opened apart from the backend's, to draw the reference lines with.
struct Face {
    TTF_Font* Font = nullptr;
    Face(const std::string& name, int32_t px) {
        TTF_Init();
        Font = TTF_OpenFont(engine::SdlFonts::ResolveFontFile(name).c_str(), px);
    }
    ~Face() {
        if (Font) TTF_CloseFont(Font);
        TTF_Quit();
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
};

// Coverage of a line, row by row.
struct Coverage {
    int32_t W = 0;
    int32_t H = 0;
    std::vector<int> A;
    int At(int32_t x, int32_t y) const { return x < 0 || y < 0 || x >= W || y >= H ? 0 : A[y * W + x]; }
};

Coverage Whole(TTF_Font* font, const std::string& text) {
    Coverage c;
    SDL_Surface* drawn = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!drawn) return c;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(drawn);
    c.W = argb->w;
    c.H = argb->h;
    c.A.resize(static_cast<size_t>(c.W) * static_cast<size_t>(c.H));
    for (int32_t y = 0; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x)
            c.A[y * c.W + x] = static_cast<const uint32_t*>(argb->pixels)[y * (argb->pitch / 4) + x] >> 24;
    SDL_FreeSurface(argb);
    return c;
}

// The glyphs composed over each other as the renderer blends them.
Coverage Composed(const std::vector<engine::GlyphQuad>& glyphs, int32_t w, int32_t h) {
    Coverage c{w, h, std::vector<int>(static_cast<size_t>(w) * static_cast<size_t>(h), 0)};
    for (const engine::GlyphQuad& g : glyphs)
        for (int32_t y = 0; y < g.H; ++y)
            for (int32_t x = 0; x < g.W; ++x) {
                const int32_t tx = g.Left + x, ty = g.Top + y;
                if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
                const int a = static_cast<int>(std::lround(g.Page->GetPixel(g.X + x, g.Y + y).a * 255.0f));
                int& to = c.A[ty * w + tx];
                to = a + to * (255 - a) / 255;
            }
    return c;
}

// The largest difference of coverage, the glyphs shifted by at most a pixel as a whole.
int Difference(const Coverage& a, const Coverage& b) {
    int best = 256;
    for (int dx = -1; dx <= 1; ++dx) {
        int worst = 0;
        for (int32_t y = 0; y < std::max(a.H, b.H); ++y)
            for (int32_t x = 0; x < std::max(a.W, b.W); ++x)
                worst = std::max(worst, std::abs(a.At(x + dx, y) - b.At(x, y)));
        best = std::min(best, worst);
    }
    return best;
}

// A code point the face has no glyph for, among symbols drawn one by one.
std::string MissingFrom(TTF_Font* font) {
    for (char32_t cp : {U'\u2603', U'\u2654', U'\u265E', U'\u2690', U'\u2A00', U'\u2B50', U'\u27B0'})
        if (!TTF_GlyphIsProvided32(font, cp)) return engine::Utf8::FromCodePoint(cp);
    return {};
}

struct LineCase {
    const char* Font;
    int32_t Px;
    std::string Text;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.Font << " " << c.Px << " \"" << c.Text << "\"";
}

class GlyphLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(GlyphLineTest, DrawsAndMeasuresAsTheWholeLine) {
    const LineCase& c = GetParam();
    ASSERT_FALSE(engine::SdlFonts::ResolveFontFile(c.Font).empty()) << "the Nanum fonts are missing";
    Face face(c.Font, c.Px);
    ASSERT_TRUE(face.Font);
    std::string text = c.Text;
    if (text.find('?') != std::string::npos) {
        const std::string missing = MissingFrom(face.Font);
        ASSERT_FALSE(missing.empty()) << "every candidate symbol is in the face";
        text.replace(text.find('?'), 1, missing);
    }
    engine::SdlFonts fonts;
    std::vector<engine::GlyphQuad> glyphs;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(fonts.LayOutGlyphs(c.Font, c.Px, text, glyphs, w, h)) << text;
    const Coverage whole = Whole(face.Font, text);
    EXPECT_EQ(w, whole.W) << "the box SDL_ttf draws the line in";
    EXPECT_EQ(h, whole.H);
    EXPECT_LE(Difference(Composed(glyphs, w, h), whole), 8) << text;
    int tw = 0, th = 0;
    ASSERT_EQ(TTF_SizeUTF8(face.Font, text.c_str(), &tw, &th), 0);
    EXPECT_EQ(fonts.MeasureWidth(c.Font, c.Px, text), static_cast<float>(tw));
    EXPECT_EQ(fonts.MeasureWidth(c.Font, c.Px, text), static_cast<float>(w)) << "measured as drawn";
    EXPECT_EQ(fonts.LinesRendered(), 0) << "nothing drawn whole";
}

INSTANTIATE_TEST_SUITE_P(
    LatinKoreanMixedAtTwoSizes, GlyphLineTest,
    ::testing::Values(LineCase{"NanumSquareRoundR", 24, "0123456789"}, LineCase{"NanumSquareRoundEB", 60, "0123456789"},
                      LineCase{"NanumSquareRoundB", 24, "04:59"}, LineCase{"NanumSquareRoundEB", 60, "04:59"},
                      LineCase{"NanumSquareRoundR", 24, "정답입니다 잘했어요"},
                      LineCase{"NanumSquareRoundB", 60, "정답입니다 잘했어요"},
                      LineCase{"NanumSquareRoundR", 24, "점수 1,250점 (x3 콤보!) 100%"},
                      LineCase{"NanumSquareRoundEB", 60, "½ + ¼ = ¾, 7×8÷2"},
                      // Kerned pairs move by fractions of a pixel that add up along a line.
                      LineCase{"NanumSquareRoundR", 24, "AVAWAY Tokyo Wave, Type LTA"},
                      LineCase{"NanumSquareRoundB", 60, "AVAWAY Tokyo"},
                      // Enough glyphs of one size that its page grows under the first ones.
                      LineCase{"NanumSquareRoundR", 60, "가각간갇갈감갑값강개객갠갤갬갭갯갱거걱건걷걸검겁것겅게겐겔겜"},
                      // '?' stands for a symbol the face lacks: drawn as the face's missing-glyph box.
                      LineCase{"NanumSquareRoundR", 24, "a?b"}, LineCase{"NanumSquareRoundEB", 60, "점?수"}));

TEST(SdlFontsTest, LinesThatShapingChangesAreDrawnWhole) {
    const std::string font = engine::Text::DefaultFont;
    Face face(font, 30);
    ASSERT_TRUE(face.Font);
    engine::SdlFonts fonts;
    // A combining accent, conjoining jamo, a zero-width space, a control character.
    for (const std::string text : {"e\xCC\x81t\xC3\xA9", "\xE1\x84\x80\xE1\x85\xA1",
                                   "a\xE2\x80\x8B"
                                   "b",
                                   "a\tb"}) {
        std::vector<engine::GlyphQuad> glyphs(1);
        int32_t w = -1, h = -1;
        EXPECT_FALSE(fonts.LayOutGlyphs(font, 30, text, glyphs, w, h)) << text;
        EXPECT_EQ(glyphs.size(), 1u) << "nothing appended";
        int tw = 0, th = 0;
        ASSERT_EQ(TTF_SizeUTF8(face.Font, text.c_str(), &tw, &th), 0);
        EXPECT_EQ(fonts.MeasureWidth(font, 30, text), static_cast<float>(tw)) << text;
        const engine::TexturePtr line = fonts.RenderLine(font, 30, text);
        ASSERT_TRUE(line) << text;
        EXPECT_EQ(line->Width(), tw);
    }
}

// Texts drawn off screen at half the reference size.
struct AtlasDrawTest : ::testing::Test {
    yktest::World world;
    engine::SceneObject* canvas = nullptr;
    static constexpr int32_t W = 960, H = 540;

    void SetUp() override {
        ASSERT_FALSE(engine::SdlFonts::ResolveFontFile(engine::Text::DefaultFont).empty())
            << "the Nanum fonts are missing";
        engine::UiRenderSystem::Current().ClearColor = Color::Black();
        canvas = engine::CreateUIObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    void TearDown() override {
        engine::UiRenderSystem::Current().SkipUnchangedFrames = false;
        engine::UiRenderSystem::Current().SetRenderer(nullptr);
    }

    std::unique_ptr<engine::SdlRenderer> NewRenderer() {
        std::string error;
        auto r = engine::SdlRenderer::Offscreen(W, H, error);
        EXPECT_TRUE(r) << error;
        return r;
    }
    engine::Text* AddText(const std::string& s, engine::Vector2 centre, int32_t size,
                          engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = engine::CreateUIObject("Label", parent ? parent : canvas);
        o->GetRectTransform()->SetAnchoredPosition(centre);
        o->GetRectTransform()->SetSizeDelta({1200, 240});
        auto* text = o->AddComponent<engine::Text>();
        text->SetText(s);
        text->SetFontSize(size);
        text->SetAlignment(engine::eTextAnchor::MiddleCenter);
        text->SetColor(Color::White());
        return text;
    }
    // Every pixel of the frame a renderer drew, as 8-bit channels.
    std::vector<uint32_t> Frame(engine::SdlRenderer& r) {
        std::vector<uint32_t> px;
        px.reserve(static_cast<size_t>(W) * H);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const Color c = r.ReadPixel(x, y);
                px.push_back(static_cast<uint32_t>(std::lround(c.r * 255)) << 16 |
                             static_cast<uint32_t>(std::lround(c.g * 255)) << 8 |
                             static_cast<uint32_t>(std::lround(c.b * 255)));
            }
        return px;
    }
    std::vector<uint32_t> DrawnBy(engine::SdlRenderer& r) {
        engine::UiRenderSystem::Current().SetRenderer(&r);
        world.Tick();
        return Frame(r);
    }
};

TEST_F(AtlasDrawTest, AChangedTextReusesTheAtlasAndShowsTheNewString) {
    engine::Text* clock = AddText("12:34", {0, 100}, 120);
    engine::Text* label = AddText("남은 시간", {0, -100}, 80);
    auto used = NewRenderer();
    const std::vector<uint32_t> before = DrawnBy(*used);
    const engine::SdlFonts& fonts = used->TextFonts();
    const size_t pages = fonts.AtlasPages();
    const int64_t glyphs = fonts.GlyphsRendered();
    EXPECT_GT(glyphs, 0);

    clock->SetText("43:21");
    label->SetText("시간 남은");
    const std::vector<uint32_t> after = DrawnBy(*used);
    EXPECT_EQ(fonts.AtlasPages(), pages) << "no new page for glyphs already there";
    EXPECT_EQ(fonts.GlyphsRendered(), glyphs) << "no glyph rasterised again";
    EXPECT_EQ(fonts.LinesRendered(), 0);
    EXPECT_NE(after, before);

    auto fresh = NewRenderer();
    EXPECT_EQ(DrawnBy(*fresh), after) << "the new strings, as a renderer that never drew the old ones draws them";
}

TEST_F(AtlasDrawTest, AFrameKeptToBeDrawnLaterShowsGlyphsAddedAfterIt) {
    // The first text's glyphs are recorded, then the second's fill their page past its size:
    // the frame, drawn only when it is compared at its end, still shows the first text.
    AddText("12", {0, 300}, 60);
    AddText("가각간갇갈감갑값강개객갠갤갬갭갯갱거걱건걷걸검겁것겅게", {0, 0}, 60);
    AddText("12", {0, -300}, 60);
    auto direct = NewRenderer();
    const std::vector<uint32_t> expected = DrawnBy(*direct);
    engine::UiRenderSystem::Current().SkipUnchangedFrames = true;
    auto kept = NewRenderer();
    EXPECT_EQ(DrawnBy(*kept), expected);
}

TEST_F(AtlasDrawTest, AHiddenTextHoldsNoPageTheAtlasHasReplaced) {
    engine::Text* hidden = AddText("12", {0, 300}, 60);
    auto r = NewRenderer();
    DrawnBy(*r);
    EXPECT_EQ(r->UploadedTextures(), 1u);
    hidden->GetSceneObject()->SetActive(false);
    // Enough new glyphs of the same size that their page grows into a new picture.
    AddText("가각간갇갈감갑값강개객갠갤갬갭갯갱거걱건걷걸검겁것겅게", {0, 0}, 60);
    world.Frames(130);  // past the renderer's sweep of pictures no one holds
    EXPECT_EQ(r->UploadedTextures(), 1u) << "the page the hidden text was drawn from is freed";
}

TEST_F(AtlasDrawTest, TheTextsColourAndFadeTintTheGlyphs) {
    engine::SceneObject* group = engine::CreateUIObject("Group", canvas);
    group->GetRectTransform()->SetAnchors({0, 0}, {1, 1});
    group->GetRectTransform()->SetSizeDelta({0, 0});
    auto* fade = group->AddComponent<engine::CanvasGroup>();
    engine::Text* text = AddText("8888", {0, 0}, 200, group);
    text->SetColor(Color{1.0f, 0.5f, 0.0f, 1.0f});
    auto r = NewRenderer();
    for (const float alpha : {1.0f, 0.5f}) {
        fade->SetAlpha(alpha);
        const std::vector<uint32_t> px = DrawnBy(*r);
        uint32_t brightest = 0;
        int lit = 0;
        for (uint32_t p : px) {
            if ((p >> 16) > (brightest >> 16)) brightest = p;
            lit += p != 0;
        }
        EXPECT_GT(lit, 1000) << "the digits are drawn";
        EXPECT_NEAR(static_cast<int>(brightest >> 16), 255 * alpha, 3) << alpha;
        EXPECT_NEAR(static_cast<int>((brightest >> 8) & 255), 128 * alpha, 3) << alpha;
        EXPECT_EQ(brightest & 255, 0u) << alpha;
    }
}

TEST_F(AtlasDrawTest, PagesLetGoUnderASmallBudgetAreLaidOutAgain) {
    AddText("0123456789", {0, 300}, 90);
    AddText("가나다라마바사", {0, 0}, 110);
    AddText("아자차카타파하", {0, -300}, 130);
    auto tight = NewRenderer();
    tight->TextFonts().SetAtlasBudget(64 << 10);
    std::vector<uint32_t> px;
    for (int frame = 0; frame < 3; ++frame) px = DrawnBy(*tight);

    auto roomy = NewRenderer();
    const std::vector<uint32_t> expected = DrawnBy(*roomy);
    EXPECT_LT(tight->TextFonts().AtlasBytes(), roomy->TextFonts().AtlasBytes()) << "pages were let go";
    EXPECT_EQ(px, expected);
}

}  // namespace
