#pragma once
// How each field type is read from scene data, written back, and copied by
// Instantiate. Supported: bool, integers, float, double, text, enums (as
// integers), Vec2, Vec3, Quat, Color, Rect, std::vector of any of these,
// Ref<GameObject>, Ref<Transform>, Ref<SomeComponent> (by object path),
// assets (std::shared_ptr<T> with T derived from Asset, by bundle and path or
// by resource name) and plain structs that describe their own fields:
//
//   struct Row { std::string state; int frames = 0;
//       static void describe(eng::StructFields<Row>& f) { f.field("state", &Row::state).field("frames", &Row::frames); } };
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

class GameObject;
class Transform;
class Component;

// Base of every loaded asset: where it came from.
struct Asset {
    virtual ~Asset() = default;
    std::string bundle;  // empty for built-in resources
    std::string path;    // asset path in the bundle, or the resource name
    std::string name;    // file name without folder and extension
};

// What a field reader needs from the loader.
struct LoadContext {
    std::string file;        // scene or template being read (for messages)
    std::string objectPath;  // object whose fields are read (for messages)
    std::string error;       // set by a reader that fails
    // Resolves a path of object names inside the scene or template.
    std::function<GameObject*(std::string_view)> resolveObject;
};

// Source object or component -> its copy, for Instantiate.
struct CloneMap {
    std::unordered_map<uint64_t, Object*> map;
    static uint64_t key(ObjectId id) { return (uint64_t(id.slot) << 32) | id.generation; }
    Object* find(const Object* src) const {
        if (!src) return nullptr;
        auto it = map.find(key(src->id()));
        return it == map.end() ? nullptr : it->second;
    }
};

// Asset loading by type, filled by the modules that own each asset type.
class AssetLoaders {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const nlohmann::json& ref, std::string& error)>;
    static void add(std::type_index type, Loader loader);
    static const Loader* find(std::type_index type);
};

namespace detail {
bool readObjectRef(GameObject*& out, const nlohmann::json& j, LoadContext& ctx);
Component* componentOf(GameObject* go, const std::type_info& type);
// The first component of that registered class (or of a class derived from it).
Component* componentNamed(GameObject* go, const std::string& className);
Transform* transformOf(GameObject* go);
GameObject* objectOf(Object* o);
std::string pathOf(Object* o);
std::string objectPath(GameObject* go);
bool typeError(LoadContext& ctx, const char* expected, const nlohmann::json& j);
bool rangeError(LoadContext& ctx, const char* type, const nlohmann::json& j);
// A short text for a value of scene data in a message, however big the value.
std::string describeValue(const nlohmann::json& j);
// Whether arrays and objects in `j` nest at most `limit` levels deep,
// checked without recursion. Content nested deeper is refused: parsing is
// iterative, but printing, copying and comparing a value recurse.
bool nestingWithin(const nlohmann::json& j, int limit);

// Whether an integer of scene data fits T. Signed types also take the values
// of the unsigned type of their width, so a bit mask written as 4294967295
// reads as the -1 it stands for.
template <typename T>
bool integerFits(const nlohmann::json& j) {
    using U = std::make_unsigned_t<T>;
    if (j.is_number_unsigned()) return j.get<uint64_t>() <= uint64_t(std::numeric_limits<U>::max());
    const int64_t s = j.get<int64_t>();
    if (s >= 0) return uint64_t(s) <= uint64_t(std::numeric_limits<U>::max());
    if constexpr (std::is_signed_v<T>) return s >= int64_t(std::numeric_limits<T>::min());
    else return false;
}

// A JSON number as a float or double; false when it is beyond T's range.
template <typename T>
bool numberFits(const nlohmann::json& j, T& out) {
    const double d = j.get<double>();
    if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<T>::max())) return false;
    out = static_cast<T>(d);
    return true;
}
}  // namespace detail

// How deep values of content files (scenes, templates, configuration and
// pack files) may nest.
constexpr int kMaxContentDepth = 1024;

template <typename T, typename Enable = void>
struct FieldTraits;

