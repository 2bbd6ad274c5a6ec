/*
 * Runs the sound components in scenes built from JSON and checks what their audio sources play and
 * how loudly. The fixture's world steps 0.02 s a frame, and its null back end records the clips
 * that are started. A test loads its objects, lets frames pass, then acts through a method, a
 * message or the removal of an object, and reads the sources again. Tests that need the music
 * player call enterRoom before t.load, because enterRoom replaces the scene while t.load adds to
 * it.
 */
#include "game/core/SoundComponents.h"

#include <gtest/gtest.h>

#include "game/enigmas/EnigmaComponent.h"
#include "tests/game/core/SoundTestSupport.h"

namespace {

using soundtest::kEffects;
using soundtest::kMusic;

struct SoundComponentsTest : soundtest::SoundWorld {
    // SetUp calls this before it opens the pack, so these clips are there when the scenes ask for
    // them.
    void writeExtra() override {
        // "tune" is the one name that starts with t and lasts 3 s, or 150 frames. The others last
        // 0.5 s, or 25 frames.
        for (const char* n : {"hum", "tune", "creak", "bell"})
            pack.write(std::string("bundles/sounds/Assets/sounds/") + n + ".wav", soundtest::wav(n[0] == 't' ? 3 : 0.5));
    }
    static std::string clip(const char* n) {
        return std::string(R"({"bundle": "sounds", "path": "Assets/sounds/)") + n + R"(.wav"})";
    }
};

TEST_F(SoundComponentsTest, TheEffectsVolumeReachesEverySourceButTheMusicPlayers) {
    enterRoom("00_01_depart", 4);
    // The clock starts at full volume, so the 0.5 read below must have been set by the component.
    ASSERT_EQ(t.load(R"({"objects": [{"name": "clock", "components": [{"type": "AudioSource", "volume": 1}]},
        {"name": "Global", "components": [{"type": "GlobalSoundComponent"}]}]})"),
              0);
    t.frames(1);
    EXPECT_FLOAT_EQ(t.find("clock")->getComponent<eng::AudioSource>()->volume, kEffects);
    EXPECT_FLOAT_EQ(musicSource()->volume, kMusic) << "the music player's own source is left alone";
    EXPECT_FLOAT_EQ(ambianceSource()->volume, kEffects) << "its ambience child is not";

    // After the next scene load, with the effects volume not set.
    SaveDataHandler::Instance()->gs.sound(-1);
    // The component has to outlive the scene change, or nothing would be left to set the volume of
    // the new scene's sources. An effects volume of -1 then gives 0.01, not silence.
    eng::dontDestroyOnLoad(t.find("Global"));
    enterScene("00_02_hall", soundtest::sceneWith(R"({"name": "drip", "components": [{"type": "AudioSource"}]})"));
    EXPECT_FLOAT_EQ(t.find("drip")->getComponent<eng::AudioSource>()->volume, 0.01f);
}

TEST_F(SoundComponentsTest, AGroundNamesItsSurface) {
    // The position in this list is the materialSound number: 0 is CARPET and 5 is NONE.
    const char* texts[] = {"CARPET", "TILE", "GRASS", "GRAVEL", "WOOD", "NONE"};
    for (int m = 0; m < 6; ++m) {
        ASSERT_EQ(t.load(R"({"objects": [{"name": "floor", "components": [{"type": "GroundSoundComponent", "materialSound": )" +
                         std::to_string(m) + "}]}]}"),
                  0);
        t.frames(1);
        auto* g = t.find("floor")->getComponent<GroundSoundComponent>();
        EXPECT_EQ(g->TypeColliderSound(), texts[m]);
        // The floor must be gone before the next round, where find("floor") should meet the new
        // one.
        eng::destroy(g->gameObject());
        t.frames(1);
    }
}

TEST_F(SoundComponentsTest, ASoundFollowsTheOneBeforeAndStopsWithTheMessageBox) {
    ASSERT_EQ(t.load(R"({"objects": [{"name": "radio", "components": [
        {"type": "AudioSource", "clip": )" + clip("creak") + R"(},
        {"type": "PlaySoundAfter", "previousSound": )" + clip("creak") + R"(, "soundToPlay": )" + clip("hum") +
                     R"(, "loop": true, "closeWithMessageBox": true}]},
        {"name": "bubble", "tag": "MessageBox"}]})"),
              0);
    auto* s = t.find("radio")->getComponent<eng::AudioSource>();
    // Five frames are 0.1 s, well inside the 0.5 s of "creak", so the following sound must not
    // have begun yet.
    t.frames(5);
    EXPECT_EQ(s->clip->name, "creak");
    ASSERT_GE(framesUntil([&] { return s->clip && s->clip->name == "hum"; }, 60), 0);
    EXPECT_TRUE(s->loop);
    EXPECT_TRUE(s->isPlaying());
    // 40 frames are 0.8 s, longer than the 0.5 s of "hum", so it can still be playing only because
    // it loops.
    t.frames(40);
    EXPECT_TRUE(s->isPlaying()) << "looped while the box is open";
    eng::destroy(t.find("bubble"));
    t.frames(2);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(s->clip);
}

