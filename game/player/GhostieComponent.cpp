#include "game/player/GhostieComponent.h"

#include "engine/scene/Registry.h"

VELMOR_COMPONENT(GhostieComponent, "GhostieComponent", "Component") {
    c.field("disabled", &GhostieComponent::disabled);
    c.field("strongSoul", &GhostieComponent::strongSoul);
    c.field("vision", &GhostieComponent::vision);
    c.field("passer", &GhostieComponent::passer);
}
