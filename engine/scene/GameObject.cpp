/*
 * Runs a scene object's component list and active state. Both addComponent paths end in attach,
 * which wires up a component, hands it to the World and wakes it if the object is live. Lookups by
 * class name and messages rely on the ClassInfo set there, while active changes flow down the
 * Transform tree through refreshActive.
 */
#include "engine/scene/GameObject.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"

namespace eng {

GameObject::GameObject(World* world, std::string name) : world_(world), name_(std::move(name)) {
    transform_ = std::make_unique<Transform>();
    transform_->gameObject_ = this;
}

void GameObject::attach(std::unique_ptr<Component> c, const std::type_info* type) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    // Kept if already set, as addComponent(className) does before coming here; otherwise looked up
    // by C++ type.
    if (!raw->classInfo_ && type) raw->classInfo_ = Registry::instance().find(*type);
    // Stored before awake() runs, so a getComponent call made from awake() can already find it.
    components_.push_back(std::move(c));
    world_->registerComponent(raw);
    if (!building_ && activeInHierarchy_) {
        raw->awoken_ = true;
        raw->awake();
        // Tested again because awake() may have disabled or destroyed the component, or
        // deactivated this object.
        if (raw->enabled_ && !raw->destroyed_ && activeInHierarchy_) world_->enableComponent(raw);
    }
}

Component* GameObject::addComponent(std::string_view className) {
    const ClassInfo* info = Registry::instance().find(className);
    if (!info || !info->factory) {
        logError("AddComponent: no component class named \"", className, "\" (object \"", path(), "\")");
        return nullptr;
    }
    auto c = info->factory();
    c->classInfo_ = info;
    return addComponent(std::move(c));
}

Component* GameObject::getComponent(std::string_view className) const {
    // The Transform is held apart from components_, so the loop below would never meet it.
    if (className == "Transform") return transform_.get();
    for (auto& c : components_)
        if (!c->destroyed_ && c->isA(className)) return c.get();
    return nullptr;
}

Component* GameObject::getComponentInChildren(std::string_view className, bool includeInactive) const {
    // An inactive object cuts off its whole subtree, since its descendants are inactive too.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (Component* c = getComponent(className)) return c;
    for (Transform* ch : transform_->children())
        if (Component* c = ch->gameObject()->getComponentInChildren(className, includeInactive)) return c;
    return nullptr;
}

Component* GameObject::getComponentInParent(std::string_view className) const {
    for (const Transform* t = transform_.get(); t; t = t->parent())
        if (Component* c = t->gameObject()->getComponent(className)) return c;
    return nullptr;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_->parent();
    // A root counts as having an active parent. Under an inactive parent only activeSelf_ changes;
    // activeInHierarchy_ stays false.
    refreshActive(p ? p->gameObject()->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
    bool now = activeSelf_ && parentActive;
    // Descendants depend on this object only through activeInHierarchy_, so if it is unchanged the
    // walk can stop.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (!building_) world_->onActiveChanged(this);
    for (Transform* ch : transform_->children()) ch->gameObject()->refreshActive(now);
}

int GameObject::sendMessage(std::string_view method, const Value& arg, bool requireReceiver) {
    int called = 0;
    // Index loop: a called method may add components.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_ || !c->classInfo_) continue;
        const MethodInfo* m = c->classInfo_->findMethod(method);
        if (!m) continue;
        // A receiver that refuses the argument's kind is not counted.
        if (m->invoke(*c, arg)) ++called;
    }
    if (called == 0 && requireReceiver)
        logWarning("SendMessage ", method, " has no receiver! (object \"", path(), "\")");
    return called;
}

int GameObject::broadcastMessage(std::string_view method, const Value& arg, bool requireReceiver) {
    // Passes false here and to the children, so at most one "no receiver" warning is logged, by
    // the outermost call.
    int called = sendMessage(method, arg, false);
    // A copy, so a receiver that reparents children does not disturb the loop.
    std::vector<Transform*> kids = transform_->children();
    for (Transform* ch : kids)
        if (ch->gameObject()->activeInHierarchy()) called += ch->gameObject()->broadcastMessage(method, arg, false);
    if (called == 0 && requireReceiver)
        logWarning("BroadcastMessage ", method, " has no receiver! (object \"", path(), "\")");
    return called;
}

std::string GameObject::path() const {
    std::string p = name_;
    // Prepends each ancestor: "Gun" under "Arm" under "Player" gives "Player/Arm/Gun".
    for (Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject()->name() + "/" + p;
    return p;
}

}  // namespace eng
