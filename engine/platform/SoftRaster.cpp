// The processor's drawing loops. Channels are worked two at a time in one 32-bit word (red with
// blue, alpha with green), which keeps a blend to a handful of instructions a pixel.
#include "engine/platform/SoftRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::soft {

namespace {

constexpr uint32_t Lanes = 0x00ff00ffu;

// round(x / 255) for x up to 255 * 255.
inline uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Every channel times k / 255, rounded.
inline Pixel Scale(Pixel p, uint32_t k) {
    uint32_t rb = (p & Lanes) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & Lanes)) >> 8) & Lanes;
    uint32_t ag = ((p >> 8) & Lanes) * k + 0x00800080u;
    ag = (ag + ((ag >> 8) & Lanes)) & ~Lanes;
    return rb | ag;
}

// A premultiplied pixel over another. Its colours never exceed its alpha, so no channel can
// pass 255.
inline Pixel Over(Pixel s, Pixel d) {
    return s + Scale(d, 255u - (s >> 24));
}

// a towards b by f / 256.
inline Pixel Lerp(Pixel a, Pixel b, uint32_t f) {
    const uint32_t g = 256u - f;
    const uint32_t rb = (((a & Lanes) * g + (b & Lanes) * f) >> 8) & Lanes;
    const uint32_t ag = (((a >> 8) & Lanes) * g + ((b >> 8) & Lanes) * f) & ~Lanes;
    return rb | ag;
}

Pixel Premultiplied(Tint c) {
    const uint32_t a = c.A;
    return (a << 24) | (Div255(c.R * a) << 16) | (Div255(c.G * a) << 8) | Div255(c.B * a);
}

// What a tint does to a premultiplied pixel: colours by colour times alpha, alpha by alpha.
struct Modulation {
    explicit Modulation(Tint t)
        : R(Div255(uint32_t{t.R} * t.A)), G(Div255(uint32_t{t.G} * t.A)), B(Div255(uint32_t{t.B} * t.A)), A(t.A) {}
    Pixel operator()(Pixel p) const {
        return (Div255((p >> 24) * A) << 24) | (Div255(((p >> 16) & 255u) * R) << 16) |
               (Div255(((p >> 8) & 255u) * G) << 8) | Div255((p & 255u) * B);
    }
    uint32_t R, G, B, A;
};

#if defined(__SSE2__)
// round(x / 255) in each 16-bit lane, as Div255.
inline __m128i Div255(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Four pixels, each channel times its lane of `lo` (the first two pixels) and `hi` (the last two)
// over 255, as Scale.
inline __m128i Scale4(__m128i p, __m128i lo, __m128i hi) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), lo)),
                            Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), hi)));
}
#endif

inline void Put(Pixel& d, Pixel s) {
    const uint32_t a = s >> 24;
    if (a == 255u)
        d = s;
    else if (a != 0u)
        d = Over(s, d);
}

// One row of a blit at its own size, read forwards or (mirrored) backwards from `s`, each
// source pixel tinted by `mod` unless the tint is plain. Four pixels go at a time where the
// processor has the instructions; both ways give the same bytes to the last bit, so a pixel
// drawn again in a part of a frame never changes.
void BlendRow(Pixel* d, const Pixel* s, int32_t n, bool backwards, bool plain, const Modulation& mod) {
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(0xff000000u));
    const __m128i k255 = _mm_set1_epi16(255);
    // Bytes lie B, G, R, A in memory.
    const __m128i m =
        _mm_setr_epi16(static_cast<int16_t>(mod.B), static_cast<int16_t>(mod.G), static_cast<int16_t>(mod.R),
                       static_cast<int16_t>(mod.A), static_cast<int16_t>(mod.B), static_cast<int16_t>(mod.G),
                       static_cast<int16_t>(mod.R), static_cast<int16_t>(mod.A));
    for (; x + 4 <= n; x += 4) {
        __m128i sp = backwards ? _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s - x - 3)), 0x1B)
                               : _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        if (!plain) sp = Scale4(sp, m, m);
        const __m128i a = _mm_and_si128(sp, alpha);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), sp);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xffff) continue;
        // What shows of each destination pixel: 255 less the alpha over it, in every lane.
        const __m128i keepLo =
            _mm_sub_epi16(k255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_unpacklo_epi8(sp, zero), 0xff), 0xff));
        const __m128i keepHi =
            _mm_sub_epi16(k255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_unpackhi_epi8(sp, zero), 0xff), 0xff));
        const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_add_epi8(sp, Scale4(dp, keepLo, keepHi)));
    }
