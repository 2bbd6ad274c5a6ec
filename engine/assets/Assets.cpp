/*
 * Indexes a content pack on disk and loads its assets and scenes by name. openPack() scans the
 * folders once into lookup tables; later calls search those tables and open a file only when its
 * content is needed. load() and loadResource() go through decode(), which picks a decoder by type,
 * and keep the result in a shared cache until close(). loadAsync() and the scene calls read during
 * the call itself and hand back a request that is done on a later frame or once the world has
 * reached the scene. Asset and resource names ignore ASCII case, while bundle and scene names do
 * not.
 */
#include "engine/assets/Assets.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// Changes ASCII letters only, whatever the locale, so the other bytes of UTF-8 names pass through
// untouched. Table keys and the names asked for both go through here, which is what makes them
// match.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Gives nullopt when the file cannot be opened or reading breaks. An empty file gives an empty
// string: inserting nothing sets the fail bit on ss, while only the state of in is tested.
std::optional<std::string> readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

// The result keeps its dot and is in lower case, as the types register it: "ui/Icon.PNG" gives
// ".png". A dot in a folder name does not count, so "v1.2/readme" gives an empty string, its last
// dot at 2 lying before the slash at 4.
std::string extensionOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return lower(path.substr(dot));
}

// Only the last extension goes and the case is kept: "ui/Icon.big.png" gives "Icon.big".
std::string stemOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

// A bundle name from the manifest must stay inside bundles/.
bool safeRelative(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    fs::path p(name);
    // Parts are compared whole, so "ui..old" passes while "ui/../old" is refused. Forward slashes
    // within the name are allowed, so a bundle may lie in a subfolder.
    for (auto& part : p)
        if (part == ".." || part == ".") return false;
    return true;
}

// The constructor runs from inside instance(), so it must keep to static functions: calling
// instance() here would enter the initialization of the same static again. The lambdas may call
// it, because they run later.
struct BuiltInTypes {
    BuiltInTypes() {
        Assets::registerType(typeid(TextAsset), {".txt", ".bytes", ".csv", ".json", ".xml", ".asset"},
                             [](const std::string& bytes, const std::string&, std::string&) -> std::shared_ptr<Asset> {
                                 auto t = std::make_shared<TextAsset>();
                                 t->text = bytes;
                                 return t;
                             });
        Assets::registerType(typeid(JsonAsset), {".json", ".asset"},
                             [](const std::string& bytes, const std::string& origin, std::string& err) -> std::shared_ptr<Asset> {
                                 auto a = std::make_shared<JsonAsset>();
                                 // With exceptions turned off, a parse error comes back as a
                                 // discarded value instead of being thrown.
                                 a->json = json::parse(bytes, nullptr, false);
                                 if (a->json.is_discarded()) {
                                     err = origin + ": not valid JSON";
                                     return nullptr;
                                 }
                                 if (!detail::nestingWithin(a->json, kMaxContentDepth)) {
                                     err = origin + ": values are nested too deep";
                                     return nullptr;
                                 }
                                 return a;
                             });
        Assets::registerType(typeid(PrefabAsset), {".prefab"},
                             [](const std::string& bytes, const std::string& origin, std::string& err) -> std::shared_ptr<Asset> {
                                 auto a = std::make_shared<PrefabAsset>();
                                 if (!parseSceneJson(bytes, origin, a->root, err, true)) return nullptr;
                                 return a;
                             });
        // Fields that hold assets read {"bundle", "path"} or {"resource"}.
        auto fieldLoader = [](std::type_index type) {
            // The type is captured by value because the loader outlives this constructor. A
            // reference that holds both forms is read as a resource, and its bundle and path are
            // not looked at.
            return [type](const json& ref, std::string& err) -> std::shared_ptr<Asset> {
                if (!ref.is_object()) {
                    err = "an asset reference is {\"bundle\": ..., \"path\": ...} or {\"resource\": ...}";
                    return nullptr;
                }
                if (ref.contains("resource") && ref["resource"].is_string())
                    return Assets::instance().loadResource(type, ref["resource"].get<std::string>(), &err);
                if (ref.contains("bundle") && ref["bundle"].is_string() && ref.contains("path") && ref["path"].is_string())
                    return Assets::instance().load(type, ref["bundle"].get<std::string>(), ref["path"].get<std::string>(), &err);
                err = "an asset reference is {\"bundle\": ..., \"path\": ...} or {\"resource\": ...}";
                return nullptr;
            };
        };
        AssetLoaders::add(typeid(TextAsset), fieldLoader(typeid(TextAsset)));
        AssetLoaders::add(typeid(JsonAsset), fieldLoader(typeid(JsonAsset)));
        AssetLoaders::add(typeid(PrefabAsset), fieldLoader(typeid(PrefabAsset)));
        // Asset itself is not registered as a type above, so registerType() adds no loader for it.
        // A field of this type gets whatever decode() picks from the file's extension.
        AssetLoaders::add(typeid(Asset), fieldLoader(typeid(Asset)));
    }
};
}  // namespace

