#pragma once
// Content packs, asset bundles and built-in resources.
//
// A pack is a folder:
//   pack.json            the engine's scene list ("scenes") and pack settings
//   bundles/Android      the manifest: {"bundles": ["cursors", "scenes/main/splash", ...]}
//   bundles/<bundle>/... the files of each bundle at their asset paths
//   resources/...        built-in resources, named by path without extension
//   scenes/<name>.scene  scenes of the engine's own scene list
// Every name that comes from a request (bundle, asset path, scene, resource)
// is a key looked up in the index made when the pack is opened; no request
// text ever becomes a file-system path.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/FieldTraits.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"

namespace eng {

// Raw text or bytes (".txt", ".json", ".bytes", ".csv" and resources).
struct TextAsset : Asset {
    std::string text;  // the bytes, as read
};

// A parsed JSON document (".asset" configuration files and ".json").
struct JsonAsset : Asset {
    nlohmann::json json;
};

// A request that completes over frames; routines wait on it with
// `co_await until([r] { return r->isDone(); })` or `co_await *r`.
class AssetRequest {
public:
    bool isDone() const;
    float progress() const { return isDone() ? 1.0f : 0.0f; }
    std::shared_ptr<Asset> asset;  // the loaded asset (asset requests)
    std::string error;             // why it failed (empty on success)
    bool failed() const { return !error.empty(); }

    // Engine side.
    int64_t readyFrame = 0;  // done from this frame on
    bool waitsForScene = false;
    int sceneHandle = 0;  // scene the request waits to become active

