/*
 * Polls the enigma beside it until it is solved during this visit, then starts a routine that
 * waits and calls the action's doIt(). A missing enigma or action is only warned about at the
 * start.
 */
#include "game/enigmas/OnFirstTriggerStartAction.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "game/enigmas/ActionComponent.h"
#include "game/enigmas/EnigmaComponent.h"

VELMOR_COMPONENT(OnFirstTriggerStartAction, "OnFirstTriggerStartAction", "Component") {
    c.field("action", &OnFirstTriggerStartAction::action);
    c.field("delay", &OnFirstTriggerStartAction::delay);
}

void OnFirstTriggerStartAction::start() {
    enigma = gameObject()->getComponent<EnigmaComponent>();
    triggered = false;
    if (!enigma) eng::logWarning("OnFirstTriggerStartAction on \"", gameObject()->path(), "\": the object has no enigma");
    if (!action) eng::logWarning("OnFirstTriggerStartAction on \"", gameObject()->path(), "\": no action to run");
}

void OnFirstTriggerStartAction::update() {
    const EnigmaComponent* e = enigma.get();
    if (!e || triggered || !e->trigger || !e->firstActivation) return;
    // Set before the routine starts: the wait spans frames, and update() would otherwise start
    // another routine on each.
    triggered = true;
    startRoutine(StartAction(), "StartAction");
}

eng::Routine OnFirstTriggerStartAction::StartAction() {
    co_await eng::wait(delay);
    // Read after the wait, as the action may be destroyed meanwhile.
    if (ActionComponent* a = action.get()) a->doIt();
    setEnabled(false);
}
