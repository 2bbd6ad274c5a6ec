/*
 * Checks the arithmetic and the end conditions of the screen fade in frames of 0.02 s. The fixture
 * puts an opaque black overlay beside the fader. One test lets the frames drive the fade-in,
 * another calls EndScene() by hand and reads the alpha after each call, and the last one has no
 * overlay at all.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/ScreenOverlay.h"
#include "game/core/FaderComponent.h"
#include "tests/support/TestWorld.h"

namespace {

struct FaderTest : ::testing::Test {
    eng::test::TestWorld t{0.02f};
    FaderComponent* fader = nullptr;
    eng::ScreenOverlay* overlay = nullptr;
    void SetUp() override {
        ASSERT_EQ(t.load(R"({"objects": [{"name": "Fader", "tag": "Fader",
            "components": [{"type": "ScreenOverlay", "color": [0, 0, 0, 1]}, {"type": "FaderComponent"}]}]})"), 0);
        fader = t.find("Fader")->getComponent<FaderComponent>();
        overlay = t.find("Fader")->getComponent<eng::ScreenOverlay>();
    }
};

TEST_F(FaderTest, TheRoomFadesInThenTheOverlayGoesOff) {
    // Each frame takes 1.5 x 0.02 of what is left: the alpha is 0.97^n.
    t.frames(10);
    EXPECT_NEAR(overlay->color.a, std::pow(0.97f, 10), 1e-4);
    EXPECT_TRUE(overlay->enabled());
    int frames = 10;
    while (fader->sceneStarting && frames < 500) {
        t.frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 99) << "0.97^99 is the first power at or below 0.05";
    EXPECT_FALSE(overlay->enabled());
    EXPECT_EQ(overlay->color.a, 0);
}

TEST_F(FaderTest, EndSceneTurnsTheOverlayOnAndAnswersTrueOnceHalfDark) {
    // Ends the fade-in first, so that the frame run next is not also a fade-in step.
    fader->setSceneStarting(false);
    t.frames(1);  // the frame time the steps use
    overlay->color = {0, 0, 0, 0};
    overlay->setEnabled(false);
    int calls = 0;
    bool half = false;
    while (!half && calls < 100) {
        half = fader->EndScene();
        ++calls;
        EXPECT_TRUE(overlay->enabled());
        if (!half) EXPECT_LT(overlay->color.a, 0.5f);
    }
    EXPECT_GE(overlay->color.a, 0.5f);
    // 0.97^22 is about 0.512 and 0.97^23 about 0.496, so the alpha goes from 0.488 to 0.504 at the
    // 23rd call.
    EXPECT_EQ(calls, 23) << "1 - 0.97^23 is the first step past one half";
}

TEST(Fader, WithoutAnOverlayNothingIsWaitedFor) {
    eng::test::TestWorld t;
    auto* fader = t.world.createObject("Fader")->addComponent<FaderComponent>();
    EXPECT_TRUE(fader->EndScene());
    EXPECT_TRUE(fader->StartScene());
    EXPECT_FALSE(fader->sceneStarting);
}

}  // namespace
