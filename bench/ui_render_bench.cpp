// Software rendering of a full 1920x1080 UI frame: 200 images (a full-screen background, plain,
// textured and nine-sliced cells) and 50 Korean texts, drawn off screen; milliseconds per frame
// the text lines rasterised per frame (0 once the cache is warm) and heap allocations per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/AllocCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderSystem.h"

namespace {

engine::SpritePtr FrameSprite() {
    auto tex = std::make_shared<engine::Texture>(64, 64, "frame");
    tex->Fill(engine::Color::White());
    for (int32_t i = 0; i < 64; ++i)
        for (int32_t k = 0; k < 4; ++k) {
            tex->SetPixel(i, k, engine::Color::Gray());
            tex->SetPixel(i, 63 - k, engine::Color::Gray());
            tex->SetPixel(k, i, engine::Color::Gray());
            tex->SetPixel(63 - k, i, engine::Color::Gray());
        }
    auto sprite = engine::Sprite::FromTexture(tex, "frame");
    sprite->Border = {16, 16, 16, 16};
    return sprite;
}

// A 1920x1080 renderer off screen that the UI draws into, and an empty canvas on it; none (and
// the benchmark skipped) where SDL cannot make one.
std::unique_ptr<engine::SdlRenderer> OffscreenCanvas(benchmark::State& state, engine::SceneObject*& canvas) {
    std::string error;
    auto renderer = engine::SdlRenderer::Offscreen(1920, 1080, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    engine::UiRenderSystem::Current().SetRenderer(renderer.get());
    canvas = engine::CreateUIObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    return renderer;
}

// Argument: which parts the frame holds (bit 1 background, 2 cells, 4 texts); all by default.
void BM_RenderUiFrame(benchmark::State& state) {
    const int64_t parts = state.range(0);
    engine::Engine engine(engine::EngineOptions{1, true});
    engine::SceneObject* canvas = nullptr;
    const auto renderer = OffscreenCanvas(state, canvas);
    if (!renderer) return;
    auto& render = engine::UiRenderSystem::Current();
    if (parts & 1) canvas->AddComponent<engine::Image>()->SetColor(engine::Color::FromRgb(0xFFF4DE));
    const auto frame = FrameSprite();
    const auto plain = engine::Sprite::FromTexture(std::make_shared<engine::Texture>(32, 32, "plain"));
    plain->Tex->Fill(engine::Color::FromRgb(0x5DA9E9));
    // 199 cells of 120x90 in a 15-column grid over the screen.
    for (int32_t i = 0; i < ((parts & 2) ? 199 : 0); ++i) {
        engine::SceneObject* cell = engine::CreateUIObject("Cell", canvas);
        auto* rt = cell->GetRectTransform();
        rt->SetAnchors({0, 1}, {0, 1});
        rt->SetSizeDelta({120, 90});
        rt->SetAnchoredPosition(
            {70.0f + static_cast<float>(i % 15) * 125.0f, -60.0f - static_cast<float>(i / 15) * 78.0f});
        auto* img = cell->AddComponent<engine::Image>();
        if (i % 3 == 0) {
            img->SetSprite(frame);
            img->SetType(engine::Image::eType::Sliced);
        } else if (i % 3 == 1) {
            img->SetSprite(plain);
        } else {
            img->SetColor(engine::Color::FromRgb(0x58B368, 0.8f));
        }
    }
    for (int32_t i = 0; i < ((parts & 4) ? 50 : 0); ++i) {
        engine::SceneObject* label = engine::CreateUIObject("Label", canvas);
        auto* rt = label->GetRectTransform();
        rt->SetAnchors({0, 1}, {0, 1});
        rt->SetSizeDelta({300, 50});
        rt->SetAnchoredPosition(
            {170.0f + static_cast<float>(i % 5) * 380.0f, -80.0f - static_cast<float>(i / 5) * 100.0f});
        auto* text = label->AddComponent<engine::Text>();
        text->SetText("문제 " + std::to_string(i + 1) + ": ½ + ¼ = ¾");
        text->SetFontSize(32);
        text->SetColor(engine::Color::FromRgb(0x4A3A2A));
    }
    engine.Advance(2);
    const int64_t before = renderer->TextFonts().LinesRendered();
    render.RenderNow();
    const long long allocations = ykbench::Allocations();
    for (auto _ : state) render.RenderNow();
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(ykbench::Allocations() - allocations) /
                                                            static_cast<double>(state.iterations()));
    state.counters["lines_rasterised_per_frame"] = benchmark::Counter(
        static_cast<double>(renderer->TextFonts().LinesRendered() - before) / static_cast<double>(state.iterations()));
    render.SetRenderer(nullptr);
}
BENCHMARK(BM_RenderUiFrame)->Arg(7)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond);

