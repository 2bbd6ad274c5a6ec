/*
 * Keeps the table of component classes, found by name or by C++ type, and converts JSON into field
 * values. Member lookups walk from a ClassInfo to its bases through base(), which finds each one
 * in the Registry by name. The JSON readers share one convention: they return false and leave a
 * message in the LoadContext when a value is unusable. Asset loaders sit in a separate table keyed
 * by type.
 */
#include "engine/scene/Registry.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace eng {

bool MethodInfo::invoke(Component& c, const Value& v) const {
    // An Int is accepted where a Float is declared, but not the reverse. A method declared with
    // None takes whatever is passed.
    bool ok = arg == ValueKind::None || v.kind() == arg || (arg == ValueKind::Float && v.kind() == ValueKind::Int);
    if (!ok) {
        logError("Method ", name, " of ", c.className(), " takes a ", valueKindName(arg), " argument, not a ",
                 valueKindName(v.kind()), " (object \"", c.gameObject() ? c.gameObject()->path() : "?", "\")");
        return false;
    }
    call(c, v);
    return true;
}

const ClassInfo* ClassInfo::base() const {
    if (!baseResolved_) {
        baseCache_ = baseName.empty() ? nullptr : Registry::instance().find(baseName);
        // A failed lookup is remembered only when there is no base to find or it is "Component".
        // Otherwise the next call searches again, so a derived class may be registered before its
        // base.
        baseResolved_ = baseCache_ != nullptr || baseName.empty() || baseName == "Component";
    }
    return baseCache_;
}

bool ClassInfo::isA(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base()) {
        if (c->name == n) return true;
        // Comparing baseName as well lets a class match its direct base even when that base has no
        // ClassInfo of its own.
        if (c->baseName == n) return true;
    }
    // These three names match every class, whatever its chain holds.
    return n == "Component" || n == "MonoBehaviour" || n == "Behaviour";
}

const FieldInfo* ClassInfo::findField(std::string_view n) const {
    // Starts at the most derived class, so a field there hides one of the same name in a base.
    for (const ClassInfo* c = this; c; c = c->base())
        for (auto& f : c->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* ClassInfo::findMethod(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base()) {
        auto it = c->methods.find(std::string(n));
        if (it != c->methods.end()) return &it->second;
    }
    return nullptr;
}

std::vector<const FieldInfo*> ClassInfo::allFields() const {
    std::vector<const ClassInfo*> chain;
    for (const ClassInfo* c = this; c; c = c->base()) chain.push_back(c);
    std::vector<const FieldInfo*> out;
    // The chain was gathered from derived to base; walking it backwards lists the fields of the
    // root class first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& f : (*it)->fields) out.push_back(&f);
    return out;
}

Registry& Registry::instance() {
    // Built on the first call, so registration from static initialisers in other source files does
    // not depend on their order.
    static Registry r;
    return r;
}

ClassInfo& Registry::add(std::string name, std::string baseName, std::type_index type) {
    // The name is needed as key and for the log before it is moved into the record below.
    auto& slot = byName_[name];
    if (slot) logError("Component class \"", name, "\" registered twice");
    slot = std::make_unique<ClassInfo>();
    slot->name = std::move(name);
    slot->baseName = std::move(baseName);
    slot->type = type;
    // byName_ owns the record and byType_ only points at it. The record has its own heap
    // allocation, so its address holds while the tables grow.
    byType_[type] = slot.get();
    return *slot;
}

const ClassInfo* Registry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second.get();
}