// Built on first use, so a type can be registered from another file's initializer before the rest
// of this one is set up.
std::unordered_map<std::type_index, Assets::TypeEntry>& Assets::types() {
    static std::unordered_map<std::type_index, TypeEntry> t;
    return t;
}

// The null byte decoder has an effect: decode() passes over such types when it picks one by
// extension for a plain Asset, so they are reached by asking for the type itself.
void Assets::registerFileType(std::type_index type, std::vector<std::string> extensions, AssetFileDecoder decoder) {
    registerType(type, std::move(extensions), nullptr);
    types()[type].fileDecoder = std::move(decoder);
}

// Registering a type again replaces its extensions and decoder, but a field loader that is already
// there is kept.
void Assets::registerType(std::type_index type, std::vector<std::string> extensions, AssetDecoder decoder) {
    auto& t = types()[type];
    t.extensions = std::move(extensions);
    t.decoder = std::move(decoder);
    // Fields of this type load through the pack as well.
    if (!AssetLoaders::find(type)) {
        AssetLoaders::add(type, [type](const json& ref, std::string& err) -> std::shared_ptr<Asset> {
            if (ref.is_object() && ref.contains("resource") && ref["resource"].is_string())
                return Assets::instance().loadResource(type, ref["resource"].get<std::string>(), &err);
            if (ref.is_object() && ref.contains("bundle") && ref["bundle"].is_string() && ref.contains("path") &&
                ref["path"].is_string())
                return Assets::instance().load(type, ref["bundle"].get<std::string>(), ref["path"].get<std::string>(), &err);
            err = "an asset reference is {\"bundle\": ..., \"path\": ...} or {\"resource\": ...}";
            return nullptr;
        });
    }
}

// The built-in types are registered before the first caller gets the instance; decode() relies on
// this when it falls back to TextAsset.
Assets& Assets::instance() {
    static BuiltInTypes builtIns;
    static Assets a;
    return a;
}

// manifestName_ is left alone, because openPack() calls this first and needs the name afterwards.
// Assets that callers still hold live on through their shared pointers; only the cache lets go of
// them.
void Assets::close() {
    root_.clear();
    settings_ = json();
    bundles_.clear();
    resources_.clear();
    builtInSceneFiles_.clear();
    builtInScenes_.clear();
    cache_.clear();
}