// A screen's edge glow over a full-screen background, as four bands anchored to the edges and
// twice the window's length along them, drawn at 1920x1080. Arguments: how each band is cut from
// the glow picture (0: the middle of its edge, 1: one texel of it), and whether the bands keep
// their size (0) or take a new one every frame (1), as a shake of their scale gives them.
void BM_EdgeGlow(benchmark::State& state) {
    const bool line = state.range(0) != 0;
    const bool breathing = state.range(1) != 0;
    engine::Engine engine(engine::EngineOptions{1, true});
    engine::SceneObject* canvas = nullptr;
    const auto renderer = OffscreenCanvas(state, canvas);
    if (!renderer) return;
    auto& render = engine::UiRenderSystem::Current();
    canvas->AddComponent<engine::Image>()->SetColor(engine::Color::FromRgb(0xFFF4DE));
    constexpr int32_t W = 1920, H = 1080, Deep = 140, Wide = 160;
    constexpr float Band = 216.0f, Side = 288.0f;
    // Orange at the edge fading to clear: 140 px deep at the top and bottom, 160 px at the sides.
    auto tex = std::make_shared<engine::Texture>(W, H, "glow");
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const int32_t d = std::min(y, H - 1 - y);
            const int32_t e = std::min(x, W - 1 - x);
            const float down = d < Deep ? 0.85f * (1.0f - static_cast<float>(d) / Deep) : 0.0f;
            const float across = e < Wide ? 0.85f * (1.0f - static_cast<float>(e) / Wide) : 0.0f;
            const float a = 1.0f - (1.0f - down) * (1.0f - across);
            tex->SetPixel(x, y, engine::Color{1.0f, 0.4f, 0.05f, a});
        }
    struct Edge {
        engine::Vector2 AnchorMin, AnchorMax, Pivot, Size;
        engine::Rect Cut, LineCut;  // from the picture's bottom edge
    };
    const float across = W - 2.0f * Side, down = H - 2.0f * Band;
    const Edge edges[] = {
        {{-0.5f, 1.0f},
         {1.5f, 1.0f},
         {0.5f, 1.0f},
         {2.0f * Band, Band},
         {Side, H - Band, across, Band},
         {W / 2.0f, H - Band, 1.0f, Band}},
        {{-0.5f, 0.0f},
         {1.5f, 0.0f},
         {0.5f, 0.0f},
         {2.0f * Band, Band},
         {Side, 0.0f, across, Band},
         {W / 2.0f, 0.0f, 1.0f, Band}},
        {{0.0f, -0.5f},
         {0.0f, 1.5f},
         {0.0f, 0.5f},
         {Side, 2.0f * Band},
         {0.0f, Band, Side, down},
         {0.0f, H / 2.0f, Side, 1.0f}},
        {{1.0f, -0.5f},
         {1.0f, 1.5f},
         {1.0f, 0.5f},
         {Side, 2.0f * Band},
         {W - Side, Band, Side, down},
         {W - Side, H / 2.0f, Side, 1.0f}},
    };
    std::vector<engine::SceneObject*> bands;
    for (const Edge& e : edges) {
        auto sprite = engine::Sprite::FromTexture(tex, "glow");
        sprite->PixelRect = line ? e.LineCut : e.Cut;
        engine::SceneObject* band = engine::CreateUIObject("Band", canvas);
        auto* rt = band->GetRectTransform();
        rt->SetAnchors(e.AnchorMin, e.AnchorMax);
        rt->SetPivot(e.Pivot);
        rt->SetAnchoredPosition({0.0f, 0.0f});
        rt->SetSizeDelta(e.Size);
        band->AddComponent<engine::Image>()->SetSprite(sprite);
        bands.push_back(band);
    }
    engine.Advance(2);
    render.RenderNow();
    int64_t frame = 0;
    for (auto _ : state) {
        if (breathing) {
            ++frame;
            // Between half and one and a half times, a different size each frame and band.
            for (size_t i = 0; i < bands.size(); ++i) {
                const float s =
                    1.0f + 0.5f * std::sin(0.37f * static_cast<float>(frame) + 1.7f * static_cast<float>(i));
                bands[i]->GetTransform().SetLocalScale({s, s, 1.0f});
            }
        }
        render.RenderNow();
    }
    render.SetRenderer(nullptr);
}
BENCHMARK(BM_EdgeGlow)
    ->ArgNames({"line", "breathing"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
