#pragma once
// A scene object: a name, a tag, a layer, an active flag, a Transform and an
// ordered list of components. Owned by the World; other code holds Ref<>s.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Value.h"

namespace eng {

class World;

class GameObject : public Object {
public:
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform* transform() const { return transform_.get(); }
    World* world() const { return world_; }
    // The scene this object belongs to (0: kept across loads).
    int sceneHandle() const { return scene_; }
    bool persistent() const { return scene_ == 0; }
    // Destroy was requested and will happen at the end of the frame.
    bool destroying() const { return destroying_; }

    // Components, in the order they were added.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <typename T, typename... A>
    T* addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        attach(std::move(c), &typeid(T));
        return raw;
    }
    // Takes ownership of a component made elsewhere (by a registry factory).
    Component* addComponent(std::unique_ptr<Component> c) {
        Component* raw = c.get();
        attach(std::move(c), &typeid(*raw));
        return raw;
    }
    // Adds a component of a registered class; null (and a log line) when no
    // class has that name.
    Component* addComponent(std::string_view className);

    template <typename T>
    T* getComponent() const {
        if constexpr (std::is_same_v<T, Transform>) return transform_.get();
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // By registered class name (or a base class name).
    Component* getComponent(std::string_view className) const;

    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* c = getComponent<T>()) return c;
        for (Transform* ch : transform_->children())
            if (auto* c = ch->gameObject()->getComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* getComponentInParent() const {
        for (const Transform* t = transform_.get(); t; t = t->parent())
            if (auto* c = t->gameObject()->getComponent<T>()) return c;
        return nullptr;
    }
    Component* getComponentInChildren(std::string_view className, bool includeInactive = false) const;
    Component* getComponentInParent(std::string_view className) const;

    // "SendMessage": calls `method` on every component that registered it.
    // Logs when none did (unless `requireReceiver` is false). Returns the
    // number of components called.
    int sendMessage(std::string_view method, const Value& arg = {}, bool requireReceiver = true);
    // The same on this object and every active descendant.
    int broadcastMessage(std::string_view method, const Value& arg = {}, bool requireReceiver = true);

    // Path of names from the root, joined by "/" (for logs).
    std::string path() const;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    friend void setSceneRecursive(Transform*, int);
    explicit GameObject(World* world, std::string name);
    void attach(std::unique_ptr<Component> c, const std::type_info* type);
    void refreshActive(bool parentActive);
    template <typename T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* ch : transform_->children())
            ch->gameObject()->collectInChildren<T>(out, includeInactive);
    }

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool destroyedNow_ = false;  // callbacks ran; freed at the end of the frame
    bool building_ = false;  // being built from data: no callbacks yet
    int scene_ = 0;
    std::unique_ptr<Transform> transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace eng
