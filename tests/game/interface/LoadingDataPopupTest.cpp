#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/core/Localization.h"
#include "game/interface/LoadingDataPopup.h"
#include "tests/support/TestWorld.h"

namespace {

struct PopupTest : ::testing::Test {
    eng::test::TestWorld t;
    LoadingDataPopup* popup = nullptr;
    eng::Text* text = nullptr;
    void SetUp() override {
        Localization::reset();
        ASSERT_EQ(t.load(R"({"objects": [{"name": "loadingDataCanvas", "components": [{"type": "LoadingDataPopup", "processText": "loadingDataCanvas/loadingText"}],
                              "children": [{"name": "loadingText", "active": false, "components": [{"type": "Text"}]}]}]})"),
                  0);
        popup = LoadingDataPopup::Instance();
        ASSERT_NE(popup, nullptr);
        text = popup->processText.get();
        ASSERT_NE(text, nullptr);
        t.frames(1);
    }
    void TearDown() override { Localization::reset(); }
    // Frames until the popup stopped counting (it hid itself).
    int framesUntilHidden() {
        for (int n = 1; n < 500; ++n) {
            t.frames(1);
            if (!popup->canCount) return n;
        }
        return -1;
    }
};

TEST_F(PopupTest, ThreeShowsAndTheirFrameCountsInBothLanguages) {
    struct Case {
        const char* language;
        int mode;  // 0 level text, 1 data notice, 2 half
        const char* shown;
        int size;
        int hidesAfter;  // -1: stays
    } cases[] = {
        {"English", 0, "Loading...", 82, 41},
        {"French", 0, "Chargement...", 82, 41},
        {"English", 1, "Saving...", 55, 51},
        {"French", 1, "Sauvegarde...", 55, 51},
        {"French", 2, "Chargement...", 82, -1},
    };
    for (auto& c : cases) {
        Localization::reset();
        Localization::setLanguage(c.language);
        if (c.mode == 0) popup->ShowLoadingLevelText("Loading...", "Chargement...");
        if (c.mode == 1) popup->ShowText("Saving...", "Sauvegarde...");
        if (c.mode == 2) popup->PlayHalf("Loading...", "Chargement...");
        EXPECT_TRUE(text->gameObject()->activeSelf());
        EXPECT_EQ(text->text(), c.shown);
        EXPECT_EQ(text->fontSize(), c.size);
        if (c.hidesAfter < 0) {
            t.frames(200);
            EXPECT_FALSE(popup->canCount);
            popup->Hide();
        } else {
            EXPECT_EQ(framesUntilHidden(), c.hidesAfter) << c.language << " " << c.mode;
        }
    }
}

TEST_F(PopupTest, TheSameTextIsNotRestartedWhileCountingButAnotherDataNoticeIs) {
    popup->ShowText("Loading...", "Chargement...");
    t.frames(30);
    popup->ShowLoadingLevelText("Loading...", "Chargement...");  // ignored: same text, counting
    EXPECT_EQ(popup->timer, 30);
    EXPECT_EQ(framesUntilHidden(), 21);
    popup->ShowText("Saving...", "Sauvegarde...");
    t.frames(30);
    popup->ShowText("Saving...", "Sauvegarde...");  // a data notice restarts
    EXPECT_EQ(popup->timer, 0);
    EXPECT_EQ(framesUntilHidden(), 51);
}

TEST_F(PopupTest, DuringTheSplashOnlyTheTextIsHiddenAndASecondPopupRemovesItself) {
    t.world.requestSceneChange({0, "splash", ""}, [](eng::World&, const eng::SceneInfo&) { return true; });
    t.frames(1);
    popup->ShowText("Saving...", "Sauvegarde...");
    EXPECT_FALSE(text->gameObject()->activeSelf());
    EXPECT_FALSE(popup->canCount);
    auto* second = t.world.createObject("loadingDataCanvas")->addComponent<LoadingDataPopup>();
    eng::Ref<eng::GameObject> r(second->gameObject());
    t.frames(1);
    EXPECT_FALSE(r);
    EXPECT_EQ(LoadingDataPopup::Instance(), popup);
}

// The scene a notice announced fades in from its first frame: the notice is
// gone by then, whether the loader held it or its own count still ran. A
// notice shown in the scene it is in counts as usual.
TEST_F(PopupTest, TheNoticeGoesAsTheSceneItAnnouncedArrives) {
    const auto change = [&](const char* scene) {
        t.world.requestSceneChange({0, scene, ""}, [](eng::World&, const eng::SceneInfo&) { return true; });
        t.frames(1);  // the change itself, at the end of the frame
    };
    const auto shown = [&] { return text->gameObject()->activeSelf(); };

    popup->PlayHalf("Loading...", "Chargement...");  // as Continue leaves the title
    change("SceneLoader");
    t.frames(100);
    EXPECT_TRUE(shown()) << "the loader holds it";
    EXPECT_EQ(popup->timer, 0);  // nothing counts in the loader
    change("01_01_hall");
    t.frames(1);
    EXPECT_FALSE(shown()) << "gone in the room's first frame";
    EXPECT_FALSE(popup->canCount);

    // The sound notice's level text, 35 frames before its room loads.
    change("SoundDisclaimer");
    popup->ShowLoadingLevelText("Loading...", "Chargement...");
    t.frames(35);
    EXPECT_TRUE(shown());
    change("00_01_depart");
    t.frames(1);
    EXPECT_FALSE(shown()) << "its 40 frames are not over, but the room is there";

    popup->ShowText("Saving...", "Sauvegarde...");
    t.frames(10);
    EXPECT_TRUE(shown()) << "shown in this room, it stays its 50 frames";
    EXPECT_EQ(framesUntilHidden(), 41);
}

}  // namespace
