// The processor's drawing loops: blends agree with the arithmetic of straight colours, a pixel
// comes out the same whichever way it is reached (four at a time or alone, clipped or whole,
// from a stretched copy or stretched as drawn), two triangles sharing an edge draw each pixel
// once, and bad rectangles or corners draw nothing rather than outside the memory.
#include "engine/platform/SoftRaster.h"

#include <gtest/gtest.h>

#include <array>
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

namespace {

using namespace engine::soft;

// The corners of a w x h picture turned by `degrees` about (cx, cy) and scaled by sx, sy
// (negative mirrors), in the order a quad takes them: texel corners (0,0), (w,0), (w,h), (0,h).
std::array<Vertex, 4> Turned(float cx, float cy, int32_t w, int32_t h, float degrees, float sx, float sy,
                             Tint tint = {}) {
    const double r = degrees * 3.14159265358979 / 180.0;
    const double cs = std::cos(r), sn = std::sin(r);
    const float us[4] = {0, float(w), float(w), 0};
    const float vs[4] = {0, 0, float(h), float(h)};
    std::array<Vertex, 4> out;
    for (int i = 0; i < 4; ++i) {
        const double x = (us[i] - w / 2.0) * sx, y = (vs[i] - h / 2.0) * sy;
        out[i] = {static_cast<float>(cx + x * cs - y * sn),
                  static_cast<float>(cy + x * sn + y * cs),
                  us[i],
                  vs[i],
                  tint.R / 255.0f,
                  tint.G / 255.0f,
                  tint.B / 255.0f,
                  tint.A / 255.0f};
    }
    return out;
}

void DrawQuad(Canvas& canvas, const Image* image, const std::array<Vertex, 4>& q, const IRect& clip) {
    Quad(canvas.surface, image, q[0], q[1], q[2], q[3], clip);
}

void DrawTriangles(Canvas& canvas, const Image* image, const std::array<Vertex, 4>& q, const IRect& clip) {
    Triangle(canvas.surface, image, q[0], q[1], q[2], clip);
    Triangle(canvas.surface, image, q[0], q[2], q[3], clip);
}

// The largest difference of any channel between two canvases.
uint32_t Farthest(const Canvas& a, const Canvas& b) {
    uint32_t worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift : {0, 8, 16, 24}) {
            const uint32_t x = Channel(a.pixels[i], shift), y = Channel(b.pixels[i], shift);
            worst = std::max(worst, x > y ? x - y : y - x);
        }
    return worst;
}

// Turned, scaled and mirrored pictures: the one-pass quad covers exactly the pixels of its two
// triangles, and its colours differ from theirs by at most two steps of a channel (the two round
// their texture positions differently).
TEST(SoftRasterQuad, AQuadDrawsThePixelsOfItsTwoTriangles) {
    const Image image = Noise(37, 29, 9);
    struct Case {
        const char* what;
        float degrees, sx, sy;
        Tint tint;
    };
    const Case cases[] = {
        {"upright at its own size", 0, 1, 1, {}},
        {"rocked a little", 7, 1, 1, {}},
        {"turned a quarter", 90, 1, 1, {}},
        {"turned and doubled", 45, 2, 2, {}},
        {"turned back and shrunk", 170, 0.6f, 0.7f, {}},
        {"squeezed", -12, 0.25f, 1.8f, {}},
        {"mirrored left to right", 20, -1.3f, 1.1f, {}},
        {"mirrored both ways", -33, -0.9f, -1.6f, {}},
        {"faded", 63, 1.2f, 1.2f, {255, 255, 255, 100}},
        {"tinted", 135, 1.5f, 1, {40, 90, 250, 255}},
        {"tinted and faded", -100, 0.8f, -1.1f, {200, 60, 120, 170}},
    };
    for (const Case& c : cases) {
        const auto q = Turned(60.3f, 50.7f, 37, 29, c.degrees, c.sx, c.sy, c.tint);
        Canvas one(120, 100), two(120, 100);
        DrawQuad(one, &image, q, one.surface.Bounds());
        DrawTriangles(two, &image, q, two.surface.Bounds());
        EXPECT_LE(Farthest(one, two), 2u) << c.what;
        // Coverage alone, with a colour that shows every pixel drawn: the same bytes.
        const auto flat = Turned(60.3f, 50.7f, 37, 29, c.degrees, c.sx, c.sy, {255, 200, 100, 128});
        Canvas oneFlat(120, 100), twoFlat(120, 100);
        DrawQuad(oneFlat, nullptr, flat, oneFlat.surface.Bounds());
        DrawTriangles(twoFlat, nullptr, flat, twoFlat.surface.Bounds());
        EXPECT_EQ(oneFlat.pixels, twoFlat.pixels) << c.what;
        EXPECT_NE(oneFlat.pixels, Canvas(120, 100).pixels) << c.what << " drew something";
    }
    // Texture positions millions of texels past the picture read its edge, as the triangles do.
    auto far = Turned(60.3f, 50.7f, 37, 29, 30, 1, 1);
    for (Vertex& v : far) v.U += 16777216.0f;  // 2^32 of the 1/256ths a sample steps by
    Canvas one(120, 100), two(120, 100);
    DrawQuad(one, &image, far, one.surface.Bounds());
    DrawTriangles(two, &image, far, two.surface.Bounds());
    EXPECT_LE(Farthest(one, two), 2u) << "far past the picture";
}

