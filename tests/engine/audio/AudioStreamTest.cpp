/*
 * Checks that long audio tracks are played from their file piece by piece instead of being decoded
 * into memory. The fixture builds a small asset pack on disk with a five-minute WAV in it, and
 * each test opens that pack, loads a clip through Assets and usually plays it with an AudioSource
 * inside a stepped world. Most checks run on the null back end, whose records of plays and stops
 * stand in for sound, and one test installs the real SDL back end and questions SDL_mixer
 * directly. Memory is judged by the growth of the process's resident size between two readings.
 * Files have to be written before the pack is opened, and a back end installed before a source
 * plays.
 */
#include "engine/audio/AudioStream.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SdlAudio.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/TestWorld.h"

namespace eng {
namespace {

constexpr double kTrackSeconds = 300;  // a five-minute track
// 2,097,152 bytes. It bounds the growth between two readings, not the size of the process.
constexpr int64_t kTwoMegabytes = 2 << 20;

// Resident memory of this process, in bytes.
int64_t residentBytes() {
    // The first two fields of statm are the total and the resident size, both in pages. The total
    // is read just to get past it. A failed open or parse gives 0 bytes.
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return int64_t(resident) * ::sysconf(_SC_PAGESIZE);
}

// A 44.1 kHz stereo 16-bit WAV of a slow tone, written in pieces so that the
// test itself never holds the track.
void writeLongWav(const std::string& file, double seconds) {
    std::ofstream out(file, std::ios::binary);
    const uint32_t frames = uint32_t(seconds * AudioClip::kFrequency);
    // Two channels of 2 bytes make 4 bytes a frame: 300 s is 13,230,000 frames or 52,920,000
    // bytes, which fits the 32-bit size fields of a WAV header.
    const uint32_t data = frames * 4;
    // RIFF numbers are stored lowest byte first, so they are put out byte by byte and do not
    // depend on the host's byte order.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        out.put(char(v & 0xff));
        out.put(char(v >> 8));
    };
    out << "RIFF";
    // The RIFF size leaves out its own 8 bytes: of the 44-byte header 36 remain, plus the samples.
    u32(36 + data);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(2);
    u32(AudioClip::kFrequency);
    u32(AudioClip::kFrequency * 4);
    u16(4);
    u16(16);
    out << "data";
    u32(data);
    // One 16 KB buffer is reused for the whole track, so writing it adds next to nothing to the
    // resident size the tests measure.
    std::vector<int16_t> block(4096 * 2);
    for (uint32_t f = 0; f < frames;) {
        const uint32_t n = std::min<uint32_t>(4096, frames - f);
        // The index runs over the whole track, not the block, so the square wave has no break
        // where blocks meet. Frames 0 to 99 are -2000, 100 to 199 are 2000, and so on, alike in
        // both channels: a period of 200 frames, about 220 Hz.
        for (uint32_t i = 0; i < n; ++i) block[2 * i] = block[2 * i + 1] = int16_t(((f + i) / 100 % 2) ? 2000 : -2000);
        out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(n * 4));
        // The last block is usually short: for 13,230,000 frames it holds 4016.
        f += n;
    }
}

// Gives each test its own pack folder, world and audio system. Tests that need more files write
// them into the pack first and call openPack() afterwards.
class AudioStreamTest : public ::testing::Test {
protected:
    test::TempDir pack;
    test::TestWorld tw{0.02f};
    AudioSystem system;

    void SetUp() override {
        // The list naming the bundles of the pack; the sounds below lie in the folder of the one
        // bundle it names.
        pack.write("bundles/Android", R"({"bundles": ["sounds"]})");
        pack.write("bundles/sounds/Assets/sounds/beep.wav", test::makeWav(2, 44100, 16, 4410));
        writeLongWav(pack / "bundles/sounds/Assets/sounds/long_track.wav", kTrackSeconds);
        Audio::install(std::make_unique<NullAudio>());
        tw.world.addSystem(&system);
    }
    void TearDown() override {
        // The world was given a plain pointer to a member of this fixture, so the system is taken
        // out before either of them is destroyed.
        tw.world.removeSystem(&system);
        tw.world.destroyAllObjects();
        // Replaces whatever back end the test left installed. A failed ASSERT returns from a test
        // early, so the SDL test cannot count on reaching its own last line.
        Audio::install(std::make_unique<NullAudio>());
        Assets::instance().close();
    }
    void openPack() {
        std::string err;
        ASSERT_TRUE(Assets::instance().openPack(pack.path(), err)) << err;
    }
    std::shared_ptr<StreamedAudioClip> longTrack() {
        return Assets::instance().load<StreamedAudioClip>("sounds", "Assets/sounds/long_track.wav");
    }
    // Takes the base clip type, so streamed and whole clips play through the same component. The
    // object belongs to the world and goes away in TearDown.
    AudioSource* sourceWith(std::shared_ptr<AudioClip> clip) {
        auto* s = tw.world.createObject("SoundManager")->addComponent<AudioSource>();
        s->clip = std::move(clip);
        return s;
    }
};

