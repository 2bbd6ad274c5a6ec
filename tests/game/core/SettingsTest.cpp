/*
 * Checks how the player's settings are loaded, saved and read back, and where the shared text
 * boxes come from. The settings tests get an empty folder of their own and point the save code at
 * it before they first call SaveDataHandler::Instance(), because that call creates the handler and
 * reads the file. From then on SaveGameSettings and LoadGameSettings carry the handler's `gs` to
 * and from settings.velmor. The GlobalSettings tests share a static instance instead, so they
 * reset it before and after use.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/Assets.h"
#include "game/core/GlobalSettings.h"
#include "game/core/SaveDataHandler.h"
#include "game/core/SaveFiles.h"
#include "tests/support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

struct SettingsTest : ::testing::Test {
    eng::test::TestWorld t;
    fs::path dir;
    void SetUp() override {
        // The process id and the test's name keep runs that go on side by side out of each other's
        // files.
        dir = fs::temp_directory_path() / ("velmor-settings-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        savefs::setDataFolder(dir.string());
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path settingsFile() const { return dir / "settings.velmor"; }
};

TEST_F(SettingsTest, FirstUseWithoutAFileGivesTheDefaultsAndWritesNothing) {
    SaveDataHandler* h = SaveDataHandler::Instance();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->gameObject()->name(), "_SaveDataHandler");
    EXPECT_TRUE(h->IsInitialized());
    EXPECT_FLOAT_EQ(h->gs.sound(), 1);
    EXPECT_FLOAT_EQ(h->gs.music(), 1);
    EXPECT_FLOAT_EQ(h->gs.brightness, 0);
    EXPECT_EQ(h->gs.language, "English");
    EXPECT_TRUE(t.log.contains("No game-settings data!"));
    // An explicit load and two more frames give a stray write its chance before the folder is
    // checked.
    h->LoadGameSettings();
    t.frames(2);
    EXPECT_FALSE(fs::exists(settingsFile())) << "only SaveGameSettings writes the file";
    EXPECT_EQ(SaveDataHandler::Instance(), h);
}

TEST_F(SettingsTest, UnsetVolumesAndFrenchSurviveAWriteAndARead) {
    SaveDataHandler* h = SaveDataHandler::Instance();
    // -1 stands for a volume not set, so it must come back as it is and not be clamped to the
    // range 0 to 1.
    h->gs.sound(-1);
    h->gs.music(0.25f);
    h->gs.brightness = 0.5f;
    h->gs.language = "French";
    h->SaveGameSettings();
    ASSERT_TRUE(fs::exists(settingsFile()));
    // Fresh settings wipe the values in memory, so what is read below can only have come from the
    // file.
    h->gs = GameSettings();
    h->LoadGameSettings();
    EXPECT_FLOAT_EQ(h->gs.sound(), -1);
    EXPECT_FLOAT_EQ(h->gs.music(), 0.25f);
    EXPECT_FLOAT_EQ(h->gs.brightness, 0.5f);
    EXPECT_EQ(h->gs.language, "French");
}

TEST_F(SettingsTest, ADamagedFileKeepsTheDefaultsAndIsMovedAsideBeforeTheNextWrite) {
    {
        // The stream lives in its own block so that it is closed, and its bytes are written out,
        // before the handler reads the file.
        std::ofstream out(settingsFile(), std::ios::binary);
        out << "not a settings stream";
    }
    SaveDataHandler* h = SaveDataHandler::Instance();
    EXPECT_FLOAT_EQ(h->gs.sound(), 1);
    EXPECT_EQ(h->gs.language, "English");
    EXPECT_TRUE(t.log.contains("cannot be read"));
    // The damaged file is moved while loading, before anything is saved, so the save below can't
    // overwrite the player's old bytes.
    ASSERT_TRUE(fs::exists(dir / "settings.velmor.damaged"));
    std::ifstream kept(dir / "settings.velmor.damaged");
    std::string text((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(text, "not a settings stream");
    h->SaveGameSettings();
    EXPECT_TRUE(fs::exists(settingsFile()));
    EXPECT_TRUE(fs::exists(dir / "settings.velmor.damaged"));
}

TEST_F(SettingsTest, AnUnknownLanguageIsReadAsEnglish) {
    GameSettings gs;
    gs.language = "Klingon";
    ASSERT_TRUE(saveGameSettingsFile(gs));
    EXPECT_EQ(SaveDataHandler::Instance()->gs.language, "English");
    // The second case is a file with no language at all. The handler exists by now and won't read
    // again by itself, hence the explicit load.
    gs.language = std::nullopt;
    ASSERT_TRUE(saveGameSettingsFile(gs));
    SaveDataHandler::Instance()->LoadGameSettings();
    EXPECT_EQ(SaveDataHandler::Instance()->gs.language, "English");
}

TEST_F(SettingsTest, ASecondHandlerDestroysItselfAndTheFirstKeepsItsSettings) {
    SaveDataHandler* first = SaveDataHandler::Instance();
    // This value is in memory only. If the second handler reset or reloaded the shared settings,
    // it would fall back to 0.
    first->gs.brightness = 0.75f;
    auto* second = t.world.createObject("_SaveDataHandler")->addComponent<SaveDataHandler>();
    // A Ref turns false once its object is destroyed, while the plain pointer `second` would be
    // left dangling.
    eng::Ref<eng::GameObject> secondObject(second->gameObject());
    t.frames(1);
    EXPECT_FALSE(secondObject);
    EXPECT_TRUE(t.log.contains("SaveDataHandler duplicates found!"));
    EXPECT_EQ(SaveDataHandler::Instance(), first);
    EXPECT_FLOAT_EQ(first->gs.brightness, 0.75f);
    EXPECT_TRUE(first->gameObject()->persistent());
}

TEST(GlobalSettingsTest, MissingResourceGivesAFreshAssetAndLettersPickBoxes) {
    eng::test::TestWorld t;
    // With no pack open the resource can't be found, and the reset drops any instance an earlier
    // test loaded.
    eng::Assets::instance().close();
    GlobalSettings::reset();
    GlobalSettings* g = GlobalSettings::Instance();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(t.log.contains("Creating new GlobalSettings"));
    EXPECT_FLOAT_EQ(g->glowOnTopDelay, 0);
    g->malphasTextBox = std::make_shared<eng::Sprite>();
    EXPECT_EQ(g->textBoxFor("M"), g->malphasTextBox);
    EXPECT_EQ(g->textBoxFor("Z"), nullptr);
    EXPECT_EQ(g->textBoxFor(""), nullptr);
    GlobalSettings::reset();
}

}  // namespace

namespace {

TEST(GlobalSettingsTest, TheDemoPackHasItsFourBoxes) {
    eng::test::TestWorld t;
    std::string err;
    ASSERT_TRUE(eng::Assets::instance().openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", err)) << err;
    GlobalSettings::reset();
    GlobalSettings* g = GlobalSettings::Instance();
    EXPECT_FALSE(t.log.contains("Creating new GlobalSettings"));
    // A fresh asset has 0 here, so 0.5 shows that the values were read from the pack.
    EXPECT_FLOAT_EQ(g->glowOnTopDelay, 0.5f);
    for (const char* letter : {"A", "M", "H", "E"}) EXPECT_NE(g->textBoxFor(letter), nullptr) << letter;
    GlobalSettings::reset();
    eng::Assets::instance().close();
}

}  // namespace
