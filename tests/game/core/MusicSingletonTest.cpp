/*
 * Checks which music set, ambience and volume the player chooses as rooms are entered, sound is
 * muted and enigmas are solved. A table test covers the naming rules; the MusicTest cases step a
 * simulated world frame by frame, then compare the sources and the record of what was played with
 * what the room calls for. The fade flags and volumes belong to the class and not to one object,
 * and the player outlives its room, so what one room leaves behind is where the next begins. The
 * last test runs no frames and instead looks up the demo's scenes, tracks and voices through the
 * same naming functions.
 */
#include "game/core/MusicSingleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioStream.h"
#include "game/core/GameDataManager.h"
#include "tests/game/core/SoundTestSupport.h"

namespace {

using soundtest::ambiance;
using soundtest::kEffects;
using soundtest::kEvent;
using soundtest::kMusic;
using soundtest::SoundWorld;
using Velmor::MusicSingleton;

constexpr int kFadeFrames = 75;  // 1.5 s at 0.02 s a frame

// A number before the underscore decides the set and the scene's own value is ignored:
// "00_01_depart" with value 5 gives 0, and "08" is read as decimal 8. Credit has no underscore and
// takes the scene's value, while menu and SoundDisclaimer get the menu set whatever it is. The
// noMusic flag overrides both the number and the value.
TEST(MusicSets, TheSetComesFromTheChapterBeforeTheFirstUnderscore) {
    struct Case {
        const char* scene;
        bool noMusic;
        int sceneValue;
        int set;
    } cases[] = {
        {"02_07_SACRISTIE", false, 0, 2},
        {"00_01_depart", false, 5, 0},
        {"08_01_x", false, 0, 8},
        {"menu", false, 3, MusicSingleton::kMenuSet},
        {"SoundDisclaimer", false, 0, MusicSingleton::kMenuSet},
        {"Credit", false, 8, 8},
        {"Credit", true, 8, MusicSingleton::kSilentSet},
        {"01_05_cage-escalier", true, 0, MusicSingleton::kSilentSet},
        // Names that name no set the game has play nothing.
        {"Test_room", false, 0, MusicSingleton::kSilentSet},
        {"09_01_nowhere", false, 0, MusicSingleton::kSilentSet},
        {"-1_01", false, 0, MusicSingleton::kSilentSet},
    };
    eng::test::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        EXPECT_EQ(MusicSingleton::SetIndexForScene(c.scene, c.noMusic, c.sceneValue), c.set);
    }
    // The asset name cannot be had by swapping underscores for spaces: here one stands for " - ",
    // one for a space and the last for a plus.
    EXPECT_EQ(MusicSingleton::AmbiantAssetName(MusicSingleton::Ambiants::Blackwood_Outside_ambiance_owls),
              "Blackwood - Outside ambiance+owls");
    EXPECT_EQ(MusicSingleton::AmbiantAssetName(MusicSingleton::Ambiants::none), "");
    // A number with no enumerator, as a scene file could hold, gives an empty name.
    EXPECT_EQ(MusicSingleton::AmbiantAssetName(MusicSingleton::Ambiants(40)), "");
}

// The helpers count frames, which the tests compare with kFadeFrames or turn into seconds. A
// negative count is read as "did not happen within the limit".
struct MusicTest : SoundWorld {
    // Frames until the set or event fade-out is over.
    int fadeOutFrames() {
        return framesUntil([] { return !MusicSingleton::fadeOut; }, 1000);
    }
    int fadeInFrames() {
        return framesUntil([] { return !MusicSingleton::fadeIn; }, 1000);
    }
    // Frames until a new music track starts.
    int framesUntilNextTrack(int max) {
        // Counts records and not names, so the same track starting again is noticed too, as when
        // ext_01 follows itself.
        const size_t before = tracks().size();
        return framesUntil([&] { return tracks().size() > before; }, max);
    }
};

