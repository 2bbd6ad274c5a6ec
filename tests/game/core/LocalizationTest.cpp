/*
 * Checks the text tables from a raw line to the text on screen. A table maps a key to a speaker
 * letter and a text, Localization looks keys up in the current language's table, and TextUtils
 * also turns the stored escapes into line breaks and quotes. Further tests cover the warnings for
 * missing keys and unreadable tables, the translators' sheet that produces the tables, and scene
 * components that follow the language. The language and table are static state, so tests that look
 * keys up reset it after opening their pack and again before closing it.
 */
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "game/core/Localization.h"
#include "game/core/SaveDataHandler.h"
#include "game/core/SaveFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace {

using Velmor::TextUtils;

TEST(LanguageTable, LineRules) {
    struct Case {
        const char* line;
        const char* key;
        char speaker;      // 0: the line is skipped
        const char* text;
    } cases[] = {
        {"room_Malphas1=M,Hello there", "room_Malphas1", 'M', "Hello there"},
        {"k=H,a=b, c,d", "k", 'H', "a=b, c,d"},            // only the first "=" and "," separate
        {"k=ME,text", "k", 'M', "text"},                    // a longer speaker part keeps its first letter
        {"k=,no speaker", "k", 'A', "no speaker"},          // an empty speaker part is the narrator
        {"k=A,ends in cr\r", "k", 'A', "ends in cr\r"},     // nothing is trimmed
        {" spaced = E, kept ", " spaced ", ' ', " kept "},
        {"no equals sign", nullptr, 0, nullptr},
        {"k=no comma", nullptr, 0, nullptr},
    };
    for (auto& c : cases) {
        auto table = Localization::parseTable(c.line);
        // A null key marks a line that must be rejected. The loop has to move on here, since the
        // comparisons below would build strings from null pointers.
        if (!c.key) {
            EXPECT_TRUE(table.empty()) << c.line;
            continue;
        }
        // The count comes first because operator[] would add an empty entry for a key that is not
        // there.
        ASSERT_EQ(table.count(c.key), 1u) << c.line;
        EXPECT_EQ(table[c.key].First, c.speaker) << c.line;
        EXPECT_EQ(table[c.key].Second, c.text) << c.line;
    }
    // When a key is repeated the later line replaces both speaker and text, and the blank line
    // between them adds nothing.
    auto twice = Localization::parseTable("k=A,first\n\nk=E,second\n");
    EXPECT_EQ(twice["k"].Second, "second");
    EXPECT_EQ(twice["k"].First, 'E');
}

struct LocalizationTest : ::testing::Test {
    eng::test::TestWorld t;
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(std::string(VELMOR_SOURCE_DIR) + "/tests/fixtures/pack-lang", err)) << err;
        Localization::reset();
    }
    void TearDown() override {
        Localization::reset();
        eng::Assets::instance().close();
    }
};

TEST_F(LocalizationTest, LookupsEscapesMissingKeysAndSwitchingLanguage) {
    std::string text;
    // The question mark is no speaker used in these tables, so reading 'A' afterwards proves that
    // the lookup wrote the narrator even for an empty key.
    char speaker = '?';
    TextUtils::GetLocalizationData("", text, speaker);
    EXPECT_EQ(text, "");
    EXPECT_EQ(speaker, 'A');

    // Before a language is set the English table answers.
    EXPECT_EQ(TextUtils::GetLocalization("hello"), "Hello");
    // Four dashes become one line break and each doubled quote becomes a single one.
    TextUtils::GetLocalizationData("esc", text, speaker);
    EXPECT_EQ(text, "one\ntwo \"word\"");
    EXPECT_EQ(speaker, 'H');
    EXPECT_EQ(Localization::GetTextFromKey("esc").Second, "one----two \"\"word\"\"") << "the table keeps them";
    auto missing = Localization::GetTextFromKey("no_such_key");
    EXPECT_EQ(missing.First, 'A');
    EXPECT_EQ(missing.Second, "no_such_key");

    // The folder is set before the language changes, because setLanguage also saves the choice in
    // the settings record.
    savefs::setDataFolder(::testing::TempDir());
    SaveDataHandler* h = SaveDataHandler::Instance();
    Localization::setLanguage("French");
    EXPECT_EQ(h->gs.language, "French") << "the settings record follows the language";
    EXPECT_TRUE(t.log.contains("Saving language: French"));
    EXPECT_EQ(TextUtils::GetLocalization("hello"), "Bonjour\r") << "the carriage return stays";
    Localization::setLanguage("English");
    EXPECT_EQ(TextUtils::GetLocalization("menu_start"), "New game");
    // A language with no table keeps the table that was there.
    Localization::setLanguage("Klingon");
    EXPECT_EQ(TextUtils::GetLocalization("hello"), "Hello");
}

