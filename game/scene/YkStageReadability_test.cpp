// The built stage screen read as a pupil reads it, from real off-screen renders at a classroom
// PC's 1280x800 and a tablet's 1024x768: the cards fill the free middle, fraction digits stand
// tall in answers and expressions alike, whole numbers taller, no digit leaves its card, a mixed number's whole part
// holds together, and white glyphs stay readable on ice. The renders are saved as PNG for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ContentFolders.h"
#include "engine/assets/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderSystem.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkBlockData.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkBlockArt.h"
#include "game/scene/YkSceneTestQuestions.h"
#include "game/scene/YkStageSceneBuilder.h"
#include "game/stage/YkStageCountDown.h"
#include "game/stage/YkStageQuiz.h"
#include "game/stage/YkStageQuizBlock.h"
#include "game/stage/YkStageQuizData.h"
#include "tests/support/BuiltContent.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// The glyphs' white fill.
bool IsInk(const engine::Color& c) {
    return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f;
}

float Channel(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float Luminance(const engine::Color& c) {
    return 0.2126f * Channel(c.r) + 0.7152f * Channel(c.g) + 0.0722f * Channel(c.b);
}
float Contrast(const engine::Color& a, const engine::Color& b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

struct ScreenCase {
    const char* name;
    int32_t w, h;
    float minFractionDigit;    // px of ink, answers
    float minExpressionDigit;  // and expressions, whose width holds two operands
};

class StageReadability : public ::testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override {
        ASSERT_GT(engine::MountContent(yktest::BuiltContent()), 0u);
        std::string error;
        renderer = engine::SdlRenderer::Offscreen(GetParam().w, GetParam().h, error);
        ASSERT_TRUE(renderer) << error;
        engine::Screen::SetSize(GetParam().w, GetParam().h);
        KUtil::SeedRandom(3);
        YkNetDataCenter::Quizzes.clear();
        // Grade 6's fraction division: a 4 x 4 board of mixed numbers and expressions.
        scene = YkStageSceneBuilder::Build({6, 4, 5}, scenetest::ShippedQuestions());
        world.Advance(9.0);
        ASSERT_GE(scene.Board->Blocks().size(), 16u);
        // Drawn only when a picture is taken: the frames before it need no pixels.
        engine::UiRenderSystem::Current().SetRenderer(renderer.get());
        world.Tick();
    }
    void TearDown() override { engine::UiRenderSystem::Current().SetRenderer(nullptr); }

    void Render(const std::string& suffix) {
        engine::UiRenderSystem::Current().RenderNow();
        const std::string path = ::testing::TempDir() + "stage_readability_" + GetParam().name + suffix + ".png";
        EXPECT_TRUE(renderer->SavePng(path)) << renderer->Error();
    }
    // Screen rows of a rectangle that hold the white fill: the height of the ink.
    int InkHeight(const engine::Rect& r) {
        int rows = 0;
        for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(GetParam().h, static_cast<int>(r.YMax())); ++y)
            for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(GetParam().w, static_cast<int>(r.XMax()));
                 ++x)
                if (IsInk(renderer->ReadPixel(x, y))) {
                    ++rows;
                    break;
                }
        return rows;
    }
    struct Glyph {
        engine::Rect Picture;
        eFontType Font;
        float Y;  // offset from the face's centre line, in composer units
    };
    static std::vector<Glyph> Glyphs(const YkStageQuizBlock& block) {
        std::vector<Glyph> out;
        engine::SceneObject* face = block.FontRoot.Get();
        for (size_t i = 0; face && i < face->ChildCount(); ++i) {
            engine::SceneObject* g = face->Child(i);
            const YkBlockGlyph* kind = g->GetComponent<YkBlockGlyph>();
            const bool bar = std::fabs(g->GetTransform().LocalScale().x - 1.0f) > 0.01f;
            if (!kind || bar) continue;
            out.push_back({g->Child(0)->GetRectTransform()->WorldRect(), kind->Font,
                           g->GetRectTransform()->AnchoredPosition().y});
        }
        return out;
    }
    static bool IsDigit(eFontType f) { return static_cast<int>(f) <= static_cast<int>(eFontType::Nine); }
    // Puts a face of the pupil's own on the first card of that kind on the board.
    YkStageQuizBlock* Show(int32_t whole, int32_t numerator, int32_t denominator, eBlockType type) {
        YkStageQuizBlock* block = nullptr;
        for (const auto& ref : scene.Board->Blocks())
            if (ref.Get() && ref->BlockData() && ref->BlockData()->BlockType == type) {
                block = ref.Get();
                break;
            }
        EXPECT_NE(block, nullptr) << "the board holds such a card";
        if (!block) return nullptr;
        auto data = std::make_shared<YkBlockData>(*block->BlockData());
        data->QuestionType = eQuestionType::Vf;
        data->SeparatorType = eSeparatorType::None;
        data->Value1 = whole;
        data->IntValue1 = {numerator, denominator};
        block->ChangeBlockData(data);
        world.Tick();
        return block;
    }

    yktest::World world{3};
    std::unique_ptr<engine::SdlRenderer> renderer;
    YkStageScene scene;
};

