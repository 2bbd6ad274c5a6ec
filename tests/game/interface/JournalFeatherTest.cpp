// The new-entry feather: hidden until a journal enigma is newly solved, the
// journal tutorial once per saved game, three blinks of half-second fades.
#include <gtest/gtest.h>

#include "game/core/GameManager.h"
#include "game/interface/DisplayTutoBox.h"
#include "game/interface/JournalController.h"
#include "game/interface/JournalFeather.h"
#include "tests/game/interface/BoxTestSupport.h"

namespace {

struct JournalFeatherTest : boxtest::BoxWorld {
    void SetUp() override {
        BoxWorld::SetUp();
        JournalController::ResetStatics();
        // The tutorial box and its prefab are set up before the feather, which shows the tutorial
        // through them when the first journal enigma is solved.
        tuto = canvas->gameObject()->addComponent<DisplayTutoBox>();
        tuto->tutoBox = GameManager::LoadCustomFile<eng::PrefabAsset>("common", "Assets/Prefabs/TutoBox.prefab");
        eng::GameObject* go = t.world.createObjectForBuild("feather", canvas->transform());
        go->addComponent<eng::RectTransform>();
        go->transform()->setLocalPosition({500, 300, 0});
        img = go->addComponent<eng::Image>();
        eng::GameObject* marker = t.world.createObjectForBuild("positionTuto", go->transform());
        marker->transform()->setLocalPosition({-40, 0, 0});
        // The feather is added after its image and its "positionTuto" child, and finishBuild comes
        // last, so the object is complete when the component starts.
        feather = go->addComponent<JournalFeather>();
        t.world.finishBuild(go);
        t.frames(1);
    }
    void TearDown() override {
        JournalController::ResetStatics();
        BoxWorld::TearDown();
    }
    // Counts the entries instead of looking for one, so that a tutorial recorded twice would show
    // as 2.
    int timesRecorded(const std::string& name) const {
        const auto& seen = level->GameDataManager()->CutScenes();
        return int(std::count(seen.begin(), seen.end(), name));
    }
    DisplayTutoBox* tuto = nullptr;
    eng::Image* img = nullptr;
    JournalFeather* feather = nullptr;
};

TEST_F(JournalFeatherTest, AnEnigmaWithoutJournalDataLeavesTheFeatherHidden) {
    EXPECT_FALSE(feather->gameObject()->activeSelf());
    // This id has no journal entry, so solving it must neither show the feather nor use up the
    // one-time tutorial.
    solve("01_05_cage-escalier_E01");
    t.frames(2);
    EXPECT_FALSE(feather->gameObject()->activeSelf());
    EXPECT_FALSE(tuto->BoxOn());
    EXPECT_EQ(timesRecorded("cutsceneTutoJournal"), 0);
}

TEST_F(JournalFeatherTest, TheFirstJournalStepShowsTheTutorialOnceAndEveryStepBlinksThreeTimes) {
    solve("00_01_depart_E01");
    ASSERT_TRUE(feather->gameObject()->activeSelf());
    ASSERT_TRUE(tuto->BoxOn());
    EXPECT_EQ(tuto->currentTutoBox, "cutsceneTutoJournal");
    EXPECT_FALSE(tuto->clickToClose);
    // The marker is a child of the feather, so its x is 500 - 40 = 460.
    EXPECT_FLOAT_EQ(feather->positionTuto.x, 460);
    EXPECT_FLOAT_EQ(feather->positionTuto.y, 3000);
    EXPECT_EQ(timesRecorded("cutsceneTutoJournal"), 1);
    EXPECT_NE(textOf(tuto).find("feather"), std::string::npos);

    // Half a second up from transparent, half a second down to dim.
    t.runFor(0.25f);
    // Halfway through the first half-second fade. The tolerance allows for time moving in whole
    // frames.
    EXPECT_NEAR(img->color().a, 0.5f, 0.06f);
    t.runFor(0.26f);
    EXPECT_GT(img->color().a, 0.9f);
    t.runFor(0.5f);
    // About 1.01 s in, one blink is over. It ends at 0.3 and not at 0, so the feather stays
    // faintly visible between blinks.
    EXPECT_NEAR(img->color().a, 0.3f, 0.06f);
    t.runFor(2.2f);
    // About 3.21 s in. Three blinks of two half-second fades end near 3 s, so the last one goes
    // down to nothing instead of to 0.3.
    EXPECT_LT(img->color().a, 0.1f);
    t.runFor(0.3f);
    EXPECT_FLOAT_EQ(img->color().a, 0);
    t.runFor(1);
    // One more second shows that no fourth blink starts. The object stays active, and only its
    // alpha hides it.
    EXPECT_FLOAT_EQ(img->color().a, 0);
    EXPECT_TRUE(feather->gameObject()->activeSelf());

    // A later step: the blink only.
    tuto->CloseTuto("cutsceneTutoJournal");
    // The frame lets the closed box go before the next solve, so BoxOn below can only be true if
    // the tutorial was shown again.
    t.frames(1);
    solve("01_01_hall_E01");
    EXPECT_FALSE(tuto->BoxOn());
    EXPECT_EQ(timesRecorded("cutsceneTutoJournal"), 1);
    t.runFor(0.5f);
    // The alpha had settled at 0, so a high value half a second later proves that the blink
    // started afresh.
    EXPECT_GT(img->color().a, 0.9f);
}

TEST_F(JournalFeatherTest, WithoutALevelHelperTheFeatherLogsAndNeverReacts) {
    eng::test::LogCapture log;
    eng::GameObject* helper = t.find("LevelHelper");
    // Renaming the helper makes a lookup by name fail for the feather created next. The room's own
    // feather started in SetUp, while the helper still had its name.
    helper->setName("Elsewhere");
    auto* lone = t.world.createObject("lone")->addComponent<JournalFeather>();
    t.frames(1);
    EXPECT_TRUE(log.contains("No level helper in the current scene"));
    // Unlike the fixture's feather, which hides itself at start, this one stays active because it
    // found no helper.
    EXPECT_TRUE(lone->gameObject()->activeSelf());
    solve("00_01_depart_E01");
    EXPECT_EQ(timesRecorded("cutsceneTutoJournal"), 1);  // the room's own feather only
    helper->setName("LevelHelper");
}

}  // namespace
