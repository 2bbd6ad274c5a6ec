/*
 * Registers Mask as a component, with showMaskGraphic as its one field.
 */
#include "engine/ui/Mask.h"

#include "engine/scene/Registry.h"

namespace eng {

VELMOR_COMPONENT(Mask, "Mask", "Component") { c.field("showMaskGraphic", &Mask::showMaskGraphic); }

}  // namespace eng
