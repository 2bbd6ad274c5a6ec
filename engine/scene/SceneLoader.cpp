/*
 * Turns scene and template JSON into object trees, and copies live trees. Each build has the same
 * order: create all objects and components without callbacks, then set the component fields, then
 * call finishBuild. References between objects depend on this, since a field may name an object
 * that comes later in the data. Bad content is logged and counted while the rest is still built;
 * parseSceneJson, by contrast, refuses a whole text that is malformed or nested too deeply.
 * Copying a live object uses a map from source ids to copies instead of looking up paths.
 */
#include "engine/scene/SceneLoader.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"

namespace eng {

using nlohmann::json;

namespace {

// Deeper trees are refused: building, starting and destroying an object tree
// recurse through it. Values in general are held to kMaxContentDepth.
constexpr int kMaxObjectDepth = 256;

// Without recursion: the deepest nesting of arrays and objects in `root` and the
// deepest nesting of scene objects through "children".
bool nestingWithinLimits(const json& root, bool isTemplate, std::string& why) {
    // An explicit stack of nodes still to visit, each with its depth. Roots count as 1, so level
    // 256 passes and level 257 is refused.
    std::vector<std::pair<const json*, int>> objects;
    if (isTemplate) {
        objects.push_back({&root, 1});
    } else if (auto it = root.find("objects"); it != root.end() && it->is_array()) {
        for (const json& o : *it) objects.push_back({&o, 1});
    }
    while (!objects.empty()) {
        auto [o, depth] = objects.back();
        objects.pop_back();
        if (depth > kMaxObjectDepth) {
            why = "objects are nested more than " + std::to_string(kMaxObjectDepth) + " levels deep";
            return false;
        }
        // Entries of the wrong type are passed over here; the build reports them with the path of
        // their parent.
        if (!o->is_object()) continue;
        if (auto ch = o->find("children"); ch != o->end() && ch->is_array())
            for (const json& c : *ch) objects.push_back({&c, depth + 1});
    }
    if (!detail::nestingWithin(root, kMaxContentDepth)) {
        why = "values are nested more than " + std::to_string(kMaxContentDepth) + " levels deep";
        return false;
    }
    return true;
}

// A component whose fields are still to be set. data points into the JSON being built from, which
// must stay alive and unchanged until bindFields is done.
struct PendingFields {
    Component* component;
    const json* data;
    std::string objectPath;
};

// State of one build. world and file are references, so both must outlive the builder. roots and
// pending are filled while creating and read by bindFields.
struct Builder {
    World& world;
    const std::string& file;
    std::vector<GameObject*> roots;
    std::vector<PendingFields> pending;
    int errors = 0;

    void report(const std::string& objectPath, const std::string& what) {
        ++errors;
        logError(file, ": object \"", objectPath, "\": ", what);
    }

    // Finds an object by path among the roots of this build, not in the whole world. "A/B/C" takes
    // a root named "A" and looks up "B/C" below it. When several roots share a name, the search
    // moves on to the next if the rest of the path isn't found; a path without a slash gives the
    // first match.
    GameObject* resolve(std::string_view path) const {
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        for (GameObject* r : roots) {
            if (r->name() != first) continue;
            if (slash == std::string_view::npos) return r;
            if (Transform* t = r->transform()->find(path.substr(slash + 1))) return t->gameObject();
        }
        return nullptr;
    }

