#include "game/effects/glowEffectComponent.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/VelmorComponent.h"
#include "game/player/PosessibleComponent.h"

VELMOR_COMPONENT(glowEffectComponent, "glowEffectComponent", "Component") {}

void glowEffectComponent::onEnable() {
    if (found_) return;
    found_ = true;
    player = eng::findWithTag("Player");
    sprite = gameObject()->getComponent<eng::SpriteRenderer>();
    if (eng::Transform* parent = transform()->parent()) {
        velmor = parent->gameObject()->getComponent<VelmorComponent>();
        posessible = parent->gameObject()->getComponent<PosessibleComponent>();
    }
}