template <typename T>
struct StructFields {
    struct Field {
        std::string name;
        std::function<bool(T&, const nlohmann::json&, LoadContext&)> read;
        std::function<nlohmann::json(const T&)> write;
        std::function<void(T&, const T&, const CloneMap&)> copy;
    };
    std::vector<Field> fields;
    template <typename F>
    StructFields& field(std::string name, F T::*m) {
        fields.push_back({name, [m](T& t, const nlohmann::json& j, LoadContext& c) { return FieldTraits<F>::read(t.*m, j, c); },
                          [m](const T& t) { return FieldTraits<F>::write(t.*m); },
                          [m](T& d, const T& s, const CloneMap& map) { FieldTraits<F>::copy(d.*m, s.*m, map); }});
        return *this;
    }
};

template <typename T>
concept DescribedStruct = requires(StructFields<T>& f) { T::describe(f); };

// Plain values copied as they are.
template <typename T>
struct ValueCopy {
    static void copy(T& d, const T& s, const CloneMap&) { d = s; }
};

template <>
struct FieldTraits<bool> : ValueCopy<bool> {
    static const char* typeName() { return "bool"; }
    static bool read(bool& v, const nlohmann::json& j, LoadContext& c) {
        if (j.is_boolean()) v = j.get<bool>();
        else if (j.is_number_integer()) v = j.get<int64_t>() != 0;
        else return detail::typeError(c, "a bool", j);
        return true;
    }
    static nlohmann::json write(bool v) { return v; }
};

template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> : ValueCopy<T> {
    static const char* typeName() { return "int"; }
    static bool read(T& v, const nlohmann::json& j, LoadContext& c) {
        if (!j.is_number_integer()) return detail::typeError(c, "an integer", j);
        if (!detail::integerFits<T>(j)) return detail::rangeError(c, "this integer field", j);
        v = j.is_number_unsigned() ? static_cast<T>(j.get<uint64_t>()) : static_cast<T>(j.get<int64_t>());
        return true;
    }
    static nlohmann::json write(T v) { return v; }
};

template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> : ValueCopy<T> {
    static const char* typeName() { return "enum"; }
    static bool read(T& v, const nlohmann::json& j, LoadContext& c) {
        if (!j.is_number_integer()) return detail::typeError(c, "an enum value (integer)", j);
        using U = std::underlying_type_t<T>;
        if (!detail::integerFits<U>(j)) return detail::rangeError(c, "this enum", j);
        v = static_cast<T>(j.is_number_unsigned() ? static_cast<U>(j.get<uint64_t>()) : static_cast<U>(j.get<int64_t>()));
        return true;
    }
    static nlohmann::json write(T v) { return static_cast<int64_t>(v); }
};

template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> : ValueCopy<T> {
    static const char* typeName() { return "float"; }
    static bool read(T& v, const nlohmann::json& j, LoadContext& c) {
        if (j.is_number()) {
            if (!detail::numberFits(j, v)) return detail::rangeError(c, "this number field", j);
        } else if (j.is_string() && j.get<std::string>() == "NaN") v = std::numeric_limits<T>::quiet_NaN();
        else if (j.is_string() && j.get<std::string>() == "Infinity") v = std::numeric_limits<T>::infinity();
        else if (j.is_string() && j.get<std::string>() == "-Infinity") v = -std::numeric_limits<T>::infinity();
        else return detail::typeError(c, "a number", j);
        return true;
    }
    static nlohmann::json write(T v) {
        if (std::isnan(v)) return "NaN";
        if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
        return v;
    }
};

template <>
struct FieldTraits<std::string> : ValueCopy<std::string> {
    static const char* typeName() { return "string"; }
    static bool read(std::string& v, const nlohmann::json& j, LoadContext& c) {
        if (j.is_null()) v.clear();
        else if (j.is_string()) v = j.get<std::string>();
        else return detail::typeError(c, "a text", j);
        return true;
    }
    static nlohmann::json write(const std::string& v) { return v; }
};

