// Windows made from catalogue templates: opening, placing, toggling, closing, finding and
// destroying them; the fade; the message box with its types and its close event; button locks
// and groups; the focus hook; the list helpers; and the loading window.
#include <gtest/gtest.h>

#include "engine/assets/AssetCatalog.h"
#include "engine/assets/Resources.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "framework/periphery/KListItem_base.h"
#include "framework/services/KWindowManager.h"
#include "tests/support/World.h"

namespace K7v {
// Runs windows through their whole life, from template to destruction, with a manager placed on a
// small canvas. The Build functions describe the object trees of the templates, and SetUp
// registers them under the addresses the manager composes from GuiPath, class name and extension.
// A test starts an open, lets Await or world.Frames tick the engine until the load is done, and
// then inspects the objects. GuiPath, the focus hook, the asset cache and the catalogue are shared
// between tests, so TearDown clears them.
class KWindow_Shop : public KWindow_base {};
// Has no template registered, so opening it takes the failure path.
class KWindow_Missing : public KWindow_base {};
class KWindow_Elsewhere : public KWindow_base {
public:
    // Hides the base class's GuiPath. The address is built through the window's own type, so it
    // becomes Other/KWindow_Elsewhere.prefab even while the base prefix is Gui/.
    static inline std::string GuiPath = "Other/";
};
// A list item with a number, so the list test can tell which rows are left and in what order.
class KRow : public KListItem_base {
public:
    int32_t Value = 0;
};
}  // namespace K7v
// These names include the K7v. prefix, while template addresses and the error text leave it out:
// K7v.KWindow_Shop is looked up as Gui/KWindow_Shop.prefab.
K7V_TYPE_NAME(K7v::KWindow_Shop, "K7v.KWindow_Shop")
K7V_TYPE_NAME(K7v::KWindow_Missing, "K7v.KWindow_Missing")
K7V_TYPE_NAME(K7v::KWindow_Elsewhere, "K7v.KWindow_Elsewhere")

