#include "game/player/PosessibleComponent.h"

#include "engine/scene/Registry.h"

VELMOR_COMPONENT(PosessibleComponent, "PosessibleComponent", "Component") {}