TEST_F(MusicTest, TheFirstRoomStartsItsSetAndAmbienceAtTheSettingsVolumes) {
    // The number picks the ambience: in these tests 4 is the outside one, 2 the inside one and 6
    // the cavern.
    enterRoom("00_01_depart", 4);
    t.frames(1);
    ASSERT_TRUE(music());
    EXPECT_EQ(music()->gameObject()->name(), "SoundManager");
    // The player has to survive the unloading of its room, or the music would break off at each
    // door.
    EXPECT_TRUE(music()->gameObject()->persistent());
    EXPECT_EQ(music()->CurrentMusic(), "ext_01");
    EXPECT_EQ(music()->CurrentAmbiant(), "Blackwood - Outside ambiance");
    EXPECT_FLOAT_EQ(MusicSingleton::MusicVolume(), kMusic);
    EXPECT_FLOAT_EQ(MusicSingleton::AmbiantVolume(), kEffects);
    ASSERT_EQ(tracks(), std::vector<std::string>{"ext_01"});
    const auto plays = out().plays();
    ASSERT_EQ(plays.size(), 2u);
    for (const auto& p : plays) {
        // The two plays are told apart by streaming: the track is streamed, the ambience is a
        // loaded clip on a child object with its own source.
        if (p.streamed) {
            EXPECT_FLOAT_EQ(p.volume, kMusic);
            // A looping track would not end, and the pause and choice of the next track depend on
            // its ending.
            EXPECT_FALSE(p.loop);
            EXPECT_EQ(p.owner, "SoundManager");
        } else {
            EXPECT_EQ(p.clip, ambiance("Blackwood - Outside ambiance"));
            EXPECT_FLOAT_EQ(p.volume, kEffects);
            EXPECT_TRUE(p.loop) << "the ambience source's own setting";
            EXPECT_EQ(p.owner, "SoundManager/Ambiant");
        }
    }
    EXPECT_TRUE(t.log.contains("MUSIC NAME @#ext_01"));
}

TEST_F(MusicTest, UnsetVolumesAreTheOptionsDefaultsAndAreWrittenBack) {
    // -1 stands for "not set yet". It is stored before the room is entered, because the player
    // takes its volumes from the settings as it starts.
    SaveDataHandler::Instance()->gs.sound(-1);
    SaveDataHandler::Instance()->gs.music(-1);
    enterRoom("00_01_depart", 4);
    EXPECT_FLOAT_EQ(MusicSingleton::AmbiantVolume(), 0.375f);
    EXPECT_FLOAT_EQ(MusicSingleton::MusicVolume(), 0.35f);
    EXPECT_FLOAT_EQ(SaveDataHandler::Instance()->gs.sound(), 0.375f);
    EXPECT_FLOAT_EQ(SaveDataHandler::Instance()->gs.music(), 0.35f);

    // The options' sliders: the new volumes reach the sources at once.
    SaveDataHandler::Instance()->gs.music(0.2f);
    SaveDataHandler::Instance()->gs.sound(0.1f);
    // The settings have to be changed first, since this call reads them and passes them to the
    // sources.
    music()->ApplyVolumeSettings();
    t.frames(1);
    EXPECT_FLOAT_EQ(MusicSingleton::MusicVolume(), 0.2f);
    EXPECT_FLOAT_EQ(musicSource()->effectiveVolume(), 0.2f);
    EXPECT_FLOAT_EQ(ambianceSource()->effectiveVolume(), 0.1f);
}

// Rooms of one chapter leave the music alone; the ambience switches at once;
// another chapter fades out over 1.5 s, starts its set, and fades in over 1.5 s.
TEST_F(MusicTest, RoomsOfOneChapterKeepTheMusicAndAnotherChapterCrossfades) {
    enterRoom("00_01_depart", 4);
    // 25 frames are 0.5 s, so with one more frame in the next room the track stands at about 0.52
    // s. Had it been restarted, its time would be near 0.02.
    t.frames(25);
    const size_t musicRecords = out().records().size();
    // The new room's scene carries a player of its own. That copy hands its room's choices to the
    // live player and goes, so one player remains.
    enterRoom("00_03_facade", 2);
    t.frames(1);
    EXPECT_FALSE(MusicSingleton::fadeOut);
    EXPECT_EQ(tracks(), std::vector<std::string>{"ext_01"});
    EXPECT_EQ(played().back(), ambiance("Blackwood - Inside ambiance"));
    EXPECT_EQ(out().records().size(), musicRecords + 2) << "the old ambience stops, the new one plays; nothing else";
    EXPECT_FLOAT_EQ(musicSource()->volume, kMusic);
    EXPECT_TRUE(musicSource()->isPlaying());
    EXPECT_GT(musicSource()->time(), 0.5) << "the track went on without restarting";
    EXPECT_EQ(t.world.findObjectsOfType<MusicSingleton>().size(), 1u) << "the copy removed itself";

    enterRoom("01_01_hall", 6);
    t.frames(1);
    // The new ambience is there at once, while the music fades out.
    EXPECT_EQ(played().back(), ambiance("Cavern"));
    EXPECT_TRUE(MusicSingleton::fadeOut);
    float last = musicSource()->volume;
    EXPECT_LT(last, kMusic);
    // One frame takes 0.02 / 1.5 of the full volume, a seventy-fifth.
    EXPECT_NEAR(kMusic - last, kMusic * 0.02f / 1.5f, 1e-5) << "linear, full volume to silence in 1.5 s";
    const int out = fadeOutFrames();
    // One frame of the fade has already passed, so about 74 of the 75 are left.
    EXPECT_NEAR(out, kFadeFrames - 1, 2);
    EXPECT_EQ(musicSource()->volume, 0);
    // The new ambience started at once, but its volume went down with the music and comes back
    // with the fade-in.
    EXPECT_EQ(ambianceSource()->volume, 0);
    // The fade-in is already set when the fade-out ends, while the new track starts a frame later,
    // so it starts near silence and not at full volume.
    EXPECT_TRUE(MusicSingleton::fadeIn);
    t.frames(1);
    ASSERT_EQ(tracks().size(), 2u);
    // The set holds several tracks and one is drawn at random, so only the start of the name can
    // be checked.
    EXPECT_EQ(tracks()[1].rfind("blck_0", 0), 0u) << tracks()[1];
    const int in = fadeInFrames();
    EXPECT_NEAR(in, kFadeFrames - 1, 2);
    EXPECT_FLOAT_EQ(musicSource()->volume, kMusic);
    EXPECT_FLOAT_EQ(ambianceSource()->volume, kEffects);
}

