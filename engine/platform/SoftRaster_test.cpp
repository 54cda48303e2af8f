// The processor's drawing loops: blends agree with the arithmetic of straight colours, a pixel
// comes out the same whichever way it is reached (four at a time or alone, clipped or whole,
// from a stretched copy or stretched as drawn), two triangles sharing an edge draw each pixel
// once, and bad rectangles or corners draw nothing rather than outside the memory.
#include "engine/platform/SoftRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace engine::soft;

struct Canvas {
    Canvas(int32_t w, int32_t h, Pixel fill = 0xff102030u) : pixels(static_cast<size_t>(w) * h, fill) {
        surface = {pixels.data(), w, h, w};
    }
    Pixel At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * surface.Stride + x]; }
    std::vector<Pixel> pixels;
    Surface surface;
};

uint32_t Channel(Pixel p, int shift) {
    return (p >> shift) & 255u;
}

// A picture of straight colours with every kind of alpha: clear, soft and solid.
Image Noise(int32_t w, int32_t h, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<uint8_t>(random());
        const uint32_t kind = random() % 4;
        rgba[i + 3] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(random());
    }
    Image image;
    FromRgba(rgba.data(), w, h, image);
    return image;
}

TEST(SoftRaster, BlendsAgreeWithStraightColourArithmetic) {
    struct Case {
        const char* what;
        uint8_t r, g, b, a;  // the picture's one pixel, straight
        Tint tint;
    };
    const Case cases[] = {
        {"solid", 200, 100, 50, 255, {}},
        {"clear", 200, 100, 50, 0, {}},
        {"half", 255, 255, 255, 128, {}},
        {"soft edge", 10, 240, 90, 37, {}},
        {"faded", 200, 100, 50, 255, {255, 255, 255, 90}},
        {"tinted", 255, 255, 255, 200, {30, 120, 250, 255}},
        {"tinted and faded", 180, 60, 220, 160, {200, 90, 40, 70}},
    };
    for (const Case& c : cases) {
        const uint8_t rgba[4] = {c.r, c.g, c.b, c.a};
        Image image;
        FromRgba(rgba, 1, 1, image);
        EXPECT_EQ(image.Opaque, c.a == 255) << c.what;
        // Wide enough to go four at a time, with a pixel left over.
        Canvas canvas(9, 1, 0xff405060u);
        for (int32_t x = 0; x < 9; ++x)
            Blit(canvas.surface, image, {0, 0, 1, 1}, {x, 0, 1, 1}, canvas.surface.Bounds(), c.tint);
        const float a = c.a / 255.0f * c.tint.A / 255.0f;
        const float want[3] = {c.r / 255.0f * c.tint.R / 255.0f * a + 0x40 / 255.0f * (1 - a),
                               c.g / 255.0f * c.tint.G / 255.0f * a + 0x50 / 255.0f * (1 - a),
                               c.b / 255.0f * c.tint.B / 255.0f * a + 0x60 / 255.0f * (1 - a)};
        for (int32_t x = 0; x < 9; ++x) {
            const Pixel p = canvas.At(x, 0);
            EXPECT_EQ(Channel(p, 24), 255u) << c.what;
            EXPECT_NEAR(Channel(p, 16), want[0] * 255.0f, 2.0f) << c.what;
            EXPECT_NEAR(Channel(p, 8), want[1] * 255.0f, 2.0f) << c.what;
            EXPECT_NEAR(Channel(p, 0), want[2] * 255.0f, 2.0f) << c.what;
        }
    }
}