namespace {

using K7v::eMessageBoxButton;
using K7v::eMessageBoxType;
using K7v::KWindow_base;
using K7v::KWindow_Loading;
using K7v::KWindow_MessageBox;
using K7v::KWindow_Shop;
using K7v::KWindowManager;

// A window with two button rows: "Tabs" (two buttons) and "Footer" (one).
void BuildShop(engine::SceneObject& root) {
    root.AddComponent<engine::Image>();
    // A size other than zero makes it visible whether an open stretched the window or left its
    // size alone.
    root.GetRectTransform()->SetSizeDelta({600, 400});
    root.AddComponent<KWindow_Shop>();
    // Yields Tabs/Tabs0, Tabs/Tabs1 and Footer/Footer0. The group test finds them by these paths,
    // and the lock test counts on three buttons in all.
    for (auto [row, count] : {std::pair{"Tabs", 2}, std::pair{"Footer", 1}}) {
        engine::SceneObject* r = engine::CreateUIObject(row, &root);
        for (int i = 0; i < count; ++i)
            engine::CreateUIObject(std::string(row) + std::to_string(i), r)->AddComponent<engine::Button>();
    }
}

// The message text and the three button objects are what the box fills in or switches by type, so
// the template has to wire them all.
void BuildMessageBox(engine::SceneObject& root) {
    auto* box = root.AddComponent<KWindow_MessageBox>();
    box->_sound_button.clear();
    box->_message = engine::CreateUIObject("Message", &root)->AddComponent<engine::Text>();
    box->_button_yes = engine::CreateUIObject("Yes", &root);
    box->_button_no = engine::CreateUIObject("No", &root);
    box->_button_ok = engine::CreateUIObject("OK", &root);
}

// SetProgress writes to both the slider and the text, so both are wired here.
void BuildLoading(engine::SceneObject& root) {
    auto* loading = root.AddComponent<KWindow_Loading>();
    loading->LoadingSlider = engine::CreateUIObject("Slider", &root)->AddComponent<engine::Slider>();
    loading->LoadingPercent = engine::CreateUIObject("Percent", &root)->AddComponent<engine::Text>();
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The focus test taps at {960, 540}, the middle of a screen of this size.
        engine::Screen::SetSize(1920, 1080);
        KWindow_base::GuiPath = "Gui/";
        KWindow_base::OnFocusWindow = nullptr;
        Register("Gui/KWindow_Shop.prefab", "KWindow_Shop", BuildShop);
        Register("Gui/KWindow_MessageBox.prefab", "KWindow_MessageBox", BuildMessageBox);
        Register("Gui/KWindow_Loading.prefab", "KWindow_Loading", BuildLoading);
        Register("Other/KWindow_Elsewhere.prefab", "KWindow_Elsewhere",
                 [](engine::SceneObject& root) { root.AddComponent<K7v::KWindow_Elsewhere>(); });
        // Lasts until SetUp returns, so the manager wakes with its fade image already set and
        // hidden.
        engine::BuildScope build;
        engine::SceneObject* root = engine::CreateUIObject("WindowManager");
        canvas = root->AddComponent<engine::Canvas>();
        manager = root->AddComponent<KWindowManager>();
        manager->_fade_image = engine::CreateUIObject("Fade", root)->AddComponent<engine::Image>();
        // The fade test relies on this start: a fade of zero length has to leave the image
        // inactive, and a real one has to show it.
        manager->_fade_image->GetSceneObject()->SetActive(false);
    }
    void TearDown() override {
        K7v::KAssetManager::ReleaseCachingAssets();
        engine::AssetCatalog::Clear();
        engine::Resources::Clear();
        // The hook set by the focus test captures that test's local vector, which no longer exists
        // here.
        KWindow_base::OnFocusWindow = nullptr;
        KWindow_base::GuiPath.clear();  // unset until a game root sets it
    }
    // A template needs two entries: the template itself under Templates/ plus its name, and a
    // catalogue entry that leads from the window's address to that path.
    void Register(const std::string& address, const std::string& name,
                  std::function<void(engine::SceneObject&)> build) {
        engine::Resources::Add("Templates/" + name, std::make_shared<const engine::Template>(
                                                        engine::Template{name, true, std::move(build)}));
        engine::AssetCatalog::Add(address, "Templates/" + name);
    }
    template <class T>
    T Await(engine::Task<T> task) {
        // The limit of 20 ticks turns a load that never completes into a failed expectation
        // instead of an endless loop.
        for (int i = 0; i < 20 && !task.IsDone(); ++i) world.Tick();
        // ASSERT_TRUE cannot stand here, because it needs a function that returns void.
        EXPECT_TRUE(task.IsDone());
        return task.Result();
    }

    yktest::World world;
    engine::Canvas* canvas = nullptr;
    KWindowManager* manager = nullptr;
};

TEST_F(WindowTest, OpeningLoadsOnceStretchesOverTheBaseCanvasAndPutsTheWindowOnTop) {
    // Gives the window a sibling that it has to end up above.
    engine::CreateUIObject("Backdrop", canvas->GetSceneObject());
    engine::Ref<KWindow_Shop> shop = Await(manager->OpenWindowAsync<KWindow_Shop>());
    ASSERT_TRUE(shop);
    engine::SceneObject* o = shop->GetSceneObject();
    EXPECT_EQ(o->Parent(), canvas->GetSceneObject());
    EXPECT_EQ(o->SiblingIndex(), canvas->GetSceneObject()->ChildCount() - 1);
    // Offsets of zero on both corners mean that the window's edges lie on its anchors, which is
    // how the stretch shows.
    EXPECT_EQ(o->GetRectTransform()->OffsetMin(), engine::Vector2(0, 0));
    EXPECT_EQ(o->GetRectTransform()->OffsetMax(), engine::Vector2(0, 0));
    EXPECT_EQ(manager->Windows().size(), 1u);
    EXPECT_TRUE(manager->IsOpend<KWindow_Shop>());

    manager->CloseWindow(shop.Get());
    EXPECT_FALSE(manager->IsOpend<KWindow_Shop>());
    // Now lies above the hidden window, so the second open has to raise the window again and not
    // merely activate it.
    engine::CreateUIObject("Later", canvas->GetSceneObject());
    manager->OpenWindow<KWindow_Shop>(120.0f, -40.0f);
    world.Tick();
    EXPECT_TRUE(o->ActiveSelf()) << "the same object shows again";
    EXPECT_EQ(manager->Windows().size(), 1u) << "without a second load";
    EXPECT_EQ(o->SiblingIndex(), canvas->GetSceneObject()->ChildCount() - 1);
    EXPECT_EQ(o->GetRectTransform()->AnchoredPosition(), engine::Vector2(120, -40));
    // Opening at a point sets the position and leaves the size alone. The size is therefore still
    // the zero from the stretch, not the template's 600 by 400.
    EXPECT_EQ(o->GetRectTransform()->SizeDelta(), engine::Vector2(0, 0)) << "the last open stretched it";
}