TEST_F(MusicTest, AFirstRoomOfAZoneStartsItsSetOnTheFirstVisitOnly) {
    GameSingleton* gs = startGame();
    gs->setNextLevelName("01_01_hall");
    // A random draw could hit blck_01 once by luck; four seeds make it plain that the first visit
    // takes the first track on purpose.
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        eng::Random::seed(seed);
        enterRoom("01_01_hall", 0, R"(, "firstZoneRoom": true)");
        t.frames(1);
        EXPECT_FALSE(music()->PlayRandom());
        EXPECT_EQ(music()->CurrentMusic(), "blck_01");
        // The live player has to go before the next pass, or the next room's player would be a
        // mere copy and would start no set. The frame after it lets the removal happen.
        eng::destroy(music()->gameObject());
        t.frames(1);
    }
    // Marks the room as visited, which turns the same scene from the fixed first track to a random
    // one.
    gs->GameDataManager()->UpdateRooms("01_01_hall");
    enterRoom("01_01_hall", 0, R"(, "firstZoneRoom": true)");
    EXPECT_TRUE(music()->PlayRandom());
    // A copy entering the visited room tells the live player so as well.
    music()->setPlayRandom(false);
    enterRoom("01_01_hall", 0, R"(, "firstZoneRoom": true)");
    EXPECT_TRUE(music()->PlayRandom());
}

// Tracks end by themselves; the next starts once the silence since then is
// longer than a pause of 30 to 119 whole seconds, drawn anew each time.
TEST_F(MusicTest, TheNextTrackWaitsForARandomPauseOfSilence) {
    enterRoom("01_01_hall", 0);
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        // Read before the track ends, because the start of the next one draws a new value.
        const float pause = music()->PauseBeforeNextTrack();
        EXPECT_GE(pause, 30);
        EXPECT_LE(pause, 119);
        EXPECT_EQ(pause, std::floor(pause));
        const int ends = framesUntil([&] { return !musicSource()->isPlaying(); }, 100);
        ASSERT_GE(ends, 0);
        // 7000 frames are 140 s, beyond the longest pause of 119 s.
        const int silence = framesUntilNextTrack(7000);
        ASSERT_GT(silence, 0);
        // The silence is measured in frames, so 0.05 s allows for two and a half of them.
        EXPECT_NEAR(silence * t.dt(), pause, 0.05);
        EXPECT_EQ(tracks().back().rfind("blck_0", 0), 0u);
        // The counter goes back to zero when a track starts; otherwise the next pause would be cut
        // short by the silence already counted.
        EXPECT_EQ(music()->SilenceCounted(), 0);
    }
}

