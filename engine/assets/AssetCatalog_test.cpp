// The asset catalogue: addresses to locations, handles through load and release, failures,
// and downloads of dependencies.
#include "engine/assets/AssetCatalog.h"

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Texture.h"
#include "tests/support/World.h"

namespace {

// Runs the catalogue against three addresses: one with a registered resource, one given in code
// and one whose location holds nothing. Both registries are process-wide, so the fixture fills
// them before each test and empties them afterwards. Loads are started, inspected while pending
// and then completed by a world tick, whereas downloads are checked without a tick.
class CatalogTest : public ::testing::Test {
protected:
    CatalogTest() {
        text = std::make_shared<engine::TextAsset>();
        text->Name = "greeting";
        engine::Resources::Add("Data/greeting", text);
        engine::AssetCatalog::Add("greeting", "Data/greeting", {"fonts"});
        engine::AssetCatalog::AddAsset("fonts", engine::AnyAsset::From(std::make_shared<engine::TextAsset>()));
        // Add does not check the location, so this entry fails only when it is loaded.
        engine::AssetCatalog::Add("lost", "Data/nowhere");
    }
    ~CatalogTest() override {
        engine::AssetCatalog::Clear();
        engine::Resources::Clear();
    }

    yktest::World world;
    std::shared_ptr<engine::TextAsset> text;
};

TEST_F(CatalogTest, ALoadCompletesInTheNextFrameWithProgressAndResult) {
    auto handle = engine::AssetCatalog::LoadAssetAsync<engine::TextAsset>("greeting");
    EXPECT_TRUE(handle.IsValid());
    EXPECT_FALSE(handle.IsDone());
    EXPECT_EQ(handle.PercentComplete(), 0.0f);
    EXPECT_EQ(handle.Status(), engine::eAsyncStatus::None);
    // Taken while the load is pending, to show that a task handed out early is completed by the
    // later tick.
    auto task = handle.GetTask();
    world.Tick();
    ASSERT_TRUE(handle.IsDone());
    EXPECT_EQ(handle.PercentComplete(), 1.0f);
    EXPECT_EQ(handle.Status(), engine::eAsyncStatus::Succeeded);
    // Compares pointers, so the handle must give the very object that was registered and not an
    // equal copy.
    EXPECT_EQ(handle.Result<engine::TextAsset>(), text);
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Result().As<engine::TextAsset>(), text);
}

TEST_F(CatalogTest, FailuresFaultTheTaskWithTheReason) {
    struct Case {
        const char* address;
        const char* says;
    };
    // The two cases fail in different branches: "unknown" has no entry at all, while "lost" has an
    // entry but no resource at its location.
    for (const Case c : {Case{"unknown", "Invalid key"}, Case{"lost", "missing"}}) {
        auto handle = engine::AssetCatalog::LoadAssetAsync<engine::TextAsset>(c.address);
        auto task = handle.GetTask();
        world.Tick();
        EXPECT_TRUE(handle.IsDone());
        EXPECT_EQ(handle.Status(), engine::eAsyncStatus::Failed);
        EXPECT_NE(handle.Error().find(c.says), std::string::npos) << handle.Error();
        EXPECT_TRUE(task.IsFaulted());
        EXPECT_THROW(task.Result(), engine::AssetLoadError);
    }
    // The address and its resource both exist here, so only the type check can fail the load.
    auto wrongType = engine::AssetCatalog::LoadAssetAsync<engine::Texture>("greeting");
    world.Tick();
    EXPECT_EQ(wrongType.Status(), engine::eAsyncStatus::Failed);
    EXPECT_NE(wrongType.Error().find("not of the type"), std::string::npos);
}

TEST_F(CatalogTest, HandlesHoldTheirAddressUntilReleased) {
    auto a = engine::AssetCatalog::LoadAssetAsync<engine::TextAsset>("greeting");
    auto b = engine::AssetCatalog::LoadAssetAsync<engine::TextAsset>("greeting");
    world.Tick();
    // The count is per handle, even though both handles share one asset.
    EXPECT_EQ(engine::AssetCatalog::HoldCount("greeting"), 2);
    engine::AssetCatalog::Release(a);
    engine::AssetCatalog::Release(a);  // a second release changes nothing
    EXPECT_FALSE(a.IsValid());
    EXPECT_FALSE(a.Result());
    // Had the second release of `a` been counted, this would be 0 and `b` would have lost its
    // hold.
    EXPECT_EQ(engine::AssetCatalog::HoldCount("greeting"), 1);
    engine::AssetCatalog::Release(b);
    EXPECT_EQ(engine::AssetCatalog::HoldCount("greeting"), 0);
    engine::AssetHandle none;
    engine::AssetCatalog::Release(none);
    EXPECT_FALSE(none.IsValid());
    // Validity means not yet released, not successful: even a load bound to fail returns a valid
    // handle.
    EXPECT_TRUE(engine::AssetCatalog::LoadAssetAsync<engine::TextAsset>("unknown").IsValid());
}

TEST_F(CatalogTest, LocationsAndDownloadsAreLocalAndImmediate) {
    EXPECT_EQ(engine::AssetCatalog::Locations("greeting"), std::vector<std::string>{"Data/greeting"});
    EXPECT_TRUE(engine::AssetCatalog::Locations("unknown").empty());
    auto download = engine::AssetCatalog::DownloadDependenciesAsync({"greeting", "fonts"});
    EXPECT_TRUE(download.IsDone());
    EXPECT_EQ(download.PercentComplete(), 1.0f);
    EXPECT_EQ(download.Status(), engine::eAsyncStatus::Succeeded);
    // One unknown key fails the whole request, although "greeting" is known.
    auto bad = engine::AssetCatalog::DownloadDependenciesAsync({"greeting", "unknown"});
    EXPECT_EQ(bad.Status(), engine::eAsyncStatus::Failed);
    EXPECT_NE(bad.Error().find("unknown"), std::string::npos);
}

}  // namespace
