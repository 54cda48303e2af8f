// The resource registry, folder mounting and the loaders of each file kind.
#include "engine/assets/Resources.h"

#include <fstream>
#include <iterator>
#include <map>

#include "engine/assets/PngLoader.h"
#include "engine/audio/SoundRecipe.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessReset.h"
#include "engine/core/Texture.h"

namespace engine {

namespace {

// Maps paths to assets in one process-wide registry and loads them on demand. Mounting a folder
// stores just a loader for each file of a known kind; the first request runs it and the entry
// caches what it gave. A typed load then checks the cached asset's type and can wrap a texture in
// a sprite, which the entry keeps as well. Unloading empties those caches again where a loader can
// refill them and nobody outside holds the asset.
struct Entry {
    Resources::Loader Load;  // empty for assets added in code
    AnyAsset Cached;
    SpritePtr Sprite;  // the sprite view of a texture, made on first ask
};

// Paths relies on the map keeping its keys in order.
std::map<std::string, Entry>& Registry() {
    static std::map<std::string, Entry> s_entries;
    return s_entries;
}

// A file that cannot be opened gives an empty vector rather than an error.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Picks the loader by extension, ignoring case, and returns an empty function for other kinds,
// which AddFolder skips. The lambdas hold copies of the path and name because they run long after
// this call.
Resources::Loader LoaderFor(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string name = file.stem().string();
    if (ext == ".png")
        return [file] {
            std::string error;
            TexturePtr texture = OpenPng(file, &error);
            if (!texture) Log::Error("Resources: cannot read " + file.string() + ": " + error);
            return AnyAsset::From(texture);
        };
    if (ext == ".sound")
        return [file, name] {
            const std::vector<uint8_t> bytes = ReadBytes(file);
            std::string error;
            auto clip = SoundRecipe::Synthesize(std::string(bytes.begin(), bytes.end()), name, &error);
            if (!clip) Log::Error("Resources: sound recipe " + file.string() + ", " + error);
            return AnyAsset::From(clip);
        };
    if (ext == ".txt" || ext == ".json" || ext == ".xml" || ext == ".bytes" || ext == ".csv")
        return [file, name] {
            auto text = std::make_shared<TextAsset>();
            text->Name = name;
            text->Bytes = ReadBytes(file);
            return AnyAsset::From(text);
        };
    return {};
}

AnyAsset Materialise(Entry& entry) {
    // A failed load leaves Cached empty, so the next request runs the loader again.
    if (!entry.Cached && entry.Load) entry.Cached = entry.Load();
    return entry.Cached;
}

}  // namespace

void Resources::Add(const std::string& path, AnyAsset asset) {
    // Replaces the whole entry, so a loader, cached asset or sprite view left from an earlier one
    // goes too.
    Registry()[path] = Entry{{}, std::move(asset), {}};
}

void Resources::AddLoader(const std::string& path, Loader loader) {
    Registry()[path] = Entry{std::move(loader), {}, {}};
}

size_t Resources::AddFolder(const std::filesystem::path& folder, const std::string& prefix) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        Log::Warning("Resources: no folder " + folder.string());
        return 0;
    }
    size_t added = 0;
    // Advancing with increment(ec) reports a failure through `ec` instead of throwing, and the
    // walk then ends with what it has added so far.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        Loader loader = LoaderFor(it->path());
        if (!loader) continue;
        std::filesystem::path rel = std::filesystem::relative(it->path(), folder, ec);
        // With the prefix "Sound/", the file Etc/Start.sound becomes "Sound/Etc/Start";
        // generic_string gives forward slashes on every platform. Files that differ only in
        // extension share one path, and the one visited later replaces the other.
        rel.replace_extension();
        AddLoader(prefix + rel.generic_string(), std::move(loader));
        ++added;
    }
    return added;
}

bool Resources::Exists(const std::string& path) {
    return Registry().count(path) != 0;
}

std::vector<std::string> Resources::Paths(const std::string& prefix) {
    std::vector<std::string> out;
    // Keys with a common prefix lie next to each other in the ordered map, so the scan starts at
    // the first candidate and stops at the first mismatch.
    for (auto it = Registry().lower_bound(prefix);
         it != Registry().end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
        out.push_back(it->first);
    return out;
}

AnyAsset Resources::LoadAny(const std::string& path) {
    auto it = Registry().find(path);
    return it == Registry().end() ? AnyAsset{} : Materialise(it->second);
}

AnyAsset Resources::Load(const std::string& path, std::type_index type) {
    auto it = Registry().find(path);
    if (it == Registry().end()) return {};
    AnyAsset asset = Materialise(it->second);
    // The match is exact: a base class of the stored type does not count.
    if (asset.Type() == type) return asset;
    if (type == std::type_index(typeid(Sprite)) && asset.Is<Texture>()) {
        // Made once and kept, so repeated requests share one Sprite until the entry is unloaded or
        // replaced.
        if (!it->second.Sprite)
            it->second.Sprite = Sprite::FromTexture(asset.As<Texture>(), asset.As<Texture>()->Name());
        return AnyAsset::From(it->second.Sprite);
    }
    return {};
}

// The path is taken by value because the coroutine resumes after the caller's argument may be
// gone. The lookup comes after the wait and so sees the registry as it is then.
Task<AnyAsset> Resources::LoadAnyAsync(std::string path) {
    co_await NextFrame{};
    co_return LoadAny(path);
}

size_t Resources::UnloadUnusedAssets() {
    size_t dropped = 0;
    for (auto& [path, entry] : Registry()) {
        // An asset added in code has no loader to bring it back, so it is kept.
        if (!entry.Load || !entry.Cached) continue;
        // The sprite view holds the texture once; anything beyond the registry's own holds is a user.
        const long own = 1 + (entry.Sprite ? 1 : 0);
        // With a sprite view `own` is 2, so a texture count of 2 means no outside user and 3 means
        // one. Someone holding only the sprite leaves the texture count at 2, which is why the
        // sprite's own count is checked as well.
        if (entry.Cached.UseCount() > own || (entry.Sprite && entry.Sprite.use_count() > 1)) continue;
        entry.Cached = {};
        entry.Sprite.reset();
        ++dropped;
    }
    return dropped;
}

void Resources::Clear() {
    Registry().clear();
}

// Folders are mounted and assets added by each run for itself.
static const bool s_resetRegistered = ProcessReset::Register("engine::Resources", &Resources::Clear);

}  // namespace engine