    // Builds one object and, by recursion, its children. A bad member is reported and leaves the
    // default in place, so an object always comes back. Component fields are only queued here,
    // because their targets may not exist yet.
    GameObject* create(const json& o, Transform* parent, int depth = 1) {
        std::string name = "GameObject";
        bool badName = false;
        if (auto it = o.find("name"); it != o.end()) {
            if (it->is_string()) name = it->get<std::string>();
            else badName = true;
        }
        GameObject* go = world.createObjectForBuild(name, parent);
        const std::string path = go->path();
        // Reported only now because the path needs the object to be in its place in the tree.
        if (badName) report(path, "name must be a text, not " + detail::describeValue(o["name"]));
        // No resolver is given: the values read with this context are plain vectors and rotations,
        // and references wait for bindFields.
        LoadContext ctx{file, path, {}, {}};

        if (auto it = o.find("tag"); it != o.end()) {
            if (it->is_string()) go->setTag(it->get<std::string>());
            else report(path, "tag must be a text");
        }
        if (auto it = o.find("layer"); it != o.end()) {
            // A layer is a whole number from 0 to 31 or a name the world knows. 32, -1 and 2.5 are
            // all reported and the layer is left as it was.
            if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() < 32)
                go->setLayer(int(it->get<int64_t>()));
            else if (it->is_string() && world.layerFromName(it->get<std::string>()) >= 0)
                go->setLayer(world.layerFromName(it->get<std::string>()));
            else report(path, "unknown layer " + detail::describeValue(*it));
        }
        if (auto it = o.find("active"); it != o.end()) {
            if (it->is_boolean()) go->setActive(it->get<bool>());
            else report(path, "active must be true or false");
        }
        Transform* t = go->transform();
        if (auto it = o.find("position"); it != o.end()) {
            Vec3 p;
            if (FieldTraits<Vec3>::read(p, *it, ctx)) t->setLocalPosition(p);
            else report(path, "position: " + ctx.error);
        }
        if (auto it = o.find("rotation"); it != o.end()) {
            Quat q;
            if (FieldTraits<Quat>::read(q, *it, ctx)) t->setLocalRotation(q);
            else report(path, "rotation: " + ctx.error);
        }
        if (auto it = o.find("scale"); it != o.end()) {
            // Starts at one in each axis, where position starts from the default vector.
            Vec3 s{1, 1, 1};
            if (FieldTraits<Vec3>::read(s, *it, ctx)) t->setLocalScale(s);
            else report(path, "scale: " + ctx.error);
        }

        if (auto it = o.find("components"); it != o.end()) {
            if (!it->is_array()) {
                report(path, "components must be a list");
            } else {
                for (const json& c : *it) {
                    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                        report(path, "a component needs a \"type\"");
                        continue;
                    }
                    std::string type = c["type"].get<std::string>();
                    const ClassInfo* info = Registry::instance().find(type);
                    // The registrar leaves the factory empty for a class that is abstract or has
                    // no default constructor, so such a class is reported like one that isn't
                    // registered.
                    if (!info || !info->factory) {
                        report(path, "unknown component class \"" + type + "\"");
                        continue;
                    }
                    std::unique_ptr<Component> comp;
                    // The constructor is the component's own code; if it throws, only this
                    // component is lost.
                    try {
                        comp = info->factory();
                    } catch (const std::exception& e) {
                        report(path, type + " cannot be made: " + e.what());
                        continue;
                    }
                    // Applied before attaching, so addComponent already sees the final state.
                    if (auto en = c.find("enabled"); en != c.end()) {
                        if (en->is_boolean()) comp->setEnabled(en->get<bool>());
                        else report(path, type + ".enabled must be true or false");
                    }
                    // Ownership moves to the object. The raw pointer is kept for bindFields.
                    Component* raw = go->addComponent(std::move(comp));
                    pending.push_back({raw, &c, path});
                }
            }
        }
        if (auto it = o.find("children"); it != o.end()) {
            if (!it->is_array()) report(path, "children must be a list");
            else if (depth >= kMaxObjectDepth && !it->empty())
                report(path, "objects are nested more than " + std::to_string(kMaxObjectDepth) +
                                 " levels deep; the children below are left out");
            else
                for (const json& ch : *it) {
                    if (ch.is_object()) create(ch, t, depth + 1);
                    else report(path, "a child must be an object");
                }
        }
        static const char* const known[] = {"name",  "tag",        "layer",    "active", "position",
                                            "rotation", "scale", "components", "children"};
        // Catches misspelt members: "postion" would otherwise be ignored silently. The object is
        // kept. A new member read above must be added to the list too.
        for (auto it = o.begin(); it != o.end(); ++it)
            if (std::find(std::begin(known), std::end(known), it.key()) == std::end(known))
                report(path, "unknown object member \"" + it.key() + "\"");
        return go;
    }