// A key a table lacks shows as itself and is logged once per key and
// language, however often it is asked for.
TEST_F(LocalizationTest, AMissingKeyIsLoggedOncePerKeyAndLanguage) {
    savefs::setDataFolder(::testing::TempDir());
    // Counts warnings whose whole text matches, so the same key reported for another language is
    // not included.
    auto count = [&](const std::string& text) {
        int n = 0;
        for (auto& l : t.log.lines) n += l.level == eng::LogLevel::Warning && l.text == text;
        return n;
    };
    const std::string inEnglish = "Text table \"English\" has no key \"no_such_key\"; the key is shown instead";
    const std::string inFrench = "Text table \"French\" has no key \"no_such_key\"; the key is shown instead";
    // Frames run between the lookups to show that the record of logged keys outlasts a frame.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(TextUtils::GetLocalization("no_such_key"), "no_such_key");
        t.frames(1);
    }
    // This lookup goes straight to the table instead of through TextUtils, yet the count below
    // stays at one: both paths share the record.
    EXPECT_EQ(Localization::GetTextFromKey("no_such_key").First, 'A');
    EXPECT_EQ(count(inEnglish), 1);
    // "esc" is only in the English table.
    Localization::setLanguage("French");
    EXPECT_EQ(Localization::GetTextFromKey("esc").Second, "esc");
    EXPECT_EQ(Localization::GetTextFromKey("no_such_key").Second, "no_such_key");
    Localization::GetTextFromKey("no_such_key");
    EXPECT_EQ(count(inFrench), 1);
    EXPECT_EQ(count("Text table \"French\" has no key \"esc\"; the key is shown instead"), 1);
    // Keys that are there, and the empty key, are not logged.
    Localization::GetTextFromKey("hello");
    Localization::GetTextFromKey("");
    std::vector<std::string> warnings;
    for (auto& l : t.log.lines)
        if (l.level == eng::LogLevel::Warning && l.text.rfind("Text table", 0) == 0) warnings.push_back(l.text);
    // The three are no_such_key in English, then no_such_key and esc in French.
    EXPECT_EQ(warnings.size(), 3u) << ::testing::PrintToString(warnings);
    // A language without a table keeps the French one and says so by its name.
    Localization::setLanguage("Klingon");
    // A key not asked for before is needed here: no_such_key has already been logged for French
    // and would stay silent.
    Localization::GetTextFromKey("other_key");
    EXPECT_TRUE(t.log.contains("Text table \"French\" has no key \"other_key\""));
}

TEST(LanguageTableUnreadable, ATableWithNoReadableLineIsWarnedAboutOnce) {
    eng::test::TempFolder pack;
    // Neither line has an equals sign, so both are skipped and the table ends up empty.
    pack.write("resources/English.txt", "this is not\na text table\r\n");
    eng::test::TestWorld t;
    std::string err;
    ASSERT_TRUE(eng::Assets::instance().openPack(pack.path(), err)) << err;
    Localization::reset();
    // Two different keys are asked for, so the single warning counted below belongs to the table
    // and not to a key.
    EXPECT_EQ(TextUtils::GetLocalization("hello"), "hello");
    EXPECT_EQ(TextUtils::GetLocalization("menu_start"), "menu_start");
    int warnings = 0;
    for (auto& l : t.log.lines)
        warnings += l.level == eng::LogLevel::Warning && l.text.find("Text table \"English\" has no readable line") == 0;
    EXPECT_EQ(warnings, 1);
    Localization::reset();
    eng::Assets::instance().close();
}

TEST(LanguageTableEscapes, LineBreaksAndDoubledQuotes) {
    // Parsing leaves the escapes alone; they are replaced later, when TextUtils looks the key up.
    auto t = Localization::parseTable("k=A,one----two \"\"word\"\"");
    EXPECT_EQ(t["k"].Second, "one----two \"\"word\"\"") << "stored as written";
}

