// The asset manager over the engine's resource folders and catalogue: the record cache, the
// stores' rules for synchronous and asynchronous loads, copies of templates, the loaded event
// and the log lines of failures.
#include "framework/services/KAssetManager.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Texture.h"
#include "engine/core/Transform.h"
#include "framework/runtime/KEventHandler.h"
#include "framework/runtime/KEvents.h"
#include "tests/support/World.h"

namespace {

using K7v::eAssetType;
using K7v::KAssetManager;

// The Box template puts one on the root of each copy, so counting markers in the scene counts
// copies.
struct Marker : engine::Component {};
// No template here adds it, so a typed copy that asks for it finds nothing.
struct Absent : engine::Component {};

// Each test starts with one template and one clip, both reachable through the resource folders and
// through the catalogue. Every template load announced by the event is collected in loaded, so its
// size tells how many loads took place.
class AssetManagerTest : public ::testing::Test {
protected:
    AssetManagerTest() {
        // This builder fills each copy: a Marker on the root and one child named Lid.
        box = std::make_shared<const engine::Template>(engine::Template{"Box", false, [](engine::SceneObject& root) {
                                                                            root.AddComponent<Marker>();
                                                                            engine::CreateObject("Lid", &root);
                                                                        }});
        engine::Resources::Add("Prefabs/Box", box);
        engine::Resources::Add("Sound/Etc/Beep", engine::AudioClip::Create("Beep", 10, 1, 8000));
        // The catalogue key differs from the resource path it leads to, so the name used in a test
        // shows its store: "UI/Box" for the catalogue, "Prefabs/Box" for the built-in folders.
        engine::AssetCatalog::Add("UI/Box", "Prefabs/Box");
        engine::AssetCatalog::Add("UI/Beep", "Sound/Etc/Beep");
        listener = K7v::KEventHandler::RegisterEvent(
            K7v::KEvents::OnGameObjectAssetLoaded,
            [this](std::shared_ptr<const engine::Template> t) { loaded.push_back(t); });
    }
    ~AssetManagerTest() override {
        // The table is process-wide and the handler captures this fixture.
        K7v::KEventHandler::UnregisterEvent(K7v::KEvents::OnGameObjectAssetLoaded, listener);
        // The cache is static and would carry records into the next test. It is emptied before the
        // catalogue is cleared, because releasing a record gives its holds back to the catalogue.
        KAssetManager::ReleaseCachingAssets();
        engine::AssetCatalog::Clear();
        engine::Resources::Clear();
    }

    // Ticks the world until the task is done, five frames at most, so a load that never finishes
    // fails the expectation instead of looping forever.
    template <class T>
    T Await(engine::Task<T> task) {
        for (int i = 0; i < 5 && !task.IsDone(); ++i) world.Tick();
        EXPECT_TRUE(task.IsDone());
        return task.Result();
    }

