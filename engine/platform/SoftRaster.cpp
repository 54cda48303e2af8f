// The processor's drawing loops. Channels are worked two at a time in one 32-bit word (red with
// blue, alpha with green), which keeps a blend to a handful of instructions a pixel.
#include "engine/platform/SoftRaster.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/core/ProcessReset.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::soft {

namespace {

// Whether the loops go four pixels at a time where the processor can. Both ways give the same
// bytes; one at a time is there to be compared with.
std::atomic<bool> s_vectorLoops{true};
const bool s_vectorLoopsReset = ProcessReset::Register("engine::soft vector loops", [] { s_vectorLoops = true; });

inline bool VectorLoops() {
    return s_vectorLoops.load(std::memory_order_relaxed);
}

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
    const bool vector = VectorLoops();
    for (; vector && x + 4 <= n; x += 4) {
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

// The columns of a stretched draw as pairs of neighbouring texels read at once: the first's
// place among the columns a row reads and the weight of the second (of 256). A column that
// reads one texel alone (weight 0, the part's last) is read as the texel before it with the
// second's weight full: the same value, and no read past the part.
struct ColumnPairs {
    std::vector<int32_t> Offsets;
    std::vector<int32_t> Weights;
    bool Usable = false;  // false when the part is one column wide
};
thread_local ColumnPairs t_pairs;

void PairColumns(const Axis* columns, int32_t n, ColumnPairs& out) {
    out.Usable = false;
    if (n <= 0) return;
    const int32_t lo = std::min(columns[0].First, columns[n - 1].First);
    const int32_t hi = std::max(columns[0].Next, columns[n - 1].Next);
    if (hi <= lo) return;
    out.Offsets.resize(static_cast<size_t>(n));
    out.Weights.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const Axis& c = columns[i];
        const bool alone = c.Next == c.First;
        out.Offsets[static_cast<size_t>(i)] = c.First - lo - (alone && c.First > lo ? 1 : 0);
        out.Weights[static_cast<size_t>(i)] = alone ? (c.First > lo ? 256 : 0) : static_cast<int32_t>(c.Weight);
    }
    out.Usable = true;
}

// One drawn row of a stretch: the two source rows are first blended by the row's weight (four
// pixels at a time where the processor can) over the columns the row reads, then each drawn
// pixel blends its two columns of that. Blit and Stretch both sample through here, so a
// stretched copy holds exactly what a stretched draw shows.
void SampleRow(const Image& image, const Axis& row, const Axis* columns, int32_t n, Pixel* out,
               const ColumnPairs& pairs) {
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
        const bool vector = VectorLoops();
        for (; vector && c + 4 <= count; c += 4) {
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
    // Four drawn pixels at a time, each reading its pair of texels as one; the first texels of
    // two pixels and then their second ones go side by side in 16-bit lanes.
    if (VectorLoops() && pairs.Usable) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i k256 = _mm_set1_epi16(256);
        const int32_t* offsets = pairs.Offsets.data();
        const int32_t* weights = pairs.Weights.data();
        auto two = [&](int32_t i, __m128i f) {
            const __m128i p0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(between + offsets[i]));
            const __m128i p1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(between + offsets[i + 1]));
            const __m128i both = _mm_shuffle_epi32(_mm_unpacklo_epi64(p0, p1), _MM_SHUFFLE(3, 1, 2, 0));
            const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(both, zero), _mm_sub_epi16(k256, f)),
                                              _mm_mullo_epi16(_mm_unpackhi_epi8(both, zero), f));
            return _mm_srli_epi16(sum, 8);
        };
        for (; x + 4 <= n; x += 4) {
            __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x));
            w = _mm_or_si128(w, _mm_slli_epi32(w, 16));
            const __m128i lo2 = two(x, _mm_unpacklo_epi32(w, w));
            const __m128i hi2 = two(x + 2, _mm_unpackhi_epi32(w, w));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo2, hi2));
        }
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

