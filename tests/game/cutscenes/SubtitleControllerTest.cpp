// Subtitles under a shown page, and the movie access point's idle cursor.
#include <gtest/gtest.h>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/cutscenes/SubtitleController.h"
#include "game/cutscenes/TexturePlayback.h"
#include "tests/game/interface/BoxTestSupport.h"

namespace {

using Velmor::SubtitleController;

// The key is the name with "_" plus the language taken out wherever it stands, not just at the
// end: x_English_y_English gives x_y. An empty language is a case of its own, since removing a
// bare "_" would turn a_b_ into ab.
TEST(SubtitleKey, StripsTheLanguageSuffixOnly) {
    struct Case {
        const char* name;
        const char* language;
        const char* key;
    } cases[] = {
        {"00_lettre_01_English", "English", "00_lettre_01"},
        {"00_lettre_01_French", "French", "00_lettre_01"},
        {"00_lettre_01", "English", "00_lettre_01"},          // no suffix: the full name
        {"00_lettre_01_English", "French", "00_lettre_01_English"},
        {"a_b_", "", "a_b_"},                                 // no language strips nothing
        {"x_English_y_English", "English", "x_y"},
    };
    for (const Case& c : cases) EXPECT_EQ(SubtitleController::subtitleKey(c.name, c.language), c.key) << c.name;
}

class SubtitleTest : public boxtest::BoxWorld {
protected:
    // The page starts fully transparent, with its name and display flag set before the first
    // frame, so no box can appear until a test raises the alpha to 1.
    SubtitleController* page(const std::string& spriteName, bool display = true) {
        eng::GameObject* go = t.world.createObject("page");
        rend = go->addComponent<eng::SpriteRenderer>();
        auto sprite = std::make_shared<eng::Sprite>();
        sprite->name = spriteName;
        rend->sprite = sprite;
        rend->color.a = 0;
        auto* s = go->addComponent<SubtitleController>();
        s->displaySubtitles = display;
        t.frames(1);
        return s;
    }
    eng::SpriteRenderer* rend = nullptr;
};

TEST_F(SubtitleTest, TheBoxWaitsForTheFullPageAndShowsItsText) {
    SubtitleController* s = page("00_lettre_01_English");
    t.frames(3);
    EXPECT_FALSE(s->subtitles);
    rend->color.a = 1;
    t.frames(2);
    ASSERT_TRUE(s->subtitles);
    EXPECT_EQ(s->subtitles->transform()->parent(), canvas->gameObject()->transform());
    // rfind with position 0 tests for a prefix, so the rest of the text may change freely.
    EXPECT_EQ(s->subtitleText->text().rfind("My child, if you read this", 0), 0u);

    // A page without a text removes the box for good.
    rend->sprite->name = "no_such_page_English";
    // The changed sprite name takes effect through this call. Once a name without text has removed
    // the box, even a page that has one, 00_lettre_02, brings none back.
    s->InitSubtitles();
    t.frames(1);
    EXPECT_FALSE(s->subtitles);
    rend->sprite->name = "00_lettre_02_English";
    s->InitSubtitles();
    EXPECT_FALSE(s->subtitles);
}

TEST_F(SubtitleTest, TheBoxGoesWithItsPage) {
    // A viewer closed by the back or menu key destroys its page with no word
    // to the subtitles.
    SubtitleController* s = page("00_lettre_01_English");
    rend->color.a = 1;
    t.frames(2);
    // The box is held by its own reference because the controller that points to it is destroyed
    // with the page.
    eng::Ref<eng::GameObject> box = s->subtitles;
    ASSERT_TRUE(box);
    eng::destroy(s->gameObject());
    t.frames(2);
    EXPECT_FALSE(box);
}

TEST_F(SubtitleTest, BeforeALanguageIsChosenTheEnglishPageHasItsSubtitle) {
    // Drops the language the fixture had in place; the English suffix must still be stripped for
    // the text to be found.
    Localization::reset();
    SubtitleController* s = page("00_lettre_02_English");
    rend->color.a = 1;
    t.frames(2);
    ASSERT_TRUE(s->subtitles);
    EXPECT_EQ(s->subtitleText->text().rfind("Find the hall", 0), 0u);
}

TEST_F(SubtitleTest, WithoutSubtitlesNothingIsBuilt) {
    SubtitleController* s = page("00_lettre_01_English", false);
    rend->color.a = 1;
    t.frames(3);
    EXPECT_FALSE(s->subtitles);
    // Both calls must be harmless when no box was ever built.
    s->InitSubtitles();
    s->DestroySubtitles();
    EXPECT_FALSE(s->subtitles);
}

TEST_F(SubtitleTest, TheMovieAccessPointHidesAStillCursorAndShowsItOnAMove) {
    TexturePlayback& p = *t.world.createObject("movie")->addComponent<TexturePlayback>();
    // The instance is set as soon as the component is added, with no frame run.
    EXPECT_EQ(TexturePlayback::Instance(), &p);
    p.step({10, 10}, 0.f);
    p.step({10, 10}, 0.9f);
    EXPECT_TRUE(p.cursorVisible);
    // The same position is still visible at the 0.9 step and hidden at this one; a move of one
    // unit in x then brings the cursor back. A further still spell also takes skipAlpha from 1 to
    // 0 in a single step.
    p.step({10, 10}, 1.2f);
    EXPECT_FALSE(p.cursorVisible);
    p.step({11, 10}, 1.3f);
    EXPECT_TRUE(p.cursorVisible);
    p.skipAlpha = 1;
    p.step({11, 10}, 2.5f);
    EXPECT_EQ(p.skipAlpha, 0.f);
}

}  // namespace