TEST_P(StageReadability, CardsFillTheMiddleAndDigitsStandTall) {
    const ScreenCase& c = GetParam();
    Render("");
    const float scale = std::min(static_cast<float>(c.w) / 1920.0f, static_cast<float>(c.h) / 1080.0f);
    // Cards of the earlier board: a fifth of a 1000 px grid in the frame's proportions.
    const float earlierArea = 200.0f * 200.0f * 149.0f / 192.0f * scale * scale;

    int fractionMin = 1 << 20, expressionMin = 1 << 20, wholeMin = 1 << 20;
    for (const auto& ref : scene.Board->Blocks()) {
        const YkStageQuizBlock* block = ref.Get();
        ASSERT_NE(block, nullptr);
        const engine::Rect card = block->GetSceneObject()->GetRectTransform()->WorldRect();
        EXPECT_GE(card.width * card.height, 2.0f * earlierArea) << "at least twice the earlier card";
        const std::vector<Glyph> glyphs = Glyphs(*block);
        const bool stacked = std::any_of(glyphs.begin(), glyphs.end(), [](const Glyph& g) { return g.Y != 0.0f; });
        const bool number = std::all_of(glyphs.begin(), glyphs.end(), [](const Glyph& g) { return IsDigit(g.Font); });
        for (const Glyph& g : glyphs) {
            if (!IsDigit(g.Font)) continue;
            // Never beyond the card: the ink (the middle of its picture's width) stays on it.
            const float inkHalf = g.Picture.width * 0.36f;
            EXPECT_GE(g.Picture.Center().x - inkHalf, card.x) << "a digit leaves its card";
            EXPECT_LE(g.Picture.Center().x + inkHalf, card.XMax()) << "a digit leaves its card";
            EXPECT_GE(g.Picture.y, card.y);
            EXPECT_LE(g.Picture.YMax(), card.YMax());
            const int ink = InkHeight(g.Picture);
            if (stacked && g.Y != 0.0f) {
                int& least = block->BlockData()->IsExpression() ? expressionMin : fractionMin;
                least = std::min(least, ink);
            }
            if (!stacked && number) wholeMin = std::min(wholeMin, ink);
        }
    }
    std::cout << c.name << ": fraction digits of answers at least " << fractionMin << " px, of expressions "
              << expressionMin << " px, whole-number answers " << wholeMin << " px\n";
    ASSERT_LT(fractionMin, 1 << 20) << "the board shows fractions";
    EXPECT_GE(static_cast<float>(fractionMin), c.minFractionDigit);
    EXPECT_GE(static_cast<float>(expressionMin), c.minExpressionDigit);
    if (wholeMin < (1 << 20)) {
        EXPECT_GT(wholeMin, fractionMin) << "whole numbers larger still";
    }
}

