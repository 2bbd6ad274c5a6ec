/*
 * Builds an InstantiateAudioSource from scene JSON in a sound test world and checks the audio
 * source it sets up. The volume comes from the sound or music setting in the shared
 * SaveDataHandler, so each volume case writes both settings before it loads the object. The second
 * test covers when playback starts and what playClip keeps. An object is destroyed and a frame run
 * before the next one is loaded, because every object has the same name and is looked up by it.
 */
#include "game/core/InstantiateAudioSource.h"

#include <gtest/gtest.h>

#include "tests/game/core/SoundTestSupport.h"

namespace {

using Velmor::InstantiateAudioSource;

struct InstantiateAudioSourceTest : soundtest::SoundWorld {
    void writeExtra() override { pack.write("bundles/sounds/Assets/sounds/Sounds FX/door.wav", soundtest::wav(0.5)); }
    // The text in fields is pasted into the component right after its clip, so it must be empty or
    // begin with a comma.
    InstantiateAudioSource* make(const std::string& fields) {
        EXPECT_EQ(t.load(R"({"objects": [{"name": "wardrobe", "position": [3, 0, 0], "components": [
            {"type": "InstantiateAudioSource", "clip": {"bundle": "sounds", "path": "Assets/sounds/Sounds FX/door.wav"})" +
                         fields + "}]}]}"),
                  0);
        return t.find("wardrobe")->getComponent<InstantiateAudioSource>();
    }
};

TEST_F(InstantiateAudioSourceTest, TheSourceFollowsItsSettingAndAnUnsetOneBecomesTheDefault) {
    // typeAudio 1 takes the music setting and 0 the sound setting; -1 stands for unset. In the
    // first case the unset music becomes 0.1, and the ratio of 0.5 makes the volume 0.05.
    struct Case {
        const char* fields;
        float sound, music;
        float volume;
        float soundAfter, musicAfter;
    } cases[] = {
        {R"(, "typeAudio": 1, "volumeRatio": 0.5)", 0.5f, -1, 0.05f, 0.5f, 0.1f},
        {R"(, "typeAudio": 0, "volumeRatio": 2)", -1, 0.4f, 0.02f, 0.01f, 0.4f},
        {R"(, "typeAudio": 0)", 0.3f, 0.4f, 0.3f, 0.3f, 0.4f},
        {R"(, "typeAudio": 1)", 0.3f, 0.4f, 0.4f, 0.3f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        GameSettings& gs = SaveDataHandler::Instance()->gs;
        gs.sound(c.sound);
        gs.music(c.music);
        InstantiateAudioSource* s = make(c.fields);
        ASSERT_TRUE(s->audioS);
        EXPECT_FLOAT_EQ(s->audioS->volume, c.volume);
        EXPECT_FLOAT_EQ(gs.sound(), c.soundAfter);
        EXPECT_FLOAT_EQ(gs.music(), c.musicAfter);
        EXPECT_FALSE(s->audioS->isPlaying());
        eng::destroy(s->gameObject());
        t.frames(1);
    }
}

TEST_F(InstantiateAudioSourceTest, ItPlaysAtOnceAfterADelayOrWhenAskedWithItsLooping) {
    InstantiateAudioSource* now = make(R"(, "startOnPlay": true, "is3DSound": true, "maxDistance": 40, "rolloffMode": 1)");
    EXPECT_TRUE(now->audioS->isPlaying());
    EXPECT_EQ(now->audioS->spatialBlend, 1);
    EXPECT_EQ(now->audioS->maxDistance, 40);
    EXPECT_EQ(now->audioS->rolloffMode, eng::AudioRolloff::Linear);
    EXPECT_TRUE(now->audioS->playOnAwake);
    eng::destroy(now->gameObject());
    t.frames(1);

    // Twenty frames fall short of the half-second delay, and thirty in all pass it.
    InstantiateAudioSource* later = make(R"(, "delayedStart": 0.5, "loop": true)");
    t.frames(20);
    EXPECT_FALSE(later->audioS->isPlaying());
    t.frames(10);
    EXPECT_TRUE(later->audioS->isPlaying());
    EXPECT_TRUE(later->audioS->loop);
    later->audioS->stop();

    auto other = eng::Assets::instance().load<eng::AudioClip>("sounds", "Assets/sounds/Sounds FX/milestone.wav");
    later->playClip(other);
    EXPECT_EQ(later->audioS->clip, other);
    EXPECT_TRUE(later->audioS->loop);
    EXPECT_TRUE(later->audioS->isPlaying());
    later->audioS->stop();
    // Called by name without a clip, it plays the one already set.
    EXPECT_TRUE(later->call("playClip"));
    EXPECT_TRUE(later->audioS->isPlaying());
}

}  // namespace