// The pack that was open is closed before anything is checked, so a failed call leaves none open.
// A missing folder, a malformed pack.json or a malformed manifest makes it fail, while a single
// bad bundle entry is logged and left out.
bool Assets::openPack(const std::string& dir, std::string& error) {
    close();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error = "content pack \"" + dir + "\" is not a folder";
        return false;
    }
    // Made absolute so that later reads do not depend on the working directory.
    root_ = fs::absolute(dir, ec).lexically_normal().string();

    // A pack.json that cannot be read counts as absent and gives empty settings. One that is read
    // but malformed ends the opening, and close() undoes what was set so far.
    if (auto text = readFile(root_ + "/pack.json")) {
        settings_ = json::parse(*text, nullptr, false);
        if (settings_.is_discarded() || !settings_.is_object() || !detail::nestingWithin(settings_, kMaxContentDepth)) {
            error = root_ + "/pack.json: not a JSON object, or nested too deep";
            close();
            return false;
        }
    } else {
        settings_ = json::object();
    }

    // The engine's own scene list.
    if (auto it = settings_.find("scenes"); it != settings_.end() && it->is_array())
        for (auto& s : *it)
            if (s.is_string()) builtInScenes_.push_back(s.get<std::string>());
    // Looks only directly in the folder, not below it, and keys each scene by its file name
    // without extension: "scenes/Main.scene" is loaded as "Main".
    if (fs::is_directory(root_ + "/scenes", ec))
        for (auto& e : fs::directory_iterator(root_ + "/scenes", ec))
            if (e.is_regular_file() && e.path().extension() == ".scene")
                builtInSceneFiles_[e.path().stem().string()] = e.path().string();

    // Built-in resources.
    const std::string resDir = root_ + "/resources";
    if (fs::is_directory(resDir, ec))
        for (auto& e : fs::recursive_directory_iterator(resDir, ec)) {
            if (!e.is_regular_file()) continue;
            std::string rel = fs::relative(e.path(), resDir, ec).generic_string();
            if (rel.ends_with(".meta")) continue;
            size_t dot = rel.find_last_of('.');
            size_t slash = rel.find_last_of('/');
            // Resources are asked for without extension, so "UI/Icon.png" is stored as "ui/icon".
            // The slash test leaves "v1.2/readme" whole, since its dot belongs to the folder.
            std::string key = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? rel.substr(0, dot) : rel;
            // emplace keeps the entry that is already there, so of "icon.png" and "icon.txt" the
            // one the scan meets first is the resource "icon".
            resources_.emplace(lower(key), e.path().string());
        }

    // The manifest and the bundles it lists.
    const std::string bundleDir = root_ + "/bundles";
    // Without a readable manifest the pack still opens, with no bundles: folders that no manifest
    // lists are never scanned.
    if (auto text = readFile(bundleDir + "/" + manifestName_)) {
        json m = json::parse(*text, nullptr, false);
        if (m.is_discarded() || !m.is_object() || !m.contains("bundles") || !m["bundles"].is_array() ||
            !detail::nestingWithin(m, kMaxContentDepth)) {
            error = bundleDir + "/" + manifestName_ + ": expected {\"bundles\": [...]}";
            close();
            return false;
        }
        for (auto& b : m["bundles"]) {
            if (!b.is_string() || !safeRelative(b.get<std::string>())) {
                logError(bundleDir, "/", manifestName_, ": bad bundle name ", b.dump());
                continue;
            }
            std::string name = b.get<std::string>();
            BundleIndex idx;
            idx.dir = bundleDir + "/" + name;
            if (!fs::is_directory(idx.dir, ec)) {
                logError("Bundle \"", name, "\" is listed in the manifest but has no folder");
                continue;
            }
            for (auto& e : fs::recursive_directory_iterator(idx.dir, ec)) {
                if (!e.is_regular_file()) continue;
                std::string rel = fs::relative(e.path(), idx.dir, ec).generic_string();
                if (rel.ends_with(".meta")) continue;
                // A scene file is entered twice: here by bare name for loadSceneFromBundle(), and
                // below by path like the other files.
                if (e.path().extension() == ".scene") idx.scenes[e.path().stem().string()] = e.path().string();
                // assets and paths must be filled together under the same key. The first leads to
                // the file on disk; the second keeps the spelling that assetPaths() returns and
                // loaded assets carry.
                idx.assets[lower(rel)] = e.path().string();
                idx.paths[lower(rel)] = rel;
            }
            bundles_[name] = std::move(idx);
        }
    } else {
        logWarning("Content pack \"", root_, "\" has no bundle manifest \"", manifestName_, "\"");
    }
    logInfo("Content pack ", root_, ": ", bundles_.size(), " bundles, ", resources_.size(), " resources, ",
            builtInSceneFiles_.size(), " built-in scenes");
    return true;
}

