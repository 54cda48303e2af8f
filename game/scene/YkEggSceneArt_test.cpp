// The stage's props as drawn: the egg on its altar in the HUD's empty lower part, between the
// board and the panels in the draw order, cracking with progress and hatching the dinosaur of its
// colour; and the click burst drawn on the card that was matched, at any window shape.
#include "game/scene/YkEggSceneArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/ContentFolders.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/props/PropRenderer.h"
#include "engine/ui/Renderer.h"
#include "engine/ui/UiRenderSystem.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkSceneTestQuestions.h"
#include "game/scene/YkStageBot.h"
#include "game/scene/YkStageSceneBuilder.h"
#include "game/stage/YkEggProgress.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageEffects.h"
#include "game/stage/YkStageQuiz.h"
#include "game/stage/YkStageQuizBlock.h"
#include "tests/support/BuiltContent.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// What the UI's render walk asks for, in order: each draw's texture and the screen box it covers.
class RecordingRenderer final : public engine::Renderer {
public:
    // One recorded draw. The texture pointer serves only as an identity to compare and does not
    // keep the texture alive; the box is the upright rectangle around the drawn points, its x and
    // y at the lowest corner.
    struct Draw {
        const engine::Texture* Texture;
        engine::Rect Box;
    };

    RecordingRenderer(int32_t width, int32_t height) : _width(width), _height(height) {}
    int32_t Width() const override { return _width; }
    int32_t Height() const override { return _height; }
    // Clearing here leaves Draws holding just the latest frame, so an index into it is a place in
    // that frame's draw order. While drawing is switched off, it keeps what was there before.
    void BeginFrame(engine::Color) override { Draws.clear(); }
    void EndFrame() override {}
    void SetClip(std::optional<engine::Rect>) override {}
    void DrawTriangles(const engine::TexturePtr& texture, std::span<const engine::UiVertex> vertices,
                       std::span<const int32_t>) override {
        // A mesh is reduced to the box around its vertices. The indices are ignored, so vertices
        // that no triangle uses would still widen the box.
        std::vector<engine::Vector2> points;
        for (const auto& v : vertices) points.push_back(v.Position);
        Add(texture, points);
    }
    void DrawQuad(const engine::TexturePtr& texture, const engine::Vector2 corners[4], engine::Rect,
                  engine::Color color) override {
        // A quad with zero alpha is not recorded, so to the tests a fully faded picture counts as
        // not drawn. Triangles have no such filter.
        if (color.a > 0.0f) Add(texture, {corners[0], corners[1], corners[2], corners[3]});
    }

    // The draws of one texture, in order.
    std::vector<size_t> IndicesOf(const engine::TexturePtr& texture) const {
        std::vector<size_t> out;
        // A null texture matches nothing. Art that failed to load therefore gives an empty list
        // instead of matching the draws made without a texture.
        for (size_t i = 0; i < Draws.size(); ++i)
            if (texture && Draws[i].Texture == texture.get()) out.push_back(i);
        return out;
    }

    std::vector<Draw> Draws;

private:
    void Add(const engine::TexturePtr& texture, const std::vector<engine::Vector2>& points) {
        if (points.empty()) return;
        // The box grows from the first point, which is why an empty list has to return before
        // this. Corners (10, 20), (30, 20), (30, 50) and (10, 50) give x 10, y 20, width 20,
        // height 30; a rotated quad gives the larger box that encloses it.
        float x0 = points[0].x, x1 = points[0].x, y0 = points[0].y, y1 = points[0].y;
        for (const auto& p : points) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        Draws.push_back({texture.get(), {x0, y0, x1 - x0, y1 - y0}});
    }

    int32_t _width;
    int32_t _height;
};

using scenetest::ShippedQuestions;

// Gives null when the sprite is missing. IndicesOf compares pointers, so the tests rely on this
// load returning the very texture the scene was built with.
engine::TexturePtr ArtTexture(const std::string& name) {
    engine::SpritePtr sprite = engine::Resources::Load<engine::Sprite>("Art/" + name);
    return sprite ? sprite->Tex : nullptr;
}

// The screen box of a UI object, from its world corners (UI world space is screen pixels).
engine::Rect ScreenBox(const engine::SceneObject& object) {
    // Corners 0 and 2 are opposite ones, taken as lower left and upper right. This fits an object
    // that is not rotated.
    engine::Vector3 c[4];
    object.GetRectTransform()->GetWorldCorners(c);
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
    // Half a pixel is forgiven on each side: against an outer left edge at 100, an inner edge at
    // 99.6 passes and one at 99.4 fails.
    constexpr float slack = 0.5f;
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.XMax() <= outer.XMax() + slack &&
           inner.YMax() <= outer.YMax() + slack;
}