// One colour over a row of `under`, written to `d` (which may be `under`): a copy and a blend in
// one pass, four pixels at a time where the processor can.
void OverRowFrom(Pixel* d, const Pixel* under, Pixel s, int32_t n) {
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi16(static_cast<int16_t>(255u - (s >> 24)));
    const __m128i sp = _mm_set1_epi32(static_cast<int32_t>(s));
    const bool vector = VectorLoops();
    for (; vector && x + 4 <= n; x += 4) {
        const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_add_epi8(sp, Scale4(up, keep, keep)));
    }
#endif
    for (; x < n; ++x) d[x] = Over(s, under[x]);
}

// One colour over a row, in place.
void OverRow(Pixel* d, Pixel s, int32_t n) {
    OverRowFrom(d, d, s, n);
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

void FillOver(const Surface& dst, const Pixel* under, size_t underStride, Tint color) {
    const Pixel s = Premultiplied(color);
    for (int32_t y = 0; y < dst.Height; ++y) {
        Pixel* d = dst.Pixels + static_cast<size_t>(y) * static_cast<size_t>(dst.Stride);
        const Pixel* u = under + static_cast<size_t>(y) * underStride;
        if ((s >> 24) == 255u) {
            std::fill_n(d, dst.Width, s);
            continue;
        }
        if ((s >> 24) == 0u)
            std::memcpy(d, u, static_cast<size_t>(dst.Width) * sizeof(Pixel));
        else
            OverRowFrom(d, u, s, dst.Width);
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
    PairColumns(t_columns.data(), r.W, t_pairs);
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
        SampleRow(image, row, t_columns.data(), r.W, samples, t_pairs);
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
    PairColumns(t_columns.data(), kept.W, t_pairs);
    Pixel* d = out.Pixels.data();
    for (int32_t y = 0; y < kept.H; ++y, d += kept.W)
        SampleRow(image, t_rows[static_cast<size_t>(y)], t_columns.data(), kept.W, d, t_pairs);
    FindRows(out);
}

namespace {

// Corners are taken to whole 1/256ths of a pixel, where the edge functions below are exact in
// 64 bits: two shapes sharing an edge see every pixel centre on the same side of it, so of the
// centres on it each goes to one of them, and none is lost or drawn twice between them.
constexpr int64_t Sub = 256;
// Corners within this many pixels of the canvas's origin keep the products inside 64 bits.
constexpr float FixedReach = 2097152.0f;
// Farther ones are brought in by cutting the shape at a box this far out: only its edges out
// there move, and no canvas comes near them.
constexpr double GuardBand = 1048576.0;
constexpr int32_t MostCorners = 12;

struct FixedPoint {
    int64_t X = 0;
    int64_t Y = 0;
};

FixedPoint ToFixed(double x, double y) {
    return {std::llround(x * Sub), std::llround(y * Sub)};
}

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The pixels whose centres lie inside a convex polygon, row by row. Of the centres on an edge,
// the shape that sees the edge going down (or, level, going right) takes them; at a corner this
// amounts to taking the point as if moved a hair left and a hair further down, so however many
// shapes meet there, one takes it.
class Coverage {
public:
    // Corners in order round the polygon, either way round; false when it has no area.
    bool Set(const FixedPoint* p, int32_t n) {
        int64_t area = 0;
        for (int32_t i = 1; i + 1 < n; ++i)
            area += (p[i].X - p[0].X) * (p[i + 1].Y - p[0].Y) - (p[i].Y - p[0].Y) * (p[i + 1].X - p[0].X);
        if (area == 0) return false;
        _count = 0;
        int64_t x0 = p[0].X, x1 = p[0].X, y0 = p[0].Y, y1 = p[0].Y;
        for (int32_t i = 0; i < n; ++i) {
            // Walked so that the inside lies where the edge functions are positive.
            const FixedPoint& a = p[area > 0 ? i : n - 1 - i];
            const FixedPoint& b = p[area > 0 ? (i + 1) % n : (2 * n - 2 - i) % n];
            x0 = std::min(x0, a.X), x1 = std::max(x1, a.X), y0 = std::min(y0, a.Y), y1 = std::max(y1, a.Y);
            if (a.X == b.X && a.Y == b.Y) continue;  // a corner given twice
            Edge& e = _edges[static_cast<size_t>(_count++)];
            e = {b.X - a.X, b.Y - a.Y, a.X, a.Y, b.Y > a.Y || (b.Y == a.Y && b.X > a.X)};
        }
        const auto low = [](int64_t v) { return static_cast<int32_t>(FloorDiv(v, Sub)); };
        _bounds = {low(x0), low(y0), low(x1) - low(x0) + 1, low(y1) - low(y0) + 1};
        return true;
    }
    // Every pixel whose centre may lie inside.
    const IRect& Bounds() const { return _bounds; }
    // The run [from, to) of row y's pixels inside, within columns [x0, x1); false when none.
    bool Row(int32_t y, int32_t x0, int32_t x1, int32_t& from, int32_t& to) const {
        const int64_t cy = int64_t{y} * Sub + Sub / 2;
        int64_t lo = x0;
        int64_t hi = x1;
        for (int32_t i = 0; i < _count; ++i) {
            const Edge& e = _edges[static_cast<size_t>(i)];
            // The edge function at the centre of column 0; it falls by Dy * Sub a column.
            const int64_t r = e.Dx * (cy - e.Y0) - e.Dy * (Sub / 2 - e.X0);
            if (e.Dy > 0)
                hi = std::min(hi, FloorDiv(r, e.Dy * Sub) + 1);
            else if (e.Dy < 0)
                lo = std::max(lo, FloorDiv(-r, -e.Dy * Sub) + 1);
            else if (!(r > 0 || (r == 0 && e.Owns)))
                return false;
        }
        if (lo >= hi) return false;
        from = static_cast<int32_t>(lo);
        to = static_cast<int32_t>(hi);
        return true;
    }

private:
    struct Edge {
        int64_t Dx, Dy, X0, Y0;
        bool Owns;
    };
    std::array<Edge, MostCorners> _edges{};
    int32_t _count = 0;
    IRect _bounds;
};

// The corners in fixed point, those far out first cut at the guard band; the count of corners
// made, 0 when a corner is not a number or nothing is left.
int32_t Corners(const Vertex* const* v, int32_t n, FixedPoint* out) {
    bool far = false;
    for (int32_t i = 0; i < n; ++i) {
        if (!std::isfinite(v[i]->X) || !std::isfinite(v[i]->Y)) return 0;
        far = far || !(std::fabs(v[i]->X) <= FixedReach && std::fabs(v[i]->Y) <= FixedReach);
    }
    if (!far) {
        for (int32_t i = 0; i < n; ++i) out[i] = ToFixed(v[i]->X, v[i]->Y);
        return n;
    }
    std::array<double, MostCorners> xs{}, ys{}, nx{}, ny{};
    for (int32_t i = 0; i < n; ++i) xs[static_cast<size_t>(i)] = v[i]->X, ys[static_cast<size_t>(i)] = v[i]->Y;
    int32_t m = n;
    // Each side of the box: x <= G, -x <= G, y <= G, -y <= G. A convex shape gains at most a
    // corner at each cut.
    for (int32_t side = 0; side < 4 && m > 0; ++side) {
        const double s = side % 2 == 0 ? 1.0 : -1.0;
        auto outside = [&](size_t i) { return s * (side < 2 ? xs[i] : ys[i]) - GuardBand; };
        int32_t k = 0;
        for (int32_t i = 0; i < m; ++i) {
            const auto cur = static_cast<size_t>(i);
            const auto next = static_cast<size_t>((i + 1) % m);
            const double dc = outside(cur);
            const double dn = outside(next);
            if (dc <= 0.0) nx[static_cast<size_t>(k)] = xs[cur], ny[static_cast<size_t>(k++)] = ys[cur];
            if ((dc <= 0.0) != (dn <= 0.0) && k < MostCorners) {
                const double t = dc / (dc - dn);
                nx[static_cast<size_t>(k)] = xs[cur] + t * (xs[next] - xs[cur]);
                ny[static_cast<size_t>(k++)] = ys[cur] + t * (ys[next] - ys[cur]);
            }
        }
        m = k;
        xs = nx;
        ys = ny;
    }
    for (int32_t i = 0; i < m; ++i) out[i] = ToFixed(xs[static_cast<size_t>(i)], ys[static_cast<size_t>(i)]);
    return m;
}

inline uint32_t Channel(float v) {
    return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

Tint FlatTint(const Vertex& v) {
    return {static_cast<uint8_t>(Channel(v.R)), static_cast<uint8_t>(Channel(v.G)), static_cast<uint8_t>(Channel(v.B)),
            static_cast<uint8_t>(Channel(v.A))};
}

bool WholeImage(const Image& image) {
    return image.Width > 0 && image.Height > 0 &&
           image.Pixels.size() >= static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height);
}

// Where a pixel samples along one axis, from its position in 1/256ths of a texel (already less
// half a texel and kept inside the picture): the texel before it and the weight of the next.
// The next is the same texel where the weight is 0, so the last column or row is never passed.
inline Axis Tap(int32_t at) {
    Axis a;
    a.First = at >> 8;
    a.Weight = static_cast<uint32_t>(at & 255);
    a.Next = a.First + (a.Weight != 0 ? 1 : 0);
    return a;
}

// Texture positions of a quad in 1/2^24ths of a texel: 2^8 steps of a bilinear weight, each
// of 2^16 steps, so that a position stepped across a row of the canvas stays within a weight's
// step of where it should be.
constexpr int32_t PositionBits = 24;
constexpr double PositionOne = static_cast<double>(int64_t{1} << PositionBits);

inline int32_t At(int64_t f, int32_t last) {
    return static_cast<int32_t>(std::clamp<int64_t>((f + (int64_t{1} << 15)) >> 16, 0, last));
}

// A run of n pixels sampled bilinearly from `image`, starting at texture position (fu, fv) and
// stepping by (du, dv) a pixel, exactly as Sample samples.
void SampleSpan(const Image& image, int64_t fu, int64_t du, int64_t fv, int64_t dv, int32_t n, Pixel* out) {
    const int32_t lastU = (image.Width - 1) << 8;
    const int32_t lastV = (image.Height - 1) << 8;
    int32_t x = 0;
#if defined(__SSE2__)
    // Four pixels at a time: positions in 32-bit lanes, each kept as its whole 1/256ths and the
    // 1/65536ths of those, carried as the scalar loop's 64-bit sum would be. Each pixel reads its
    // texel and the next as one pair (the texel before where the weight is 0, with the next's
    // weight full: the same value), so a picture of one column or row goes one pixel at a time.
    if (VectorLoops() && image.Width >= 2 && image.Height >= 2 && image.Width < 32768 && image.Height < 32768) {
        const Pixel* pixels = image.Pixels.data();
        const int32_t width = image.Width;
        const int64_t half = int64_t{1} << 15;
        alignas(16) int32_t lanes[4][4];
        for (int32_t i = 0; i < 4; ++i) {
            const int64_t u = fu + du * i + half;
            const int64_t v = fv + dv * i + half;
            lanes[0][i] = static_cast<int32_t>(u >> 16);
            lanes[1][i] = static_cast<int32_t>(u & 0xffff);
            lanes[2][i] = static_cast<int32_t>(v >> 16);
            lanes[3][i] = static_cast<int32_t>(v & 0xffff);
        }
        __m128i uWhole = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[0]));
        __m128i uPart = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[1]));
        __m128i vWhole = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[2]));
        __m128i vPart = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[3]));
        const __m128i uStepWhole = _mm_set1_epi32(static_cast<int32_t>((du * 4) >> 16));
        const __m128i uStepPart = _mm_set1_epi32(static_cast<int32_t>((du * 4) & 0xffff));
        const __m128i vStepWhole = _mm_set1_epi32(static_cast<int32_t>((dv * 4) >> 16));
        const __m128i vStepPart = _mm_set1_epi32(static_cast<int32_t>((dv * 4) & 0xffff));
        const __m128i low16 = _mm_set1_epi32(0xffff);
        const __m128i one = _mm_set1_epi32(1);
        const __m128i uLast = _mm_set1_epi32(lastU);
        const __m128i vLast = _mm_set1_epi32(lastV);
        const __m128i widths = _mm_set1_epi32(width);  // as 16-bit pairs: width, 0
        const __m128i zero = _mm_setzero_si128();
        const __m128i k256 = _mm_set1_epi16(256);
        auto atLeast0 = [](__m128i v) { return _mm_andnot_si128(_mm_srai_epi32(v, 31), v); };
        auto clamp = [&](__m128i v, __m128i last) {
            v = atLeast0(v);
            const __m128i over = _mm_cmpgt_epi32(v, last);
            return _mm_or_si128(_mm_and_si128(over, last), _mm_andnot_si128(over, v));
        };
        auto step = [&](__m128i& whole, __m128i& part, __m128i stepWhole, __m128i stepPart) {
            part = _mm_add_epi32(part, stepPart);
            whole = _mm_add_epi32(whole, _mm_add_epi32(stepWhole, _mm_srli_epi32(part, 16)));
            part = _mm_and_si128(part, low16);
        };
        auto lerp = [](__m128i p, __m128i q, __m128i g, __m128i f) {
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, g), _mm_mullo_epi16(q, f)), 8);
        };
        // Each pixel's weight in the four 16-bit lanes of its channels: pixels 0 and 1, then 2 and 3.
        auto spread = [](__m128i w, __m128i& lo, __m128i& hi) {
            w = _mm_or_si128(w, _mm_slli_epi32(w, 16));
            lo = _mm_unpacklo_epi32(w, w);
            hi = _mm_unpackhi_epi32(w, w);
        };
        alignas(16) int32_t offsets[4];
        auto pair = [&](int32_t i, int32_t below) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + offsets[i] + below));
        };
        // Two pixels' pairs side by side, then the first texels of both and the next of both.
        auto lerpTwo = [&](__m128i p0, __m128i p1, __m128i g, __m128i f) {
            const __m128i both = _mm_shuffle_epi32(_mm_unpacklo_epi64(p0, p1), _MM_SHUFFLE(3, 1, 2, 0));
            return lerp(_mm_unpacklo_epi8(both, zero), _mm_unpackhi_epi8(both, zero), g, f);
        };
        for (; x + 4 <= n; x += 4) {
            const __m128i au = clamp(uWhole, uLast);
            const __m128i av = clamp(vWhole, vLast);
            step(uWhole, uPart, uStepWhole, uStepPart);
            step(vWhole, vPart, vStepWhole, vStepPart);
            const __m128i column = _mm_srai_epi32(atLeast0(_mm_sub_epi32(au, one)), 8);
            const __m128i row = _mm_srai_epi32(atLeast0(_mm_sub_epi32(av, one)), 8);
            __m128i wuLo, wuHi, wvLo, wvHi;
            spread(_mm_sub_epi32(au, _mm_slli_epi32(column, 8)), wuLo, wuHi);
            spread(_mm_sub_epi32(av, _mm_slli_epi32(row, 8)), wvLo, wvHi);
            _mm_store_si128(reinterpret_cast<__m128i*>(offsets), _mm_add_epi32(_mm_madd_epi16(row, widths), column));
            const __m128i guLo = _mm_sub_epi16(k256, wuLo), guHi = _mm_sub_epi16(k256, wuHi);
            const __m128i lo =
                lerp(lerpTwo(pair(0, 0), pair(1, 0), guLo, wuLo), lerpTwo(pair(0, width), pair(1, width), guLo, wuLo),
                     _mm_sub_epi16(k256, wvLo), wvLo);
            const __m128i hi =
                lerp(lerpTwo(pair(2, 0), pair(3, 0), guHi, wuHi), lerpTwo(pair(2, width), pair(3, width), guHi, wuHi),
                     _mm_sub_epi16(k256, wvHi), wvHi);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
        }
        fu += du * x;
        fv += dv * x;
    }
