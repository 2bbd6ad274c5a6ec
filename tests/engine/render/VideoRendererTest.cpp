// The video's pictures on screen: fitted whole inside the renderer's box,
// converted at the size they fill, and uploaded again into the same texture
// whenever a new picture is due.
#include "engine/render/VideoRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/Assets.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/VideoPlayer.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestVideo.h"

namespace eng::test {
namespace {

TEST(VideoRenderer, ShowsEachNewPictureFittedInItsBox) {
    TempFolder pack;
    std::filesystem::create_directories(pack / "streaming");
    // 4:3 pictures, 10 a second, each lighter than the one before.
    ASSERT_EQ(writeTestVideo(pack / "streaming/clip.mp4", 32, 24, 10, 10), "");
    std::string err;
    ASSERT_TRUE(Assets::instance().openPack(pack.path(), err)) << err;
    {
        RenderStage stage;  // 8 x 6 units on 80 x 60 pixels
        GameObject* o = stage.t.world.createObject("Video");
        auto* video = o->addComponent<VideoPlayer>();
        auto* screen = o->addComponent<VideoRenderer>();
        screen->size = {8, 4};  // wider than the picture: bands at the sides
        video->url = streamingAssetsPath() + "/clip.mp4";
        EXPECT_EQ(screen->texture(), nullptr);
        video->play();
        stage.draw();
        const Rgba first = stage.at({0, 0});
        EXPECT_GT(first.r, 10);
        EXPECT_EQ(first.r, first.g);
        // 4 units high keeps 4:3 at 5.33 units wide: x = 3.5 is outside.
        EXPECT_TRUE(near(stage.at({3.5f, 0}), Rgba{0, 0, 0, 255}));
        EXPECT_TRUE(near(stage.at({2.4f, 0}), first));
        EXPECT_TRUE(near(stage.at({0, 2.3f}), Rgba{0, 0, 0, 255}));
        // From the next picture on they come at the size they fill (40
        // pixels high, 53 wide), to be copied without scaling.
        stage.t.frames(6);
        stage.draw();
        EXPECT_EQ(video->width(), 53);
        EXPECT_EQ(video->height(), 40);
        EXPECT_TRUE(near(stage.at({3.5f, 0}), Rgba{0, 0, 0, 255}));
        const StreamTexture* tex = screen->texture();
        ASSERT_NE(tex, nullptr);
        const uint64_t version = tex->version();

        stage.t.frames(14);  // 0.4 s: the fifth picture
        stage.draw();
        EXPECT_GT(stage.at({0, 0}).r, first.r + 10) << "a later, lighter picture";
        EXPECT_EQ(screen->texture(), tex) << "the same texture, written again";
        EXPECT_GT(tex->version(), version);

        // Drawing again without a new picture copies nothing.
        const uint64_t now = tex->version();
        stage.draw();
        EXPECT_EQ(tex->version(), now);
    }
    Assets::instance().close();
}

TEST(StreamTexture, UpdatesOnlyWithPixelsOfItsOwnSize) {
    auto t = StreamTexture::create(2, 1);
    ASSERT_TRUE(t);
    const uint8_t two[8] = {255, 0, 0, 255, 0, 255, 0, 128};
    EXPECT_TRUE(t->update(two, 2, 1, false));
    EXPECT_EQ(t->version(), 1u);
    EXPECT_FALSE(t->opaque());
    EXPECT_EQ(static_cast<const uint8_t*>(t->pixels()->pixels)[4 + 3], 128);
    EXPECT_FALSE(t->update(two, 1, 2));
    EXPECT_FALSE(t->update(nullptr, 2, 1));
    EXPECT_EQ(t->version(), 1u);
    EXPECT_FALSE(StreamTexture::create(0, 4));
}

}  // namespace
}  // namespace eng::test
