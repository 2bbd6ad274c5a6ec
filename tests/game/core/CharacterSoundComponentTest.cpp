/*
 * Drives a character's voice component frame by frame and checks the volume, clip, fade flags and
 * queued request it leaves behind. The fixture writes five clips into the pack, loads a
 * one-character scene on first use and hands out the voice and its audio source. The tests then
 * ask for sounds, advance time in steps of 0.02 seconds and compare the volume with what the fade
 * rates predict.
 */
#include "game/core/CharacterSoundComponent.h"

#include <gtest/gtest.h>

#include "tests/game/core/SoundTestSupport.h"

namespace {

using soundtest::kEffects;

struct VoiceTest : soundtest::SoundWorld {
    void writeExtra() override {
        for (const char* n : {"ghost_talk1", "ghost_talk2", "ghost_laugh1", "ghost_angry1", "ghost_possess1"})
            pack.write(std::string("bundles/sounds/Assets/sounds/Sounds FX/") + n + ".wav", soundtest::wav(3));
    }
    CharacterSoundComponent* ghost() {
        // Loads the scene on the first call of a test only, so src() and clipName() can be used at
        // any point and reach the same component.
        if (!voice) {
            EXPECT_EQ(t.load(R"({"objects": [{"name": "ghostie", "tag": "Player", "components": [
                {"type": "AudioSource", "playOnAwake": false},
                {"type": "CharacterSoundComponent", "speachs": ["ghost_talk1", "ghost_talk2"], "laughs": ["ghost_laugh1"],
                 "angers": ["ghost_angry1"], "possess": ["ghost_possess1"]}]}]})"),
                      0);
            t.frames(1);
            voice = t.find("ghostie")->getComponent<CharacterSoundComponent>();
        }
        return voice;
    }
    eng::AudioSource* src() { return ghost()->Source(); }
    std::string clipName() { return src()->clip ? src()->clip->name : std::string(); }
    CharacterSoundComponent* voice = nullptr;
};

// A voice asked for while another is heard: the first fades out at 1 a
// second, the request waits, a later one replaces it, and it plays after.
TEST_F(VoiceTest, ARequestWhileAVoiceIsHeardFadesItOutAndIsQueued) {
    ghost()->playSound(CharacterSoundComponent::NORMAL, 0.025f);
    EXPECT_FLOAT_EQ(src()->volume, 0.15f);
    EXPECT_EQ(clipName().rfind("ghost_talk", 0), 0u);
    t.frames(10);
    EXPECT_NEAR(src()->volume, 0.15f + 10 * 0.02f / 5, 1e-5) << "0.2 a second towards the effects volume";
    // From 0.15 to 0.5 at 0.2 a second takes 1.75 seconds, or 88 frames; the 110 run by now let
    // the fade finish.
    t.frames(100);
    EXPECT_FALSE(ghost()->fadeIn);
    EXPECT_NEAR(src()->volume, kEffects, 0.005);

    ghost()->playSound(CharacterSoundComponent::LAUGH, 0.025f);
    EXPECT_TRUE(ghost()->fadeOut);
    EXPECT_EQ(ghost()->QueuedSoundType(), CharacterSoundComponent::LAUGH);
    t.frames(5);
    EXPECT_NEAR(src()->volume, kEffects - 5 * 0.02f, 0.006);
    ghost()->playSound(CharacterSoundComponent::ANGRY, 0.03f);
    EXPECT_EQ(ghost()->QueuedSoundType(), CharacterSoundComponent::ANGRY);
    EXPECT_FLOAT_EQ(ghost()->QueuedVolume(), 0.03f);
    // Five frames brought the volume to about 0.4, which at 0.02 a frame leaves some 20 frames
    // before the queued clip takes over.
    const int frames = framesUntil([&] { return clipName() == "ghost_angry1"; }, 100);
    EXPECT_NEAR(frames, 21, 2) << "what was left of 0.5 at 1 a second";
    EXPECT_EQ(ghost()->QueuedSoundType(), -1);
    EXPECT_EQ(src()->volume, 0) << "every other type starts silent";
    EXPECT_TRUE(src()->isPlaying());
    t.frames(1);
    const auto plays = played("sounds:Assets/sounds/Sounds FX/ghost_");
    ASSERT_EQ(plays.size(), 2u) << "the laugh never played";
    EXPECT_EQ(plays[1], "sounds:Assets/sounds/Sounds FX/ghost_angry1.wav");
}

TEST_F(VoiceTest, TheEffectsVolumeDecidesTheLevelUnlessItIsNotSet) {
    // A set effects volume is the end level, while -1 lets the requested one stand. The start is
    // the lower of 0.15 and that end, so 0.1 starts at 0.1 and 0.5 at 0.15.
    struct Case {
        float effects, requested, start, end;
    } cases[] = {{0.1f, 0.025f, 0.1f, 0.1f}, {0.5f, 0.025f, 0.15f, 0.5f}, {-1, 0.025f, 0.025f, 0.025f}, {-1, 0.3f, 0.15f, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "effects " << c.effects << ", asked " << c.requested);
        SaveDataHandler::Instance()->gs.sound(c.effects);
        ghost()->playSound(CharacterSoundComponent::NORMAL, c.requested);
        EXPECT_FLOAT_EQ(src()->volume, c.start);
        t.frames(100);
        EXPECT_NEAR(src()->volume, c.end, 0.005);
        EXPECT_FALSE(ghost()->fadeIn);
        // Without the stop, the next case's request would meet a heard voice and be queued instead
        // of started.
        src()->stop();
    }
}

TEST_F(VoiceTest, AMutedVoicePlaysNothingUntilForcedAndQuietRequestsAreIgnored) {
    ghost()->Mute();
    ghost()->playSound(CharacterSoundComponent::NORMAL);
    ghost()->stopSound();
    t.frames(2);
    EXPECT_FALSE(src()->isPlaying());
    ghost()->ForcePlayAfterMute(CharacterSoundComponent::POSSES, 1);
    EXPECT_FALSE(ghost()->muted);
    EXPECT_FALSE(ghost()->fadeOut) << "the fade asked for while muted does not cut the forced voice";
    EXPECT_EQ(clipName(), "ghost_possess1");
    EXPECT_TRUE(src()->isPlaying());
    t.frames(5);
    EXPECT_TRUE(src()->isPlaying());
    src()->volume = 0;
    // A voice heard at volume 0: a request now is dropped.
    ghost()->playSound(CharacterSoundComponent::LAUGH, 0.5f);
    EXPECT_FALSE(ghost()->fadeOut);
    EXPECT_EQ(ghost()->QueuedSoundType(), -1);
    // An unknown type while a voice is heard only stops it.
    t.frames(20);
    ghost()->playSound(42, 0.5f);
    // 1.2 seconds outlast a fade at 1 a second even from full volume.
    t.frames(60);
    EXPECT_FALSE(src()->isPlaying());
    EXPECT_EQ(clipName(), "ghost_possess1");
    // A type with no clips while idle does nothing.
    ghost()->playSound(CharacterSoundComponent::PASSING_THROUGH, 0.025f);
    EXPECT_FALSE(src()->isPlaying());
}

}  // namespace