    // Declared first, so it exists before the other members and the constructor body, and is
    // destroyed after them.
    yktest::World world;
    K7v::KEventHandle listener;
    // Kept so that tests can compare loaded templates with the registered one by pointer.
    std::shared_ptr<const engine::Template> box;
    std::vector<std::shared_ptr<const engine::Template>> loaded;
};

TEST_F(AssetManagerTest, TheCacheIsKeyedByNameOnly) {
    auto first = KAssetManager::GetAsset(eAssetType::CatalogAsset, "UI/Box", true);
    auto again = KAssetManager::GetAsset(eAssetType::BuiltinResources, "UI/Box", true);
    EXPECT_EQ(first, again);
    // The second request named the built-in store, yet the record keeps the type it was first made
    // with.
    EXPECT_EQ(again->AssetType(), eAssetType::CatalogAsset);
    EXPECT_NE(KAssetManager::GetAsset("UI/Box"), first) << "without caching every call makes a new record";
    EXPECT_EQ(KAssetManager::GetAsset("Other")->AssetType(), eAssetType::CatalogAsset) << "the default store";
}

TEST_F(AssetManagerTest, TheCatalogueDoesNotLoadSynchronously) {
    try {
        KAssetManager::Load<engine::AudioClip>("UI/Beep");
        FAIL() << "no exception";
    } catch (const K7v::KAssetException& e) {
        EXPECT_STREQ(e.what(), "[KAsset.Load] Not Available CatalogAsset");
    }
    // Instantiate makes a fresh, unloaded record and calls its synchronous Load, so the same
    // exception comes out of it.
    EXPECT_THROW(KAssetManager::Instantiate<engine::SceneObject>("UI/Box"), K7v::KAssetException);
}

TEST_F(AssetManagerTest, BuiltinLoadsGiveTheObjectMissOrRaiseAnInvalidCast) {
    EXPECT_EQ(KAssetManager::Load<engine::AudioClip>(eAssetType::BuiltinResources, "Sound/Etc/Beep")->Name(), "Beep");
    // A path that is not there gives an empty pointer, not an exception.
    EXPECT_FALSE(KAssetManager::Load<engine::AudioClip>(eAssetType::BuiltinResources, "Sound/Etc/Nothing"));
    // The path exists but holds an AudioClip, so asking for a Texture is a failed cast and not a
    // miss.
    EXPECT_THROW(KAssetManager::Load<engine::Texture>(eAssetType::BuiltinResources, "Sound/Etc/Beep"),
                 K7v::KInvalidCastException);
    EXPECT_TRUE(loaded.empty()) << "clips fire no event";
    // The load hands out the registered template itself, not a copy, and this first template load
    // is the one that fires the event.
    EXPECT_EQ(KAssetManager::Load<engine::Template>(eAssetType::BuiltinResources, "Prefabs/Box").get(), box.get());
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], box);
    // Instantiate always loads its asset as a Template, so a clip's path fails the cast here too.
    EXPECT_THROW(KAssetManager::Instantiate<engine::SceneObject>(eAssetType::BuiltinResources, "Sound/Etc/Beep"),
                 K7v::KInvalidCastException);
}

TEST_F(AssetManagerTest, SynchronousCopiesComeFromTheResourceFolders) {
    auto* parent = engine::CreateObject("Parent");
    auto* marker = KAssetManager::Instantiate<Marker>(eAssetType::BuiltinResources, "Prefabs/Box", {1, 2, 3},
                                                      engine::Quaternion::Identity(), parent);
    ASSERT_TRUE(marker);
    // The marker sits on the root of the copy, so its owner's parent is the object passed in.
    EXPECT_EQ(marker->Owner().Parent(), parent);
    EXPECT_EQ(marker->GetTransform().Position(), engine::Vector3(1, 2, 3));
    // An empty name returns before a record is made, while the unknown path below goes through a
    // load that finds nothing. Both end as a null component.
    EXPECT_FALSE(KAssetManager::Instantiate<Marker>(eAssetType::BuiltinResources, ""));
    EXPECT_FALSE(KAssetManager::Instantiate<Marker>(eAssetType::BuiltinResources, "Prefabs/None"));
}

TEST_F(AssetManagerTest, AsynchronousCatalogueLoadsAndTheirProgress) {
    auto record = KAssetManager::GetAsset("UI/Beep");
    EXPECT_EQ(record->GetLoadProgress(), 0.0f);
    EXPECT_FALSE(record->IsLoadDone());
    auto task = record->LoadAsync<engine::AudioClip>();
    // No frame has run since the load was started, and the record does not count as loaded until
    // the load has finished.
    EXPECT_FALSE(record->IsLoaded());
    auto clip = Await(task);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "Beep");
    EXPECT_TRUE(record->IsLoaded());
    EXPECT_TRUE(record->IsLoadDone());
    EXPECT_EQ(record->GetLoadProgress(), 1.0f);
    // The finished load keeps one hold on the catalogue key, and Release takes the count from 1
    // back to 0.
    EXPECT_EQ(engine::AssetCatalog::HoldCount("UI/Beep"), 1);
    record->Release();
    EXPECT_FALSE(record->IsLoaded());
    EXPECT_EQ(engine::AssetCatalog::HoldCount("UI/Beep"), 0);
    EXPECT_TRUE(loaded.empty());
}

TEST_F(AssetManagerTest, AFailedCatalogueLoadIsLoggedAndGivesNone) {
    auto clip = Await(KAssetManager::LoadAsync<engine::AudioClip>("UI/Missing"));
    EXPECT_FALSE(clip);
    // Counted before the copy below starts a load of the same name, so the single line belongs to
    // this first load.
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "[KAsset][UI/Missing]Invalid key"), 1u);
    auto copy = Await(KAssetManager::InstantiateAsync("UI/Missing"));
    EXPECT_FALSE(copy);
    EXPECT_TRUE(loaded.empty()) << "a failed catalogue load fires no event";
}

