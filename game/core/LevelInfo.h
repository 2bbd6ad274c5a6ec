#pragma once
// The settings of one room, on its object "_controller": the ghost's scale
// there, whether it has fog, and the room's portals with the bounds of their
// box colliders, which the possession code reads.
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class LevelInfo : public eng::Component {
public:
    bool noFog = false;
    // The ghost's scale in this room; the arrival offset is scaled by it too.
    float echelleGhost = 1;
    // Kept for the scenes that set them: the level singleton works out the
    // scrolling flags from the room's size.
    bool disableHorizontalScroll = false;
    bool disableVerticalScroll = false;
    // Every object tagged "Portal", filled at start.
    std::vector<eng::Ref<eng::GameObject>> Portals;
    // The bounds of each portal's box collider, in the order of Portals.
    std::vector<eng::Bounds> boundy;

    void start() override;
};
