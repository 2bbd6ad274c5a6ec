// The cut-scene's tutorial panel: its title and numbered labels from the
// table, the title's fade, and presses ignored for two seconds.
#include <gtest/gtest.h>

#include "game/interface/tutoBoxComponent.h"
#include "tests/game/interface/BoxTestSupport.h"

namespace {

// Adds nothing of its own; the test uses the box world's canvas, clock and press().
struct TutoPanelTest : boxtest::BoxWorld {};

TEST_F(TutoPanelTest, ThePanelShowsItsTextsAndIgnoresPressesForTwoSeconds) {
    eng::GameObject* panel = t.world.createObject("TutoPanel", canvas->transform());
    auto* title = t.world.createObject("Title", panel->transform())->addComponent<eng::Text>();
    // Disabled and transparent at first, so a title that is later enabled with alpha 1 owes it to
    // the box.
    title->setEnabled(false);
    title->setColor({1, 1, 1, 0});
    auto* l1 = t.world.createObject("Label1", panel->transform())->addComponent<eng::Text>();
    auto* l2 = t.world.createObject("Label2", panel->transform())->addComponent<eng::Text>();
    panel->setActive(false);
    auto* box = t.world.createObject("cutscene")->addComponent<tutoBoxComponent>();
    box->idTitle = "tuto_map1";
    // The first key goes to Label1 and the second to Label2. A key that the table lacks is shown
    // as it stands.
    box->idsLabels = {"tuto_codex1", "missing_key"};
    // The panel already exists in the scene, so the box activates and hides it rather than
    // creating and destroying a bubble.
    box->newCamBox = panel;

    box->Display();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(box->BoxOn());
    EXPECT_EQ(title->text(), "The map shows the rooms you know. Open it from the menu to see where you are.");
    EXPECT_EQ(l1->text(), "Every document you read goes into the codex. Open it from the menu to read it again.");
    EXPECT_EQ(l2->text(), "missing_key");
    t.frames(2);
    EXPECT_TRUE(title->enabled());
    t.runFor(0.5f);
    EXPECT_FLOAT_EQ(title->color().a, 1);
    // About 1.9 s since Display(), still inside the two seconds. The 0.2 s below takes it past
    // them.
    t.runFor(1.4f);
    press();
    EXPECT_TRUE(box->BoxOn());
    t.runFor(0.2f);
    press();
    EXPECT_FALSE(box->BoxOn());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FLOAT_EQ(box->mNextAction, 0);
    // Hidden, it counts no time and ignores presses.
    t.runFor(3);
    EXPECT_FLOAT_EQ(box->mNextAction, 0);
    box->Display();
    // The count starts again with each Display(), so a press after 1 s is ignored although the
    // panel was once open long enough.
    t.runFor(1);
    press();
    EXPECT_TRUE(box->BoxOn());
}

}  // namespace
