// The processor's drawing loops, in pixels a second: an opaque copy, a blend, a faded or
// tinted blend, a mirrored blend, a stretched blend, a card rocked by a few degrees as two
// textured triangles and as one quad (plain, faded, and one pixel at a time), each 300x220
// pixels (a card) into a 1920x1080 frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/platform/SoftRaster.h"

namespace {

using namespace engine::soft;

constexpr int32_t W = 300;
constexpr int32_t H = 220;

Image Card(bool opaque) {
    std::vector<uint8_t> rgba(static_cast<size_t>(W) * H * 4);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * W + x) * 4];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 90;
            // A card's rounded edge: transparent outside, soft at the rim, solid within.
            const int32_t edge = std::min({x, y, W - 1 - x, H - 1 - y});
            p[3] = opaque ? 255 : static_cast<uint8_t>(edge >= 4 ? 255 : edge * 60);
        }
    Image image;
    FromRgba(rgba.data(), W, H, image);
    return image;
}

struct Frame {
    std::vector<Pixel> pixels = std::vector<Pixel>(1920u * 1080u, 0xff203040u);
    Surface surface{pixels.data(), 1920, 1080, 1920};
};

enum class eCase { Opaque, Blend, Faded, Tinted, Mirrored, Stretched };

void BM_Blit(benchmark::State& state) {
    const auto which = static_cast<eCase>(state.range(0));
    const Image image = Card(which == eCase::Opaque);
    Frame frame;
    const IRect to{100, 100, which == eCase::Stretched ? 360 : W, which == eCase::Stretched ? 264 : H};
    const IRect src{0, 0, W, H};
    const Tint tint = which == eCase::Faded    ? Tint{255, 255, 255, 180}
                      : which == eCase::Tinted ? Tint{40, 60, 200, 255}
                                               : Tint{};
    for (auto _ : state) {
        Blit(frame.surface, image, src, to, frame.surface.Bounds(), tint, which == eCase::Mirrored);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * to.W * to.H);
}
BENCHMARK(BM_Blit)->ArgName("opaque_blend_faded_tinted_mirrored_stretched")->DenseRange(0, 5);

void BM_Triangle(benchmark::State& state) {
    const Image image = Card(false);
    Frame frame;
    // A card rocked by a few degrees.
    const Vertex a{100, 110, 0, 0}, b{395, 100, W, 0}, c{405, 320, W, H}, d{110, 330, 0, H};
    for (auto _ : state) {
        Triangle(frame.surface, &image, a, b, c, frame.surface.Bounds());
        Triangle(frame.surface, &image, a, c, d, frame.surface.Bounds());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_Triangle);

enum class eQuad { Plain, Faded, OneAtATime };

void BM_Quad(benchmark::State& state) {
    const auto which = static_cast<eQuad>(state.range(0));
    const Image image = Card(false);
    Frame frame;
    const float a = which == eQuad::Faded ? 0.7f : 1.0f;
    const Vertex p0{100, 110, 0, 0, 1, 1, 1, a}, p1{395, 100, W, 0, 1, 1, 1, a}, p2{405, 320, W, H, 1, 1, 1, a},
        p3{110, 330, 0, H, 1, 1, 1, a};
    SetVectorLoops(which != eQuad::OneAtATime);
    for (auto _ : state) {
        Quad(frame.surface, &image, p0, p1, p2, p3, frame.surface.Bounds());
        benchmark::ClobberMemory();
    }
    SetVectorLoops(true);
    state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_Quad)->ArgName("plain_faded_oneatatime")->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
