#pragma once
// A room exit on an object tagged "Portal" with a box collider. What is here
// so far: the portal whose crossing is under way, and whether the ghost may
// cross it carrying an object.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

class PortalComponent : public eng::Component {
public:
    // Cleared on every level load.
    static inline eng::Ref<PortalComponent> currentlyActive;

    bool canIPassWithObject = true;
    // Points the ghost aims at when it leaves through this portal carrying
    // an object; the nearest one counts. May be empty.
    std::vector<eng::Ref<eng::Transform>> targetTransitionTransforms;
};