    // Sets the queued fields once the whole tree exists and roots is filled; run earlier, resolve
    // would find nothing. nlohmann::json keeps object members sorted by key, so a component's
    // fields are set in key order, not in the order of the file.
    void bindFields() {
        for (auto& p : pending) {
            const ClassInfo* info = p.component->classInfo();
            LoadContext ctx{file, p.objectPath, {}, [this](std::string_view path) { return resolve(path); }};
            for (auto it = p.data->begin(); it != p.data->end(); ++it) {
                const std::string& key = it.key();
                // create has already used these two, so a registered field with either name can't
                // be set from a scene.
                if (key == "type" || key == "enabled") continue;
                const FieldInfo* f = info->findField(key);
                if (!f) {
                    report(p.objectPath, info->name + ": unknown field \"" + key + "\"");
                    continue;
                }
                // The context is shared by all fields of the component, so an old message must not
                // carry over to the next failure.
                ctx.error.clear();
                bool ok = false;
                try {
                    ok = f->read(*p.component, it.value(), ctx);
                } catch (const std::exception& e) {
                    // A reader of the game's own types or an asset it loads
                    // may throw on odd content: one bad field, not a dead frame.
                    ctx.error = e.what();
                }
                if (!ok) report(p.objectPath, info->name + "." + key + ": " + ctx.error);
            }
        }
    }
};

}  // namespace

// Parses and checks a text before anything is built. On false, error holds the reason and out must
// not be used. A template is itself one object, so only a scene needs the "objects" list.
bool parseSceneJson(std::string_view text, const std::string& file, json& out, std::string& error, bool isTemplate) {
    try {
        out = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        error = file + ": not valid JSON: " + e.what();
        return false;
    }
    if (!out.is_object()) {
        error = file + ": the top level must be an object";
        return false;
    }
    if (!isTemplate && (!out.contains("objects") || !out["objects"].is_array())) {
        error = file + ": a scene needs a list \"objects\"";
        return false;
    }
    std::string why;
    if (!nestingWithinLimits(out, isTemplate, why)) {
        error = file + ": " + why;
        out = json();
        return false;
    }
    return true;
}

// Builds a whole scene and returns the number of errors, 0 when all content was good. Objects with
// errors stay in the world.
int buildScene(World& world, const json& scene, const std::string& file) {
    Builder b{world, file, {}, {}, 0};
    auto it = scene.find("objects");
    if (it == scene.end() || !it->is_array()) {
        logError(file, ": a scene needs a list \"objects\"");
        return 1;
    }
    world.setActiveSceneFile(file);
    for (const json& o : *it) {
        if (!o.is_object()) {
            b.report("?", "a root entry must be an object");
            continue;
        }
        b.roots.push_back(b.create(o, nullptr));
    }
    // Fields are bound after the last root is created, so an object under the first root can refer
    // to one under the last. For the same reason no root is finished until every field is set.
    b.bindFields();
    for (GameObject* r : b.roots) world.finishBuild(r);
    return b.errors;
}

// Builds a single tree, so its references resolve only within that tree. The root is returned even
// when there were errors; their count goes to errors if it isn't null.
GameObject* buildObject(World& world, const json& object, const std::string& file, Transform* parent, int* errors) {
    Builder b{world, file, {}, {}, 0};
    GameObject* root = b.create(object, parent);
    b.roots.push_back(root);
    b.bindFields();
    world.finishBuild(root);
    if (errors) *errors = b.errors;
    return root;
}

// Gives a label for log messages, not always a path that can be opened. A persistent object is
// tested first, so it gets its own label even if its scene handle matches the active scene.
std::string contentFile(const GameObject& object) {
    World* w = object.world();
    if (!w) return "scene";
    const SceneInfo& scene = w->activeScene();
    if (object.persistent()) return "a kept object";
    if (object.sceneHandle() == scene.handle && !scene.file.empty()) return scene.file;
    return scene.name.empty() ? std::string("scene") : "scene " + scene.name;
}

void logContentFault(const GameObject& object, std::string_view what) {
    logWarning(contentFile(object), ": object \"", object.path(), "\": ", what);
}

GameObject* instantiate(const PrefabAsset& prefab, Transform* parent) {
    World* w = World::current();
    if (!w) return nullptr;
    // With bundle "doors" and path "red.json" the messages name "doors:red.json".
    std::string file = prefab.bundle.empty() ? prefab.path : prefab.bundle + ":" + prefab.path;
    // Build the tree inactive-free but without callbacks, rename, then start it.
    Builder b{*w, file, {}, {}, 0};
    GameObject* root = b.create(prefab.root, parent);
    b.roots.push_back(root);
    b.bindFields();
    // The rename must follow bindFields: resolve matches the root by name, so a template field
    // pointing to "Door/Handle" would find nothing once the root was called "Door(Clone)".
    root->setName(root->name() + "(Clone)");
    w->finishBuild(root);
    return root;
}