TEST_F(AssetManagerTest, CachedTemplatesLoadOnceAndEveryCopyComesFromThem) {
    auto* parent = engine::CreateObject("Parent");
    auto first =
        Await(KAssetManager::InstantiateAsync("UI/Box", {5, 0, 0}, engine::Quaternion::Identity(), parent, true));
    // The first call left a loaded record in the cache, so this one takes the IsLoaded branch and
    // only makes a copy.
    auto second =
        Await(KAssetManager::InstantiateAsync("UI/Box", {0, 5, 0}, engine::Quaternion::Identity(), parent, true));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(first->Name(), "Box");
    EXPECT_EQ(first->Parent(), parent);
    EXPECT_EQ(second->GetTransform().Position(), engine::Vector3(0, 5, 0));
    EXPECT_EQ(loaded.size(), 1u) << "loaded on the first call only";
    EXPECT_EQ(KAssetManager::CachingAssets().size(), 1u);

    // Neither call asks for caching, so each makes its own record and loads again although a
    // loaded one is cached: 1 + 2 = 3 events.
    Await(KAssetManager::InstantiateAsync("UI/Box"));
    Await(KAssetManager::InstantiateAsync("UI/Box"));
    EXPECT_EQ(loaded.size(), 3u) << "without caching every call loads anew";
}

TEST_F(AssetManagerTest, CopiesOfOneCachedTemplateStartedTogetherEachComeFromTheirOwnLoad) {
    // Two opens of one window in the same frame: both find the shared record unloaded.
    auto* parent = engine::CreateObject("Parent");
    auto first = KAssetManager::InstantiateAsync("UI/Box", {1, 0, 0}, engine::Quaternion::Identity(), parent, true);
    // The first call has already cached the record, but no tick has run, so this one finds it
    // unloaded and starts a second load on it.
    auto second = KAssetManager::InstantiateAsync("UI/Box", {2, 0, 0}, engine::Quaternion::Identity(), parent, true);
    auto a = Await(first);
    auto b = Await(second);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(a->GetTransform().Position(), engine::Vector3(1, 0, 0));
    EXPECT_EQ(b->GetTransform().Position(), engine::Vector3(2, 0, 0));
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error), 0u);
    // One marker per copy: two requests have made two copies and no stray third one.
    EXPECT_EQ(engine::FindObjectsOfType<Marker>().size(), 2u);
    // Two loads ran on the one shared record, so the event fired twice.
    EXPECT_EQ(loaded.size(), 2u);

    auto third = Await(KAssetManager::InstantiateAsync("UI/Box", {}, engine::Quaternion::Identity(), parent, true));
    ASSERT_TRUE(third);
    EXPECT_EQ(loaded.size(), 2u) << "the loaded record serves later copies";
    // Both loads took their hold through the same record, so releasing that single cache entry
    // must give back two.
    KAssetManager::ReleaseCachingAssets();
    EXPECT_EQ(engine::AssetCatalog::HoldCount("UI/Box"), 0) << "every load's hold is given back";
}

TEST_F(AssetManagerTest, ARecordLoadedTwiceGivesBothHoldsBackOnRelease) {
    auto record = KAssetManager::GetAsset("UI/Beep");
    auto first = record->LoadAsync<engine::AudioClip>();
    auto second = record->LoadAsync<engine::AudioClip>();
    EXPECT_TRUE(Await(first));
    EXPECT_TRUE(Await(second));
    // Holds are counted per load, not per record: two loads of one record make 2.
    EXPECT_EQ(engine::AssetCatalog::HoldCount("UI/Beep"), 2);
    record->Release();
    EXPECT_EQ(engine::AssetCatalog::HoldCount("UI/Beep"), 0);
    EXPECT_FALSE(record->IsLoaded());
    // A second Release has nothing left to give back, so the count stays at 0 and does not go
    // below it.
    record->Release();
    EXPECT_EQ(engine::AssetCatalog::HoldCount("UI/Beep"), 0);
}

TEST_F(AssetManagerTest, EmptyNamesLoadNothing) {
    // The coroutine returns before it makes a record, which is why there is neither an event nor
    // an error line.
    auto copy = Await(KAssetManager::InstantiateAsync(""));
    EXPECT_FALSE(copy);
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error), 0u);
}

