// The asset manager: loads of assets and copies of templates by name from the asset catalogue
// (the default store) or the built-in resource folders, through asset records that can be
// cached by name.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/services/KAsset.h"

namespace K7v {

class KAssetManager {
public:
    static eAssetType DefaultAssetType() { return s_defaultAssetType; }
    static void SetDefaultAssetType(eAssetType type) { s_defaultAssetType = type; }

    // With caching, a record already cached under the name is returned whatever its type.
    static KAssetPtr GetAsset(eAssetType asset_type, const std::string& assetName, bool caching = false);
    static KAssetPtr GetAsset(const std::string& assetName, bool caching = false) {
        return GetAsset(s_defaultAssetType, assetName, caching);
    }

    template <class T>
    static std::shared_ptr<T> Load(eAssetType asset_type, const std::string& assetName, bool caching = false) {
        return GetAsset(asset_type, assetName, caching)->template Load<T>();
    }
    template <class T>
    static std::shared_ptr<T> Load(const std::string& assetName, bool caching = false) {
        return Load<T>(s_defaultAssetType, assetName, caching);
    }
    template <class T>
    static engine::Task<std::shared_ptr<T>> LoadAsync(eAssetType asset_type, const std::string& assetName,
                                                      bool caching = false) {
        return GetAsset(asset_type, assetName, caching)->template LoadAsync<T>();
    }
    template <class T>
    static engine::Task<std::shared_ptr<T>> LoadAsync(const std::string& assetName, bool caching = false) {
        return LoadAsync<T>(s_defaultAssetType, assetName, caching);
    }

    // Releases the cached record of that name and forgets it; a name that is not cached is left
    // alone.
    static void ReleaseAsset(const std::string& assetName);
    static void ReleaseCachingAssets();
    static const std::map<std::string, KAssetPtr>& CachingAssets() { return CacheMap(); }

    // Synchronous copies; only the built-in resource folders load synchronously, so the
    // catalogue store raises KAssetException here.
    static engine::SceneObject* Instantiate(eAssetType asset_type, const std::string& assetName, engine::Vector3 pos,
                                            engine::Quaternion rot, engine::SceneObject* parent);
    template <class T>
    static T* Instantiate(eAssetType asset_type, const std::string& assetName, engine::Vector3 pos,
                          engine::Quaternion rot, engine::SceneObject* parent) {
        return Part<T>(Instantiate(asset_type, assetName, pos, rot, parent));
    }
    template <class T>
    static T* Instantiate(eAssetType asset_type, const std::string& assetName) {
        return Instantiate<T>(asset_type, assetName, engine::Vector3::Zero(), engine::Quaternion::Identity(), nullptr);
    }
    template <class T>
    static T* Instantiate(const std::string& assetName, engine::Vector3 pos, engine::Quaternion rot,
                          engine::SceneObject* parent) {
        return Instantiate<T>(s_defaultAssetType, assetName, pos, rot, parent);
    }
    template <class T>
    static T* Instantiate(const std::string& assetName) {
        return Instantiate<T>(s_defaultAssetType, assetName);
    }

    using ObjectTask = engine::Task<engine::Ref<engine::SceneObject>>;
    static ObjectTask InstantiateAsync(eAssetType asset_type, std::string assetName, engine::Vector3 pos,
                                       engine::Quaternion rot, engine::SceneObject* parent, bool caching = false);
    static ObjectTask InstantiateAsync(eAssetType asset_type, std::string assetName) {
        return InstantiateAsync(asset_type, std::move(assetName), engine::Vector3::Zero(),
                                engine::Quaternion::Identity(), nullptr, false);
    }
    static ObjectTask InstantiateAsync(std::string assetName, engine::Vector3 pos, engine::Quaternion rot,
                                       engine::SceneObject* parent, bool caching = false) {
        return InstantiateAsync(s_defaultAssetType, std::move(assetName), pos, rot, parent, caching);
    }
    static ObjectTask InstantiateAsync(std::string assetName) {
        return InstantiateAsync(s_defaultAssetType, std::move(assetName));
    }

    // T is engine::SceneObject for the copy itself, else a component looked for on its root;
    // the copy stays in the scene when the root has none.
    template <class T>
    static engine::Task<engine::Ref<T>> InstantiateAsync(eAssetType asset_type, std::string assetName,
                                                         engine::Vector3 pos, engine::Quaternion rot,
                                                         engine::SceneObject* parent, bool caching = false) {
        return PartOf<T>(InstantiateAsync(asset_type, std::move(assetName), pos, rot, parent, caching));
    }
    template <class T>
    static engine::Task<engine::Ref<T>> InstantiateAsync(eAssetType asset_type, std::string assetName) {
        return PartOf<T>(InstantiateAsync(asset_type, std::move(assetName)));
    }
    template <class T>
    static engine::Task<engine::Ref<T>> InstantiateAsync(std::string assetName, engine::Vector3 pos,
                                                         engine::Quaternion rot, engine::SceneObject* parent,
                                                         bool caching = false) {
        return PartOf<T>(InstantiateAsync(std::move(assetName), pos, rot, parent, caching));
    }
    template <class T>
    static engine::Task<engine::Ref<T>> InstantiateAsync(std::string assetName) {
        return PartOf<T>(InstantiateAsync(std::move(assetName)));
    }

    static engine::Task<void> DownloadAllAssets(std::vector<std::string> downloadAssetKeys);
    static float GetDownloadPercent() { return KAsset::GetDownloadPercent(); }

private:
    static std::map<std::string, KAssetPtr>& CacheMap();

    template <class T>
    static T* Part(engine::SceneObject* copy) {
        if (!copy) return nullptr;
        if constexpr (std::is_same_v<T, engine::SceneObject>)
            return copy;
        else
            return copy->GetComponent<T>();
    }
    template <class T>
    static engine::Task<engine::Ref<T>> PartOf(ObjectTask copying) {
        engine::Ref<engine::SceneObject> copy = co_await copying;
        co_return engine::Ref<T>(Part<T>(copy.Get()));
    }

    static inline eAssetType s_defaultAssetType = eAssetType::CatalogAsset;
    static const bool s_resetRegistered;  // puts the statics above back for a new run
};

}  // namespace K7v
