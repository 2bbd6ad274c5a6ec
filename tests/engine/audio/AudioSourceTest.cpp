/*
 * Drives AudioSource components frame by frame and checks what reaches the audio back end. A
 * source's fields and calls describe what should be heard, AudioSystem carries that over when a
 * frame runs, and NullAudio records it as plays, volume changes, pauses, resumes and stops. Much
 * of a source's own state, such as isPlaying, changes at once, while voices and volumes follow at
 * the frame. The back end and the listener volume are global, so the fixture sets both before each
 * test. One test swaps in the SDL back end.
 */
#include "engine/audio/AudioSource.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/audio/SdlAudio.h"
#include "tests/support/TestWorld.h"

namespace eng {
namespace {

using Kind = NullAudio::Kind;

// Makes a constant signal, since the tests look at timing and volume rather than at the sound. The
// frame count is cut to a whole number before it is doubled for stereo, so the number of values is
// even.
std::shared_ptr<AudioClip> clipOf(double seconds, const std::string& name) {
    std::vector<int16_t> s(size_t(seconds * AudioClip::kFrequency) * 2, 1000);
    return AudioClip::fromSamples(std::move(s), name);
}

class AudioSourceTest : public ::testing::Test {
protected:
    // A frame lasts 0.02 seconds, so five counted frames are 0.1 seconds.
    test::TestWorld tw{0.02f};
    AudioSystem system;
    // Not owned: it points into the installed back end and must be fetched again after each
    // install.
    NullAudio* out = nullptr;

    void SetUp() override {
        Audio::install(std::make_unique<NullAudio>());
        out = Audio::null();
        AudioListener::setVolume(1);
        tw.world.addSystem(&system);
    }
    void TearDown() override {
        // Members are destroyed in reverse order, the system before the world, so the world has to
        // let go of it first.
        tw.world.removeSystem(&system);
        AudioListener::setVolume(1);
    }

    AudioSource* source(const std::string& name, std::shared_ptr<AudioClip> clip, Vec3 at = {}) {
        GameObject* go = tw.world.createObject(name);
        go->transform()->setPosition(at);
        auto* s = go->addComponent<AudioSource>();
        s->clip = std::move(clip);
        return s;
    }
    // Keeps the order of the records, so that a test can compare the whole sequence of events.
    std::vector<Kind> kinds() const {
        std::vector<Kind> k;
        for (auto& r : out->records()) k.push_back(r.kind);
        return k;
    }
};

TEST_F(AudioSourceTest, RecordsWhatPlayedWhereAndAtWhichVolume) {
    auto* music = source("SoundManager", clipOf(2, "ext_01"));
    music->play();
    music->volume = 0.3f;  // set after play within the frame: heard at 0.3
    EXPECT_TRUE(music->isPlaying());
    tw.frames(1);
    const auto plays = out->plays();
    ASSERT_EQ(plays.size(), 1u);
    const auto& p = plays[0];
    EXPECT_EQ(p.clip, "ext_01");
    EXPECT_EQ(p.owner, "SoundManager");
    EXPECT_FLOAT_EQ(p.volume, 0.3f);
    EXPECT_FALSE(p.loop);
    EXPECT_EQ(p.offset, 0);

    // A fade is a run of volume changes, one per frame at most.
    for (int i = 0; i < 3; ++i) {
        // 0.3 goes to 0.2, 0.1 and about 0, one Volume record each. With the Play at index 0,
        // records()[3] is the last step, compared with a tolerance because repeated float
        // subtraction may not end on exactly 0.
        music->volume -= 0.1f;
        tw.frames(1);
    }
    music->volume = music->volume;  // no change, no record
    tw.frames(1);
    music->stop();
    tw.frames(1);
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Play, Kind::Volume, Kind::Volume, Kind::Volume, Kind::Stop}));
    EXPECT_NEAR(out->records()[3].volume, 0.0f, 1e-6);
    EXPECT_EQ(out->activeVoices(), 0u);

    // Played and stopped within one frame: never heard.
    music->play();
    music->stop();
    tw.frames(1);
    EXPECT_EQ(out->plays().size(), 1u);
}

