// Get-or-add and the remembered look-ups of the scene-object shortcuts.
#include "framework/services/KSceneObjectExtensions.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "tests/support/World.h"

namespace {

using K7v::KComponentType;
using K7v::KSceneObjectExtensions;

// Two empty types give one test two separate kinds of look-up: a result remembered for Marker on
// an object does not answer for Other on the same object.
struct Marker : engine::Component {};
struct Other : engine::Component {};

// Each test gets a fresh chain root > middle > leaf with no added components, so a hit can only
// come from a component the test added itself.
class ExtensionsTest : public ::testing::Test {
protected:
    // Declared before the objects because members are initialised in order: CreateObject needs a
    // world to create them in.
    yktest::World world;
    engine::SceneObject* root = engine::CreateObject("root");
    engine::SceneObject* middle = engine::CreateObject("middle", root);
    engine::SceneObject* leaf = engine::CreateObject("leaf", middle);
};

TEST_F(ExtensionsTest, GetOrAddReturnsThePresentComponentOrAddsExactlyOne) {
    auto* present = root->AddComponent<Marker>();
    EXPECT_EQ(KSceneObjectExtensions::GetOrAddComponent<Marker>(root), present);
    EXPECT_EQ(root->GetComponents<Marker>().size(), 1u);

    // root has no Other yet, so the first call must add one and the second must find that same
    // one. The size of 1 rules out a second add.
    auto* added = KSceneObjectExtensions::GetOrAddComponent<Other>(root);
    EXPECT_EQ(KSceneObjectExtensions::GetOrAddComponent<Other>(root), added);
    EXPECT_EQ(root->GetComponents<Other>().size(), 1u);
}

TEST_F(ExtensionsTest, GetOrAddWithHierachySearchesDescendantsButAddsToTheObjectItself) {
    auto* deep = leaf->AddComponent<Marker>();
    // Switching leaf off shows that the search of descendants also takes in inactive objects.
    leaf->SetActive(false);
    EXPECT_EQ(KSceneObjectExtensions::GetOrAddComponent<Marker>(root, true), deep);
    // Without the search below, the Marker on leaf does not count. root has none of its own, so a
    // new one is added there.
    auto* own = KSceneObjectExtensions::GetOrAddComponent<Marker>(root, false);
    EXPECT_NE(own, deep);
    EXPECT_EQ(own->GetSceneObject(), root);

    const auto type = KComponentType::Of<Other>();
    // The only object below middle is leaf, which holds a Marker but no Other. The search
    // therefore fails, and the new component must land on middle, not on the descendants searched.
    engine::Component* viaType = KSceneObjectExtensions::GetOrAddComponent(middle, type, true);
    ASSERT_NE(dynamic_cast<Other*>(viaType), nullptr);
    EXPECT_EQ(viaType->GetSceneObject(), middle);
    EXPECT_EQ(KSceneObjectExtensions::GetOrAddComponent(middle, type), viaType);
    EXPECT_EQ(middle->GetComponents<Other>().size(), 1u);
}

TEST_F(ExtensionsTest, IsDestroyedOnlyForAReferenceWhoseObjectWent) {
    engine::Ref<engine::SceneObject> ref = leaf;
    EXPECT_FALSE(KSceneObjectExtensions::IsDestroyed(ref));
    EXPECT_FALSE(KSceneObjectExtensions::IsDestroyed(nullptr));
    // After this the raw leaf pointer must not be used. The reference still tells a destroyed
    // object from one that was never set, which is why null above reads as not destroyed.
    engine::DestroyImmediate(leaf);
    EXPECT_TRUE(KSceneObjectExtensions::IsDestroyed(ref));
}

TEST_F(ExtensionsTest, CachedComponentLooksAMissUpAgainButKeepsAHit) {
    // This miss must not be stored, or the component added next would stay hidden.
    EXPECT_TRUE(KSceneObjectExtensions::GetCachedComponent<Marker>(leaf).IsNull());
    auto* first = leaf->AddComponent<Marker>();
    EXPECT_EQ(KSceneObjectExtensions::GetCachedComponent<Marker>(leaf).Get(), first);

    engine::DestroyImmediate(first);
    // The replacement is there to be found, so a destroyed result proves that the stored hit was
    // returned without a new search.
    leaf->AddComponent<Marker>();
    const auto cached = KSceneObjectExtensions::GetCachedComponent<Marker>(leaf);
    EXPECT_TRUE(cached.IsDestroyed()) << "the stored component is returned, destroyed as it is";
}

TEST_F(ExtensionsTest, CachedParentComponentFindsTheNearestAncestor) {
    auto* far = root->AddComponent<Marker>();
    EXPECT_EQ(KSceneObjectExtensions::GetCachedParentComponent<Marker>(leaf).Get(), far);
    // middle is now nearer to leaf than root, yet leaf keeps its first answer. middle has no entry
    // yet, so its own look-up runs and starts at the object itself.
    middle->AddComponent<Marker>();
    EXPECT_EQ(KSceneObjectExtensions::GetCachedParentComponent<Marker>(leaf).Get(), far) << "remembered";
    EXPECT_EQ(KSceneObjectExtensions::GetCachedParentComponent<Marker>(middle).Get(), middle->GetComponent<Marker>());
}

TEST_F(ExtensionsTest, CachedInactiveParentLookUpRemembersAMiss) {
    EXPECT_TRUE(KSceneObjectExtensions::GetCachedInactiveComponentInParent<Marker>(leaf).IsNull());
    // Unlike GetCachedComponent, this look-up stores the null result, so the Marker now on middle
    // is not seen from leaf.
    middle->AddComponent<Marker>();
    EXPECT_TRUE(KSceneObjectExtensions::GetCachedInactiveComponentInParent<Marker>(leaf).IsNull());

    // From another object the walk passes inactive ancestors too.
    auto* rootMarker = root->AddComponent<Other>();
    // leaf has a stored miss for Marker but nothing for Other, so this look-up really walks up,
    // through middle to the inactive root.
    root->SetActive(false);
    EXPECT_EQ(KSceneObjectExtensions::GetCachedInactiveComponentInParent<Other>(leaf).Get(), rootMarker);
}

TEST_F(ExtensionsTest, CachedArraysAreLookedUpOnceEmptyOnesIncluded) {
    EXPECT_TRUE(KSceneObjectExtensions::GetCachedComponents<Marker>(leaf).empty());
    leaf->AddComponent<Marker>();
    EXPECT_TRUE(KSceneObjectExtensions::GetCachedComponents<Marker>(leaf).empty());

    auto* a = root->AddComponent<Other>();
    auto* b = middle->AddComponent<Other>();
    // The order is nearest first: middle's component, then root's.
    const auto up = KSceneObjectExtensions::GetCachedParentComponents<Other>(leaf);
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0].Get(), b);
    EXPECT_EQ(up[1].Get(), a);
    // A component added after the first look-up does not join the stored list, which stays at two.
    leaf->AddComponent<Other>();
    EXPECT_EQ(KSceneObjectExtensions::GetCachedParentComponents<Other>(leaf).size(), 2u);
}

