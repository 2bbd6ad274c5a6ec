#pragma once
// The small sound components of scene objects: the effects volume for a
// whole scene, the surface of a ground for collision sounds, a sound to play
// on a call, a sound that follows another, an object action that plays its
// own tune in place of the music, and the receiver of animation events that
// plays sounds and drives the music player.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"
#include "game/enigmas/ActionComponent.h"

// Every audio source of the loaded scenes, except the music player's own,
// gets the effects volume (the settings' Sound, 0.01 when not set), at start
// and after every scene load.
class GlobalSoundComponent : public eng::Component {
public:
    void start() override;
    void onDestroy() override;
    // What start and each scene load do.
    void ApplyEffectsVolume();
};

// Names the surface of a ground; a possessed object that hits it builds its
// collision clip's name from TypeColliderSound.
class GroundSoundComponent : public eng::Component {
public:
    enum class ObjectMaterialSound : int { Carpet = 0, Tile = 1, Grass = 2, Gravel = 3, Wood = 4, None = 5 };

    ObjectMaterialSound materialSound = ObjectMaterialSound::Carpet;

    // "CARPET", "TILE", "GRASS", "GRAVEL", "WOOD" or "NONE", from start on.
    const std::string& TypeColliderSound() const { return typeColliderSound; }
    static std::string SurfaceText(ObjectMaterialSound m);

    void start() override;

private:
    std::string typeColliderSound;
};

// playSound() plays the object's audio source (bound in scenes).
class SimpleSoundComponent : public eng::Component {
public:
    void playSound();
};

namespace Velmor {

// Plays soundToPlay once the source has finished previousSound (or at once
// when both are empty), or at start when the object's enigma is solved and
// ifEnigmaIsTriggerPlayOnStart is set; with closeWithMessageBox it stops
// when the object's message box closes.
class PlaySoundAfter : public eng::Component {
public:
    std::shared_ptr<eng::AudioClip> soundToPlay;
    std::shared_ptr<eng::AudioClip> previousSound;
    bool loop = false;
    bool closeWithMessageBox = false;
    bool ifEnigmaIsTriggerPlayOnStart = false;

    void start() override;
    void update() override;

private:
    void playIt();
    // Whether the object's message box shows a bubble.
    bool boxOn() const;

    eng::Ref<eng::AudioSource> audioSource;
    eng::Ref<eng::Component> messageBox;
};

// An object action that fades the music out over 2.5 s, plays the object's
// own clip from halfway through that fade at the ambience volume, keeps the
// music muted while it plays and lets it come back after. Its Action does
// nothing while its clip plays; the base action's message, sound, animation
// and enigma play no part, and its own start step replaces the base's.
class ActionPlayMusic : public ActionComponent {
public:
    void doIt() override;
    bool Playing() const { return play; }

    void start() override;
    void update() override;

private:
    eng::Routine fade();

    eng::Ref<eng::AudioSource> source;
    bool play = false;
};

// The receiver of animation events for sounds and the music player.
class AnimatorPlaySound : public eng::Component {
public:
    // Objects with audio sources; entry 0 unless an event selects another.
    std::vector<eng::Ref<eng::GameObject>> sourceObject;

    // The entry the next sound call uses.
    void selectSource(int index);
    // Plays "Assets/sounds/" + sound + ".wav" of the bundle "sounds" on the
    // selected entry, then selects entry 0 again.
    void playSound(const std::string& sound);
    void stopSound();
    void playMusic(const std::string& music);
    void ChangeFadeInSpeed(float speed);
    void stopMusic();
    void resumeMusic();

    int SelectedIndex() const { return index; }

private:
    eng::AudioSource* selected();

    int index = 0;
    eng::Ref<eng::AudioSource> source;
};

}  // namespace Velmor