GameObject* instantiate(const PrefabAsset& prefab, Vec3 position, Quat rotation, Transform* parent) {
    World* w = World::current();
    if (!w) return nullptr;
    std::string file = prefab.bundle.empty() ? prefab.path : prefab.bundle + ":" + prefab.path;
    Builder b{*w, file, {}, {}, 0};
    GameObject* root = b.create(prefab.root, parent);
    b.roots.push_back(root);
    b.bindFields();
    root->setName(root->name() + "(Clone)");
    // World placement, set after parenting so that it replaces the template's local values, and
    // before finishBuild so that callbacks start with the object in place.
    root->transform()->setPosition(position);
    root->transform()->setRotation(rotation);
    w->finishBuild(root);
    return root;
}

namespace {
// Copies objects and components but no registered fields. Each source object, transform and
// component is entered in map with its copy, and comps collects the component pairs. The caller
// copies fields afterwards, when the map covers the whole tree; otherwise a reference to a later
// sibling couldn't be remapped.
GameObject* cloneTree(World& w, GameObject* src, Transform* parent, CloneMap& map,
                      std::vector<std::pair<Component*, Component*>>& comps) {
    GameObject* go = w.createObjectForBuild(src->name(), parent);
    go->setTag(src->tag());
    go->setLayer(src->layer());
    if (!src->activeSelf()) go->setActive(false);
    Transform* t = go->transform();
    t->setLocalPosition(src->transform()->localPosition());
    t->setLocalRotation(src->transform()->localRotation());
    t->setLocalScale(src->transform()->localScale());
    map.map[CloneMap::key(src->id())] = go;
    map.map[CloneMap::key(src->transform()->id())] = t;
    for (auto& c : src->components()) {
        const ClassInfo* info = c->classInfo();
        // Copying needs the factory to make a new instance. The component is left out with a
        // warning and has no map entry.
        if (!info || !info->factory) {
            logWarning("Instantiate: component ", c->className(), " of \"", src->path(), "\" cannot be copied");
            continue;
        }
        Component* copy = go->addComponent(info->name);
        if (!copy) continue;
        copy->setEnabled(c->enabled());
        map.map[CloneMap::key(c->id())] = copy;
        comps.push_back({copy, c.get()});
    }
    for (Transform* ch : src->transform()->children()) cloneTree(w, ch->gameObject(), t, map, comps);
    return go;
}
}  // namespace

// Copies a live tree. Only registered fields carry over; other members keep what the new
// component's constructor gave them. Returns null without a current world or an original.
GameObject* instantiate(GameObject* original, Transform* parent) {
    World* w = World::current();
    if (!w || !original) return nullptr;
    CloneMap map;
    std::vector<std::pair<Component*, Component*>> comps;
    GameObject* root = cloneTree(*w, original, parent, map, comps);
    for (auto& [dst, src] : comps)
        for (const FieldInfo* f : src->classInfo()->allFields()) f->copy(*dst, *src, map);
    // cloneTree copied local values, which without a parent would be read as world values. An
    // original at local x 1 under an unrotated, unscaled parent at x 10 gives a copy at x 11. With
    // a parent given, the local values are kept and apply relative to it.
    if (!parent) {
        root->transform()->setPosition(original->transform()->position());
        root->transform()->setRotation(original->transform()->rotation());
    }
    root->setName(original->name() + "(Clone)");
    w->finishBuild(root);
    return root;
}

// Same copy, but the given world position and rotation replace those of the original whether or
// not there is a parent. Scale still comes from the original's local scale.
GameObject* instantiate(GameObject* original, Vec3 position, Quat rotation, Transform* parent) {
    World* w = World::current();
    if (!w || !original) return nullptr;
    CloneMap map;
    std::vector<std::pair<Component*, Component*>> comps;
    GameObject* root = cloneTree(*w, original, parent, map, comps);
    for (auto& [dst, src] : comps)
        for (const FieldInfo* f : src->classInfo()->allFields()) f->copy(*dst, *src, map);
    root->transform()->setPosition(position);
    root->transform()->setRotation(rotation);
    root->setName(original->name() + "(Clone)");
    w->finishBuild(root);
    return root;
}

}  // namespace eng