// A part of a frame drawn again must give the bytes the whole draw gave: cut at every offset
// (so a pixel falls first in a run of four, then alone), stretched or not, mirrored or not.
TEST(SoftRaster, AClippedDrawGivesTheBytesOfTheWholeDraw) {
    const Image image = Noise(23, 17, 7);
    struct Case {
        const char* what;
        IRect to;
        Tint tint;
        bool mirror;
    };
    const Case cases[] = {
        {"own size", {3, 2, 23, 17}, {}, false},
        {"own size, tinted", {3, 2, 23, 17}, {90, 200, 255, 180}, false},
        {"mirrored", {3, 2, 23, 17}, {255, 255, 255, 140}, true},
        {"stretched", {1, 1, 61, 37}, {}, false},
        {"shrunk and mirrored", {4, 3, 13, 9}, {200, 200, 200, 255}, true},
    };
    for (const Case& c : cases) {
        Canvas whole(70, 45);
        Blit(whole.surface, image, {0, 0, 23, 17}, c.to, whole.surface.Bounds(), c.tint, c.mirror);
        for (int32_t cut = 0; cut < 9; ++cut) {
            Canvas parts(70, 45);
            const IRect left{0, 0, c.to.X + cut, 45};
            const IRect right{c.to.X + cut, 0, 70, 45};
            Blit(parts.surface, image, {0, 0, 23, 17}, c.to, left, c.tint, c.mirror);
            Blit(parts.surface, image, {0, 0, 23, 17}, c.to, right, c.tint, c.mirror);
            EXPECT_EQ(parts.pixels, whole.pixels) << c.what << ", cut at " << cut;
        }
    }
}

TEST(SoftRaster, AStretchedCopyBlitsAsTheStretchedDraw) {
    const Image image = Noise(31, 19, 3);
    const IRect part{4, 2, 20, 15};
    for (const IRect to : {IRect{5, 6, 57, 33}, IRect{2, 1, 9, 7}}) {
        Image copy;
        Stretch(image, part, to.W, to.H, copy);
        for (const bool mirror : {false, true}) {
            Canvas direct(70, 45);
            Canvas copied(70, 45);
            const Tint fade{255, 255, 255, 200};
            Blit(direct.surface, image, part, to, direct.surface.Bounds(), fade, mirror);
            Blit(copied.surface, copy, {0, 0, to.W, to.H}, to, copied.surface.Bounds(), fade, mirror);
            EXPECT_EQ(copied.pixels, direct.pixels) << to.W << "x" << to.H << (mirror ? " mirrored" : "");
        }
    }
    // A copy of the part that lies on screen of a draw hanging off the canvas's left edge.
    for (const bool mirror : {false, true}) {
        const IRect to{-30, 4, 90, 33};
        const IRect onScreen{30, 0, 60, 33};  // of the drawn rectangle
        Image copy;
        Stretch(image, part, to.W, to.H, onScreen, mirror, false, copy);
        Canvas direct(70, 45);
        Canvas copied(70, 45);
        Blit(direct.surface, image, part, to, direct.surface.Bounds(), {}, mirror);
        Blit(copied.surface, copy, {0, 0, 60, 33}, {0, 4, 60, 33}, copied.surface.Bounds(), {});
        EXPECT_EQ(copied.pixels, direct.pixels) << "the part on screen" << (mirror ? ", mirrored" : "");
    }
    // A part sampled never reaches outside itself: a nine-slice centre never shows its border.
    std::vector<uint8_t> rgba(10 * 10 * 4, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool centre = x >= 3 && x < 7 && y >= 3 && y < 7;
            uint8_t* p = &rgba[(y * 10 + x) * 4];
            p[0] = centre ? 255 : 0;
            p[3] = 255;
        }
    Image framed;
    FromRgba(rgba.data(), 10, 10, framed);
    Image centre;
    Stretch(framed, {3, 3, 4, 4}, 40, 40, centre);
    for (Pixel p : centre.Pixels) ASSERT_EQ(p, 0xffff0000u);
}

TEST(SoftRaster, MirroredDrawsReadTheSourceBackwards) {
    const Image image = Noise(13, 5, 11);
    Canvas canvas(13, 5, 0);
    Blit(canvas.surface, image, {0, 0, 13, 5}, {0, 0, 13, 5}, canvas.surface.Bounds(), {}, true, true);
    Canvas plain(13, 5, 0);
    Blit(plain.surface, image, {0, 0, 13, 5}, {0, 0, 13, 5}, plain.surface.Bounds(), {});
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 13; ++x) EXPECT_EQ(canvas.At(x, y), plain.At(12 - x, 4 - y)) << x << ", " << y;
}

