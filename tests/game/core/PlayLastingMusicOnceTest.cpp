/*
 * Follows one long piece of music from the room that starts it, through later rooms with volumes
 * of their own, to its end, when the regular music player takes over again. Each test calls
 * startLastingMusic() first, because it loads the starting room and fills the `lasting` pointer
 * used afterwards. The object behind that pointer survives scene loads, so the tests can keep
 * reading its source while enterPlainRoom() replaces everything around it.
 */
#include "game/core/PlayLastingMusicOnce.h"

#include <gtest/gtest.h>

#include "tests/game/core/SoundTestSupport.h"

namespace {

using soundtest::kMusic;
using Velmor::PlayLastingMusicOnce;

struct LastingMusicTest : soundtest::SoundWorld {
    // The name must match the clip path in startLastingMusic(), and the length sets how long the
    // last test has to wait.
    void writeExtra() override { writeTrack("Ghostly_Reminiscence_(generique_de_fin)", 30); }

    // The room where the long music starts, with its room table.
    void startLastingMusic() {
        enterScene("00_01_depart", soundtest::sceneWith(soundtest::soundManager(4) + R"(,
            {"name": "bottomLeft", "position": [-10, -5, 0]}, {"name": "topRight", "position": [10, 5, 0]},
            {"name": "ghostie", "tag": "Player", "position": [0, 0, 0]},
            {"name": "LongMusic", "components": [{"type": "AudioSource", "playOnAwake": false},
              {"type": "PlayLastingMusicOnce",
               "clip": {"bundle": "sounds", "path": "Assets/sounds/Ghostly_Reminiscence_(generique_de_fin).wav"},
               "volumePerRoom": [{"room": "00_01_depart", "volume": 1},
                                 {"room": "00_02_galerie", "volumeGradient": true, "volume": 0.2, "volumeTo": 1},
                                 {"room": "00_03_facade", "volume": 0.5}]}]}
        )"));
        t.frames(1);
        lasting = PlayLastingMusicOnce::Instance();
        ASSERT_TRUE(lasting);
    }
    void enterPlainRoom(const std::string& name) {
        // The ghost starts at the left corner, x = -10, which is the quiet end of a gradient room.
        enterScene(name, soundtest::sceneWith(R"({"name": "bottomLeft", "position": [-10, -5, 0]},
            {"name": "topRight", "position": [10, 5, 0]}, {"name": "ghostie", "tag": "Player", "position": [-10, 0, 0]})"));
    }
    PlayLastingMusicOnce* lasting = nullptr;
};

TEST_F(LastingMusicTest, ItMutesTheMusicStartsHalfASecondLaterAndOutlivesTheRoom) {
    startLastingMusic();
    EXPECT_TRUE(music()->mute());
    EXPECT_EQ(musicSource()->effectiveVolume(), 0);
    EXPECT_TRUE(lasting->gameObject()->persistent());
    eng::AudioSource* s = lasting->Source();
    // One frame already ran in startLastingMusic(), so the source is silent after 21 frames and
    // playing after 28. The two checks bracket the start instead of pinning one exact frame.
    t.frames(20);
    EXPECT_FALSE(s->isPlaying());
    t.frames(7);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(s->clip->streamed());
    EXPECT_FLOAT_EQ(s->volume, kMusic);

    // A room it does not list: silence within a second after the load, and it plays on.
    enterPlainRoom("01_01_hall");
    t.frames(9);
    EXPECT_FLOAT_EQ(s->volume, kMusic) << "0.2 s before the cross-fade starts";
    // This lands near the middle of the fade, hence the tolerance; the end value further down is
    // compared exactly.
    t.frames(25);
    EXPECT_NEAR(s->volume, kMusic / 2, 0.02);
    t.frames(30);
    EXPECT_FLOAT_EQ(s->volume, 0);
    EXPECT_TRUE(s->isPlaying());

    enterPlainRoom("00_03_facade");
    t.frames(70);
    EXPECT_FLOAT_EQ(s->volume, kMusic * 0.5f);
}

TEST_F(LastingMusicTest, InAGradientRoomTheVolumeFollowsTheGhostAcrossTheRoom) {
    startLastingMusic();
    t.frames(30);
    enterPlainRoom("00_02_galerie");
    t.frames(70);
    eng::AudioSource* s = lasting->Source();
    eng::GameObject* ghost = eng::findWithTag("Player");
    // The corners at x = -10 and x = 10 span the gradient from 0.2 to 1. For x = 5 the ghost is
    // 15/20 = 0.75 of the way, giving 0.2 + 0.75 * 0.8 = 0.8. At x = -30 it is outside the room
    // and the volume stays at the 0.2 end.
    struct Case {
        float x, volume;
    } cases[] = {{-10, 0.2f}, {10, 1}, {0, 0.6f}, {-30, 0.2f}, {5, 0.8f}};
    for (const Case& c : cases) {
        ghost->transform()->setPosition({c.x, 0, 0});
        t.frames(1);
        EXPECT_NEAR(s->volume, c.volume * kMusic, 1e-5) << "x = " << c.x;
    }
}

TEST_F(LastingMusicTest, WhenItEndsTheMusicComesBackAndOnlyOnePlaysAtATime) {
    startLastingMusic();
    // Another room's copy while the first plays removes itself.
    enterScene("00_01_depart", soundtest::sceneWith(R"({"name": "LongMusic2", "components": [
        {"type": "PlayLastingMusicOnce", "clip": {"bundle": "sounds", "path": "Assets/sounds/blck_01.wav"}}]})"));
    t.frames(2);
    EXPECT_EQ(t.world.findObjectsOfType<PlayLastingMusicOnce>().size(), 1u);
    EXPECT_EQ(PlayLastingMusicOnce::Instance(), lasting);

    // Its 30 s end: the music player is resumed and the object goes.
    ASSERT_GE(framesUntil([] { return PlayLastingMusicOnce::Instance() == nullptr; }, 1600), 0);
    EXPECT_FALSE(music()->mute());
    EXPECT_TRUE(Velmor::MusicSingleton::fadeIn);
    // The flag only says that the fade has begun; the volume needs these frames to climb back to
    // its full value.
    t.frames(100);
    EXPECT_FLOAT_EQ(musicSource()->volume, kMusic);
}

}  // namespace