TEST_F(ExtensionsTest, AnObjectMadeAfterADestroyedOneStartsWithNoEntries) {
    // Freed memory is reused: an entry keyed by address would hand the new object the old one's.
    for (int i = 0; i < 8; ++i) {
        engine::SceneObject* temp = engine::CreateObject("temp");
        temp->AddComponent<Marker>();
        // Both stores must hold an entry for temp before it is destroyed, or the checks on fresh
        // would prove nothing.
        ASSERT_FALSE(KSceneObjectExtensions::GetCachedComponent<Marker>(temp).IsNull());
        ASSERT_FALSE(KSceneObjectExtensions::GetCachedComponents<Marker>(temp).empty());
        engine::DestroyImmediate(temp);
        engine::SceneObject* fresh = engine::CreateObject("fresh");
        // An entry taken over from temp would point at its dead Marker and read as destroyed,
        // while a plain miss does not. The list check below works the same way: temp's list had
        // one element.
        EXPECT_FALSE(KSceneObjectExtensions::GetCachedComponent<Marker>(fresh).IsDestroyed());
        EXPECT_TRUE(KSceneObjectExtensions::GetCachedComponents<Marker>(fresh).empty());
        engine::DestroyImmediate(fresh);
    }
}

TEST(KSceneObjectExtensionsText, GetTextValueReadsTheChosenOption) {
    yktest::World world;
    auto* dropdown = engine::CreateUIObject("Choice")->AddComponent<engine::Dropdown>();
    EXPECT_EQ(K7v::KSceneObjectExtensions::GetTextValue(dropdown), "");
    dropdown->SetOptions({"배경음", "효과음"});
    // The value is a zero-based index, so 1 picks the second option. With no options, as above,
    // the text is empty rather than a fault.
    dropdown->SetValue(1);
    EXPECT_EQ(K7v::KSceneObjectExtensions::GetTextValue(dropdown), "효과음");
    EXPECT_EQ(K7v::KSceneObjectExtensions::GetTextValue(nullptr), "");
}

}  // namespace