// "11 1/5": the gap between the two ones is narrower than the gap before the fraction.
TEST_P(StageReadability, AMixedNumberReadsAsOneNumber) {
    YkStageQuizBlock* block = Show(11, 1, 5, eBlockType::None);
    ASSERT_NE(block, nullptr);
    Render("_mixed");
    const std::vector<Glyph> glyphs = Glyphs(*block);
    engine::Rect band{1e9f, 0.0f, 0.0f, 0.0f};
    float right = -1e9f;
    for (const Glyph& g : glyphs) {
        if (g.Y != 0.0f) continue;
        band = {std::min(band.x, g.Picture.x), g.Picture.y, 0.0f, g.Picture.height};
        right = std::max(right, g.Picture.XMax());
    }
    const engine::Rect card = block->GetSceneObject()->GetRectTransform()->WorldRect();
    const engine::Rect face{card.x + card.width * 0.1f, card.y, card.width * 0.8f, card.height};
    // Runs of inked columns across the whole part's line, from the face's left edge.
    std::vector<std::pair<int, int>> runs;
    bool in = false;
    for (int x = static_cast<int>(face.x); x < static_cast<int>(face.XMax()); ++x) {
        bool ink = false;
        for (int y = static_cast<int>(band.y); y < static_cast<int>(band.YMax()) && !ink; ++y)
            ink = IsInk(renderer->ReadPixel(x, y));
        if (ink && !in) runs.push_back({x, x});
        if (ink) runs.back().second = x;
        in = ink;
    }
    ASSERT_GE(runs.size(), 3u) << "one, one and the fraction";
    const int inside = runs[1].first - runs[0].second;
    const int before = runs[2].first - runs[1].second;
    std::cout << GetParam().name << ": gap inside 11 " << inside << " px, before the fraction " << before << " px\n";
    EXPECT_LT(inside, before);
}

// A frozen "1 1/21": white glyphs over the frost at 4.5:1 or better, the whole part inked too.
TEST_P(StageReadability, IceCardsStayReadable) {
    YkStageQuizBlock* block = Show(1, 1, 21, eBlockType::Ice);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(block->IceImage.Get() && block->IceImage->GetSceneObject()->ActiveInHierarchy()) << "still frozen";
    Render("_ice");
    const std::vector<Glyph> glyphs = Glyphs(*block);
    // The frost: the card's middle clear of every glyph picture (the rim and its frost left out).
    const engine::Rect card = block->GetSceneObject()->GetRectTransform()->WorldRect();
    const engine::Rect face{card.x + card.width * 0.12f, card.y + card.height * 0.15f, card.width * 0.76f,
                            card.height * 0.7f};
    std::vector<engine::Color> frost;
    for (int y = static_cast<int>(face.y); y < static_cast<int>(face.YMax()); y += 2)
        for (int x = static_cast<int>(face.x); x < static_cast<int>(face.XMax()); x += 2) {
            const bool onGlyph = std::any_of(glyphs.begin(), glyphs.end(), [&](const Glyph& g) {
                return x >= g.Picture.x - 4 && x <= g.Picture.XMax() + 4 && y >= g.Picture.y - 4 &&
                       y <= g.Picture.YMax() + 4;
            });
            if (!onGlyph) frost.push_back(renderer->ReadPixel(x, y));
        }
    ASSERT_GT(frost.size(), 20u);
    std::sort(frost.begin(), frost.end(),
              [](const engine::Color& a, const engine::Color& b) { return Luminance(a) < Luminance(b); });
    // Lighter than three quarters of the frost: the glyphs' harder background.
    const engine::Color light = frost[frost.size() * 3 / 4];
    const float ratio = Contrast({1.0f, 1.0f, 1.0f, 1.0f}, light);
    std::cout << GetParam().name << ": ice contrast " << ratio << ":1\n";
    EXPECT_GE(ratio, 4.5f);
    for (const Glyph& g : glyphs)
        if (g.Y == 0.0f) {
            EXPECT_GT(InkHeight(g.Picture), 0) << "the whole part shows through the ice";
        }
}

