// One asset request: which store it goes to (the asset catalogue or the built-in resource
// folders), the address or path, and what it loaded; with the stores' progress, release and
// download queries, and copies of loaded templates.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetCatalog.h"
#include "engine/assets/Resources.h"
#include "engine/async/Task.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "framework/utilities/KLogger.h"

namespace K7v {

enum class eAssetType : int32_t {
    CatalogAsset = 0,
    BuiltinResources = 1,
    AssetPack = 2,
    KBinary = 3,
    RawBinary = 4,
    Text = 5,
    Json = 6,
    Xml = 7,
    Max = 8,
};

// A synchronous load from the asset catalogue, which only loads asynchronously.
class KAssetException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A loaded object of another type than the one asked for.
class KInvalidCastException : public std::runtime_error {
public:
    KInvalidCastException() : std::runtime_error("Specified cast is not valid.") {}
};

// Fires "OnGameObjectAssetLoaded" with the loaded template (or none); handlers take a
// std::shared_ptr<const engine::Template>.
void FireGameObjectAssetLoaded(const std::shared_ptr<const engine::Template>& loaded);

class KAsset : public std::enable_shared_from_this<KAsset> {
public:
    KAsset(eAssetType asset_type, std::string asset_name) : _assetType(asset_type), _assetName(std::move(asset_name)) {}

    const std::string& AssetName() const { return _assetName; }
    eAssetType AssetType() const { return _assetType; }
    bool IsLoaded() const {
        if (_assetType == eAssetType::CatalogAsset) return _catalog_handle.IsValid() && _catalog_handle.IsDone();
        return static_cast<bool>(_implAsset);
    }

    // T is the asset's type: engine::AudioClip, engine::Texture, engine::Sprite,
    // engine::TextAsset, or engine::Template for scene-object templates.
    template <class T>
    std::shared_ptr<T> Load();
    template <class T>
    engine::Task<std::shared_ptr<T>> LoadAsync() {
        return LoadAsyncOf<T>(Self(), this);
    }

    float GetLoadProgress() const;
    bool IsLoadDone() const;
    void Release();

    engine::SceneObject* Instantiate(engine::Vector3 pos, engine::Quaternion rot, engine::SceneObject* parent);
    // A copy of what the record's last load gave.
    engine::Task<engine::Ref<engine::SceneObject>> InstantiateAsync(engine::Vector3 pos, engine::Quaternion rot,
                                                                    engine::SceneObject* parent);
    // A copy of `loaded`, the template one of the record's loads gave its caller: a record
    // shared by two requests may have a newer load under way, and each copies what it awaited.
    engine::Task<engine::Ref<engine::SceneObject>> InstantiateAsync(std::shared_ptr<const engine::Template> loaded,
                                                                    engine::Vector3 pos, engine::Quaternion rot,
                                                                    engine::SceneObject* parent);

    static bool CatalogResourceExists(const std::string& key);
    static engine::Task<void> DownloadAllAssets(std::vector<std::string> keys);
    static float GetDownloadPercent();

    // What the record holds, for its owners.
    const engine::AnyAsset& ImplAsset() const { return _implAsset; }
    const engine::AssetHandle& CatalogHandle() const { return _catalog_handle; }

private:
    template <class T>
    static constexpr bool IsTemplate = std::is_same_v<std::remove_cv_t<T>, engine::Template>;

    // Keeps the record alive across the wait when it is shared; a record on the caller's
    // stack must outlive the task itself.
    std::shared_ptr<KAsset> Self() { return weak_from_this().lock(); }

    template <class T>
    std::shared_ptr<T> FromResources(const engine::AnyAsset& loaded);
    template <class T>
    static engine::Task<std::shared_ptr<T>> LoadAsyncOf(std::shared_ptr<KAsset> keep, KAsset* self);
    // Copies `loaded` when given, else the last load's result.
    static engine::Task<engine::Ref<engine::SceneObject>> InstantiateAsyncOf(
        std::shared_ptr<KAsset> keep, KAsset* self, std::optional<std::shared_ptr<const engine::Template>> loaded,
        engine::Vector3 pos, engine::Quaternion rot, engine::Ref<engine::SceneObject> parent);

    eAssetType _assetType;
    std::string _assetName;
    engine::AnyAsset _implAsset;
    engine::AssetHandle _catalog_handle;
    // Earlier loads a newer one replaced; each holds its asset until the record is released.
    std::vector<engine::AssetHandle> _replaced_handles;
    static engine::AssetHandle _download_handler;
    static const bool s_resetRegistered;  // puts the statics above back for a new run
};

using KAssetPtr = std::shared_ptr<KAsset>;

template <class T>
std::shared_ptr<T> KAsset::FromResources(const engine::AnyAsset& loaded) {
    // The typed look-up also answers a texture asked for as a sprite.
    engine::AnyAsset typed = engine::Resources::Load(_assetName, std::type_index(typeid(std::remove_cv_t<T>)));
    if (!typed && loaded) throw KInvalidCastException();
    _implAsset = typed;
    return typed.As<T>();
}

template <class T>
std::shared_ptr<T> KAsset::Load() {
    std::shared_ptr<T> result;
    switch (_assetType) {
        case eAssetType::BuiltinResources:
            result = FromResources<T>(engine::Resources::LoadAny(_assetName));
            break;
        case eAssetType::CatalogAsset:
            throw KAssetException("[KAsset.Load] Not Available CatalogAsset");
        default:
            break;
    }
    if constexpr (IsTemplate<T>) FireGameObjectAssetLoaded(result);
    return result;
}

template <class T>
engine::Task<std::shared_ptr<T>> KAsset::LoadAsyncOf(std::shared_ptr<KAsset> keep, KAsset* self) {
    std::shared_ptr<T> result;
    switch (self->_assetType) {
        case eAssetType::CatalogAsset: {
            bool failed = false;
            std::string message;
            try {
                engine::AssetHandle handle =
                    engine::AssetCatalog::LoadAssetAsync<std::remove_cv_t<T>>(self->_assetName);
                if (self->_catalog_handle.IsValid()) self->_replaced_handles.push_back(self->_catalog_handle);
                self->_catalog_handle = handle;
                // This load's own result: a later load of the record may replace the handle
                // before this one completes.
                engine::AnyAsset loaded = co_await handle.GetTask();
                result = loaded.As<T>();
            } catch (const std::exception& e) {
                failed = true;
                message = e.what();
            }
            if (failed) {
                KLogger::WriteError("[KAsset][{0}]{1}", self->_assetName, message);
                co_return nullptr;
            }
            break;
        }
        case eAssetType::BuiltinResources: {
            engine::AnyAsset loaded = co_await engine::Resources::LoadAnyAsync(self->_assetName);
            result = self->FromResources<T>(loaded);
            break;
        }
        default:
            break;
    }
    if constexpr (IsTemplate<T>) FireGameObjectAssetLoaded(result);
    (void)keep;
    co_return result;
}

}  // namespace K7v