TEST(SoftRaster, TwoTrianglesOfAQuadDrawEachPixelOnce) {
    // Half-transparent white over black: a pixel drawn twice would come out brighter, one
    // missed would stay black.
    Canvas canvas(64, 48, 0xff000000u);
    const Vertex a{5.3f, 4.7f, 0, 0, 1, 1, 1, 0.5f};
    const Vertex b{58.1f, 9.2f, 0, 0, 1, 1, 1, 0.5f};
    const Vertex c{51.6f, 43.9f, 0, 0, 1, 1, 1, 0.5f};
    const Vertex d{8.8f, 40.4f, 0, 0, 1, 1, 1, 0.5f};
    Triangle(canvas.surface, nullptr, a, b, c, canvas.surface.Bounds());
    Triangle(canvas.surface, nullptr, a, c, d, canvas.surface.Bounds());
    int32_t drawn = 0;
    for (Pixel p : canvas.pixels) {
        const uint32_t red = Channel(p, 16);
        ASSERT_TRUE(red == 0u || red == 128u) << "a pixel drawn twice: " << red;
        drawn += red == 128u ? 1 : 0;
    }
    // The quad's area by the shoelace formula, give or take its rim.
    EXPECT_NEAR(drawn, 1689, 30);

    // A picture mapped texel for texel onto two triangles comes out as it went in.
    const Image image = Noise(20, 12, 5);
    Canvas textured(20, 12, 0xff000000u);
    Canvas blitted(20, 12, 0xff000000u);
    const Vertex p0{0, 0, 0, 0}, p1{20, 0, 20, 0}, p2{20, 12, 20, 12}, p3{0, 12, 0, 12};
    Triangle(textured.surface, &image, p0, p1, p2, textured.surface.Bounds());
    Triangle(textured.surface, &image, p0, p2, p3, textured.surface.Bounds());
    Blit(blitted.surface, image, {0, 0, 20, 12}, {0, 0, 20, 12}, blitted.surface.Bounds(), {});
    EXPECT_EQ(textured.pixels, blitted.pixels);
}

TEST(SoftRaster, BadRectanglesAndCornersDrawNothing) {
    const Image image = Noise(8, 8, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e7f;
    Canvas canvas(16, 16);
    const std::vector<Pixel> before = canvas.pixels;
    Blit(canvas.surface, image, {4, 4, 8, 8}, {0, 0, 8, 8}, canvas.surface.Bounds(), {});    // past the picture
    Blit(canvas.surface, image, {-1, 0, 4, 4}, {0, 0, 8, 8}, canvas.surface.Bounds(), {});   // before it
    Blit(canvas.surface, image, {0, 0, 8, 8}, {0, 0, 0, 8}, canvas.surface.Bounds(), {});    // no width
    Blit(canvas.surface, image, {0, 0, 8, 8}, {20, 20, 8, 8}, canvas.surface.Bounds(), {});  // off the canvas
    Triangle(canvas.surface, &image, {nan, 0, 0, 0}, {5, 5, 0, 0}, {0, 5, 0, 0}, canvas.surface.Bounds());
    Triangle(canvas.surface, nullptr, {1, 1}, {5, 5}, {9, 9}, canvas.surface.Bounds());  // a line
    Image broken = image;
    broken.Pixels.resize(10);
    Blit(canvas.surface, broken, {0, 0, 8, 8}, {0, 0, 8, 8}, canvas.surface.Bounds(), {});
    EXPECT_EQ(canvas.pixels, before);
    // Corners far outside still draw only what lies on the canvas.
    Triangle(canvas.surface, nullptr, {-huge, -huge}, {huge, -huge}, {0, huge}, canvas.surface.Bounds());
    for (Pixel p : canvas.pixels) EXPECT_EQ(p, 0xffffffffu);
}

}  // namespace
