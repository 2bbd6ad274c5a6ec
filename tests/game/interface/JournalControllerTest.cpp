// The journal's model: steps per zone rebuilt from the solved enigmas in
// solving order, the step rules, unread marks, the reaction to a newly solved
// enigma, and the checks on "Data/enigmas" (a document that is not JSON, bad
// entries).
#include <gtest/gtest.h>

#include "game/interface/JournalController.h"
#include "tests/game/interface/BoxTestSupport.h"

namespace {

using Steps = JournalController::Steps;
// A Steps list has one optional string per step: slot i holds step i + 1, and null there means the
// step is not revealed. The short name keeps the expected lists below readable.
const std::nullopt_t null = std::nullopt;

// Two threads of zone 01 and one of zone 02; "a" and "b" both reveal step 3
// of "order", only while step 2 is not revealed.
const char* kDoc = R"({
  "four":  [{"zone": "01", "enigma": "t", "step": 4, "main": true, "maxStep": 4}],
  "one":   [{"zone": "01", "enigma": "t", "step": 1, "main": true, "maxStep": 9}],
  "two":   [{"zone": "01", "enigma": "t", "step": 2, "main": true, "maxStep": 9}],
  "s2":    [{"zone": "01", "enigma": "order", "step": 2, "maxStep": 3}],
  "s3":    [{"zone": "01", "enigma": "order", "step": 3, "maxStep": 3, "ifPreviousAbsent": true}],
  "five":  [{"zone": "01", "enigma": "f", "step": 5, "main": true, "maxStep": 5, "forceTwoPrevious": true}],
  "twoF":  [{"zone": "01", "enigma": "g", "step": 2, "main": true, "maxStep": 2, "forceTwoPrevious": true,
             "forcePrevious": true}],
  "dup":   [{"zone": "01", "enigma": "t", "step": 1, "main": false, "maxStep": 1},
            {"zone": "02", "enigma": "t", "step": 1, "main": true, "maxStep": 1}]
})";

// The loaded document, the last updated zone and thread and EMPTY are static, so they outlive a
// world. They are reset on both sides of a test, and kDoc is loaded after the reset so that the
// reset cannot wipe it.
struct JournalModelTest : boxtest::BoxWorld {
    void SetUp() override {
        BoxWorld::SetUp();
        JournalController::ResetStatics();
        JournalController::Load(kDoc);
    }
    void TearDown() override {
        JournalController::ResetStatics();
        BoxWorld::TearDown();
    }
    // Runs one frame so that the new component has started before it is used. A test that solves
    // first sees the steps built at start; one that solves afterwards sees the reaction to the
    // event.
    JournalController* panel() {
        auto* j = t.world.createObject("Journal")->addComponent<JournalController>();
        t.frames(1);
        return j;
    }
    // Keys combine zone and kind, as in "01_main" or "01_secondary". Returns null for an unknown
    // zone as well as an unknown thread, so tests can check for absence. The pointer leads into
    // the panel's own data, so it is fetched again after each change.
    static const Steps* steps(JournalController* j, const std::string& zone, const std::string& name) {
        auto* threads = j->zoneProgress.find(zone);
        return threads ? threads->find(name) : nullptr;
    }
};

TEST_F(JournalModelTest, ANewThreadAtStepFourIsPaddedAndCountsCompleteAtItsMaxStep) {
    solve("four");
    JournalController* j = panel();
    ASSERT_NE(steps(j, "01_main", "t"), nullptr);
    // Step 4 is the first one solved in this thread, so three null slots are put before it. Only
    // one step is known, yet the list is as long as the maxStep of 4.
    EXPECT_EQ(*steps(j, "01_main", "t"), (Steps{null, null, null, "4"}));
    EXPECT_EQ(*j->zoneMaxSteps.find("01_main")->find("t"), 4);
    EXPECT_FALSE(JournalController::EMPTY);

    // Later entries of the same thread keep the first maxStep and fill in.
    solve("one");
    // "one" lands in slot 0 of the existing list. Its maxStep of 9 is ignored because "four"
    // already set 4.
    EXPECT_EQ(*steps(j, "01_main", "t"), (Steps{"1", null, null, "4"}));
    EXPECT_EQ(*j->zoneMaxSteps.find("01_main")->find("t"), 4);
}

