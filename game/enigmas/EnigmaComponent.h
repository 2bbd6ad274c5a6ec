#pragma once
// An enigma object, named by its enigma id. What is here so far is whether
// it is solved.
#include "engine/scene/Component.h"

class EnigmaComponent : public eng::Component {
public:
    // The enigma is solved.
    bool trigger = false;
};
