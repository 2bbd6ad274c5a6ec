#pragma once
// The glow sprite of a possessable object (a child "Glow" of the object).
// What is here so far is what it finds when first enabled: the ghost, its own
// sprite, and the parent object's identity and possession components.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class SpriteRenderer;
}
class VelmorComponent;
class PosessibleComponent;

class glowEffectComponent : public eng::Component {
public:
    eng::Ref<eng::GameObject> player;
    eng::Ref<eng::SpriteRenderer> sprite;
    eng::Ref<VelmorComponent> velmor;
    eng::Ref<PosessibleComponent> posessible;

    void onEnable() override;

private:
    bool found_ = false;
};
