// Lifecycle hooks as the frame calls them: activation, enabling, Start, Update, destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "tests/support/World.h"

namespace {

// Tests of the order in which the engine calls component hooks. Probe components append "tag.Hook"
// to one shared list, and each test builds a few objects, runs frames through its own World and
// compares the list with the expected sequence. Handles taken beforehand show whether an object or
// component still exists afterwards. Many tests empty the list between setup and the step under
// test, so that only the hooks of that step are compared.
std::vector<std::string> g_calls;

class Probe : public engine::Component {
public:
    explicit Probe(std::string tag) : Tag(std::move(tag)) {}
    std::string Tag;
    // Destroys the whole object, not just this component, so children of the object go too.
    bool DestroySelfInUpdate = false;

protected:
    void Awake() override { g_calls.push_back(Tag + ".Awake"); }
    void OnEnable() override { g_calls.push_back(Tag + ".OnEnable"); }
    void Start() override { g_calls.push_back(Tag + ".Start"); }
    void Update() override {
        g_calls.push_back(Tag + ".Update");
        // Called inside a frame, so the destruction waits for its end and this probe still records
        // its LateUpdate.
        if (DestroySelfInUpdate) engine::Destroy(GetSceneObject());
    }
    void LateUpdate() override { g_calls.push_back(Tag + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(Tag + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(Tag + ".OnDestroy"); }
};

// On an active object outside a build, Awake and OnEnable have already run when this returns.
// Fields set through the returned pointer are therefore seen from Start onwards, not by those two
// hooks.
Probe* AddProbe(engine::SceneObject* obj, std::string tag) {
    return obj->AddComponent<Probe>(std::move(tag));
}

class LifecycleTest : public ::testing::Test {
protected:
    // The list is global and outlives each test, so entries left by an earlier one would otherwise
    // show up in the first comparison.
    void SetUp() override { g_calls.clear(); }
    yktest::World world;
};

TEST_F(LifecycleTest, AwakeAndEnableAtOnceStartBeforeFirstUpdateInTheNextFrame) {
    auto* obj = engine::CreateObject("a");
    AddProbe(obj, "a");
    // No frame has run yet: both hooks were called from inside AddComponent.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    g_calls.clear();
    world.Tick();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
    g_calls.clear();
    world.Tick();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Update", "a.LateUpdate"}));
}

// Creates one probed object in its first Update. The flag keeps the second frame of the test from
// adding another, whose hooks would mix with those of the first.
class Spawner : public engine::Component {
protected:
    void Update() override {
        if (!_done) {
            _done = true;
            AddProbe(engine::CreateObject("late"), "late");
        }
    }

private:
    bool _done = false;
};

TEST_F(LifecycleTest, ComponentsAddedDuringAFrameFirstRunInTheNext) {
    engine::CreateObject("spawner")->AddComponent<Spawner>();
    world.Tick();
    // The new probe wakes at once, but it gets no LateUpdate even though that pass comes after the
    // Update that made it: the pass stops at the list as it stood when the frame began.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    g_calls.clear();
    world.Tick();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivation) {
    auto* parent = engine::CreateObject("parent");
    // Switched off before the child exists, so the child is inactive in the hierarchy from the
    // start although its own flag was never cleared.
    parent->SetActive(false);
    auto* child = engine::CreateObject("child", parent);
    AddProbe(child, "c");
    EXPECT_TRUE(g_calls.empty());
    world.Tick();
    EXPECT_TRUE(g_calls.empty()) << "an inactive object neither starts nor updates";
    parent->SetActive(true);
    // The Awake held back at AddComponent is made up for here, ahead of OnEnable and without
    // waiting for a frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
}

struct ActivationCase {
    const char* name;
    bool parentActive;
    bool childActive;
    bool componentEnabled;
    bool expectEnabledHooks;
};

// LifecycleTest already brings the gtest Test base, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ActivationTable : public LifecycleTest, public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(ActivationTable, EnableAndDisableFollowTheHierarchy) {
    const ActivationCase& c = GetParam();
    auto* parent = engine::CreateObject("parent");
    auto* child = engine::CreateObject("child", parent);
    auto* probe = AddProbe(child, "c");
    probe->SetEnabled(c.componentEnabled);
    child->SetActive(c.childActive);
    // The parent goes off last and the list is emptied after it, so every row starts from an
    // inactive parent and records only what the next SetActive causes. Awake ran back in AddProbe
    // and does not appear again.
    parent->SetActive(false);
    g_calls.clear();

    parent->SetActive(c.parentActive);
    const bool active = c.parentActive && c.childActive && c.componentEnabled;
    EXPECT_EQ(probe->IsActiveAndEnabled(), active);
    // With an empty list the left side is false, which is what the rows without hooks expect. For
    // ChildInactive, true && false && true gives an inactive probe and no OnEnable.
    EXPECT_EQ(!g_calls.empty() && g_calls.back() == "c.OnEnable", c.expectEnabledHooks);

    g_calls.clear();
    parent->SetActive(false);
    // OnDisable must pair with an earlier OnEnable. In ParentStaysOff the parent is already off,
    // so this second SetActive(false) must record nothing.
    EXPECT_EQ(!g_calls.empty() && g_calls.back() == "c.OnDisable", c.expectEnabledHooks);
    EXPECT_FALSE(probe->IsActiveAndEnabled());
}

// The first row has all three switches on and each other row turns off exactly one, so a failure
// points to the switch that was ignored.
INSTANTIATE_TEST_SUITE_P(Cases, ActivationTable,
                         ::testing::Values(ActivationCase{"AllOn", true, true, true, true},
                                           ActivationCase{"ChildInactive", true, false, true, false},
                                           ActivationCase{"ComponentDisabled", true, true, false, false},
                                           ActivationCase{"ParentStaysOff", false, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, SetEnabledCallsHooksOnlyOnActiveObjects) {
    auto* obj = engine::CreateObject("a");
    auto* p = AddProbe(obj, "a");
    g_calls.clear();
    p->SetEnabled(false);
    // Repeating the current state calls no hook: three calls give one OnDisable and one OnEnable.
    p->SetEnabled(false);
    p->SetEnabled(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
    obj->SetActive(false);
    // Emptied after SetActive, which records an OnDisable of its own; what remains would come from
    // SetEnabled alone.
    g_calls.clear();
    p->SetEnabled(false);
    p->SetEnabled(true);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(LifecycleTest, DeferredDestroyRunsAtTheEndOfTheFrameParentsFirst) {
    auto* parent = engine::CreateObject("parent");
    auto* child = engine::CreateObject("child", parent);
    auto* pp = AddProbe(parent, "p");
    AddProbe(child, "c");
    // Only the parent is destroyed, from its own Update. The child has to go with it, yet still
    // gets its Update and LateUpdate of that frame.
    pp->DestroySelfInUpdate = true;
    g_calls.clear();
    engine::Ref<engine::SceneObject> parentRef(parent);
    engine::Ref<engine::SceneObject> childRef(child);
    engine::Ref<Probe> probeRef(pp);
    world.Tick();
    // Everything of the frame runs first, then OnDisable of the tree, then OnDestroy.
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"p.Start", "c.Start", "p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate",
                                        "p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probeRef);
    EXPECT_TRUE(probeRef.IsDestroyed());
    EXPECT_EQ(world.Engine().ActiveScene().RootCount(), 0u);
}

// Tears down a companion on its way out, as an owner does with the parts it made elsewhere.
class Teardown : public engine::Component {
public:
    engine::Ref<engine::Component> Companion;

protected:
    // This runs while the frame is already destroying things, so the request joins the queue as it
    // is being worked off.
    void OnDestroy() override { engine::Destroy(Companion.Get()); }
};

TEST_F(LifecycleTest, DestroysQueuedByOnDestroyRunInTheSameFrame) {
    auto* owner = engine::CreateObject("owner");
    auto* other = engine::CreateObject("other");
    auto* companion = AddProbe(other, "c");
    // The companion sits on another object, so destroying the owner's tree does not reach it; only
    // the Teardown hook can remove it.
    owner->AddComponent<Teardown>()->Companion = engine::Ref<engine::Component>(companion);
    engine::Ref<Probe> companionRef(companion);
    auto* pp = AddProbe(owner, "p");
    pp->DestroySelfInUpdate = true;
    world.Tick();
    EXPECT_FALSE(companionRef) << "a component destroyed during the frame's destruction goes with it";
    g_calls.clear();
    world.Tick();
    // The list was emptied after the first frame, in which the companion did update, so a single
    // entry here would mean the engine still calls it.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "c.Update"), 0);
}

TEST_F(LifecycleTest, DestroyImmediateOfAComponentLeavesTheObject) {
    auto* obj = engine::CreateObject("a");
    auto* p = AddProbe(obj, "a");
    engine::Ref<Probe> ref(p);
    g_calls.clear();
    engine::DestroyImmediate(p);
    // OnDisable comes first because the probe was enabled on an active object; both hooks run
    // before the call returns.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(obj->GetComponent<Probe>(), nullptr);
    world.Frames(2);  // the lifecycle list no longer holds it
    EXPECT_EQ(world.Engine().ComponentCount(), 0u);
}

// Look-ups by type are kept per object; adding and destroying components (deferred or at once)
// must show in the next look-up, for the exact type and for a base type alike.
class LoudProbe final : public Probe {
public:
    LoudProbe() : Probe("loud") {}
};

TEST_F(LifecycleTest, LookUpsByTypeFollowAddedAndDestroyedComponents) {
    auto* obj = engine::CreateObject("a");
    // Asking before anything is there matters: a remembered "none" must be dropped when the first
    // probe is added.
    EXPECT_EQ(obj->GetComponent<Probe>(), nullptr);
    auto* first = AddProbe(obj, "first");
    EXPECT_EQ(obj->GetComponent<Probe>(), first);
    EXPECT_EQ(obj->GetComponent<LoudProbe>(), nullptr);
    auto* loud = obj->AddComponent<LoudProbe>();
    // A look-up by the base type also returns the derived component, in the order of adding, while
    // the look-up for LoudProbe above did not accept a plain Probe.
    EXPECT_EQ(obj->GetComponents<Probe>(), (std::vector<Probe*>{first, loud}));
    EXPECT_EQ(obj->GetComponent<LoudProbe>(), loud);
    EXPECT_EQ(obj->GetComponent<const Probe>(), first);

    engine::DestroyImmediate(first);
    // The remembered answer for Probe was the component just destroyed; the look-up must move on
    // to the next match and not return the old pointer.
    EXPECT_EQ(obj->GetComponent<Probe>(), loud);
    engine::Destroy(loud);
    world.Frames(1);
    EXPECT_EQ(obj->GetComponent<Probe>(), nullptr);
    EXPECT_TRUE(obj->GetComponents<LoudProbe>().empty());
    // Components added while the object's components are being visited are seen by the visit.
    AddProbe(obj, "again");
    std::vector<std::string> visited;
    obj->ForEachComponent<Probe>([&](Probe& p) {
        visited.push_back(p.Tag);
        // Adds only on the first visit. Since the visit also reaches components added meanwhile,
        // adding on every call would never end.
        if (visited.size() == 1) AddProbe(obj, "added");
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"again", "added"}));
}

TEST_F(LifecycleTest, RefOfAReusedSlotStaysNull) {
    auto* a = engine::CreateObject("a");
    engine::Ref<engine::SceneObject> old(a);
    engine::DestroyImmediate(a);
    auto* b = engine::CreateObject("b");  // may take the freed slot
    // A handle is matched by slot index and generation, so even if the new object takes the same
    // slot, the old handle must not come to point to it.
    EXPECT_FALSE(old);
    EXPECT_TRUE(engine::Ref<engine::SceneObject>(b));
}

TEST_F(LifecycleTest, TemplateBuildsEverythingBeforeAwake) {
    struct Reader : engine::Component {
        int Value = 0;
        // Starts at -1 so that an Awake that never ran (-1), one that ran too early (0) and one
        // that ran after the build (7) can be told apart.
        int SeenInAwake = -1;
        bool ChildFoundInAwake = false;
        void Awake() override {
            SeenInAwake = Value;
            ChildFoundInAwake = GetSceneObject()->Find("child") != nullptr;
        }
    };
    engine::Template tmpl{"Block", false, [](engine::SceneObject& root) {
                              // The component is added before the child exists and before Value is
                              // set. Both checks in Awake hold only if the hook waits until the
                              // whole builder has run.
                              auto* r = root.AddComponent<Reader>();
                              engine::CreateObject("child", &root);
                              r->Value = 7;
                          }};
    auto* parent = engine::CreateObject("board");
    auto* made = engine::Instantiate(tmpl, parent, {3, 4, 0}, engine::Quaternion::Identity());
    EXPECT_EQ(made->Name(), "Block");
    EXPECT_EQ(made->Parent(), parent);
    EXPECT_EQ(made->GetTransform().Position(), (engine::Vector3{3, 4, 0}));
    auto* reader = made->GetComponent<Reader>();
    EXPECT_EQ(reader->SeenInAwake, 7);
    EXPECT_TRUE(reader->ChildFoundInAwake);
}

TEST_F(LifecycleTest, LoadSceneReplacesTheSceneButKeepsPersistentObjects) {
    int built = 0;
    // Registering only stores the builder; the counter shows that one load runs it exactly once.
    world.Engine().RegisterScene("Game", [&] {
        ++built;
        AddProbe(engine::CreateObject("fresh"), "fresh");
    });
    auto* keep = engine::CreateObject("keep");
    engine::DontDestroyOnLoad(*keep);
    auto* gone = engine::CreateObject("gone");
    AddProbe(gone, "gone");
    engine::Ref<engine::SceneObject> keepRef(keep);
    engine::Ref<engine::SceneObject> goneRef(gone);
    // Drops the Awake and OnEnable of "gone", which ran during setup.
    g_calls.clear();

    struct Loader : engine::Component {
        // Called during a frame, so the load waits for its end and "gone" still gets its
        // LateUpdate. The component sits on the kept object and would ask again in each further
        // frame, so the test runs just one.
        void Update() override { engine::Engine::Current().LoadScene("Game"); }
    };
    keep->AddComponent<Loader>();
    world.Tick();
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(keepRef);
    EXPECT_FALSE(goneRef);
    EXPECT_EQ(world.Engine().ActiveScene().Name(), "Game");
    // The old scene is fully destroyed before the builder creates the new objects. The fresh probe
    // has no Start yet, as it first runs in the next frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"gone.Start", "gone.Update", "gone.LateUpdate", "gone.OnDisable",
                                                 "gone.OnDestroy", "fresh.Awake", "fresh.OnEnable"}));
}

TEST_F(LifecycleTest, FindObjectsOfTypeWalksTheHierarchyInOrder) {
    auto* a = engine::CreateObject("a");
    auto* b = engine::CreateObject("b");
    auto* a1 = engine::CreateObject("a1", a);
    // Probes are added in the order b, a1, a and the objects were created a, b, a1, so neither
    // order matches the expected a, a1, b. Only a walk that takes each root with its children
    // before the next root gives it.
    AddProbe(b, "b");
    AddProbe(a1, "a1");
    AddProbe(a, "a");
    auto* hidden = engine::CreateObject("hidden", b);
    AddProbe(hidden, "hidden");
    hidden->SetActive(false);

    std::vector<std::string> tags;
    for (Probe* p : engine::FindObjectsOfType<Probe>()) tags.push_back(p->Tag);
    EXPECT_EQ(tags, (std::vector<std::string>{"a", "a1", "b"}));
    tags.clear();
    for (Probe* p : engine::FindObjectsOfType<Probe>(true)) tags.push_back(p->Tag);
    EXPECT_EQ(tags, (std::vector<std::string>{"a", "a1", "b", "hidden"}));

    a1->SetAsFirstSibling();
    // Works on roots as well: b moves ahead of a in the scene's root list.
    b->SetAsFirstSibling();
    EXPECT_EQ(world.Engine().ActiveScene().Root(0), b);
    // The search starts at the object itself, so b's own probe wins over that of its child; the
    // upward search below likewise finds hidden's own probe before b's.
    EXPECT_EQ(b->GetComponentInChildren<Probe>(true)->Tag, "b");
    EXPECT_EQ(hidden->GetComponentInParent<Probe>(true)->Tag, "hidden");
    EXPECT_EQ(a1->GetComponentInParent<Probe>()->Tag, "a1");
}

TEST_F(LifecycleTest, PostedWorkRunsAtTheStartOfTheNextFrame) {
    auto* obj = engine::CreateObject("a");
    AddProbe(obj, "a");
    // Lets the probe start first, so the frame under test would begin with "a.Update" if posted
    // work did not come before it.
    world.Tick();
    g_calls.clear();
    world.Engine().Post([] { g_calls.push_back("posted"); });
    EXPECT_TRUE(g_calls.empty());
    world.Tick();
    EXPECT_EQ(g_calls.front(), "posted");
}

TEST_F(LifecycleTest, ReparentingIntoAnInactiveParentDisables) {
    auto* off = engine::CreateObject("off");
    off->SetActive(false);
    auto* obj = engine::CreateObject("obj");
    AddProbe(obj, "o");
    g_calls.clear();
    // The object's own active flag stays set. Moving it under an inactive parent is enough to
    // disable its components, and moving it back to the root enables them again.
    obj->SetParent(off);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"o.OnDisable"}));
    EXPECT_FALSE(obj->ActiveInHierarchy());
    obj->SetParent(nullptr);
    EXPECT_EQ(g_calls.back(), "o.OnEnable");
}

}  // namespace
