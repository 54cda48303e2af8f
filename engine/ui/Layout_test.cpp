// Layout: the canvas over windows of every shape, anchors against it, fitted pictures, grid
// placement, and horizontal rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RatioFitter.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "tests/support/World.h"

namespace {

using engine::Rect;
using engine::RectTransform;
using engine::Vector2;

// Builds small UI trees, runs a layout and compares the resulting world rectangles with numbers
// worked out by hand. A layout runs either through world.Tick(), which covers the frame's own
// pass, or through ForceRebuildLayoutImmediate on one sub-tree. The fixture starts each layout
// test with a 1920x1080 window and one canvas, where a canvas unit is a pixel; rectangles have
// their origin at the lower left, y up. The canvas order and text tests stand apart from the
// fixture and build their own world.
struct LayoutTest : ::testing::Test {
    yktest::World world;
    engine::SceneObject* canvas = nullptr;

    void SetUp() override {
        engine::Screen::SetSize(1920, 1080);
        canvas = engine::CreateUIObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    // Sets the size alone, so the child keeps the anchors and pivot it was created with. These
    // centre it: 200x100 under the 1920x1080 canvas lands at x 960 - 100 = 860, y 540 - 50 = 490.
    RectTransform* Child(engine::SceneObject* parent, Vector2 size) {
        auto* rt = engine::CreateUIObject("Child", parent)->GetRectTransform();
        rt->SetSizeDelta(size);
        return rt;
    }
    static Rect Screen(const RectTransform* rt) { return rt->WorldRect(); }
};

// The tolerance is needed because expected values such as 965.333 are rounded to three decimals.
// Each side has its own check, so a failure tells which one is off.
void ExpectRect(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
    EXPECT_NEAR(actual.width, expected.width, 0.01f);
    EXPECT_NEAR(actual.height, expected.height, 0.01f);
}

// The scale is the smaller of width / 1920 and height / 1080. For 1024x768 it is 0.5333, so the
// reference area is 1024x576 and starts at y (768 - 576) / 2 = 96.
TEST_F(LayoutTest, CanvasCoversTheWindowAndKeepsTheReferenceAreaInTheMiddle) {
    struct Case {
        int32_t w, h;
        Rect reference;       // the 1920x1080 area on screen
        // In the 1024x768 case the margin of 10 shrinks to 5.333 and the width of 100 to 53.333,
        // so x is 1024 - 5.333 - 53.333 = 965.333. It is measured from the window's edge, not from
        // the reference area's.
        Rect topRightCorner;  // a 100x50 child anchored top right, 10 in from each edge
        Rect centred;         // a 200x100 child at the centre
    };
    const Case cases[] = {
        {1920, 1080, {0, 0, 1920, 1080}, {1810, 1020, 100, 50}, {860, 490, 200, 100}},
        {960, 540, {0, 0, 960, 540}, {905, 510, 50, 25}, {430, 245, 100, 50}},
        // Relatively taller: the extra height is the canvas's too, the corner is the window's.
        {1920, 1440, {0, 180, 1920, 1080}, {1810, 1380, 100, 50}, {860, 670, 200, 100}},
        {1024, 768, {0, 96, 1024, 576}, {965.333f, 736, 53.333f, 26.667f}, {458.667f, 357.333f, 106.667f, 53.333f}},
        // Relatively wider: the same at the sides.
        {2880, 1080, {480, 0, 1920, 1080}, {2770, 1020, 100, 50}, {1340, 490, 200, 100}},
        {2340, 1080, {210, 0, 1920, 1080}, {2230, 1020, 100, 50}, {1070, 490, 200, 100}},
    };
    RectTransform* corner = Child(canvas, {100, 50});
    corner->SetAnchors({1, 1}, {1, 1});
    // With the pivot in the child's own top right corner, the position of -10, -10 is exactly the
    // gap between the two corners, whatever the child's size.
    corner->SetPivot({1, 1});
    corner->SetAnchoredPosition({-10, -10});
    RectTransform* centred = Child(canvas, {200, 100});
    // The same two children go through all the sizes, so a canvas that kept anything from the
    // previous window would fail the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        engine::Screen::SetSize(c.w, c.h);
        world.Tick();
        const auto* root = canvas->GetComponent<engine::Canvas>();
        ExpectRect(root->ScreenRect(), c.reference);
        ExpectRect(root->WindowRect(), {0, 0, static_cast<float>(c.w), static_cast<float>(c.h)});
        // The canvas object's own rectangle is the whole window, which is why a child anchored to
        // its corner reaches the window's corner.
        ExpectRect(Screen(canvas->GetRectTransform()), {0, 0, static_cast<float>(c.w), static_cast<float>(c.h)});
        ExpectRect(Screen(corner), c.topRightCorner);
        ExpectRect(Screen(centred), c.centred);
    }
}

// With EnvelopeParent, 1024x768 is narrower than 16:9, so the height decides: 768 * 16 / 9 =
// 1365.333 wide, and x is (1024 - 1365.333) / 2 = -170.667. With FitInParent the width decides
// instead: 1024 / (16 / 9) = 576 high, leaving 96 above and below.
TEST_F(LayoutTest, FittedPictureKeepsItsRatioInsideOrOverTheWindow) {
    using eMode = engine::RatioFitter::eAspectMode;
    struct Case {
        int32_t w, h;
        eMode mode;
        Rect expected;
    };
    const Case cases[] = {
        {1920, 1080, eMode::EnvelopeParent, {0, 0, 1920, 1080}},
        {1024, 768, eMode::EnvelopeParent, {-170.667f, 0, 1365.333f, 768}},
        {2340, 1080, eMode::EnvelopeParent, {0, -118.125f, 2340, 1316.25f}},
        {1080, 1350, eMode::EnvelopeParent, {-660, 0, 2400, 1350}},
        {1024, 768, eMode::FitInParent, {0, 96, 1024, 576}},
        {2340, 1080, eMode::FitInParent, {210, 0, 1920, 1080}},
    };
    // The size of 10x10 matches no case; Apply replaces it, along with the anchors, pivot and
    // position.
    RectTransform* picture = Child(canvas, {10, 10});
    auto* fitter = picture->Owner().AddComponent<engine::RatioFitter>();
    fitter->AspectRatio = 16.0f / 9.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // The mode is a plain field that notifies nobody; the layout pass in the next Tick reads
        // it afresh.
        fitter->AspectMode = c.mode;
        engine::Screen::SetSize(c.w, c.h);
        world.Tick();
        ExpectRect(Screen(picture), c.expected);
    }
}

