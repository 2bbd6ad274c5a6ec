#pragma once
// Solving and unsolving enigmas from scene and animation events: the
// operations here are called by name from the scenes' bindings and
// animations; no code calls them.
#include <string>

#include "engine/scene/Component.h"

class EnigmaComponent;

// Two enigmas, found by their ids when the component starts.
class EnigmaTriggerComponent : public eng::Component {
public:
    std::string enigmaID;
    std::string secondEnigmaID;
    eng::Ref<EnigmaComponent> enigma;
    eng::Ref<EnigmaComponent> enigmaSecond;

    // activTrigg on the first enigma, when it was found.
    void Trigger();
    // activTrigg on the second enigma, when it was found.
    void TriggerSecond();
    // Removes enigmaID from the saved game when a game runs; the enigma
    // object's own flags stay, so it counts as unsolved from the next visit.
    void Untrigger();
    void UntriggerFirstTriggerSecond();

    void start() override;
};

// Solves one enigma from an animation event.
class AnimatorTriggEnigma : public eng::Component {
public:
    eng::Ref<EnigmaComponent> enigmaToTrigg;
    void triggEnigma();
};