bool Assets::hasBundle(const std::string& bundle) const { return bundles_.count(bundle) != 0; }

std::vector<std::string> Assets::bundleNames() const {
    std::vector<std::string> out;
    for (auto& [n, b] : bundles_) out.push_back(n);
    return out;
}

bool Assets::hasAsset(const std::string& bundle, const std::string& path) const {
    auto it = bundles_.find(bundle);
    return it != bundles_.end() && it->second.assets.count(lower(path));
}

// Returns the paths as spelled on disk, sorted so that the order does not depend on the table. An
// unknown bundle gives an empty list.
std::vector<std::string> Assets::assetPaths(const std::string& bundle) const {
    std::vector<std::string> out;
    auto it = bundles_.find(bundle);
    if (it == bundles_.end()) return out;
    for (auto& [k, p] : it->second.paths) out.push_back(p);
    std::sort(out.begin(), out.end());
    return out;
}

// Makes a request that is finished but not yet seen as done: created in frame 41, it reports done
// from frame 42. An empty error means success.
AssetRequestPtr Assets::doneNextFrame(std::string error) {
    auto r = std::make_shared<AssetRequest>();
    r->readyFrame = Time::clock().frameCount + 1;
    r->error = std::move(error);
    return r;
}

// Loads nothing, since openPack() has already read the manifest. It checks the name and answers
// through a request, so callers can wait on it as on the others.
AssetRequestPtr Assets::initializeManifest(const std::string& name) {
    if (name != manifestName_ || !isOpen()) {
        logError("Asset bundle manifest \"", name, "\" not found");
        return doneNextFrame("no manifest named \"" + name + "\"");
    }
    return doneNextFrame();
}

// Gives the file's bytes without decoding or caching them, so each call reads the disk again. The
// error text is written only on failure and may be left null.
std::optional<std::string> Assets::readBytes(const std::string& bundle, const std::string& path, std::string* error) const {
    auto b = bundles_.find(bundle);
    if (b == bundles_.end()) {
        if (error) *error = "no bundle named \"" + bundle + "\"";
        return std::nullopt;
    }
    auto a = b->second.assets.find(lower(path));
    if (a == b->second.assets.end()) {
        if (error) *error = "bundle \"" + bundle + "\" has no asset \"" + path + "\"";
        return std::nullopt;
    }
    auto bytes = readFile(a->second);
    if (!bytes && error) *error = "cannot read " + a->second;
    return bytes;
}

