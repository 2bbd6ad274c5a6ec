/*
 * Sets up a room's puzzles from the saved game: start() looks up the list of solved names, decides
 * whether the room is still untouched, and if so fires the chosen enigmas through activTrigg().
 * Everything happens in that one call, and without a running game it only logs a warning.
 */
#include "game/enigmas/ManageInitStateComponent.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/GameSingleton.h"
#include "game/enigmas/EnigmaComponent.h"

VELMOR_COMPONENT(ManageInitStateComponent, "ManageInitStateComponent", "Component") {
    c.field("enigmaPrerec", &ManageInitStateComponent::enigmaPrerec);
    c.field("enigmas", &ManageInitStateComponent::enigmas);
    c.field("initStates", &ManageInitStateComponent::initStates);
}

void ManageInitStateComponent::start() {
    eng::GameObject* helper = eng::find("LevelHelper");
    GameSingleton* gs = helper ? helper->getComponent<GameSingleton>() : nullptr;
    const GameDataManager* gdm = gs ? gs->GameDataManager() : nullptr;
    if (!gdm) {
        eng::logWarning("ManageInitStateComponent on \"", gameObject()->path(), "\": no game runs, nothing is set");
        return;
    }
    const std::vector<std::string>& solved = gdm->Enigmas();
    auto isSolved = [&solved](const std::string& id) { return std::find(solved.begin(), solved.end(), id) != solved.end(); };
    // One saved entry stops the whole set: with A and B listed and only B saved, A is not fired
    // either.
    for (const auto& e : enigmas)
        if (e && isSolved(e->name())) return;
    if (!enigmaPrerec.empty() && !isSolved(enigmaPrerec)) return;
    // Copied: a listener of the solves below may change the scene's lists.
    const std::vector<eng::Ref<EnigmaComponent>> list = enigmas;
    const std::vector<bool> states = initStates;
    // The lists pair up by index, so with three enigmas and two states the third is skipped.
    for (size_t i = 0; i < list.size(); ++i) {
        EnigmaComponent* e = list[i].get();
        if (e && !e->trigger && i < states.size() && states[i]) e->activTrigg();
    }
}
