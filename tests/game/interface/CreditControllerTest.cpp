// The credits: the input block, the skips, the natural end and the way back
// to the title through "Reload"; and the hidden six-release shortcut.
#include "game/interface/CreditController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/anim/AnimationSystem.h"
#include "engine/assets/Assets.h"
#include "engine/input/Input.h"
#include "engine/platform/VideoPlayer.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Image.h"
#include "game/core/GameManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/Localization.h"
#include "game/core/SaveFiles.h"
#include "game/player/InputManager.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestVideo.h"
#include "tests/support/TestWorld.h"

namespace {

// The tests load this text directly through credits(), and SetUp also stores it as the pack's
// Credit scene, so the shortcut test opens the same objects by way of the bundle.
// RenderTextureTarget refers to the object named Video, so the two strings must change together.
constexpr const char* kCredits = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"name": "Video", "components": [{"type": "VideoPlayer"}, {"type": "VideoRenderer"}]},
  {"name": "Credits", "components": [{"type": "CreditController", "RenderTextureTarget": "Video"}]}]})";

class CreditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        pack.write("pack.json", R"({"scenes": []})");
        pack.write("bundles/Android", R"({"bundles": ["scenes/main/reload", "scenes/main/menu", "scenes/main/credit"]})");
        pack.write("bundles/scenes/main/reload/Reload.scene", R"({"objects": [{"name": "reload", "components": [{"type": "ReloadGame"}]}]})");
        pack.write("bundles/scenes/main/menu/menu.scene", R"({"objects": [{"name": "MenuRoot"}]})");
        pack.write("bundles/scenes/main/credit/Credit.scene", kCredits);
        // video() writes straight to a path inside this folder, so it is made before any test body
        // runs.
        std::filesystem::create_directories(pack / "streaming");
        savefs::setDataFolder(data.path());
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(pack.path(), err)) << err;
        // The event is static and outlives a world, so a handler left by an earlier test would
        // still hear the keys raised here. The device state is reset for the same reason: a test
        // may end with a key still held.
        InputManager::OnInputEvent.clear();
        eng::Input::devices().reset();
    }
    // The pack is closed while the world still exists, because t is a member and is destroyed
    // after TearDown has run.
    void TearDown() override {
        eng::Input::devices().reset();
        InputManager::OnInputEvent.clear();
        eng::Assets::instance().close();
        savefs::setDataFolder({});
    }

    // The outro of the pack: `seconds` long at 10 pictures a second.
    void video(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest picture count: 4 seconds give 40.5 and
        // so 40 pictures, 1.5 seconds give 15.5 and so 15. The writer reports success with an
        // empty string.
        ASSERT_EQ(eng::test::writeTestVideo(pack / "streaming/outro.mp4", 32, 24, 10, int(seconds * 10 + 0.5)), "");
    }
    // The load is checked with EXPECT because ASSERT can't be used in a function that returns a
    // value.
    CreditController* credits() {
        EXPECT_EQ(t.load(kCredits), 0);
        return t.find("Credits")->getComponent<CreditController>();
    }
    // The key goes straight to the subscribers of the event and leaves the input devices
    // untouched. That keeps the two ways out apart: raise() reaches the handler, while
    // devices().keyEvent() followed by a frame reaches the any-key rule.
    void raise(InputManager::KeyName name, Key::KeyState state) {
        Key k("test", name);
        k.curState = state;
        InputManager::OnInputEvent(k);
    }
    // Compares whole log lines, so the count is exact for one scene name. It covers everything
    // since the log was last cleared, which is why tests with several rounds clear it between
    // them.
    int loadsOf(const std::string& scene) const {
        int n = 0;
        for (auto& l : t.log.lines)
            if (l.text == "GameManager::LoadingScene:" + scene) ++n;
        return n;
    }
    // Runs until the title scene is active (the reload waits a second).
    bool reachesTheTitle() {
        // At most 200 frames, or 4 seconds, which leaves room for the one-second wait of the
        // reload. The name is tested before stepping, so no frame is spent if the title is already
        // active.
        for (int i = 0; i < 200; ++i) {
            if (t.world.activeScene().name == "menu") return true;
            t.frames(1);
        }
        return false;
    }

    // Members are destroyed in reverse order, so the world goes before the folders its files came
    // from.
    eng::test::TempFolder pack, data;
    eng::test::TestWorld t{0.02f};
};

