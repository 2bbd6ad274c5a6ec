/*
 * Checks how scenes are asked for, queued, loaded and refused, using a small fixture pack. A load
 * runs over several frames, so the tests ask, run some frames and then read the active scene, the
 * loading flag and the log. One request is remembered while a load is under way. Load() lets the
 * game go on after a failure, while LoadRequired() ends the run. Other tests cover the start-up
 * chain, signing in, and the clean-up done by the reload scene.
 */
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/platform/GameService.h"
#include "engine/platform/Preferences.h"
#include "game/core/GameManager.h"
#include "game/core/StartupScenes.h"
#include "tests/support/LocalServices.h"
#include "tests/support/TestWorld.h"

namespace {

const std::string kPack = std::string(VELMOR_SOURCE_DIR) + "/tests/fixtures/pack-startup";

struct GameManagerTest : ::testing::Test {
    eng::test::TestWorld t;
    eng::test::LocalServices services{t.world};
    eng::Preferences& prefs = services.prefs;
    eng::GameService& service = services.service;
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(kPack, err)) << err;
    }
    void TearDown() override { eng::Assets::instance().close(); }
    GameManager* make() { return t.world.createObject("GameManager")->addComponent<GameManager>(); }
};

// Room names give their first two characters as the folder, other names go under "main", and the
// scene part is put in lower case. The empty name still gives a path, while a single character
// gives an empty answer.
TEST(GameManagerBundles, SceneNamesGiveTheirBundles) {
    struct Case {
        const char* scene;
        const char* bundle;
    } cases[] = {
        {"menu", "scenes/main/menu"},
        {"SoundDisclaimer", "scenes/main/sounddisclaimer"},
        {"SceneLoader", "scenes/main/sceneloader"},
        {"02_07_SACRISTIE", "scenes/02/02_07_sacristie"},
        {"00_01_depart", "scenes/00/00_01_depart"},
        {"", "scenes/main/"},
        {"x", ""},  // no folder can be made of one character
    };
    for (auto& c : cases) EXPECT_EQ(GameManager::SceneBundleName(c.scene), c.bundle) << c.scene;
}

TEST_F(GameManagerTest, ALoadAskedWhileOneRunsIsCarriedOutAfterItAndTheLastAskedWins) {
    GameManager* gm = make();
    std::vector<std::string> loaded;
    t.world.sceneLoaded.add([&](const eng::SceneInfo& s) { loaded.push_back(s.name); }, gm);
    struct Case {
        std::vector<const char*> askedDuring;
        std::vector<std::string> loads;
    } cases[] = {
        {{}, {"02_07_SACRISTIE"}},
        {{"menu"}, {"02_07_SACRISTIE", "menu"}},
        {{"splash", "menu"}, {"02_07_SACRISTIE", "menu"}},
        // Asking again for the scene under way cancels what was asked before.
        {{"menu", "02_07_SACRISTIE"}, {"02_07_SACRISTIE"}},
    };
    // The same manager serves all four cases, so each starts in the scene the one before ended in.
    // The second case therefore loads 02_07_SACRISTIE while it is already active, and the load is
    // still carried out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loads.back() + " after " + std::to_string(c.askedDuring.size()) + " asks");
        loaded.clear();
        gm->Load("02_07_SACRISTIE");
        t.frames(1);
        // The requests below must fall inside the first load, so the test stops here if that load
        // is already over.
        ASSERT_TRUE(gm->isSceneLoading);
        for (const char* s : c.askedDuring) gm->Load(s);
        t.frames(6);
        EXPECT_EQ(loaded, c.loads);
        EXPECT_FALSE(gm->isSceneLoading);
    }
    EXPECT_TRUE(t.log.contains("GameManager::LoadingScene::Stage 7"));
    EXPECT_TRUE(t.log.contains("SceneManager::02_07_SACRISTIE"));
    EXPECT_TRUE(t.log.contains("02/")) << "a two-character folder is logged";
    EXPECT_EQ(t.world.activeScene().bundle, "scenes/02/02_07_sacristie");
}

