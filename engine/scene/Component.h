#pragma once
// Base of every component. The world calls the lifecycle callbacks in the
// order of the frame (see World.h); contact callbacks come from the physics
// module. A component belongs to exactly one GameObject.
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Value.h"

namespace eng {

class GameObject;
class Transform;
class World;
struct ClassInfo;
class Collider2D;
struct Collision2D;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool compareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // The registered class of this component (null for unregistered classes).
    const ClassInfo* classInfo() const { return classInfo_; }
    // The class name as scenes name it.
    std::string className() const;
    // True when this component's class is `name` or derives from it.
    bool isA(std::string_view name) const;

    // Routines (see Routine.h). Several may share a name.
    RoutineHandle startRoutine(Routine routine, std::string name = {});
    void stopRoutine(const std::string& name);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();
    // Calls a registered method by name after `seconds` (scaled).
    void invoke(std::string method, float seconds);

    // Calls a method registered by this component's class; logs and returns
    // false when it has none of that name.
    bool call(std::string_view method, const Value& arg = {});

    // Lifecycle, in the order the world calls them.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // The base versions mark the component as not needing the call, so the
    // world drops it from that phase's list at the frame end.
    virtual void fixedUpdate() { dropFrom(kWantsFixed); }
    virtual void update() { dropFrom(kWantsUpdate); }
    virtual void lateUpdate() { dropFrom(kWantsLate); }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationQuit() {}

    // Contacts (raised by the physics module after each fixed step).
    virtual void onTriggerEnter2D(Collider2D*) {}
    virtual void onTriggerStay2D(Collider2D*) {}
    virtual void onTriggerExit2D(Collider2D*) {}
    virtual void onCollisionEnter2D(const Collision2D&) {}
    virtual void onCollisionStay2D(const Collision2D&) {}
    virtual void onCollisionExit2D(const Collision2D&) {}

    // Engine-side hooks for modules that keep their own lists (renderers,
    // colliders): called after the game's onEnable/onDisable.
    virtual void engineEnabled() {}
    virtual void engineDisabled() {}
    // Called when the object's transform moved (only for components that
    // asked for it with wantTransformEvents()).
    virtual void transformChanged() {}

protected:
    void wantTransformEvents();

private:
    friend class World;
    friend class GameObject;
    friend struct ClassInfo;

    static constexpr unsigned kWantsUpdate = 1, kWantsFixed = 2, kWantsLate = 4;
    static inline bool s_listsChanged = false;
    void dropFrom(unsigned flag) {
        flags_ &= ~flag;
        s_listsChanged = true;
    }

    GameObject* gameObject_ = nullptr;
    const ClassInfo* classInfo_ = nullptr;
    unsigned flags_ = kWantsUpdate | kWantsFixed | kWantsLate;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool callbacksEnabled_ = false;  // onEnable was called without a matching onDisable
    bool destroyed_ = false;         // destroy requested and carried out at frame end
};

}  // namespace eng