// Two cards that are no pair, tapped: both show the red frame and cross for the shake's time
// in place of the selection's check, and both are plain again once the selection resets.
TEST_P(StageReadability, AWrongPairIsVisiblyWrong) {
    const auto tappable = [](const YkStageQuizBlock* b) {
        return b && !b->IsAnswer && !b->IsBack() && !b->IsTurning() && b->BlockData() &&
               b->BlockData()->BlockType == eBlockType::None;
    };
    YkStageQuizBlock* first = nullptr;
    YkStageQuizBlock* second = nullptr;
    for (const auto& a : scene.Board->Blocks())
        for (const auto& b : scene.Board->Blocks())
            if (!first && tappable(a.Get()) && tappable(b.Get()) && a.Get() != b.Get() &&
                a->BlockData()->IsExpression() && !b->BlockData()->IsExpression() &&
                !YkStageQuizData::Compare(a->BlockData(), b->BlockData())) {
                first = a.Get();
                second = b.Get();
            }
    ASSERT_TRUE(first && second) << "a wrong pair on the board";
    first->OnClick_Item();
    second->OnClick_Item();
    world.Tick();
    Render("_wrong");
    for (YkStageQuizBlock* b : {first, second}) {
        ASSERT_NE(b->WrongMark.Get(), nullptr);
        EXPECT_TRUE(b->WrongMark->ActiveInHierarchy()) << "the red frame and cross";
        const engine::Image* check = b->Selection->GetComponent<engine::Image>();
        EXPECT_FALSE(check && check->IsActiveAndEnabled()) << "never the selection's check";
        // Red ink on the card's rim: the frame shows in the render.
        const engine::Rect card = b->GetSceneObject()->GetRectTransform()->WorldRect();
        int red = 0;
        for (int x = static_cast<int>(card.x); x < static_cast<int>(card.XMax()); ++x) {
            const engine::Color c = renderer->ReadPixel(x, static_cast<int>(card.y + card.height * 0.5f));
            if (c.r > 0.8f && c.g < 0.4f && c.b < 0.4f) ++red;
        }
        EXPECT_GT(red, 4) << "red on the card's sides";
        // The cross's badge on the card's corner (circle at x 176, y 17 of the 192 x 149 art, r 15,
        // top down) leaves every digit clear.
        const engine::Rect badge{card.x + card.width * 161.0f / 192.0f, card.YMax() - card.height * 32.0f / 149.0f,
                                 card.width * 30.0f / 192.0f, card.height * 30.0f / 149.0f};
        for (const Glyph& g : Glyphs(*b)) {
            const float half = g.Picture.width * 0.36f;
            const bool apart = g.Picture.Center().x + half <= badge.x || g.Picture.Center().x - half >= badge.XMax() ||
                               g.Picture.YMax() <= badge.y || g.Picture.y >= badge.YMax();
            EXPECT_TRUE(apart) << "the badge covers a glyph";
        }
    }
    world.Advance(0.5);
    for (YkStageQuizBlock* b : {first, second}) {
        EXPECT_FALSE(b->WrongMark->ActiveInHierarchy()) << "gone after the shake";
        EXPECT_FALSE(b->IsSelected());
    }
}