// Here the first open already names a point, so no stretch takes place and the template's size
// survives.
TEST_F(WindowTest, AtAPointTheWindowKeepsItsSize) {
    engine::Ref<KWindow_Shop> shop = Await(manager->OpenWindowAsync<KWindow_Shop>(50.0f, 60.0f));
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->RectTransform()->AnchoredPosition(), engine::Vector2(50, 60));
    EXPECT_EQ(shop->RectTransform()->SizeDelta(), engine::Vector2(600, 400));
    shop->SetPosition({7, 8, 9});
    EXPECT_EQ(shop->RectTransform()->AnchoredPosition(), engine::Vector2(7, 8));
}

TEST_F(WindowTest, ToggleHidesAnOpenWindowAndOpensAHiddenOrUnloadedOne) {
    manager->ToggleWindow<KWindow_Shop>(10.0f, 20.0f);
    // ToggleWindow hands back no task to wait for, so the load is simply given three frames.
    world.Frames(3);
    KWindow_Shop* shop = manager->FindWindow<KWindow_Shop>();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(manager->IsOpend<KWindow_Shop>());
    EXPECT_EQ(shop->RectTransform()->AnchoredPosition(), engine::Vector2(10, 20));
    Await(manager->ToggleWindowAsync<KWindow_Shop>(0.0f, 0.0f));
    EXPECT_FALSE(manager->IsOpend<KWindow_Shop>());
    EXPECT_EQ(manager->FindWindow<KWindow_Shop>(), shop) << "hidden, still loaded";
    // The window is still loaded, so this shows the same object again and moves it from {10, 20}
    // to {30, 40}.
    Await(manager->ToggleWindowAsync<KWindow_Shop>(30.0f, 40.0f));
    EXPECT_TRUE(manager->IsOpend<KWindow_Shop>());
    EXPECT_EQ(shop->RectTransform()->AnchoredPosition(), engine::Vector2(30, 40));
}

TEST_F(WindowTest, CloseByTypeDestroysWhileCloseByWindowHides) {
    engine::Ref<KWindow_Shop> shop = Await(manager->OpenWindowAsync<KWindow_Shop>());
    // Goes through the manager's CloseWindow with this window, which hides it and keeps it in
    // Windows(). CloseWindow by type, further down, drops it from the list at once and destroys
    // the object when the frame ends.
    shop->Close();
    EXPECT_FALSE(shop->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(manager->Windows().size(), 1u);
    manager->CloseWindow<KWindow_Shop>();
    EXPECT_EQ(manager->FindWindow<KWindow_Shop>(), nullptr);
    world.Tick();
    EXPECT_FALSE(shop) << "destroyed at the end of the frame";
    manager->CloseWindow<KWindow_Shop>();  // none: nothing happens
}

TEST_F(WindowTest, AWindowWithoutATemplateIsReportedAndYieldsNone) {
    // The composed address has no catalogue entry, so the task still completes, with an empty Ref.
    EXPECT_FALSE(Await(manager->OpenWindowAsync<K7v::KWindow_Missing>()));
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "[Error]Cant Found Window-KWindow_Missing"), 1u);
    EXPECT_EQ(KWindowManager::WindowAddress<K7v::KWindow_Elsewhere>(), "Other/KWindow_Elsewhere.prefab");
    EXPECT_TRUE(Await(manager->OpenWindowAsync<K7v::KWindow_Elsewhere>())) << "a class's own GuiPath is used";
}

