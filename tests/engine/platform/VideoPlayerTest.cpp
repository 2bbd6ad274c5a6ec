#include "engine/platform/VideoPlayer.h"

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/platform/DataFolder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestVideo.h"
#include "tests/support/TestWorld.h"

namespace eng {
namespace {

constexpr int kW = 32, kH = 24, kFps = 10, kFrames = 10;

// The grey level (Y) of picture i: far enough apart to tell pictures apart
// after lossy coding.
int lumaOf(int i) { return 30 + i * 20; }

// kFrames flat grey pictures lumaOf(0), lumaOf(1)... in an .mp4 file; an
// empty string on success, else what failed.
std::string encodeTestVideo(const std::string& path) { return test::writeTestVideo(path, kW, kH, kFps, kFrames, 20); }

class VideoPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pack_ = new test::TempFolder();
        std::filesystem::create_directories(*pack_ / "streaming");
        encodeError_ = encodeTestVideo(*pack_ / "streaming/outro.mp4");
    }
    static void TearDownTestSuite() {
        delete pack_;
        pack_ = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(encodeError_, "");
        std::string err;
        ASSERT_TRUE(Assets::instance().openPack(pack_->path(), err)) << err;
        video = tw.world.createObject("RenderTextureTarget")->addComponent<VideoPlayer>();
    }
    void TearDown() override { Assets::instance().close(); }

    std::string streaming(const std::string& name) const { return streamingAssetsPath() + "/" + name; }
    void writeStreaming(const std::string& name, const std::string& bytes) const {
        pack_->write("streaming/" + name, bytes);
    }
    // The grey level of the picture's centre.
    int centreGrey() const { return video->pixels()[((kH / 2) * kW + kW / 2) * 4]; }

    static inline test::TempFolder* pack_ = nullptr;
    static inline std::string encodeError_;
    test::TestWorld tw{0.05f};
    VideoPlayer* video = nullptr;
};

TEST_F(VideoPlayerTest, PlaysAGeneratedFileByTheGameClock) {
    video->url = streaming("outro.mp4");
    video->play();
    ASSERT_TRUE(video->isPlaying());
    EXPECT_EQ(video->frameRate(), float(kFps));
    EXPECT_EQ(video->frameCount(), uint64_t(kFrames));
    EXPECT_NEAR(video->length(), 1.0, 0.11);
    // The first picture is there at once.
    EXPECT_EQ(video->width(), kW);
    EXPECT_EQ(video->height(), kH);
    ASSERT_EQ(video->pixels().size(), size_t(kW * kH * 4));
    EXPECT_EQ(video->frame(), 0);
    EXPECT_EQ(video->pixels()[3], 255) << "opaque";
    uint64_t serial = video->pictureSerial();
    int grey = centreGrey();

    // 0.05 s frames: a new picture every other frame, each brighter.
    int newPictures = 0;
    while (video->isPlaying() && tw.world.clock().frameCount < 100) {
        tw.frames(1);
        EXPECT_EQ(video->frame(), std::min<int64_t>(kFrames - 1, int64_t(video->time() * kFps + 1e-6)));
        if (video->pictureSerial() != serial) {
            ++newPictures;
            serial = video->pictureSerial();
            EXPECT_GT(centreGrey(), grey + 8);
            grey = centreGrey();
        }
    }
    EXPECT_FALSE(video->isPlaying());
    EXPECT_EQ(newPictures, kFrames - 1);
    EXPECT_NEAR(video->time(), video->length(), 1e-6) << "time stays at the end";
    EXPECT_EQ(tw.log.count(LogLevel::Error), 0);

    // Played again after its end, it starts over.
    video->play();
    EXPECT_TRUE(video->isPlaying());
    EXPECT_EQ(video->frame(), 0);
    EXPECT_EQ(video->time(), 0);
    tw.frames(3);

    video->stop();
    EXPECT_EQ(video->time(), 0);
    EXPECT_EQ(video->frame(), -1);
    video->play();
    EXPECT_TRUE(video->isPlaying());
    EXPECT_EQ(video->frame(), 0);
}

