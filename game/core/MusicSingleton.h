#pragma once
// The one music and ambience player of the game, on a scene object named
// "SoundManager" with two audio sources: the music source on the object
// itself and the ambience source on a child whose name contains "Ambiant".
//
// Every scene that wants music carries its own "SoundManager" with its own
// settings. The first copy becomes the live player and is kept across scene
// loads; each later copy hands its settings to the live player at its
// creation and removes itself. The music set comes from the scene's name:
// the number before its first "_" is the chapter and picks the set, so
// rooms of one chapter keep the running music as it is, and a room of
// another chapter fades music and ambience out, then starts a track of the
// new set and fades both in. Tracks play one after the other with a random
// pause (30 to 119 s of silence) between them; they are streamed from their
// files (StreamedAudioClip), the ambience loops are whole clips.
//
// Volumes are the settings' Sound (the ambience) and Music; a setting of -1
// means not set and stands for the options' defaults (0.375 and 0.35),
// which are then written into the settings. All fades run on the scaled
// frame time.
//
// The options change volumes through SoundSetting/MusicSetting and
// ApplyVolumeSettings:
//   SaveDataHandler::Instance()->gs.music(value);
//   if (auto* m = Velmor::MusicSingleton::Instance()) m->ApplyVolumeSettings();
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneLoader.h"

namespace Velmor {

class MusicSingleton : public eng::Component {
public:
    enum class Ambiants : int {
        none = 0,
        Blackwood_Conservatory = 1,
        Blackwood_Inside_ambiance = 2,
        Blackwood_Inside_ambiance2 = 3,
        Blackwood_Outside_ambiance = 4,
        Blackwood_Outside_ambiance_owls = 5,
        Cavern = 6,
        Forest_ambiance = 7,
        Forest_ambiance_owls = 8,
        Forest_Interior = 9,
        Forest_Underwater = 10,
        Labyrinth_Battlefield_ambiance_RE = 11,
        Labyrinth_Outside_ambiance = 12,
        Labyrinth_Sea_by_night_ambiance = 13,
        Labyrinth_Windy_place_ambiance = 14,
        Oakmarsh_Abandoned_town_ambiance_interior = 15,
        Oakmarsh_Abandoned_town_ambiance_RE = 16,
    };

    static constexpr float DEFAULT_VOLUME_MUSIC = 0.1f;
    static constexpr float DEFAULT_VOLUME_AMBIANT = 0.01f;
    // What the options show for a volume that is not set.
    static constexpr float kDefaultSoundSetting = 0.375f;
    static constexpr float kDefaultMusicSetting = 0.35f;
    static constexpr int dureeMin = 30;
    static constexpr int dureeMax = 120;
    static constexpr const char* MENU_MUSIC = "Pale_Pines_Old_Dreams_V2_(intro)";
    // Set indices that are not chapters.
    static constexpr int kMenuSet = -1;
    static constexpr int kSilentSet = -2;

    // A set or event fade-out, or a fade-in, is under way (shared with the
    // routines; reset when the live player goes).
    static inline bool fadeOut = false;
    static inline bool fadeIn = false;
    static inline float fadeoutDuration = 1.5f;
    static inline float fadeinDuration = 1.5f;

    // --- scene fields
    // Computed from the scene's name at creation; the scene's value stays
    // only in the scene "Credit".
    int idxSetMusics = 0;
    Ambiants idxSetAmbiant = Ambiants::none;
    bool noMusic = false;
    // The milestone sound: an object with an audio source.
    std::shared_ptr<eng::PrefabAsset> PrefabSoundEnigma;
    // The first room of a zone: on its first visit the set's first track
    // plays rather than a random one.
    bool firstZoneRoom = false;

    // The live player, or null before the first copy.
    static MusicSingleton* Instance() { return instance.get(); }
    // The live player's target volumes (0.1 and 0.01 before there is one);
    // every fade scales by them.
    static float MusicVolume();
    static float AmbiantVolume();

