/*
 * Follows an achievement from the unlock call to the game service, and drives the button that
 * unfolds the achievement and sign-out entries. An unlock stores its identifier in the preferences
 * under the achievement's name, and while signed out that is as far as it gets. A later sign-in
 * call reports what was stored, and once signed in an unlock reaches the service directly. The
 * fixture's world, preferences and service are shared by the steps of a test, and frames must run
 * between a call and its check.
 */
#include <gtest/gtest.h>

#include "engine/platform/GameService.h"
#include "engine/platform/Preferences.h"
#include "game/core/GameManager.h"
#include "game/core/GoogleButton.h"
#include "game/core/PublishWrapperFactory.h"
#include "tests/support/LocalServices.h"
#include "tests/support/TestWorld.h"

namespace {

struct AchievementsTest : ::testing::Test {
    // The order of these members matters: services is built from t.world, and the two references
    // below bind to parts of services.
    eng::test::TestWorld t;
    eng::test::LocalServices services{t.world};
    eng::Preferences& prefs = services.prefs;
    eng::GameService& service = services.service;
};

TEST_F(AchievementsTest, EveryIdentifierIsAPlaceholderOfTheSameShape) {
    for (std::string_view name : kAchievementNames) {
        std::string id = SteamWrapper::identifierOf(name);
        // The prefix takes 16 characters, which leaves two for the number, as in 07 or 14.
        EXPECT_EQ(id.size(), 18u) << name;
        // rfind with start position 0 can only match at the very beginning, so this is a "starts
        // with" test.
        EXPECT_EQ(id.rfind("PLACEHOLDER_ACH_", 0), 0u) << name;
    }
    EXPECT_EQ(SteamWrapper::identifierOf("Nobody"), "");
}

TEST_F(AchievementsTest, UnlocksWhileSignedOutReachTheServiceAtTheNextSignIn) {
    PublishWrapperFactory::Instance().UnlockAchievement(Achievement::Family);
    t.frames(1);
    EXPECT_EQ(prefs.getString("Family"), "PLACEHOLDER_ACH_07");
    EXPECT_DOUBLE_EQ(service.progress("PLACEHOLDER_ACH_07"), 0) << "signed out: not taken";
    EXPECT_TRUE(t.log.contains("Achievement done did it: Family"));

    GameManager::SignIn();
    t.frames(2);
    EXPECT_TRUE(service.isSignedIn());
    EXPECT_EQ(prefs.getInt("LoggedIn"), 1);
    GameManager::SignIn();  // the re-report goes out now that the service is signed in
    t.frames(2);
    EXPECT_DOUBLE_EQ(service.progress("PLACEHOLDER_ACH_07"), 100);
    EXPECT_FALSE(prefs.hasKey("Reader")) << "never unlocked: nothing stored, nothing reported";
    EXPECT_DOUBLE_EQ(service.progress("PLACEHOLDER_ACH_14"), 0);

    // Unlocking again (some callers do it every frame) stores and reports again.
    for (int i = 0; i < 3; ++i) {
        // The service is already signed in here, so no further SignIn() is needed for the progress
        // to arrive.
        PublishWrapperFactory::Instance().UnlockAchievement(Achievement::Reader);
        t.frames(1);
    }
    EXPECT_EQ(prefs.getString("Reader"), "PLACEHOLDER_ACH_14");
    EXPECT_DOUBLE_EQ(service.progress("PLACEHOLDER_ACH_14"), 100);
}

TEST_F(AchievementsTest, TheButtonUnfoldsWhenSignedInAndFoldsAtOnceOnSignOut) {
    ASSERT_EQ(t.load(R"({"objects": [{"name": "google", "components": [{"type": "googleButton"}],
        "children": [{"name": "achiv"}, {"name": "logout"}]}]})"),
              0);
    auto* button = t.find("google")->getComponent<googleButton>();
    // The children are taken by index, so their order in the JSON above must stay "achiv", then
    // "logout".
    auto* achiv = button->transform()->child(0)->gameObject();
    auto* logout = button->transform()->child(1)->gameObject();
    button->Click();
    t.frames(10);
    EXPECT_TRUE(achiv->activeSelf());
    EXPECT_NEAR(achiv->transform()->position().y, 0.25f, 1e-4);
    EXPECT_NEAR(logout->transform()->position().y, 0.6f, 1e-4);
    button->achivClicked();
    EXPECT_EQ(service.achievementsScreenRequests(), 1);
    button->logOut();
    // One frame is enough for folding, while the unfolding above was given ten.
    t.frames(1);
    EXPECT_FALSE(achiv->activeSelf());
    EXPECT_FALSE(logout->activeSelf());
    EXPECT_TRUE(button->hide);
}

}  // namespace
