// The codex's close-up: the book of a picture name, the pan kept within the
// picture's overflow, paging through the shown book, the fades, and a
// reopening that starts again at zoom 1 with no pan.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "tests/game/interface/CodexTestSupport.h"

namespace {

using codextest::CodexWorld;

TEST(CodexZoomBook, TheStemIsTheLeadingNumbersAndTheFirstWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"00_lettre_01_English", "00_lettre"}, {"01_09_stele_2", "01_09_stele"}, {"01_02", "01_02"},
        {"lettre_01", "lettre"},               {"7", "7"},                       {"02_-3_plaque", "02_-3_plaque"},
    };
    for (auto [name, stem] : cases) EXPECT_EQ(CodexZoomComponent::BookStem(name), stem) << name;
}

TEST(CodexZoomBounds, APictureMovesOnlyByItsOverflow) {
    using Z = CodexZoomComponent;
    // 600 pixels wide at zoom 1 stays put; at zoom 2 (1200) it may move 200 each way.
    EXPECT_FLOAT_EQ(Z::ClampDrag({150, 0}, {600, 400}, 1).x, 0);
    EXPECT_FLOAT_EQ(Z::ClampDrag({350, 0}, {600, 400}, 2).x, 200);
    EXPECT_FLOAT_EQ(Z::ClampDrag({-350, 0}, {600, 400}, 2).x, -200);
    EXPECT_FLOAT_EQ(Z::ClampDrag({120, 0}, {600, 400}, 2).x, 120);
    // Heights against 600: 400 at zoom 2 overflows by 200.
    EXPECT_FLOAT_EQ(Z::ClampDrag({0, 500}, {600, 400}, 2).y, 100);
    EXPECT_FLOAT_EQ(Z::ClampDrag({0, 500}, {600, 400}, 1).y, 0);
}

struct CodexZoomTest : CodexWorld {
    // The codex open on the hall's chapter with the letter's two pages and
    // the painting, the thumbnail `k` clicked and the close-up opened.
    CodexZoomComponent* openOn(int k) {
        found({"00_lettre_01", "01_01_tableau", "00_lettre_02"});
        level->setIsZoomOn(false);
        level->isCodexOn = true;
        openCodex();
        t.frames(1);
        thumbnails()[k]->click();
        panelObject()->transform()->find("mainImg")->gameObject()->getComponent<eng::Button>()->onClick.invoke();
        return zoom();
    }
    // The Menu key, with the codex as the open panel.
    void backKeyMenu() {
        level->codex = panelObject();
        announce(InputManager::KeyName::Menu);
    }
    eng::Image* button(const char* name) {
        return zoom()->transform()->find(name)->gameObject()->getComponent<eng::Image>();
    }
};

TEST_F(CodexZoomTest, OpensOnTheChosenPageOfItsBookAndPagesWithinIt) {
    CodexZoomComponent* z = openOn(2);
    ASSERT_TRUE(z->gameObject()->activeSelf());
    EXPECT_EQ(screens()->curMenu(), MainMenuController::CurrentMenu::Book);
    EXPECT_TRUE(level->IsZoomOn());
    // The painting is another book.
    ASSERT_EQ(z->imgs.size(), 2u);
    EXPECT_EQ(z->imgs[0]->name, "00_lettre_01_English");
    EXPECT_EQ(z->currentIndex, 1);
    EXPECT_TRUE(z->fadeInNextprevButtons);
    EXPECT_TRUE(z->foregroundZoom->activeSelf());
    t.runFor(1.1f);
    EXPECT_FALSE(z->fadeIn);
    EXPECT_FLOAT_EQ(z->img->color().a, 1);
    // On the last page: the next button hidden, the previous one shown.
    EXPECT_FALSE(button("Next")->gameObject()->activeSelf());
    EXPECT_TRUE(button("Previous")->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(button("Previous")->color().a, 1);

    z->Previous();
    EXPECT_EQ(z->img->sprite()->name, "00_lettre_01_English");
    EXPECT_FALSE(button("Previous")->gameObject()->activeSelf());
    EXPECT_TRUE(button("Next")->gameObject()->activeSelf());
    z->Previous();
    EXPECT_EQ(z->currentIndex, 0);
    z->Next();
    z->Next();
    EXPECT_EQ(z->currentIndex, 1);
    EXPECT_EQ(z->img->sprite()->name, "00_lettre_02_English");

    // Zoomed in and dragged: the letter (480 x 640 pixels) overflows the
    // 800 x 600 view beyond 1.67 times; four times, by 560 and 980 a side.
    CodexZoomComponent::scaleMulitplier = 4;
    CodexZoomComponent::dragPos = {700, -1100};
    t.frames(2);
    EXPECT_FLOAT_EQ(CodexZoomComponent::dragPos.x, 560);
    EXPECT_FLOAT_EQ(CodexZoomComponent::dragPos.y, -980);
    EXPECT_NEAR(z->transform()->position().x, z->originalPos.x + 5.6f, 1e-4);
    EXPECT_FLOAT_EQ(z->transform()->localScale().x, z->originalSize.x * 4);

    // The back key closes the close-up only.
    backKeyMenu();
    EXPECT_FALSE(level->IsZoomOn());
    EXPECT_EQ(screens()->curMenu(), MainMenuController::CurrentMenu::Codex);
    EXPECT_FLOAT_EQ(z->transform()->localScale().x, z->originalSize.x);
    t.runFor(0.5f);
    EXPECT_TRUE(z->gameObject()->activeSelf());
    t.runFor(0.6f);
    EXPECT_FALSE(z->gameObject()->activeSelf());
    EXPECT_FALSE(z->foregroundZoom->activeSelf());
    // The page buttons wait transparent and shown for the next opening.
    for (const char* b : {"Next", "Previous"}) {
        EXPECT_TRUE(button(b)->gameObject()->activeSelf()) << b;
        EXPECT_EQ(button(b)->color(), (eng::Color{1, 1, 1, 0})) << b;
    }

    // Reopened: zoom 1, no pan, where it stood.
    thumbnails()[0]->click();
    list()->Zoom();
    EXPECT_FLOAT_EQ(CodexZoomComponent::scaleMulitplier, 1);
    EXPECT_FLOAT_EQ(CodexZoomComponent::dragPos.x, 0);
    t.frames(1);
    EXPECT_NEAR(z->transform()->position().x, z->originalPos.x, 1e-4);
    EXPECT_EQ(z->currentIndex, 0);
}

TEST_F(CodexZoomTest, ABookOfOnePictureKeepsItsPageButtonsOutOfTheFade) {
    CodexZoomComponent* z = openOn(1);
    ASSERT_EQ(z->imgs.size(), 1u);
    EXPECT_FALSE(z->fadeInNextprevButtons);
    t.runFor(1.1f);
    EXPECT_FLOAT_EQ(button("Next")->color().a, 0);
    z->Next();
    z->Previous();
    EXPECT_EQ(z->img->sprite()->name, "01_01_tableau");
}

TEST_F(CodexZoomTest, NothingOpensBeforeAThumbnailWasClicked) {
    found({"00_lettre_01"});
    openCodex();
    list()->Zoom();
    EXPECT_FALSE(zoom()->gameObject()->activeSelf());
    EXPECT_FALSE(level->IsZoomOn());
    EXPECT_EQ(screens()->curMenu(), MainMenuController::CurrentMenu::Codex);
}

}  // namespace