// The renderer tells the size it draws at once it first draws, after the
// first pictures were made at their own: those are made again at that size,
// and every picture still comes once, in order.
TEST_F(VideoPlayerTest, ASizeAskedAfterPlayGivesEveryPictureAtItInOrder) {
    video->url = streaming("outro.mp4");
    video->play();
    ASSERT_EQ(video->width(), kW);
    video->setPictureSize(2 * kW, 3 * kH);
    int64_t last = video->frame();
    int newPictures = 0;
    uint64_t serial = video->pictureSerial();
    while (video->isPlaying() && tw.world.clock().frameCount < 100) {
        tw.frames(1);
        if (video->pictureSerial() == serial) continue;
        serial = video->pictureSerial();
        ++newPictures;
        EXPECT_EQ(video->frame(), last + 1);
        last = video->frame();
        EXPECT_EQ(video->width(), 2 * kW);
        EXPECT_EQ(video->height(), 3 * kH);
        EXPECT_EQ(video->pixels().size(), size_t(2 * kW * 3 * kH * 4));
    }
    EXPECT_EQ(newPictures, kFrames - 1);
    EXPECT_EQ(tw.log.count(LogLevel::Error), 0);
}

TEST_F(VideoPlayerTest, AStoppedGameClockHoldsThePicture) {
    video->url = streaming("outro.mp4");
    video->play();
    tw.world.clock().timeScale = 0;
    tw.frames(10);
    EXPECT_TRUE(video->isPlaying());
    EXPECT_EQ(video->time(), 0);
    EXPECT_EQ(video->frame(), 0);
    tw.world.clock().timeScale = 1;
}

TEST_F(VideoPlayerTest, MissingDamagedOrRefusedFilesEndAtOnceWithALogLine) {
    const std::string good = pack_->read("streaming/outro.mp4");
    ASSERT_GT(good.size(), 200u);
    writeStreaming("garbage.mp4", std::string(4096, 'x'));
    writeStreaming("empty.mp4", "");
    writeStreaming("truncated.mp4", good.substr(0, good.size() / 2));
    writeStreaming("header-only.mp4", good.substr(0, 64));
    pack_->write("elsewhere.mp4", good);
    struct Case {
        std::string url;
        std::string expect;  // in the log line
    } cases[] = {
        {streaming("missing.mp4"), "missing.mp4"},
        {streaming("garbage.mp4"), "garbage.mp4"},
        {streaming("empty.mp4"), "empty.mp4"},
        {streaming("truncated.mp4"), "truncated.mp4"},
        {streaming("header-only.mp4"), "header-only.mp4"},
        {streaming("../elsewhere.mp4"), "outside the streaming assets"},
        {*pack_ / "elsewhere.mp4", "outside the streaming assets"},
        {"", "no file to play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        tw.log.clear();
        video->url = c.url;
        video->play();
        EXPECT_FALSE(video->isPlaying());
        EXPECT_TRUE(video->pixels().empty());
        EXPECT_TRUE(tw.log.contains(c.expect));
        tw.frames(2);
        EXPECT_FALSE(video->isPlaying());
    }
}

TEST_F(VideoPlayerTest, DamagedPicturesDoNotStopTheGameAndTheVideoStillEnds) {
    // Scribble over the middle of the coded pictures: the file opens and
    // the decoder meets bad data.
    std::string bad = pack_->read("streaming/outro.mp4");
    const size_t mdat = bad.find("mdat");
    ASSERT_TRUE(mdat != std::string::npos && mdat >= 4);
    size_t size = 0;
    for (int k = 0; k < 4; ++k) size = size << 8 | uint8_t(bad[mdat - 4 + k]);
    ASSERT_GT(size, 64u);
    ASSERT_LE(mdat - 4 + size, bad.size());
    // Inside the coded pictures only; the index stays whole.
    for (size_t i = mdat + 4 + size / 4; i < mdat - 4 + size * 3 / 4; i += 2) bad[i] = char(0xA5 ^ bad[i]);
    writeStreaming("scribbled.mp4", bad);
    video->url = streaming("scribbled.mp4");
    video->play();
    EXPECT_EQ(video->frameCount(), uint64_t(kFrames)) << "the file opened: the damage is met while decoding";
    tw.frames(60);
    EXPECT_FALSE(video->isPlaying()) << "ended, one way or the other";
    if (video->width() > 0) {
        EXPECT_EQ(video->pixels().size(), size_t(video->width() * video->height() * 4));
    }
}

}  // namespace
}  // namespace eng