    eng::AudioSource* Source() const { return source.get(); }
    eng::AudioSource* AmbiantSource() const { return audioAmbiant.get(); }

    void playMusic(const std::string& name) { playMusic(name, false); }
    // Streams track `name` ("Assets/sounds/" + name + ".wav", else ".mp3",
    // in the bundle "sounds") once; the current track again only with
    // `replay`; an empty name clears the music.
    void playMusic(const std::string& name, bool replay);
    // Switches the ambience loop (its looping is the source's own); an empty
    // name clears it.
    void playAmbiant(const std::string& name);
    // Plays `name` at once when no music plays (or it is the one already
    // asked for), else after the current music and ambience faded out.
    void playEventMusic(const std::string& name);

    bool mute() const { return _mute; }
    // Silences both sources at once and fades them out (muted) or back up.
    void setMute(bool value);
    bool muteMusic() const { return _muteMusic; }
    void setMuteMusic(bool value);
    // Applies the present mute state to both sources with a fade: fades out
    // and stops the music while muted, else fades both back to their volumes.
    void Stop();
    // The same for the music source alone, by muteMusic.
    void StopMusicOnly();
    // Unmutes the live player; both volumes come back with a fade.
    void Resume();
    // Makes `fade` seconds the fade-out duration until the next set or event
    // fade-out has finished.
    void changeFadeOut(float fade);
    void setPlayRandom(bool value) { _playRandom = value; }
    // Listener of the saved game's newly solved enigmas: plays the milestone
    // sound for a milestone enigma.
    void PlayTriggerSound(const std::string& enigma);

    // --- volumes from the settings (-1: not set, read as the default and
    // written back into the settings)
    static float SoundSetting();
    static float MusicSetting();
    // Takes the settings' volumes as the targets and moves both sources to
    // them at once, unless a fade or a mute is moving them (which then ends
    // at the new targets).
    void ApplyVolumeSettings();

    // --- reading the player's state
    const std::string& CurrentMusic() const { return currentMusic; }
    const std::string& CurrentAmbiant() const { return currentAmbiant; }
    const std::string& MusicToPlay() const { return musicToPlay; }
    bool PlayRandom() const { return _playRandom; }
    // Seconds of silence counted since the last track, and the pause drawn.
    float SilenceCounted() const { return timer; }
    float PauseBeforeNextTrack() const { return timeToPlaySong; }

    // The nine music sets, by index.
    static const std::vector<std::vector<std::string>>& MusicSets();
    // The asset name of an ambience; empty for none or an unknown value.
    static std::string AmbiantAssetName(Ambiants a);
    // The set a scene plays: the chapter number before its first "_",
    // kMenuSet for a scene without "_" (`sceneValue` in "Credit"),
    // kSilentSet with `noMusic` or for a name that names no set.
    static int SetIndexForScene(const std::string& sceneName, bool noMusic, int sceneValue);

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    eng::Routine delayListener();
    eng::Routine Stopping();
    eng::Routine StoppingMusic();
    void restartStopping();
    void restartStoppingMusic();
    // The set's first track, or one at random.
    std::string trackOf(int set, bool random) const;
    void startSetMusic();
    bool firstVisitRule(bool zoneRoom) const;
    void drawPause();


    float musicVolume = DEFAULT_VOLUME_MUSIC;
    float ambiantVolume = DEFAULT_VOLUME_AMBIANT;
    bool _mute = false;
    bool _muteMusic = false;
    bool _playRandom = true;
    std::string currentMusic;
    std::string currentAmbiant;
    eng::Ref<eng::AudioSource> audioAmbiant;
    eng::Ref<eng::AudioSource> source;
    float timer = 0;
    float timeToPlaySong = 0;
    std::string musicToPlay;
    float oldFadeout = 1.5f;
    eng::Ref<eng::GameObject> objectSoundEnigma;

    static inline eng::Ref<MusicSingleton> instance;
};

}  // namespace Velmor
