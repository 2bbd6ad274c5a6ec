#include "game/interface/BoxServices.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "game/core/CharacterSoundComponent.h"
#include "game/core/GameSingleton.h"
#include "game/enigmas/ActionComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/player/PosessibleComponent.h"

namespace boxes {

namespace {

const eng::FieldInfo* fieldOf(const eng::Component& c, std::string_view name) {
    const eng::ClassInfo* info = c.classInfo();
    return info ? info->findField(name) : nullptr;
}

}  // namespace

const std::vector<std::string>* solvedEnigmas() {
    GameSingleton* gs = GameSingleton::Instance();
    ::GameDataManager* gdm = gs ? gs->GameDataManager() : nullptr;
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
    if (auto* action = object ? object->getComponent<ActionComponent>() : nullptr) action->actionDisabled = false;
}

bool possessionDisabled(const PosessibleComponent& possessible) {
    const eng::FieldInfo* f = fieldOf(possessible, "possesDisabled");
    if (!f) return false;
    const nlohmann::json v = f->write(possessible);
    return v.is_boolean() && v.get<bool>();
}

eng::Component* playVoice(eng::GameObject* speaker, int emotion, float volume) {
    if (!speaker) return nullptr;
    // A speaker with a voice picks its own clip for the emotion.
    if (auto* voice = speaker->getComponent<CharacterSoundComponent>(); voice && voice->isActiveAndEnabled()) {
        voice->playSound(emotion, volume);
        return voice;
    }
    auto* source = speaker->getComponent<eng::AudioSource>();
    if (!source || !source->clip || !source->isActiveAndEnabled()) return nullptr;
    source->play();
    return source;
}

void stopVoice(eng::Component* voice) {
    if (auto* character = dynamic_cast<CharacterSoundComponent*>(voice)) character->stopSound();
    else if (auto* source = dynamic_cast<eng::AudioSource*>(voice)) source->stop();
}

std::string lockKey(const eng::Component& owner) { return std::to_string(owner.gameObject()->instanceId()); }

}  // namespace boxes