TEST_F(WindowTest, TwoOpensInOneFrameEachLoadTheirOwnCopy) {
    auto first = manager->OpenWindowAsync<KWindow_Shop>();
    // The first load has not finished yet, so this call finds no loaded window to reuse and starts
    // a load of its own.
    auto second = manager->OpenWindowAsync<KWindow_Shop>();
    const engine::Ref<KWindow_Shop> a = Await(first);
    const engine::Ref<KWindow_Shop> b = Await(second);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(manager->Windows().size(), 2u);
    // With two windows of one type loaded, the find gives the one opened first.
    EXPECT_EQ(manager->FindWindow<KWindow_Shop>(), a.Get());
}

TEST_F(WindowTest, FindWindowAsyncWaitsForALoadAndDestroyAllEmptiesTheList) {
    auto found = manager->FindWindowAsync<KWindow_Shop>();
    // Three frames are enough for a load in these tests, so a find that is still pending is
    // waiting for a window and has not given up.
    world.Frames(3);
    EXPECT_FALSE(found.IsDone());
    manager->OpenWindow<KWindow_Shop>();
    EXPECT_TRUE(Await(found));
    engine::Ref<KWindow_Shop> shop(manager->FindWindow<KWindow_Shop>());
    manager->ShowMessageBox(eMessageBoxType::OK, "a");
    world.Frames(3);
    engine::Ref<KWindow_MessageBox> box(manager->MessageBox());
    ASSERT_TRUE(box);
    // Hides the shop and the message box alike but leaves them loaded; only DestroyAllWindows
    // empties the list, and the objects go at the next tick.
    manager->CloseAllWindows();
    EXPECT_FALSE(shop->GetSceneObject()->ActiveSelf());
    EXPECT_FALSE(box->GetSceneObject()->ActiveSelf());
    manager->DestroyAllWindows();
    EXPECT_TRUE(manager->Windows().empty());
    world.Tick();
    EXPECT_FALSE(shop);
    EXPECT_FALSE(box);
    manager->ShowMessageBox(eMessageBoxType::OK, "again");
    world.Frames(3);
    ASSERT_NE(manager->MessageBox(), nullptr) << "a destroyed box is loaded anew";
    EXPECT_TRUE(manager->MessageBox()->GetSceneObject()->ActiveSelf());
}

TEST_F(WindowTest, FadeOutInCallsOnAtTheTopAndHidesTheImageAfterwards) {
    int called = 0;
    manager->FadeOutIn(0.0f, [&] { ++called; });
    EXPECT_EQ(called, 1) << "no fade: at once";
    EXPECT_FALSE(manager->_fade_image->GetSceneObject()->ActiveSelf());

    // -1 stands for not yet, here and in hiddenAt, where it also keeps the loop running.
    double calledAt = -1;
    manager->FadeOutIn(1.0f, [&] { calledAt = world.Engine().TimeSinceStart(); });
    // No tick lies between the call and this reading, so it is the time at which the fade began.
    const double start = world.Engine().TimeSinceStart();
    EXPECT_TRUE(manager->_fade_image->GetSceneObject()->ActiveSelf());
    float maxAlpha = 0;
    double hiddenAt = -1;
    for (int i = 0; i < 240 && hiddenAt < 0; ++i) {
        world.Tick();
        maxAlpha = std::max(maxAlpha, manager->_fade_image->Color().a);
        if (!manager->_fade_image->GetSceneObject()->ActiveSelf()) hiddenAt = world.Engine().TimeSinceStart();
    }
    // For a fade of 1 second the callback comes after 1 second and the image is hidden 1.5 seconds
    // later, at 2.5. The margins allow for time moving in whole frames.
    EXPECT_NEAR(calledAt - start, 1.0, 0.05);
    EXPECT_NEAR(hiddenAt - start, 2.5, 0.07);
    // The alpha is sampled once per tick, so its peak can fall between two samples; hence a bound
    // slightly below 1.
    EXPECT_GT(maxAlpha, 0.98f);
    EXPECT_EQ(manager->_fade_image->Color().r, 1.0f) << "white";
}