TEST_F(AudioSourceTest, AClipEndsByItselfUnlessLooped) {
    auto* once = source("once", clipOf(0.1, "blip"));
    auto* looped = source("looped", clipOf(0.1, "hum"));
    looped->loop = true;
    once->play();
    looped->play();
    tw.frames(1);  // the voices start; this frame does not count
    // Four counted frames make 0.08 of the clip's 0.1 seconds; the fifth, below, reaches the end,
    // which stops the source and puts its time back to 0.
    tw.frames(4);
    EXPECT_TRUE(once->isPlaying());
    EXPECT_NEAR(once->time(), 0.08, 1e-6);
    tw.frames(1);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(once->time(), 0);
    EXPECT_EQ(out->records().back().kind, Kind::Stop);
    EXPECT_EQ(out->records().back().clip, "blip");

    // The loop has now run for 25 counted frames, or 0.5 seconds, which is five rounds of its
    // clip. Its time wraps, but no new Play is recorded.
    tw.frames(20);
    EXPECT_TRUE(looped->isPlaying());
    EXPECT_LT(looped->time(), 0.1);
    EXPECT_EQ(out->plays().size(), 2u) << "a loop is one voice";
    EXPECT_TRUE(out->plays()[1].loop);
}

TEST_F(AudioSourceTest, MutePauseAndTimeKeepTheirPlace) {
    auto* s = source("voice", clipOf(1, "speach"));
    s->play();
    // One frame to start the voice and five that count: 0.1 seconds.
    tw.frames(6);
    EXPECT_NEAR(s->time(), 0.1, 1e-5);

    s->mute = true;
    tw.frames(5);
    EXPECT_EQ(s->effectiveVolume(), 0);
    EXPECT_NEAR(s->time(), 0.2, 1e-5) << "muted sound goes on";
    s->mute = false;

    s->pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    tw.frames(10);
    EXPECT_NEAR(s->time(), 0.2, 1e-5);
    s->unPause();
    // Resuming has no uncounted first frame: five frames add the full 0.1 seconds.
    tw.frames(5);
    EXPECT_NEAR(s->time(), 0.3, 1e-5);

    // A new position restarts the voice there.
    s->setTime(0.75);
    tw.frames(1);
    EXPECT_NEAR(out->plays().back().offset, 0.75, 1e-9);
    s->setTime(99);
    EXPECT_EQ(s->time(), 1.0) << "clamped to the clip";

    // Play restarts from the start; a position set while stopped is where
    // the next play begins.
    s->play();
    EXPECT_EQ(s->time(), 0);
    s->stop();
    // A stop does not discard a position set after it, unlike play on a running source, which went
    // back to 0 above.
    s->setTime(0.5);
    s->play();
    EXPECT_EQ(s->time(), 0.5);

    // Pause is told at once; the volume change at the frame's step.
    const std::vector<Kind> expected{Kind::Play,   Kind::Volume, Kind::Pause, Kind::Volume,
                                     Kind::Resume, Kind::Stop,   Kind::Play};
    std::vector<Kind> got = kinds();
    // The calls after setTime(99) can add more records, so just the start of the list is compared.
    // The min keeps resize from padding a list that is too short with default kinds.
    got.resize(std::min(got.size(), expected.size()));
    EXPECT_EQ(got, expected);
}

TEST_F(AudioSourceTest, ANewClipOrNoClipStopsIt) {
    auto* s = source("sample", clipOf(1, "clipTest"));
    s->play();
    tw.frames(2);
    // Assigning the field does nothing by itself; the next frame notices the change and stops the
    // source, and the new clip needs its own play.
    s->clip = clipOf(1, "other");
    tw.frames(1);
    EXPECT_FALSE(s->isPlaying());
    s->play();
    tw.frames(2);
    s->clip.reset();
    tw.frames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(out->activeVoices(), 0u);
    s->play();  // no clip: nothing
    tw.frames(1);
    EXPECT_FALSE(s->isPlaying());
    // The first play and the one after the clip change; the play without a clip added nothing.
    EXPECT_EQ(out->plays().size(), 2u);
}

