// The art-drawn block and glyph templates on real boards of fractions and decimals, rendered off
// screen: every glyph stays on its card, faces never meet, the cards show ink, glyphs stay big
// enough to read, and the boards are saved as PNG for a look.
#include "game/scene/YkBlockArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ContentFolders.h"
#include "engine/assets/Resources.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRenderSystem.h"
#include "game/content/YkDataInfo_Question.h"
#include "game/stage/YkStageTestWorld.h"
#include "tests/support/BuiltContent.h"

namespace K7v::Yolkara {
namespace {

using stagetest::StageWorld;

// Fractions (mixed numbers among them, as operands and as answers) and decimals, so a board
// shows stacked faces and long rows side by side.
const std::vector<std::pair<eQuestionType, const char*>> Pool = {
    {eQuestionType::Vf, "(1)1/3+1/3"},     {eQuestionType::Vf, "(2)1/4+3/8"},    {eQuestionType::Vf, "3/5-1/5"},
    {eQuestionType::Vf, "2/3×3/4"},        {eQuestionType::Vf, "(1)2/5+(2)1/5"}, {eQuestionType::Vf, "5/6-1/3"},
    {eQuestionType::Vf, "(3)5/12-(1)1/4"}, {eQuestionType::Vf, "7/10+1/10"},     {eQuestionType::Df, "0.5+0.25"},
    {eQuestionType::Df, "3×0.05"},         {eQuestionType::Df, "12.5+3.75"},     {eQuestionType::Df, "2.4-1.15"},
    {eQuestionType::Df, "0.6×0.5"},        {eQuestionType::Df, "4.8÷1.2"},       {eQuestionType::Df, "10.25-0.5"},
    {eQuestionType::Vf, "(4)2/9+1/9"},
};

struct BoardCase {
    const char* name;
    int32_t columns;
    int32_t rows;
    float boardWidth;  // the board area; cells are a fifth of it for up to five columns
    int32_t screenW = 1920;
    int32_t screenH = 1080;
};

class BlockArtBoard : public ::testing::TestWithParam<BoardCase> {
protected:
    StageWorld w;
    std::unique_ptr<engine::SdlRenderer> renderer;

    void SetUp() override {
        ASSERT_GT(engine::MountContent(yktest::BuiltContent()), 0u);
        ASSERT_TRUE(engine::Resources::Exists("Art/stage/block_frame")) << "the art is rasterised by yk_art";
        std::string error;
        renderer = engine::SdlRenderer::Offscreen(GetParam().screenW, GetParam().screenH, error);
        ASSERT_TRUE(renderer) << error;
        engine::UiRenderSystem::Current().SetRenderer(renderer.get());
        engine::UiRenderSystem::Current().ClearColor = {0.08f, 0.07f, 0.14f, 1.0f};

        {
            engine::BuildScope build;
            engine::SceneObject* canvas = w.Scene->Owner().Parent();
            canvas->AddComponent<engine::Canvas>();
            engine::SceneObject* backdrop = engine::CreateUIObject("Backdrop", canvas);
            backdrop->GetRectTransform()->StretchToParent();
            auto* picture = backdrop->AddComponent<engine::Image>();
            picture->SetSprite(engine::Resources::Load<engine::Sprite>("Art/stage/background"));
            picture->SetRaycastTarget(false);
            backdrop->SetAsFirstSibling();
        }
        YkBlockArt::Install(*w.Root, *w.Board);

        const BoardCase& c = GetParam();
        auto* gridRect = w.Grid->Owner().GetRectTransform();
        gridRect->SetSizeDelta({c.boardWidth, 760.0f});
        gridRect->SetAnchoredPosition({0.0f, -60.0f});
        w.Grid->Spacing = {0.0f, 8.0f};
        w.Grid->ChildAlignment = engine::eTextAnchor::MiddleCenter;
        w.Board->QuestionRoot->GetRectTransform()->SetAnchoredPosition({0.0f, 400.0f});

        auto& manager =
            static_cast<YkDataInfoManager&>(KDataInfoManager::AdoptInstance(std::make_unique<YkDataInfoManager>()));
        for (const auto& [type, text] : Pool) {
            auto q = std::make_shared<YkDataInfo_Question>();
            q->Grade = 5;
            q->Stage = 1;
            q->QuestionType = type;
            q->Question = text;
            manager.Add(std::move(q));
        }
        YkNetDataCenter::Grade = eGrade::Es5;
        YkNetDataCenter::Stage = 1;
        YkNetDataCenter::SubStage = 1;
    }
    void TearDown() override { engine::UiRenderSystem::Current().SetRenderer(nullptr); }

