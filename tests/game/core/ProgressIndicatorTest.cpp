/*
 * Checks how visited rooms and solved milestone enigmas become one completion percentage, and how
 * a text on screen follows it. The ProgressTest cases write a small asset pack holding a milestone
 * list, open it through the shared eng::Assets instance, and then feed rooms and solved enigmas to
 * a GameDataManager. MilestoneEnigmas keeps the list it has read, so it must be reset before
 * another list can be seen. A separate test at the end covers a sigil that writes a preference
 * when its collider is switched off.
 */
#include "game/core/ProgressIndicator.h"

#include <gtest/gtest.h>

#include "engine/physics/PhysicsSystem.h"
#include "engine/assets/Assets.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/MilestoneEnigmas.h"
#include "tests/game/core/SaveDataFolder.h"
#include "tests/support/LocalServices.h"
#include "tests/support/TempFolder.h"

namespace {

using Velmor::MilestoneEnigmas;

// A pack whose only content is the milestone list.
struct ProgressTest : SaveDataFolder {
    // The list is static state, so it is reset at both ends of a test; otherwise rows read by one
    // test would answer for the next.
    void SetUp() override {
        SaveDataFolder::SetUp();
        MilestoneEnigmas::Reset();
    }
    void TearDown() override {
        MilestoneEnigmas::Reset();
        // The pack is closed here because its folder belongs to the fixture and goes away when the
        // fixture is destroyed, after TearDown().
        eng::Assets::instance().close();
        SaveDataFolder::TearDown();
    }
    // A null `steps` leaves the list file out while the pack itself still opens, which gives the
    // case of a missing resource.
    void openWith(const std::string* steps) {
        pack.write("bundles/Android", R"({"bundles": []})");
        if (steps) pack.write("resources/Data/StepsEnigmas.json", *steps);
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(pack.path(), err)) << err;
    }
    // `n` plain rows "E0" ... and the given extra ones.
    void openWithRows(int n, const std::string& extra = "") {
        std::string rows;
        // For n = 2 this gives {"id": "E0"}, {"id": "E1"}. The separator goes before each row but
        // the first, so `extra` has to bring its own leading comma.
        for (int i = 0; i < n; ++i) rows += (i ? ", " : "") + std::string(R"({"id": "E)") + std::to_string(i) + "\"}";
        const std::string text = R"({"enigmas": [)" + rows + extra + "]}";
        openWith(&text);
    }
    // Replaces the previous manager, so a reference returned by an earlier call is no longer
    // valid.
    GameDataManager& newGame() {
        gdm = std::make_unique<GameDataManager>(GameDataManager::kSaveFileName, true);
        gdm->LoadGame();
        return *gdm;
    }
    void visit(int rooms) {
        // Writes to the room list directly, and numbering restarts at room0, so a second call on
        // the same game would add the same names again.
        for (int i = 0; i < rooms; ++i) gdm->rooms.push_back("room" + std::to_string(i));
    }
    // The range is half open: solve(0, 5) solves E0 to E4.
    void solve(int from, int to) {
        for (int i = from; i < to; ++i) gdm->UpdateEnigma("E" + std::to_string(i));
    }

    eng::test::TempFolder pack;
    std::unique_ptr<GameDataManager> gdm;
};

TEST_F(ProgressTest, ThePercentageIsHalfRoomsHalfMilestonesRoundedToEven) {
    openWithRows(25);
    // Rooms give 50 * rooms / 114 and milestones 50 * solved / 20, as 25 rows count as 20: the row
    // count less 5. So 57 rooms and 5 solved give 25 + 12.5 = 37.5, rounded to 38, while 15 solved
    // give 62.5, rounded to 62, the even neighbour each time. Each half stops at 50, as 200 rooms
    // or 25 solved show.
    struct Case {
        int rooms, solved, percent;
    } cases[] = {{0, 0, 0}, {57, 5, 38}, {57, 15, 62}, {200, 0, 50}, {114, 20, 100}, {114, 25, 100}, {1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rooms << " rooms, " << c.solved << " milestones");
        newGame();
        visit(c.rooms);
        solve(0, c.solved);
        EXPECT_EQ(ProgressIndicator::Progress(*gdm), c.percent);
    }
    EXPECT_EQ(ProgressIndicator::TotalRooms(), 114);
    EXPECT_EQ(ProgressIndicator::TotalCodexEntries(), 102);
}

