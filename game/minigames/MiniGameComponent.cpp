#include "game/minigames/MiniGameComponent.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"

VELMOR_COMPONENT(MiniGameComponent, "MiniGameComponent", "Component") {
    c.field("enigmaName", &MiniGameComponent::enigmaName);
    c.method("enableDisable", &MiniGameComponent::enableDisable);
}

void MiniGameComponent::start() { enigma = eng::find(enigmaName); }

void MiniGameComponent::enableDisable(int mode) {
    eng::GameObject* e = enigma.get();
    eng::Component* launcher = e ? e->getComponent("ActionStartMiniGame") : nullptr;
    if (!launcher) return;
    eng::logInfo("MiniGameComponent::StartMiniGame");
    launcher->call("enableDisable", mode == 2 ? 0 : mode);
}
