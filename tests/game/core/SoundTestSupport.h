#pragma once
// A world for the music player and the sound components: a content pack made
// in a temporary folder with the bundle "sounds" (tracks, ambiences, voices,
// the milestone sound), the milestone list, a fresh data folder whose
// settings have effects at 0.5 and music at 0.4, and the null audio back end
// whose records the tests read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneLoader.h"
#include "game/core/GameSingleton.h"
#include "game/core/MilestoneEnigmas.h"
#include "game/core/MusicSingleton.h"
#include "game/core/SaveDataHandler.h"
#include "game/core/SaveFiles.h"
#include "game/core/Utils.h"
#include "game/cutscenes/CutSceneComponent.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace soundtest {

using Kind = eng::NullAudio::Kind;

constexpr float kEffects = 0.5f;
constexpr float kMusic = 0.4f;
constexpr const char* kEvent = "oakm_event_01_(alexanders-room)";
constexpr const char* kMilestonePrefab = "Assets/Prefabs/sound/milestone.prefab";

// A small WAV (8 kHz mono 8-bit) of `seconds`.
inline std::string wav(double seconds) { return eng::test::makeWav(1, 8000, 8, int(seconds * 8000)); }

inline std::string track(const std::string& name) { return "sounds:Assets/sounds/" + name + ".wav"; }
inline std::string ambiance(const std::string& asset) {
    return "sounds:Assets/sounds/Sounds FX/Global Others/Atmospheric/" + asset + ".wav";
}

// The scene object of the music player, as a room carries it.
inline std::string soundManager(int ambiance, const std::string& extra = "") {
    return R"({"name": "SoundManager", "components": [{"type": "AudioSource", "playOnAwake": false},
        {"type": "MusicSingleton", "idxSetAmbiant": )" +
           std::to_string(ambiance) + R"(, "PrefabSoundEnigma": {"bundle": "common", "path": ")" + kMilestonePrefab +
           "\"}" + extra + R"(}],
        "children": [{"name": "Ambiant", "components": [{"type": "AudioSource", "loop": true, "playOnAwake": false}]}]})";
}

inline std::string sceneWith(const std::string& objects) {
    return R"({"objects": [{"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
        "components": [{"type": "Camera", "orthographicSize": 5}]})" +
           (objects.empty() ? std::string() : ", " + objects) + "]}";
}

