// End to end: a game started from the title walks through rooms of two
// chapters by the level flow, and the null back end's record of what played
// is the music timeline a player hears.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsSystem.h"
#include "game/core/CharacterSoundComponent.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameManager.h"
#include "tests/game/core/SoundTestSupport.h"

namespace {

using soundtest::ambiance;
using soundtest::kEvent;
using soundtest::kMusic;
using Velmor::MusicSingleton;

// Builds a room with two corner markers, a black fader and a music player. The extra text is
// pasted into the same JSON list, so it has to begin with a comma.
std::string room(int ambiance, const std::string& extra = "") {
    return soundtest::sceneWith(R"({"name": "_controller", "components": [{"type": "LevelInfo", "noFog": true}]},
        {"name": "bottomLeft", "position": [-12, -5, 0]}, {"name": "topRight", "position": [12, 5, 0]},
        {"name": "Fader", "tag": "Fader", "components": [{"type": "ScreenOverlay", "color": [0, 0, 0, 1]}, {"type": "FaderComponent"}]},
        )" + soundtest::soundManager(ambiance) + extra);
}

// Adds a title, a loader and three rooms to the sound world, so that rooms change through
// GameManager and not through the shortcut enterRoom.
struct MusicWalk : soundtest::SoundWorld {
    void writeExtra() override {
        // Lists the bundles for the scenes written below; another room needs an entry here as well
        // as its scene file.
        pack.write("bundles/Android", R"({"bundles": ["sounds", "common", "scenes/main/menu", "scenes/main/sceneloader",
            "scenes/00/00_01_depart", "scenes/00/00_03_facade", "scenes/01/01_01_hall"]})");
        pack.write("bundles/common/Assets/Prefabs/graphic/ghostie.prefab",
                   R"({"name": "ghostie", "tag": "Player", "components": [{"type": "GhostieComponent"}]})");
        pack.write("bundles/scenes/main/menu/menu.scene", soundtest::sceneWith(soundtest::soundManager(0)));
        pack.write("bundles/scenes/main/sceneloader/SceneLoader.scene", soundtest::sceneWith(""));
        pack.write("bundles/scenes/00/00_01_depart/00_01_depart.scene", room(4));
        pack.write("bundles/scenes/00/00_03_facade/00_03_facade.scene", room(2));
        pack.write("bundles/scenes/01/01_01_hall/01_01_hall.scene",
                   room(6, R"(, {"name": "01_01_hall_E01", "tag": "Enigma", "components": [{"type": "EnigmaComponent"}]})"));
    }
    bool runUntilScene(const std::string& name, int maxFrames = 400) {
        for (int i = 0; i < maxFrames; ++i) {
            // The name alone is not enough, since a scene can be active while its loading is still
            // being finished. The check comes before the step, so no frame is spent if the scene
            // is already there.
            if (t.world.activeScene().name == name && !GameManager::Instance()->isSceneLoading) return true;
            t.frames(1);
        }
        return false;
    }
    // Unscaled time of the first Play of `clip` after `since`, or -1.
    double playedAt(const std::string& clip, double since) {
        for (const auto& r : out().plays())
            if (r.clip == clip && r.time >= since) return r.time;
        return -1;
    }
    // The same clock as the times in the play record, so the two can be subtracted.
    double now() const { return eng::Time::clock().unscaledTime; }

    // Built on the world of the base class, which exists before this member does.
    eng::PhysicsSystem physics{t.world};
};