TEST_F(SoundComponentsTest, ASolvedEnigmaPlaysTheSoundAtStart) {
    ASSERT_EQ(t.load(R"({"objects": [{"name": "01_01_hall_E01", "components": [
        {"type": "AudioSource", "playOnAwake": false}, {"type": "EnigmaComponent"},
        {"type": "PlaySoundAfter", "soundToPlay": )" + clip("bell") + R"(, "previousSound": )" + clip("creak") +
                     R"(, "ifEnigmaIsTriggerPlayOnStart": true}]}]})"),
              0);
    // The enigma is marked solved after the load but before the first frame, because the component
    // makes its choice at start. "creak" is never played here, so "bell" does not wait for it.
    t.find("01_01_hall_E01")->getComponent<EnigmaComponent>()->trigger = true;
    t.frames(1);
    auto* s = t.find("01_01_hall_E01")->getComponent<eng::AudioSource>();
    EXPECT_EQ(s->clip->name, "bell");
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(SoundComponentsTest, TheMusicActionFadesTheMusicPlaysItsTuneAndLetsTheMusicBack) {
    enterRoom("00_01_depart", 4);
    ASSERT_EQ(t.load(R"({"objects": [{"name": "phonograph", "components": [
        {"type": "AudioSource", "playOnAwake": false, "clip": )" + clip("tune") + R"(},
        {"type": "ActionPlayMusic"}]}]})"),
              0);
    t.frames(1);
    auto* action = t.find("phonograph")->getComponent<Velmor::ActionPlayMusic>();
    auto* tune = t.find("phonograph")->getComponent<eng::AudioSource>();
    EXPECT_TRUE(action->call("doIt"));
    // The fade lasts 2.5 s, so after 0.5 s the music has lost a fifth of its volume: 0.4 * 0.8 =
    // 0.32.
    t.frames(25);  // 0.5 s: a fifth of the fade
    EXPECT_NEAR(musicSource()->volume, kMusic * 0.8f, 0.01);
    EXPECT_FALSE(tune->isPlaying());
    // 25 + 40 frames are 1.3 s, just past the halfway point at 1.25 s where the tune comes in.
    t.frames(40);  // past halfway
    EXPECT_TRUE(tune->isPlaying());
    EXPECT_FLOAT_EQ(tune->volume, kEffects) << "the ambience volume";
    action->doIt();  // while its tune plays: nothing
    // Playing() turns true when the fade is complete: 2.5 s are 125 frames, 65 have gone by, and
    // about 60 remain.
    const int ended = framesUntil([&] { return action->Playing(); }, 200);
    EXPECT_NEAR(ended, 60, 3);
    EXPECT_TRUE(music()->muteMusic());
    EXPECT_FALSE(musicSource()->isPlaying());
    ASSERT_GE(framesUntil([&] { return !action->Playing(); }, 200), 0);
    EXPECT_FALSE(music()->muteMusic());
    // The music needs time to fade back up, and 80 frames give it 1.6 s.
    t.frames(80);
    EXPECT_FLOAT_EQ(musicSource()->volume, kMusic);
    // A single recorded start proves that the second doIt did not restart the tune.
    EXPECT_EQ(played("sounds:Assets/sounds/tune").size(), 1u);
}

TEST_F(SoundComponentsTest, AnimationEventsPlayOnTheSelectedSourceThenOnTheFirst) {
    enterRoom("00_01_depart", 4);
    ASSERT_EQ(t.load(R"({"objects": [
        {"name": "s0", "components": [{"type": "AudioSource", "playOnAwake": false}]},
        {"name": "s1", "components": [{"type": "AudioSource", "playOnAwake": false}]},
        {"name": "s2", "components": [{"type": "AudioSource", "playOnAwake": false}]},
        {"name": "crow", "components": [{"type": "AnimatorPlaySound", "sourceObject": ["s0", "s1", "s2"]}]}]})"),
              0);
    eng::GameObject* crow = t.find("crow");
    // The selection holds for one sound: "bell" goes to s2, and "creak" after it falls back to s0.
    // The 1 returned is the number of components that took the message.
    EXPECT_EQ(crow->sendMessage("selectSource", eng::Value(2)), 1);
    crow->sendMessage("playSound", eng::Value(std::string("bell")));
    crow->sendMessage("playSound", eng::Value(std::string("creak")));
    t.frames(1);
    EXPECT_EQ(t.find("s2")->getComponent<eng::AudioSource>()->clip->name, "bell");
    EXPECT_EQ(t.find("s0")->getComponent<eng::AudioSource>()->clip->name, "creak");
    crow->sendMessage("stopSound");
    EXPECT_FALSE(t.find("s0")->getComponent<eng::AudioSource>()->isPlaying());

    crow->sendMessage("ChangeFadeInSpeed", eng::Value(0.5f));
    crow->sendMessage("playMusic", eng::Value(std::string(soundtest::kEvent)));
    EXPECT_TRUE(Velmor::MusicSingleton::fadeOut);
    // With the 0.5 set above the fade-out takes about 25 frames, which is 0.5 s. The new track
    // starts only after it, so one more frame runs before the tracks are read.
    EXPECT_NEAR(framesUntil([] { return !Velmor::MusicSingleton::fadeOut; }, 200), 25, 2);
    t.frames(1);
    EXPECT_EQ(tracks().back(), soundtest::kEvent);
    crow->sendMessage("stopMusic");
    EXPECT_FALSE(music()->muteMusic()) << "applies the present state: the music fades back up";
    crow->sendMessage("resumeMusic");
    EXPECT_FALSE(music()->mute());
}

}  // namespace
