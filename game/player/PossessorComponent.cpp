#include "game/player/PossessorComponent.h"

#include "engine/scene/Registry.h"

VELMOR_COMPONENT(PossessorComponent, "PossessorComponent", "Component") {}
