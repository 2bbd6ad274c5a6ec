/*
 * Keeps one music track and one ambience loop playing across scene changes. awake makes its object
 * the live player, or passes its scene's settings to the existing one and destroys itself. The
 * live player's update then runs the fades, starts the next track once the old one is silent, and
 * counts the pauses. Fade flags and durations are static, so a later copy can start a fade that
 * the live player finishes. Mutes run separately in the routines Stopping and StoppingMusic, which
 * change the same source volumes.
 */
#include "game/core/MusicSingleton.h"

#include <algorithm>
#include <charconv>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioStream.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/MilestoneEnigmas.h"
#include "game/core/SaveDataHandler.h"

namespace Velmor {

namespace {

constexpr const char* kBundle = "sounds";
constexpr const char* kTrackFolder = "Assets/sounds/";
constexpr const char* kAmbiantFolder = "Assets/sounds/Sounds FX/Global Others/Atmospheric/";

// Indexed by the value of Ambiants, so both lists must keep the same order; entry 0 stands for
// none.
const char* const kAmbiantNames[] = {
    "",
    "Blackwood - Conservatory",
    "Blackwood - Inside ambiance",
    "Blackwood - Inside ambiance2",
    "Blackwood - Outside ambiance",
    "Blackwood - Outside ambiance+owls",
    "Cavern",
    "Forest - ambiance",
    "Forest - ambiance+owls",
    "Forest - Interior",
    "Forest - Underwater",
    "Labyrinth - Battlefield ambiance_RE",
    "Labyrinth - Outside ambiance",
    "Labyrinth - Sea by night ambiance",
    "Labyrinth - Windy place ambiance",
    "Oakmarsh - Abandoned town ambiance_interior",
    "Oakmarsh - Abandoned town ambiance_RE",
};

// Moves `v` by `step` towards `target` without passing it, and never below 0.
float lowered(float v, float step) { return std::max(0.0f, v - step); }

std::shared_ptr<eng::StreamedAudioClip> loadTrack(const std::string& name) {
    auto& assets = eng::Assets::instance();
    for (const char* ext : {".wav", ".mp3"}) {
        const std::string path = kTrackFolder + name + ext;
        if (assets.hasAsset(kBundle, path)) return assets.load<eng::StreamedAudioClip>(kBundle, path);
    }
    eng::logWarning("MusicSingleton: no track \"", name, "\" (.wav or .mp3) in the bundle \"", kBundle, "\"; no music");
    return nullptr;
}

// Writes the fallback into the settings only when a handler exists; without one it is just
// returned. The exact comparison works because -1 is a marker that a float holds exactly.
float settingOr(float value, float fallback, bool music) {
    if (value != -1.0f) return value;
    if (SaveDataHandler* h = SaveDataHandler::Instance()) {
        if (music)
            h->gs.music(fallback);
        else
            h->gs.sound(fallback);
    }
    return fallback;
}

}  // namespace

VELMOR_COMPONENT(MusicSingleton, "MusicSingleton", "Component") {
    c.field("idxSetMusics", &MusicSingleton::idxSetMusics);
    c.field("idxSetAmbiant", &MusicSingleton::idxSetAmbiant);
    c.field("noMusic", &MusicSingleton::noMusic);
    c.field("PrefabSoundEnigma", &MusicSingleton::PrefabSoundEnigma);
    c.field("firstZoneRoom", &MusicSingleton::firstZoneRoom);
    // playMusic is overloaded, so its plain address would be ambiguous; the lambda picks the form
    // without replay.
    c.method("playMusic", eng::ValueKind::String,
             [](MusicSingleton& m, const eng::Value& v) { m.playMusic(*v.asString()); });
    c.method("playAmbiant", &MusicSingleton::playAmbiant);
    c.method("playEventMusic", &MusicSingleton::playEventMusic);
    c.method("Stop", &MusicSingleton::Stop);
    c.method("StopMusicOnly", &MusicSingleton::StopMusicOnly);
    c.method("Resume", &MusicSingleton::Resume);
    c.method("changeFadeOut", &MusicSingleton::changeFadeOut);
    c.method("PlayTriggerSound", &MusicSingleton::PlayTriggerSound);
}

// --- tables

const std::vector<std::vector<std::string>>& MusicSingleton::MusicSets() {
    // The position is the chapter number that SetIndexForScene reads, so a set inserted in the
    // middle would shift the later chapters. update also names set 8 and its second track by
    // index.
    static const std::vector<std::vector<std::string>> sets = {
        {"ext_01", "ext_01"},
        {"blck_01", "blck_02", "blck_03", "blck_04"},
        {"eldw_01", "eldw_02", "eldw_03"},
        {"oakm_01", "oakm_02", "oakm_03"},
        {"fos_01", "fos_02"},
        {"laby_01", "laby_02", "laby_03"},
        {"ending_01_(nexus)"},
        {"Ending1"},
        {"Ghostly_Reminiscence_(generique_de_fin)", "oakm_event_01_(alexanders-room)"},
    };
    return sets;
}

std::string MusicSingleton::AmbiantAssetName(Ambiants a) {
    const int i = int(a);
    if (i <= 0 || i >= int(std::size(kAmbiantNames))) return {};
    return kAmbiantNames[i];
}

int MusicSingleton::SetIndexForScene(const std::string& sceneName, bool noMusicScene, int sceneValue) {
    const size_t cut = sceneName.find('_');
    if (cut == std::string::npos) {
        if (noMusicScene) return kSilentSet;
        return sceneName == "Credit" ? sceneValue : kMenuSet;
    }
    if (noMusicScene) return kSilentSet;
    const std::string_view chapter(sceneName.data(), cut);
    int set = 0;
    // "03_hall" gives the chapter "03" and set 3. "3b_hall" stops before the b, "_hall" has no
    // digits, and "12_hall" is past the last set, 8, so all three are silent. The check for
    // negatives keeps a name such as "-1_hall" from being taken for kMenuSet.
    auto [end, ec] = std::from_chars(chapter.data(), chapter.data() + chapter.size(), set);
    if (ec != std::errc() || end != chapter.data() + chapter.size() || set < 0 || set >= int(MusicSets().size())) {
        // A name that does not begin with a chapter the game has music for.
        eng::logWarning("MusicSingleton: the scene \"", sceneName, "\" names no music set; it plays none");
        return kSilentSet;
    }
    return set;
}

// --- volumes

float MusicSingleton::MusicVolume() { return instance ? instance->musicVolume : DEFAULT_VOLUME_MUSIC; }
float MusicSingleton::AmbiantVolume() { return instance ? instance->ambiantVolume : DEFAULT_VOLUME_AMBIANT; }

float MusicSingleton::SoundSetting() {
    SaveDataHandler* h = SaveDataHandler::Instance();
    return settingOr(h ? h->gs.sound() : -1.0f, kDefaultSoundSetting, false);
}

float MusicSingleton::MusicSetting() {
    SaveDataHandler* h = SaveDataHandler::Instance();
    return settingOr(h ? h->gs.music() : -1.0f, kDefaultMusicSetting, true);
}

void MusicSingleton::ApplyVolumeSettings() {
    ambiantVolume = SoundSetting();
    musicVolume = MusicSetting();
    // The targets above are updated in any case. The sources are left alone here because setting
    // them now would make a fading or muted source jump to full volume.
    const bool fading = fadeOut || fadeIn || _mute || _muteMusic;
    if (fading) return;
    if (eng::AudioSource* s = source.get()) s->volume = musicVolume;
    if (eng::AudioSource* a = audioAmbiant.get()) a->volume = ambiantVolume;
}

// --- creation

bool MusicSingleton::firstVisitRule(bool zoneRoom) const {
    // The result says whether to draw at random. In the first room of a zone that is true only
    // once the room is among the saved game's visited rooms; until then the set's first track is
    // used.
    if (!zoneRoom) return true;
    const GameSingleton* gs = GameSingleton::Instance();
    const ::GameDataManager* gdm = gs ? gs->GameDataManager() : nullptr;
    if (!gdm) {
        eng::logWarning("MusicSingleton: a first room of a zone outside a running game plays a random track");
        return true;
    }
    const auto& rooms = gdm->rooms;
    return std::find(rooms.begin(), rooms.end(), gs->NextLevelName()) != rooms.end();
}

// An index outside the table gives an empty name, which playMusic takes as a request to clear the
// music.
std::string MusicSingleton::trackOf(int set, bool random) const {
    const auto& sets = MusicSets();
    if (set < 0 || set >= int(sets.size()) || sets[size_t(set)].empty()) return {};
    const auto& tracks = sets[size_t(set)];
    return random ? tracks[size_t(eng::Random::range(0, int(tracks.size())))] : tracks.front();
}

// The upper bound is exclusive, so the longest pause is 119 seconds.
void MusicSingleton::drawPause() { timeToPlaySong = float(eng::Random::range(dureeMin, dureeMax)); }

// Used for the first copy only; later copies change the music through a fade. "Credit" opens with
// the first track of its set whatever _playRandom says, since update follows it with the second.
void MusicSingleton::startSetMusic() {
    if (idxSetMusics == kSilentSet)
        playMusic({});
    else if (idxSetMusics == kMenuSet)
        playMusic(MENU_MUSIC);
    else
        playMusic(trackOf(idxSetMusics, _playRandom && gameObject()->world()->activeScene().name != "Credit"));
}

void MusicSingleton::awake() {
    eng::World* world = gameObject()->world();
    const std::string scene = world->activeScene().name;
    // Settings and set index are worked out before it is known whether this copy stays, because a
    // later copy hands these same values to the live player.
    ambiantVolume = SoundSetting();
    musicVolume = MusicSetting();
    idxSetMusics = SetIndexForScene(scene, noMusic, idxSetMusics);
    source = gameObject()->getComponent<eng::AudioSource>();

    MusicSingleton* live = instance.get();
    if (!live) {
        instance = this;
        // Must precede startSetMusic, which reads _playRandom to choose the opening track.
        _playRandom = firstVisitRule(firstZoneRoom);
        startRoutine(delayListener(), "delayListener");
        eng::dontDestroyOnLoad(gameObject());
        // The ambience source has to be found before playAmbiant runs: without a source,
        // playAmbiant still records the name as current and would ignore a later request for it.
        for (eng::AudioSource* s : gameObject()->getComponentsInChildren<eng::AudioSource>(true))
            if (s->gameObject()->name().find("Ambiant") != std::string::npos) audioAmbiant = s;
        if (eng::AudioSource* a = audioAmbiant.get())
            a->volume = ambiantVolume;
        else
            eng::logWarning("MusicSingleton: \"", gameObject()->path(), "\" has no ambience source (a child named \"Ambiant\")");
        if (eng::AudioSource* s = source.get())
            s->volume = musicVolume;
        else
            eng::logWarning("MusicSingleton: \"", gameObject()->path(), "\" has no music source");
        startSetMusic();
        playAmbiant(AmbiantAssetName(idxSetAmbiant));
        drawPause();
        return;
    }
    if (live == this) return;

    // A later copy: the scene's settings go to the live player.
    live->startRoutine(live->delayListener(), "delayListener");
    live->firstZoneRoom = firstZoneRoom;
    if (GameSingleton::Instance()) live->_playRandom = firstVisitRule(firstZoneRoom);
    // The ambience loop is exchanged at once, while a new music track waits for the fade-out
    // below.
    if (idxSetAmbiant != live->idxSetAmbiant) {
        live->idxSetAmbiant = idxSetAmbiant;
        live->playAmbiant(AmbiantAssetName(idxSetAmbiant));
    }
    // An unchanged set leaves the running track alone. Going from "01_a" to "02_b" changes set 1
    // to 2: a track of set 2 is put in musicToPlay, and the live player's update starts it when
    // both volumes have reached 0. For the menu and silent sets musicToPlay stays as it is, since
    // update does not read it for them.
    if (idxSetMusics != live->idxSetMusics) {
        fadeOut = true;
        live->idxSetMusics = idxSetMusics;
        if (idxSetMusics >= 0) live->musicToPlay = live->trackOf(idxSetMusics, live->_playRandom && scene != "Credit");
    }
    live->ambiantVolume = ambiantVolume;
    live->musicVolume = musicVolume;
    // onDestroy returns early for this copy, so the fade just requested survives its removal.
    eng::destroy(gameObject());
}

void MusicSingleton::onDestroy() {
    // Only the live player may clear the shared state; a later copy removing itself must leave it
    // alone.
    if (instance.get() != this) return;
    if (GameSingleton* gs = GameSingleton::Instance())
        if (::GameDataManager* gdm = gs->GameDataManager()) gdm->OnEnigmaUpdated.removeOwner(this);
    instance.reset();
    // Static values outlive the object, and a fade left half done would otherwise start in the
    // next live player.
    fadeOut = fadeIn = false;
    fadeoutDuration = fadeinDuration = 1.5f;
}

eng::Routine MusicSingleton::delayListener() {
    if (PrefabSoundEnigma) {
        objectSoundEnigma = eng::instantiate(*PrefabSoundEnigma);
    } else {
        objectSoundEnigma.reset();
    }
    if (GameSingleton* gs = GameSingleton::Instance())
        if (::GameDataManager* gdm = gs->GameDataManager()) {
            // One listener per saved game, however many rooms were entered.
            gdm->OnEnigmaUpdated.removeOwner(this);
            gdm->OnEnigmaUpdated.add([this](const std::string& id) { PlayTriggerSound(id); }, this);
        }
    // Nothing follows this wait; it is what makes the function a coroutine, which its return type
    // requires.
    co_await eng::nextFrame();
}

// --- playing

void MusicSingleton::playMusic(const std::string& name, bool replay) {
    eng::AudioSource* s = source.get();
    // Forgetting the name along with the clip lets the same track start again later.
    if (name.empty()) {
        currentMusic.clear();
        if (s) s->clip.reset();
        return;
    }
    // currentMusic stays set after a track ends, so a random draw that repeats the last track
    // needs replay to be heard.
    if (name == currentMusic) {
        if (replay && s) s->play();
        return;
    }
    eng::logInfo("MUSIC NAME @#", name);
    currentMusic = name;
    if (!s) return;
    s->clip = loadTrack(name);
    // A looping track would never stop playing, and update could not count the silence that leads
    // to the next one.
    s->loop = false;
    s->play();
}

void MusicSingleton::playAmbiant(const std::string& name) {
    eng::AudioSource* a = audioAmbiant.get();
    if (name.empty()) {
        currentAmbiant.clear();
        if (a) a->clip.reset();
        return;
    }
    if (name == currentAmbiant) return;
    currentAmbiant = name;
    if (!a) return;
    a->clip = eng::Assets::instance().load<eng::AudioClip>(kBundle, kAmbiantFolder + name + ".wav");
    if (a->isActiveAndEnabled()) a->play();
}

void MusicSingleton::playEventMusic(const std::string& name) {
    eng::AudioSource* s = source.get();
    // With nothing audible there is nothing to fade. Otherwise the name waits in musicToPlay until
    // update has brought both volumes to 0.
    if (!s || !s->isPlaying() || musicToPlay == name) {
        playMusic(name);
        return;
    }
    musicToPlay = name;
    fadeOut = true;
}

void MusicSingleton::PlayTriggerSound(const std::string& enigma) {
    if (!MilestoneEnigmas::IsMilestone(enigma)) return;
    eng::GameObject* go = objectSoundEnigma.get();
    // The reference can be empty, or its object on its way out, when an enigma is solved; the
    // sound is then skipped.
    if (!go || go->destroying()) return;
    if (auto* s = go->getComponentInChildren<eng::AudioSource>()) s->play();
}

// --- mute and fades

void MusicSingleton::setMute(bool value) {
    _mute = value;
    // The mute flag silences the source at once; the routine started below then moves the volume,
    // so that an unmute rises from a low volume instead of jumping back.
    if (eng::AudioSource* s = source.get()) s->mute = value;
    if (eng::AudioSource* a = audioAmbiant.get()) a->mute = value;
    restartStopping();
}

void MusicSingleton::setMuteMusic(bool value) {
    _muteMusic = value;
    if (eng::AudioSource* s = source.get()) s->mute = value;
    restartStoppingMusic();
}

void MusicSingleton::Stop() { restartStopping(); }
void MusicSingleton::StopMusicOnly() { restartStoppingMusic(); }

void MusicSingleton::Resume() {
    if (MusicSingleton* live = Instance()) live->setMute(false);
    fadeIn = true;
}

void MusicSingleton::changeFadeOut(float fade) {
    // update puts this value back when the next fade-out ends, so the changed duration serves one
    // fade.
    oldFadeout = fadeoutDuration;
    fadeoutDuration = fade;
}

// A new fade of the same kind replaces the one under way: two that pull the
// volumes in opposite directions would hold them where they are, and the one
// muting would still stop the music after an unmute.
void MusicSingleton::restartStopping() {
    if (!gameObject()->activeInHierarchy()) return;
    stopRoutine("Stopping");
    startRoutine(Stopping(), "Stopping");
}

void MusicSingleton::restartStoppingMusic() {
    if (!gameObject()->activeInHierarchy()) return;
    stopRoutine("StoppingMusic");
    startRoutine(StoppingMusic(), "StoppingMusic");
}

eng::Routine MusicSingleton::Stopping() {
    // The direction is fixed at the start; setMute changes it by replacing the routine.
    const bool muting = _mute;
    for (;;) {
        eng::AudioSource* s = source.get();
        eng::AudioSource* a = audioAmbiant.get();
        const float dt = eng::Time::deltaTime();
        if (muting) {
            // The step is a share of the target volume, not of the present one, so a fade from
            // full volume lasts fadeoutDuration. At volume 0.35, 1.5 s and frames of 0.03 s, each
            // step is 0.007 and silence comes after about 50 frames.
            if (s && s->volume > 0) s->volume = lowered(s->volume, MusicVolume() * dt / fadeoutDuration);
            if (a && a->volume > 0) a->volume = lowered(a->volume, AmbiantVolume() * dt / fadeoutDuration);
            if ((!s || s->volume <= 0) && (!a || a->volume <= 0)) {
                if (s) {
                    s->volume = 0;
                    // Only the music is stopped; the ambience loop runs on at volume 0. The
                    // stopped source makes update count silence, so after an unmute the music
                    // returns with the next track.
                    s->stop();
                }
                if (a) a->volume = 0;
                co_return;
            }
        } else {
            // The last step can overshoot, for example from 0.348 to 0.355, so the volume is set
            // to the exact target. A volume already above a lowered target is brought down here
            // too.
            if ((!s || s->volume >= musicVolume) && (!a || a->volume >= ambiantVolume)) {
                if (s) s->volume = musicVolume;
                if (a) a->volume = ambiantVolume;
                co_return;
            }
            if (s && s->volume < musicVolume) s->volume += MusicVolume() * dt / fadeoutDuration;
            if (a && a->volume < ambiantVolume) a->volume += AmbiantVolume() * dt / fadeoutDuration;
        }
        co_await eng::nextFrame();
    }
}

eng::Routine MusicSingleton::StoppingMusic() {
    const bool muting = _muteMusic;
    for (;;) {
        eng::AudioSource* s = source.get();
        // The music source is all this routine works on, so it ends without one, whereas Stopping
        // carries on with the ambience.
        if (!s) co_return;
        const float dt = eng::Time::deltaTime();
        if (muting) {
            if (s->volume > 0) s->volume = lowered(s->volume, MusicVolume() * dt / fadeoutDuration);
            if (s->volume <= 0) {
                s->volume = 0;
                s->stop();
                co_return;
            }
        } else {
            if (s->volume >= musicVolume) {
                s->volume = MusicVolume();
                co_return;
            }
            s->volume += MusicVolume() * dt / fadeoutDuration;
        }
        co_await eng::nextFrame();
    }
}

// --- every frame

void MusicSingleton::update() {
    if (instance.get() != this) return;
    eng::AudioSource* s = source.get();
    eng::AudioSource* a = audioAmbiant.get();
    const float dt = eng::Time::deltaTime();

    // A fade-out goes before a fade-in. If one starts while volumes are rising, they turn round
    // from where they are.
    if (fadeOut) {
        if (s && s->volume > 0) s->volume = lowered(s->volume, MusicVolume() * dt / fadeoutDuration);
        if (a && a->volume > 0) a->volume = lowered(a->volume, AmbiantVolume() * dt / fadeoutDuration);
        // A missing source counts as silent, so the change of track does not wait for it.
        if ((!s || s->volume <= 0) && (!a || a->volume <= 0)) {
            fadeOut = false;
            fadeoutDuration = oldFadeout;
            fadeIn = true;
            if (idxSetMusics >= 0)
                playMusic(musicToPlay);
            else if (idxSetMusics == kMenuSet)
                playMusic(MENU_MUSIC);
            else
                // A silent room: the music it fades out of must not come back with the fade-in.
                playMusic({});
            // When awake has already switched the loop, the name is current and this call does
            // nothing.
            if (idxSetAmbiant > Ambiants::none) playAmbiant(AmbiantAssetName(idxSetAmbiant));
        }
    } else if (fadeIn) {
        if (s && s->volume < musicVolume) s->volume += MusicVolume() * dt / fadeinDuration;
        if (a && a->volume < ambiantVolume) a->volume += AmbiantVolume() * dt / fadeinDuration;
        if ((!s || s->volume >= musicVolume) && (!a || a->volume >= ambiantVolume)) {
            if (s) s->volume = musicVolume;
            if (a) a->volume = ambiantVolume;
            fadeIn = false;
        }
    }

    // The ambience source is on a child and moves along, so neither source's distance from the
    // camera changes as the camera moves.
    if (eng::Camera* cam = eng::Camera::main()) transform()->setPosition(cam->transform()->position());

    // timer grows only in frames where no music plays, so a track's own length does not count
    // towards the pause. The draw here is random even in the first room of a zone, whose fixed
    // track is only the opening one. A silent set starts nothing and just draws a new pause.
    if (timer > timeToPlaySong) {
        if (idxSetMusics >= 0)
            playMusic(trackOf(idxSetMusics, true), true);
        else if (idxSetMusics == kMenuSet)
            playMusic(MENU_MUSIC);
        timer = 0;
        drawPause();
    } else if (!s || !s->isPlaying()) {
        // Set 8 has no pause: its second track follows the first directly. When that ends, its
        // name is still current and replay is off, so the call does nothing and silence remains.
        if (idxSetMusics == 8)
            playMusic(MusicSets()[8][1]);
        else
            timer += dt;
    }
}

}  // namespace Velmor
