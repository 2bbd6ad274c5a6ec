#include "game/enigmas/EnigmaComponent.h"

#include "engine/scene/Registry.h"

VELMOR_COMPONENT(EnigmaComponent, "EnigmaComponent", "Component") {
    c.field("trigger", &EnigmaComponent::trigger);
}