#endif
    for (; x < n; ++x) {
        const Pixel p = backwards ? s[-x] : s[x];
        Put(d[x], plain ? p : mod(p));
    }
}

template <class Row>
void WithTint(Tint tint, Row row) {
    if (tint.Plain()) {
        row([](Pixel p) { return p; });
    } else if (tint.R == 255 && tint.G == 255 && tint.B == 255) {
        const uint32_t a = tint.A;
        row([a](Pixel p) { return Scale(p, a); });
    } else {
        const Modulation mod(tint);
        row([mod](Pixel p) { return mod(p); });
    }
}

// Where a stretched draw samples, one axis: for each drawn pixel the first source texel and the
// weight of the next (of 256), the two kept inside the source part.
struct Axis {
    int32_t First = 0;
    int32_t Next = 0;
    uint32_t Weight = 0;
};

// For drawn pixels [from, to) of `drawn`, sampling the part [start, start + size).
// Mirrored, drawn pixel i samples where drawn pixel drawn - 1 - i would.
void MapAxis(int32_t start, int32_t size, int32_t drawn, int32_t from, int32_t to, std::vector<Axis>& out,
             bool mirror = false) {
    out.resize(static_cast<size_t>(std::max(0, to - from)));
    const int64_t last = int64_t{size - 1} << 8;
    for (int32_t i = from; i < to; ++i) {
        const int64_t j = mirror ? drawn - 1 - i : i;
        // The centre of drawn pixel j in source texels, less half a texel, in 1/256ths.
        int64_t at = ((2 * j + 1) * size * 256) / (2 * int64_t{drawn}) - 128;
        at = std::clamp<int64_t>(at, 0, last);
        Axis& a = out[static_cast<size_t>(i - from)];
        a.First = start + static_cast<int32_t>(at >> 8);
        a.Weight = static_cast<uint32_t>(at & 255);
        a.Next = std::min(a.First + 1, start + size - 1);
    }
}

// Scratch kept between draws, so drawing allocates nothing once the widest draw has been seen.
// Drawing happens on the thread that owns the window.
thread_local std::vector<Axis> t_columns;
thread_local std::vector<Axis> t_rows;
thread_local std::vector<Pixel> t_samples;

inline Pixel Sample(const Image& image, const Axis& col, const Axis& row) {
    const Pixel* top = image.Pixels.data() + static_cast<size_t>(row.First) * static_cast<size_t>(image.Width);
    const Pixel* bottom = image.Pixels.data() + static_cast<size_t>(row.Next) * static_cast<size_t>(image.Width);
    const Pixel upper = col.Weight ? Lerp(top[col.First], top[col.Next], col.Weight) : top[col.First];
    if (!row.Weight) return upper;
    const Pixel lower = col.Weight ? Lerp(bottom[col.First], bottom[col.Next], col.Weight) : bottom[col.First];
    return Lerp(upper, lower, row.Weight);
}

thread_local std::vector<Pixel> t_between;

