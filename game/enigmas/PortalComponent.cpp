#include "game/enigmas/PortalComponent.h"

#include "engine/scene/Registry.h"

VELMOR_COMPONENT(PortalComponent, "PortalComponent", "Component") {
    c.field("canIPassWithObject", &PortalComponent::canIPassWithObject);
    c.field("targetTransitionTransforms", &PortalComponent::targetTransitionTransforms);
}