TEST_F(LayoutTest, StretchedChildKeepsItsMargins) {
    RectTransform* panel = Child(canvas, {0, 0});
    // The margins go left, bottom, right, top: x is 20 and y is 30, the width loses 20 + 40 = 60
    // and the height 30 + 50 = 80.
    panel->StretchToParent(20, 30, 40, 50);
    world.Tick();
    ExpectRect(Screen(panel), {20, 30, 1920 - 60, 1080 - 80});
}

// The start corner changes the order of the cells, not the place of the block, which stays at the
// upper left by ChildAlignment. Columns lie at x 10, 130 and 250, so UpperRight puts child 0 at
// 250 rather than against the right padding at 290. Rows have their lower edges at 300 - 10 - 80 =
// 210 and 300 - 100 - 80 = 120, and LowerLeft starts with the second.
TEST_F(LayoutTest, GridPlacesCellsFromItsStartCorner) {
    struct Case {
        engine::GridLayoutGroup::eCorner corner;
        Vector2 first;   // lower-left of child 0, relative to the grid's lower-left corner
        Vector2 fourth;  // child 3: second row, first column (three columns)
    };
    // Grid 400x300 with padding 10, cells 100x80, spacing 20x10: rows at top 10 and 100.
    const Case cases[] = {
        {engine::GridLayoutGroup::eCorner::UpperLeft, {10, 210}, {10, 120}},
        {engine::GridLayoutGroup::eCorner::UpperRight, {250, 210}, {250, 120}},
        {engine::GridLayoutGroup::eCorner::LowerLeft, {10, 120}, {10, 210}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.corner));
        engine::SceneObject* gridObj = engine::CreateUIObject("Grid", canvas);
        RectTransform* grid = gridObj->GetRectTransform();
        grid->SetSizeDelta({400, 300});
        auto* g = gridObj->AddComponent<engine::GridLayoutGroup>();
        g->CellSize = {100, 80};
        g->Spacing = {20, 10};
        g->Padding = {10, 10, 10, 10};
        g->StartCorner = c.corner;
        g->Constraint = engine::GridLayoutGroup::eConstraint::FixedColumnCount;
        g->ConstraintCount = 3;
        std::vector<RectTransform*> cells;
        // Five children in three columns leave the second row part empty. Their size of 7x7
        // differs from the cell size, so the size checks pass only if the grid sets it.
        for (int i = 0; i < 5; ++i) cells.push_back(Child(gridObj, {7, 7}));
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(grid);
        // The grid is centred on the canvas, so its own corner is taken off to compare with the
        // case's relative numbers.
        const Rect origin = Screen(grid);
        ExpectRect(Screen(cells[0]), {origin.x + c.first.x, origin.y + c.first.y, 100, 80});
        ExpectRect(Screen(cells[3]), {origin.x + c.fourth.x, origin.y + c.fourth.y, 100, 80});
        // The third cell is two steps along the row from the first.
        const float dir = c.corner == engine::GridLayoutGroup::eCorner::UpperRight ? -1.0f : 1.0f;
        // One step is cell width plus spacing, 100 + 20, so two make 240. From the upper right the
        // steps go left: 250 - 240 = 10.
        EXPECT_NEAR(Screen(cells[2]).x, Screen(cells[0]).x + dir * 240, 0.01f);
        engine::DestroyImmediate(gridObj);
    }
}