TEST_F(ProgressTest, AlternativesCountOnceAndAnEmptyExclusionNeverCounts) {
    openWithRows(6, R"(, {"id": "A", "idToExclude": "B"}, {"id": "B", "idToExclude": "A"},
        {"id": "C", "idToExclude": ""}, {"id": "A", "idToExclude": ""}, {"nope": 1}, 7, {"id": 3})");
    auto& rows = *MilestoneEnigmas::EnsureInstance().Rows();
    // Six plain rows plus A, B, C and the second A make ten. The object without an id, the bare
    // number and the numeric id are dropped without spoiling the rest of the list.
    ASSERT_EQ(rows.size(), 10u) << "elements without a text id are skipped";
    // A missing key and an empty text are kept apart: the first excludes nothing, while a row with
    // the second is never counted by RatioDone().
    EXPECT_FALSE(rows[0].enigmaToExclude);
    EXPECT_EQ(rows[8].enigmaToExclude, "");

    auto& g = newGame();
    g.UpdateEnigma("A");
    g.UpdateEnigma("B");
    // Ten rows less 5 give the divisor 5. A and B exclude each other, so solving both adds one,
    // not two.
    EXPECT_FLOAT_EQ(MilestoneEnigmas::RatioDone(g), 1.0f / 5) << "A counts, B does not";
    g.UpdateEnigma("C");
    EXPECT_FLOAT_EQ(MilestoneEnigmas::RatioDone(g), 1.0f / 5);
    solve(0, 6);
    // The six plain rows and the A/B pair make 7 over 5, or 1.4. The cap is applied in Progress(),
    // which with no rooms visited stops at 50.
    EXPECT_FLOAT_EQ(MilestoneEnigmas::RatioDone(g), 7.0f / 5) << "the ratio itself is not capped";
    EXPECT_EQ(ProgressIndicator::Progress(g), 50);
}

TEST_F(ProgressTest, AMilestoneIsTheFirstRowOfItsIdUnlessItsAlternativeIsSolved) {
    openWithRows(6, R"(, {"id": "A", "idToExclude": "B"}, {"id": "B", "idToExclude": "A"},
        {"id": "C", "idToExclude": ""}, {"id": "C", "idToExclude": "E0"})");
    eng::test::TestWorld t;
    // IsMilestone() takes no game data as an argument, yet its answer depends on what is solved,
    // so this test needs a running GameSingleton and solves enigmas on that game's manager.
    auto* gs = t.world.createObject("LevelHelper")->addComponent<GameSingleton>();
    gs->LoadGame(GameDataManager::kSaveFileName, true);
    GameDataManager& g = *gs->GameDataManager();
    EXPECT_TRUE(MilestoneEnigmas::IsMilestone("E3"));
    EXPECT_FALSE(MilestoneEnigmas::IsMilestone("X"));
    EXPECT_FALSE(MilestoneEnigmas::IsMilestone("e3")) << "ids match exactly";
    EXPECT_TRUE(MilestoneEnigmas::IsMilestone("A"));
    g.UpdateEnigma("A");
    EXPECT_FALSE(MilestoneEnigmas::IsMilestone("B"));
    g.UpdateEnigma("E0");
    // The second row of C would be ruled out by the solved E0. The first row decides, and here its
    // empty exclusion rules nothing out, unlike in RatioDone(), where such a row does not count.
    EXPECT_TRUE(MilestoneEnigmas::IsMilestone("C")) << "the first row of C, which excludes nothing";
}

