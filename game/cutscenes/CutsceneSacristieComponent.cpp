#include "game/cutscenes/CutsceneSacristieComponent.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "game/core/Utils.h"
#include "game/cutscenes/ReboundCameraTravelling.h"

namespace Velmor {

VELMOR_COMPONENT(CutsceneSacristieComponent, "CutsceneSacristieComponent", "CutSceneTower") {
    c.field("initPosition", &CutsceneSacristieComponent::initPosition);
}
VELMOR_COMPONENT(CutSceneGrenierComponent, "CutSceneGrenierComponent", "CutsceneSacristieComponent") {}

bool CutsceneSacristieComponent::takeStart() {
    if (enableDisable(0)) return true;
    // One of the two was refused: the other is given back, or this scene
    // would hold it for good and be refused again at every retry.
    enableDisable(1);
    return false;
}

bool CutsceneSacristieComponent::setUp() {
    return ReboundCameraTravelling::GlideStep(initPosition, kGlideDivisor, true);
}

}  // namespace Velmor
