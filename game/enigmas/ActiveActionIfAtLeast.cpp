/*
 * Sets the action's greyed state each frame from two alternatives: a triggered enigma or a carried
 * object with a listed name. With both lists empty the action stays greyed.
 */
#include "game/enigmas/ActiveActionIfAtLeast.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/enigmas/ActionComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

VELMOR_COMPONENT(ActiveActionIfAtLeast, "ActiveActionIfAtLeast", "Component") {
    c.field("action", &ActiveActionIfAtLeast::action);
    c.field("enigmas", &ActiveActionIfAtLeast::enigmas);
    c.field("possessedItems", &ActiveActionIfAtLeast::possessedItems);
}

bool ActiveActionIfAtLeast::available() {
    for (const auto& e : enigmas)
        if (e && e->trigger) return true;
    // The search is repeated on later calls until a ghost with a possessor is found.
    if (!player)
        if (eng::GameObject* ghost = eng::findWithTag("Player")) player = ghost->getComponent<PossessorComponent>();
    const PossessorComponent* possessor = player.get();
    const PosessibleComponent* carried = possessor ? possessor->Possessed() : nullptr;
    if (!carried) return false;
    return std::find(possessedItems.begin(), possessedItems.end(), carried->name()) != possessedItems.end();
}

void ActiveActionIfAtLeast::update() {
    // The flag is written on each update, so a value set elsewhere lasts only until the next one.
    if (ActionComponent* a = action.get()) a->actionDisabled = !available();
}
