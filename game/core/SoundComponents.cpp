/*
 * Plays and mixes the sounds of scene objects through their audio sources. Most components here
 * look up their source once at start, keep a weak reference to it and test it before use, so an
 * object without a source does nothing or logs a warning. Two of them poll in update to notice
 * that a clip has ended, since they get no call for it. Those that touch the music go through
 * MusicSingleton and fetch it anew for each use, because it may be absent.
 */
#include "game/core/SoundComponents.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "game/core/MusicSingleton.h"
#include "game/core/SaveDataHandler.h"
#include "game/enigmas/EnigmaComponent.h"

VELMOR_COMPONENT(GlobalSoundComponent, "GlobalSoundComponent", "Component") {}

VELMOR_COMPONENT(GroundSoundComponent, "GroundSoundComponent", "Component") {
    c.field("materialSound", &GroundSoundComponent::materialSound);
}

VELMOR_COMPONENT(SimpleSoundComponent, "SimpleSoundComponent", "Component") {
    c.method("playSound", &SimpleSoundComponent::playSound);
}

VELMOR_COMPONENT(Velmor::PlaySoundAfter, "PlaySoundAfter", "Component") {
    c.field("soundToPlay", &Velmor::PlaySoundAfter::soundToPlay);
    c.field("previousSound", &Velmor::PlaySoundAfter::previousSound);
    c.field("loop", &Velmor::PlaySoundAfter::loop);
    c.field("closeWithMessageBox", &Velmor::PlaySoundAfter::closeWithMessageBox);
    c.field("ifEnigmaIsTriggerPlayOnStart", &Velmor::PlaySoundAfter::ifEnigmaIsTriggerPlayOnStart);
}

// doIt is the base's registered method, which reaches this one.
VELMOR_COMPONENT(Velmor::ActionPlayMusic, "ActionPlayMusic", "ActionComponent") {}

VELMOR_COMPONENT(Velmor::AnimatorPlaySound, "AnimatorPlaySound", "Component") {
    c.field("sourceObject", &Velmor::AnimatorPlaySound::sourceObject);
    c.method("selectSource", &Velmor::AnimatorPlaySound::selectSource);
    c.method("playSound", &Velmor::AnimatorPlaySound::playSound);
    c.method("stopSound", &Velmor::AnimatorPlaySound::stopSound);
    c.method("playMusic", &Velmor::AnimatorPlaySound::playMusic);
    c.method("ChangeFadeInSpeed", &Velmor::AnimatorPlaySound::ChangeFadeInSpeed);
    c.method("stopMusic", &Velmor::AnimatorPlaySound::stopMusic);
    c.method("resumeMusic", &Velmor::AnimatorPlaySound::resumeMusic);
}

// --- GlobalSoundComponent

void GlobalSoundComponent::start() {
    ApplyEffectsVolume();
    // The handler captures this, so it is registered with this as its owner, and onDestroy must
    // remove it before the component goes away.
    gameObject()->world()->sceneLoaded.add([this](const eng::SceneInfo&) { ApplyEffectsVolume(); }, this);
}

void GlobalSoundComponent::onDestroy() { gameObject()->world()->sceneLoaded.removeOwner(this); }

void GlobalSoundComponent::ApplyEffectsVolume() {
    SaveDataHandler* h = SaveDataHandler::Instance();
    const float sound = h ? h->gs.sound() : -1.0f;
    // The value -1 stands for "not set" and is also used when there is no save handler, so both
    // cases get the default. A setting of 0 is kept and means silence.
    const float volume = sound == -1.0f ? Velmor::MusicSingleton::DEFAULT_VOLUME_AMBIANT : sound;
    // Sets the sources that exist at this moment. One created later keeps its own volume until the
    // next scene load. The music player is left out by its object's name, so renaming that object
    // would put it under the effects volume.
    for (eng::AudioSource* s : gameObject()->world()->findObjectsOfType<eng::AudioSource>())
        if (s->gameObject()->name() != "SoundManager") s->volume = volume;
}

// --- GroundSoundComponent

std::string GroundSoundComponent::SurfaceText(ObjectMaterialSound m) {
    // The order must follow the enum's numbers: Grass is 2 and picks the third text. A number
    // outside the table, which scene data could hold, gives an empty text.
    static const char* const texts[] = {"CARPET", "TILE", "GRASS", "GRAVEL", "WOOD", "NONE"};
    const int i = int(m);
    return i >= 0 && i < int(std::size(texts)) ? texts[i] : std::string();
}

void GroundSoundComponent::start() { typeColliderSound = SurfaceText(materialSound); }

// --- SimpleSoundComponent

void SimpleSoundComponent::playSound() {
    if (auto* s = gameObject()->getComponent<eng::AudioSource>())
        s->play();
    else
        eng::logWarning("SimpleSoundComponent: \"", gameObject()->path(), "\" has no audio source");
}