// The streaming check: what a five-minute track costs to load and to play
// stays under 2 MB, where its samples alone would take 50 MB.
TEST_F(AudioStreamTest, AFiveMinuteTrackCostsNoMoreMemoryThanAShortOne) {
    openPack();
    // Taken after the pack is open, so its index is not charged to the track.
    const int64_t before = residentBytes();
    auto track = longTrack();
    ASSERT_TRUE(track);
    const int64_t loaded = residentBytes();
    EXPECT_TRUE(track->streamed());
    // The length is known while no sample is held: it has to come from the file's header, not from
    // decoded data.
    EXPECT_TRUE(track->samples.empty());
    EXPECT_NEAR(track->length(), kTrackSeconds, 0.01);

    AudioSource* music = sourceWith(track);
    music->play();
    tw.runFor(10);
    EXPECT_TRUE(music->isPlaying());
    // The position runs one step behind the world's clock, as the frame that starts the clip does
    // not advance it: 9.98 s after 10 s of 0.02 s frames.
    EXPECT_NEAR(music->time(), 10 - tw.dt(), 1e-3);
    const int64_t playing = residentBytes();

    // What full decoding would take, for the printed report: 52,920,000 bytes, shown as 50.5 MB.
    const double wholeBytes = double(track->frames()) * AudioClip::kChannels * sizeof(int16_t);
    std::printf("[ streaming ] a %.0f s track: resident +%.2f MB after loading, +%.2f MB after 10 s of play; "
                "decoded whole it would hold %.1f MB of samples\n",
                track->length(), (loaded - before) / 1048576.0, (playing - before) / 1048576.0, wholeBytes / 1048576.0);
    // The differences are signed, so a process that shrank meanwhile passes too.
    EXPECT_LT(loaded - before, kTwoMegabytes);
    EXPECT_LT(playing - before, kTwoMegabytes);

    auto plays = Audio::null()->plays();
    // Ten seconds of frames must hand the back end a single play, not one for each frame.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_TRUE(plays[0].streamed);
    EXPECT_EQ(plays[0].clip, "sounds:Assets/sounds/long_track.wav");
}

TEST_F(AudioStreamTest, AStreamedTrackEndsByItselfAtItsLength) {
    openPack();
    AudioSource* music = sourceWith(longTrack());
    music->play();
    test::TestWorld& w = tw;
    // Half-second frames: the five minutes pass in 600 frames.
    for (int i = 0; i < 599 && music->isPlaying(); ++i) w.world.frame(0.5f);
    // The loop also ends when the track stops early, and then this check fails. After 599 frames
    // the position, one step behind, is 299 s.
    EXPECT_TRUE(music->isPlaying());
    // Two frames rather than one: the first brings the position to 299.5 s and the second to the
    // full 300 s.
    w.world.frame(0.5f);
    w.world.frame(0.5f);
    EXPECT_FALSE(music->isPlaying());
    const auto& r = Audio::null()->records();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.back().kind, NullAudio::Kind::Stop);
    // The tolerance of 1 s is two of these long frames, since starts and stops are noticed on
    // frame boundaries.
    EXPECT_NEAR(r.back().time - r.front().time, kTrackSeconds, 1.0);
}

// Faults are refused with the asset's bundle and path, and the same files
// asked for without naming the streamed type still decode whole.
TEST_F(AudioStreamTest, WhatCannotBeStreamedIsRefusedWithItsOrigin) {
    // A valid file to be spoiled: 4410 frames of 4 bytes, so 17,640 bytes of samples after a
    // 44-byte header.
    std::string lying = test::makeWav(2, 44100, 16, 4410);
    // Bytes 40 to 43 hold the data size, lowest byte first. With the fourth still zero they now
    // read 0x0fffff, a claim of 1,048,575 bytes.
    lying[40] = char(0xff);  // the data chunk's size, far beyond the file
    lying[41] = char(0xff);
    lying[42] = char(0x0f);
    pack.write("bundles/sounds/Assets/sounds/lying.wav", lying);
    pack.write("bundles/sounds/Assets/sounds/noise.ogg", "OggS but nothing after it");
    pack.write("bundles/sounds/Assets/sounds/empty.mp3", "");
    openPack();
    for (const char* name : {"lying.wav", "noise.ogg", "empty.mp3"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string("Assets/sounds/") + name;
        std::string err;
        EXPECT_FALSE(Assets::instance().load<StreamedAudioClip>("sounds", path, &err));
        EXPECT_NE(err.find("sounds:" + path), std::string::npos) << err;
    }
    std::string err;
    // A second request for a file already refused has to explain itself again, and for this one
    // the text must speak of the false size rather than of a general failure.
    Assets::instance().load<StreamedAudioClip>("sounds", "Assets/sounds/lying.wav", &err);
    EXPECT_NE(err.find("claims"), std::string::npos) << err;

    // The requested type decides how one and the same file is loaded. The whole clip is asked for
    // first and kept alive, so the later streamed request also shows that it is not answered with
    // the clip already loaded.
    auto whole = Assets::instance().load<AudioClip>("sounds", "Assets/sounds/beep.wav");
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->streamed());
    EXPECT_EQ(whole->frames(), 4410);
    auto any = std::dynamic_pointer_cast<AudioClip>(Assets::instance().load(typeid(Asset), "sounds", "Assets/sounds/beep.wav"));
    ASSERT_TRUE(any);
    EXPECT_FALSE(any->streamed());
    auto streamed = Assets::instance().load<StreamedAudioClip>("sounds", "Assets/sounds/beep.wav");
    ASSERT_TRUE(streamed);
    // 4410 frames at 44,100 a second are 0.1 s.
    EXPECT_NEAR(streamed->length(), 0.1, 0.002);
}