// Builds the real stage and draws it into the recorder. Each test calls Start itself, since the
// window size differs between tests, and then reads Draws after the frames it runs.
class EggSceneTest : public ::testing::Test {
protected:
    void Start(int32_t width = 1920, int32_t height = 1080) {
        ASSERT_GT(engine::MountContent(yktest::BuiltContent()), 0u);
        ASSERT_TRUE(engine::Resources::Exists("Art/egg/altar")) << "the art is rasterised by yk_art";
        // Seeded before the scene is built, so that random choices made through KUtil during the
        // build repeat from run to run.
        KUtil::SeedRandom(7);
        auto questions = ShippedQuestions();
        ASSERT_FALSE(questions->Bytes.empty()) << "the build's question cache";
        // The quizzes are static and outlive a test; without this, questions from an earlier test
        // could carry over.
        YkNetDataCenter::Quizzes.clear();
        renderer = std::make_unique<RecordingRenderer>(width, height);
        engine::UiRenderSystem::Current().SetRenderer(renderer.get());
        scene = YkStageSceneBuilder::Build({3, 1, 1}, questions);
        bot = engine::CreateObject("YkStageBot")->AddComponent<YkStageBot>();
        // The bot leaves the board alone until a test changes its mode, so only the test's own
        // calls move the egg's progress.
        bot->Mode = YkStageBot::eMode::Idle;
        bot->Seed(7);
        world.Frames(3);
    }
    // The render system is handed a bare pointer to the recorder, so it is detached here, before
    // the fixture destroys the recorder.
    void TearDown() override { engine::UiRenderSystem::Current().SetRenderer(nullptr); }

    NEggInfo& Egg() const { return scene.MainGame->EggInfo; }
    size_t Colour() const { return static_cast<size_t>(Egg().CurrentEggColorType); }
    engine::SceneObject* Find(const char* name) const { return engine::Engine::Current().FindObject(name); }
    // The HUD panel's empty lower part, where the props stand.
    engine::Rect HudFoot() const {
        const engine::Rect hud = ScreenBox(*Find("Hud"));
        const float scale = static_cast<float>(renderer->Height()) / 1080.0f;
        // The empty part begins 100 reference pixels below the panel's middle, scaled to the
        // window's height, with y growing upwards. For a panel from 0 to 1080 in a window 1080
        // high, the top is 540 - 100 = 440.
        const float top = hud.y + hud.height * 0.5f - 100.0f * scale;
        return {hud.x, hud.y, hud.width, top - hud.y};
    }

    yktest::World world{7};
    std::unique_ptr<RecordingRenderer> renderer;
    YkStageScene scene;
    YkStageBot* bot = nullptr;
};

TEST_F(EggSceneTest, TheEggDrawsOverTheBoardAndUnderAPanelOpenedOverIt) {
    Start();
    const auto board = renderer->IndicesOf(ArtTexture("stage/board_panel"));
    const auto egg = renderer->IndicesOf(Egg().EggBaseTextures[Colour()]);
    ASSERT_FALSE(board.empty());
    ASSERT_EQ(egg.size(), 1u) << "the whole egg of this stage's colour is drawn once";
    // The last draw of the board picture is compared with the egg's first, so no part of the board
    // may come after the egg.
    EXPECT_LT(board.back(), egg.front());
    const size_t before = egg.front();
    // Counts the egg's own draw and everything behind it in the order; opening the panel has to
    // make this larger while the egg's index stays put.
    const size_t after = renderer->Draws.size() - egg.front();

    scene.MainGame->OnClick_PauseGame();
    world.Tick();
    const auto eggNow = renderer->IndicesOf(Egg().EggBaseTextures[Colour()]);
    ASSERT_EQ(eggNow.size(), 1u);
    EXPECT_EQ(eggNow.front(), before) << "nothing of the panel draws before the egg";
    EXPECT_GT(renderer->Draws.size() - eggNow.front(), after);
    // Something drawn after the egg, by the panel, lies over its centre.
    const engine::Vector2 centre = renderer->Draws[eggNow.front()].Box.Center();
    bool covered = false;
    for (size_t i = eggNow.front() + 1; i < renderer->Draws.size(); ++i)
        covered |= renderer->Draws[i].Box.Contains(centre);
    EXPECT_TRUE(covered);
}