namespace Velmor {

// --- PlaySoundAfter

void PlaySoundAfter::start() {
    audioSource = gameObject()->getComponent<eng::AudioSource>();
    messageBox.reset();
    // Takes the first component of that class by its registered name. Without one, boxOn falls
    // back to the tag search.
    for (auto& c : gameObject()->components())
        if (c->isA("MessageBoxComponent")) {
            messageBox = c.get();
            break;
        }
    if (ifEnigmaIsTriggerPlayOnStart)
        if (auto* enigma = gameObject()->getComponent<EnigmaComponent>(); enigma && enigma->trigger) playIt();
}

void PlaySoundAfter::playIt() {
    eng::AudioSource* s = audioSource.get();
    if (!s) return;
    // Replaces the clip on the shared source, which is also how update knows which of the two
    // sounds is current.
    s->clip = soundToPlay;
    s->loop = loop;
    s->play();
}

bool PlaySoundAfter::boxOn() const {
    // The box's own flag when its class exposes it, else whether any bubble
    // is up: open bubbles carry the tag "MessageBox".
    if (eng::Component* box = messageBox.get())
        if (const eng::FieldInfo* f = box->classInfo() ? box->classInfo()->findField("boxOn") : nullptr) {
            // Writing the field out as JSON is the way to read it without knowing the box's class.
            // Anything but a boolean falls through to the tag search.
            const nlohmann::json v = f->write(*box);
            if (v.is_boolean()) return v.get<bool>();
        }
    return eng::findWithTag("MessageBox") != nullptr;
}

void PlaySoundAfter::update() {
    eng::AudioSource* s = audioSource.get();
    if (!s) return;
    // Clips are compared as pointers, so it must be the same loaded asset, not one of equal name.
    // Once playIt has put in a different soundToPlay, this test fails and the sound is not started
    // again. A source that holds some third clip is left alone.
    if (s->clip == previousSound && !s->isPlaying()) {
        playIt();
    } else if (s->clip == soundToPlay && closeWithMessageBox && !boxOn()) {
        s->stop();
        s->clip.reset();
    }
}

// --- ActionPlayMusic

void ActionPlayMusic::start() { source = gameObject()->getComponent<eng::AudioSource>(); }

void ActionPlayMusic::doIt() {
    eng::AudioSource* s = source.get();
    if (!s) {
        eng::logWarning("ActionPlayMusic: \"", gameObject()->path(), "\" has no audio source");
        return;
    }
    // While the clip plays, a new fade would start it over and unbalance the muting.
    if (s->isPlaying()) return;
    startRoutine(fade(), "fade");
}

// Here t counts the fade from 0 to 1, with each frame adding its time divided by 2.5: a frame of
// 0.05 s adds 0.02. At t = 0.5, 1.25 s in, the music is at half its set volume and the object's
// clip starts. The volume is computed from the setting each time, not from the last value, so a
// change of the setting during the fade is followed.
eng::Routine ActionPlayMusic::fade() {
    bool started = false;
    for (float t = 0;; t += eng::Time::deltaTime() / 2.5f) {
        MusicSingleton* music = MusicSingleton::Instance();
        // The last step can overshoot, for example to t = 1.02. The clamp then gives volume 0
        // instead of a negative one.
        if (eng::AudioSource* m = music ? music->Source() : nullptr)
            m->volume = MusicSingleton::MusicVolume() * (1 - std::min(t, 1.0f));
        if (!started && t >= 0.5f) {
            started = true;
            if (eng::AudioSource* s = source.get()) {
                s->loop = false;
                s->volume = MusicSingleton::AmbiantVolume();
                s->play();
            }
        }
        if (t > 1) {
            if (music) music->setMuteMusic(true);
            // Set only once the music is muted, so update can't unmute it in the middle of the
            // fade. A clip shorter than the remaining 1.25 s has already ended by now, and the
            // next update brings the music back.
            play = true;
            co_return;
        }
        co_await eng::nextFrame();
    }
}

void ActionPlayMusic::update() {
    eng::AudioSource* s = source.get();
    if (play && s && !s->isPlaying()) {
        // Cleared first, so the music is unmuted once per fade and not on each later frame.
        play = false;
        if (MusicSingleton* music = MusicSingleton::Instance()) music->setMuteMusic(false);
    }
}

// --- AnimatorPlaySound

eng::AudioSource* AnimatorPlaySound::selected() {
    // An empty list, a negative or too large index and a destroyed object all end as null here,
    // with a warning. This is the only range check, as selectSource stores what it is given.
    eng::GameObject* go = index >= 0 && size_t(index) < sourceObject.size() ? sourceObject[size_t(index)].get() : nullptr;
    if (!go) {
        eng::logWarning("AnimatorPlaySound: \"", gameObject()->path(), "\" has no sound source ", index);
        return nullptr;
    }
    auto* s = go->getComponent<eng::AudioSource>();
    if (!s) eng::logWarning("AnimatorPlaySound: \"", go->path(), "\" has no audio source");
    source = s;
    return s;
}

void AnimatorPlaySound::selectSource(int i) { index = i; }

void AnimatorPlaySound::playSound(const std::string& sound) {
    if (eng::AudioSource* s = selected()) {
        s->clip = eng::Assets::instance().load<eng::AudioClip>("sounds", "Assets/sounds/" + sound + ".wav");
        s->play();
    }
    // Reset even when no source was found, so a selection lasts for one sound call. An event that
    // needs another entry must call selectSource before each playSound or stopSound.
    index = 0;
}

void AnimatorPlaySound::stopSound() {
    if (eng::AudioSource* s = selected()) s->stop();
    index = 0;
}

// The music calls don't use the selected entry and leave it as it is. Without a music player they
// do nothing.
void AnimatorPlaySound::playMusic(const std::string& music) {
    if (MusicSingleton* m = MusicSingleton::Instance()) m->playEventMusic(music);
}

void AnimatorPlaySound::ChangeFadeInSpeed(float speed) {
    if (MusicSingleton* m = MusicSingleton::Instance()) m->changeFadeOut(speed);
}

void AnimatorPlaySound::stopMusic() {
    if (MusicSingleton* m = MusicSingleton::Instance()) m->StopMusicOnly();
}

void AnimatorPlaySound::resumeMusic() {
    if (MusicSingleton* m = MusicSingleton::Instance()) m->Resume();
}

}  // namespace Velmor