TEST_F(AudioSourceTest, OnlyActiveEnabledSourcesPlay) {
    auto* s = source("Ambiant", clipOf(1, "Cavern"));
    s->playOnAwake = false;
    s->gameObject()->setActive(false);
    s->play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(tw.log.contains("disabled audio source"));

    // Becoming active plays a source that plays on awake.
    s->playOnAwake = true;
    s->gameObject()->setActive(true);
    // True before a frame has run, since activation starts the source directly.
    EXPECT_TRUE(s->isPlaying());
    tw.frames(3);
    // Switching it off stops it.
    s->setEnabled(false);
    // The source reports the stop at once, while its voice is released in the frame that follows.
    EXPECT_FALSE(s->isPlaying());
    tw.frames(1);
    EXPECT_EQ(out->activeVoices(), 0u);

    // A destroyed source leaves no voice behind.
    s->setEnabled(true);
    tw.frames(1);
    EXPECT_EQ(out->activeVoices(), 1u);
    tw.world.destroy(s->gameObject());
    tw.frames(1);
    EXPECT_EQ(out->activeVoices(), 0u);
}

TEST_F(AudioSourceTest, DistanceToTheListenerLowersSpatialSounds) {
    GameObject* camera = tw.world.createObject("Main Camera");
    camera->addComponent<AudioListener>();
    // Logarithmic is minD / distance, with the distance kept between minD and maxD: 1 / 4 = 0.25
    // at 4, and 1 / 500 at 1000. Linear is (maxD - distance) / (maxD - minD): (11 - 6) / 10 = 0.5.
    // Equal limits of 5 would divide by zero, and at 4 full volume is expected. The blend mixes
    // with the undamped sound: 0.5 * 1 + 0.5 * 0.5 = 0.75. Custom gives the logarithmic value
    // here, 2 / 8 = 0.25.
    struct Case {
        AudioRolloff mode;
        float blend, minD, maxD, distance, expected;
    } cases[] = {
        {AudioRolloff::Logarithmic, 1, 1, 500, 0.5f, 1.0f},
        {AudioRolloff::Logarithmic, 1, 1, 500, 2, 0.5f},
        {AudioRolloff::Logarithmic, 1, 1, 500, 4, 0.25f},
        {AudioRolloff::Logarithmic, 1, 1, 500, 1000, 1.0f / 500},
        {AudioRolloff::Linear, 1, 1, 11, 6, 0.5f},
        {AudioRolloff::Linear, 1, 1, 11, 20, 0.0f},
        {AudioRolloff::Linear, 1, 5, 5, 4, 1.0f},
        {AudioRolloff::Logarithmic, 0.5f, 1, 500, 2, 0.75f},
        {AudioRolloff::Logarithmic, 0, 1, 500, 100, 1.0f},
        {AudioRolloff::Custom, 1, 2, 500, 8, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " blend " << c.blend << " at " << c.distance);
        auto* s = source("bird", clipOf(1, "bird"), {c.distance, 0, 0});
        s->spatialBlend = c.blend;
        s->minDistance = c.minD;
        s->maxDistance = c.maxD;
        s->rolloffMode = c.mode;
        s->volume = 0.8f;
        s->play();
        tw.frames(1);
        EXPECT_NEAR(s->effectiveVolume(), 0.8f * c.expected, 1e-5);
        EXPECT_NEAR(out->plays().back().volume, 0.8f * c.expected, 1e-5);
        // Removed before the next case, so that one source plays at a time and the last Play
        // record belongs to the case being checked.
        tw.world.destroy(s->gameObject());
        tw.frames(1);
    }

    // The listener moving changes the volume at the next step.
    auto* s = source("bird", clipOf(1, "bird"), {2, 0, 0});
    s->spatialBlend = 1;
    s->play();
    tw.frames(1);
    EXPECT_NEAR(s->effectiveVolume(), 0.5f, 1e-5);
    // The distance falls from 2 to 0, which counts as the minimum distance, so the factor rises
    // from 0.5 to 1.
    camera->transform()->setPosition({2, 0, 0});
    tw.frames(1);
    EXPECT_NEAR(s->effectiveVolume(), 1.0f, 1e-5);
    EXPECT_EQ(out->records().back().kind, Kind::Volume);

    // Without a listener nothing is lowered by distance.
    camera->setActive(false);
    // If the inactive listener still counted, a distance of 98 would make the sound almost silent.
    camera->transform()->setPosition({100, 0, 0});
    tw.frames(1);
    EXPECT_NEAR(s->effectiveVolume(), 1.0f, 1e-5);
}

