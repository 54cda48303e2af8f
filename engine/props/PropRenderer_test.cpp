// Prop quads: where renderers land on screen through the camera, their tint and texture, and
// the order they are handed to the renderer in.
#include "engine/props/PropRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/props/Camera.h"
#include "engine/props/ParticleSystem.h"
#include "engine/props/TrailRenderer.h"
#include "tests/support/World.h"

namespace {

// Checks the quads CollectPropQuads hands over for a 1920 × 1080 screen, using renderers built in
// code. The fixture sets up a camera whose scale gives round pixel numbers; a test then creates
// its objects and calls Collect, which gathers afresh each time. Meshes, shell pieces and sprites
// can be collected at once, while particles and trails need world ticks first, since stepping
// gives them their content. Expected places follow from the world origin landing on pixel (960,
// 540) at 100 pixels a unit.
class PropQuadTest : public ::testing::Test {
protected:
    PropQuadTest() {
        camera = engine::CreateObject("camera")->AddComponent<engine::Camera>();
        // Half the visible height in units, so 1080 / (2 × 5.4) = 100.
        camera->OrthographicSize = 5.4f;  // 100 pixels a unit on 1920 × 1080
        // Ten units back along z puts props around z = 0 in front of the camera, and a larger z
        // means farther away.
        camera->GetTransform().SetPosition({0, 0, -10});
    }

    std::vector<engine::PropQuad> Collect() {
        std::vector<engine::PropQuad> quads;
        engine::CollectPropQuads(1920, 1080, quads);
        return quads;
    }

    // As a member it is built before the constructor's body creates the camera object, and each
    // test gets a fresh one with its own fixture.
    yktest::World world;
    engine::Camera* camera = nullptr;
};

TEST_F(PropQuadTest, AMeshIsItsMaterialOnAQuadOfItsSize) {
    auto* mesh = engine::CreateObject("egg")->AddComponent<engine::MeshRenderer>();
    mesh->Size = {2, 1};
    mesh->GetTransform().SetPosition({1, 0, 0});
    auto texture = std::make_shared<engine::Texture>(4, 4, "egg");
    mesh->GetMaterial()->SetMainTexture(texture);
    mesh->GetMaterial()->SetColor("_Color", engine::Color{1, 1, 1, 0.5f});
    // A plain mesh draws no outline, so this colour must not add a second quad.
    mesh->GetMaterial()->SetColor("_OutlineColor", engine::Color::Black());
    const auto quads = Collect();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].Texture, texture);
    EXPECT_EQ(quads[0].Tint.a, 0.5f);
    // The mesh spans x 0..2 and y -0.5..0.5 around its centre (1, 0), which gives 960 + 0..200
    // across and 540 - 50..+50 up, in the corner order of PropQuad.
    const engine::Vector2 expected[4] = {{960, 490}, {960, 590}, {1160, 590}, {1160, 490}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(quads[0].Corners[i].x, expected[i].x, 1e-2f) << i;
        EXPECT_NEAR(quads[0].Corners[i].y, expected[i].y, 1e-2f) << i;
    }
}

TEST_F(PropQuadTest, ASharedMaterialIsCopiedOnceARendererChangesItsOwn) {
    auto shared = std::make_shared<engine::Material>("shell");
    shared->SetColor("_Color", engine::Color::White());
    auto* a = engine::CreateObject("piece a")->AddComponent<engine::SkinnedMeshRenderer>();
    auto* b = engine::CreateObject("piece b")->AddComponent<engine::SkinnedMeshRenderer>();
    a->SetMaterial(shared);
    b->SetMaterial(shared);
    for (auto* piece : {a, b}) {
        // The first call swaps the shared material for the piece's own copy, so the fade below
        // touches this piece alone.
        const auto& m = piece->GetMaterial();
        m->SetColor("_Color", m->Color().WithAlpha(m->Color().a - 0.25f));
        // Handing the same pointer back must return early in SetMaterial. If it cleared the
        // ownership flag, the next GetMaterial would copy again and the last check, own equals
        // shared, could fail.
        piece->SetMaterial(m);
    }
    EXPECT_EQ(a->GetMaterial()->Color().a, 0.75f);
    EXPECT_EQ(b->GetMaterial()->Color().a, 0.75f);
    EXPECT_EQ(shared->Color().a, 1.0f);
    EXPECT_EQ(a->GetMaterial(), a->SharedMaterial());
}