TEST_F(ProgressTest, AListThatCannotBeReadLeavesNoMilestonesAndIsNotReadAgain) {
    struct Case {
        const char* text;  // null: no resource
        const char* log;
    } cases[] = {{nullptr, "fichier non existant"}, {R"({"steps": []})", "There is no enigmas node in this file!"},
                 {"not json", "There is no enigmas node in this file!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        // A new capture for each case, so a line logged by an earlier case cannot satisfy the
        // check below.
        eng::test::LogCapture log;
        std::string text = c.text ? c.text : "";
        openWith(c.text ? &text : nullptr);
        newGame().UpdateEnigma("E0");
        EXPECT_FALSE(MilestoneEnigmas::IsMilestone("E0"));
        EXPECT_EQ(MilestoneEnigmas::RatioDone(*gdm), 0);
        EXPECT_TRUE(log.contains(c.log));
        // Fixed on disk later in the run: still nothing, as the list is read once.
        pack.write("resources/Data/StepsEnigmas.json", R"({"enigmas": [{"id": "E0"}]})");
        EXPECT_FALSE(MilestoneEnigmas::IsMilestone("E0"));
        // Only this reset lets the next case read a list again; closing the pack and deleting the
        // file then remove what this case left behind.
        MilestoneEnigmas::Reset();
        eng::Assets::instance().close();
        std::filesystem::remove(pack / "resources/Data/StepsEnigmas.json");
    }
}

// The indicator shows the value at its start and after each newly solved
// enigma; a visited room alone waits for the next of those.
TEST_F(ProgressTest, TheIndicatorShowsThePercentageAtStartAndAfterEachSolvedEnigma) {
    openWithRows(25);
    eng::test::TestWorld t;
    auto* gs = t.world.createObject("LevelHelper")->addComponent<GameSingleton>();
    gs->LoadGame(GameDataManager::kSaveFileName, true);
    GameDataManager& g = *gs->GameDataManager();
    // 57 of 114 rooms is exactly half of the room share, hence the 25% below with nothing solved.
    for (int i = 0; i < 57; ++i) g.rooms.push_back("r" + std::to_string(i));
    ASSERT_EQ(t.load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "progress", "components": [{"type": "Text"}, {"type": "ProgressIndicator"}]}]}]})"),
              0);
    t.frames(1);
    auto* text = t.find("progress")->getComponent<eng::Text>();
    EXPECT_EQ(text->text(), "25%");
    // No frame runs between these calls and the check, so the text has to change within
    // UpdateEnigma() itself.
    for (int i = 0; i < 5; ++i) g.UpdateEnigma("E" + std::to_string(i));
    EXPECT_EQ(text->text(), "38%");
    g.rooms.push_back("one more");
    EXPECT_EQ(text->text(), "38%");
    g.UpdateEnigma("not a milestone");
    EXPECT_EQ(text->text(), "38%") << "58 rooms: 25.4 + 12.5 rounds to 38 still";

    // Destroyed: it no longer listens.
    eng::destroy(t.find("progress"));
    t.frames(1);
    // The manager outlives the indicator, so a listener left behind would be called on a destroyed
    // component by the next solved enigma.
    EXPECT_EQ(g.OnEnigmaUpdated.count(), 0u);
    g.UpdateEnigma("E9");

    // Outside a running game there is nothing to show and nothing to leave.
    eng::destroy(gs->gameObject());
    t.frames(1);
    eng::test::LogCapture log;
    ASSERT_EQ(t.load(R"({"objects": [{"name": "alone", "components": [{"type": "Text"}, {"type": "ProgressIndicator"}]}]})"), 0);
    t.frames(1);
    EXPECT_EQ(t.find("alone")->getComponent<eng::Text>()->text(), "");
    eng::destroy(t.find("alone"));
    t.frames(1);
    EXPECT_TRUE(log.contains("/////NullReferenceException found, seems harmless"));
}

TEST(RedSigil, UnlocksCatacombsForAsLongAsItsColliderIsOff) {
    eng::test::TestWorld t;
    eng::PhysicsSystem physics{t.world};
    eng::test::LocalServices services{t.world};
    ASSERT_EQ(t.load(R"({"objects": [{"name": "sigil", "components": [
        {"type": "BoxCollider2D", "size": [1, 1]}, {"type": "RedSigil"}]}]})"),
              0);
    // The key must still be absent after some frames with the collider on; otherwise the value
    // read below could have been written at the start.
    t.frames(3);
    EXPECT_FALSE(services.prefs.hasKey("Catacombs"));
    t.find("sigil")->getComponent<eng::BoxCollider2D>()->setEnabled(false);
    t.frames(1);
    EXPECT_EQ(services.prefs.getString("Catacombs"), "PLACEHOLDER_ACH_04");
    EXPECT_TRUE(t.log.contains("Catacombs"));
}

}  // namespace