TEST_F(MusicTest, EventMusicPlaysOverTheSetAfterAFadeAndTheSetComesBack) {
    enterRoom("00_01_depart", 4);
    t.frames(10);
    music()->playEventMusic(kEvent);
    // The request is remembered at once, though the track has to wait for the fade-out.
    EXPECT_EQ(music()->MusicToPlay(), kEvent);
    // No frame has run since the request, so the full 75 are expected here, not 74.
    EXPECT_NEAR(fadeOutFrames(), kFadeFrames, 2);
    t.frames(1);
    EXPECT_EQ(tracks(), (std::vector<std::string>{"ext_01", kEvent}));
    EXPECT_TRUE(musicSource()->isPlaying());
    // A second request of the same music while it plays changes nothing.
    music()->playEventMusic(kEvent);
    EXPECT_FALSE(MusicSingleton::fadeOut);
    // The event music ends, the pause passes, and the room's set is back.
    const int back = framesUntilNextTrack(7000);
    ASSERT_GT(back, 0);
    EXPECT_EQ(tracks().back(), "ext_01");
}

TEST_F(MusicTest, EventMusicAskedForInSilenceStartsAtOnce) {
    enterRoom("01_01_hall", 0);
    ASSERT_GE(framesUntil([&] { return !musicSource()->isPlaying(); }, 100), 0);
    // With nothing playing there is nothing to fade, so the 1.5 s wait is skipped.
    music()->playEventMusic(kEvent);
    t.frames(1);
    EXPECT_FALSE(MusicSingleton::fadeOut);
    EXPECT_EQ(tracks().back(), kEvent);
}

TEST_F(MusicTest, MuteFadesBothOutAndStopsTheMusicResumeBringsTheVolumesBack) {
    enterRoom("00_01_depart", 4);
    t.frames(5);
    music()->setMute(true);
    t.frames(1);
    // Two things work together: the mute silences the output at once, while the source's own
    // volume falls over 1.5 s. The effective volume shows the first and the plain volume the
    // second.
    EXPECT_EQ(musicSource()->effectiveVolume(), 0) << "silent at once";
    EXPECT_EQ(ambianceSource()->effectiveVolume(), 0);
    EXPECT_GT(musicSource()->volume, 0) << "and faded meanwhile";
    const int faded = framesUntil([&] { return !musicSource()->isPlaying(); }, 200);
    EXPECT_NEAR(faded, kFadeFrames, 2);
    EXPECT_EQ(musicSource()->volume, 0);
    EXPECT_EQ(ambianceSource()->volume, 0);
    EXPECT_TRUE(ambianceSource()->isPlaying()) << "the ambience runs on silently";

    // Resume lifts the mute and raises both volumes again. It does not restart the music, which
    // stopped when the fade ended, so only the ambience is heard at first.
    music()->Resume();
    EXPECT_FALSE(music()->mute());
    t.frames(kFadeFrames + 3);
    EXPECT_FLOAT_EQ(musicSource()->volume, kMusic);
    EXPECT_FLOAT_EQ(ambianceSource()->volume, kEffects);
    EXPECT_FALSE(musicSource()->isPlaying()) << "the music comes back with the next track";
    EXPECT_GT(ambianceSource()->effectiveVolume(), 0);
}

// A resume soon after a mute wins: the fade that was muting gives way, and
// the music that was still playing goes on.
TEST_F(MusicTest, AResumeDuringTheMuteFadeLeavesTheMusicPlaying) {
    enterRoom("00_01_depart", 4);
    music()->setMute(true);
    // 25 frames are a third of the fade, so the music is quieter but has not been stopped yet.
    t.frames(25);
    music()->Resume();
    // 225 frames outlast both fades. A mute fade still pending would have stopped the track by
    // then.
    t.frames(3 * kFadeFrames);
    EXPECT_TRUE(musicSource()->isPlaying());
    EXPECT_FLOAT_EQ(musicSource()->volume, kMusic);
    EXPECT_GT(musicSource()->effectiveVolume(), 0);
}

TEST_F(MusicTest, MutingTheMusicAloneLeavesTheAmbience) {
    enterRoom("00_01_depart", 4);
    // Only the music fades and stops; the ambience keeps its volume, unlike with setMute.
    music()->setMuteMusic(true);
    EXPECT_NEAR(framesUntil([&] { return !musicSource()->isPlaying(); }, 200), kFadeFrames, 2);
    EXPECT_FLOAT_EQ(ambianceSource()->volume, kEffects);
    EXPECT_GT(ambianceSource()->effectiveVolume(), 0);
    music()->setMuteMusic(false);
    t.frames(kFadeFrames + 3);
    EXPECT_FLOAT_EQ(musicSource()->volume, kMusic);
}