#endif
    for (; x < n; ++x, fu += du, fv += dv) out[x] = Sample(image, Tap(At(fu, lastU)), Tap(At(fv, lastV)));
}

}  // namespace

void Triangle(const Surface& dst, const Image* image, const Vertex& a, const Vertex& b, const Vertex& c,
              const IRect& clip) {
    if (image && !WholeImage(*image)) return;
    const float area = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
    if (!(std::fabs(area) > 1e-6f)) return;  // no area, or not a number
    if (image && !(std::isfinite(a.U + b.U + c.U) && std::isfinite(a.V + b.V + c.V))) return;
    const Vertex* corners[3] = {&a, &b, &c};
    std::array<FixedPoint, MostCorners> fixed;
    Coverage coverage;
    const int32_t n = Corners(corners, 3, fixed.data());
    if (n < 3 || !coverage.Set(fixed.data(), n)) return;
    const IRect r = Intersect(Intersect(coverage.Bounds(), clip), dst.Bounds());
    if (r.Empty()) return;

    // Edge functions: each is the weight of the corner opposite its edge, times the (signed) area.
    struct Edge {
        float Dx, Dy, X0, Y0;
        float At(float x, float y) const { return Dx * (y - Y0) - Dy * (x - X0); }
    };
    const Edge e0{c.X - b.X, c.Y - b.Y, b.X, b.Y};  // weight of a
    const Edge e1{a.X - c.X, a.Y - c.Y, c.X, c.Y};  // weight of b
    const Edge e2{b.X - a.X, b.Y - a.Y, a.X, a.Y};  // weight of c

    const bool oneColour =
        a.R == b.R && a.R == c.R && a.G == b.G && a.G == c.G && a.B == b.B && a.B == c.B && a.A == b.A && a.A == c.A;
    const Tint flat = FlatTint(a);
    if (oneColour && flat.A == 0) return;
    const float inv = 1.0f / area;
    // What a corner's value becomes at a point: the corners' values weighted by the edge
    // functions, which change by a constant step from one pixel to the next.
    struct Linear {
        float At = 0.0f;
        float Step = 0.0f;
        float Along(int32_t k) const { return At + Step * static_cast<float>(k); }
    };
    auto linear = [&](float va, float vb, float vc, float w0, float w1, float w2) {
        return Linear{(w0 * va + w1 * vb + w2 * vc) * inv, -(e0.Dy * va + e1.Dy * vb + e2.Dy * vc) * inv};
    };
    const size_t stride = static_cast<size_t>(dst.Stride);
    const int32_t lastU = image ? (image->Width - 1) << 8 : 0;
    const int32_t lastV = image ? (image->Height - 1) << 8 : 0;
    const IRect& whole = coverage.Bounds();
    auto draw = [&](auto tinted) {
        for (int32_t y = r.Y; y < r.Y + r.H; ++y) {
            // Values are taken where the row's run starts unclipped and stepped from there, so
            // a pixel comes out the same whichever part of the triangle a clip keeps.
            int32_t start = 0;
            int32_t end = 0;
            if (!coverage.Row(y, whole.X, whole.X + whole.W, start, end)) continue;
            const int32_t from = std::max(start, r.X);
            const int32_t to = std::min(end, r.X + r.W);
            if (from >= to) continue;
            const float py = static_cast<float>(y) + 0.5f;
            const float sx = static_cast<float>(start) + 0.5f;
            const float w0 = e0.At(sx, py);
            const float w1 = e1.At(sx, py);
            const float w2 = e2.At(sx, py);
            Pixel* d = dst.Pixels + static_cast<size_t>(y) * stride;
            if (!image) {
                if (oneColour) {
                    const Pixel p = Premultiplied(flat);
                    for (int32_t x = from; x < to; ++x) Put(d[x], p);
                    continue;
                }
                const Linear cr = linear(a.R, b.R, c.R, w0, w1, w2), cg = linear(a.G, b.G, c.G, w0, w1, w2);
                const Linear cb = linear(a.B, b.B, c.B, w0, w1, w2), ca = linear(a.A, b.A, c.A, w0, w1, w2);
                for (int32_t x = from; x < to; ++x) {
                    const int32_t k = x - start;
                    Put(d[x],
                        Premultiplied(
                            {static_cast<uint8_t>(Channel(cr.Along(k))), static_cast<uint8_t>(Channel(cg.Along(k))),
                             static_cast<uint8_t>(Channel(cb.Along(k))), static_cast<uint8_t>(Channel(ca.Along(k)))}));
                }
                continue;
            }
            // The texture position steps in 1/65536ths of a texel, in whole numbers, from half a
            // texel before the pixel's centre: where a bilinear sample starts.
            auto fixedPoint = [](float f) {
                return static_cast<int64_t>(std::llround(std::clamp(f, -1.0e7f, 1.0e7f) * 65536.0f));
            };
            const Linear u = linear(a.U, b.U, c.U, w0, w1, w2);
            const Linear v = linear(a.V, b.V, c.V, w0, w1, w2);
            const int64_t du = fixedPoint(u.Step);
            const int64_t dv = fixedPoint(v.Step);
            int64_t fu = fixedPoint(u.At - 0.5f) + 128 + du * (from - start);
            int64_t fv = fixedPoint(v.At - 0.5f) + 128 + dv * (from - start);
            auto axis = [](int64_t f, int32_t last) {
                return Tap(static_cast<int32_t>(std::clamp<int64_t>(f >> 8, 0, last)));
            };
            Linear cr, cg, cb, ca;
            if (!oneColour) {
                cr = linear(a.R, b.R, c.R, w0, w1, w2);
                cg = linear(a.G, b.G, c.G, w0, w1, w2);
                cb = linear(a.B, b.B, c.B, w0, w1, w2);
                ca = linear(a.A, b.A, c.A, w0, w1, w2);
            }
            for (int32_t x = from; x < to; ++x, fu += du, fv += dv) {
                const Pixel texel = Sample(*image, axis(fu, lastU), axis(fv, lastV));
                if (oneColour) {
                    Put(d[x], tinted(texel));
                    continue;
                }
                const int32_t k = x - start;
                const Modulation m(
                    {static_cast<uint8_t>(Channel(cr.Along(k))), static_cast<uint8_t>(Channel(cg.Along(k))),
                     static_cast<uint8_t>(Channel(cb.Along(k))), static_cast<uint8_t>(Channel(ca.Along(k)))});
                Put(d[x], m(texel));
            }
        }
    };
    WithTint(oneColour ? flat : Tint{}, draw);
}

