/*
 * Decodes sound files built in memory and checks the resulting length, sample layout and error
 * text. Small WAV files come from makeWav and are used whole, encoded to other formats, or damaged
 * at chosen header bytes. The last test puts a good and a damaged file into a temporary pack and
 * follows them through loading, a scene and the audio system to a NullAudio back end that records
 * what was played.
 */
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/TestWorld.h"

namespace eng {
namespace {

using test::makeWav;

TEST(AudioClip, WavFilesOfAnyLayoutBecomeStereoAt44100) {
    // The lengths are frames / rate: 0.5 s, 0.25 s, 1 s and, for the single frame at 8000 Hz,
    // 0.000125 s, the shortest input that still holds sound.
    struct Case {
        int channels, rate, bits, frames;
    } cases[] = {{1, 22050, 8, 11025}, {2, 44100, 16, 11025}, {1, 48000, 16, 48000}, {2, 8000, 16, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " ch, " << c.rate << " Hz, " << c.bits << " bit");
        std::string err;
        auto clip = decodeAudioClip(makeWav(c.channels, c.rate, c.bits, c.frames), "sounds:x.wav", err);
        ASSERT_TRUE(clip) << err;
        // Resampling can round the number of frames, hence the tolerance of 2 ms.
        EXPECT_NEAR(clip->length(), double(c.frames) / c.rate, 0.002);
        // Left and right values alternate in one array, so mono input must come out with two
        // values per frame as well.
        EXPECT_EQ(clip->samples.size(), size_t(clip->frames()) * 2);
    }
}

TEST(AudioClip, OggAndMp3FilesDecode) {
    test::TempDir dir;
    // 22050 frames at 44100 Hz are the 0.5 seconds expected after decoding.
    const std::string wav = makeWav(2, 44100, 16, 22050);
    struct Case {
        const char* codec;
        const char* ext;
    } cases[] = {{"libvorbis", "ogg"}, {"libmp3lame", "mp3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        const std::string bytes = test::encodeWithFfmpeg(dir, wav, c.codec, c.ext);
        // Empty output means the encoder gave nothing. It counts as a failure, but the loop goes
        // on so that the other format is still tested.
        if (bytes.empty()) {
            ADD_FAILURE() << "the ffmpeg tool (scripts/install-deps.sh installs it) could not make a ." << c.ext
                          << " file";
            continue;
        }
        std::string err;
        auto clip = decodeAudioClip(bytes, std::string("sounds:x.") + c.ext, err);
        ASSERT_TRUE(clip) << err;
        // MP3 adds encoder padding at both ends.
        EXPECT_NEAR(clip->length(), 0.5, 0.06);
    }
}

TEST(AudioClip, DamagedFilesAreRefusedWithTheirOrigin) {
    const std::string good = makeWav(1, 22050, 16, 2000);
    std::string badFormat = good;
    // In this header bytes 20 and 21 hold the format code, and 22 and 23 the channel count, low
    // byte first. Setting both channel bytes to 0xff gives 65535 channels.
    badFormat[20] = 0x55;  // format code nobody knows
    std::string tooManyChannels = good;
    tooManyChannels[22] = char(0xff);
    tooManyChannels[23] = char(0xff);
    // The inputs also cover nothing at all, plain text, a header cut off inside its format chunk,
    // a bare RIFF start with a huge size, and zeros.
    const std::string cases[] = {"", "not a sound at all", good.substr(0, 30), "RIFF\xff\xff\xff\xffWAVE",
                                 badFormat, tooManyChannels, std::string(5000, '\0')};
    for (const std::string& bytes : cases) {
        std::string err;
        EXPECT_FALSE(decodeAudioClip(bytes, "sounds:Assets/sounds/bad.wav", err)) << bytes.size() << " bytes";
        EXPECT_NE(err.find("sounds:Assets/sounds/bad.wav"), std::string::npos) << err;
    }
    // A header that announces more sound than the file holds is refused,
    // whether part of the sound is there or none of it.
    std::string claimsMore = good;
    // The sound is 2000 frames of 2 bytes, so the size is 4000, stored as A0 0F 00 00. With bytes
    // 40 and 42 changed it reads FF 0F 7F 00, which is 8327167, far more than the file holds.
    claimsMore[40] = char(0xff);  // the data chunk's size, low byte
    claimsMore[42] = char(0x7f);
    for (const std::string& bytes : {good.substr(0, good.size() / 2), good.substr(0, 44), claimsMore}) {
        std::string err;
        EXPECT_FALSE(decodeAudioClip(bytes, "sounds:cut.wav", err)) << bytes.size() << " bytes";
        EXPECT_NE(err.find("sounds:cut.wav: a damaged WAV file: the header announces"), std::string::npos) << err;
    }
    std::string err;
    // Four bytes are too few for another chunk header, yet the sound before them is complete and
    // must still decode.
    EXPECT_TRUE(decodeAudioClip(good + "LIST", "sounds:tail.wav", err)) << "bytes after the sound are fine: " << err;
}

// Sounds from a bundle: a damaged one loads as nothing, is logged with its
// bundle and path, and a source that names it plays nothing.
TEST(AudioClip, ADamagedBundleSoundIsLoggedAndPlaysNothing) {
    test::TempDir pack;
    pack.write("bundles/Android", R"({"bundles": ["sounds"]})");
    pack.write("bundles/sounds/Assets/sounds/ok.wav", makeWav(1, 22050, 16, 2205));
    // Starts like a WAV file, so the first four bytes alone do not give the damage away.
    pack.write("bundles/sounds/Assets/sounds/broken.wav", "RIFF....garbage");
    std::string err;
    ASSERT_TRUE(Assets::instance().openPack(pack.path(), err)) << err;
    test::TestWorld tw;
    AudioSystem system;
    tw.world.addSystem(&system);
    // Audio takes ownership of the back end; the test reaches it again through Audio::null().
    Audio::install(std::make_unique<NullAudio>());

    EXPECT_TRUE(Assets::instance().load<AudioClip>("sounds", "Assets/sounds/ok.wav"));
    EXPECT_FALSE(Assets::instance().load<AudioClip>("sounds", "Assets/sounds/broken.wav"));
    EXPECT_TRUE(tw.log.contains("sounds:Assets/sounds/broken.wav"));

    // Emptied so that the next check for the broken path can be met only by loading the scene, not
    // by the direct load above.
    tw.log.clear();
    const int errors = tw.load(R"({"objects": [
        {"name": "Door", "components": [{"type": "AudioSource",
            "clip": {"bundle": "sounds", "path": "Assets/sounds/broken.wav"}, "playOnAwake": true}]},
        {"name": "Bell", "components": [{"type": "AudioSource",
            "clip": {"bundle": "sounds", "path": "Assets/sounds/ok.wav"}, "volume": 0.5}]}]})");
    // One error for the one broken clip; both objects are still created.
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(tw.log.contains("Assets/sounds/broken.wav"));
    auto* door = tw.find("Door")->getComponent<AudioSource>();
    ASSERT_TRUE(door);
    EXPECT_FALSE(door->clip);
    // Playing without a clip must be harmless, and it must leave no record in the count below.
    door->play();
    tw.frames(2);
    EXPECT_FALSE(door->isPlaying());
    // The good one played on its own (play on awake), the broken one not at all.
    auto plays = Audio::null()->plays();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "sounds:Assets/sounds/ok.wav");
    EXPECT_EQ(plays[0].owner, "Bell");
    EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);

    // The system is a local declared after the world, so it is destroyed first; removing it keeps
    // the world from holding a dangling pointer.
    tw.world.removeSystem(&system);
    Assets::instance().close();
}

}  // namespace
}  // namespace eng
