// The asset manager's cache, copies and downloads.
#include "framework/services/KAssetManager.h"

#include "engine/core/ProcessReset.h"

namespace K7v {

// The map is built on the first call, so code that runs during another file's static
// initialisation still finds it constructed.
std::map<std::string, KAssetPtr>& KAssetManager::CacheMap() {
    static std::map<std::string, KAssetPtr> s_cachingAssets;
    return s_cachingAssets;
}

// The constant's initialiser is what makes the registration run at program start. It stands in
// class scope, so the lambda can reach the private statics.
const bool KAssetManager::s_resetRegistered = engine::ProcessReset::Register("K7v::KAssetManager", [] {
    CacheMap().clear();
    s_defaultAssetType = eAssetType::CatalogAsset;
});

KAssetPtr KAssetManager::GetAsset(eAssetType asset_type, const std::string& assetName, bool caching) {
    if (caching) {
        auto it = CacheMap().find(assetName);
        if (it != CacheMap().end()) return it->second;
    }
    // A new record is not loaded here; loading is left to the caller. Without caching the map is
    // neither read nor written.
    auto record = std::make_shared<KAsset>(asset_type, assetName);
    if (caching) CacheMap()[assetName] = record;
    return record;
}

void KAssetManager::ReleaseAsset(const std::string& assetName) {
    auto it = CacheMap().find(assetName);
    if (it == CacheMap().end()) return;
    // The record is released before the entry goes, since other holders of the shared pointer may
    // keep the record itself alive.
    it->second->Release();
    CacheMap().erase(it);
}

void KAssetManager::ReleaseCachingAssets() {
    for (auto& [name, record] : CacheMap()) record->Release();
    CacheMap().clear();
    // The sweep comes last, when the cached records have already been released.
    engine::Resources::UnloadUnusedAssets();
}

engine::SceneObject* KAssetManager::Instantiate(eAssetType asset_type, const std::string& assetName,
                                                engine::Vector3 pos, engine::Quaternion rot,
                                                engine::SceneObject* parent) {
    if (assetName.empty()) return nullptr;
    // The record is this call's own: it is neither taken from the cache nor put there.
    KAssetPtr record = GetAsset(asset_type, assetName, false);
    if (!record->IsLoaded()) record->Load<engine::Template>();
    return record->Instantiate(pos, rot, parent);
}

// The name is taken by value because the coroutine may outlive the caller's string. The raw parent
// becomes a Ref before the first suspension.
KAssetManager::ObjectTask KAssetManager::InstantiateAsync(eAssetType asset_type, std::string assetName,
                                                          engine::Vector3 pos, engine::Quaternion rot,
                                                          engine::SceneObject* parent, bool caching) {
    if (assetName.empty()) co_return nullptr;
    engine::Ref<engine::SceneObject> parentRef(parent);
    KAssetPtr record = GetAsset(asset_type, assetName, caching);
    // A parent destroyed during the load leaves the copy at the root, as no parent would.
    if (record->IsLoaded()) co_return co_await record->InstantiateAsync(pos, rot, parentRef.Get());
    // The copy comes from what this request's own load gave: another request for the same
    // cached record may have started a load of its own meanwhile.
    std::shared_ptr<const engine::Template> loaded = co_await record->LoadAsync<engine::Template>();
    co_return co_await record->InstantiateAsync(std::move(loaded), pos, rot, parentRef.Get());
}

engine::Task<void> KAssetManager::DownloadAllAssets(std::vector<std::string> downloadAssetKeys) {
    // Returning before KAsset is reached leaves the download percentage as it was.
    if (downloadAssetKeys.empty()) co_return;
    co_await KAsset::DownloadAllAssets(std::move(downloadAssetKeys));
}

}  // namespace K7v