    bool await_ready() const { return isDone(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const {}
};
using AssetRequestPtr = std::shared_ptr<AssetRequest>;

// Decodes the bytes of one file into an asset of a registered type.
using AssetDecoder = std::function<std::shared_ptr<Asset>(const std::string& bytes, const std::string& origin,
                                                          std::string& error)>;
// Makes an asset that reads its file itself, later and in parts (streamed
// sound). `file` is the pack's own file for the asset, found in its index.
using AssetFileDecoder = std::function<std::shared_ptr<Asset>(const std::string& file, const std::string& origin,
                                                              std::string& error)>;

class Assets {
public:
    static Assets& instance();

    // Opens a content pack and builds its index. False with `error` set when
    // the folder or its manifest cannot be read.
    bool openPack(const std::string& dir, std::string& error);
    bool isOpen() const { return !root_.empty(); }
    const std::string& packDir() const { return root_; }
    const nlohmann::json& packSettings() const { return settings_; }
    void close();

    // --- types
    // Registers how files with these extensions (".png") decode into `type`.
    static void registerType(std::type_index type, std::vector<std::string> extensions, AssetDecoder decoder);
    // Registers a type whose assets are made from their file rather than its
    // bytes. Such a type is only loaded when asked for by name: loads of
    // "any asset" choose by extension among the byte decoders.
    static void registerFileType(std::type_index type, std::vector<std::string> extensions, AssetFileDecoder decoder);
    // Registers a configuration class read from JSON by its own fields.
    template <DescribedStruct T>
    static void registerConfig(std::vector<std::string> extensions = {".asset"}) {
        registerType(typeid(T), std::move(extensions),
                     [](const std::string& bytes, const std::string& origin, std::string& err) -> std::shared_ptr<Asset> {
                         nlohmann::json j = nlohmann::json::parse(bytes, nullptr, false);
                         if (j.is_discarded()) {
                             err = origin + ": not valid JSON";
                             return nullptr;
                         }
                         if (!detail::nestingWithin(j, kMaxContentDepth)) {
                             err = origin + ": values are nested too deep";
                             return nullptr;
                         }
                         auto a = std::make_shared<T>();
                         LoadContext ctx{origin, "", {}, {}};
                         if (!FieldTraits<T>::read(*a, j, ctx)) {
                             err = origin + ": " + ctx.error;
                             return nullptr;
                         }
                         return a;
                     });
    }

    // --- bundles
    const std::string& manifestName() const { return manifestName_; }
    bool hasBundle(const std::string& bundle) const;
    std::vector<std::string> bundleNames() const;
    bool hasAsset(const std::string& bundle, const std::string& path) const;
    // Asset paths of a bundle, as stored (for tools and tests).
    std::vector<std::string> assetPaths(const std::string& bundle) const;

    // "Initialises" the manifest: a request done at the next frame; a failed
    // request when the pack has no manifest of that name.
    AssetRequestPtr initializeManifest(const std::string& name);
    void setSourceFolder(std::string folder) { sourceFolder_ = std::move(folder); }
    const std::string& sourceFolder() const { return sourceFolder_; }

    // Loads an asset of type `type` now; null (with `error`) when the bundle
    // or asset is missing or the file cannot be decoded. Loads are cached.
    std::shared_ptr<Asset> load(std::type_index type, const std::string& bundle, const std::string& path,
                                std::string* error = nullptr);
    template <typename T>
    std::shared_ptr<T> load(const std::string& bundle, const std::string& path, std::string* error = nullptr) {
        return std::dynamic_pointer_cast<T>(load(typeid(T), bundle, path, error));
    }
    // The same, as a request done at the next frame.
    AssetRequestPtr loadAsync(std::type_index type, const std::string& bundle, const std::string& path);
    // The raw bytes of an asset (no decoding, no cache).
    std::optional<std::string> readBytes(const std::string& bundle, const std::string& path,
                                         std::string* error = nullptr) const;

    // --- built-in resources ("English", "Data/enigmas", "GlobalSettings")
    bool hasResource(const std::string& name) const;
    std::shared_ptr<Asset> loadResource(std::type_index type, const std::string& name, std::string* error = nullptr);
    template <typename T>
    std::shared_ptr<T> loadResource(const std::string& name, std::string* error = nullptr) {
        return std::dynamic_pointer_cast<T>(loadResource(typeid(T), name, error));
    }

    // --- scenes
    // Names of the engine's own scene list, in order.
    const std::vector<std::string>& builtInScenes() const { return builtInScenes_; }
    // Replaces the current scene at the end of this frame by a built-in scene
    // or by a scene of a bundle. The scene is read and checked now: a missing
    // or unreadable scene fails the request and the current scene stays.
    AssetRequestPtr loadScene(const std::string& sceneName);
    AssetRequestPtr loadSceneFromBundle(const std::string& bundle, const std::string& sceneName);
    bool hasSceneInBundle(const std::string& bundle, const std::string& sceneName) const;

    // Drops cached assets (they stay alive while someone holds them).
    void clearCache() { cache_.clear(); }

private:
    struct BundleIndex {
        std::string dir;                                      // folder of the bundle
        std::unordered_map<std::string, std::string> assets;  // lower-case asset path -> file
        std::unordered_map<std::string, std::string> paths;   // lower-case asset path -> path as stored
        std::unordered_map<std::string, std::string> scenes;  // scene name -> file
    };
    struct TypeEntry {
        std::vector<std::string> extensions;
        AssetDecoder decoder;
        AssetFileDecoder fileDecoder;  // set for types made from their file
    };
    static std::unordered_map<std::type_index, TypeEntry>& types();
    std::shared_ptr<Asset> decode(std::type_index type, const std::string& file, const std::string& bundle,
                                  const std::string& path, std::string& error);
    AssetRequestPtr sceneRequest(const std::string& file, const std::string& bundle, const std::string& sceneName);
    AssetRequestPtr doneNextFrame(std::string error = {});

    std::string root_;
    nlohmann::json settings_;
    std::string manifestName_ = "Android";
    std::string sourceFolder_;
    std::map<std::string, BundleIndex> bundles_;
    std::unordered_map<std::string, std::string> resources_;  // name without extension -> file
    std::unordered_map<std::string, std::string> builtInSceneFiles_;
    std::vector<std::string> builtInScenes_;
    std::unordered_map<std::string, std::shared_ptr<Asset>> cache_;
};

}  // namespace eng