    // The screen rectangles of a block's glyph pictures, as drawn.
    static std::vector<engine::Rect> GlyphRects(const YkStageQuizBlock& block) {
        std::vector<engine::Rect> out;
        engine::SceneObject* face = block.FontRoot.Get();
        for (size_t i = 0; face && i < face->ChildCount(); ++i) {
            engine::SceneObject* glyph = face->Child(i);
            out.push_back(glyph->Child(0)->GetRectTransform()->WorldRect());
        }
        return out;
    }
    static engine::Rect Union(const std::vector<engine::Rect>& rects) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const auto& r : rects) {
            x0 = std::min(x0, r.x);
            y0 = std::min(y0, r.y);
            x1 = std::max(x1, r.x + r.width);
            y1 = std::max(y1, r.y + r.height);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    static bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
        return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
               inner.y + inner.height <= outer.y + outer.height;
    }
    static bool Overlap(const engine::Rect& a, const engine::Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }
    // Near-white pixels (the glyphs' fill) in a screen rectangle.
    int Ink(const engine::Rect& r) {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                const engine::Color c = renderer->ReadPixel(x, y);
                if (c.r > 0.85f && c.g > 0.85f && c.b > 0.85f) ++n;
            }
        return n;
    }
    std::string Save(const std::string& suffix) {
        // Kept in the test's temporary folder for a look after a failure, never in the working folder.
        const std::string path = ::testing::TempDir() + "block_art_" + GetParam().name + suffix + ".png";
        engine::UiRenderSystem::Current().RenderNow();
        EXPECT_TRUE(renderer->SavePng(path)) << renderer->Error();
        return path;
    }
};

TEST_P(BlockArtBoard, FacesStayOnTheirCardsApartAndReadable) {
    const BoardCase& c = GetParam();
    w.StartStage({StageWorld::Record(c.columns, c.rows)});
    w.World.Tick();
    Save("");

    ASSERT_EQ(w.BlockCount(), static_cast<size_t>(c.columns * c.rows));
    EXPECT_NEAR(AutoResizeGridLayoutGroup::s_CellSize.x, c.boardWidth / 5.0f, 0.5f);
    // Cards are measured on the screen, where the canvas is scaled to fit.
    const float canvasScale = std::min(c.screenW / 1920.0f, c.screenH / 1080.0f);
    bool sawStack = false;
    bool sawDecimal = false;
    std::vector<engine::Rect> faces;
    for (size_t i = 0; i < w.BlockCount(); ++i) {
        YkStageQuizBlock* block = w.Block(i);
        SCOPED_TRACE("block " + std::to_string(i));
        ASSERT_FALSE(block->IsBack());
        const engine::Rect card = block->Owner().GetRectTransform()->WorldRect();
        const auto glyphs = GlyphRects(*block);
        ASSERT_FALSE(glyphs.empty());
        float lowest = glyphs.front().y;
        float highest = lowest;
        for (const auto& g : glyphs) {
            EXPECT_TRUE(Inside(g, card)) << "glyph (" << g.x << ", " << g.y << ", " << g.width << " x " << g.height
                                         << ") leaves its card (" << card.x << ", " << card.y << ", " << card.width
                                         << " x " << card.height << ")";
            lowest = std::min(lowest, g.y);
            highest = std::max(highest, g.y);
            // On the reference canvas a glyph of the game's 200-unit cells stays at least 22 units
            // tall, whatever the face; smaller cells may shrink it in proportion.
            if (g.width >= g.height * 0.9f) {
                EXPECT_GE(g.height, 22.0f * std::min(canvasScale, card.width / 200.0f)) << "a glyph too small to read";
            }
        }
        sawStack |= highest - lowest > 10.0f;
        sawDecimal |= block->BlockData()->QuestionType == eQuestionType::Df;
        const engine::Rect face = Union(glyphs);
        for (const auto& other : faces) EXPECT_FALSE(Overlap(face, other)) << "two faces meet";
        faces.push_back(face);
        EXPECT_GT(Ink(face), static_cast<int>(face.width * face.height * 0.05f)) << "the card shows no glyphs";
    }
    // Fitting runs every frame: it must settle, not creep.
    const auto before = GlyphRects(*w.Block(0));
    w.World.Frames(30);
    const auto after = GlyphRects(*w.Block(0));
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(before[i].x, after[i].x, 0.01f);
        EXPECT_NEAR(before[i].width, after[i].width, 0.01f);
    }
    EXPECT_TRUE(sawStack) << "the board held no stacked fraction";
    EXPECT_TRUE(sawDecimal) << "the board held no decimal";
    EXPECT_EQ(w.World.Log().Count(engine::LogLevel::Error, "is missing"), 0u);
    EXPECT_EQ(w.World.Log().Count(engine::LogLevel::Error, "template"), 0u);
}