// A shell piece shows its part of the egg's picture through its mask, follows the picture when
// it changes, and draws its outline over it in "_OutlineColor" until that has faded.
TEST_F(PropQuadTest, AShellPieceIsItsPartOfTheMainTextureCutByItsMaskAndOutlined) {
    // Pixel row 0 is the top one, so the left column reads topLeft over bottomLeft; the right
    // column stays white and would show up if the wrong part were cut.
    auto picture = [](engine::Color topLeft, engine::Color bottomLeft) {
        auto t = std::make_shared<engine::Texture>(2, 2, "egg");
        t->Fill(engine::Color::White());
        t->SetPixel(0, 0, topLeft);
        t->SetPixel(0, 1, bottomLeft);
        return t;
    };
    // Opaque white keeps the upper pixel's colour as it is, and zero alpha removes the lower one.
    auto mask = std::make_shared<engine::Texture>(1, 2, "piece");
    mask->SetPixel(0, 0, engine::Color::White());
    mask->SetPixel(0, 1, engine::Color{1, 1, 1, 0});
    auto outline = std::make_shared<engine::Texture>(1, 1, "outline");

    auto* piece = engine::CreateObject("piece")->AddComponent<engine::SkinnedMeshRenderer>();
    piece->Uv = {0.0f, 0.0f, 0.5f, 1.0f};  // the left column
    piece->Mask = mask;
    piece->Outline = outline;
    // A reference to the piece's own material, so the later changes through it reach the renderer
    // without another SetMaterial.
    const engine::MaterialPtr& m = piece->GetMaterial();
    m->SetMainTexture(picture(engine::Color::Red(), engine::Color::Blue()));
    m->SetColor("_OutlineColor", engine::Color{0, 0, 0, 0.5f});

    auto quads = Collect();
    ASSERT_EQ(quads.size(), 2u);
    ASSERT_NE(quads[0].Texture, nullptr);
    EXPECT_EQ(quads[0].Texture->GetPixel(0, 0), engine::Color::Red());
    EXPECT_EQ(quads[0].Texture->GetPixel(0, 1).a, 0.0f) << "cut away by the mask";
    EXPECT_EQ(quads[1].Texture, outline);
    EXPECT_EQ(quads[1].Tint, (engine::Color{0, 0, 0, 0.5f}));

    // A new texture object under the same material: the cut made for the first Collect is stale
    // now and has to be rebuilt from the green picture.
    m->SetMainTexture(picture(engine::Color::Green(), engine::Color::Blue()));
    m->SetColor("_OutlineColor", engine::Color{0, 0, 0, 0});
    quads = Collect();
    ASSERT_EQ(quads.size(), 1u) << "a faded outline is not drawn";
    EXPECT_EQ(quads[0].Texture->GetPixel(0, 0), engine::Color::Green());
}

TEST_F(PropQuadTest, TurningAboutTheVerticalAxisSqueezesHorizontally) {
    auto* mesh = engine::CreateObject("card")->AddComponent<engine::MeshRenderer>();
    mesh->GetTransform().SetEulerAngles({0, 60, 0});
    const auto quads = Collect();
    ASSERT_EQ(quads.size(), 1u);
    // The default width of one unit shrinks by cos 60° = 0.5, from 100 to 50 pixels. The height
    // stays 100, as an orthographic view does not enlarge the nearer edge.
    EXPECT_NEAR(quads[0].Corners[2].x - quads[0].Corners[1].x, 50.0f, 1e-2f);
    EXPECT_NEAR(quads[0].Corners[1].y - quads[0].Corners[0].y, 100.0f, 1e-2f);
}

TEST_F(PropQuadTest, ASpriteTakesItsSizeAndUvFromTheSprite) {
    auto texture = std::make_shared<engine::Texture>(200, 100, "sheet");
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->Tex = texture;
    // In fractions of the 200 × 100 sheet this is 100/200 = 0.5 across and 0 up, with a size of
    // 100/200 by 50/100.
    sprite->PixelRect = {100, 0, 100, 50};
    // With the pivot in the lower-left corner, the picture starts at (960, 540) and ends at (1060,
    // 590) instead of lying centred on the object.
    sprite->Pivot = {0, 0};
    auto* renderer = engine::CreateObject("star")->AddComponent<engine::SpriteRenderer>();
    renderer->SetSprite(sprite);
    renderer->SetColor(engine::Color::Yellow());
    const auto quads = Collect();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].Uv, (engine::Rect{0.5f, 0.0f, 0.5f, 0.5f}));
    EXPECT_EQ(quads[0].Tint, engine::Color::Yellow());
    EXPECT_NEAR(quads[0].Corners[0].x, 960.0f, 1e-2f);
    EXPECT_NEAR(quads[0].Corners[2].x, 1060.0f, 1e-2f);
    EXPECT_NEAR(quads[0].Corners[2].y, 590.0f, 1e-2f);
}