TEST_F(MusicTest, AOneOffFadeOutDurationLastsForOneFade) {
    enterRoom("00_01_depart", 4);
    // 3 s at 0.02 s a frame are 150 frames, twice the usual number.
    music()->changeFadeOut(3);
    enterRoom("01_01_hall", 4);
    EXPECT_NEAR(fadeOutFrames(), 2 * kFadeFrames, 2);
    EXPECT_FLOAT_EQ(MusicSingleton::fadeoutDuration, 1.5f);
    // The fade-in has to be over before the next chapter is entered, so that the second fade-out
    // is measured from full volume.
    EXPECT_GE(fadeInFrames(), 0);
    enterRoom("00_02_hall", 4);
    EXPECT_NEAR(fadeOutFrames(), kFadeFrames, 2);
}

TEST_F(MusicTest, ASilentRoomFadesTheMusicOutAndKeepsItOut) {
    enterRoom("00_01_depart", 4);
    enterRoom("00_05_cellar", 4, R"(, "noMusic": true)");
    EXPECT_GE(fadeOutFrames(), 0);
    // The fade-in runs even without a track, since the ambience still has to come back up.
    EXPECT_GE(fadeInFrames(), 0);
    t.frames(5);
    EXPECT_FALSE(musicSource()->isPlaying());
    EXPECT_EQ(music()->CurrentMusic(), "");
    EXPECT_EQ(tracks(), std::vector<std::string>{"ext_01"});
}

TEST_F(MusicTest, TheMenuPlaysItsOwnMusicAndAMissingTrackIsSilence) {
    enterRoom("menu", 0);
    t.frames(1);
    EXPECT_EQ(tracks(), std::vector<std::string>{MusicSingleton::MENU_MUSIC});
    // Chapter 2 has no tracks in this pack: the player goes on in silence.
    enterRoom("02_07_SACRISTIE", 0);
    // The fade runs its course before the lookup fails, so the menu's music is gone and nothing
    // takes its place; the log names the reason.
    EXPECT_GE(fadeOutFrames(), 0);
    t.frames(2);
    EXPECT_EQ(tracks().size(), 1u);
    EXPECT_TRUE(t.log.contains("no track"));
    EXPECT_FALSE(musicSource()->isPlaying());
}

// The milestone sound plays for each newly solved milestone enigma, once,
// however many rooms were entered, and not where no room carries the player.
TEST_F(MusicTest, MilestoneSoundsPlayOnceForEachMilestoneSolved) {
    const std::string milestone = "sounds:Assets/sounds/Sounds FX/milestone.wav";
    GameSingleton* gs = startGame();
    GameDataManager* gdm = gs->GameDataManager();
    // Three rooms bring three players, two of them copies. A copy that kept listening for enigmas
    // would add a second sound to each milestone.
    enterRoom("00_01_depart", 4);
    enterRoom("00_02_hall", 4);
    enterRoom("01_01_hall", 4);
    t.frames(1);
    struct Step {
        const char* enigma;
        // The count is a running total, so a repeated enigma shows as an unchanged number.
        size_t soundsAfter;
    } steps[] = {
        {"00_01_depart_E07", 0},  // not a milestone
        {"00_01_depart_E01", 1},
        {"00_01_depart_E01", 1},  // already solved: no event
        {"01_02_B", 2},
        {"01_02_A", 2},  // its alternative was counted
        {"01_03_E01", 3},  // a milestone for the sound, though not for the percentage
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.enigma);
        gdm->UpdateEnigma(s.enigma);
        t.frames(1);
        EXPECT_EQ(played(milestone).size(), s.soundsAfter);
    }
    // A scene without a music player has no milestone sound.
    enterScene("Credit", soundtest::sceneWith(""));
    gdm->UpdateEnigma("01_04_E01");
    t.frames(2);
    EXPECT_EQ(played(milestone).size(), 3u);
}