// Turns one file into an asset and labels it with its origin. Returns null with error filled in
// when the type is unknown, the file cannot be read, or the decoder throws or returns null; a
// decoder that gives no reason gets a general text.
std::shared_ptr<Asset> Assets::decode(std::type_index type, const std::string& file, const std::string& bundle,
                                      const std::string& path, std::string& error) {
    const std::string origin = bundle.empty() ? "resource " + path : bundle + ":" + path;
    auto& ts = types();
    const TypeEntry* entry = nullptr;
    if (type == std::type_index(typeid(Asset))) {
        // Any asset: the type is chosen by the file's extension.
        const std::string ext = extensionOf(file);
        // Text and JSON both claim extensions such as ".json", so they are left out of the search.
        // A ".prefab" file finds PrefabAsset here, while a ".json" file that no other type claims
        // falls through to text.
        for (auto& [t, e] : ts)
            if (t != std::type_index(typeid(TextAsset)) && t != std::type_index(typeid(JsonAsset)) && e.decoder &&
                std::find(e.extensions.begin(), e.extensions.end(), ext) != e.extensions.end()) {
                entry = &e;
                break;
            }
        if (!entry) entry = &ts.at(typeid(TextAsset));
    } else {
        auto it = ts.find(type);
        if (it == ts.end()) {
            error = origin + ": no decoder for the requested type";
            return nullptr;
        }
        entry = &it->second;
    }
    std::shared_ptr<Asset> a;
    try {
        // A file decoder wins over a byte decoder and does its own reading from the path it is
        // given.
        if (entry->fileDecoder) {
            a = entry->fileDecoder(file, origin, error);
        } else {
            auto bytes = readFile(file);
            if (!bytes) {
                error = origin + ": cannot read " + file;
                return nullptr;
            }
            a = entry->decoder(*bytes, origin, error);
        }
    } catch (const std::exception& e) {
        // A decoder that throws on odd bytes fails this load, not the frame.
        error = origin + ": " + e.what();
        return nullptr;
    }
    if (!a) {
        if (error.empty()) error = origin + ": cannot be decoded";
        return nullptr;
    }
    // Written after decoding, over whatever the decoder set. A decoder should therefore return a
    // new object for each call, as one shared between files would be relabelled by the latest
    // load.
    a->bundle = bundle;
    a->path = path;
    a->name = stemOf(path);
    return a;
}

// Returns the cached asset or decodes and caches it, so callers asking for the same type and path
// share one object, and a change made through one is seen by all. Failures are logged and not
// cached, so the next call tries again.
std::shared_ptr<Asset> Assets::load(std::type_index type, const std::string& bundle, const std::string& path,
                                    std::string* error) {
    std::string err;
    auto b = bundles_.find(bundle);
    if (b == bundles_.end()) {
        err = "no bundle named \"" + bundle + "\"";
    } else {
        auto a = b->second.assets.find(lower(path));
        if (a == b->second.assets.end()) {
            err = "bundle \"" + bundle + "\" has no asset \"" + path + "\"";
        } else {
            // The type is part of the key, so one file loaded as text and as JSON gives two
            // objects. The path is the table's lower-case key, so "UI/A.txt" and "ui/a.txt" share
            // one.
            const std::string key = std::string(type.name()) + "|" + bundle + "|" + a->first;
            if (auto c = cache_.find(key); c != cache_.end()) return c->second;
            auto asset = decode(type, a->second, bundle, b->second.paths[a->first], err);
            if (asset) {
                cache_[key] = asset;
                return asset;
            }
        }
    }
    logWarning("Asset load failed: ", err);
    if (error) *error = err;
    return nullptr;
}

// The asset is loaded before this returns, so a large file holds up the calling frame. Only the
// report is put off: r->asset is set at once, while isDone() waits for the next frame.
AssetRequestPtr Assets::loadAsync(std::type_index type, const std::string& bundle, const std::string& path) {
    std::string err;
    auto a = load(type, bundle, path, &err);
    auto r = doneNextFrame(a ? std::string() : err);
    r->asset = a;
    return r;
}

bool Assets::hasResource(const std::string& name) const { return resources_.count(lower(name)) != 0; }

std::shared_ptr<Asset> Assets::loadResource(std::type_index type, const std::string& name, std::string* error) {
    std::string err;
    auto it = resources_.find(lower(name));
    if (it == resources_.end()) {
        err = "no built-in resource named \"" + name + "\"";
    } else {
        // The empty place between the bars stands where load() puts the bundle name, which keeps
        // resources apart from bundle assets in the same cache.
        const std::string key = std::string(type.name()) + "||" + it->first;
        if (auto c = cache_.find(key); c != cache_.end()) return c->second;
        if (auto a = decode(type, it->second, "", name, err)) {
            cache_[key] = a;
            return a;
        }
    }
    logWarning("Resource load failed: ", err);
    if (error) *error = err;
    return nullptr;
}