// One drawn row of a stretch: the two source rows are first blended by the row's weight (four
// pixels at a time where the processor can) over the columns the row reads, then each drawn
// pixel blends its two columns of that. Blit and Stretch both sample through here, so a
// stretched copy holds exactly what a stretched draw shows.
void SampleRow(const Image& image, const Axis& row, const Axis* columns, int32_t n, Pixel* out) {
    if (n <= 0) return;
    // Columns run one way (or the other, mirrored): the ends hold the extremes.
    const int32_t lo = std::min(columns[0].First, columns[n - 1].First);
    const int32_t hi = std::max(columns[0].Next, columns[n - 1].Next);
    const size_t width = static_cast<size_t>(image.Width);
    const Pixel* top = image.Pixels.data() + static_cast<size_t>(row.First) * width + lo;
    const Pixel* between = top;
    if (row.Weight) {
        const Pixel* bottom = image.Pixels.data() + static_cast<size_t>(row.Next) * width + lo;
        const int32_t count = hi - lo + 1;
        t_between.resize(static_cast<size_t>(count));
        Pixel* b = t_between.data();
        int32_t c = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i f = _mm_set1_epi16(static_cast<int16_t>(row.Weight));
        const __m128i g = _mm_set1_epi16(static_cast<int16_t>(256u - row.Weight));
        auto lerp = [&](__m128i p, __m128i q) {
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, g), _mm_mullo_epi16(q, f)), 8);
        };
        for (; c + 4 <= count; c += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + c));
            const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + c));
            const __m128i v = _mm_packus_epi16(lerp(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero)),
                                               lerp(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(b + c), v);
        }
#endif
        for (; c < count; ++c) b[c] = Lerp(top[c], bottom[c], row.Weight);
        between = b;
    }
    int32_t x = 0;
#if defined(__SSE2__)
    // Two drawn pixels at a time: each pair of source pixels side by side in 16-bit lanes,
    // times its two weights, the halves added.
    const __m128i zero = _mm_setzero_si128();
    auto pair = [&](const Axis& col) {
        const __m128i ab = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int32_t>(between[col.First - lo])),
                                              _mm_cvtsi32_si128(static_cast<int32_t>(between[col.Next - lo])));
        const __m128i w = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<int16_t>(256u - col.Weight)),
                                             _mm_set1_epi16(static_cast<int16_t>(col.Weight)));
        const __m128i m = _mm_mullo_epi16(_mm_unpacklo_epi8(ab, zero), w);
        return _mm_add_epi16(m, _mm_srli_si128(m, 8));
    };
    for (; x + 2 <= n; x += 2) {
        const __m128i both = _mm_srli_epi16(_mm_unpacklo_epi64(pair(columns[x]), pair(columns[x + 1])), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(both, both));
    }
#endif
    for (; x < n; ++x) {
        const Axis& col = columns[x];
        out[x] =
            col.Weight ? Lerp(between[col.First - lo], between[col.Next - lo], col.Weight) : between[col.First - lo];
    }
}

// Whether the source part lies inside the image, and the image holds all its pixels.
bool Valid(const Image& image, const IRect& src) {
    return !src.Empty() && src.X >= 0 && src.Y >= 0 && src.X + src.W <= image.Width && src.Y + src.H <= image.Height &&
           image.Pixels.size() >= static_cast<size_t>(image.Width) * image.Height;
}

void FindRows(Image& image) {
    image.Rows.resize(static_cast<size_t>(image.Height));
    for (int32_t y = 0; y < image.Height; ++y) {
        const Pixel* row = image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.Width);
        int32_t first = 0;
        int32_t end = image.Width;
        while (first < end && (row[first] >> 24) == 0u) ++first;
        while (end > first && (row[end - 1] >> 24) == 0u) --end;
        image.Rows[static_cast<size_t>(y)] = {first, end};
    }
}

// One colour over a row, four pixels at a time where the processor can.
void OverRow(Pixel* d, Pixel s, int32_t n) {
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi16(static_cast<int16_t>(255u - (s >> 24)));
    const __m128i sp = _mm_set1_epi32(static_cast<int32_t>(s));
    for (; x + 4 <= n; x += 4) {
        const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_add_epi8(sp, Scale4(dp, keep, keep)));
    }
#endif
    for (; x < n; ++x) d[x] = Over(s, d[x]);
}

}  // namespace