TEST(TranslatorsSheet, RowsSplitIntoBothLanguages) {
    std::string key, fr, en, sp;
    // The key is the first field, French the second and English the fourth. The speaker is the
    // last field here, and also in the shorter row given to CreateLocalizationFile below.
    EXPECT_TRUE(Localization::SplitCSVLine("k1,Bonjour,,Hello,x,y,M", key, fr, en, sp));
    EXPECT_EQ(key, "k1");
    EXPECT_EQ(fr, "Bonjour");
    EXPECT_EQ(en, "Hello");
    EXPECT_EQ(sp, "M");
    // A comma inside quotes does not split the field, and the quotes themselves are dropped.
    EXPECT_TRUE(Localization::SplitCSVLine("k2,\"Oui, non\",,\"Yes, no\",,A", key, fr, en, sp));
    EXPECT_EQ(fr, "Oui, non");
    EXPECT_EQ(en, "Yes, no");
    // A row with too few fields fails but still fills in the key. The French text and speaker are
    // emptied, so nothing from the previous row is left in them.
    EXPECT_FALSE(Localization::SplitCSVLine("k3,only,three", key, fr, en, sp));
    EXPECT_EQ(key, "k3");
    EXPECT_EQ(fr, "");
    EXPECT_EQ(sp, "");
    std::string french, english;
    // A bare line feed belongs to the field and is written as four dashes, while a carriage return
    // with a line feed ends the row. The header and the one-field row leave no line in either
    // output, and the lines written have the key=speaker,text form that parseTable reads.
    Localization::CreateLocalizationFile("header\r\nk1,Deux\nlignes,,Two\nlines,,E\r\nbad row\r\n", &french, &english);
    EXPECT_EQ(french, "k1=E,Deux----lignes\n");
    EXPECT_EQ(english, "k1=E,Two----lines\n");
}

}  // namespace

#include "engine/physics/Collider2D.h"
#include "engine/ui/Text.h"
#include "game/core/LocalizedTexts.h"

namespace {

TEST_F(LocalizationTest, SceneTextsFollowTheLanguageAndObjectsArePlacedPerLanguage) {
    // The language is chosen before loading, so the components find the English table when they
    // start.
    Localization::setLanguage("English");
    ASSERT_EQ(t.load(R"({"objects": [
        {"name": "Title", "components": [{"type": "Text", "text": "esc"}, {"type": "LocalizationUITranslator"}]},
        {"name": "Hint", "components": [{"type": "Text"}, {"type": "LocalizationUITranslator"},
            {"type": "PossesibleUILocalization", "gamepadTranslationKey": "menu_start", "touchTranslationKey": "hello"}]},
        {"name": "Sign", "components": [{"type": "BoxCollider2D"},
            {"type": "ChangeTransformWithLocalization", "positions": [[1, 0, 0], [2, 0, 0]], "scales": [[1, 1, 1], [3, 3, 1]],
             "colliderSizes": [[0.5, 0.5], [4, 1]]}]}
    ]})"),
              0);
    t.frames(1);
    // The Text component's first content is the key. The translator has to remember it, because
    // the text shown replaces it and the later switch to French needs "esc" again.
    auto* title = t.find("Title")->getComponent<eng::Text>();
    EXPECT_EQ(title->text(), "one\ntwo \"word\"") << "at start the escapes are applied";
    auto* hint = t.find("Hint")->getComponent<eng::Text>();
    EXPECT_EQ(hint->text(), "Hello");
    // No frame is run after this: the hint changes from its touch key to its gamepad key within
    // the call.
    InputManager::Instance()->setInputDevice(InputManager::InputDevice::Gamepad);
    EXPECT_EQ(hint->text(), "New game");
    auto* sign = t.find("Sign");
    // English takes the second entry of each per-language list, here the position (2, 0, 0) and
    // the collider size (4, 1).
    EXPECT_EQ(sign->transform()->localPosition(), (eng::Vec3{2, 0, 0}));
    EXPECT_EQ(sign->getComponent<eng::BoxCollider2D>()->size(), (eng::Vec2{4, 1}));

    Localization::setLanguage("French");
    t.frames(1);
    EXPECT_EQ(title->text(), "esc") << "no French text: the key shows";
    Localization::setLanguage("English");
    t.frames(1);
    EXPECT_EQ(title->text(), "one----two \"\"word\"\"") << "a language change shows the raw table text";
}

}  // namespace
