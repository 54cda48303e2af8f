// Placement through parents, sibling order and the rectangle layout of UI objects.
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "tests/support/World.h"

namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// Checks placement by building small hierarchies, setting local or layout values at one level and
// reading the derived values at another. The scene tests share a fixture holding a world, while
// the quaternion tests need no scene objects. Vectors that pass through this helper are compared
// per component within a tolerance, 0.001 by default, because rotations leave small float errors;
// some layout results are compared exactly. Two parameterised suites run one body over a table,
// one of rotations and one of rectangles.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so each starts with its own World. The
    // cycle test also reads its log.
    yktest::World world;
};

// Local values apply in the order scale, rotation, translation. The child's (1,0,0) is doubled to
// (2,0,0), turned 90 degrees about z to (0,2,0), then moved by the parent's position to (10,2,0).
// The inverse of that point is the child's own origin.
TEST_F(TransformTest, WorldPlacementComposesThroughParents) {
    auto* parent = engine::CreateObject("parent");
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    parent->GetTransform().SetLocalEulerAngles({0, 0, 90});
    auto* child = engine::CreateObject("child", parent);
    child->GetTransform().SetLocalPosition({1, 0, 0});
    ExpectNear(child->GetTransform().Position(), {10, 2, 0});
    ExpectNear(child->GetTransform().LossyScale(), {2, 2, 2});
    ExpectNear(child->GetTransform().InverseTransformPoint({10, 2, 0}), {0, 0, 0});

    // Setting a world position runs the same steps backwards: (10,4,0) less the parent's position
    // is (0,4,0), turned back it is (4,0,0), and halved it is the local (2,0,0).
    child->GetTransform().SetPosition({10, 4, 0});
    ExpectNear(child->GetTransform().LocalPosition(), {2, 0, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalPlacement) {
    auto* parent = engine::CreateObject("parent");
    parent->GetTransform().SetLocalPosition({5, 5, 0});
    parent->GetTransform().SetLocalScale({2, 2, 1});
    auto* a = engine::CreateObject("a");
    a->GetTransform().SetLocalPosition({1, 1, 0});
    auto* b = engine::CreateObject("b");
    b->GetTransform().SetLocalPosition({1, 1, 0});

    // Keeping the world placement means new local values: under a parent scaled by 2, a world
    // scale of 1 needs a local scale of 0.5 in x and y.
    a->SetParent(parent, true);
    ExpectNear(a->GetTransform().Position(), {1, 1, 0});
    ExpectNear(a->GetTransform().LossyScale(), {1, 1, 1});
    // Here the local values stay and the world ones move: 5 + 2 * 1 = 7 on x and y.
    b->SetParent(parent, false);
    ExpectNear(b->GetTransform().LocalPosition(), {1, 1, 0});
    ExpectNear(b->GetTransform().Position(), {7, 7, 0});
    EXPECT_EQ(parent->ChildCount(), 2u);
}

// A parent may not be placed under its own descendant, which would make walks up the chain
// endless. The refused call logs one error and leaves both existing links as they were.
TEST_F(TransformTest, SetParentRefusesACycle) {
    auto* a = engine::CreateObject("a");
    auto* b = engine::CreateObject("b", a);
    a->SetParent(b);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(b->Parent(), a);
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "descendant"), 1u);
}

TEST_F(TransformTest, SiblingOrder) {
    auto* root = engine::CreateObject("root");
    auto* a = engine::CreateObject("a", root);
    auto* b = engine::CreateObject("b", root);
    auto* c = engine::CreateObject("c", root);
    // The order goes from a, b, c to b, c, a; moving c to index 0 then gives c, b, a. Indices are
    // positions after the move, with no gaps.
    a->SetAsLastSibling();
    EXPECT_EQ(root->Child(0), b);
    EXPECT_EQ(root->Child(2), a);
    c->SetSiblingIndex(0);
    EXPECT_EQ(root->Child(0), c);
    EXPECT_EQ(a->SiblingIndex(), 2u);
    EXPECT_EQ(root->Find("a"), a);
    auto* deep = engine::CreateObject("deep", a);
    // Path segments are separated by a slash and matched one level at a time; a missing segment
    // gives null.
    EXPECT_EQ(root->Find("a/deep"), deep);
    EXPECT_EQ(root->Find("a/none"), nullptr);
}

struct EulerCase {
    Vector3 euler;
};

class EulerRoundTrip : public ::testing::TestWithParam<EulerCase> {};

// The angles themselves are not compared, since different triples can describe one rotation: -20
// degrees equals 340, and at a pitch of 90 yaw and roll are no longer independent. Nor are the
// quaternions, as q and -q rotate alike. Agreement on the three axis vectors settles the whole
// rotation.
TEST_P(EulerRoundTrip, EulerAnglesRecoverTheRotation) {
    const Quaternion q = Quaternion::Euler(GetParam().euler);
    const Quaternion back = Quaternion::Euler(q.EulerAngles());
    // The same rotation: both move a set of probe vectors alike.
    for (Vector3 v : {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}) ExpectNear(q * v, back * v);
}

INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         ::testing::Values(EulerCase{{0, 0, 0}}, EulerCase{{0, 90, 0}}, EulerCase{{0, 180, 0}},
                                           EulerCase{{30, 45, 60}}, EulerCase{{90, 10, 0}}, EulerCase{{-20, 270, 15}},
                                           EulerCase{{0, 0, 350}}));

