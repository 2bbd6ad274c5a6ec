#pragma once
// Runs an action by itself `delay` seconds after the enigma of its own object
// is solved in this visit of the room (never for an enigma that came back
// solved from the saved game), once, then switches itself off.
#include "engine/scene/Component.h"

class ActionComponent;
class EnigmaComponent;

class OnFirstTriggerStartAction : public eng::Component {
public:
    eng::Ref<ActionComponent> action;
    float delay = 1;
    // The enigma of its own object, taken when it starts.
    eng::Ref<EnigmaComponent> enigma;
    // The action was started.
    bool triggered = false;

    void start() override;
    void update() override;

private:
    eng::Routine StartAction();
};
