// Drawing by the processor into 32-bit pixels, for machines without a graphics card (and for
// pictures made off screen). A school PC's software OpenGL rasteriser spends several cores on a
// full-screen game; these loops draw the same frame at a fraction of the cost, into memory the
// window shows as it is, so a frame that changed in one corner costs that corner.
//
// Pixels hold alpha in the top byte, then red, green, blue (the layout of an ARGB8888 surface),
// with colours premultiplied by alpha: a blend is one multiply a channel, and a picture sampled
// between two pixels never darkens at its transparent edges. A picture drawn at another size is
// sampled bilinearly from where its whole rectangle maps, whatever the clip: a part drawn again
// shows exactly the pixels of the whole draw, so a partly redrawn frame has no seams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::soft {

using Pixel = uint32_t;

// Rows count from the top.
struct IRect {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t W = 0;
    int32_t H = 0;
    bool Empty() const { return W <= 0 || H <= 0; }
    bool operator==(const IRect&) const = default;
};
IRect Intersect(const IRect& a, const IRect& b);

struct Image {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<Pixel> Pixels;
    bool Opaque = false;  // every pixel has full alpha
    // Each row's columns from its first pixel that shows to past its last: a glow along the
    // screen's edge or a card's rounded corners cost no reading of what is clear.
    struct Span {
        int32_t First = 0;
        int32_t End = 0;
    };
    std::vector<Span> Rows;
};
// Rows of R, G, B, A bytes (straight alpha), top row first, into `out`, keeping its capacity.
void FromRgba(const uint8_t* rgba, int32_t width, int32_t height, Image& out);

// Memory drawn into; Stride counts pixels.
struct Surface {
    Pixel* Pixels = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Stride = 0;
    IRect Bounds() const { return {0, 0, Width, Height}; }
};

// A colour and alpha each drawn pixel is multiplied by (straight, not premultiplied).
struct Tint {
    uint8_t R = 255;
    uint8_t G = 255;
    uint8_t B = 255;
    uint8_t A = 255;
    bool Plain() const { return (R & G & B & A) == 255; }
};

// The straight colour `color` over `area`; with full alpha it replaces what was there.
void Fill(const Surface& dst, const IRect& area, const IRect& clip, Tint color);
// The premultiplied pixel `p` over `area` (a picture of one colour, stretched).
void Fill(const Surface& dst, const IRect& area, const IRect& clip, Pixel p);
// The whole of `dst` set to the rows `under` (as wide as `dst`, `underStride` pixels apart) with
// `color` over them: the same pixels as copying them and filling over, in one pass of rows.
void FillOver(const Surface& dst, const Pixel* under, size_t underStride, Tint color);
// Whether every pixel of the part `src` is the same, and which.
bool Uniform(const Image& image, const IRect& src, Pixel& value);
// A premultiplied pixel as a tint changes it.
Pixel Tinted(Pixel p, Tint tint);
// Writes `color` over `area` as it is, alpha included, without blending.
void Clear(const Surface& dst, const IRect& area, Tint color);
// The part `src` of `image` over `to`, stretched when the sizes differ, and mirrored left to
// right or top to bottom when asked (the back of a turned card).
void Blit(const Surface& dst, const Image& image, const IRect& src, const IRect& to, const IRect& clip, Tint tint,
          bool mirrorX = false, bool mirrorY = false);
// The part `src` of `image` stretched to width x height exactly as Blit samples it, so that
// blitting `out` at its own size gives the pixels of the stretched blit.
void Stretch(const Image& image, const IRect& src, int32_t width, int32_t height, Image& out);
// Only `part` (in the stretched picture's pixels) of that, mirrored as Blit mirrors: blitted at
// its own size where `part` lies, it gives the pixels of the stretched blit there.
void Stretch(const Image& image, const IRect& src, int32_t width, int32_t height, const IRect& part, bool mirrorX,
             bool mirrorY, Image& out);

struct Vertex {
    float X = 0.0f;  // pixels, rows from the top
    float Y = 0.0f;
    float U = 0.0f;  // texels of the image, rows from the top
    float V = 0.0f;
    float R = 1.0f;  // straight colour, 0..1
    float G = 1.0f;
    float B = 1.0f;
    float A = 1.0f;
};
// A triangle with colours blended between its corners, textured when `image` is given
// (sampled bilinearly). Pixels whose centres lie inside are drawn, the corners taken to 1/256 of
// a pixel; of shapes sharing an edge or a corner (triangles and quads alike) each pixel there
// goes to one. A pixel's colour does not depend on where a clip cuts the triangle.
void Triangle(const Surface& dst, const Image* image, const Vertex& a, const Vertex& b, const Vertex& c,
              const IRect& clip);
// The quad of corners a, b, c, d in order round it: the pixels of the triangles a, b, c and
// a, c, d. One whose corners share a colour and whose texture is an affine image of the quad (a
// picture moved, rotated, scaled, sheared or mirrored) is drawn in one pass, each row's run
// sampled four pixels at a time; its colours are within one or two steps of a channel of what
// the two triangles give (their texture positions are rounded differently), and a clip never
// changes them. Any other quad is drawn as those two triangles.
void Quad(const Surface& dst, const Image* image, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d,
          const IRect& clip);

// Whether the loops go four pixels at a time where the processor can (they do unless told):
// one at a time gives the same bytes, and is there for tests to compare with.
void SetVectorLoops(bool on);
// Stretched draws sample through tables kept per thread; this makes them ready for draws and
// pictures up to `longest` pixels across, so that no such draw grows them mid-frame.
void ReserveScratch(size_t longest);

}  // namespace engine::soft