TEST_F(MusicWalk, TheRecordOfAWalkThroughTwoChaptersIsTheMusicTimeline) {
    const std::string milestone = "sounds:Assets/sounds/Sounds FX/milestone.wav";
    GameManager::Instance()->Load("menu");
    ASSERT_TRUE(runUntilScene("menu"));
    t.frames(1);
    EXPECT_EQ(tracks(), std::vector<std::string>{MusicSingleton::MENU_MUSIC});

    // New game: the loader, then the first room half a second later.
    GameSingleton* gs = startGame();
    gs->setNextLevelName("00_01_depart");
    GameManager::Instance()->Load("SceneLoader");
    ASSERT_TRUE(runUntilScene("00_01_depart"));
    // Taken when the room is ready, as the zero point for the times that follow.
    const double depart = now();
    // 1.5 s of fade-out and 1.5 s of fade-in make 3 s, which leaves half a second at full volume.
    t.runFor(3.5f);
    // The title's music fades out over 1.5 s, then chapter 0's set.
    const double ext = playedAt(soundtest::track("ext_01"), depart);
    // playedAt gives -1 when the clip was not played, so this stops the test before that number is
    // used as a time.
    ASSERT_GT(ext, 0);
    EXPECT_NEAR(ext - depart, 1.5, 0.1);
    EXPECT_FLOAT_EQ(musicSource()->volume, kMusic);
    EXPECT_GT(playedAt(ambiance("Blackwood - Outside ambiance"), depart), 0);

    // Another room of chapter 0: the same track goes on; the ambience changes.
    const size_t tracksBefore = tracks().size();
    gs->GoToLevel("00_03_facade");
    ASSERT_TRUE(runUntilScene("00_03_facade"));
    const double facade = now();
    t.runFor(2);
    EXPECT_EQ(tracks().size(), tracksBefore);
    EXPECT_TRUE(musicSource()->isPlaying());
    EXPECT_FLOAT_EQ(musicSource()->volume, kMusic);
    // The ambience starts while the room is coming in, a little before the wait above returns;
    // 0.05 s allows for two and a half frames.
    EXPECT_GT(playedAt(ambiance("Blackwood - Inside ambiance"), facade - 0.05), 0);
    // The window opens a second early to take in the change of rooms. The title's track stopped
    // well before that, about 1.5 s after the first room, and 3.5 s were run there.
    for (const auto& r : out().records())
        if (r.streamed && r.time >= facade - 1) EXPECT_NE(r.kind, soundtest::Kind::Stop) << "at " << r.time;

    // Chapter 1: a fade, one of its tracks, its milestone, event music.
    gs->GoToLevel("01_01_hall");
    ASSERT_TRUE(runUntilScene("01_01_hall"));
    const double hall = now();
    EXPECT_GT(playedAt(ambiance("Cavern"), hall - 0.05), 0) << "the ambience at once";
    // Half a second more than the fade-out, so the new track has started and the next one is not
    // due.
    t.runFor(2);
    ASSERT_EQ(tracks().size(), tracksBefore + 1);
    EXPECT_EQ(tracks().back().rfind("blck_0", 0), 0u);
    gs->GameDataManager()->UpdateEnigma("01_01_hall_E01");
    t.frames(1);
    EXPECT_EQ(played(milestone).size(), 1u);
    // It started about 1.5 s after the hall was entered, so it has now played for some 1.5 s.
    t.runFor(1);  // the one-second track has ended
    MusicSingleton::Instance()->playEventMusic(kEvent);
    t.frames(2);
    EXPECT_EQ(tracks().back(), kEvent) << "nothing played: it starts at once";

    // Back to chapter 0.
    gs->GoToLevel("00_01_depart");
    ASSERT_TRUE(runUntilScene("00_01_depart"));
    const double back = now();
    t.runFor(3.5f);
    // The event music is still playing, so it is faded out first and ext_01 waits the usual 1.5 s.
    // A clip that was not played would give a negative number and fail too.
    EXPECT_NEAR(playedAt(soundtest::track("ext_01"), back) - back, 1.5, 0.1);

    // The third track was drawn at random, so it is taken from the record; its name was checked
    // above.
    const std::vector<std::string> expected = {MusicSingleton::MENU_MUSIC, "ext_01", tracks()[2], kEvent, "ext_01"};
    EXPECT_EQ(tracks(), expected);
    EXPECT_EQ(played(milestone).size(), 1u);
    // Every track was streamed, at the music volume once faded in.
    for (const auto& r : out().plays())
        if (r.owner == "SoundManager") EXPECT_TRUE(r.streamed) << r.clip;
}

}  // namespace

