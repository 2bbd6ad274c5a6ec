// The journal screen, from its template "Assets/Prefabs/Journal/JournalPanel.prefab"
// in bundle "common": the zone chosen on opening, tabs (main numbered I, II,
// then secondary 1, 2, 100 units further), step texts in the unread look the
// first time and the read look after, empty zones refused, the default
// selection 0.1 s after a zone change. Draws the open journal to
// journal-shots/ in the build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/RenderSystem.h"
#include "engine/render/SortingLayers.h"
#include "engine/ui/Font.h"
#include "game/core/GameManager.h"
#include "game/interface/JournalController.h"
#include "game/interface/JournalTabs.h"
#include "tests/game/interface/BoxTestSupport.h"

namespace {

struct JournalScreenTest : boxtest::BoxWorld {
    void SetUp() override {
        BoxWorld::SetUp();
        JournalController::ResetStatics();
    }
    void TearDown() override {
        JournalController::ResetStatics();
        BoxWorld::TearDown();
    }
    JournalController* panel() {
        auto prefab = GameManager::LoadCustomFile<eng::PrefabAsset>("common", "Assets/Prefabs/Journal/JournalPanel.prefab");
        EXPECT_NE(prefab, nullptr);
        eng::GameObject* go = eng::instantiate(*prefab, canvas->transform());
        t.frames(1);
        return go->getComponent<JournalController>();
    }
    static std::vector<JournalTab*> tabs(JournalController* j) {
        std::vector<JournalTab*> out;
        for (eng::Transform* c : j->tabsZone->transform()->children())
            if (!c->gameObject()->destroying())
                if (auto* tab = c->gameObject()->getComponent<JournalTab>()) out.push_back(tab);
        return out;
    }
    static std::vector<eng::Text*> stepTexts(JournalController* j) {
        std::vector<eng::Text*> out;
        for (eng::Transform* c : j->textZone->transform()->children())
            if (!c->gameObject()->destroying() && c->gameObject()->name() == "Enigma Step")
                out.push_back(c->gameObject()->getComponent<eng::Text>());
        return out;
    }
};

TEST_F(JournalScreenTest, OpeningShowsTheChaptersThreadsWithUnreadStepsThenReadOnes) {
    solve("00_01_depart_E01");
    solve("01_01_hall_E01");
    solve("01_09_remise_E01-S-");
    JournalController* j = panel();
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(j->zoneSelectors.size(), 2u);
    JournalZoneSelector* one = j->zoneSelectors[0].get();
    JournalZoneSelector* two = j->zoneSelectors[1].get();
    EXPECT_FALSE(one->Empty());
    EXPECT_FALSE(one->Read());
    EXPECT_TRUE(two->Empty());
    EXPECT_FALSE(two->TrySelect());

    j->Open();
    EXPECT_TRUE(j->displayed);
    EXPECT_EQ(j->currentZone, "01");
    std::vector<JournalTab*> ts = tabs(j);
    ASSERT_EQ(ts.size(), 2u);
    t.frames(1);
    EXPECT_EQ(ts[0]->text()->text(), "I");
    EXPECT_EQ(ts[1]->text()->text(), "1");
    const float x0 = ts[0]->gameObject()->getComponent<eng::RectTransform>()->anchoredPosition().x;
    const float w = ts[0]->gameObject()->getComponent<eng::RectTransform>()->size().x;
    EXPECT_FLOAT_EQ(ts[1]->gameObject()->getComponent<eng::RectTransform>()->anchoredPosition().x, x0 + w + 100);
    EXPECT_EQ(j->activeTab.get(), ts[0]);
    EXPECT_EQ(j->title->text(), "The way up");

    // First look: the unread style, recorded as read.
    std::vector<eng::Text*> steps = stepTexts(j);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0]->text(), "The front door gave way. Someone, long ago, wanted this manor shut.");
    EXPECT_EQ(steps[0]->color(), j->stepFont.color);
    GameDataManager* gdm = level->GameDataManager();
    EXPECT_TRUE(gdm->IsJournalEntryRead("journal_manor_step1"));
    EXPECT_TRUE(gdm->IsJournalEntryRead("journal_manor_step2"));
    // A separator between two shown steps, none after the list's last.
    int separators = 0;
    for (eng::Transform* c : j->textZone->transform()->children()) separators += c->gameObject()->name() == "Separator";
    EXPECT_EQ(separators, 1);

    // The secondary thread's tab: its step, and leaving the first tab marks it read.
    ts[1]->Select();
    EXPECT_TRUE(ts[0]->Read());
    EXPECT_EQ(j->title->text(), "The little shrine");
    ASSERT_EQ(stepTexts(j).size(), 1u);

    j->Close();
    t.frames(1);
    j->Open();
    // Reopened on the tab last selected; its step now in the read style.
    EXPECT_EQ(j->title->text(), "The little shrine");
    ASSERT_EQ(stepTexts(j).size(), 1u);
    EXPECT_EQ(stepTexts(j)[0]->color(), j->stepFontRead.color);
    j->CheckZoneRead(1);
    EXPECT_TRUE(one->Read());
    // 0.1 s after the zone change the default selection clicks its first tab.
    t.runFor(0.2f);
    EXPECT_EQ(j->title->text(), "The way up");
}