// The marks over a card (selection, hint, trap, ice) are drawn from the art and switch as the
// block asks; one board with all of them is saved for a look.
TEST_P(BlockArtBoard, MarksShowOverTheFace) {
    const BoardCase& c = GetParam();
    w.StartStage({StageWorld::Record(c.columns, c.rows)});
    YkStageQuizBlock* selected = w.Block(0);
    YkStageQuizBlock* hinted = w.Block(1);
    YkStageQuizBlock* iced = w.Block(2);
    selected->OnClick_Item();
    hinted->ShowHint(true);
    iced->IceImage->Owner().SetActive(true);
    YkStageQuizBlock* trap = w.Block(3);
    trap->TrapFrameImage->Owner().SetActive(true);
    YkStageQuizBlock* turned = w.Block(4);
    turned->TrapBackImage->Owner().SetActive(true);
    turned->ReverseBlock(false, false);
    w.World.Advance(3.0);
    Save("_marks");

    EXPECT_TRUE(selected->IsSelected());
    EXPECT_TRUE(hinted->IsShowHint());
    EXPECT_TRUE(turned->IsBack());
    EXPECT_FALSE(turned->FontRoot->ActiveSelf());
    // The bomb belongs to the back: it shows on the turned card, never over a face.
    EXPECT_TRUE(turned->TrapBackImage->Owner().ActiveInHierarchy());
    EXPECT_FALSE(w.Block(5)->TrapBackImage->Owner().ActiveInHierarchy());
    for (const auto* image : {&selected->FrameImage, &iced->IceImage, &hinted->HintIndicatorImage,
                              &trap->TrapFrameImage, &turned->TrapBackImage})
        EXPECT_TRUE((*image)->GetSprite()) << "a mark without its picture";
    // The hint frame is green at the card's edge: the top middle of the card turns green.
    const engine::Rect card = hinted->Owner().GetRectTransform()->WorldRect();
    const engine::Color edge = renderer->ReadPixel(static_cast<int32_t>(card.x + card.width / 2),
                                                   static_cast<int32_t>(card.y + card.height - 5));
    EXPECT_GT(edge.g, edge.r);
    EXPECT_GT(edge.g, edge.b);
}

// In fever the code tints every frame orange or red; the white glyphs keep reading on both.
TEST_P(BlockArtBoard, FeverColoursKeepTheFacesReadable) {
    const BoardCase& c = GetParam();
    w.StartStage({StageWorld::Record(c.columns, c.rows)});
    for (size_t i = 0; i < w.BlockCount(); ++i)
        w.Block(i)->SetBlockColorType(i % 2 == 0 ? YkStageQuizBlock::eBlockColorType::Fever1
                                                 : YkStageQuizBlock::eBlockColorType::Fever2);
    w.World.Advance(0.5);
    Save("_fever");
    for (size_t i = 0; i < w.BlockCount(); ++i) {
        SCOPED_TRACE("block " + std::to_string(i));
        const engine::Rect face = Union(GlyphRects(*w.Block(i)));
        EXPECT_GT(Ink(face), static_cast<int>(face.width * face.height * 0.05f));
        const engine::Rect card = w.Block(i)->Owner().GetRectTransform()->WorldRect();
        // Beside the face, the card's panel shows the fever colour: strongly red, little blue.
        const engine::Color panel = renderer->ReadPixel(static_cast<int32_t>(card.x + card.width * 0.1f),
                                                        static_cast<int32_t>(card.y + card.height * 0.5f));
        EXPECT_GT(panel.r, 0.8f);
        EXPECT_LT(panel.b, 0.2f);
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, BlockArtBoard,
                         ::testing::Values(BoardCase{"Board3x3", 3, 3, 1000.0f}, BoardCase{"Board4x4", 4, 4, 1000.0f},
                                           BoardCase{"Board4x4Narrow", 4, 4, 760.0f},
                                           BoardCase{"Board4x4Tablet", 4, 4, 1000.0f, 1024, 768}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace K7v::Yolkara
