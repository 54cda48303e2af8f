// Software rendering of a full 1920x1080 UI frame: 200 images (a full-screen background, plain,
// textured and nine-sliced cells) and 50 Korean texts, drawn off screen; milliseconds per frame
// the text lines rasterised per frame (0 once the cache is warm) and heap allocations per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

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

// Argument: which parts the frame holds (bit 1 background, 2 cells, 4 texts); all by default.
void BM_RenderUiFrame(benchmark::State& state) {
    const int64_t parts = state.range(0);
    engine::Engine engine(engine::EngineOptions{1, true});
    std::string error;
    auto renderer = engine::SdlRenderer::Offscreen(1920, 1080, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto& render = engine::UiRenderSystem::Current();
    render.SetRenderer(renderer.get());
    engine::SceneObject* canvas = engine::CreateUIObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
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

}  // namespace

BENCHMARK_MAIN();
