/*
 * Builds an audio source in awake() from the component's fields and keeps a reference to it for
 * the later play calls. The volume is worked out once, there, from the saved setting. delayed()
 * and both playClip() forms look the source up again and do nothing when it is gone.
 */
#include "game/core/InstantiateAudioSource.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "game/core/MusicSingleton.h"
#include "game/core/SaveDataHandler.h"

namespace Velmor {

VELMOR_COMPONENT(InstantiateAudioSource, "InstantiateAudioSource", "Component") {
    c.field("loop", &InstantiateAudioSource::loop);
    c.field("startOnPlay", &InstantiateAudioSource::startOnPlay);
    c.field("delayedStart", &InstantiateAudioSource::delayedStart);
    c.field("clip", &InstantiateAudioSource::clip);
    // Scenes name a component's class with "type": the field goes by "typeAudio".
    c.field("typeAudio", &InstantiateAudioSource::type);
    c.field("is3DSound", &InstantiateAudioSource::is3DSound);
    c.field("volumeRatio", &InstantiateAudioSource::volumeRatio);
    c.field("maxDistance", &InstantiateAudioSource::maxDistance);
    c.field("rolloffMode", &InstantiateAudioSource::rolloffMode);
    // The cast picks the overload without arguments.
    c.method("playClip", static_cast<void (InstantiateAudioSource::*)()>(&InstantiateAudioSource::playClip));
}

void InstantiateAudioSource::awake() {
    auto* s = gameObject()->addComponent<eng::AudioSource>();
    audioS = s;
    float setting = -1;
    SaveDataHandler* h = SaveDataHandler::Instance();
    if (h) setting = type == TypeAudio::music ? h->gs.music() : h->gs.sound();
    // -1 covers both a missing settings handler and a setting never made. Music with volumeRatio
    // 0.5 then stores 0.1 and plays at 0.05: the ratio is never saved.
    if (setting == -1.0f) {
        setting = type == TypeAudio::music ? MusicSingleton::DEFAULT_VOLUME_MUSIC : MusicSingleton::DEFAULT_VOLUME_AMBIANT;
        if (h) {
            if (type == TypeAudio::music)
                h->gs.music(setting);
            else
                h->gs.sound(setting);
        }
    }
    s->volume = setting * volumeRatio;
    s->clip = clip;
    s->loop = loop;
    if (is3DSound) {
        s->spatialBlend = 1;
        s->rolloffMode = rolloffMode;
        s->maxDistance = maxDistance;
    }
    s->playOnAwake = true;
    if (startOnPlay) s->play();
    // Independent of startOnPlay: with both set, play() is called now and again after the delay.
    if (delayedStart > 0) startRoutine(delayed(), "delayedStart");
}

eng::Routine InstantiateAudioSource::delayed() {
    co_await eng::wait(delayedStart);
    if (eng::AudioSource* s = audioS.get()) s->play();
}

// Changes the source's clip, not the `clip` field, so a later playClip() repeats this one.
void InstantiateAudioSource::playClip(std::shared_ptr<eng::AudioClip> c) {
    eng::AudioSource* s = audioS.get();
    if (!s) return;
    s->clip = std::move(c);
    s->loop = loop;
    s->play();
}

void InstantiateAudioSource::playClip() {
    if (eng::AudioSource* s = audioS.get()) s->play();
}

}  // namespace Velmor
