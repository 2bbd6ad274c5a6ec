// The registrations of the stand-ins of BoxTestSupport.h: the boxes read a
// possessible object's refusal through the field it registers.
#include "engine/scene/Registry.h"
#include "tests/game/interface/BoxTestSupport.h"

VELMOR_COMPONENT(boxtest::CountedAction, "CountedAction", "ActionComponent") {}

VELMOR_COMPONENT(boxtest::FlaggedPossessible, "FlaggedPossessible", "PosessibleComponent") {
    c.field("possesDisabled", &boxtest::FlaggedPossessible::possesDisabled);
}