IRect Intersect(const IRect& a, const IRect& b) {
    const int32_t x0 = std::max(a.X, b.X);
    const int32_t y0 = std::max(a.Y, b.Y);
    const int32_t x1 = std::min(a.X + a.W, b.X + b.W);
    const int32_t y1 = std::min(a.Y + a.H, b.Y + b.H);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

void FromRgba(const uint8_t* rgba, int32_t width, int32_t height, Image& out) {
    out.Width = std::max(0, width);
    out.Height = std::max(0, height);
    const size_t n = static_cast<size_t>(out.Width) * static_cast<size_t>(out.Height);
    out.Pixels.resize(n);
    bool opaque = true;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = rgba + i * 4;
        const uint32_t a = p[3];
        opaque = opaque && a == 255u;
        out.Pixels[i] = a == 255u ? (0xff000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2])
                                  : ((a << 24) | (Div255(p[0] * a) << 16) | (Div255(p[1] * a) << 8) | Div255(p[2] * a));
    }
    out.Opaque = opaque;
    FindRows(out);
}

void Fill(const Surface& dst, const IRect& area, const IRect& clip, Tint color) {
    Fill(dst, area, clip, Premultiplied(color));
}

void Fill(const Surface& dst, const IRect& area, const IRect& clip, Pixel s) {
    const IRect r = Intersect(Intersect(area, clip), dst.Bounds());
    if (r.Empty() || (s >> 24) == 0u) return;
    for (int32_t y = r.Y; y < r.Y + r.H; ++y) {
        Pixel* d = dst.Pixels + static_cast<size_t>(y) * static_cast<size_t>(dst.Stride) + r.X;
        if ((s >> 24) == 255u)
            std::fill_n(d, r.W, s);
        else
            OverRow(d, s, r.W);
    }
}

bool Uniform(const Image& image, const IRect& src, Pixel& value) {
    if (!Valid(image, src)) return false;
    const Pixel first = image.Pixels[static_cast<size_t>(src.Y) * static_cast<size_t>(image.Width) + src.X];
    for (int32_t y = src.Y; y < src.Y + src.H; ++y) {
        const Pixel* row = image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.Width);
        for (int32_t x = src.X; x < src.X + src.W; ++x)
            if (row[x] != first) return false;
    }
    value = first;
    return true;
}

Pixel Tinted(Pixel p, Tint tint) {
    return tint.Plain() ? p : Modulation(tint)(p);
}

void Clear(const Surface& dst, const IRect& area, Tint color) {
    const IRect r = Intersect(area, dst.Bounds());
    const Pixel s = Premultiplied(color);
    for (int32_t y = r.Y; y < r.Y + r.H; ++y)
        std::fill_n(dst.Pixels + static_cast<size_t>(y) * static_cast<size_t>(dst.Stride) + r.X, r.W, s);
}