// Space goes down before the scene exists and is not released, so this shows that a held key is
// enough for the any-key rule and that no fresh press is needed after the block.
TEST_F(CreditsTest, AKeyHeldFromTheStartWaitsFiftyFramesThenStopsTheVideoAndGoesBack) {
    video(4);
    eng::Input::devices().keyEvent(eng::KeyCode::Space, true);
    CreditController* c = credits();
    t.frames(50);
    ASSERT_TRUE(c->video);
    EXPECT_TRUE(c->video->isPlaying());
    EXPECT_EQ(loadsOf("Reload"), 0);
    EXPECT_TRUE(t.log.contains("streaming/outro.mp4"));
    // Frame 51 is the first one past the block: the controller lets go of its video and asks for
    // the reload once.
    t.frames(1);
    EXPECT_FALSE(c->video);
    EXPECT_TRUE(t.log.contains("Stopping the video"));
    EXPECT_EQ(loadsOf("Reload"), 1);
    EXPECT_TRUE(reachesTheTitle());
}

// The first key event after the block decides: a press of back or menu goes
// back at once; anything else spends the handler, and only the any-key rule
// is left.
TEST_F(CreditsTest, TheFirstEventAfterTheBlockIsTheOnlyOneTheHandlerHears) {
    video(4);
    struct Case {
        InputManager::KeyName key;
        Key::KeyState state;
        bool leaves;
    } cases[] = {
        {InputManager::KeyName::ActionBottom, Key::KeyState::Pressed, true},
        {InputManager::KeyName::Menu, Key::KeyState::Pressed, true},
        {InputManager::KeyName::Menu, Key::KeyState::Released, false},
        {InputManager::KeyName::ActionRight, Key::KeyState::Pressed, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.key) * 10 + int(k.state));
        t.log.clear();
        CreditController* c = credits();
        t.frames(10);
        // Inside the block nothing is heard, nor spent.
        raise(InputManager::KeyName::ActionBottom, Key::KeyState::Pressed);
        EXPECT_FALSE(c->transitToMenu);
        // 10 and 41 frames make 51, just past the block of fifty.
        t.frames(41);
        raise(k.key, k.state);
        // The flag is expected even for events that do not leave, so it tells that the handler is
        // spent, not that a scene change has begun.
        EXPECT_TRUE(c->transitToMenu);
        EXPECT_EQ(loadsOf("Reload"), k.leaves ? 1 : 0);
        if (!k.leaves) {
            // This same press leaves at once when it comes first, as the first case shows. Here it
            // comes second and must have no effect.
            raise(InputManager::KeyName::ActionBottom, Key::KeyState::Pressed);
            EXPECT_EQ(loadsOf("Reload"), 0);
            // Backspace goes through the devices and needs a frame to be noticed. It is released
            // afterwards so that it isn't still held when the next case starts.
            eng::Input::devices().keyEvent(eng::KeyCode::Backspace, true);
            t.frames(1);
            eng::Input::devices().keyEvent(eng::KeyCode::Backspace, false);
            EXPECT_EQ(loadsOf("Reload"), 1);
        }
        EXPECT_TRUE(reachesTheTitle());
        // The next case loads its own controller, so the old objects and their subscriptions are
        // removed first. Otherwise one raised key could reach two controllers.
        t.world.destroyAllObjects();
        InputManager::OnInputEvent.clear();
    }
}

