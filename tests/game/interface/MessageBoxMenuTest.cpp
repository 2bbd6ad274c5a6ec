// The options' preview bubble: one bubble refreshed in place, in the size
// asked for, inside the resolution panel, never fading and never closing.
#include <gtest/gtest.h>

#include "game/interface/MessageBoxMenu.h"
#include "tests/game/interface/BoxTestSupport.h"

namespace {

struct MessageBoxMenuTest : boxtest::BoxWorld {};

TEST_F(MessageBoxMenuTest, ThePreviewIsOneBubbleRefreshedInTheResolutionPanel) {
    eng::GameObject* panel = t.world.createObject("PanelResolution", canvas->transform());
    panel->addComponent<eng::RectTransform>()->setSizeDelta({600, 400});
    auto* box = boxOn<MessageBoxMenu>("fontSize");
    const eng::Vec3 at{1.383f, -0.524f, 0};
    box->Display("", "00_01_depart_LookTable", at, 18);
    eng::GameObject* bubble = box->newCamBox.get();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->transform()->parent(), panel->transform());
    EXPECT_EQ(panel->transform()->child(0), bubble->transform());
    eng::Text* label = labelOf(box);
    EXPECT_EQ(label->fontSize(), 18);
    EXPECT_TRUE(label->enabled());
    EXPECT_FLOAT_EQ(label->color().a, 1);
    const eng::Vec3 world = bubble->transform()->position();
    EXPECT_NEAR(world.x, at.x, 0.01f);
    EXPECT_NEAR(world.y, at.y, 0.01f);
    const float wide = rectOf(box)->size().x;

    box->Display("", "00_01_depart_LookTable", at, 12);
    t.frames(1);
    EXPECT_EQ(box->newCamBox.get(), bubble);
    EXPECT_EQ(bubbles(), 1);
    EXPECT_EQ(label->fontSize(), 12);
    EXPECT_LE(rectOf(box)->size().x, wide);

    // No lock, no state; presses and time leave it alone.
    EXPECT_TRUE(Utils::callersPlayer.empty());
    t.runFor(2);
    press();
    backKey();
    t.frames(1);
    EXPECT_EQ(box->newCamBox.get(), bubble);
    box->Display("", "", at, 22);
    EXPECT_EQ(label->fontSize(), 12);
}

}  // namespace
