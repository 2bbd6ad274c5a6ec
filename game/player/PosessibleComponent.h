#pragma once
// An object the ghost can possess and carry. What is here so far is the flag
// of its possession animation, until whose end the ghost leaves the object
// where it is.
#include "engine/scene/Component.h"

class PosessibleComponent : public eng::Component {
public:
    // The possession animation runs.
    bool animPossess = false;
};