// The countdown at a classroom PC's 1280x800, as its first digit appears: the yolk digit stands
// a good share of the window's height, at 7:1 or better against the disc behind it.
TEST(StageCountDown, TheDigitsAreLargeAndHighContrast) {
    ASSERT_GT(engine::MountContent(yktest::BuiltContent()), 0u);
    constexpr int W = 1280, H = 800;
    std::string error;
    std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::Offscreen(W, H, error);
    ASSERT_TRUE(renderer) << error;
    engine::Screen::SetSize(W, H);
    yktest::World world{3};
    KUtil::SeedRandom(3);
    YkNetDataCenter::Quizzes.clear();
    YkStageSceneBuilder::Build({6, 4, 5}, scenetest::ShippedQuestions());
    YkStageCountDown* countdown = nullptr;
    engine::Text* digit = nullptr;
    for (int i = 0; i < 10 * 60 && !(digit && digit->GetText() == "3"); ++i) {
        world.Tick();
        countdown = engine::FindObjectOfType<YkStageCountDown>();
        digit = countdown ? countdown->DurationText.Get() : nullptr;
    }
    ASSERT_TRUE(digit && digit->GetText() == "3") << "the countdown reaches its first digit";
    engine::UiRenderSystem::Current().SetRenderer(renderer.get());
    engine::UiRenderSystem::Current().RenderNow();
    EXPECT_TRUE(renderer->SavePng(::testing::TempDir() + "stage_countdown.png")) << renderer->Error();
    engine::UiRenderSystem::Current().SetRenderer(nullptr);

    const engine::Rect box = digit->GetSceneObject()->GetRectTransform()->WorldRect();
    const auto yolk = [](const engine::Color& c) { return c.r > 0.85f && c.g > 0.6f && c.b < 0.45f; };
    int rows = 0;
    std::vector<engine::Color> disc;
    for (int y = std::max(0, static_cast<int>(box.y)); y < std::min(H, static_cast<int>(box.YMax())); ++y) {
        bool inked = false;
        for (int x = std::max(0, static_cast<int>(box.Center().x - 120.0f));
             x < std::min(W, static_cast<int>(box.Center().x + 120.0f)); ++x) {
            const engine::Color c = renderer->ReadPixel(x, y);
            if (yolk(c))
                inked = true;
            else if (Luminance(c) < 0.2f)
                disc.push_back(c);
        }
        rows += inked ? 1 : 0;
    }
    ASSERT_FALSE(disc.empty());
    std::sort(disc.begin(), disc.end(),
              [](const engine::Color& a, const engine::Color& b) { return Luminance(a) < Luminance(b); });
    // The disc's lighter side, where the digit is hardest to read.
    const engine::Color behind = disc[disc.size() * 9 / 10];
    const float ratio = Contrast(digit->Color(), behind);
    std::cout << "countdown digit " << rows << " px tall, " << ratio << ":1 on the disc\n";
    EXPECT_GE(rows, H / 6) << "a sixth of the window's height";
    EXPECT_GE(ratio, 7.0f);
}

// The game's own start in a window, with sound and with the audio library's settings left to
// the game: its console holds no empty and no repeated line, and nothing of the audio library
// (a machine without a sound card plays silently without a page of its errors).
TEST(StageConsole, TheStartSaysEachThingOnce) {
    const std::string command = "env -u ALSOFT_LOGLEVEL -u ALSOFT_DRIVERS SDL_VIDEODRIVER=dummy '" +
                                std::string(YK_BINARY_DIR) + "/bin/yolkara' --stage 3 1 1 --frames 30 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ASSERT_EQ(pclose(pipe), 0) << out;
    std::vector<std::string> lines;
    for (size_t at = 0; at < out.size();) {
        const size_t end = std::min(out.find('\n', at), out.size());
        lines.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_FALSE(lines[i].find_first_not_of(" \t\r") == std::string::npos) << "an empty line " << i;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), lines[i]), 1) << "said twice: " << lines[i];
        EXPECT_EQ(lines[i].find("AL lib"), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].find("ALSA lib"), std::string::npos) << lines[i];
    }
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[DataInfoManager] ReadAllBinaryDataInfos:"), 1) << out;
}

INSTANTIATE_TEST_SUITE_P(Screens, StageReadability,
                         ::testing::Values(ScreenCase{"Pc1280x800", 1280, 800, 28.0f, 28.0f},
                                           ScreenCase{"Tablet1024x768", 1024, 768, 22.0f, 22.0f}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace K7v::Yolkara