namespace {

// The demo pack's own rooms, from the title into chapter 0 and on into
// chapter 1, as a player meets their music.
struct DemoMusicWalk : ::testing::Test {
    // The static helpers are reset before any scene loads, and the silent output is in place
    // before the audio system joins the world, so the record holds this test's sounds from the
    // first one on.
    void SetUp() override {
        previousFolder_ = savefs::dataFolder();
        // Saves go to a temporary folder; the previous one is put back in TearDown.
        savefs::setDataFolder(data.path());
        Utils::resetCaller();
        CutSceneComponent::Reset();
        Velmor::MilestoneEnigmas::Reset();
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", err)) << err;
        eng::Audio::install(std::make_unique<eng::NullAudio>());
        t.world.addSystem(&audio);
        // A fixed seed makes the random choices the same on each run.
        eng::Random::seed(3);
    }
    void TearDown() override {
        // The objects go first, while the audio system and the pack they use are still there. The
        // fresh output then drops the old record, and the pack is closed after that.
        t.world.destroyAllObjects();
        t.world.removeSystem(&audio);
        eng::Audio::install(std::make_unique<eng::NullAudio>());
        eng::Assets::instance().close();
        Velmor::MilestoneEnigmas::Reset();
        Utils::resetCaller();
        savefs::setDataFolder(previousFolder_);
    }
    bool runUntilScene(const std::string& name) {
        for (int i = 0; i < 400; ++i) {
            if (t.world.activeScene().name == name && !GameManager::Instance()->isSceneLoading) return true;
            t.frames(1);
        }
        return false;
    }
    // Streamed plays are the music tracks; the others are ambiences, voices and effects.
    std::vector<std::string> played(bool streamed) {
        std::vector<std::string> out;
        for (const auto& r : eng::Audio::null()->plays())
            if (r.streamed == streamed) out.push_back(r.clip);
        return out;
    }
    // Searches the record from the start of the test, so it tells that a clip was played at some
    // time, not when.
    bool heard(const std::string& clip) {
        for (const auto& r : eng::Audio::null()->plays())
            if (r.clip == clip) return true;
        return false;
    }

    eng::test::TempFolder data;
    // Has to stand before the physics system, which is built on this world and, in reverse order,
    // destroyed before it.
    eng::test::TestWorld t{0.02f};
    eng::AudioSystem audio;
    eng::PhysicsSystem physics{t.world};

private:
    std::string previousFolder_;
};

TEST_F(DemoMusicWalk, TheTitleTheDepartureRoomAndTheHallPlayTheirSetsAndAmbiences) {
    const std::string atmospheric = "sounds:Assets/sounds/Sounds FX/Global Others/Atmospheric/";
    GameManager::Instance()->Load("menu");
    ASSERT_TRUE(runUntilScene("menu"));
    t.frames(2);
    EXPECT_EQ(played(true), std::vector<std::string>{"sounds:Assets/sounds/Pale_Pines_Old_Dreams_V2_(intro).mp3"});

    auto* gs = t.world.createObject("LevelHelper")->addComponent<GameSingleton>();
    gs->LoadGame(GameDataManager::kSaveFileName, true);
    gs->setNextLevelName(GameDataManager::kFirstLevel);
    GameManager::Instance()->Load(GameDataManager::kFirstLevel);
    ASSERT_TRUE(runUntilScene("00_01_depart"));
    // The title's music needs 1.5 s to fade before the room's track can start.
    t.runFor(2);
    EXPECT_EQ(played(true).back(), "sounds:Assets/sounds/ext_01.mp3");
    EXPECT_TRUE(heard(atmospheric + "Blackwood - Outside ambiance+owls.wav"));

    // The door is a milestone: its chime.
    gs->GameDataManager()->UpdateEnigma("00_01_depart_E01");
    t.frames(1);
    EXPECT_TRUE(heard("sounds:Assets/sounds/Sounds FX/milestone_chime.wav"));
    // The ghost speaks with its own voice.
    auto* ghost = eng::findWithTag("Player");
    // The test stops here if no ghost was placed, since the next line uses the pointer.
    ASSERT_TRUE(ghost);
    auto* voice = ghost->getComponent<CharacterSoundComponent>();
    ASSERT_TRUE(voice);
    voice->playSound(CharacterSoundComponent::NORMAL, 0.025f);
    t.frames(1);
    // The voice is one of several numbered clips, so only the start of its path is compared. It
    // has to be the latest play, which is why just one frame runs in between.
    EXPECT_EQ(eng::Audio::null()->plays().back().clip.rfind("sounds:Assets/sounds/Sounds FX/Voices/ghost_speak_0", 0), 0u);

    // The hall, first visited: chapter 1's first track after the fade.
    gs->GoToLevel("01_01_hall");
    ASSERT_TRUE(runUntilScene("01_01_hall"));
    t.runFor(2);
    // The exact name can be expected because a first visit does not draw at random.
    EXPECT_EQ(played(true).back(), "sounds:Assets/sounds/blck_01.mp3");
    EXPECT_TRUE(heard(atmospheric + "Blackwood - Inside ambiance.wav"));
    // The title, chapter 0 and chapter 1 give one track each; a fourth would mean that one had
    // been restarted.
    EXPECT_EQ(played(true).size(), 3u);
}

}  // namespace
