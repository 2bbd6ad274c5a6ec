#pragma once
// Pins a named object of the room at a fixed place for good: from the
// room's start it shows no hover cursor and opens no action bar, and as
// soon as it stands anywhere but at `position` (brought in by the ghost, or
// restored elsewhere by the save) it is let go of if carried, put there with
// the rotation `rotation`, made kinematic and no longer possessable (so the
// save keeps it fixed), and the component switches itself off. An object
// already standing exactly there is left alone and watched.
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class NexusPlaceObjectComponent : public eng::Component {
public:
    std::string objectName;
    // World position of the place.
    eng::Vec3 position{};
    // Euler angles in degrees.
    eng::Vec3 rotation{};
    eng::Ref<eng::GameObject> objectToPlace;

    void start() override;
    void update() override;
};