void Blit(const Surface& dst, const Image& image, const IRect& src, const IRect& to, const IRect& clip, Tint tint,
          bool mirrorX, bool mirrorY) {
    if (!Valid(image, src) || to.Empty() || tint.A == 0) return;
    const IRect r = Intersect(Intersect(to, clip), dst.Bounds());
    if (r.Empty()) return;
    const size_t stride = static_cast<size_t>(dst.Stride);
    const size_t width = static_cast<size_t>(image.Width);
    if (src.W == to.W && src.H == to.H) {
        const int32_t first = r.X - to.X;  // the drawn column of the first pixel written
        if (tint.Plain() && image.Opaque && !mirrorX) {
            for (int32_t y = 0; y < r.H; ++y) {
                const int32_t row = r.Y + y - to.Y;
                const int32_t sy = src.Y + (mirrorY ? to.H - 1 - row : row);
                std::memcpy(dst.Pixels + static_cast<size_t>(r.Y + y) * stride + r.X,
                            image.Pixels.data() + static_cast<size_t>(sy) * width + src.X + first,
                            static_cast<size_t>(r.W) * sizeof(Pixel));
            }
            return;
        }
        const Modulation mod(tint);
        for (int32_t y = 0; y < r.H; ++y) {
            const int32_t row = r.Y + y - to.Y;
            const int32_t sy = src.Y + (mirrorY ? to.H - 1 - row : row);
            const Pixel* s = image.Pixels.data() + static_cast<size_t>(sy) * width;
            Pixel* d = dst.Pixels + static_cast<size_t>(r.Y + y) * stride + r.X;
            // Only the columns of the row that show: pixel x reads column base + x, or base - x
            // mirrored (the first pixel written shows source column src.X + to.W - 1 - first).
            const Image::Span span =
                image.Rows.empty() ? Image::Span{0, image.Width} : image.Rows[static_cast<size_t>(sy)];
            const int32_t base = mirrorX ? src.X + to.W - 1 - first : src.X + first;
            const int32_t from = std::max(0, mirrorX ? base - span.End + 1 : span.First - base);
            const int32_t to = std::min(r.W, mirrorX ? base - span.First + 1 : span.End - base);
            if (to <= from) continue;
            if (mirrorX)
                BlendRow(d + from, s + base - from, to - from, true, tint.Plain(), mod);
            else
                BlendRow(d + from, s + base + from, to - from, false, tint.Plain(), mod);
        }
        return;
    }
    MapAxis(src.X, src.W, to.W, r.X - to.X, r.X - to.X + r.W, t_columns, mirrorX);
    MapAxis(src.Y, src.H, to.H, r.Y - to.Y, r.Y - to.Y + r.H, t_rows, mirrorY);
    // Each row is sampled into a scratch row first and blended from there, four at a time.
    t_samples.resize(static_cast<size_t>(r.W));
    const Modulation mod(tint);
    auto clear = [&](int32_t y) {
        const Image::Span& span = image.Rows[static_cast<size_t>(y)];
        return span.First >= span.End;
    };
    for (int32_t y = 0; y < r.H; ++y) {
        const Axis& row = t_rows[static_cast<size_t>(y)];
        // A row sampled between two clear rows is clear.
        if (!image.Rows.empty() && clear(row.First) && clear(row.Next)) continue;
        Pixel* samples = t_samples.data();
        SampleRow(image, row, t_columns.data(), r.W, samples);
        BlendRow(dst.Pixels + static_cast<size_t>(r.Y + y) * stride + r.X, samples, r.W, false, tint.Plain(), mod);
    }
}

void Stretch(const Image& image, const IRect& src, int32_t width, int32_t height, Image& out) {
    Stretch(image, src, width, height, {0, 0, width, height}, false, false, out);
}

void Stretch(const Image& image, const IRect& src, int32_t width, int32_t height, const IRect& part, bool mirrorX,
             bool mirrorY, Image& out) {
    const IRect kept = Intersect(part, {0, 0, width, height});
    out.Width = kept.W;
    out.Height = kept.H;
    out.Pixels.resize(static_cast<size_t>(out.Width) * static_cast<size_t>(out.Height));
    out.Opaque = image.Opaque;
    if (!Valid(image, src) || out.Pixels.empty()) {
        std::fill(out.Pixels.begin(), out.Pixels.end(), 0u);
        out.Opaque = false;
        FindRows(out);
        return;
    }
    MapAxis(src.X, src.W, width, kept.X, kept.X + kept.W, t_columns, mirrorX);
    MapAxis(src.Y, src.H, height, kept.Y, kept.Y + kept.H, t_rows, mirrorY);
    Pixel* d = out.Pixels.data();
    for (int32_t y = 0; y < kept.H; ++y, d += kept.W)
        SampleRow(image, t_rows[static_cast<size_t>(y)], t_columns.data(), kept.W, d);
    FindRows(out);
}