TEST_F(GameManagerTest, ASceneTheGameMustReachEndsTheRunWhenItCannotBeLoaded) {
    GameManager* gm = make();
    gm->Load("03_01_nowhere");  // asked by the player: the scene stays
    t.frames(3);
    EXPECT_TRUE(t.world.runFailure().empty());
    EXPECT_FALSE(t.world.quitRequested());

    // Two required scenes follow each other: the first loads, and the second, kept until then,
    // fails. The run then ends with "menu" still active, and 60 frames show that the message is
    // not repeated.
    gm->LoadRequired("menu");
    gm->LoadRequired("03_01_nowhere");  // asked during the load: carried out after it
    t.frames(60);
    EXPECT_EQ(t.world.activeScene().name, "menu");
    EXPECT_TRUE(t.world.quitRequested());
    EXPECT_NE(t.world.runFailure().find("\"03_01_nowhere\" cannot be loaded"), std::string::npos) << t.world.runFailure();
    int said = 0;
    for (auto& l : t.log.lines) said += l.text.find("The game cannot go on") != std::string::npos;
    EXPECT_EQ(said, 1);
}

TEST_F(GameManagerTest, AFailedLoadLeavesTheSceneAndAllowsTheNextLoad) {
    GameManager* gm = make();
    // Three ways to fail: a room this pack does not have, a name that gives no bundle name, and
    // "Credit". The loading flag has to drop after each, or the next request would wait for a load
    // that never ends.
    for (const char* bad : {"03_01_nowhere", "x", "Credit"}) {
        gm->Load(bad);
        t.frames(3);
        EXPECT_FALSE(gm->isSceneLoading) << bad;
        EXPECT_TRUE(t.world.activeScene().name.empty()) << bad;
        EXPECT_TRUE(t.world.runFailure().empty()) << bad;
    }
    gm->Load("menu");
    t.frames(3);
    EXPECT_EQ(t.world.activeScene().name, "menu");
}

TEST_F(GameManagerTest, InitializePreloadsOnceAndStartLoadsTheSplash) {
    // Start-up as it happens: the bundle initialiser's GameManager loads the splash.
    eng::Assets::instance().loadScene("_bundleInitializator");
    t.frames(1);
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->gameObject()->name(), "_GameManager");
    t.frames(8);
    EXPECT_EQ(t.world.activeScene().name, "splash");
    EXPECT_TRUE(gm->gameObject()->persistent());
    ASSERT_NE(gm->cursorContainer, nullptr);
    EXPECT_EQ(gm->cursorContainer->container.size(), 1u);
    EXPECT_NE(gm->booksOther, nullptr);
    EXPECT_NE(gm->booksEnglish, nullptr);
    EXPECT_NE(gm->booksFrench, nullptr);

    auto before = gm->cursorContainer;
    // The second call must keep the cursor container it already has, and no routine may be left
    // running three frames later.
    gm->Initialize();  // as the splash and the cursor hub call it again
    t.frames(3);
    EXPECT_EQ(gm->cursorContainer, before);
    EXPECT_EQ(t.world.routines().count(), 0u);
    // A second GameManager brought by a scene removes itself.
    auto* dup = t.world.createObject("GameManager")->addComponent<GameManager>();
    // The reference turns false when its object is destroyed, so it can be tested after the frame,
    // where the plain pointer could not.
    eng::Ref<GameManager> rdup(dup);
    t.frames(1);
    EXPECT_FALSE(rdup);
    EXPECT_EQ(GameManager::Instance(), gm);
}

