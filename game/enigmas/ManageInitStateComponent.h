#pragma once
// Solves a set of enigmas once, at the first visit of a room: when it starts
// and none of its enigmas is saved yet (and its own prerequisite is), every
// enigma whose initStates entry is true is solved, each through its own
// prerequisite test.
#include <string>
#include <vector>

#include "engine/scene/Component.h"

class EnigmaComponent;

class ManageInitStateComponent : public eng::Component {
public:
    // Must be solved first; empty: no condition.
    std::string enigmaPrerec;
    std::vector<eng::Ref<EnigmaComponent>> enigmas;
    // Per entry of enigmas: solve it at the first visit.
    std::vector<bool> initStates;

    void start() override;
};
