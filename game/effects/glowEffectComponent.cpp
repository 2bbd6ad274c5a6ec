/*
 * Sets a sprite's alpha each frame from the distance to the ghost and the possession state of the
 * parent object. The references come from start, and update does nothing unless the sprite and
 * both parent components were found.
 */
#include "game/effects/glowEffectComponent.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/VelmorComponent.h"
#include "game/player/PosessibleComponent.h"

VELMOR_COMPONENT(glowEffectComponent, "glowEffectComponent", "Component") {}

void glowEffectComponent::start() {
    player = eng::findWithTag("Player");
    sprite = gameObject()->getComponent<eng::SpriteRenderer>();
    if (eng::Transform* parent = transform()->parent()) {
        velmor = parent->gameObject()->getComponent<VelmorComponent>();
        posessible = parent->gameObject()->getComponent<PosessibleComponent>();
    }
}

void glowEffectComponent::update() {
    eng::SpriteRenderer* s = sprite.get();
    const VelmorComponent* id = velmor.get();
    const PosessibleComponent* p = posessible.get();
    if (!s || !id || !p) return;
    if (!player) player = eng::findWithTag("Player");
    const eng::GameObject* ghost = player.get();

    // A missing ghost counts as standing exactly at the limit, which fails the strict test below
    // and turns the glow off.
    const float d = ghost ? eng::Vec2::distance(ghost->transform()->position().xy(), transform()->position().xy())
                          : kReach;
    if (d < kReach && id->isPossessible() && !p->possesDisabled) {
        // At distance 1 the alpha is 0.5 * 0.6 = 0.3. The factor 0.5 is 1 / kReach, so the two
        // must change together. The formula stays under 1, so an alpha of 1 set elsewhere is left
        // alone while the ghost is near.
        if (s->color.a < 1) s->color.a = (1 - 0.5f * d) * kMaxAlpha;
    } else if (s->color.a > 0) {
        s->color.a = 0;
    }
}