TEST_F(PropQuadTest, SortingOrderFirstThenFarthestFirstAndHiddenOnesLeftOut) {
    auto make = [](const char* name, int32_t order, float z) {
        auto* r = engine::CreateObject(name)->AddComponent<engine::MeshRenderer>();
        r->SortingOrder = order;
        r->GetTransform().SetPosition({0, 0, z});
        r->GetMaterial()->SetMainTexture(std::make_shared<engine::Texture>(1, 1, name));
        return r;
    };
    // Created first but expected last, so creation order cannot pass for the sorting order.
    make("front", 2, 0);
    // Depths from the camera at z = -10 are 11 here and 15 for the next one, so the later-created
    // one draws first.
    make("near", 0, 1);
    make("far", 0, 5);
    // Order 9 would put these two on top if they were collected; one is left out through its
    // object, the other through the component itself.
    make("hidden", 9, 0)->Owner().SetActive(false);
    make("disabled", 9, 0)->SetEnabled(false);
    const auto quads = Collect();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].Texture->Name(), "far");
    EXPECT_EQ(quads[1].Texture->Name(), "near");
    EXPECT_EQ(quads[2].Texture->Name(), "front");
}

TEST_F(PropQuadTest, ParticlesAreSquaresOfTheirSizeAtTheirPlace) {
    auto* ps = engine::CreateObject("puff")->AddComponent<engine::ParticleSystem>();
    ps->BurstCount = 3;
    // With no steady emission only the burst counts, which makes exactly three particles after one
    // tick.
    ps->EmissionRate = 0;
    ps->StartSpeed = {0, 0};
    ps->StartSize = {0.5f, 0.5f};
    ps->StartColor = engine::Color::Red();
    world.Tick();
    const auto quads = Collect();
    ASSERT_EQ(quads.size(), 3u);
    for (const auto& q : quads) {
        EXPECT_NEAR(q.Corners[2].x - q.Corners[0].x, 50.0f, 0.5f);
        // Without speed the particles stay centred on the object: half of 0.5 units × 100 is 25
        // pixels on either side of 960.
        EXPECT_NEAR(q.Corners[0].x + 25.0f, 960.0f, 0.5f);
        EXPECT_EQ(q.Texture, nullptr);
    }
}

TEST_F(PropQuadTest, ATrailFollowsItsObjectWhileEmittingAndFadesAway) {
    auto* trail = engine::CreateObject("trail")->AddComponent<engine::TrailRenderer>();
    trail->Time = 0.5f;
    for (int i = 0; i < 10; ++i) {
        // Steps of 0.2 units exceed the default MinVertexDistance of 0.05, so each tick adds a
        // point. Ten points make nine quads, provided the ticks together stay short of Time.
        trail->GetTransform().SetPosition({0.2f * static_cast<float>(i), 0, 0});
        world.Tick();
    }
    EXPECT_EQ(Collect().size(), 9u);
    trail->SetEmitting(false);
    // A jump with emission off must leave no point behind, or a long band would stretch to x = 5.
    trail->GetTransform().SetPosition({5, 0, 0});
    world.Tick();
    EXPECT_LE(Collect().size(), 9u);
    // The points already have some age, so another half second takes them past Time and empties
    // the trail.
    world.Advance(0.5);
    EXPECT_EQ(trail->PointCount(), 0);
    EXPECT_TRUE(Collect().empty());
}

TEST_F(PropQuadTest, NoCameraNoQuads) {
    engine::CreateObject("egg")->AddComponent<engine::MeshRenderer>();
    // The mesh itself stays active, so an empty result can only come from having no usable camera.
    camera->SetEnabled(false);
    EXPECT_TRUE(Collect().empty());
}

}  // namespace