TEST_F(JournalModelTest, IfPreviousAbsentDependsOnTheSolvingOrder) {
    struct Case {
        std::vector<std::string> order;
        Steps expected;
    } cases[] = {
        {{"s2", "s3"}, {null, "2", null}},
        {{"s3", "s2"}, {null, "2", "3"}},
    };
    JournalController* j = panel();
    for (const Case& c : cases) {
        // Each call must start from nothing. If the "2" of the first case were still there, "s3"
        // would find its previous step revealed in the second case and stay null.
        j->InitProgress(c.order);
        ASSERT_NE(steps(j, "01_secondary", "order"), nullptr);
        // With "s2" first, "s3" is held back but its slot is still added, which gives a list of
        // three. With "s3" first, step 2 is absent, so step 3 is revealed, and the later "s2" only
        // fills slot 1. The first id is printed to tell the cases apart.
        EXPECT_EQ(*steps(j, "01_secondary", "order"), c.expected) << c.order.front();
    }
}

TEST_F(JournalModelTest, ForcedStepsFillTheStepsBefore) {
    JournalController* j = panel();
    j->InitProgress({"five", "twoF"});
    // Step 5 with forceTwoPrevious also reveals steps 3 and 4, and no more: steps 1 and 2 are only
    // padding.
    EXPECT_EQ(*steps(j, "01_main", "f"), (Steps{null, null, "3", "4", "5"}));
    // At step 2 the two-step rule does not apply; the one-step rule does.
    EXPECT_EQ(*steps(j, "01_main", "g"), (Steps{"1", "2"}));
}

TEST_F(JournalModelTest, MainSecondaryAndZonesFormSeparateThreadsInFirstInsertionOrder) {
    JournalController* j = panel();
    j->InitProgress({"two", "dup", "five"});
    EXPECT_EQ(*steps(j, "01_main", "t"), (Steps{null, "2"}));
    // "dup" has step 1 for a secondary thread also named "t". It must not fill the empty first
    // slot of the main "t", which is why that one still reads null, "2".
    EXPECT_EQ(*steps(j, "01_secondary", "t"), (Steps{"1"}));
    EXPECT_EQ(*steps(j, "02_main", "t"), (Steps{"1"}));
    const auto& threads = j->zoneProgress.find("01_main")->items;
    ASSERT_EQ(threads.size(), 2u);
    // "t" comes from "two" and "f" from "five". A container sorted by name would put "f" first and
    // fail here.
    EXPECT_EQ(threads[0].first, "t");
    EXPECT_EQ(threads[1].first, "f");
    EXPECT_FALSE(j->ZoneEmpty("02_main"));
    // A zone that has only a main thread is empty under its secondary key, and a zone that was
    // never filled counts as empty too.
    EXPECT_TRUE(j->ZoneEmpty("02_secondary"));
    EXPECT_TRUE(j->ZoneEmpty("03_main"));
}

TEST_F(JournalModelTest, UnreadMarksAreSetUntilEveryRevealedStepIsRead) {
    solve("four");
    solve("s2");
    JournalController* j = panel();
    EXPECT_TRUE(j->EnigmasUnread("01_main"));
    EXPECT_TRUE(j->EnigmasUnread("01_secondary"));
    EXPECT_FALSE(j->EnigmasUnread("05_main"));
    GameDataManager* gdm = level->GameDataManager();
    // The key is built from the thread name and step number. One read is enough for "t": steps 1
    // to 3 are padding, and steps that are not revealed do not keep a zone unread.
    gdm->JournalEntryRead("journal_t_step4");
    EXPECT_FALSE(j->EnigmasUnread("01_main"));
    EXPECT_TRUE(j->EnigmasUnread("01_secondary"));
    EXPECT_TRUE(gdm->journalChanged);
    gdm->JournalEntryRead("journal_order_step2");
    EXPECT_FALSE(j->EnigmasUnread("01_secondary"));
}