// The recorder draws a part of a frame again and must get the bytes of the whole draw: cuts at
// successive columns and rows, through quads drawn in one pass and quads that are not.
TEST(SoftRasterQuad, EveryCutOfAClippedQuadGivesTheBytesOfTheWholeQuad) {
    const Image image = Noise(31, 23, 4);
    auto corners = [](float degrees, float sx, Tint tint) {
        return Turned(40.6f, 33.2f, 31, 23, degrees, sx, 1.2f, tint);
    };
    std::array<Vertex, 4> twoColours = corners(25, 1.1f, {});
    twoColours[2].G = 0.2f;  // corners of two colours: drawn as triangles
    std::array<Vertex, 4> bent = corners(-15, 1.0f, {});
    bent[2].U = 40.0f;  // a texture that is not an affine image of the quad
    struct Case {
        const char* what;
        const Image* image;
        std::array<Vertex, 4> q;
    };
    const Case cases[] = {
        {"rocked", &image, corners(9, 1.0f, {})},
        {"turned, mirrored and faded", &image, corners(150, -1.4f, {255, 255, 255, 150})},
        {"tinted", &image, corners(-70, 0.7f, {90, 200, 30, 255})},
        {"one colour", nullptr, corners(33, 1.3f, {30, 60, 200, 140})},
        {"corners of two colours", &image, twoColours},
        {"bent texture", &image, bent},
    };
    for (const Case& c : cases) {
        Canvas whole(80, 66);
        DrawQuad(whole, c.image, c.q, whole.surface.Bounds());
        for (int32_t cut = 20; cut < 29; ++cut) {
            Canvas columns(80, 66), rows(80, 66);
            DrawQuad(columns, c.image, c.q, {0, 0, cut, 66});
            DrawQuad(columns, c.image, c.q, {cut, 0, 80 - cut, 66});
            DrawQuad(rows, c.image, c.q, {0, 0, 80, cut});
            DrawQuad(rows, c.image, c.q, {0, cut, 80, 66 - cut});
            EXPECT_EQ(columns.pixels, whole.pixels) << c.what << ", cut at column " << cut;
            EXPECT_EQ(rows.pixels, whole.pixels) << c.what << ", cut at row " << cut;
        }
    }
}

