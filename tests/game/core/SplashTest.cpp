#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/GameManager.h"
#include "game/core/StartupScenes.h"
#include "game/player/InputManager.h"
#include "tests/support/TestWorld.h"

namespace {

const std::string kPack = std::string(VELMOR_SOURCE_DIR) + "/tests/fixtures/pack-startup";

struct SplashTest : ::testing::Test {
    eng::test::TestWorld t{0.02f};
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(kPack, err)) << err;
    }
    void TearDown() override { eng::Assets::instance().close(); }

    SplashScreenController* build(int logos) {
        std::string objs = R"({"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "backgroundColor": [0.2, 0.2, 0.2, 1]}]})";
        std::string refs;
        for (int i = 0; i < logos; ++i) {
            objs += R"(, {"name": "logo)" + std::to_string(i) + R"(", "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 0]}]})";
            refs += (i ? ", " : "") + std::string("\"logo") + std::to_string(i) + "\"";
        }
        objs += R"(, {"name": "splash", "components": [{"type": "SplashScreenController", "nextScene": "menu", "time": 1,
                    "timerStart": 0.5, "logos": [)" + refs + "]}]}";
        EXPECT_EQ(t.load("{\"objects\": [" + objs + "]}"), 0);
        return t.find("splash")->getComponent<SplashScreenController>();
    }
    void tap() {
        Key& k = InputManager::Instance()->key(InputManager::KeyName::ActionRight);
        k.curState = Key::KeyState::Released;
        InputManager::OnInputEvent(k);
    }
    float alpha(const char* logo) { return t.find(logo)->getComponent<eng::SpriteRenderer>()->color.a; }
    int loadsRequested() {
        int n = 0;
        for (auto& l : t.log.lines)
            if (l.text == "GameManager::LoadingScene:menu") ++n;
        return n;
    }
};

TEST_F(SplashTest, LogosFadeInHoldFadeOutThenTheBackgroundFadesAndTheMenuLoads) {
    build(2);
    t.runFor(0.5f);  // the initial delay
    EXPECT_LE(alpha("logo0"), 0.021f);
    t.runFor(0.5f);
    EXPECT_NEAR(alpha("logo0"), 0.5f, 0.03f);
    t.runFor(0.5f + 1.0f);  // fully shown, then held for `time`
    EXPECT_FLOAT_EQ(alpha("logo0"), 1);
    t.runFor(0.4f);  // half way through the 0.8 s fade-out
    EXPECT_NEAR(alpha("logo0"), 0.5f, 0.05f);
    t.runFor(0.45f);
    EXPECT_FLOAT_EQ(alpha("logo0"), 0);
    EXPECT_GT(alpha("logo1"), 0) << "the next logo fades in";
    t.runFor(1.0f + 1.0f + 0.85f);
    EXPECT_NEAR(alpha("logo1"), 0, 1e-5);
    EXPECT_EQ(loadsRequested(), 0);
    // Background red 0.2 falls by 0.5 a second: 0.4 s to black.
    t.runFor(0.44f);
    EXPECT_EQ(loadsRequested(), 1);
    t.frames(3);
    EXPECT_EQ(t.world.activeScene().name, "menu");
}

TEST_F(SplashTest, ATapDuringTheDelayLeavesAtOnceAndASecondTapDoesNothing) {
    build(1);
    t.frames(2);
    tap();
    tap();
    t.frames(3);
    EXPECT_EQ(loadsRequested(), 1);
    EXPECT_EQ(t.world.activeScene().name, "menu");
}

TEST_F(SplashTest, WithoutLogosItWaitsForATap) {
    build(0);
    t.runFor(5);
    EXPECT_EQ(loadsRequested(), 0);
    tap();
    t.frames(3);
    EXPECT_EQ(t.world.activeScene().name, "menu");
}

// Return pressed in one frame and let go in the next, as a player taps
// while the game starts.
class EarlyTap final : public eng::InputBackend {
public:
    explicit EarlyTap(int frame) : tapFrame_(frame) {}
    void poll(eng::InputDevices& d, eng::World&) override {
        ++frame_;
        if (frame_ == tapFrame_) d.keyEvent(eng::KeyCode::Return, true);
        if (frame_ == tapFrame_ + 1) d.keyEvent(eng::KeyCode::Return, false);
    }

private:
    int frame_ = 0;
    int tapFrame_;
};

// The start-up walk from the first scene, with a tap at each of the first
// 60 frames: in the splash's first frames its own load is still finishing
// when the tap asks for the title.
TEST(SplashStartup, AnEarlyTapAtAnyFrameStillReachesTheTitle) {
    std::string err;
    ASSERT_TRUE(eng::Assets::instance().openPack(kPack, err)) << err;
    for (int tap = 1; tap <= 60; ++tap) {
        SCOPED_TRACE("tap at frame " + std::to_string(tap));
        eng::test::TestWorld t{0.02f};
        eng::InputSystem input{t.world};
        input.addBackend(std::make_unique<EarlyTap>(tap));
        eng::Assets::instance().loadScene("first");
        int splashAt = 0, menuAt = 0;
        for (int frame = 1; frame <= 400 && !menuAt; ++frame) {
            t.frames(1);
            const std::string& scene = t.world.activeScene().name;
            if (scene == "splash" && !splashAt) splashAt = frame;
            if (scene == "menu") menuAt = frame;
        }
        ASSERT_GT(menuAt, 0) << "the game stayed on " << t.world.activeScene().name;
        // A tap the splash heard leaves it at once; one before it only waits for the logo.
        if (tap > splashAt) EXPECT_LE(menuAt, tap + 6);
        t.world.destroyAllObjects();
    }
    eng::Assets::instance().close();
}

}  // namespace
