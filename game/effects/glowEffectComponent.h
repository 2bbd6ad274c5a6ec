#pragma once
// The glow sprite of a possessable object (a child "Glow" of the object):
// it brightens as the ghost comes within 2 units of a possessable object
// that does not refuse possession, from nothing at 2 units to 0.6 at the
// ghost, and goes dark otherwise. Only the alpha changes.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class SpriteRenderer;
}
class VelmorComponent;
class PosessibleComponent;

class glowEffectComponent : public eng::Component {
public:
    // Within this distance of the ghost the glow shows.
    static constexpr float kReach = 2;
    static constexpr float kMaxAlpha = 0.6f;

    // Found when it starts; the ghost again while it is missing (it is made
    // once the room has loaded).
    eng::Ref<eng::GameObject> player;
    eng::Ref<eng::SpriteRenderer> sprite;
    eng::Ref<VelmorComponent> velmor;
    eng::Ref<PosessibleComponent> posessible;

    void start() override;
    void update() override;
};
