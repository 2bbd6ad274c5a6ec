// The registrations of the stand-ins of BoxTestSupport.h: the boxes reach
// enigmas, actions and possessible objects through the calls and fields
// these register, as they reach the game's own.
#include "engine/scene/Registry.h"
#include "tests/game/interface/BoxTestSupport.h"

VELMOR_COMPONENT(boxtest::CountedEnigma, "CountedEnigma", "EnigmaComponent") {
    c.method("activTrigg", &boxtest::CountedEnigma::activTrigg);
}

VELMOR_COMPONENT(boxtest::CountedAction, "CountedAction", "ActionComponent") {
    c.field("actionDisabled", &boxtest::CountedAction::actionDisabled);
    c.method("doIt", &boxtest::CountedAction::doIt);
}

VELMOR_COMPONENT(boxtest::FlaggedPossessible, "FlaggedPossessible", "PosessibleComponent") {
    c.field("possesDisabled", &boxtest::FlaggedPossessible::possesDisabled);
}