// While b is hidden it takes no cell, so c is one cell of 100 from a; once shown, it pushes c to
// 200. Only Tick is called, so the frame's pass alone has to notice the change.
TEST_F(LayoutTest, GridSkipsInactiveChildrenAndRebuildsEveryFrame) {
    engine::SceneObject* gridObj = engine::CreateUIObject("Grid", canvas);
    gridObj->GetRectTransform()->SetSizeDelta({300, 100});
    auto* g = gridObj->AddComponent<engine::GridLayoutGroup>();
    g->CellSize = {100, 100};
    RectTransform* a = Child(gridObj, {1, 1});
    RectTransform* b = Child(gridObj, {1, 1});
    RectTransform* c = Child(gridObj, {1, 1});
    b->Owner().SetActive(false);
    world.Tick();
    EXPECT_NEAR(Screen(c).x - Screen(a).x, 100, 0.01f);
    b->Owner().SetActive(true);
    world.Tick();
    EXPECT_NEAR(Screen(c).x - Screen(a).x, 200, 0.01f);
}

// The frame's layout pass goes down only the branches that hold a layout: one deep under plain
// objects is still reached, a nested pair runs parent first, one made later or moved elsewhere
// is found, and one destroyed is forgotten.
TEST_F(LayoutTest, TheFramesLayoutPassFindsLayoutsWhereverTheyAre) {
    engine::SceneObject* plain = engine::CreateUIObject("Plain", canvas);
    // A plain sibling with no layout below it, which the walk can pass over.
    Child(plain, {10, 10});
    engine::SceneObject* deep = engine::CreateUIObject("Deep", engine::CreateUIObject("Middle", plain));
    deep->GetRectTransform()->SetSizeDelta({400, 100});
    auto* row = deep->AddComponent<engine::HorizontalLayoutGroup>();
    row->Spacing = 20;
    // Without expansion the row packs its children, so the distance from a to b is a's width plus
    // the spacing: 100 + 20 = 120.
    row->ChildForceExpandWidth = false;
    RectTransform* a = Child(deep, {100, 40});
    RectTransform* b = Child(deep, {60, 40});
    // The second cell is a grid of its own, laid out in the rectangle the row gave it.
    auto* inner = b->Owner().AddComponent<engine::GridLayoutGroup>();
    // Two cells of 30 fill the 60 wide cell exactly, side by side.
    inner->CellSize = {30, 30};
    RectTransform* cell0 = Child(&b->Owner(), {1, 1});
    RectTransform* cell1 = Child(&b->Owner(), {1, 1});
    world.Tick();
    EXPECT_NEAR(Screen(b).x - Screen(a).x, 120, 0.01f);
    EXPECT_NEAR(Screen(cell0).x, Screen(b).x, 0.01f);
    EXPECT_NEAR(Screen(cell1).x - Screen(cell0).x, 30, 0.01f);

    // A row made now, on a branch that had none.
    engine::SceneObject* later = engine::CreateUIObject("Later", plain);
    later->GetRectTransform()->SetSizeDelta({400, 100});
    auto* laterRow = later->AddComponent<engine::HorizontalLayoutGroup>();
    laterRow->Spacing = 50;
    laterRow->ChildForceExpandWidth = false;
    RectTransform* c = Child(later, {100, 40});
    RectTransform* d = Child(later, {100, 40});
    world.Tick();
    EXPECT_NEAR(Screen(d).x - Screen(c).x, 150, 0.01f);

    // The deep row moved under the later branch keeps being laid out there.
    deep->GetTransform().SetParent(&later->GetTransform(), false);
    // Dropping the spacing changes the expected distance from 120 to 100, so positions left over
    // from before the move would not pass.
    row->Spacing = 0;
    world.Tick();
    EXPECT_NEAR(Screen(b).x - Screen(a).x, 100, 0.01f);

    // This takes the deep row and its inner grid along, since they now live under it. The tracked
    // list holds plain pointers, so the destructors must have removed them before the next Tick
    // walks it.
    engine::DestroyImmediate(later);
    world.Tick();  // nothing left of it to reach
    // What remains is the plain child and Middle; Deep had already left Middle for the later
    // branch.
    EXPECT_EQ(plain->ChildCount(), 2u);
}

