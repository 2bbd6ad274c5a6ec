#include "game/player/MouseComponent.h"

#include "engine/scene/Registry.h"

VELMOR_COMPONENT(MouseComponent, "MouseComponent", "Component") {
    c.field("snapPosition", &MouseComponent::snapPosition);
    c.field("activeMenu", &MouseComponent::activeMenu);
    c.field("disableMarker", &MouseComponent::disableMarker);
    c.field("pointerName", &MouseComponent::pointerName);
}