// Grids of pieces (a sliced frame rocked by an effect): half-transparent white over black, so
// each pixel shows whether it was drawn once, twice or not at all. Pieces drawn in one pass and
// pieces drawn as triangles meet without gaps or overlaps, also where edges run through pixel
// centres, and cover what one quad over the whole grid covers but for centres a hair from its
// outline.
TEST(SoftRasterQuad, NeighbouringQuadsSharingAnEdgeDrawEachPixelOnce) {
    constexpr int32_t N = 4;
    struct Case {
        const char* what;
        double x0, y0, ix, iy, jx, jy;  // corner (i, j) at x0 + i ix + j jx, y0 + i iy + j jy
    };
    const double cs = std::cos(0.37), sn = std::sin(0.37);
    const Case cases[] = {
        {"turned", 40.2 - 26 * cs + 22 * sn, 35.9 - 26 * sn - 22 * cs, 13 * cs, 13 * sn, -11 * sn, 11 * cs},
        {"edges through pixel centres", 6.5, 4.5, 12, 3, 4, 8},
    };
    for (const Case& c : cases) {
        auto at = [&](int32_t i, int32_t j) {
            Vertex v{static_cast<float>(c.x0 + i * c.ix + j * c.jx), static_cast<float>(c.y0 + i * c.iy + j * c.jy)};
            v.A = 0.5f;
            return v;
        };
        Canvas pieces(80, 72, 0xff000000u);
        for (int32_t j = 0; j < N; ++j)
            for (int32_t i = 0; i < N; ++i) {
                const std::array<Vertex, 4> q{at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                if ((i + j) % 2 == 0)
                    DrawQuad(pieces, nullptr, q, pieces.surface.Bounds());
                else
                    DrawTriangles(pieces, nullptr, q, pieces.surface.Bounds());
            }
        Canvas one(80, 72, 0xff000000u);
        const std::array<Vertex, 4> outline{at(0, 0), at(N, 0), at(N, N), at(0, N)};
        DrawQuad(one, nullptr, outline, one.surface.Bounds());
        // How far a pixel centre lies from the whole grid's outline.
        auto distance = [&](int32_t x, int32_t y) {
            double nearest = 1e9;
            for (size_t k = 0; k < 4; ++k) {
                const Vertex& p = outline[k];
                const Vertex& q = outline[(k + 1) % 4];
                const double dx = q.X - p.X, dy = q.Y - p.Y;
                nearest =
                    std::min(nearest, std::fabs((x + 0.5 - p.X) * dy - (y + 0.5 - p.Y) * dx) / std::hypot(dx, dy));
            }
            return nearest;
        };
        int32_t drawn = 0;
        for (int32_t y = 0; y < 72; ++y)
            for (int32_t x = 0; x < 80; ++x) {
                const uint32_t red = Channel(pieces.At(x, y), 16);
                ASSERT_TRUE(red == 0u || red == 128u) << c.what << ": drawn twice at " << x << ", " << y;
                drawn += red == 128u ? 1 : 0;
                if (pieces.At(x, y) != one.At(x, y)) {
                    EXPECT_LT(distance(x, y), 0.01) << c.what << ": a gap or an extra pixel at " << x << ", " << y;
                }
            }
        const double area = std::fabs(c.ix * c.jy - c.iy * c.jx) * N * N;
        EXPECT_NEAR(drawn, area, 0.05 * area) << c.what;
    }
}

TEST(SoftRasterQuad, DegenerateQuadsDrawNothingOrOnlyWhatIsOnTheCanvas) {
    const Image image = Noise(8, 8, 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vertex p{3, 3, 0, 0};
    auto square = [](float x, float y, float size) {
        return std::array<Vertex, 4>{Vertex{x, y, 0, 0}, Vertex{x + size, y, 8, 0}, Vertex{x + size, y + size, 8, 8},
                                     Vertex{x, y + size, 0, 8}};
    };
    auto with = [](std::array<Vertex, 4> q, size_t corner, float Vertex::*field, float value) {
        q[corner].*field = value;
        return q;
    };
    struct Case {
        const char* what;
        std::array<Vertex, 4> q;
        bool ofThePicture = false;  // a fault of the texture positions, which a quad of one colour ignores
    };
    const Case nothing[] = {
        {"one point", {p, p, p, p}},
        {"a line", {Vertex{1, 1}, Vertex{5, 5}, Vertex{9, 9}, Vertex{3, 3}}},
        {"a corner not a number", with(square(2, 2, 8), 2, &Vertex::X, nan)},
        {"an infinite corner", with(square(2, 2, 8), 1, &Vertex::Y, inf)},
        {"a texture position not a number", with(square(2, 2, 8), 3, &Vertex::U, nan), true},
        {"far off the canvas", square(1e7f, -3e6f, 50)},
        {"just off the canvas", square(16.5f, 2, 8)},
        {"clear", with(with(with(with(square(2, 2, 8), 0, &Vertex::A, 0), 1, &Vertex::A, 0), 2, &Vertex::A, 0), 3,
                       &Vertex::A, 0)},
    };
    for (const Case& c : nothing) {
        Canvas canvas(16, 16);
        DrawQuad(canvas, &image, c.q, canvas.surface.Bounds());
        if (!c.ofThePicture) DrawQuad(canvas, nullptr, c.q, canvas.surface.Bounds());
        EXPECT_EQ(canvas.pixels, Canvas(16, 16).pixels) << c.what;
    }
    Image broken = image;
    broken.Pixels.resize(10);
    Canvas canvas(16, 16);
    DrawQuad(canvas, &broken, square(2, 2, 8), canvas.surface.Bounds());
    EXPECT_EQ(canvas.pixels, Canvas(16, 16).pixels) << "a picture short of its pixels";

    // Corners millions of pixels out: only the canvas is drawn, all of it.
    const float huge = 3e7f;
    Canvas covered(16, 16);
    DrawQuad(covered, nullptr, {Vertex{-huge, -huge}, Vertex{huge, -huge}, Vertex{huge, huge}, Vertex{-huge, huge}},
             covered.surface.Bounds());
    for (Pixel px : covered.pixels) EXPECT_EQ(px, 0xffffffffu);
    // Texture positions beyond the picture read its edge, never past it.
    const Vertex wide[4] = {{0, 0, -50, -50}, {16, 0, 70, -50}, {16, 16, 70, 70}, {0, 16, -50, 70}};
    Canvas edges(16, 16);
    Quad(edges.surface, &image, wide[0], wide[1], wide[2], wide[3], edges.surface.Bounds());
    Canvas corner(16, 16);
    Blit(corner.surface, image, {0, 0, 1, 1}, {0, 0, 1, 1}, corner.surface.Bounds(), {});
    EXPECT_EQ(edges.At(0, 0), corner.At(0, 0)) << "the first texel, clamped";
}

// Every loop that goes four pixels at a time gives the bytes of the loop that goes one at a
// time, over a background of every kind of pixel and with runs that leave pixels over.
TEST(SoftRaster, FourAtATimeAndOneAtATimeGiveTheSameBytes) {
    const Image image = Noise(29, 21, 8);
    const Image background = Noise(90, 70, 12);
    auto onBackground = [&] {
        Canvas canvas(90, 70);
        Blit(canvas.surface, background, {0, 0, 90, 70}, {0, 0, 90, 70}, canvas.surface.Bounds(), {});
        return canvas;
    };
    using Draw = void (*)(Canvas&, const Image&);
    struct Case {
        const char* what;
        Draw draw;
    };
    const Case cases[] = {
        {"rocked quad",
         [](Canvas& c, const Image& i) {
             DrawQuad(c, &i, Turned(45.3f, 35.1f, 29, 21, 8, 1.7f, 1.9f), c.surface.Bounds());
         }},
        {"mirrored, tinted quad",
         [](Canvas& c, const Image& i) {
             DrawQuad(c, &i, Turned(44.8f, 36.6f, 29, 21, 128, -2.2f, 1.4f, {90, 180, 255, 200}), c.surface.Bounds());
         }},
        {"shrunk quad",
         [](Canvas& c, const Image& i) {
             DrawQuad(c, &i, Turned(30, 30, 29, 21, -40, 0.3f, 0.4f), c.surface.Bounds());
         }},
        {"one-colour quad",
         [](Canvas& c, const Image&) {
             DrawQuad(c, nullptr, Turned(45, 35, 29, 21, 22, 2, 2, {20, 200, 90, 120}), c.surface.Bounds());
         }},
        {"blend",
         [](Canvas& c, const Image& i) {
             Blit(c.surface, i, {0, 0, 29, 21}, {3, 5, 29, 21}, c.surface.Bounds(), {});
         }},
        {"mirrored, tinted blend",
         [](Canvas& c, const Image& i) {
             Blit(c.surface, i, {0, 0, 29, 21}, {7, 2, 29, 21}, c.surface.Bounds(), {200, 100, 255, 180}, true);
         }},
        {"stretch",
         [](Canvas& c, const Image& i) {
             Blit(c.surface, i, {2, 1, 25, 19}, {1, 3, 83, 61}, c.surface.Bounds(), {});
         }},
        {"mirrored, shrunk stretch",
         [](Canvas& c, const Image& i) {
             Blit(c.surface, i, {1, 2, 27, 18}, {2, 1, 19, 13}, c.surface.Bounds(), {255, 255, 255, 150}, true, true);
         }},
        {"one column stretched",
         [](Canvas& c, const Image& i) {
             Blit(c.surface, i, {5, 0, 1, 21}, {1, 3, 40, 50}, c.surface.Bounds(), {});
         }},
        {"stretched copy",
         [](Canvas& c, const Image& i) {
             Image copy;
             Stretch(i, {0, 0, 29, 21}, 71, 53, {3, 2, 60, 50}, true, false, copy);
             Blit(c.surface, copy, {0, 0, copy.Width, copy.Height}, {0, 0, copy.Width, copy.Height}, c.surface.Bounds(),
                  {});
         }},
        {"fill",
         [](Canvas& c, const Image&) {
             Fill(c.surface, {3, 3, 77, 41}, c.surface.Bounds(), Tint{90, 40, 210, 77});
         }},
    };
    for (const Case& c : cases) {
        Canvas four = onBackground();
        c.draw(four, image);
        SetVectorLoops(false);
        Canvas one = onBackground();
        c.draw(one, image);
        SetVectorLoops(true);
        EXPECT_EQ(one.pixels, four.pixels) << c.what;
    }
}

}  // namespace
