/*
 * Gives the interface boxes a narrow set of free functions over the game singleton, enigmas,
 * actions and voices. They keep no state of their own and look the singleton up on each call, so
 * they also answer before a game runs.
 */
#include "game/interface/BoxServices.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "game/core/CharacterSoundComponent.h"
#include "game/core/GameSingleton.h"
#include "game/enigmas/ActionComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/player/PosessibleComponent.h"

namespace boxes {

const std::vector<std::string>* solvedEnigmas() {
    GameSingleton* gs = GameSingleton::Instance();
    ::GameDataManager* gdm = gs ? gs->GameDataManager() : nullptr;
    // This points at the manager's own list and is no copy, so it must not outlive the manager.
    return gdm ? &gdm->Enigmas() : nullptr;
}

bool isSolved(const std::string& id) {
    if (id.empty()) return false;
    const std::vector<std::string>* solved = solvedEnigmas();
    return solved && std::find(solved->begin(), solved->end(), id) != solved->end();
}

bool uiIsOn() {
    GameSingleton* gs = GameSingleton::Instance();
    return gs && (gs->isMapOn || gs->isCodexOn || gs->isMenuOn);
}

void solveEnigma(EnigmaComponent* enigma) {
    if (enigma) enigma->activTrigg();
}

void runAction(eng::GameObject* object) {
    if (!object) return;
    if (auto* action = object->getComponent<ActionComponent>())
        action->doIt();
    else
        eng::logWarning("MessageBoxComponent: \"", object->path(), "\" launches its action but has no ActionComponent");
}

void enableAction(eng::GameObject* object) {
    // A null object or one without an action is passed over silently here, while runAction() warns
    // about a missing component.
    if (auto* action = object ? object->getComponent<ActionComponent>() : nullptr) action->actionDisabled = false;
}

bool possessionDisabled(const PosessibleComponent& possessible) { return possessible.possesDisabled; }

eng::Component* playVoice(eng::GameObject* speaker, int soundType, float volume) {
    auto* voice = speaker ? speaker->getComponent<CharacterSoundComponent>() : nullptr;
    // A disabled voice component counts as a silent speaker, so the caller gets nothing to stop
    // later.
    if (!voice || !voice->isActiveAndEnabled()) return nullptr;
    voice->playSound(soundType, volume);
    return voice;
}

void stopVoice(eng::Component* voice) {
    // The cast yields null both for a null voice and for a component of another type.
    if (auto* sound = dynamic_cast<CharacterSoundComponent*>(voice)) sound->stopSound();
}

// Two components on one object share a key: with instance id 42 both get "42".
std::string lockKey(const eng::Component& owner) { return std::to_string(owner.gameObject()->instanceId()); }

}  // namespace boxes
