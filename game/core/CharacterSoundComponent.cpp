/*
 * Plays one voice clip at a time on the object's audio source and moves its volume frame by frame.
 * playSound either starts a random clip of the requested type or, while a voice is audible, stores
 * the request in _soundType and _volume and sets fadeOut. update then lowers the volume to zero,
 * stops the source and hands the stored request back to playSound, which sets fadeIn for the rise
 * to volumeMax. While muted is set, playSound and update do nothing; ForcePlayAfterMute ends that
 * state.
 */
#include "game/core/CharacterSoundComponent.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "game/core/SaveDataHandler.h"

VELMOR_COMPONENT(CharacterSoundComponent, "CharacterSoundComponent", "Component") {
    c.field("speachs", &CharacterSoundComponent::speachs);
    c.field("laughs", &CharacterSoundComponent::laughs);
    c.field("angers", &CharacterSoundComponent::angers);
    c.field("possess", &CharacterSoundComponent::possess);
    c.field("unpossess", &CharacterSoundComponent::unpossess);
    c.field("passingThroughs", &CharacterSoundComponent::passingThroughs);
    c.field("passingThroughsPaper", &CharacterSoundComponent::passingThroughsPaper);
    c.method("playSound", static_cast<void (CharacterSoundComponent::*)(int)>(&CharacterSoundComponent::playSound));
    c.method("stopSound", &CharacterSoundComponent::stopSound);
    c.method("Mute", &CharacterSoundComponent::Mute);
}

namespace {
constexpr const char* kVoiceFolder = "Assets/sounds/Sounds FX/";
constexpr float kNormalStart = 0.15f;
}  // namespace

void CharacterSoundComponent::start() { source = gameObject()->getComponent<eng::AudioSource>(); }

// A voice asked for before the component started still finds its source.
eng::AudioSource* CharacterSoundComponent::audio() {
    if (!source) source = gameObject()->getComponent<eng::AudioSource>();
    return source.get();
}

// An unknown type gives null, which playSound treats like an empty list: no clip starts.
const std::vector<std::string>* CharacterSoundComponent::listOf(int soundType) const {
    switch (soundType) {
        case NORMAL: return &speachs;
        case LAUGH: return &laughs;
        case ANGRY: return &angers;
        case POSSES: return &possess;
        case UNPOSSES: return &unpossess;
        case PASSING_THROUGH: return &passingThroughs;
        case PASSING_THROUGH_PAPER: return &passingThroughsPaper;
        default: return nullptr;
    }
}

void CharacterSoundComponent::playSound(int soundType) { playSound(soundType, soundType == NORMAL ? 1.0f : 0.05f); }

void CharacterSoundComponent::playSound(int soundType, float volume) {
    if (muted) return;
    const std::vector<std::string>* list = listOf(soundType);
    eng::AudioSource* s = audio();
    if (!s) {
        eng::logWarning("CharacterSoundComponent: \"", gameObject()->path(), "\" has no audio source");
        return;
    }
    SaveDataHandler* settings = SaveDataHandler::Instance();
    const float effects = settings ? settings->gs.sound() : -1.0f;
    // A set effects level replaces the requested volume altogether: with the setting at 0.8, a
    // request at 0.05 still rises to 0.8.
    volumeMax = effects == -1.0f ? volume : effects;
    if (s->isPlaying()) {
        // Only one request waits, so a newer one overwrites it. A voice playing at volume 0 has
        // nothing to fade, and the request is dropped.
        if (s->volume > 0) {
            fadeOut = true;
            _soundType = soundType;
            _volume = volume;
        }
        return;
    }
    if (!list || list->empty()) return;
    const std::string& name = (*list)[size_t(eng::Random::range(0, int(list->size())))];
    s->clip = eng::Assets::instance().load<eng::AudioClip>("sounds", kVoiceFolder + name + ".wav");
    // NORMAL starts at 0.15, or at volumeMax if that is lower, so its first words are heard; the
    // other types rise from silence.
    s->volume = soundType == NORMAL ? std::min(kNormalStart, volumeMax) : 0.0f;
    s->play();
    fadeIn = true;
}

void CharacterSoundComponent::stopSound() { fadeOut = true; }

void CharacterSoundComponent::Mute() {
    muted = true;
    if (eng::AudioSource* s = audio()) {
        s->volume = 0;
        s->stop();
    }
}

void CharacterSoundComponent::ForcePlayAfterMute(int soundType, float volume) {
    if (!muted) return;
    if (eng::AudioSource* s = audio()) s->stop();
    // A fade asked for while muted (a click on a box calls stopSound) has
    // nothing left to fade: kept, it would cut the forced voice at once.
    fadeOut = false;
    _soundType = -1;
    _volume = -1;
    // Cleared before the call, because playSound returns at once while muted. The source was
    // stopped above so that the clip starts now instead of queueing.
    muted = false;
    playSound(soundType, volume);
}

void CharacterSoundComponent::update() {
    if (muted) return;
    eng::AudioSource* s = source.get();
    if (!s) return;
    const float dt = eng::Time::deltaTime();
    // The fade-out comes first: a fadeIn still set has no effect until it is over.
    if (fadeOut) {
        // Falls by 1.0 a second, so a voice at 0.8 is silent after 0.8 seconds.
        s->volume = std::max(0.0f, s->volume - dt);
        if (s->volume <= 0) {
            fadeOut = false;
            s->stop();
            if (_soundType != -1) {
                const int type = _soundType;
                const float volume = _volume;
                // The queue is emptied before playSound runs, so that a request it might queue is
                // not wiped afterwards.
                _soundType = -1;
                _volume = -1;
                playSound(type, volume);
            }
        }
    } else if (fadeIn) {
        // Rises by 0.2 a second: from 0.15 to 0.8 takes about 3.25 seconds.
        if (s->volume >= volumeMax)
            fadeIn = false;
        else
            s->volume += dt / 5;
    }
}