const ClassInfo* Registry::find(const std::type_info& type) const {
    auto it = byType_.find(std::type_index(type));
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> Registry::all() const {
    std::vector<const ClassInfo*> out;
    for (auto& [n, c] : byName_) out.push_back(c.get());
    // Sorting by name makes the result independent of the table's own order.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return out;
}

// --- field helpers

namespace {
// A function-local static, so loaders can be added during static initialisation.
std::unordered_map<std::type_index, AssetLoaders::Loader>& loaders() {
    static std::unordered_map<std::type_index, AssetLoaders::Loader> m;
    return m;
}
}  // namespace

void AssetLoaders::add(std::type_index type, Loader loader) { loaders()[type] = std::move(loader); }
const AssetLoaders::Loader* AssetLoaders::find(std::type_index type) {
    auto it = loaders().find(type);
    // The pointer leads into the table and stays valid when other types are added, because
    // unordered_map does not move its elements.
    return it == loaders().end() ? nullptr : &it->second;
}

namespace detail {

std::string describeValue(const nlohmann::json& j) {
    // Small values are shown as they are; a large or deep one only by its
    // kind and size, so that a message never walks (or recurses through)
    // all of it.
    constexpr size_t kMaxNodes = 64;
    constexpr size_t kMaxChars = 160;
    size_t nodes = 0;
    std::vector<std::pair<const nlohmann::json*, int>> todo{{&j, 0}};
    bool small = true;
    while (!todo.empty() && small) {
        auto [v, depth] = todo.back();
        todo.pop_back();
        // The root counts as a node: a flat list of 63 numbers makes 64 nodes and is printed,
        // while one of 64 makes 65 and becomes "a list of 64 entries".
        if (++nodes > kMaxNodes || depth > 8) small = false;
        else if (v->is_structured())
            for (const auto& e : *v) todo.push_back({&e, depth + 1});
    }
    std::string out;
    if (small) {
        // The replace handler puts a substitute character for invalid UTF-8, where the default
        // would throw while an error is being reported.
        out = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (out.size() > kMaxChars) out = out.substr(0, kMaxChars) + "...";
    } else {
        // Only arrays and objects get here, since a plain value is a single node at depth 0.
        out = std::string(j.is_array() ? "a list of " : "an object of ") + std::to_string(j.size()) +
              (j.is_array() ? " entries" : " members");
    }
    return out;
}

// Uses its own stack instead of recursion, so deeply nested input cannot exhaust the call stack.
// The outermost container is level 1 and plain values do not count: [[1]] passes a limit of 2 and
// fails a limit of 1.
bool nestingWithin(const nlohmann::json& j, int limit) {
    std::vector<std::pair<const nlohmann::json*, int>> todo{{&j, 1}};
    while (!todo.empty()) {
        auto [v, depth] = todo.back();
        todo.pop_back();
        if (!v->is_structured()) continue;
        if (depth > limit) return false;
        for (const auto& e : *v) todo.push_back({&e, depth + 1});
    }
    return true;
}

// The result is always false, so a reader can report and fail in one return statement.
bool typeError(LoadContext& ctx, const char* expected, const nlohmann::json& j) {
    ctx.error = std::string("expected ") + expected + ", got " + describeValue(j);
    return false;
}

bool rangeError(LoadContext& ctx, const char* type, const nlohmann::json& j) {
    ctx.error = describeValue(j) + " is out of range for " + type;
    return false;
}

bool readFloats(float* out, int n, const nlohmann::json& j, const char* const* names, LoadContext& c, const char* what) {
    // Values collect in tmp and reach out only at the end, so a failed read leaves out untouched.
    // Its size means n must not exceed 4.
    float tmp[4] = {};
    if (j.is_array()) {
        if (int(j.size()) != n) return typeError(c, what, j);
        for (int i = 0; i < n; ++i) {
            if (!j[i].is_number()) return typeError(c, what, j);
            if (!numberFits(j[i], tmp[i])) return rangeError(c, what, j);
        }
    } else if (j.is_object()) {
        for (int i = 0; i < n; ++i) {
            auto it = j.find(names[i]);
            if (it == j.end()) continue;  // missing members keep their value
            if (!it->is_number()) return typeError(c, what, j);
            if (!numberFits(*it, tmp[i])) return rangeError(c, what, j);
        }
        // Fills the gaps from the current values: {"y": 5} read over (1, 2, 3) gives (1, 5, 3).
        for (int i = 0; i < n; ++i)
            if (!j.contains(names[i])) tmp[i] = out[i];
    } else {
        return typeError(c, what, j);
    }
    std::copy(tmp, tmp + n, out);
    return true;
}

bool readObjectRef(GameObject*& out, const nlohmann::json& j, LoadContext& ctx) {
    // Cleared first, so a failed read leaves null and not the previous object. JSON null and an
    // empty path both succeed as "no object"; a path that resolves to nothing is an error.
    out = nullptr;
    if (j.is_null()) return true;
    std::string path;
    if (j.is_string()) path = j.get<std::string>();
    else if (j.is_object() && j.contains("path") && j["path"].is_string()) path = j["path"].get<std::string>();
    else return typeError(ctx, "an object path", j);
    if (path.empty()) return true;
    out = ctx.resolveObject ? ctx.resolveObject(path) : nullptr;
    if (!out) {
        ctx.error = "broken reference: no object at \"" + path + "\"";
        return false;
    }
    return true;
}

Component* componentOf(GameObject* go, const std::type_info& type) {
    for (auto& c : go->components()) {
        // typeid on the dereferenced component gives its dynamic type, so this pass takes exact
        // matches only and they win over derived classes added earlier.
        const std::type_info& ct = typeid(*c);
        if (ct == type) return c.get();
    }
    // A base type: take the first component whose class derives from it.
    if (const ClassInfo* wanted = Registry::instance().find(type)) {
        for (auto& c : go->components())
            if (c->isA(wanted->name)) return c.get();
    }
    return nullptr;
}

Component* componentNamed(GameObject* go, const std::string& className) { return go->getComponent(className); }

Transform* transformOf(GameObject* go) { return go->transform(); }
// Accepts an object or one of its components. Null is fine, as dynamic_cast of a null pointer
// yields null.
GameObject* objectOf(Object* o) {
    if (auto* go = dynamic_cast<GameObject*>(o)) return go;
    if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
    return nullptr;
}
std::string pathOf(Object* o) {
    GameObject* go = objectOf(o);
    return go ? go->path() : std::string();
}
std::string objectPath(GameObject* go) { return go ? go->path() : std::string(); }

}  // namespace detail

bool FieldTraits<Quat>::read(Quat& v, const nlohmann::json& j, LoadContext& c) {
    // "euler" takes precedence; x, y, z and w in the same object are then ignored.
    if (j.is_object() && j.contains("euler")) {
        Vec3 e;
        if (!FieldTraits<Vec3>::read(e, j["euler"], c)) return false;
        v = Quat::euler(e);
        return true;
    }
    static const char* const n[] = {"x", "y", "z", "w"};
    // Passing &v.x with a count of 4 relies on x, y, z and w lying next to each other in that
    // order.
    if (!detail::readFloats(&v.x, 4, j, n, c, "a quaternion ([x, y, z, w] or {\"euler\": [x, y, z]})")) return false;
    v = v.normalized();
    return true;
}

bool FieldTraits<Color>::read(Color& v, const nlohmann::json& j, LoadContext& c) {
    if (j.is_string()) {
        // "#RRGGBB" or "#RRGGBBAA"
        std::string s = j.get<std::string>();
        // Checking the length first keeps every index used below inside the string.
        if (s.size() != 7 && s.size() != 9) return detail::typeError(c, "a colour", j);
        if (s[0] != '#') return detail::typeError(c, "a colour", j);
        // Turns two hex digits into a value from 0 to 1: "80" gives 8 * 16 + 0 = 128, and 128 /
        // 255 is about 0.502. The digit value 16 marks a character that is not hex.
        auto hex = [&](size_t i, float& outv) {
            unsigned x = 0;
            for (size_t k = i; k < i + 2; ++k) {
                char ch = s[k];
                unsigned d = (ch >= '0' && ch <= '9') ? unsigned(ch - '0')
                             : (ch >= 'a' && ch <= 'f') ? unsigned(ch - 'a' + 10)
                             : (ch >= 'A' && ch <= 'F') ? unsigned(ch - 'A' + 10)
                                                        : 16u;
                if (d > 15) return false;
                x = x * 16 + d;
            }
            outv = float(x) / 255.0f;
            return true;
        };
        // Alpha starts at 1 and keeps that for the six-digit form. Parsing into out leaves v alone
        // if a later pair is bad.
        Color out{1, 1, 1, 1};
        if (!hex(1, out.r) || !hex(3, out.g) || !hex(5, out.b) || (s.size() == 9 && !hex(7, out.a)))
            return detail::typeError(c, "a colour", j);
        v = out;
        return true;
    }
    // readFloats insists on exactly n entries, so a list without alpha needs its own call with n =
    // 3.
    if (j.is_array() && j.size() == 3) {
        static const char* const n[] = {"r", "g", "b"};
        v.a = 1;
        return detail::readFloats(&v.r, 3, j, n, c, "a colour ([r, g, b, a])");
    }
    static const char* const n[] = {"r", "g", "b", "a"};
    return detail::readFloats(&v.r, 4, j, n, c, "a colour ([r, g, b, a])");
}

}  // namespace eng
