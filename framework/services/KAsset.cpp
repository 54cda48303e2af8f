// Asset records: progress, release, copies and downloads.
#include "framework/services/KAsset.h"

#include "engine/core/ProcessReset.h"
#include "framework/runtime/KEventHandler.h"
#include "framework/runtime/KEvents.h"

namespace K7v {

// Handles progress, copying, release and downloads for asset records. Progress and release work on
// the catalogue handles that loads leave in a record. Copies use either a template passed by the
// caller or the result of the last load, and both async overloads share one static coroutine that
// turns standard exceptions into a log line and a null result. The download handle is shared by
// all records, so a newer download takes over the reported progress.
engine::AssetHandle KAsset::_download_handler;
const bool KAsset::s_resetRegistered =
    engine::ProcessReset::Register("K7v::KAsset download", [] { _download_handler = engine::AssetHandle{}; });

void FireGameObjectAssetLoaded(const std::shared_ptr<const engine::Template>& loaded) {
    KEventHandler::ExecuteEvent(KEvents::OnGameObjectAssetLoaded, loaded);
}

float KAsset::GetLoadProgress() const {
    if (_assetType != eAssetType::CatalogAsset) return 0.0f;
    // Done is checked first, so a finished load reads exactly 1 whatever percentage the handle
    // gives.
    return _catalog_handle.IsDone() ? 1.0f : _catalog_handle.PercentComplete();
}

bool KAsset::IsLoadDone() const {
    return _assetType == eAssetType::CatalogAsset && _catalog_handle.IsDone();
}

void KAsset::Release() {
    if (_catalog_handle.IsValid()) engine::AssetCatalog::Release(_catalog_handle);
    // Each reload moves the previous valid handle here, so a record loaded three times releases
    // the current handle and two replaced ones. Clearing the list keeps a second call from
    // releasing them again.
    for (engine::AssetHandle& handle : _replaced_handles) engine::AssetCatalog::Release(handle);
    _replaced_handles.clear();
}

engine::SceneObject* KAsset::Instantiate(engine::Vector3 pos, engine::Quaternion rot, engine::SceneObject* parent) {
    if (!_implAsset) return nullptr;
    if (_assetType != eAssetType::BuiltinResources) return nullptr;
    auto tmpl = _implAsset.As<engine::Template>();
    // Something is loaded but it is not a template, a texture for instance. Direct callers get the
    // exception, while the async path catches and logs it.
    if (!tmpl) throw KInvalidCastException();
    return engine::Instantiate(*tmpl, parent, pos, rot);
}

engine::Task<engine::Ref<engine::SceneObject>> KAsset::InstantiateAsync(engine::Vector3 pos, engine::Quaternion rot,
                                                                        engine::SceneObject* parent) {
    return InstantiateAsyncOf(Self(), this, std::nullopt, pos, rot, engine::Ref<engine::SceneObject>(parent));
}

engine::Task<engine::Ref<engine::SceneObject>> KAsset::InstantiateAsync(std::shared_ptr<const engine::Template> loaded,
                                                                        engine::Vector3 pos, engine::Quaternion rot,
                                                                        engine::SceneObject* parent) {
    return InstantiateAsyncOf(Self(), this, std::move(loaded), pos, rot, engine::Ref<engine::SceneObject>(parent));
}

// The coroutine frame owns `keep`, so a shared record cannot vanish while `self` is in use.
// `loaded` has three states: nullopt means copy the last load's result, an empty pointer means the
// caller's own load gave nothing, and a set pointer is the template to copy.
engine::Task<engine::Ref<engine::SceneObject>> KAsset::InstantiateAsyncOf(
    std::shared_ptr<KAsset> keep, KAsset* self, std::optional<std::shared_ptr<const engine::Template>> loaded,
    engine::Vector3 pos, engine::Quaternion rot, engine::Ref<engine::SceneObject> parent) {
    (void)keep;
    try {
        switch (self->_assetType) {
            case eAssetType::CatalogAsset: {
                std::shared_ptr<const engine::Template> tmpl;
                if (loaded) {
                    tmpl = *loaded;
                    // Thrown to reach the handler below, which logs it with the asset's name.
                    if (!tmpl) throw std::runtime_error("The object to copy is missing.");
                } else {
                    engine::AnyAsset result = self->_catalog_handle.Result();
                    if (!result) throw std::runtime_error("The object to copy is missing.");
                    tmpl = result.As<engine::Template>();
                    // A result of another type ends quietly in null, unlike a missing result,
                    // which is logged.
                    if (!tmpl) co_return nullptr;
                }
                co_return engine::Ref<engine::SceneObject>(engine::Instantiate(*tmpl, parent.Get(), pos, rot));
            }
            case eAssetType::BuiltinResources:
                if (loaded) {
                    if (!*loaded) co_return nullptr;
                    co_return engine::Ref<engine::SceneObject>(engine::Instantiate(**loaded, parent.Get(), pos, rot));
                }
                co_return engine::Ref<engine::SceneObject>(self->Instantiate(pos, rot, parent.Get()));
            default:
                co_return nullptr;
        }
    } catch (const std::exception& e) {
        KLogger::WriteError("[KAsset][{0}]{1}", self->_assetName, e.what());
    }
    co_return nullptr;
}

bool KAsset::CatalogResourceExists(const std::string& key) {
    return !engine::AssetCatalog::Locations(key).empty();
}

engine::Task<void> KAsset::DownloadAllAssets(std::vector<std::string> keys) {
    _download_handler = engine::AssetCatalog::DownloadDependenciesAsync(keys);
    // A later download may replace the static handle during the wait, so this call waits on its
    // own copy.
    engine::AssetHandle handle = _download_handler;
    if (!handle.IsDone()) co_await engine::WaitUntil{[handle] { return handle.IsDone(); }};
}

float KAsset::GetDownloadPercent() {
    if (!_download_handler.IsValid()) return 0.0f;
    return _download_handler.IsDone() ? 1.0f : _download_handler.PercentComplete();
}

}  // namespace K7v