namespace {

// Of two triangles sharing an edge, the one that sees it going down (or, level, going right)
// draws the pixels whose centres lie on it.
bool OwnsEdge(float dx, float dy) {
    return dy > 0.0f || (dy == 0.0f && dx > 0.0f);
}

inline uint32_t Channel(float v) {
    return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

void Triangle(const Surface& dst, const Image* image, const Vertex& va, const Vertex& vb, const Vertex& vc,
              const IRect& clip) {
    if (image && (image->Width <= 0 || image->Height <= 0 ||
                  image->Pixels.size() < static_cast<size_t>(image->Width) * image->Height))
        return;
    const Vertex* a = &va;
    const Vertex* b = &vb;
    const Vertex* c = &vc;
    float area = (b->X - a->X) * (c->Y - a->Y) - (b->Y - a->Y) * (c->X - a->X);
    if (!(std::fabs(area) > 1e-6f)) return;  // no area, or not a number
    if (area < 0.0f) {
        std::swap(b, c);
        area = -area;
    }
    const float minX = std::min({a->X, b->X, c->X});
    const float maxX = std::max({a->X, b->X, c->X});
    const float minY = std::min({a->Y, b->Y, c->Y});
    const float maxY = std::max({a->Y, b->Y, c->Y});
    // Far outside the screen is as good as just outside it, and keeps the sums in range.
    auto low = [](float v) { return static_cast<int32_t>(std::floor(std::clamp(v, -1.0f, 1.0e6f))); };
    auto high = [](float v) { return static_cast<int32_t>(std::ceil(std::clamp(v, -1.0f, 1.0e6f))); };
    const IRect box{low(minX), low(minY), high(maxX) - low(minX) + 1, high(maxY) - low(minY) + 1};
    const IRect r = Intersect(Intersect(box, clip), dst.Bounds());
    if (r.Empty()) return;

    // Edge functions: each is the weight of the corner opposite its edge, times the area.
    struct Edge {
        float Dx, Dy, X0, Y0;
        bool Owns;
        float At(float x, float y) const { return Dx * (y - Y0) - Dy * (x - X0); }
    };
    const Edge e0{c->X - b->X, c->Y - b->Y, b->X, b->Y, OwnsEdge(c->X - b->X, c->Y - b->Y)};  // weight of a
    const Edge e1{a->X - c->X, a->Y - c->Y, c->X, c->Y, OwnsEdge(a->X - c->X, a->Y - c->Y)};  // weight of b
    const Edge e2{b->X - a->X, b->Y - a->Y, a->X, a->Y, OwnsEdge(b->X - a->X, b->Y - a->Y)};  // weight of c
    auto inside = [](float w, bool owns) { return w > 0.0f || (w == 0.0f && owns); };

    const bool oneColour = a->R == b->R && a->R == c->R && a->G == b->G && a->G == c->G && a->B == b->B &&
                           a->B == c->B && a->A == b->A && a->A == c->A;
    const Tint flat{static_cast<uint8_t>(Channel(a->R)), static_cast<uint8_t>(Channel(a->G)),
                    static_cast<uint8_t>(Channel(a->B)), static_cast<uint8_t>(Channel(a->A))};
    if (oneColour && flat.A == 0) return;
    const float inv = 1.0f / area;
    // What a corner's value becomes at a point: the corners' values weighted by the edge
    // functions, which change by a constant step from one pixel to the next.
    struct Linear {
        float At = 0.0f;
        float Step = 0.0f;
    };
    auto linear = [&](float va, float vb, float vc, float w0, float w1, float w2) {
        return Linear{(w0 * va + w1 * vb + w2 * vc) * inv, -(e0.Dy * va + e1.Dy * vb + e2.Dy * vc) * inv};
    };
    const size_t stride = static_cast<size_t>(dst.Stride);
    const int32_t lastU = image ? (image->Width - 1) << 8 : 0;
    const int32_t lastV = image ? (image->Height - 1) << 8 : 0;
    auto draw = [&](auto tinted) {
        for (int32_t y = r.Y; y < r.Y + r.H; ++y) {
            const float py = static_cast<float>(y) + 0.5f;
            const float px = static_cast<float>(r.X) + 0.5f;
            // The row's run of pixels inside, an interval (the triangle is convex): where each
            // edge crosses the row bounds it, and the pixels at its ends are tested exactly.
            auto insideAt = [&](int32_t x) {
                const float cx = static_cast<float>(x) + 0.5f;
                return inside(e0.At(cx, py), e0.Owns) && inside(e1.At(cx, py), e1.Owns) &&
                       inside(e2.At(cx, py), e2.Owns);
            };
            float lo = static_cast<float>(r.X);
            float hi = static_cast<float>(r.X + r.W);
            bool none = false;
            for (const Edge* e : {&e0, &e1, &e2}) {
                const float w = e->At(px, py);
                if (e->Dy == 0.0f) {
                    none = none || !inside(w, e->Owns);
                    continue;
                }
                // w falls by Dy a pixel: it is zero Dy / w pixels along.
                const float cross = static_cast<float>(r.X) + w / e->Dy;
                if (e->Dy > 0.0f)
                    hi = std::min(hi, cross + 1.0f);
                else
                    lo = std::max(lo, cross - 1.0f);
            }
            if (none || !(lo < hi)) continue;
            int32_t from = std::max(r.X, static_cast<int32_t>(std::floor(lo)));
            int32_t to = std::min(r.X + r.W, static_cast<int32_t>(std::ceil(hi)));
            while (from < to && !insideAt(from)) ++from;
            while (to > from && !insideAt(to - 1)) --to;
            if (from >= to) continue;
            const float fx = static_cast<float>(from) + 0.5f;
            const float w0 = e0.At(fx, py);
            const float w1 = e1.At(fx, py);
            const float w2 = e2.At(fx, py);
            Pixel* d = dst.Pixels + static_cast<size_t>(y) * stride;
            if (!image) {
                if (oneColour) {
                    const Pixel p = Premultiplied(flat);
                    for (int32_t x = from; x < to; ++x) Put(d[x], p);
                    continue;
                }
                Linear cr = linear(a->R, b->R, c->R, w0, w1, w2), cg = linear(a->G, b->G, c->G, w0, w1, w2);
                Linear cb = linear(a->B, b->B, c->B, w0, w1, w2), ca = linear(a->A, b->A, c->A, w0, w1, w2);
                for (int32_t x = from; x < to; ++x) {
                    Put(d[x],
                        Premultiplied({static_cast<uint8_t>(Channel(cr.At)), static_cast<uint8_t>(Channel(cg.At)),
                                       static_cast<uint8_t>(Channel(cb.At)), static_cast<uint8_t>(Channel(ca.At))}));
                    cr.At += cr.Step;
                    cg.At += cg.Step;
                    cb.At += cb.Step;
                    ca.At += ca.Step;
                }
                continue;
            }
            // The texture position steps in 1/65536ths of a texel, in whole numbers, from half a
            // texel before the pixel's centre: where a bilinear sample starts.
            auto fixed = [](float f) {
                return static_cast<int64_t>(std::llround(std::clamp(f, -1.0e7f, 1.0e7f) * 65536.0f));
            };
            const Linear u = linear(a->U, b->U, c->U, w0, w1, w2);
            const Linear v = linear(a->V, b->V, c->V, w0, w1, w2);
            int64_t fu = fixed(u.At - 0.5f) + 128;
            int64_t fv = fixed(v.At - 0.5f) + 128;
            const int64_t du = fixed(u.Step);
            const int64_t dv = fixed(v.Step);
            auto axis = [](int64_t f, int32_t last) {
                const auto at = static_cast<int32_t>(std::clamp<int64_t>(f >> 8, 0, last));
                Axis out;
                out.First = at >> 8;
                out.Weight = static_cast<uint32_t>(at & 255);
                out.Next = std::min(out.First + 1, last >> 8);
                return out;
            };
            Linear cr, cg, cb, ca;
            if (!oneColour) {
                cr = linear(a->R, b->R, c->R, w0, w1, w2);
                cg = linear(a->G, b->G, c->G, w0, w1, w2);
                cb = linear(a->B, b->B, c->B, w0, w1, w2);
                ca = linear(a->A, b->A, c->A, w0, w1, w2);
            }
            for (int32_t x = from; x < to; ++x, fu += du, fv += dv) {
                const Pixel texel = Sample(*image, axis(fu, lastU), axis(fv, lastV));
                if (oneColour) {
                    Put(d[x], tinted(texel));
                    continue;
                }
                const Modulation m({static_cast<uint8_t>(Channel(cr.At)), static_cast<uint8_t>(Channel(cg.At)),
                                    static_cast<uint8_t>(Channel(cb.At)), static_cast<uint8_t>(Channel(ca.At))});
                Put(d[x], m(texel));
                cr.At += cr.Step;
                cg.At += cg.Step;
                cb.At += cb.Step;
                ca.At += ca.Step;
            }
        }
    };
    WithTint(oneColour ? flat : Tint{}, draw);
}

}  // namespace engine::soft