TEST_F(JournalModelTest, ANewlySolvedJournalEnigmaRebuildsAndRemembersItsZoneAndThread) {
    JournalController* j = panel();
    EXPECT_TRUE(JournalController::EMPTY);
    // Not in the resource: nothing changes.
    solve("01_01_hall_E77");
    EXPECT_TRUE(j->zoneProgress.empty());
    // The value is optional, so false means that no zone is set. It does not mean zone index 0,
    // which is a valid value.
    EXPECT_FALSE(JournalController::lastUpdatedZone);
    EXPECT_TRUE(JournalController::EMPTY);

    solve("dup");
    // "dup" has entries for zones 01 and 02. The last entry wins, and the index counts from zero,
    // so "02" gives 1.
    EXPECT_EQ(JournalController::lastUpdatedZone, 1);
    EXPECT_EQ(JournalController::lastAddedEnigma, "t");
    EXPECT_EQ(*steps(j, "02_main", "t"), (Steps{"1"}));
    EXPECT_FALSE(JournalController::EMPTY);
    EXPECT_TRUE(JournalController::IsJournalEnigma("dup"));
    EXPECT_FALSE(JournalController::IsJournalEnigma("01_01_hall_E77"));

    // A destroyed panel stops listening.
    t.world.destroy(j->gameObject());
    // The frame lets the destruction finish before the next solve. There is no expectation after
    // it: the test passes if the event does not reach the destroyed panel.
    t.frames(1);
    solve("four");
}

TEST(JournalResourceTest, ADocumentThatIsNotJsonReadsAsEmptyWithALog) {
    eng::test::LogCapture log;
    JournalController::ResetStatics();
    JournalController::Load("{ \"a\": [ ");
    EXPECT_TRUE(log.contains("is not a JSON object"));
    // Even after a failed parse the data stays a JSON object, so lookups by id still work and
    // simply find nothing.
    EXPECT_TRUE(JournalController::EnigmaData().is_object());
    EXPECT_FALSE(JournalController::IsJournalEnigma("a"));
    JournalController::ResetStatics();
}

TEST_F(JournalModelTest, BadEntriesAreLeftOutWithALogAndTheGoodOnesKept) {
    // The capture starts after SetUp has loaded kDoc, so the count below covers this document
    // alone.
    eng::test::LogCapture log;
    JournalController::Load(R"({"x": [
        {"zone": "01", "enigma": "bad", "step": 0, "maxStep": 2},
        {"zone": "1", "enigma": "bad", "step": 1, "maxStep": 2},
        {"zone": "00", "enigma": "bad", "step": 1, "maxStep": 2},
        {"zone": "ab", "enigma": "bad", "step": 1, "maxStep": 2},
        {"zone": "01", "enigma": "bad", "step": 100000000, "maxStep": 2},
        {"zone": "01", "enigma": "bad", "step": "2", "maxStep": 2},
        {"zone": "01", "step": 1, "maxStep": 2},
        "text",
        {"zone": "01", "enigma": "good", "step": 2, "maxStep": 2}
    ], "y": {"zone": "01"}})");
    // Eight of the nine entries of "x" are bad, one error each, and "y" adds the ninth because its
    // value is an object instead of a list.
    EXPECT_EQ(log.count(eng::LogLevel::Error), 9);
    solve("x");
    solve("y");
    JournalController* j = panel();
    // Solving "y" adds no zone. The good entry has no "main" field and so goes to the secondary
    // thread, which leaves "01_secondary" as the single key.
    ASSERT_EQ(j->zoneProgress.size(), 1u);
    EXPECT_EQ(steps(j, "01_secondary", "bad"), nullptr);
    EXPECT_EQ(*steps(j, "01_secondary", "good"), (Steps{null, "2"}));
}

TEST(JournalResourceTest, TheDemoThreadsHaveTheirTextsInBothLanguages) {
    std::string err;
    ASSERT_TRUE(eng::Assets::instance().openPack(boxtest::kDemo, err)) << err;
    JournalController::ResetStatics();
    const char* ids[] = {"00_01_depart_E01", "01_01_hall_E01", "01_09_remise_E01-S-", "01_09_remise_E02"};
    // Nothing is loaded by hand after the reset, so the lookup has to get the document from the
    // open pack itself.
    for (const char* id : ids) EXPECT_TRUE(JournalController::IsJournalEnigma(id)) << id;
    for (const char* lang : {"English", "French"}) {
        Localization::reset();
        Localization::setLanguage(lang);
        for (const char* key : {"journal_manor-title", "journal_manor_step1", "journal_manor_step3",
                                "journal_manor_step4", "journal_shrine-title", "journal_shrine_step2",
                                "tuto_journal1"})
            EXPECT_NE(Velmor::TextUtils::GetLocalization(key), key) << lang << " " << key;
    }
    // The language, the journal data and the open pack are shared by the whole process, so they
    // are put back for the tests that follow.
    Localization::reset();
    JournalController::ResetStatics();
    eng::Assets::instance().close();
}

}  // namespace