// The demo's rooms: each one's music player names a set and an ambience
// whose files the demo has, and the milestone list lists demo enigmas.
TEST(DemoMusic, EveryRoomHasItsSetAndAmbienceInTheDemoPack) {
    eng::Assets& assets = eng::Assets::instance();
    std::string err;
    ASSERT_TRUE(assets.openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", err)) << err;
    int rooms = 0;
    for (const std::string& bundle : assets.bundleNames()) {
        if (bundle.rfind("scenes/", 0) != 0) continue;
        for (const std::string& path : assets.assetPaths(bundle)) {
            if (!path.ends_with(".scene")) continue;
            const std::string scene = std::filesystem::path(path).stem().string();
            auto text = assets.readBytes(bundle, path);
            ASSERT_TRUE(text);
            const nlohmann::json doc = nlohmann::json::parse(*text);
            const nlohmann::json* player = nullptr;
            for (const auto& o : doc["objects"])
                if (o.value("name", "") == "SoundManager") player = &o;
            // A room's name starts with a digit and has an underscore. The cast matters because
            // isdigit is undefined for negative characters.
            const bool isRoom = scene.find('_') != std::string::npos && std::isdigit(static_cast<unsigned char>(scene[0]));
            // Scenes such as the menu are checked when they carry a player and skipped when they
            // do not; a room has to have one.
            if (!isRoom && !player) continue;
            SCOPED_TRACE(scene);
            ASSERT_TRUE(player) << "a room without its music player";
            ++rooms;
            nlohmann::json fields;
            for (const auto& c : (*player)["components"])
                if (c.value("type", "") == "MusicSingleton") fields = c;
            ASSERT_TRUE(fields.is_object());
            // The fallbacks false and 0 stand in for fields the scene leaves out.
            const int set = MusicSingleton::SetIndexForScene(scene, fields.value("noMusic", false), fields.value("idxSetMusics", 0));
            std::vector<std::string> names;
            // The menu set is tested first, and the check for zero or more keeps other special
            // values from being used as an index. A silent scene leaves the list empty and needs
            // no track.
            if (set == MusicSingleton::kMenuSet) names = {MusicSingleton::MENU_MUSIC};
            else if (set >= 0) names = MusicSingleton::MusicSets()[size_t(set)];
            for (const auto& n : names) {
                const std::string wav = "Assets/sounds/" + n + ".wav", mp3 = "Assets/sounds/" + n + ".mp3";
                // A track may be a wav or an mp3. With neither present the load of the mp3 path
                // fails, and the message names the track.
                auto clip = assets.load<eng::StreamedAudioClip>("sounds", assets.hasAsset("sounds", wav) ? wav : mp3);
                ASSERT_TRUE(clip) << n;
                EXPECT_GT(clip->length(), 20) << n;
            }
            const auto amb = MusicSingleton::Ambiants(fields.value("idxSetAmbiant", 0));
            if (isRoom) EXPECT_NE(amb, MusicSingleton::Ambiants::none) << "a room without its ambience";
            if (amb != MusicSingleton::Ambiants::none)
                EXPECT_TRUE(assets.load<eng::AudioClip>("sounds", "Assets/sounds/Sounds FX/Global Others/Atmospheric/" +
                                                                      MusicSingleton::AmbiantAssetName(amb) + ".wav"));
            if (fields.contains("PrefabSoundEnigma")) {
                const auto& ref = fields["PrefabSoundEnigma"];
                EXPECT_TRUE(assets.load<eng::PrefabAsset>(ref["bundle"], ref["path"]));
            }
        }
    }
    // A pack with no scenes would pass the loop without a single check, so a minimum is asked for.
    EXPECT_GE(rooms, 2);

    // The ghost's voices.
    auto ghost = assets.load<eng::PrefabAsset>("common", "Assets/Prefabs/graphic/ghostie.prefab");
    ASSERT_TRUE(ghost);
    int voices = 0;
    for (const auto& c : ghost->root["components"]) {
        if (c.value("type", "") != "CharacterSoundComponent") continue;
        // These are the keys as the prefab spells them, and they have to match letter for letter.
        for (const char* list : {"speachs", "laughs", "angers", "possess", "unpossess", "passingThroughs", "passingThroughsPaper"}) {
            ASSERT_TRUE(c.contains(list)) << list;
            for (const auto& n : c[list]) {
                EXPECT_TRUE(assets.load<eng::AudioClip>("sounds", "Assets/sounds/Sounds FX/" + n.get<std::string>() + ".wav")) << n;
                ++voices;
            }
        }
    }
    // An empty list passes the loop above, so the total is checked as well.
    EXPECT_GE(voices, 7);
    // Rows loaded by an earlier test would hide the demo's own list, so it is dropped and read
    // again while the pack is open. The second reset keeps the demo's rows from reaching later
    // tests.
    Velmor::MilestoneEnigmas::Reset();
    const auto& rows = Velmor::MilestoneEnigmas::EnsureInstance().Rows();
    ASSERT_TRUE(rows);
    EXPECT_GT(rows->size(), 5u);
    Velmor::MilestoneEnigmas::Reset();
    assets.close();
}

}  // namespace
