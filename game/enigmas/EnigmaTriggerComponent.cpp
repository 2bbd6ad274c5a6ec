/*
 * Turns calls made by name into solves and un-solves of enigmas. start looks both ids up once and
 * keeps handles, and the two solving calls go through those handles, so an id changed afterwards
 * has no effect on them. Un-solving instead reads the id at the moment of the call and goes
 * straight to the saved game, with no enigma object involved. The animation variant does no
 * lookup: its handle is a registered field.
 */
#include "game/enigmas/EnigmaTriggerComponent.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "game/core/GameSingleton.h"
#include "game/enigmas/EnigmaComponent.h"

// The two handles are not registered here, because start fills them from the ids.
VELMOR_COMPONENT(EnigmaTriggerComponent, "EnigmaTriggerComponent", "Component") {
    c.field("enigmaID", &EnigmaTriggerComponent::enigmaID);
    c.field("secondEnigmaID", &EnigmaTriggerComponent::secondEnigmaID);
    c.method("Trigger", &EnigmaTriggerComponent::Trigger);
    c.method("TriggerSecond", &EnigmaTriggerComponent::TriggerSecond);
    c.method("Untrigger", &EnigmaTriggerComponent::Untrigger);
    c.method("UntriggerFirstTriggerSecond", &EnigmaTriggerComponent::UntriggerFirstTriggerSecond);
}

VELMOR_COMPONENT(AnimatorTriggEnigma, "AnimatorTriggEnigma", "Component") {
    c.field("enigmaToTrigg", &AnimatorTriggEnigma::enigmaToTrigg);
    c.method("triggEnigma", &AnimatorTriggEnigma::triggEnigma);
}

namespace {

// Null has three causes: an empty id, a name the room lacks, or an object without the component.
// Callers treat them alike; reportMissingNames tells them apart.
EnigmaComponent* enigmaNamed(const std::string& id) {
    eng::GameObject* go = id.empty() ? nullptr : eng::find(id);
    return go ? go->getComponent<EnigmaComponent>() : nullptr;
}

// An object of the room that goes by an id and is no enigma is a fault; so
// is a second enigma the room does not have, since solving it is all that
// id is for. The first may be of another room: un-solving needs only its id.
void reportMissingNames(const EnigmaTriggerComponent& c) {
    // Pointers to the fields, not copies: the last test in the loop recognises the second id by
    // its address, so it works even when both fields hold the same text.
    const std::pair<const char*, const std::string*> ids[] = {{"enigmaID", &c.enigmaID},
                                                              {"secondEnigmaID", &c.secondEnigmaID}};
    for (const auto& [field, id] : ids) {
        if (id->empty()) continue;
        eng::GameObject* go = eng::find(*id);
        if (go && !go->getComponent<EnigmaComponent>())
            eng::logContentFault(*c.gameObject(), std::string("EnigmaTriggerComponent.") + field + ": the object \"" +
                                                      *id + "\" has no EnigmaComponent");
        else if (!go && id == &c.secondEnigmaID)
            eng::logContentFault(*c.gameObject(),
                                 "EnigmaTriggerComponent.secondEnigmaID: the room has no enigma \"" + *id + "\"");
    }
}

}  // namespace

void EnigmaTriggerComponent::start() {
    enigma = enigmaNamed(enigmaID);
    enigmaSecond = enigmaNamed(secondEnigmaID);
    reportMissingNames(*this);
}

void EnigmaTriggerComponent::Trigger() {
    if (EnigmaComponent* e = enigma.get()) e->activTrigg();
}

void EnigmaTriggerComponent::TriggerSecond() {
    if (EnigmaComponent* e = enigmaSecond.get()) e->activTrigg();
}

void EnigmaTriggerComponent::Untrigger() {
    if (GameSingleton* gs = GameSingleton::Instance())
        if (GameDataManager* gdm = gs->GameDataManager()) gdm->DeleteEnigma(enigmaID);
}

// The first id leaves the saved game before the second solve runs, so whatever reacts to that
// solve already reads the first as unsolved. The steps are independent: when the second enigma was
// not found, the first is still removed.
void EnigmaTriggerComponent::UntriggerFirstTriggerSecond() {
    Untrigger();
    TriggerSecond();
}

void AnimatorTriggEnigma::triggEnigma() {
    if (EnigmaComponent* e = enigmaToTrigg.get())
        e->activTrigg();
    else
        eng::logWarning("AnimatorTriggEnigma on \"", gameObject()->path(), "\": no enigma to solve");
}
