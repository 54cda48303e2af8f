// The marks a card wears, read from real off-screen renders as a pupil with red-green colour
// blindness sees them: the hint, the selection and the trap stay apart under a simulation of
// deuteranopia and protanopia applied to the rendered pixels, by their shapes and badges, where
// their colours alone would fall together.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ContentFolders.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiRenderSystem.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkBlockData.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkSceneTestQuestions.h"
#include "game/scene/YkStageSceneBuilder.h"
#include "game/stage/YkStageQuiz.h"
#include "game/stage/YkStageQuizBlock.h"
#include "tests/support/BuiltContent.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

using Matrix = std::array<std::array<float, 3>, 3>;

// Full-severity dichromacy in linear RGB (Machado, Oliveira and Fernandes, 2009).
constexpr Matrix Normal{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
constexpr Matrix Deuteranopia{
    {{0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f}, {-0.011820f, 0.042940f, 0.968881f}}};
constexpr Matrix Protanopia{
    {{0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f}, {-0.003882f, -0.048116f, 1.051998f}}};

float ToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float ToSrgb(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}
engine::Color Simulate(const Matrix& m, const engine::Color& c) {
    const float l[3] = {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)};
    float out[3];
    for (int i = 0; i < 3; ++i) out[i] = ToSrgb(m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2]);
    return {out[0], out[1], out[2], 1.0f};
}
float Distance(const engine::Color& a, const engine::Color& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

struct Vision {
    const char* Name;
    const Matrix* M;
};
constexpr Vision Visions[] = {{"normal", &Normal}, {"deuteranopia", &Deuteranopia}, {"protanopia", &Protanopia}};

// Two colours a pupil tells apart: clearly different in sRGB, as the eye's cones see it.
constexpr float Apart = 0.15f;

// The simulation itself: the hint's green and the selection's yolk, far apart in normal vision,
// fall together for a deuteranope and nearly so for a protanope. Tints alone cannot keep these
// marks apart; the pictures below must.
TEST(ColourBlindness, TheMarksTintsAloneFallTogether) {
    const engine::Color hint = YkStageQuizBlock::s_HintColor;
    const engine::Color yolk{1.0f, 0xd2 / 255.0f, 0x3f / 255.0f, 1.0f};
    EXPECT_GT(Distance(hint, yolk), 0.5f);
    EXPECT_LT(Distance(Simulate(Deuteranopia, hint), Simulate(Deuteranopia, yolk)), 0.1f);
    EXPECT_LT(Distance(Simulate(Protanopia, hint), Simulate(Protanopia, yolk)), 0.2f);
    // Grey stays grey: the matrices keep white white.
    const engine::Color white = Simulate(Deuteranopia, {1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_NEAR(white.r, 1.0f, 0.01f);
    EXPECT_NEAR(white.b, 1.0f, 0.01f);
}

class StageMarks : public ::testing::Test {
protected:
    static constexpr int W = 1280;
    static constexpr int H = 800;

    void SetUp() override {
        ASSERT_GT(engine::MountContent(yktest::BuiltContent()), 0u);
        std::string error;
        renderer = engine::SdlRenderer::Offscreen(W, H, error);
        ASSERT_TRUE(renderer) << error;
        engine::Screen::SetSize(W, H);
        KUtil::SeedRandom(3);
        YkNetDataCenter::Quizzes.clear();
        scene = YkStageSceneBuilder::Build({6, 4, 5}, scenetest::ShippedQuestions());
        world.Advance(9.0);
        for (const auto& ref : scene.Board->Blocks())
            if (ref.Get() && !ref->IsBack() && ref->BlockData() && ref->BlockData()->BlockType == eBlockType::None) {
                block = ref.Get();
                break;
            }
        ASSERT_NE(block, nullptr) << "a plain card on the board";
        // Drawn only when a picture is taken: the frames before it need no pixels.
        engine::UiRenderSystem::Current().SetRenderer(renderer.get());
    }
    void TearDown() override { engine::UiRenderSystem::Current().SetRenderer(nullptr); }

    // The card's pixels as drawn now.
    std::vector<engine::Color> Picture(const std::string& name) {
        engine::UiRenderSystem::Current().RenderNow();
        EXPECT_TRUE(renderer->SavePng(::testing::TempDir() + "stage_marks_" + name + ".png")) << renderer->Error();
        const engine::Rect card = block->GetSceneObject()->GetRectTransform()->WorldRect();
        std::vector<engine::Color> out;
        for (int y = std::max(0, static_cast<int>(card.y)); y < std::min(H, static_cast<int>(card.YMax())); ++y)
            for (int x = std::max(0, static_cast<int>(card.x)); x < std::min(W, static_cast<int>(card.XMax())); ++x)
                out.push_back(renderer->ReadPixel(x, y));
        return out;
    }
    // Share of the card's pixels that a viewer of this vision sees as different colours.
    static float Differs(const std::vector<engine::Color>& a, const std::vector<engine::Color>& b, const Matrix& m) {
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (Distance(Simulate(m, a[i]), Simulate(m, b[i])) > Apart) ++n;
        return a.empty() ? 0.0f : static_cast<float>(n) / static_cast<float>(a.size());
    }

    yktest::World world{3};
    std::unique_ptr<engine::SdlRenderer> renderer;
    YkStageScene scene;
    YkStageQuizBlock* block = nullptr;
};

// One card in turn plain, hinted (at the pulse's brightest), selected, and a trap at the
// faintest moment of its blink: every two of the four pictures differ on a good share of the
// card for every vision. A mark that differed only by its tint would fail the two simulations.
TEST_F(StageMarks, HintSelectionAndTrapStayApartInEveryColourVision) {
    struct Shot {
        const char* Name;
        std::vector<engine::Color> Pixels;
    };
    std::vector<Shot> shots;
    shots.push_back({"plain", Picture("plain")});

    block->ShowHint(true);
    ASSERT_TRUE(block->IsShowHint());
    shots.push_back({"hint", Picture("hint")});
    block->ShowHint(false);

    block->Selection->SetActive(true);
    ASSERT_TRUE(block->IsSelected());
    shots.push_back({"selected", Picture("selected")});
    block->ResetSelection();

    engine::Image* trap = block->TrapFrameImage.Get();
    ASSERT_NE(trap, nullptr);
    trap->GetSceneObject()->SetActive(true);
    engine::Color faint = trap->Color();
    faint.a = 0.1f;  // the blink's lowest alpha
    trap->SetColor(faint);
    shots.push_back({"trap", Picture("trap")});

    for (size_t i = 0; i < shots.size(); ++i)
        for (size_t j = i + 1; j < shots.size(); ++j)
            for (const Vision& v : Visions) {
                const float share = Differs(shots[i].Pixels, shots[j].Pixels, *v.M);
                std::cout << shots[i].Name << " / " << shots[j].Name << " (" << v.Name << "): " << share * 100.0f
                          << "% of the card differs\n";
                EXPECT_GE(share, 0.025f) << shots[i].Name << " and " << shots[j].Name << " look alike in " << v.Name
                                         << " vision";
            }
}

}  // namespace
}  // namespace K7v::Yolkara
