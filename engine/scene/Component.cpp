/*
 * Implements what components share: access to their object, switching on and off, routines and
 * calls by method name. Most of it forwards to the owning object or, through it, to the world,
 * which runs the enable and disable steps and holds the routines. Delayed calls combine the two: a
 * routine waits, then looks the method up in the class information.
 */
#include "engine/scene/Component.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"

namespace eng {

const char* valueKindName(ValueKind k) {
    switch (k) {
        case ValueKind::None: return "none";
        case ValueKind::String: return "string";
        case ValueKind::Int: return "int";
        case ValueKind::Float: return "float";
        case ValueKind::Bool: return "bool";
        case ValueKind::Object: return "object";
    }
    return "?";
}

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

// Name, tag and compareTag need an owning object; unlike transform(), they do not check for one.
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::compareTag(std::string_view t) const { return gameObject_->compareTag(t); }

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // The flag is already stored, so a change made while the object is being built or before awake
    // still counts, but the world is not told here.
    if (!gameObject_ || gameObject_->building_ || !awoken_ || destroyed_) return;
    if (!gameObject_->activeInHierarchy()) return;
    if (e)
        gameObject_->world()->enableComponent(this);
    else
        gameObject_->world()->disableComponent(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroyed_;
}

std::string Component::className() const {
    if (classInfo_) return classInfo_->name;
    // Without class information the name comes from the language runtime, and its form depends on
    // the compiler.
    return typeid(*this).name();
}

bool Component::isA(std::string_view n) const { return classInfo_ && classInfo_->isA(n); }

RoutineHandle Component::startRoutine(Routine routine, std::string routineName) {
    if (!gameObject_ || !gameObject_->activeInHierarchy()) {
        // As the platform does: a routine cannot start on an inactive object.
        logWarning("Coroutine '", routineName, "' couldn't be started because the game object '",
                   gameObject_ ? gameObject_->name() : std::string("?"), "' is inactive!");
        // The caller gets an empty handle, and the routine is destroyed without being handed to
        // the world.
        return {};
    }
    return gameObject_->world()->routines().start(std::move(routine), this, std::move(routineName));
}

void Component::stopRoutine(const std::string& n) {
    if (gameObject_) gameObject_->world()->routines().stop(this, n);
}
void Component::stopRoutine(RoutineHandle h) {
    if (gameObject_) gameObject_->world()->routines().stop(h);
}
void Component::stopAllRoutines() {
    if (gameObject_) gameObject_->world()->routines().stopAll(this);
}

namespace {
// The method name is taken by value because the routine outlives the call that made it; a
// reference would dangle after the wait.
Routine invokeLater(Component* self, std::string method, float seconds) {
    co_await wait(seconds);
    self->call(method);
}
}  // namespace

void Component::invoke(std::string method, float seconds) {
    // Copied before `method` is moved from, so the routine carries the method's name and
    // stopRoutine can stop the pending call by it.
    std::string n = method;
    startRoutine(invokeLater(this, std::move(method), seconds), std::move(n));
}

bool Component::call(std::string_view method, const Value& arg) {
    const MethodInfo* m = classInfo_ ? classInfo_->findMethod(method) : nullptr;
    if (!m) {
        logWarning("No method \"", method, "\" on ", className(), " (object \"",
                   gameObject_ ? gameObject_->path() : std::string("?"), "\")");
        return false;
    }
    // The result is whatever the method's invoker returns, so false does not always mean that the
    // name was unknown.
    return m->invoke(*this, arg);
}

void Component::wantTransformEvents() {
    if (Transform* t = transform()) {
        // Asking twice leaves one entry, so a component is not listed again for the same
        // transform.
        for (Component* c : t->listeners_)
            if (c == this) return;
        t->listeners_.push_back(this);
    }
}

}  // namespace eng