// The name must match in case, unlike asset paths, because scenes are indexed without lower().
bool Assets::hasSceneInBundle(const std::string& bundle, const std::string& sceneName) const {
    auto b = bundles_.find(bundle);
    return b != bundles_.end() && b->second.scenes.count(sceneName);
}

// Reads and parses the scene at once but leaves the building to the world. Problems found here are
// logged and give a request that carries the error and is done next frame; the world is then not
// asked to change.
AssetRequestPtr Assets::sceneRequest(const std::string& file, const std::string& bundle, const std::string& sceneName) {
    World* world = World::current();
    auto text = readFile(file);
    std::string err;
    // Shared, because the callback that builds the scene needs the document after this function
    // has returned.
    auto doc = std::make_shared<json>();
    if (!text) err = "cannot read " + file;
    else if (!parseSceneJson(*text, (bundle.empty() ? "" : bundle + ":") + sceneName, *doc, err, false)) {
    }
    // Replaces an earlier read or parse error, so without a world this is the one reported.
    if (!world) err = "no world to load the scene into";
    if (!err.empty()) {
        logError("Scene \"", sceneName, "\" cannot be loaded: ", err);
        return doneNextFrame(err);
    }
    auto r = std::make_shared<AssetRequest>();
    // Switches isDone() from counting frames to comparing scene handles, so the handle must be set
    // along with it.
    r->waitsForScene = true;
    r->sceneHandle = world->newSceneHandle();
    SceneInfo info{r->sceneHandle, sceneName, bundle};
    std::string origin = bundle.empty() ? "scene " + sceneName : bundle + ":" + sceneName;
    // buildScene() returning 0 is reported to the world as success.
    world->requestSceneChange(info, [doc, origin](World& w, const SceneInfo&) { return buildScene(w, *doc, origin) == 0; });
    return r;
}

AssetRequestPtr Assets::loadScene(const std::string& sceneName) {
    // Searches the files found under scenes/, not the list of names in pack.json, so being listed
    // there is not enough.
    auto it = builtInSceneFiles_.find(sceneName);
    if (it == builtInSceneFiles_.end()) {
        logError("Scene \"", sceneName, "\" is not in the built-in scene list");
        return doneNextFrame("no built-in scene \"" + sceneName + "\"");
    }
    return sceneRequest(it->second, "", sceneName);
}

AssetRequestPtr Assets::loadSceneFromBundle(const std::string& bundle, const std::string& sceneName) {
    auto b = bundles_.find(bundle);
    if (b == bundles_.end()) {
        logError("Scene \"", sceneName, "\": no bundle named \"", bundle, "\"");
        return doneNextFrame("no bundle named \"" + bundle + "\"");
    }
    auto s = b->second.scenes.find(sceneName);
    if (s == b->second.scenes.end()) {
        logError("Bundle \"", bundle, "\" has no scene \"", sceneName, "\"");
        return doneNextFrame("bundle \"" + bundle + "\" has no scene \"" + sceneName + "\"");
    }
    return sceneRequest(s->second, bundle, sceneName);
}

// A scene request is done when the active scene has its handle or a higher one, so a request for
// handle 5 also ends if scene 6 is already active. With no world it counts as done, so that a
// waiting routine is not held for good. Done does not mean successful; callers look at error.
bool AssetRequest::isDone() const {
    if (waitsForScene) {
        World* w = World::current();
        return !w || w->activeScene().handle >= sceneHandle;
    }
    return Time::clock().frameCount >= readyFrame;
}

void AssetRequest::await_suspend(Routine::Handle h) const {
    // Poll: the request is done at a frame boundary.
    auto& p = h.promise();
    p.wait = RoutineWait::Until;
    // Holds a bare pointer to this request, so the request must stay alive until the waiting
    // routine resumes.
    p.predicate = [this] { return isDone(); };
}

}  // namespace eng
