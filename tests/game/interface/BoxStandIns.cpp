// The registrations of the stand-ins of BoxTestSupport.h.
#include "engine/scene/Registry.h"
#include "tests/game/interface/BoxTestSupport.h"

VELMOR_COMPONENT(boxtest::CountedAction, "CountedAction", "ActionComponent") {}