TEST_F(EggSceneTest, TheEggCracksWithProgressWhereTheHudIsEmpty) {
    Start();
    const size_t c = Colour();
    // The rates sit on both sides of each change: the small crack must appear above 0.25 and by
    // 0.3, the large one above 0.65 and by 0.7. They rise in order, as progress does in play.
    const struct {
        float rate;
        engine::TexturePtr shown;
    } steps[] = {{0.25f, Egg().EggBaseTextures[c]},
                 {0.3f, Egg().EggSmallBrokenTextures[c]},
                 {0.65f, Egg().EggSmallBrokenTextures[c]},
                 {0.7f, Egg().EggLargeBrokenTextures[c]}};
    const engine::Rect foot = HudFoot();
    for (const auto& step : steps) {
        Egg().ChangeTextureAndEggObj(step.rate);
        world.Tick();
        for (const engine::TexturePtr& t :
             {Egg().EggBaseTextures[c], Egg().EggSmallBrokenTextures[c], Egg().EggLargeBrokenTextures[c]}) {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(renderer->IndicesOf(t).size(), t == step.shown ? 1u : 0u) << "at " << step.rate;
        }
        const auto shown = renderer->IndicesOf(step.shown);
        // The count above is only an EXPECT, so the test goes on after a failure; this keeps
        // front() off an empty list.
        if (!shown.empty()) {
            EXPECT_TRUE(Inside(renderer->Draws[shown.front()].Box, foot)) << "at " << step.rate;
        }
    }
    const auto altar = renderer->IndicesOf(ArtTexture("egg/altar"));
    ASSERT_EQ(altar.size(), 1u);
    EXPECT_TRUE(Inside(renderer->Draws[altar.front()].Box, foot));
}

TEST_F(EggSceneTest, TheBrokenEggsPiecesFlyApartShowingItsShell) {
    Start();
    // The large crack is set first, so that the pieces are cut from the cracked picture when the
    // full rate then breaks the egg.
    Egg().ChangeTextureAndEggObj(0.7f);
    Egg().ChangeTextureAndEggObj(1.0f);
    world.Tick();
    std::vector<engine::Vector2> starts;
    for (const auto& ref : Egg().EggBrokenRenderers) {
        ASSERT_NE(ref.Get(), nullptr);
        const auto drawn = renderer->IndicesOf(ref->CutTexture());
        ASSERT_EQ(drawn.size(), 1u) << "each piece shows its part of the cracked egg";
        starts.push_back(renderer->Draws[drawn.front()].Box.Center());
    }
    EXPECT_TRUE(renderer->IndicesOf(Egg().EggLargeBrokenTextures[Colour()]).empty()) << "the whole egg is gone";
    // Its four quarters start about the egg's middle.
    engine::Vector2 middle{0.0f, 0.0f};
    for (const auto& p : starts) middle = middle + p * 0.25f;

    // The breaking lasts 0.9 seconds, so after 0.6 the pieces are still in flight.
    world.Advance(0.6);
    for (size_t i = 0; i < starts.size(); ++i) {
        const auto drawn = renderer->IndicesOf(Egg().EggBrokenRenderers[i]->CutTexture());
        ASSERT_EQ(drawn.size(), 1u);
        const engine::Vector2 now = renderer->Draws[drawn.front()].Box.Center();
        const engine::Vector2 out = starts[i] - middle;
        const engine::Vector2 moved = now - starts[i];
        // The product is positive only when a piece moved to the side it started on. The slowest
        // sideways speed is 1.2 units a second, so 0.6 seconds carry it about 0.72 units, or 72
        // pixels at this height, well past the 40 asked for below.
        EXPECT_GT(moved.x * out.x, 0.0f) << "piece " << i << " flies away from the middle";
        EXPECT_GT(std::fabs(moved.x), 40.0f) << "piece " << i;
    }
}