// A game grid derives from the engine's and changes one step of the layout.
class SquareCells final : public engine::GridLayoutGroup {
public:
    // Rebuild calls this step first, so the cell size is set before either SetLayout step runs.
    // ConstraintCount must be above zero, as it divides the width; padding and spacing are not
    // taken off.
    void CalculateLayoutInputHorizontal() override {
        const float side = OwnRect().GetRect().width / static_cast<float>(ConstraintCount);
        CellSize = {side, side};
    }
};

TEST_F(LayoutTest, DerivedGridOverridesALayoutStep) {
    engine::SceneObject* gridObj = engine::CreateUIObject("Board", canvas);
    gridObj->GetRectTransform()->SetSizeDelta({600, 600});
    auto* g = gridObj->AddComponent<SquareCells>();
    g->Constraint = engine::GridLayoutGroup::eConstraint::FixedColumnCount;
    g->ConstraintCount = 4;
    RectTransform* cell = Child(gridObj, {1, 1});
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(gridObj->GetRectTransform());
    // 600 / 4 columns = 150. The child's own width is 1, so the value can only come from the
    // overridden step.
    EXPECT_NEAR(Screen(cell).width, 150, 0.01f);
}

// The inner width is 500 - 20 = 480. Packed content takes 100 + 20 + 60 = 180, so centring starts
// at 10 + 300 / 2 = 160. Controlled and expanded, each child gets (480 - 20) / 2 = 230. With sizes
// kept, the spare 300 is split evenly, making the first slot 250 wide, so the second child starts
// at 10 + 250 + 20 = 280.
TEST_F(LayoutTest, HorizontalRowPacksOrSharesTheWidth) {
    struct Case {
        const char* name;
        bool control;
        bool expand;
        engine::eTextAnchor align;
        float x0, w0, x1, w1;  // relative to the row's left edge
    };
    // Row 500 wide, padding left 10 right 10, spacing 20; children 100 and 60 wide.
    const Case cases[] = {
        {"packed left", false, false, engine::eTextAnchor::UpperLeft, 10, 100, 130, 60},
        {"packed centre", false, false, engine::eTextAnchor::MiddleCenter, 160, 100, 280, 60},
        {"controlled and expanded", true, true, engine::eTextAnchor::UpperLeft, 10, 230, 260, 230},
        {"slots, sizes kept", false, true, engine::eTextAnchor::UpperLeft, 10, 100, 280, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneObject* rowObj = engine::CreateUIObject("Row", canvas);
        rowObj->GetRectTransform()->SetSizeDelta({500, 100});
        auto* h = rowObj->AddComponent<engine::HorizontalLayoutGroup>();
        h->Padding = {10, 10, 0, 0};
        h->Spacing = 20;
        h->ChildControlWidth = c.control;
        h->ChildForceExpandWidth = c.expand;
        h->ChildAlignment = c.align;
        RectTransform* a = Child(rowObj, {100, 40});
        RectTransform* b = Child(rowObj, {60, 40});
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rowObj->GetRectTransform());
        const float left = Screen(rowObj->GetRectTransform()).x;
        EXPECT_NEAR(Screen(a).x - left, c.x0, 0.01f);
        EXPECT_NEAR(Screen(a).width, c.w0, 0.01f);
        EXPECT_NEAR(Screen(b).x - left, c.x1, 0.01f);
        EXPECT_NEAR(Screen(b).width, c.w1, 0.01f);
        // Each case starts from a canvas without the previous row.
        engine::DestroyImmediate(rowObj);
    }
}

}  // namespace