TEST_F(JournalScreenTest, ANewEntryOpensItsThreadOnceAndACompleteThreadShowsItsTick) {
    solve("00_01_depart_E01");
    solve("01_09_remise_E01-S-");
    JournalController* j = panel();
    j->Open();
    j->Close();
    // The staircase completes the main thread (step 3 forced in) and the shrine.
    solve("01_09_remise_E02");
    EXPECT_EQ(JournalController::lastUpdatedZone, 0);
    EXPECT_FALSE(j->zoneSelectors[0]->Read());
    j->Open();
    EXPECT_FALSE(JournalController::lastUpdatedZone);
    EXPECT_FALSE(JournalController::lastAddedEnigma);
    std::vector<JournalTab*> ts = tabs(j);
    ASSERT_EQ(ts.size(), 2u);
    EXPECT_EQ(j->activeTab.get(), ts[1]);  // the shrine: the entry's last thread
    for (JournalTab* tab : ts) {
        EXPECT_TRUE(tab->isComplete);
        EXPECT_FLOAT_EQ(tab->image()->color().a, 0.4f);
        EXPECT_FLOAT_EQ(tab->text()->color().a, 0.4f);
        EXPECT_FLOAT_EQ(tab->transform()->find("Tick")->gameObject()->getComponent<eng::Image>()->color().a, 1);
    }
    // 0.1 s later the default selection clicks the zone's first tab.
    t.runFor(0.15f);
    EXPECT_EQ(j->activeTab.get(), ts[0]);
    // Steps 1, 3 (forced in) and 4; step 2 stays unrevealed.
    EXPECT_EQ(stepTexts(j).size(), 3u);
}

TEST_F(JournalScreenTest, WithNothingSolvedTheJournalIsEmptyAndOpensOnNoTab) {
    JournalController* j = panel();
    EXPECT_TRUE(JournalController::EMPTY);
    j->Open();
    EXPECT_TRUE(tabs(j).empty());
    EXPECT_EQ(j->currentZone, "00");
}

// The open journal with two threads, drawn headless.
struct JournalShotTest : JournalScreenTest {
    void SetUp() override {
        JournalScreenTest::SetUp();
        std::string err;
        eng::SortingLayers::configure(eng::Assets::instance().packSettings());
        auto backend = eng::HeadlessBackend::create(1280, 720, err);
        ASSERT_TRUE(backend) << err;
        ui.reset();
        render = std::make_unique<eng::RenderSystem>(t.world, std::move(backend));
        ui = eng::installUi(t.world, render.get());
    }
    void TearDown() override {
        t.world.destroyAllObjects();
        ui.reset();
        render.reset();
        eng::SortingLayers::reset();
        JournalScreenTest::TearDown();
    }
    std::unique_ptr<eng::RenderSystem> render;
};

TEST_F(JournalShotTest, TheOpenJournalWithTwoThreads) {
    for (const char* lang : {"English", "French"}) {
        Localization::reset();
        Localization::setLanguage(lang);
        JournalController::ResetStatics();
        for (const char* id : {"00_01_depart_E01", "01_01_hall_E01", "01_09_remise_E01-S-"})
            if (!solved(id)) solve(id);
        JournalController* j = panel();
        j->Open();
        t.runFor(0.2f);
        ASSERT_EQ(tabs(j).size(), 2u);
        const std::string dir = std::string(VELMOR_BINARY_DIR) + "/journal-shots";
        std::filesystem::create_directories(dir);
        render->draw();
        eng::SurfacePtr px = render->readPixels();
        std::string err;
        EXPECT_TRUE(px && eng::savePng(px.get(), dir + "/journal-" + lang + ".png", err)) << err;
        eng::destroy(j->gameObject());
        t.frames(1);
    }
}

}  // namespace