TEST_F(AudioStreamTest, OggAndMp3TracksStreamWithTheirLength) {
    const std::string wav = test::makeWav(2, 44100, 16, 44100);
    struct Case {
        const char* codec;
        const char* ext;
    } cases[] = {{"libvorbis", "ogg"}, {"libmp3lame", "mp3"}};
    test::TempDir work;
    for (const Case& c : cases) {
        const std::string bytes = test::encodeWithFfmpeg(work, wav, c.codec, c.ext);
        // A missing encoder fails the test instead of skipping it, so the formats cannot go
        // unchecked unnoticed.
        ASSERT_FALSE(bytes.empty()) << "the ffmpeg tool (scripts/install-deps.sh installs it) could not make a ." << c.ext;
        pack.write(std::string("bundles/sounds/Assets/sounds/one_second.") + c.ext, bytes);
    }
    openPack();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        auto clip = Assets::instance().load<StreamedAudioClip>("sounds", std::string("Assets/sounds/one_second.") + c.ext);
        ASSERT_TRUE(clip);
        // Lossy encoders may pad a track to whole codec frames, so the length may be off by up to
        // 0.08 s.
        EXPECT_NEAR(clip->length(), 1.0, 0.08);
    }
}

// The device back end on SDL's dummy driver, which mixes in real time: the
// track plays on SDL_mixer's music stream, read from its file as it goes.
TEST_F(AudioStreamTest, TheSdlBackEndStreamsOnTheMusicStream) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    openPack();
    std::string err;
    // SDL reads the driver name when audio is opened, so the variable is set before this. Its
    // overwrite flag of 0 keeps a driver already chosen in the environment.
    auto sdl = SdlAudio::open(&err);
    ASSERT_TRUE(sdl) << err;
    Audio::install(std::move(sdl));

    // Read once the device is open, so the mixer's own buffers do not count against the track.
    const int64_t before = residentBytes();
    AudioSource* music = sourceWith(longTrack());
    music->volume = 0.5f;
    music->play();
    tw.frames(2);
    // World frames advance simulated time in an instant, while the mixer runs on the real clock.
    // Without a real wait the music position could still be 0.
    SDL_Delay(400);  // the mixer reads and decodes meanwhile
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    // An argument of -1 asks for the volume without setting it. Half of the 128 steps is 64.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    EXPECT_GT(Mix_GetMusicPosition(nullptr), 0.0);
    const int64_t streaming = residentBytes();
    std::printf("[ streaming ] SDL_mixer's music stream: resident +%.2f MB while the %.0f s track plays\n",
                (streaming - before) / 1048576.0, kTrackSeconds);
    EXPECT_LT(streaming - before, kTwoMegabytes);

    // Set in the same frame as the pause: the new volume must survive pausing and resuming, and is
    // read below as 0.25 * 128 = 32.
    music->volume = 0.25f;
    music->pause();
    tw.frames(1);
    EXPECT_EQ(Mix_PausedMusic(), 1);
    music->unPause();
    tw.frames(1);
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);

    // A second track takes the stream; stopping the first then leaves it alone.
    AudioSource* next = tw.world.createObject("Lasting")->addComponent<AudioSource>();
    next->clip = Assets::instance().load<StreamedAudioClip>("sounds", "Assets/sounds/beep.wav");
    // The beep lasts 0.1 s of real time, so without looping it might run out before the checks.
    next->loop = true;
    next->play();
    tw.frames(1);
    music->stop();
    tw.frames(1);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    // This source does hold the stream, so its stop has to silence it.
    next->stop();
    tw.frames(1);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    Audio::install(std::make_unique<NullAudio>());
}

}  // namespace
}  // namespace eng
