// Catalogue entries, the load operations and their hold counts.
#include "engine/assets/AssetCatalog.h"

#include <map>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/ProcessReset.h"

namespace engine {

// Resolves addresses to assets and reports each load through a state object that the handle's
// copies share with the posted work. A load of a known address counts its hold at once, then posts
// a task that looks the address up again, takes the asset from the entry or from Resources, checks
// its type and settles status, result and awaiting task together. Releasing a handle gives its
// hold back, and the last release drops the entry's reference to the loaded asset. All entries sit
// in one process-wide map that is used here without a lock.
struct AssetHandle::State {
    std::string Address;
    bool Done = false;
    bool Released = false;
    bool Holds = false;  // counted in the address's hold count
    eAsyncStatus Status = eAsyncStatus::None;
    AnyAsset Result;
    std::string Error;
    TaskSource<AnyAsset> Source;
};

namespace {

struct CatalogEntry {
    std::string Location;  // empty for an asset given in code
    AnyAsset Given;
    std::vector<std::string> Dependencies;
    // Filled only by loads from a location; an asset given in code stays in Given and outlasts its
    // holds.
    AnyAsset Loaded;  // shared by every handle holding this address
    int32_t Holds = 0;
};

std::map<std::string, CatalogEntry>& Entries() {
    static std::map<std::string, CatalogEntry> s_entries;
    return s_entries;
}

// Settles an operation, with an empty result meaning failure. The state's fields are written
// before the task source is set, so code resumed by the source already finds them on the handle.
void Complete(AssetHandle::State& state, AnyAsset result, std::string error) {
    state.Done = true;
    if (result) {
        state.Status = eAsyncStatus::Succeeded;
        state.Result = result;
        state.Source.SetResult(std::move(result));
    } else {
        state.Status = eAsyncStatus::Failed;
        state.Error = std::move(error);
        // Reads state.Error because `error` has just been moved from.
        state.Source.SetException(std::make_exception_ptr(AssetLoadError(state.Error)));
    }
}

}  // namespace

bool AssetHandle::IsValid() const {
    return _state && !_state->Released;
}
bool AssetHandle::IsDone() const {
    return _state && _state->Done;
}
float AssetHandle::PercentComplete() const {
    return _state && _state->Done ? 1.0f : 0.0f;
}
eAsyncStatus AssetHandle::Status() const {
    return _state ? _state->Status : eAsyncStatus::None;
}
AnyAsset AssetHandle::Result() const {
    // A load released before it completes still stores its result in the state, so the IsValid
    // check is what keeps that result hidden.
    return IsValid() ? _state->Result : AnyAsset{};
}

const std::string& AssetHandle::Address() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string s_none;
    return _state ? _state->Address : s_none;
}

const std::string& AssetHandle::Error() const {
    static const std::string s_none;
    return _state ? _state->Error : s_none;
}

Task<AnyAsset> AssetHandle::GetTask() const {
    if (!_state) return Task<AnyAsset>::FromError(std::make_exception_ptr(AssetLoadError("The handle is not valid.")));
    return _state->Source.GetTask();
}

void AssetCatalog::Add(const std::string& address, const std::string& location, std::vector<std::string> dependencies) {
    // Adding a known address again reuses its entry and leaves Holds alone, so handles already out
    // still balance.
    CatalogEntry& e = Entries()[address];
    e.Location = location;
    e.Given = {};
    e.Dependencies = std::move(dependencies);
}

void AssetCatalog::AddAsset(const std::string& address, AnyAsset asset) {
    CatalogEntry& e = Entries()[address];
    e.Location.clear();
    e.Given = std::move(asset);
}

bool AssetCatalog::Contains(const std::string& address) {
    return Entries().count(address) != 0;
}

std::vector<std::string> AssetCatalog::Locations(const std::string& key) {
    auto it = Entries().find(key);
    if (it == Entries().end()) return {};
    // An empty location marks an asset given in code, and its key then stands for the location.
    return {it->second.Location.empty() ? key : it->second.Location};
}

AssetHandle AssetCatalog::LoadAssetAsync(const std::string& address, std::type_index type) {
    auto state = std::make_shared<AssetHandle::State>();
    state->Address = address;
    auto it = Entries().find(address);
    if (it != Entries().end()) {
        // The hold starts with the request, so a release before completion still balances.
        ++it->second.Holds;
        // Stays false for an unknown address, which tells Release that there is no count to lower.
        state->Holds = true;
    }
    // The lambda shares ownership of the state, so the load can finish after its handles are gone.
    // It keeps the address rather than an iterator, since Clear may empty the map before it runs.
    Engine::Current().Post([state, type] {
        auto found = Entries().find(state->Address);
        if (found == Entries().end()) {
            Complete(*state, {}, "Invalid key: no asset has the address '" + state->Address + "'.");
            return;
        }
        CatalogEntry& e = found->second;
        AnyAsset asset = e.Given ? e.Given : Resources::Load(e.Location, type);
        // This matters for given assets, which have not passed the type check in Resources::Load.
        // A Texture given in code and asked for as a Sprite fails here, while one at a location
        // gets a sprite view.
        if (asset && asset.Type() != type) asset = {};
        if (!asset) {
            const bool exists = e.Given || Resources::Exists(e.Location);
            Complete(*state, {},
                     exists
                         ? "The asset at '" + state->Address + "' is not of the type asked for."
                         : "The asset at '" + state->Address + "' is missing from its location '" + e.Location + "'.");
            return;
        }
        // A handle released early has already given its hold back, so storing the asset for it
        // could leave Loaded set with no release to come.
        if (!e.Given && !state->Released) e.Loaded = asset;
        Complete(*state, asset, {});
    });
    return AssetHandle(state);
}

AssetHandle AssetCatalog::DownloadDependenciesAsync(const std::vector<std::string>& keys) {
    auto state = std::make_shared<AssetHandle::State>();
    std::string missing;
    // Collects the unknown keys into one message, "a, b" for two of them. An empty key list leaves
    // it empty and so succeeds.
    for (const std::string& key : keys)
        if (!Contains(key)) missing += (missing.empty() ? "" : ", ") + key;
    if (missing.empty())
        Complete(*state, AnyAsset::From(std::make_shared<std::vector<std::string>>(keys)), {});
    else
        Complete(*state, {}, "Invalid key: nothing to download for " + missing + ".");
    return AssetHandle(state);
}

void AssetCatalog::Release(AssetHandle& handle) {
    if (!handle._state || handle._state->Released) return;
    AssetHandle::State& state = *handle._state;
    state.Released = true;
    state.Result = {};
    if (!state.Holds) return;
    state.Holds = false;
    auto it = Entries().find(state.Address);
    // The catalogue may have been cleared while the handle was out.
    if (it == Entries().end()) return;
    // The count can pass below zero when the address was cleared and added again under an old
    // handle: 0 becomes -1 and is set back to 0.
    if (--it->second.Holds <= 0) {
        it->second.Holds = 0;
        it->second.Loaded = {};
    }
}

int32_t AssetCatalog::HoldCount(const std::string& address) {
    auto it = Entries().find(address);
    return it == Entries().end() ? 0 : it->second.Holds;
}

void AssetCatalog::Clear() {
    Entries().clear();
}

// The variable exists so that its initialiser hands Clear to ProcessReset during static
// initialisation.
static const bool s_resetRegistered = ProcessReset::Register("engine::AssetCatalog", &AssetCatalog::Clear);

}  // namespace engine