TEST_F(AssetManagerTest, ATypedCopyWithoutThatComponentIsNoneButStaysInTheScene) {
    auto marker = Await(KAssetManager::InstantiateAsync<Marker>("UI/Box"));
    EXPECT_TRUE(marker);
    auto absent = Await(KAssetManager::InstantiateAsync<Absent>(eAssetType::BuiltinResources, "Prefabs/Box"));
    EXPECT_FALSE(absent);
    // The marker of the first copy and that of the copy without Absent make 2, which shows that
    // the second copy was not removed. The count is taken before the third copy is made.
    EXPECT_EQ(engine::FindObjectsOfType<Marker>().size(), 2u);
    auto self = Await(KAssetManager::InstantiateAsync<engine::SceneObject>("UI/Box"));
    ASSERT_TRUE(self);
    EXPECT_EQ(self->Name(), "Box");
}

TEST_F(AssetManagerTest, DeclaredOnlyTypesYieldNoneEverywhere) {
    // Both paths used below exist in the resource folders, so the empty results come from the
    // store type and not from a wrong name.
    for (auto type : {eAssetType::AssetPack, eAssetType::KBinary, eAssetType::RawBinary, eAssetType::Text,
                      eAssetType::Json, eAssetType::Xml}) {
        EXPECT_FALSE(KAssetManager::Load<engine::Template>(type, "Prefabs/Box"));
        EXPECT_FALSE(Await(KAssetManager::LoadAsync<engine::AudioClip>(type, "Sound/Etc/Beep")));
        EXPECT_FALSE(KAssetManager::Instantiate<Marker>(type, "Prefabs/Box"));
        EXPECT_FALSE(Await(KAssetManager::InstantiateAsync(type, "Prefabs/Box")));
        auto record = KAssetManager::GetAsset(type, "Prefabs/Box");
        EXPECT_FALSE(record->IsLoaded());
        EXPECT_EQ(record->GetLoadProgress(), 0.0f);
    }
    // Each of the six types tried one synchronous and one asynchronous copy, and none of those
    // twelve calls left an object behind.
    EXPECT_EQ(engine::FindObjectsOfType<Marker>().size(), 0u);
}

TEST_F(AssetManagerTest, ReleasingCachedRecordsGivesTheirHoldsBack) {
    // The result is dropped at once, so the hold counted below is kept by the cached record and
    // not by this test.
    Await(KAssetManager::LoadAsync<engine::AudioClip>("UI/Beep", true));
    Await(KAssetManager::InstantiateAsync("UI/Box", {}, engine::Quaternion::Identity(), nullptr, true));
    EXPECT_EQ(engine::AssetCatalog::HoldCount("UI/Beep"), 1);
    KAssetManager::ReleaseAsset("UI/Beep");
    EXPECT_EQ(engine::AssetCatalog::HoldCount("UI/Beep"), 0);
    EXPECT_EQ(KAssetManager::CachingAssets().count("UI/Beep"), 0u);
    // Releasing a name that was never cached must leave the other records in place; UI/Box is
    // still there for the next call.
    KAssetManager::ReleaseAsset("UI/Unknown");
    KAssetManager::ReleaseCachingAssets();
    EXPECT_EQ(engine::AssetCatalog::HoldCount("UI/Box"), 0);
    EXPECT_TRUE(KAssetManager::CachingAssets().empty());
}

TEST_F(AssetManagerTest, LocationsAndDownloads) {
    EXPECT_TRUE(K7v::KAsset::CatalogResourceExists("UI/Box"));
    EXPECT_FALSE(K7v::KAsset::CatalogResourceExists("UI/Unknown"));
    EXPECT_EQ(KAssetManager::GetDownloadPercent(), 0.0f);
    auto empty = KAssetManager::DownloadAllAssets({});
    // The coroutine returns without suspending, so the task is done before any tick.
    EXPECT_TRUE(empty.IsDone());
    EXPECT_EQ(KAssetManager::GetDownloadPercent(), 0.0f) << "an empty list starts nothing";
    auto download = KAssetManager::DownloadAllAssets({"UI/Box", "UI/Beep"});
    EXPECT_TRUE(download.IsDone());
    // Progress is a fraction, so a finished download reads 1 and not 100.
    EXPECT_EQ(KAssetManager::GetDownloadPercent(), 1.0f);
}

}  // namespace