TEST_F(AudioSourceTest, TheListenerVolumeScalesEverySource) {
    auto* a = source("a", clipOf(1, "a"));
    auto* b = source("b", clipOf(1, "b"));
    a->volume = 0.5f;
    a->play();
    b->play();
    AudioListener::setVolume(0.5f);
    tw.frames(1);
    // The source's volume times the listener's: 0.5 * 0.5 for a, and 1 * 0.5 for b.
    EXPECT_FLOAT_EQ(out->gainOf("a"), 0.25f);
    EXPECT_FLOAT_EQ(out->gainOf("b"), 0.5f);
    AudioListener::setVolume(-3);
    EXPECT_EQ(AudioListener::volume(), 0);
    b->volume = std::numeric_limits<float>::quiet_NaN();
    // Back to 1, so that the silence below comes from b's own volume and not from the listener's
    // 0.
    AudioListener::setVolume(1);
    tw.frames(1);
    EXPECT_EQ(b->effectiveVolume(), 0) << "a volume that is not a number is silence";
}

TEST_F(AudioSourceTest, ANewBackEndTakesOverWhatIsPlaying) {
    auto* s = source("SoundManager", clipOf(2, "ext_01"));
    s->loop = true;
    s->play();
    // Ten counted frames after the starting one put the source at 0.2 seconds, where the new back
    // end has to pick it up.
    tw.frames(11);
    Audio::install(std::make_unique<NullAudio>());
    out = Audio::null();
    tw.frames(1);
    ASSERT_EQ(out->plays().size(), 1u);
    EXPECT_NEAR(out->plays()[0].offset, 0.2, 1e-5);
    EXPECT_TRUE(out->plays()[0].loop);
    EXPECT_TRUE(s->isPlaying());
}

// The device back end on SDL's dummy driver: the same sources play through
// SDL_mixer's channels without a sound card.
TEST_F(AudioSourceTest, TheSdlBackEndPlaysOnTheDummyDriver) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string err;
    auto sdl = SdlAudio::open(&err);
    ASSERT_TRUE(sdl) << err;
    Audio::install(std::move(sdl));
    std::vector<AudioSource*> many;
    // Together with the loop these are 41 sources at once, more than the eight channels SDL_mixer
    // allocates by default.
    for (int i = 0; i < 40; ++i) many.push_back(source("s" + std::to_string(i), clipOf(0.1, "tick")));
    auto* looped = source("loop", clipOf(0.05, "hum"));
    looped->loop = true;
    for (auto* s : many) s->play();
    looped->play();
    looped->setTime(0.03);  // a loop that starts mid-clip
    tw.frames(3);
    many[0]->pause();
    many[1]->volume = 0.2f;
    tw.frames(3);
    many[0]->unPause();
    many[2]->stop();
    // Long enough for the 0.1 second clips to end, including the one that was paused for three
    // frames.
    tw.frames(10);
    for (auto* s : many) EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(looped->isPlaying());
    Audio::install(std::make_unique<NullAudio>());
    out = Audio::null();
    tw.frames(1);
    EXPECT_TRUE(looped->isPlaying());
    // The finished, stopped and paused sources are done by now, so the loop is the one voice
    // handed to the new back end.
    EXPECT_EQ(out->plays().size(), 1u);
}

TEST_F(AudioSourceTest, InstallDefaultIsSilentWhenHeadless) {
    // STREQ compares the characters; EXPECT_EQ on C strings would compare the pointers.
    EXPECT_STREQ(Audio::installDefault(true).name(), "null");
}

}  // namespace
}  // namespace eng