TEST_F(WindowTest, TheMessageBoxShowsTheButtonsOfItsTypeAndAnswersItsOwnCaller) {
    struct Case {
        eMessageBoxType Type;
        bool Yes, No, Ok;
    };
    // The order matters, because one box serves all three rounds: YESNO comes after OK and
    // therefore has to hide the OK button left showing by the round before.
    const Case cases[] = {{eMessageBoxType::None, false, false, false},
                          {eMessageBoxType::OK, false, false, true},
                          {eMessageBoxType::YESNO, true, true, false}};
    for (const Case& c : cases) {
        manager->ShowMessageBox(c.Type, "저장할까요?");
        // The first round has to load the box, which takes more than the single tick used further
        // down, where it is already loaded.
        world.Frames(3);
        KWindow_MessageBox* box = manager->MessageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->GetSceneObject()->ActiveSelf());
        EXPECT_EQ(box->_message->GetText(), "저장할까요?");
        EXPECT_EQ(box->_button_yes->ActiveSelf(), c.Yes);
        EXPECT_EQ(box->_button_no->ActiveSelf(), c.No);
        EXPECT_EQ(box->_button_ok->ActiveSelf(), c.Ok);
    }
    KWindow_MessageBox* box = manager->MessageBox();
    EXPECT_EQ(manager->Windows().size(), 1u) << "one box, reused";

    std::vector<eMessageBoxButton> first;
    std::vector<eMessageBoxButton> second;
    std::vector<eMessageBoxButton> heard;
    // Registered once on the box's object, this handler hears the answers of both showings, while
    // a callback passed to ShowMessageBox belongs to its own showing alone.
    K7v::KEventHandler::RegisterEvent(box->GetSceneObject(), "CloseWindow",
                                      [&](eMessageBoxButton b) { heard.push_back(b); });
    manager->ShowMessageBox(eMessageBoxType::YESNO, "하나", [&](eMessageBoxButton b) { first.push_back(b); });
    world.Tick();
    box->OnClick_No();
    EXPECT_FALSE(box->GetSceneObject()->ActiveSelf());
    // The static Open reaches the same box, and its callback takes the place of the first one.
    K7v::KWindow_MessageBox::Open(eMessageBoxType::OK, "둘", [&](eMessageBoxButton b) { second.push_back(b); });
    world.Tick();
    // Calls the method by its name, so this also checks that the box's method table knows
    // OnClick_OK.
    box->InvokeMethod("OnClick_OK");
    EXPECT_EQ(first, std::vector<eMessageBoxButton>{eMessageBoxButton::NO});
    EXPECT_EQ(second, std::vector<eMessageBoxButton>{eMessageBoxButton::OK})
        << "and the first caller is not told again";
    EXPECT_EQ(heard, (std::vector<eMessageBoxButton>{eMessageBoxButton::NO, eMessageBoxButton::OK}));

    // An error message has type None and so shows no buttons, which is why it is closed through
    // the manager.
    K7v::KWindow_MessageBox::OpenErrorMessage("오류");
    world.Tick();
    EXPECT_EQ(box->Type(), eMessageBoxType::None);
    manager->CloseMessageBox();
    EXPECT_EQ(heard.back(), eMessageBoxButton::OK);
}