namespace {

// The root canvases in draw order: by sorting order, ties in hierarchy order (a canvas made
// earlier but placed later draws later), the persistent scene's after the active one's; nested,
// hidden, disabled and destroyed canvases are not among them.
TEST(CanvasOrder, RootCanvasesComeBySortingOrderThenHierarchy) {
    yktest::World world;
    auto canvasOf = [](const char* name, engine::SceneObject* parent, int32_t order) {
        engine::SceneObject* o = engine::CreateUIObject(name, parent);
        o->AddComponent<engine::Canvas>()->SetSortingOrder(order);
        return o;
    };
    // Created before Early but placed after it further down, so creation order and hierarchy order
    // give different answers.
    engine::SceneObject* late = canvasOf("Late", nullptr, 0);
    engine::SceneObject* top = canvasOf("Top", nullptr, 10);
    engine::SceneObject* persistent = canvasOf("Persistent", nullptr, 0);
    engine::DontDestroyOnLoad(*persistent);
    engine::SceneObject* holder = engine::CreateUIObject("Holder");
    engine::SceneObject* early = canvasOf("Early", holder, 0);
    // Its order of -5 would put it first if nested canvases were counted.
    canvasOf("Nested", early, -5);
    engine::SceneObject* hidden = canvasOf("Hidden", nullptr, 0);
    hidden->SetActive(false);
    engine::SceneObject* disabled = canvasOf("Disabled", nullptr, 0);
    disabled->GetComponent<engine::Canvas>()->SetEnabled(false);
    // At -1 it would lead the list if it survived; the Tick after Destroy comes before the list is
    // read.
    engine::SceneObject* gone = canvasOf("Gone", nullptr, -1);
    holder->SetSiblingIndex(0);
    late->SetSiblingIndex(1);
    engine::Destroy(gone);
    world.Tick();

    // Asks for the list anew on every call, so each check sees the state at that moment.
    auto names = [] {
        std::vector<std::string> out;
        for (const engine::Canvas* c : engine::Canvas::RootCanvasesInOrder()) out.push_back(c->Owner().Name());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Early", "Late", "Persistent", "Top"}));

    // No Tick follows these changes: a new sibling index, activation and sorting order must show
    // in the list at once. Top now leads with -1, and Hidden joins the ties at its place in the
    // hierarchy, still ahead of Persistent.
    late->SetSiblingIndex(0);
    hidden->SetActive(true);
    top->GetComponent<engine::Canvas>()->SetSortingOrder(-1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Top", "Late", "Early", "Hidden", "Persistent"}));
}

}  // namespace

namespace {

// A text laid out again after each change keeps nothing of its earlier lines: every layout
// matches that of a text given the same string from the start.
TEST(TextLayout, ARelaidTextMatchesAFreshOne) {
    yktest::World world;
    engine::Screen::SetSize(1920, 1080);
    engine::SceneObject* canvas = engine::CreateUIObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto textOf = [&](const char* name) {
        engine::SceneObject* o = engine::CreateUIObject(name, canvas);
        // A width of 120 is narrow enough to make long strings wrap.
        o->GetRectTransform()->SetSizeDelta({120.0f, 400.0f});
        return o->AddComponent<engine::Text>();
    };
    engine::Text* reused = textOf("Reused");
    // The order matters: a long string comes before a short one, so lines left behind would show.
    // The others cover a blank line, markup, bytes that are not valid UTF-8, an empty string, and
    // a run of digits with no space to break at.
    const std::vector<std::string> texts = {"분수의 덧셈과 뺄셈을 해 보세요 아주 긴 문장입니다",
                                            "3/4",
                                            "첫 줄\n둘째 줄\n\n넷째 줄",
                                            "<b>굵은</b> 글자와 <color=#ff0>색</color> 글자",
                                            std::string("깨진 \xE0\x80 글자"),
                                            "",
                                            "1234567890123456789012345678901234567890"};
    for (const std::string& s : texts) {
        reused->SetText(s);
        reused->Layout(nullptr, 1.0f);
        engine::Text* fresh = textOf("Fresh");
        fresh->SetText(s);
        fresh->Layout(nullptr, 1.0f);
        // An assertion that stops the test, because the loop below indexes both lists by the same
        // count.
        ASSERT_EQ(reused->Lines().size(), fresh->Lines().size()) << s;
        for (size_t i = 0; i < fresh->Lines().size(); ++i) {
            const engine::Text::Line& a = reused->Lines()[i];
            const engine::Text::Line& b = fresh->Lines()[i];
            EXPECT_EQ(a.Text, b.Text) << s;
            // Compared exactly, without a tolerance: the same string and the same arguments must
            // give the same width, whatever was laid out before.
            EXPECT_EQ(a.Width, b.Width) << s;
            EXPECT_EQ(a.FirstCodePoint, b.FirstCodePoint) << s;
            EXPECT_EQ(a.CodePoints, b.CodePoints) << s;
            EXPECT_EQ(a.Texture, nullptr) << "a line's picture is made again for its new text";
        }
        engine::DestroyImmediate(&fresh->Owner());
    }
    reused->SetText("가나다 라마바 사아자 차카타 파하");
    reused->Layout(nullptr, 1.0f);
    ASSERT_GT(reused->Lines().size(), 1u) << "wraps within 120 units";
    std::string joined;
    // The bar marks each line's end, so a space ending one line and one starting the next do not
    // read as a double space. The source has single spaces only.
    for (const auto& line : reused->Lines()) joined += line.Text + "|";
    EXPECT_EQ(joined.find("  "), std::string::npos);
    EXPECT_NE(reused->Lines()[0].Text.find("가나다"), std::string::npos);
}

}  // namespace
