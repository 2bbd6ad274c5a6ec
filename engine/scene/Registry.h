#pragma once
// The component registry: every component class registers its class name,
// base class, factory, the fields that scenes and templates set, and the
// methods that can be called by name.
//
//   VELMOR_COMPONENT(Door, "Door", "Component") {
//       c.field("speed", &Door::speed);
//       c.field("target", &Door::target);     // Ref<GameObject>, by path
//       c.method("open", &Door::open);        // callable by name
//   }
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/FieldTraits.h"
#include "engine/scene/Value.h"

namespace eng {

struct FieldInfo {
    std::string name;
    std::string typeName;
    // Sets the field from scene data; false (with ctx.error set) on a bad value.
    std::function<bool(Component&, const nlohmann::json&, LoadContext&)> read;
    std::function<nlohmann::json(const Component&)> write;
    // Copies the field of `src` into `dst` (for Instantiate), remapping
    // references into the copied tree.
    std::function<void(Component& dst, const Component& src, const CloneMap&)> copy;
};

struct MethodInfo {
    std::string name;
    ValueKind arg = ValueKind::None;
    std::function<void(Component&, const Value&)> call;
    // Calls with `arg`; a method with no parameter ignores it (as the platform
    // does), one with a parameter needs an argument of its kind (an int passes
    // for a float). Logs and returns false on a mismatch.
    bool invoke(Component& c, const Value& v) const;
};

struct ClassInfo {
    std::string name;
    std::string baseName;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> factory;
    std::vector<FieldInfo> fields;
    std::unordered_map<std::string, MethodInfo> methods;

    const ClassInfo* base() const;
    bool isA(std::string_view className) const;
    // Field of this class or of a base class.
    const FieldInfo* findField(std::string_view n) const;
    const MethodInfo* findMethod(std::string_view n) const;
    // Every field, base classes' first.
    std::vector<const FieldInfo*> allFields() const;

private:
    mutable const ClassInfo* baseCache_ = nullptr;
    mutable bool baseResolved_ = false;
};

class Registry {
public:
    static Registry& instance();
    ClassInfo& add(std::string name, std::string baseName, std::type_index type);
    const ClassInfo* find(std::string_view name) const;
    const ClassInfo* find(const std::type_info& type) const;
    std::vector<const ClassInfo*> all() const;

private:
    std::unordered_map<std::string, std::unique_ptr<ClassInfo>> byName_;
    std::unordered_map<std::type_index, ClassInfo*> byType_;
};

template <typename T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <typename F>
    ClassBuilder& field(std::string name, F T::*member) {
        FieldInfo f;
        f.name = name;
        f.typeName = FieldTraits<F>::typeName();
        f.read = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            return FieldTraits<F>::read(static_cast<T&>(c).*member, j, ctx);
        };
        f.write = [member](const Component& c) { return FieldTraits<F>::write(static_cast<const T&>(c).*member); };
        f.copy = [member](Component& dst, const Component& src, const CloneMap& map) {
            FieldTraits<F>::copy(static_cast<T&>(dst).*member, static_cast<const T&>(src).*member, map);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    ClassBuilder& method(std::string name, void (T::*fn)()) {
        return add(std::move(name), ValueKind::None, [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); });
    }
    ClassBuilder& method(std::string name, void (T::*fn)(std::string)) {
        return add(std::move(name), ValueKind::String,
                   [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(*v.asString()); });
    }
    ClassBuilder& method(std::string name, void (T::*fn)(const std::string&)) {
        return add(std::move(name), ValueKind::String,
                   [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(*v.asString()); });
    }
    ClassBuilder& method(std::string name, void (T::*fn)(int)) {
        return add(std::move(name), ValueKind::Int,
                   [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(*v.asInt()); });
    }
    ClassBuilder& method(std::string name, void (T::*fn)(float)) {
        return add(std::move(name), ValueKind::Float, [fn](Component& c, const Value& v) {
            (static_cast<T&>(c).*fn)(v.asFloat() ? *v.asFloat() : float(*v.asInt()));
        });
    }
    ClassBuilder& method(std::string name, void (T::*fn)(bool)) {
        return add(std::move(name), ValueKind::Bool,
                   [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(*v.asBool()); });
    }
    ClassBuilder& method(std::string name, void (T::*fn)(Object*)) {
        return add(std::move(name), ValueKind::Object,
                   [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v.asObject()); });
    }
    // Any callable taking (T&, const Value&), for methods with other signatures.
    ClassBuilder& method(std::string name, ValueKind arg, std::function<void(T&, const Value&)> fn) {
        return add(std::move(name), arg, [fn](Component& c, const Value& v) { fn(static_cast<T&>(c), v); });
    }

private:
    ClassBuilder& add(std::string name, ValueKind kind, std::function<void(Component&, const Value&)> fn) {
        MethodInfo m{name, kind, std::move(fn)};
        info_.methods[name] = std::move(m);
        return *this;
    }
    ClassInfo& info_;
};

template <typename T>
struct ClassRegistrar {
    ClassRegistrar(const char* name, const char* baseName, void (*describe)(ClassBuilder<T>&)) {
        ClassInfo& info = Registry::instance().add(name, baseName, typeid(T));
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.factory = [] { return std::unique_ptr<Component>(new T()); };
        ClassBuilder<T> b(info);
        if (describe) describe(b);
    }
};

#define VELMOR_CONCAT_(a, b) a##b
#define VELMOR_CONCAT(a, b) VELMOR_CONCAT_(a, b)

// Registers component class TYPE under NAME with base class BASE (a class
// name); the braces that follow describe its fields and methods with `c`.
#define VELMOR_COMPONENT(TYPE, NAME, BASE)                                                       \
    static void VELMOR_CONCAT(velmorDescribe_, __LINE__)(::eng::ClassBuilder<TYPE> & c);         \
    static ::eng::ClassRegistrar<TYPE> VELMOR_CONCAT(velmorRegistrar_, __LINE__)(                \
        NAME, BASE, &VELMOR_CONCAT(velmorDescribe_, __LINE__));                                  \
    static void VELMOR_CONCAT(velmorDescribe_, __LINE__)([[maybe_unused]] ::eng::ClassBuilder<TYPE> & c)

}  // namespace eng