TEST_F(WindowTest, AButtonLockHoldsTenSecondsUnlessUnlockedFirst) {
    engine::Ref<KWindow_Shop> shop = Await(manager->OpenWindowAsync<KWindow_Shop>());
    const auto buttons = shop->GetComponentsInChildren<engine::Button>();
    ASSERT_EQ(buttons.size(), 3u);
    int timeouts = 0;
    // Without a time the lock gets DefaultLockSeconds, which is 10.
    const int64_t early = shop->ButtonLock([&] { ++timeouts; });
    for (auto* b : buttons) EXPECT_FALSE(b->Interactable());
    world.Advance(5.0);
    EXPECT_FALSE(shop->ButtonUnlock(early)) << "this call ended it";
    for (auto* b : buttons) EXPECT_TRUE(b->Interactable());
    // Together with the 5 seconds before, this makes 11, past the 10 of the lock. The count stays
    // 0 because the unlock stopped the routine.
    world.Advance(6.0);
    EXPECT_EQ(timeouts, 0);

    const int64_t late = shop->ButtonLock([&] { ++timeouts; });
    // 9.9 seconds lie just inside the 10 second lock, and the next 0.2 bring the total to 10.1,
    // just past it.
    world.Advance(9.9);
    EXPECT_FALSE(buttons[0]->Interactable());
    world.Advance(0.2);
    EXPECT_EQ(timeouts, 1);
    for (auto* b : buttons) EXPECT_TRUE(b->Interactable());
    EXPECT_TRUE(shop->ButtonUnlock(late)) << "the time-out path has run";
    // An id that was never given out is answered like a lock that has run out.
    EXPECT_TRUE(shop->ButtonUnlock(123456789));

    // An empty action is allowed, since LockRoutine tests it before calling it.
    const int64_t kept = shop->ButtonLock(1.0f, {});
    EXPECT_FALSE(shop->ButtonUnlock(kept, false));
    EXPECT_FALSE(buttons[0]->Interactable()) << "unlocked without enabling";
}

TEST_F(WindowTest, GroupsAreTheButtonsUnderOneParent) {
    engine::Ref<KWindow_Shop> shop = Await(manager->OpenWindowAsync<KWindow_Shop>());
    shop->SetGroupButton();
    EXPECT_EQ(shop->ButtonGroups().at("Tabs").size(), 2u);
    EXPECT_EQ(shop->ButtonGroups().at("Footer").size(), 1u);
    shop->DisableGroupButton();  // nothing selected: nothing happens
    engine::SceneObject* tab = shop->GetSceneObject()->Find("Tabs/Tabs1");
    // The group comes from the parent of the selected object. Selecting Tabs1 therefore disables
    // Tabs0 too and leaves Footer0 alone.
    engine::EventSystem::Current().SetSelectedObject(tab);
    shop->DisableGroupButton();
    EXPECT_FALSE(tab->GetComponent<engine::Button>()->Interactable());
    EXPECT_FALSE(shop->GetSceneObject()->Find("Tabs/Tabs0")->GetComponent<engine::Button>()->Interactable());
    EXPECT_TRUE(shop->GetSceneObject()->Find("Footer/Footer0")->GetComponent<engine::Button>()->Interactable());
    // Works from the group name remembered by DisableGroupButton, not from the present selection.
    shop->EnableGroupButton();
    EXPECT_TRUE(tab->GetComponent<engine::Button>()->Interactable());
    shop->DisableButton();
    EXPECT_FALSE(shop->GetSceneObject()->Find("Footer/Footer0")->GetComponent<engine::Button>()->Interactable());
    shop->EnableButton();
    EXPECT_TRUE(shop->GetSceneObject()->Find("Footer/Footer0")->GetComponent<engine::Button>()->Interactable());
}

TEST_F(WindowTest, APressOnTheWindowReportsItThroughTheFocusHook) {
    engine::Ref<KWindow_Shop> shop = Await(manager->OpenWindowAsync<KWindow_Shop>(0.0f, 0.0f));
    std::vector<KWindow_base*> focused;
    KWindow_base::OnFocusWindow = [&](KWindow_base* w) { focused.push_back(w); };
    auto tap = [&] {
        engine::EventSystem::Current().PointerDown(-1, {960, 540});
        // The release ends the press, so that the second tap counts as a new one.
        engine::EventSystem::Current().PointerUp(-1, {960, 540});
        world.Tick();
    };
    tap();
    EXPECT_EQ(focused, std::vector<KWindow_base*>{shop.Get()});
    // The press still reaches the window, but OnPointerDown tests this flag before it calls the
    // hook.
    shop->UsingFocusWindow = false;
    tap();
    EXPECT_EQ(focused.size(), 1u);
}