namespace detail {
bool readFloats(float* out, int n, const nlohmann::json& j, const char* const* names, LoadContext& c, const char* what);
}

template <>
struct FieldTraits<Vec2> : ValueCopy<Vec2> {
    static const char* typeName() { return "Vec2"; }
    static bool read(Vec2& v, const nlohmann::json& j, LoadContext& c) {
        static const char* const n[] = {"x", "y"};
        return detail::readFloats(&v.x, 2, j, n, c, "a Vec2 ([x, y])");
    }
    static nlohmann::json write(Vec2 v) { return {v.x, v.y}; }
};
template <>
struct FieldTraits<Vec3> : ValueCopy<Vec3> {
    static const char* typeName() { return "Vec3"; }
    static bool read(Vec3& v, const nlohmann::json& j, LoadContext& c) {
        static const char* const n[] = {"x", "y", "z"};
        if (j.is_array() && j.size() == 2) {
            v.z = 0;
            return detail::readFloats(&v.x, 2, j, n, c, "a Vec3 ([x, y, z])");
        }
        return detail::readFloats(&v.x, 3, j, n, c, "a Vec3 ([x, y, z])");
    }
    static nlohmann::json write(Vec3 v) { return {v.x, v.y, v.z}; }
};
template <>
struct FieldTraits<Quat> : ValueCopy<Quat> {
    static const char* typeName() { return "Quat"; }
    static bool read(Quat& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json write(Quat v) { return {v.x, v.y, v.z, v.w}; }
};
template <>
struct FieldTraits<Color> : ValueCopy<Color> {
    static const char* typeName() { return "Color"; }
    static bool read(Color& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json write(Color v) { return {v.r, v.g, v.b, v.a}; }
};
template <>
struct FieldTraits<Rect> : ValueCopy<Rect> {
    static const char* typeName() { return "Rect"; }
    static bool read(Rect& v, const nlohmann::json& j, LoadContext& c) {
        static const char* const n[] = {"x", "y", "width", "height"};
        return detail::readFloats(&v.x, 4, j, n, c, "a Rect ([x, y, width, height])");
    }
    static nlohmann::json write(Rect v) { return {v.x, v.y, v.width, v.height}; }
};

template <typename T>
struct FieldTraits<std::vector<T>> {
    static const char* typeName() { return "list"; }
    static bool read(std::vector<T>& v, const nlohmann::json& j, LoadContext& c) {
        if (j.is_null()) {
            v.clear();
            return true;
        }
        if (!j.is_array()) return detail::typeError(c, "a list", j);
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            if (!FieldTraits<T>::read(out[i], j[i], c)) {
                c.error = "entry " + std::to_string(i) + ": " + c.error;
                return false;
            }
        v = std::move(out);
        return true;
    }
    static nlohmann::json write(const std::vector<T>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (const T& e : v) a.push_back(FieldTraits<T>::write(e));
        return a;
    }
    static void copy(std::vector<T>& d, const std::vector<T>& s, const CloneMap& m) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldTraits<T>::copy(d[i], s[i], m);
    }
};

// Lists of flags: std::vector<bool> packs its entries, so they are read one
// by one instead of through references.
template <>
struct FieldTraits<std::vector<bool>> {
    static const char* typeName() { return "list"; }
    static bool read(std::vector<bool>& v, const nlohmann::json& j, LoadContext& c) {
        if (j.is_null()) {
            v.clear();
            return true;
        }
        if (!j.is_array()) return detail::typeError(c, "a list", j);
        std::vector<bool> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            bool b = false;
            if (!FieldTraits<bool>::read(b, j[i], c)) {
                c.error = "entry " + std::to_string(i) + ": " + c.error;
                return false;
            }
            out[i] = b;
        }
        v = std::move(out);
        return true;
    }
    static nlohmann::json write(const std::vector<bool>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (bool e : v) a.push_back(e);
        return a;
    }
    static void copy(std::vector<bool>& d, const std::vector<bool>& s, const CloneMap&) { d = s; }
};

