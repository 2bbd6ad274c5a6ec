// The tutorial box: its size and place in canvas coordinates, its fade and
// 20 s life, the tap rules, replacement and CloseTuto; it never locks.
#include <gtest/gtest.h>

#include "game/core/GameManager.h"
#include "game/interface/DisplayTutoBox.h"
#include "tests/game/interface/BoxTestSupport.h"

namespace {

struct TutoBoxTest : boxtest::BoxWorld {
    void SetUp() override {
        BoxWorld::SetUp();
        tuto = canvas->gameObject()->addComponent<DisplayTutoBox>();
        tuto->tutoBox = GameManager::LoadCustomFile<eng::PrefabAsset>("common", "Assets/Prefabs/TutoBox.prefab");
        ASSERT_NE(tuto->tutoBox, nullptr);
        t.frames(1);
    }
    eng::Vec3 corner() const { return tuto->newCamBox->transform()->localPosition(); }
    DisplayTutoBox* tuto = nullptr;
};

TEST_F(TutoBoxTest, AMapTutorialStaysTwentySecondsThenFadesOutInHalfASecond) {
    tuto->Display("", "tuto_map1", eng::Vec3{-3000, 3000, 0}, "cutsceneTutoMap");
    ASSERT_TRUE(tuto->BoxOn());
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_FALSE(tuto->newCamBox->compareTag("MessageBox"));
    eng::Text* label = labelOf(tuto);
    EXPECT_EQ(label->text(), "The map shows the rooms you know. Open it from the menu to see where you are.");
    EXPECT_FALSE(label->enabled());
    EXPECT_FALSE(label->transform()->find("picto")->gameObject()->activeSelf());
    // The far anchor lands in the canvas's upper-left corner.
    const eng::Vec2 c = canvasSize();
    EXPECT_FLOAT_EQ(corner().x, -c.x / 2);
    EXPECT_FLOAT_EQ(corner().y + rectOf(tuto)->size().y, c.y / 2);

    t.runFor(1);
    EXPECT_TRUE(label->enabled());
    EXPECT_FLOAT_EQ(label->color().a, 1);
    t.runFor(1.5f);
    press();  // a map tutorial ignores taps
    t.runFor(17.5f);
    EXPECT_TRUE(tuto->BoxOn());
    t.runFor(0.2f);
    EXPECT_TRUE(tuto->BoxOn());
    EXPECT_LT(label->color().a, 1);
    t.runFor(0.4f);
    EXPECT_FALSE(tuto->BoxOn());
    t.frames(1);
    EXPECT_EQ(tuto->newCamBox.get(), nullptr);
}

TEST_F(TutoBoxTest, ATapClosesAPowerTutorialOnlyAfterItsFirstSecond) {
    tuto->Display("", "tuto_possess1", eng::Vec3{0, 0, 0}, "tutoPower", true, true);
    const eng::Vec2 size = rectOf(tuto)->size();
    // Centred on the canvas.
    EXPECT_FLOAT_EQ(corner().x, -size.x / 2);
    EXPECT_FLOAT_EQ(corner().y, -size.y / 2);
    t.runFor(0.9f);
    press();
    EXPECT_TRUE(tuto->BoxOn());
    backKey();  // keys never close a tutorial
    t.runFor(0.2f);
    backKey();
    EXPECT_TRUE(tuto->BoxOn());
    press();
    EXPECT_FALSE(tuto->BoxOn());

    // No tap once the fade-out has begun.
    tuto->Display("", "tuto_possess1", eng::Vec3{0, 0, 0}, "tutoPower", true, true);
    t.runFor(20.1f);
    ASSERT_TRUE(tuto->BoxOn());
    press();
    EXPECT_TRUE(tuto->BoxOn());
}

TEST_F(TutoBoxTest, ANewTutorialReplacesTheShownOneAndCloseTutoNeedsItsName) {
    tuto->Display("", "tuto_codex1", eng::Vec3{3000, 3000, 0}, "cutsceneTutoCodex");
    eng::GameObject* first = tuto->newCamBox.get();
    // The upper-right corner.
    EXPECT_FLOAT_EQ(corner().x + rectOf(tuto)->size().x, canvasSize().x / 2);
    tuto->Display("", "tuto_possess1", eng::Vec3{-9000, 9000, 0}, "tutoPosessible", false, true);
    t.frames(1);
    EXPECT_NE(tuto->newCamBox.get(), first);
    EXPECT_EQ(tuto->currentTutoBox, "tutoPosessible");
    tuto->CloseTuto("cutsceneTutoCodex");
    EXPECT_TRUE(tuto->BoxOn());
    tuto->CloseTuto("tutoPosessible");
    EXPECT_FALSE(tuto->BoxOn());
    t.frames(1);
    EXPECT_EQ(canvas->transform()->childCount(), 0u);
}

TEST_F(TutoBoxTest, TheTutorialsWidthGoesUpToFourHundred) {
    // The base's shorter forms arrive with the tutorial name "Player".
    tuto->Display("", "tuto_possess1");
    EXPECT_EQ(tuto->currentTutoBox, "Player");
    eng::Text* label = labelOf(tuto);
    const float pw = label->preferredWidth();
    ASSERT_GT(1.1f * pw, 400);
    EXPECT_FLOAT_EQ(rectOf(tuto)->size().x, 400);
    EXPECT_FLOAT_EQ(rectOf(tuto)->size().y,
                    std::max(80.0f, label->preferredHeightFor(eng::rectOf(label)->rect().width) + 26));
    // A key the table lacks still gets a box, with the key as its text.
    tuto->Display("", "no_tuto", eng::Vec3{0, 0, 0}, "x");
    EXPECT_EQ(textOf(tuto), "no_tuto");
}

// The rooms' HUD buttons sit along the canvas's upper-left edge, drawn over
// the tutorials: the possession tutorial, sent to that corner, comes out
// from under them; a box away from them stays where it was put.
TEST_F(TutoBoxTest, ABoxSentUnderTheHudsButtonsComesDownBelowThem) {
    eng::GameObject* hud = t.world.createObject("HUD", canvas->transform());
    auto* hudRect = hud->addComponent<eng::RectTransform>();
    hudRect->setAnchors({0, 1}, {0, 1});
    hudRect->setSizeDelta({0, 0});
    for (int i = 0; i < 4; ++i) {
        auto* r = t.world.createObject("HUD_" + std::to_string(i), hud->transform())->addComponent<eng::RectTransform>();
        r->setAnchors({0, 1}, {0, 1});
        r->setSizeDelta({110, 40});
        r->setAnchoredPosition({70.0f + 120.0f * float(i), -35});
    }
    t.frames(1);
    const eng::Vec2 c = canvasSize();

    tuto->Display("", "tuto_possess1", eng::Vec3{-9000, 9000, 0}, "tutoPosessible", false, true);
    const eng::Vec2 size = rectOf(tuto)->size();
    EXPECT_FLOAT_EQ(corner().x, -c.x / 2) << "still at the left edge";
    // The buttons reach 55 units down from the top; the box starts 8 below.
    EXPECT_NEAR(corner().y + size.y, c.y / 2 - 55 - DisplayTutoBox::kHudGap, 0.01f);

    tuto->Display("", "tuto_map1", eng::Vec3{3000, 3000, 0}, "cutsceneTutoMap");
    EXPECT_FLOAT_EQ(corner().y + rectOf(tuto)->size().y, c.y / 2) << "the upper-right corner is free";

    hud->setActive(false);  // a room without its HUD (a mini-game hides it)
    tuto->Display("", "tuto_possess1", eng::Vec3{-9000, 9000, 0}, "tutoPosessible", false, true);
    EXPECT_FLOAT_EQ(corner().y + rectOf(tuto)->size().y, c.y / 2);
}

TEST_F(TutoBoxTest, TheGlyphTakesItsFullScaleAfterAMoment) {
    eng::GameObject* glyph = t.world.createObject("glyph", canvas->transform());
    auto* image = glyph->addComponent<eng::Image>();
    glyph->transform()->setLocalScale({0, 0, 0});
    tuto->startRoutine(tuto->displayGlyph(image));
    t.frames(1);
    t.frames(1);
    EXPECT_FLOAT_EQ(glyph->transform()->localScale().x, 1);
}

}  // namespace