TEST_F(WindowTest, ToggleOpenCloseAnswersForTheWindowAndForAnObject) {
    engine::Ref<KWindow_Shop> shop = Await(manager->OpenWindowAsync<KWindow_Shop>());
    // The two overloads answer in opposite senses. This one returns the new state, so closing an
    // open window gives false, while the one that takes an object returns the old state, so
    // closing an active panel gives true.
    EXPECT_FALSE(shop->ToggleOpenClose()) << "an open window is now closed";
    EXPECT_TRUE(shop->ToggleOpenClose());
    engine::SceneObject* go = engine::CreateObject("Panel");
    EXPECT_TRUE(shop->ToggleOpenClose(go)) << "it was active";
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_FALSE(shop->ToggleOpenClose(go));
}

TEST_F(WindowTest, ListItemsAreAddedWalkedRemovedAndCleared) {
    engine::SceneObject* list = engine::CreateUIObject("List", canvas->GetSceneObject());
    // Tells the two ways of adding a row apart. With the reset, the row's local scale is set to 1;
    // without it the world scale of 1 is kept, and under a parent of scale 2 that is 1 / 2 = 0.5
    // locally.
    list->GetTransform().SetLocalScale({2, 2, 2});
    const engine::Template row{"Row", true, [](engine::SceneObject& root) { root.AddComponent<K7v::KRow>(); }};
    for (int32_t i = 0; i < 4; ++i) {
        K7v::KRow* r = KWindow_base::AddListItem<K7v::KRow>(row, &list->GetTransform());
        r->Value = i;
        EXPECT_EQ(r->GetTransform().LocalScale(), engine::Vector3::One());
    }
    // A child without a KRow, placed between rows 3 and 4, which the walk has to pass over without
    // stopping.
    engine::CreateUIObject("Divider", list);
    K7v::KRow* kept = KWindow_base::AddListItem<K7v::KRow>(row, &list->GetTransform(), false);
    EXPECT_EQ(kept->GetTransform().LocalScale(), engine::Vector3(0.5f, 0.5f, 0.5f)) << "world placement kept";
    kept->Value = 4;

    std::vector<int32_t> seen;
    for (K7v::KRow* r : KWindow_base::GetListItems<K7v::KRow>(&list->GetTransform())) seen.push_back(r->Value);
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3, 4})) << "the divider is skipped";

    KWindow_base::RemoveListItem<K7v::KRow>(&list->GetTransform(), [](K7v::KRow* r) { return r->Value % 2 == 1; });
    // RemoveListItem only marks rows 1 and 3 for destruction, so they remain children until this
    // tick.
    world.Tick();
    seen.clear();
    for (K7v::KRow* r : KWindow_base::GetListItems<K7v::KRow>(&list->GetTransform())) seen.push_back(r->Value);
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 2, 4}));

    // A Ref, so that the end of the row can be observed: ClearListItem detaches it at once, but it
    // is destroyed only when the frame ends.
    engine::Ref<engine::SceneObject> first(list->Child(0));
    KWindow_base::ClearListItem(&list->GetTransform());
    EXPECT_EQ(list->ChildCount(), 0u) << "no children at once";
    world.Tick();
    EXPECT_FALSE(first);
}

TEST_F(WindowTest, TheLoadingWindowStartsAtZeroAndShowsWholePercents) {
    engine::Ref<KWindow_Loading> loading = Await(manager->OpenWindowAsync<KWindow_Loading>());
    ASSERT_TRUE(loading);
    EXPECT_EQ(KWindow_Loading::Instance(), loading.Get());
    EXPECT_EQ(loading->LoadingPercent->GetText(), "0 %");
    // 0.456 is 45.6 percent, which the text rounds to 46 while the slider keeps the exact
    // fraction.
    loading->SetProgress(0.456f);
    EXPECT_EQ(loading->LoadingPercent->GetText(), "46 %");
    EXPECT_FLOAT_EQ(loading->LoadingSlider->Value(), 0.456f);
    loading->Close();
    // Close only hid the window, so the same object opens again, and the 46 percent from before
    // must not show through.
    Await(manager->OpenWindowAsync<KWindow_Loading>());
    EXPECT_EQ(loading->LoadingPercent->GetText(), "0 %");
    EXPECT_FLOAT_EQ(loading->LoadingSlider->Value(), 0.0f);
}

}  // namespace
