// The asset catalogue: assets found by an address that the catalogue resolves to a location in
// the resource folders (or to an asset given in code), loaded asynchronously through a handle
// that tells whether the load is done, how far it got and what it gave, and that is released
// when its user no longer needs the asset. Everything is local, so downloads of dependencies
// complete at once and loads complete in the next frame.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/async/Task.h"

namespace engine {

enum class eAsyncStatus : int32_t { None = 0, Succeeded = 1, Failed = 2 };

// The fault of a failed catalogue operation, as awaiting its task raises it.
class AssetLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AssetHandle {
public:
    struct State;

    AssetHandle() = default;
    explicit AssetHandle(std::shared_ptr<State> state) : _state(std::move(state)) {}

    // False for a default handle and once released.
    bool IsValid() const;
    bool IsDone() const;
    float PercentComplete() const;
    eAsyncStatus Status() const;
    const std::string& Address() const;
    // The loaded asset once done and succeeded; empty otherwise.
    AnyAsset Result() const;
    template <class T>
    std::shared_ptr<T> Result() const {
        return Result().As<T>();
    }
    const std::string& Error() const;
    // Completes with the result, or faults with AssetLoadError.
    Task<AnyAsset> GetTask() const;

    bool operator==(const AssetHandle& other) const { return _state == other._state; }

private:
    friend class AssetCatalog;
    std::shared_ptr<State> _state;
};

class AssetCatalog {
public:
    // `address` resolves to the resource-folder path `location`; `dependencies` are other
    // addresses a download of this one brings along.
    static void Add(const std::string& address, const std::string& location,
                    std::vector<std::string> dependencies = {});
    // `address` resolves to an asset made in code.
    static void AddAsset(const std::string& address, AnyAsset asset);
    static bool Contains(const std::string& address);
    // Where the key's asset lives: one location per known address, none for an unknown key.
    static std::vector<std::string> Locations(const std::string& key);

    // Starts a load of the asset at `address` as `type`. An unknown address or an asset of
    // another type fails the operation (in the next frame, like a success).
    static AssetHandle LoadAssetAsync(const std::string& address, std::type_index type);
    template <class T>
    static AssetHandle LoadAssetAsync(const std::string& address) {
        return LoadAssetAsync(address, std::type_index(typeid(std::remove_cv_t<T>)));
    }
    // Fetches what the keys and their dependencies need. Done at once: everything is local.
    static AssetHandle DownloadDependenciesAsync(const std::vector<std::string>& keys);

    // Gives the handle's hold on its asset back; the catalogue lets go of an address when no
    // handle holds it. Releasing twice, or a default handle, does nothing.
    static void Release(AssetHandle& handle);
    // Handles holding the asset of `address` now.
    static int32_t HoldCount(const std::string& address);
    static void Clear();
};

}  // namespace engine
