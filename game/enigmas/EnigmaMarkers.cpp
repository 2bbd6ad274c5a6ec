/*
 * Sets or clears the `disableMarker` flag of a hover component from the state of named enigmas.
 * Each start first reads the running game, and without one it only logs a warning. The two
 * listening components subscribe when the state is not yet final, let the event handler carry on
 * from there, then unsubscribe and destroy themselves once it is.
 */
#include "game/enigmas/EnigmaMarkers.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"

VELMOR_COMPONENT(ActiveMarkerWhenEnigmaTrigger, "ActiveMarkerWhenEnigmaTrigger", "Component") {
    c.field("mouse", &ActiveMarkerWhenEnigmaTrigger::mouse);
    c.field("enigmaName", &ActiveMarkerWhenEnigmaTrigger::enigmaName);
}

VELMOR_COMPONENT(DisableMarkerBetweenTwoEnigmas, "DisableMarkerBetweenTwoEnigmas", "ActiveMarkerWhenEnigmaTrigger") {
    c.field("secondEnigma", &DisableMarkerBetweenTwoEnigmas::secondEnigma);
}

VELMOR_COMPONENT(DisableMarkerIfEnigmaAbsent, "DisableMarkerIfEnigmaAbsent", "Component") {
    c.field("enigma", &DisableMarkerIfEnigmaAbsent::enigma);
    c.field("mouseComponent", &DisableMarkerIfEnigmaAbsent::mouseComponent);
}

namespace {

void noGame(const eng::Component& c) {
    eng::logWarning(c.className(), " on \"", c.gameObject()->path(),
                    "\": no game is running; the marker stays as the scene set it");
}

}  // namespace

// --- ActiveMarkerWhenEnigmaTrigger

void ActiveMarkerWhenEnigmaTrigger::start() {
    gdm_.takeRunningGame();
    if (!gdm_) {
        noGame(*this);
        return;
    }
    // An enigma solved before this point will not announce itself to a handler added later, so the
    // saved state is checked before subscribing.
    if (gdm_.solved(enigmaName)) {
        setMarkerDisabled(false);
        removeSelf();
        return;
    }
    token_ = gdm_->OnEnigmaUpdated.add([this](const std::string& id) { checkEnigmaMarker(id); }, this);
}

void ActiveMarkerWhenEnigmaTrigger::checkEnigmaMarker(const std::string& enigma) {
    // `removed_` covers enigmas reported between removeSelf and the actual destruction.
    if (removed_ || enigma != enigmaName) return;
    setMarkerDisabled(false);
    removeSelf();
}

void ActiveMarkerWhenEnigmaTrigger::setMarkerDisabled(bool disabled) {
    if (MouseComponent* m = mouse.get())
        m->disableMarker = disabled;
    else
        eng::logWarning(className(), " on \"", gameObject()->path(), "\" has no hover component to govern");
}

void ActiveMarkerWhenEnigmaTrigger::removeSelf() {
    removed_ = true;
    if (token_) {
        // Removing a handler inside the event's own call is allowed.
        if (GameDataManager* g = gdm_.get()) g->OnEnigmaUpdated.remove(token_);
        // Zero means not subscribed, so onDestroy finds nothing left to remove.
        token_ = 0;
    }
    eng::destroy(this);
}

void ActiveMarkerWhenEnigmaTrigger::onDestroy() {
    // Reached with a token when the room goes while still listening. The handler captures `this`,
    // so it must not outlive the component.
    if (token_)
        if (GameDataManager* g = gdm_.get()) g->OnEnigmaUpdated.remove(token_);
    token_ = 0;
}

// --- DisableMarkerBetweenTwoEnigmas

void DisableMarkerBetweenTwoEnigmas::start() {
    gdm_.takeRunningGame();
    if (!gdm_) {
        noGame(*this);
        return;
    }
    const bool first = gdm_.solved(enigmaName);
    const bool second = gdm_.solved(secondEnigma);
    if (first && second) {
        setMarkerDisabled(false);
        removeSelf();
        return;
    }
    // With only the second solved, or neither, the scene's own flag stands and the handler decides
    // later.
    if (first) setMarkerDisabled(true);
    // Binds the checkEnigmaMarker of this class. The method is not virtual, so the handler added
    // by the base start would call the base version, which shows the marker on `enigmaName`
    // instead of hiding it.
    token_ = gdm_->OnEnigmaUpdated.add([this](const std::string& id) { checkEnigmaMarker(id); }, this);
}

void DisableMarkerBetweenTwoEnigmas::checkEnigmaMarker(const std::string& enigma) {
    if (removed_) return;
    // If the second enigma is solved before the first, neither branch acts on either event and the
    // marker is never hidden.
    if (enigma == enigmaName && !gdm_.solved(secondEnigma)) {
        setMarkerDisabled(true);
    } else if (enigma == secondEnigma && gdm_.solved(enigmaName)) {
        setMarkerDisabled(false);
        removeSelf();
    }
}

// --- DisableMarkerIfEnigmaAbsent

void DisableMarkerIfEnigmaAbsent::start() {
    Velmor::GameDataLink gdm;
    gdm.takeRunningGame();
    if (!gdm) {
        noGame(*this);
        return;
    }
    if (gdm.solved(enigma)) return;
    if (MouseComponent* m = mouseComponent.get())
        m->disableMarker = true;
    else
        eng::logWarning("DisableMarkerIfEnigmaAbsent on \"", gameObject()->path(), "\" has no hover component to govern");
}