class SoundWorld : public ::testing::Test {
protected:
    void SetUp() override {
        previousFolder_ = savefs::dataFolder();
        savefs::setDataFolder(data.path());
        pack.write("bundles/Android", R"({"bundles": ["sounds", "common"]})");
        pack.write("pack.json", R"({"scenes": []})");
        // Chapter 0's and the menu's tracks are long; chapter 1's end soon.
        for (const char* name : {"ext_01", MusicSingleton::MENU_MUSIC}) writeTrack(name, 20);
        for (const char* name : {"blck_01", "blck_02", "blck_03", "blck_04"}) writeTrack(name, 1);
        writeTrack(kEvent, 1);
        for (const char* name : {"Blackwood - Inside ambiance", "Blackwood - Outside ambiance", "Cavern"})
            pack.write(std::string("bundles/sounds/Assets/sounds/Sounds FX/Global Others/Atmospheric/") + name + ".wav",
                       wav(1));
        pack.write("bundles/sounds/Assets/sounds/Sounds FX/milestone.wav", wav(0.3));
        pack.write(std::string("bundles/common/") + kMilestonePrefab,
                   R"({"name": "MilestoneSound", "components": [{"type": "AudioSource", "playOnAwake": false,
                       "clip": {"bundle": "sounds", "path": "Assets/sounds/Sounds FX/milestone.wav"}}]})");
        pack.write("resources/Data/StepsEnigmas.json", R"({"enigmas": [
            {"id": "00_01_depart_E01"}, {"id": "01_01_hall_E01"}, {"id": "01_02_A", "idToExclude": "01_02_B"},
            {"id": "01_02_B", "idToExclude": "01_02_A"}, {"id": "01_03_E01", "idToExclude": ""},
            {"id": "01_04_E01"}, {"id": "01_05_E01"}]})");
        writeExtra();
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(pack.path(), err)) << err;
        eng::Audio::install(std::make_unique<eng::NullAudio>());
        t.world.addSystem(&audio);
        eng::Random::seed(7);
        Velmor::MilestoneEnigmas::Reset();
        Utils::resetCaller();
        CutSceneComponent::Reset();
        SaveDataHandler* h = SaveDataHandler::Instance();
        ASSERT_TRUE(h);
        h->gs.sound(kEffects);
        h->gs.music(kMusic);
    }
    void TearDown() override {
        t.world.destroyAllObjects();
        t.world.removeSystem(&audio);
        eng::Audio::install(std::make_unique<eng::NullAudio>());
        eng::Assets::instance().close();
        Velmor::MilestoneEnigmas::Reset();
        Utils::resetCaller();
        savefs::setDataFolder(previousFolder_);
    }
    // More files for the pack, before it is opened.
    virtual void writeExtra() {}

    void writeTrack(const std::string& name, double seconds) {
        pack.write("bundles/sounds/Assets/sounds/" + name + ".wav", wav(seconds));
    }

    // Replaces the scene by one built from JSON text, named `name`, and runs
    // the frame that loads it.
    void enterScene(const std::string& name, const std::string& json) {
        nlohmann::json doc;
        std::string err;
        ASSERT_TRUE(eng::parseSceneJson(json, name + ".scene", doc, err, false)) << err;
        t.world.requestSceneChange(eng::SceneInfo{0, name, ""}, [doc](eng::World& w, const eng::SceneInfo& s) {
            return eng::buildScene(w, doc, s.name + ".scene") == 0;
        });
        t.frames(1);
    }
    void enterRoom(const std::string& name, int ambiance, const std::string& extra = "") {
        enterScene(name, sceneWith(soundManager(ambiance, extra)));
    }

    // What the title menu does to start a game.
    GameSingleton* startGame() {
        auto* gs = t.world.createObject("LevelHelper")->addComponent<GameSingleton>();
        gs->LoadGame(GameDataManager::kSaveFileName, true);
        return gs;
    }

    eng::NullAudio& out() { return *eng::Audio::null(); }
    Velmor::MusicSingleton* music() { return Velmor::MusicSingleton::Instance(); }
    // The music player's sources.
    eng::AudioSource* musicSource() { return music() ? music()->Source() : nullptr; }
    eng::AudioSource* ambianceSource() { return music() ? music()->AmbiantSource() : nullptr; }

    // The clips the back end started, in order, that match `prefix`.
    std::vector<std::string> played(const std::string& prefix = "") {
        std::vector<std::string> names;
        for (const auto& r : out().plays())
            if (r.clip.rfind(prefix, 0) == 0) names.push_back(r.clip);
        return names;
    }
    // Music tracks started, by name (streamed plays only).
    std::vector<std::string> tracks() {
        std::vector<std::string> names;
        for (const auto& r : out().plays())
            if (r.streamed) names.push_back(r.clip.substr(std::string("sounds:Assets/sounds/").size(),
                                                         r.clip.size() - std::string("sounds:Assets/sounds/").size() - 4));
        return names;
    }
    // Frames until `pred` holds, at most `max`; -1 when it never did.
    template <typename P>
    int framesUntil(P pred, int max) {
        for (int i = 0; i <= max; ++i) {
            if (pred()) return i;
            t.frames(1);
        }
        return -1;
    }

    using MusicSingleton = Velmor::MusicSingleton;

    eng::test::TempFolder data;
    eng::test::TempFolder pack;
    eng::test::TestWorld t{0.02f};
    eng::AudioSystem audio;

private:
    std::string previousFolder_;
};

}  // namespace soundtest