// With a 4 second video the last second begins at 3 s, so returning() is false at 2.9 s and true
// at 3.1 s. The load follows three seconds later, at about 6 s: none at 5.9 s, one at 6.1 s.
TEST_F(CreditsTest, TheNaturalEndGoesBackOnceThreeSecondsAfterTheLastSecondBegan) {
    video(4);
    CreditController* c = credits();
    t.runFor(2.9f);
    EXPECT_DOUBLE_EQ(c->videoTime, 4.0);
    EXPECT_FALSE(c->returning());
    t.runFor(0.2f);
    EXPECT_TRUE(c->returning());
    t.runFor(2.8f);  // 5.9 s
    EXPECT_EQ(loadsOf("Reload"), 0);
    t.runFor(0.2f);
    EXPECT_EQ(loadsOf("Reload"), 1);
    EXPECT_TRUE(reachesTheTitle());
    // Counted again after the title is reached, to show that the end test did not ask for a second
    // reload in the meantime.
    EXPECT_EQ(loadsOf("Reload"), 1);
    EXPECT_EQ(loadsOf("menu"), 1);
}

// Under two seconds the end test never holds; the skip still leaves once
// the video has ended, and with a file that cannot be read at all.
TEST_F(CreditsTest, AShortOrUnreadableVideoNeverEndsByItselfButASkipStillLeaves) {
    for (bool unreadable : {false, true}) {
        SCOPED_TRACE(unreadable);
        if (unreadable)
            pack.write("streaming/outro.mp4", "not a video");
        else
            video(1.5);
        CreditController* c = credits();
        t.frames(51);
        // Without this the handler would still be waiting, and the later exit could not be put
        // down to the any-key rule alone.
        raise(InputManager::KeyName::Hint, Key::KeyState::Released);  // spends the handler
        // Ten seconds is far beyond the 1.5 second video plus the three-second wait, so an
        // automatic return would have shown by now.
        t.runFor(10);
        EXPECT_EQ(loadsOf("Reload"), 0);
        EXPECT_FALSE(c->returning());
        EXPECT_DOUBLE_EQ(c->videoTime, unreadable ? 0.0 : 1.5);
        // The player object is still held although it no longer plays, so the skip below is tested
        // with a stopped video and not with a missing one.
        ASSERT_TRUE(c->video);
        EXPECT_FALSE(c->video->isPlaying());
        eng::Input::devices().keyEvent(eng::KeyCode::Space, true);
        t.frames(1);
        eng::Input::devices().keyEvent(eng::KeyCode::Space, false);
        EXPECT_EQ(loadsOf("Reload"), 1);
        EXPECT_TRUE(reachesTheTitle());
        t.world.destroyAllObjects();
        InputManager::OnInputEvent.clear();
        t.log.clear();
    }
}

TEST_F(CreditsTest, WithAGameRunningTheNextLevelBecomesTheTitle) {
    video(4);
    auto* game = t.world.createObject("LevelHelper")->addComponent<GameSingleton>();
    game->setNextLevelName("01_01_hall");
    credits();
    t.frames(51);
    raise(InputManager::KeyName::Menu, Key::KeyState::Pressed);
    // Read right after the event, before another frame runs, so the name was replaced by the
    // handler itself and not by a later scene load.
    EXPECT_EQ(game->NextLevelName(), "menu");
    EXPECT_TRUE(reachesTheTitle());
}