// Fixes the sign of yaw and the unit of angles, degrees, which a round trip alone would not
// reveal: a conversion wrong in both directions could still agree with itself.
TEST(QuaternionTest, YawOfNinetyTurnsForwardToRight) {
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3{0, 0, 1}, {1, 0, 0});
    ExpectNear(Quaternion::Euler(0, 90, 0).EulerAngles(), {0, 90, 0});
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::Euler(0, 0, 45)), 45.0f, 1e-3f);
}

struct RectCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    engine::Rect expectedWorld;  // in the parent's space, the parent being 400 x 200 at the origin
};

// WithParamInterface adds the parameter to the existing fixture; TestWithParam would bring in a
// second ::testing::Test base.
class RectLayout : public TransformTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectLayout, RectangleFollowsAnchorsPivotAndOffsets) {
    const RectCase& c = GetParam();
    auto* canvas = engine::CreateUIObject("canvas");
    canvas->GetRectTransform()->SetSizeDelta({400, 200});
    // A pivot at the lower-left corner puts the canvas rectangle at 0,0 to 400,200, so the item's
    // world numbers equal those in its parent's space.
    canvas->GetRectTransform()->SetPivot({0, 0});
    auto* item = engine::CreateUIObject("item", canvas);
    auto* rt = item->GetRectTransform();
    rt->SetAnchors(c.anchorMin, c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetAnchoredPosition(c.anchoredPosition);
    rt->SetSizeDelta(c.sizeDelta);
    const engine::Rect r = rt->WorldRect();
    EXPECT_NEAR(r.x, c.expectedWorld.x, 1e-3f);
    EXPECT_NEAR(r.y, c.expectedWorld.y, 1e-3f);
    EXPECT_NEAR(r.width, c.expectedWorld.width, 1e-3f);
    EXPECT_NEAR(r.height, c.expectedWorld.height, 1e-3f);
}

// Size is the anchor span plus the size delta, and the pivot lands on the anchor reference plus
// the anchored position. Stretched: 400 - 20 = 380 wide, centred on 200, so x = 200 - 190 = 10.
// TopLeftCorner: the pivot is at y = 200 - 10 = 190 and is the top edge, so y = 190 - 20 = 170.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayout,
    ::testing::Values(
        RectCase{"Centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {150, 75, 100, 50}},
        RectCase{"TopLeftCorner", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {50, 20}, {10, 170, 50, 20}},
        RectCase{"Stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10, 380, 180}},
        RectCase{"StretchedRowAtBottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 30}, {0, 5, 400, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformTest, OffsetsMoveTheCornersOnly) {
    auto* canvas = engine::CreateUIObject("canvas");
    canvas->GetRectTransform()->SetSizeDelta({400, 200});
    auto* item = engine::CreateUIObject("item", canvas);
    auto* rt = item->GetRectTransform();
    // Margins are left, bottom, right, top. The upper-right offset is negative because it points
    // inwards from its anchor. The size left is 400 - 10 - 30 = 360 by 200 - 20 - 40 = 140.
    rt->StretchToParent(10, 20, 30, 40);
    EXPECT_EQ(rt->OffsetMin(), (Vector2{10, 20}));
    EXPECT_EQ(rt->OffsetMax(), (Vector2{-30, -40}));
    const engine::Rect r = rt->GetRect();
    EXPECT_FLOAT_EQ(r.width, 360);
    EXPECT_FLOAT_EQ(r.height, 140);
    // Resizing the parent keeps the margins.
    canvas->GetRectTransform()->SetSizeDelta({500, 300});
    EXPECT_FLOAT_EQ(rt->GetRect().width, 460);
}

// Rectangles and positions are kept between reads; every change that moves them, on the object
// itself or anywhere above it, is seen by the next read.
TEST_F(TransformTest, KeptRectanglesFollowEveryChangeAbove) {
    auto* canvas = engine::CreateUIObject("canvas");
    canvas->GetRectTransform()->SetSizeDelta({400, 200});
    canvas->GetRectTransform()->SetPivot({0, 0});
    auto* panel = engine::CreateUIObject("panel", canvas);
    panel->GetRectTransform()->StretchToParent();
    auto* item = engine::CreateUIObject("item", panel);
    auto* rt = item->GetRectTransform();
    // Both anchors sit on the panel's upper-right corner, and the default centre pivot and zero
    // anchored position put the item's centre exactly there. Its world centre therefore tracks
    // that corner through every change below.
    rt->SetAnchors({1, 1}, {1, 1});
    rt->SetSizeDelta({20, 10});
    auto worldCentre = [rt] { return rt->WorldRect().Center(); };
    EXPECT_EQ(worldCentre(), (Vector2{400, 200}));

    canvas->GetRectTransform()->SetSizeDelta({600, 300});
    EXPECT_EQ(worldCentre(), (Vector2{600, 300})) << "the grandparent grew";
    canvas->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    EXPECT_EQ(worldCentre(), (Vector2{300, 150})) << "the grandparent shrank";
    // The panel's right edge is now 600 - 100 = 500 in canvas units, which the canvas scale of 0.5
    // turns into 250. The height is untouched.
    panel->GetRectTransform()->SetOffsetMax({-100, 0});
    EXPECT_EQ(worldCentre(), (Vector2{250, 150})) << "the parent's right edge moved in";

    auto* other = engine::CreateUIObject("other");
    other->GetRectTransform()->SetSizeDelta({40, 40});
    other->GetRectTransform()->SetPivot({0, 0});
    // The anchored layout carries over unchanged, so the item moves to the upper-right corner of
    // its new parent, at (40,40).
    item->SetParent(other, false);
    EXPECT_EQ(worldCentre(), (Vector2{40, 40})) << "moved under another parent";
    EXPECT_EQ(rt->ParentRect().width, 40.0f);
}

}  // namespace
