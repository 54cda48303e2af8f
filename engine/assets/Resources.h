// The built-in resource folders: assets found by a path without extension ("Sound/BGM/Main"),
// loadable synchronously or asynchronously. Entries are registered in code (templates, made
// assets) or mounted from folders on disk, where each file becomes the kind its extension says:
//   .png            texture, also loadable as a sprite of the whole texture
//   .sound          a sound recipe, synthesised into an audio clip on first load
//   .txt .json .xml .bytes .csv   text asset
// A loaded asset stays cached until UnloadUnusedAssets finds nobody else holding it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/async/Task.h"

namespace engine {

class Resources {
public:
    using Loader = std::function<AnyAsset()>;

    // An asset made in code; replaces what the path held.
    static void Add(const std::string& path, AnyAsset asset);
    template <class T>
    static void Add(const std::string& path, std::shared_ptr<T> asset) {
        Add(path, AnyAsset::From(std::move(asset)));
    }
    // An asset made on first load.
    static void AddLoader(const std::string& path, Loader loader);
    // Every file below `folder`, under `prefix` + its path relative to the folder without the
    // extension. Returns how many entries it added.
    static size_t AddFolder(const std::filesystem::path& folder, const std::string& prefix = {});
    static bool Exists(const std::string& path);
    // Every registered path that starts with `prefix`, in order.
    static std::vector<std::string> Paths(const std::string& prefix = {});

    // The asset at `path` as it was registered (a PNG reads as a texture), or empty.
    static AnyAsset LoadAny(const std::string& path);
    // The asset at `path` if it can be had as `type` (a PNG as a texture or a sprite), or empty.
    static AnyAsset Load(const std::string& path, std::type_index type);
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return Load(path, std::type_index(typeid(std::remove_cv_t<T>))).template As<T>();
    }

    // Complete on the main thread in a later frame.
    static Task<AnyAsset> LoadAnyAsync(std::string path);
    template <class T>
    static Task<std::shared_ptr<T>> LoadAsync(std::string path) {
        co_await NextFrame{};
        co_return Load<T>(path);
    }

    // Drops cached loads that nothing outside the folders holds any more.
    static size_t UnloadUnusedAssets();
    static void Clear();
};

}  // namespace engine
