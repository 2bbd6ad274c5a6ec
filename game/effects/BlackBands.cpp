#include "game/effects/BlackBands.h"

#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"

VELMOR_COMPONENT(Velmor::BlackBands, "BlackBands", "Component") {
    c.method("changeParent", &Velmor::BlackBands::changeParent);
}

namespace Velmor {

void BlackBands::changeParent() { transform()->setParent(nullptr); }

}  // namespace Velmor