TEST_F(CreditsTest, SixMenuReleasesWithinSeventyFramesOpenTheCredits) {
    ASSERT_EQ(t.load(R"({"objects": [{"name": "shortcut", "components": [{"type": "TestCredits"}]}]})"), 0);
    auto* tc = t.find("shortcut")->getComponent<TestCredits>();
    t.frames(1);
    auto release = [&] { raise(InputManager::KeyName::Menu, Key::KeyState::Released); };
    // Presses and other keys do not count.
    raise(InputManager::KeyName::Menu, Key::KeyState::Pressed);
    raise(InputManager::KeyName::ActionBottom, Key::KeyState::Released);
    EXPECT_FALSE(tc->canDropTest);

    // Three releases within one frame count as three, which the label ":3" confirms after the next
    // frame.
    for (int i = 0; i < 3; ++i) release();
    eng::Gui::endFrame();
    t.frames(1);
    ASSERT_EQ(eng::Gui::labels().size(), 1u);
    EXPECT_EQ(eng::Gui::labels()[0].text, ":3");
    EXPECT_EQ(eng::Gui::labels()[0].rect, (eng::Rect{20, 20, 200, 50}));
    for (int i = 0; i < 2; ++i) release();
    // Five, then the series runs out 70 frames after its first release.
    t.frames(70);
    // One frame passed for the label and 70 more here, so the series of five is over and the
    // counter is back at 0. The next release therefore starts a new series at 1 instead of being
    // the sixth.
    EXPECT_FALSE(tc->canDropTest);
    EXPECT_EQ(tc->testCounter, 0);
    release();
    EXPECT_EQ(tc->testCounter, 1);
    EXPECT_EQ(loadsOf("Credit"), 0);

    // These come 10, 20, 30 and 40 frames after the first release and bring the count to five, one
    // short of opening the credits.
    for (int i = 0; i < 4; ++i) {
        t.frames(10);
        release();
    }
    EXPECT_EQ(loadsOf("Credit"), 0);
    t.frames(10);  // 50 frames after the first release of this series
    release();
    EXPECT_EQ(loadsOf("Credit"), 1);
    for (int i = 0; i < 5 && t.world.activeScene().name != "Credit"; ++i) t.frames(1);
    EXPECT_EQ(t.world.activeScene().name, "Credit");
}

// The demo's own credits: the scene loads whole, its outro plays to its
// eight seconds, and each of its texts exists in both languages, the skip
// hint with one mark for each of its icons.
TEST(DemoCredits, TheSceneItsOutroAndItsTextsInBothLanguages) {
    const std::string demo = std::string(VELMOR_SOURCE_DIR) + "/content/demo";
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string err;
    ASSERT_TRUE(eng::Assets::instance().openPack(demo, err)) << err;
    {
        // The inner block ends the world before the pack is closed below. This test has no
        // fixture, so it opens the pack, clears the input event and closes the pack itself.
        eng::test::TestWorld t;
        eng::AnimationSystem animation{t.world};
        ASSERT_EQ(t.load(read(demo + "/bundles/scenes/main/credit/Credit.scene"), "Credit.scene"), 0);
        t.frames(2);
        auto* c = t.find("Canvas_UI")->getComponent<CreditController>();
        ASSERT_TRUE(c && c->video);
        EXPECT_TRUE(c->video->isPlaying());
        EXPECT_DOUBLE_EQ(c->videoTime, 8.0);
        eng::GameObject* hint = t.world.find("Canvas_UI/Hint");
        ASSERT_EQ(hint, nullptr) << "the hint waits for the input block to end";
        t.runFor(1.1f);
        hint = t.world.find("Canvas_UI/Hint");
        ASSERT_NE(hint, nullptr);
        // The icon count is taken from the scene and compared with the '$' marks in both
        // languages, so adding an icon means adding a mark to each translation.
        const size_t icons = hint->getComponentsInChildren<eng::Image>().size();
        EXPECT_EQ(icons, 2u);
        for (const char* language : {"English", "French"}) {
            SCOPED_TRACE(language);
            auto table = Localization::parseTable(read(demo + "/resources/" + language + ".txt"));
            for (const char* key : {"Credit_role_story", "Credit_role_pictures", "Credit_role_code", "Credit_thanks"})
                EXPECT_TRUE(table.count(key)) << key;
            ASSERT_TRUE(table.count("Credit_skip"));
            const std::string& skip = table.at("Credit_skip").Second;
            EXPECT_EQ(size_t(std::count(skip.begin(), skip.end(), '$')), icons) << skip;
        }
        InputManager::OnInputEvent.clear();
    }
    eng::Assets::instance().close();
}

}  // namespace