TEST_F(GameManagerTest, SignInOnlyWhenLoggedInIsOneAndStoredAchievementsGoOutAgain) {
    // -1 stands for a preference that was never set, 0 for one set by logging out. The manager is
    // destroyed after each pass because a second one beside it would remove itself.
    for (int stored : {-1, 0}) {
        if (stored >= 0) prefs.setInt("LoggedIn", stored);
        auto* gm = make();
        t.frames(2);
        EXPECT_EQ(service.signInCount(), 0) << "LoggedIn " << stored;
        eng::destroy(gm->gameObject());
        t.frames(1);
    }
    prefs.setInt("LoggedIn", 1);
    // Achievements are stored under their name with the service's identifier as value. Signing in
    // reports the stored identifier at 100 percent and passes over the empty one, so one entry of
    // progress is expected.
    prefs.setString("Reader", "ACH_PLACEHOLDER_14");
    prefs.setString("Family", "");
    make();
    t.frames(3);
    EXPECT_EQ(service.signInCount(), 1);
    EXPECT_TRUE(GameManager::IsLoggedIn());
    EXPECT_DOUBLE_EQ(service.progress("ACH_PLACEHOLDER_14"), 100.0);
    EXPECT_EQ(service.allProgress().size(), 1u) << "an empty stored identifier is not reported";

    GameManager::ShowAchievementsUI();
    EXPECT_EQ(service.achievementsScreenRequests(), 1);
    GameManager::LogOut();
    EXPECT_FALSE(GameManager::IsLoggedIn());
    EXPECT_EQ(prefs.getInt("LoggedIn", -1), 0);
}

TEST_F(GameManagerTest, TheFirstSceneGoesOnOnceTheExpansionFileIsThere) {
    eng::Assets::instance().loadScene("first");
    t.frames(3);
    EXPECT_TRUE(t.log.contains("dobrze"));
    EXPECT_EQ(t.world.activeScene().name, "_bundleInitializator");
}

TEST_F(GameManagerTest, AFirstSceneThatCannotGoOnEndsTheRunAndSaysSoOnce) {
    ASSERT_EQ(t.load(R"({"objects": [{"name": "loader", "components": [
        {"type": "AndroidSplitLoadFirstScene", "nextScene": "_noSuchScene"}]}]})"),
              0);
    t.frames(60);  // the first scene asks again every frame
    EXPECT_TRUE(t.world.quitRequested());
    EXPECT_NE(t.world.runFailure().find("\"_noSuchScene\" cannot be loaded"), std::string::npos) << t.world.runFailure();
    auto said = [&](const char* text) {
        int n = 0;
        for (auto& l : t.log.lines) n += l.text.find(text) != std::string::npos;
        return n;
    };
    EXPECT_EQ(said("is not in the built-in scene list"), 1);
    EXPECT_EQ(said("The game cannot go on"), 1);
    eng::destroy(t.find("loader"));  // it asks once more in this frame
    t.frames(3);
    // The 60 frames ask 60 times and the frame of the destruction once more, 61 in all. The first
    // was logged in full, and the other 60 appear as one summary after the asking has stopped.
    EXPECT_EQ(said("is not in the built-in scene list [repeated 60 more times over 60 frames]"), 1);
}

TEST_F(GameManagerTest, TheReloadSceneClearsFogsAndSparesTheServices) {
    // All five objects outlive scene loads, so the reload scene itself has to remove the unwanted
    // ones. Two have "fog" in their names, one at the start and one at the end, and both must go.
    for (const char* n : {"fog_left", "Main Camera", "InputManager", "bigfog", "LevelHelper"}) {
        auto* go = t.world.createObject(n);
        eng::dontDestroyOnLoad(go);
    }
    auto* gm = make();
    (void)gm;
    t.world.createObject("reload")->addComponent<ReloadGame>();
    t.frames(1);
    EXPECT_EQ(eng::find("fog_left"), nullptr);
    EXPECT_EQ(eng::find("bigfog"), nullptr);
    EXPECT_NE(eng::find("Main Camera"), nullptr);
    EXPECT_NE(eng::find("InputManager"), nullptr);
    EXPECT_NE(eng::find("LevelHelper"), nullptr) << "the title menu removes the game's own objects";
    t.runFor(1.1f);
    EXPECT_TRUE(t.log.contains("RELOAD::LOADING MENU_STAGE2"));
    t.frames(3);
    EXPECT_EQ(t.world.activeScene().name, "menu");
}

}  // namespace