void Quad(const Surface& dst, const Image* image, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d,
          const IRect& clip) {
    if (image && !WholeImage(*image)) return;
    auto asTriangles = [&] {
        Triangle(dst, image, a, b, c, clip);
        Triangle(dst, image, a, c, d, clip);
    };
    const Vertex* corners[4] = {&a, &b, &c, &d};
    // A corner not a number spoils the whole quad, not one of its halves.
    for (const Vertex* v : corners)
        if (!std::isfinite(v->X) || !std::isfinite(v->Y) || (image && !(std::isfinite(v->U) && std::isfinite(v->V))))
            return;
    for (const Vertex* v : corners) {
        const bool near = std::fabs(v->X) <= FixedReach && std::fabs(v->Y) <= FixedReach;
        const bool sameColour = v->R == a.R && v->G == a.G && v->B == a.B && v->A == a.A;
        if (!near || !sameColour) return asTriangles();
    }
    std::array<FixedPoint, 4> p;
    for (size_t i = 0; i < 4; ++i) p[i] = ToFixed(corners[i]->X, corners[i]->Y);
    // Convex: turning the same way at every corner (a corner may be straight). A dart or a bow
    // tie is its two triangles.
    int32_t turn = 0;
    for (size_t i = 0; i < 4; ++i) {
        const FixedPoint& p0 = p[i];
        const FixedPoint& p1 = p[(i + 1) % 4];
        const FixedPoint& p2 = p[(i + 2) % 4];
        const int64_t cross = (p1.X - p0.X) * (p2.Y - p1.Y) - (p1.Y - p0.Y) * (p2.X - p1.X);
        const int32_t sign = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (sign != 0 && turn != 0 && sign != turn) return asTriangles();
        if (sign != 0) turn = sign;
    }
    if (turn == 0) return;  // every corner on one line
    const Tint flat = FlatTint(a);
    if (flat.A == 0) return;

    // One affine map from the canvas to the picture, u = Au x + Bu y + Cu (likewise v): the mean
    // of the two triangles' maps, taken only where each corner's own texture position lies
    // within a 64th of a texel of it, so the quad shows what its two triangles would.
    struct Map {
        double A = 0, B = 0, C = 0;
        double At(double x, double y) const { return A * x + B * y + C; }
    };
    Map mu, mv;
    if (image) {
        int32_t maps = 0;
        auto fit = [&](const Vertex& p0, const Vertex& p1, const Vertex& p2) {
            const double x1 = double{p1.X} - p0.X, y1 = double{p1.Y} - p0.Y;
            const double x2 = double{p2.X} - p0.X, y2 = double{p2.Y} - p0.Y;
            const double det = x1 * y2 - x2 * y1;
            if (det == 0.0) return;
            auto add = [&](Map& m, double f0, double f1, double f2) {
                const double ma = ((f1 - f0) * y2 - (f2 - f0) * y1) / det;
                const double mb = (x1 * (f2 - f0) - x2 * (f1 - f0)) / det;
                m.A += ma;
                m.B += mb;
                m.C += f0 - ma * p0.X - mb * p0.Y;
            };
            add(mu, p0.U, p1.U, p2.U);
            add(mv, p0.V, p1.V, p2.V);
            ++maps;
        };
        fit(a, b, c);
        fit(a, c, d);
        if (maps == 0) return;
        for (Map* m : {&mu, &mv}) {
            m->A /= maps, m->B /= maps, m->C /= maps;
            // Steps past these (a picture shrunk thousands of times, or placed millions of texels
            // away) would not fit the whole-number positions.
            if (!(std::fabs(m->A) <= 4096.0 && std::fabs(m->B) <= 4096.0 && std::fabs(m->C) <= 1073741824.0))
                return asTriangles();
        }
        // Positions inside the quad lie between the corners' own, which are kept where a
        // position's 1/256ths of a texel fit the 32-bit lanes of the sampling loop.
        constexpr float Farthest = 4194304.0f;
        for (const Vertex* v : corners)
            if (!(std::fabs(mu.At(v->X, v->Y) - v->U) <= 1.0 / 64 && std::fabs(mv.At(v->X, v->Y) - v->V) <= 1.0 / 64) ||
                !(std::fabs(v->U) <= Farthest && std::fabs(v->V) <= Farthest))
                return asTriangles();
    }
    Coverage coverage;
    if (!coverage.Set(p.data(), 4)) return;
    const IRect r = Intersect(Intersect(coverage.Bounds(), clip), dst.Bounds());
    if (r.Empty()) return;
    const size_t stride = static_cast<size_t>(dst.Stride);
    const Pixel colour = Premultiplied(flat);
    const Modulation mod(flat);
    const int64_t du = std::llround(mu.A * PositionOne);
    const int64_t dv = std::llround(mv.A * PositionOne);
    if (image) t_samples.resize(static_cast<size_t>(r.W));
    for (int32_t y = r.Y; y < r.Y + r.H; ++y) {
        int32_t from = 0;
        int32_t to = 0;
        if (!coverage.Row(y, r.X, r.X + r.W, from, to)) continue;
        Pixel* row = dst.Pixels + static_cast<size_t>(y) * stride;
        if (!image) {
            if (flat.A == 255)
                std::fill(row + from, row + to, colour);
            else
                OverRow(row + from, colour, to - from);
            continue;
        }
        // Where this row's column 0 would sample, less half a texel: a pixel's texture position
        // follows from its place alone, never from where a clip starts its row.
        const double cy = y + 0.5;
        const int64_t u0 = std::llround((mu.At(0.5, cy) - 0.5) * PositionOne);
        const int64_t v0 = std::llround((mv.At(0.5, cy) - 0.5) * PositionOne);
        SampleSpan(*image, u0 + du * from, du, v0 + dv * from, dv, to - from, t_samples.data());
        BlendRow(row + from, t_samples.data(), to - from, false, flat.Plain(), mod);
    }
}

void ReserveScratch(size_t longest) {
    t_columns.reserve(longest);
    t_rows.reserve(longest);
    t_samples.reserve(longest);
    t_between.reserve(longest);
    t_pairs.Offsets.reserve(longest);
    t_pairs.Weights.reserve(longest);
}

void SetVectorLoops(bool on) {
    s_vectorLoops.store(on, std::memory_order_relaxed);
}

}  // namespace engine::soft