TEST_F(EggSceneTest, AWinHatchesTheDinosaurOfTheEggsColourStandingOnTheAltar) {
    Start();
    bot->Mode = YkStageBot::eMode::Win;
    // Only the last frame needs drawing.
    engine::UiRenderSystem::Current().SetDrawing(false);
    // Stops at the result or after 12,000 ticks, so a stage that is never won fails the assertion
    // below instead of hanging.
    for (int i = 0; i < 200 * 60 && !scene.MainGame->IsResultShown(); ++i) world.Tick();
    ASSERT_TRUE(scene.MainGame->IsResultShown());
    engine::UiRenderSystem::Current().SetDrawing(true);
    world.Tick();

    // In the order of eEggColor, since the index is compared with Colour(); the art calls purple
    // pink.
    static constexpr const char* Art[] = {"egg/dino_blue", "egg/dino_green", "egg/dino_pink", "egg/dino_yellow"};
    for (size_t i = 0; i < EggColorCount; ++i) {
        const size_t drawn = renderer->IndicesOf(ArtTexture(Art[i])).size();
        EXPECT_EQ(drawn, i == Colour() ? 1u : 0u) << Art[i];
    }
    for (const auto& t : Egg().EggLargeBrokenTextures) EXPECT_TRUE(renderer->IndicesOf(t).empty()) << "the egg is open";
    EXPECT_FALSE(Egg().EggBrokenRoot->ActiveSelf()) << "the shell has faded";

    // It has grown to its full size and stands on the altar's top, inside the HUD panel.
    const auto dino = renderer->IndicesOf(ArtTexture(Art[Colour()]));
    const auto altar = renderer->IndicesOf(ArtTexture("egg/altar"));
    ASSERT_EQ(dino.size(), 1u);
    ASSERT_EQ(altar.size(), 1u);
    const engine::Rect d = renderer->Draws[dino.front()].Box;
    const engine::Rect a = renderer->Draws[altar.front()].Box;
    // A dinosaur one unit tall at scale 3 covers 300 pixels in a window 1080 high. The tolerance
    // leaves room for the idle bob, which is 3 percent or about 9 pixels.
    EXPECT_NEAR(d.height, 300.0f, 30.0f);
    // The picture's lower edge must lie in the altar's upper half, where the top slab is. The
    // altar is 193 pixels high and the egg's foot is 149 above its base, so the feet belong
    // between about 97 and 193.
    EXPECT_GT(d.y, a.y + a.height * 0.5f);
    EXPECT_LT(d.y, a.YMax());
    const engine::Rect hud = ScreenBox(*Find("Hud"));
    EXPECT_GE(d.x, hud.x);
    EXPECT_LE(d.XMax(), hud.XMax());
}

struct WindowCase {
    const char* name;
    int32_t width;
    int32_t height;
};

// Adds the window size as a parameter to the existing fixture, whose Start and helpers are used
// unchanged.
class EffectPlacementTest : public EggSceneTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(EffectPlacementTest, TheBurstIsDrawnOnTheMatchedCard) {
    Start(GetParam().width, GetParam().height);
    YkStageQuizBlock* block = nullptr;
    // Keeps the last block that still exists; which card it is does not matter, as the burst is
    // compared with that card's own position.
    for (const auto& ref : scene.Board->Blocks())
        if (ref.Get()) block = ref.Get();
    ASSERT_NE(block, nullptr);
    block->Answer();
    world.Frames(3);
    const auto ring = renderer->IndicesOf(ArtTexture("effects/click_burst"));
    ASSERT_FALSE(ring.empty()) << "the burst shows a few frames after the match";
    // The egg's break flash uses the same picture but stays hidden while the egg is whole, so the
    // first draw found is the card's burst.
    const engine::Vector2 at = renderer->Draws[ring.front()].Box.Center();
    const engine::Vector3 card = block->GetTransform().Position();
    EXPECT_NEAR(at.x, card.x, 1.0f);
    EXPECT_NEAR(at.y, card.y, 1.0f);
}

// The win burst flashes over the board's middle, also where the window's shape has moved the
// props' view away from the board.
TEST_P(EffectPlacementTest, TheWinBurstFlashesOverTheBoard) {
    Start(GetParam().width, GetParam().height);
    // Called directly, without playing the stage to a win, so the egg stays whole and adds no
    // flash of its own.
    YkStageEffects::ResultWin(scene.Board->GetSceneObject());
    world.Frames(3);
    const auto flash = renderer->IndicesOf(ArtTexture("effects/click_burst"));
    ASSERT_FALSE(flash.empty()) << "the flash shows a few frames after the win";
    const engine::Vector2 at = renderer->Draws[flash.front()].Box.Center();
    const engine::Vector2 board = scene.Board->GetSceneObject()->GetRectTransform()->WorldRect().Center();
    EXPECT_NEAR(at.x, board.x, 1.0f);
    EXPECT_NEAR(at.y, board.y, 1.0f);
}

// The three windows share a height of 1080 and differ in width, so only the shape changes and not
// the scale. The names become part of the test names and so must be unique, with letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Windows, EffectPlacementTest,
                         ::testing::Values(WindowCase{"Reference", 1920, 1080}, WindowCase{"Tall", 1440, 1080},
                                           WindowCase{"Wide", 2340, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace K7v::Yolkara