// References to scene objects and components, written as a path of names
// from the scene root ("Canvas_UI/Panel/Title"); null for none. A component
// reference may name the class of the component it means, for objects with
// several that fit the field: {"path": "Door", "component": "SpriteRenderer"}.
template <typename T>
struct FieldTraits<Ref<T>> {
    static const char* typeName() { return "reference"; }
    static bool read(Ref<T>& v, const nlohmann::json& j, LoadContext& c) {
        GameObject* go = nullptr;
        if (!detail::readObjectRef(go, j, c)) return false;
        if (!go) {
            v.reset();
            return true;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            v = go;
        } else if constexpr (std::is_same_v<T, Transform>) {
            v = detail::transformOf(go);
        } else {
            Component* comp = nullptr;
            if (j.is_object() && j.contains("component")) {
                if (!j["component"].is_string()) return detail::typeError(c, "a component class name", j["component"]);
                comp = detail::componentNamed(go, j["component"].get<std::string>());
            } else {
                comp = detail::componentOf(go, typeid(T));
            }
            T* t = dynamic_cast<T*>(comp);
            if (!t) {
                c.error = "object \"" + detail::objectPath(go) + "\" has no component of the field's type";
                return false;
            }
            v = t;
        }
        return true;
    }
    static nlohmann::json write(const Ref<T>& v) {
        if (!v) return nullptr;
        return detail::pathOf(v.get());
    }
    static void copy(Ref<T>& d, const Ref<T>& s, const CloneMap& m) {
        T* src = s.get();
        Object* mapped = m.find(src);
        d = mapped ? static_cast<T*>(mapped) : src;
    }
};

// Assets: {"bundle": "sounds", "path": "Assets/sounds/x.wav"} or {"resource": "GlobalSettings"}.
template <typename T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static const char* typeName() { return "asset"; }
    static bool read(std::shared_ptr<T>& v, const nlohmann::json& j, LoadContext& c) {
        if (j.is_null()) {
            v.reset();
            return true;
        }
        const AssetLoaders::Loader* loader = AssetLoaders::find(typeid(T));
        if (!loader) {
            c.error = "no loader for this asset type";
            return false;
        }
        std::string err;
        auto a = (*loader)(j, err);
        if (!a) {
            c.error = err.empty() ? "asset not found" : err;
            return false;
        }
        v = std::dynamic_pointer_cast<T>(a);
        if (!v) {
            c.error = "asset has the wrong type";
            return false;
        }
        return true;
    }
    static nlohmann::json write(const std::shared_ptr<T>& v) {
        if (!v) return nullptr;
        if (v->bundle.empty()) return {{"resource", v->path}};
        return {{"bundle", v->bundle}, {"path", v->path}};
    }
    static void copy(std::shared_ptr<T>& d, const std::shared_ptr<T>& s, const CloneMap&) { d = s; }
};

template <DescribedStruct T>
struct FieldTraits<T> {
    static const StructFields<T>& fields() {
        static const StructFields<T> f = [] {
            StructFields<T> s;
            T::describe(s);
            return s;
        }();
        return f;
    }
    static const char* typeName() { return "struct"; }
    static bool read(T& v, const nlohmann::json& j, LoadContext& c) {
        if (!j.is_object()) return detail::typeError(c, "an object", j);
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (auto& f : fields().fields)
                if (f.name == it.key()) {
                    known = true;
                    if (!f.read(v, it.value(), c)) {
                        c.error = it.key() + ": " + c.error;
                        return false;
                    }
                }
            if (!known) {
                c.error = "unknown member \"" + it.key() + "\"";
                return false;
            }
        }
        return true;
    }
    static nlohmann::json write(const T& v) {
        nlohmann::json o = nlohmann::json::object();
        for (auto& f : fields().fields) o[f.name] = f.write(v);
        return o;
    }
    static void copy(T& d, const T& s, const CloneMap& m) {
        for (auto& f : fields().fields) f.copy(d, s, m);
    }
};

}  // namespace eng
