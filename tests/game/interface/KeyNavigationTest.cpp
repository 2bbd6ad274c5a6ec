// Key navigation over one page: the order by index, no wrap-around, Go on a
// button, steps of a scrollbar, and the highlight colours.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Scrollbar.h"
#include "game/interface/KeyNavigation.h"
#include "tests/support/TestWorld.h"

namespace {

// Three buttons with the indices 2, 0, 1 and a scrollbar of index 3.
const char* kPage = R"({"objects": [{"name": "page", "components": [{"type": "KeyController"}], "children": [
  {"name": "b2", "components": [{"type": "Image"}, {"type": "Button"}, {"type": "KeyButton", "index": 2}]},
  {"name": "b0", "components": [{"type": "Image"}, {"type": "Button"}, {"type": "KeyButton", "index": 0}]},
  {"name": "b1", "components": [{"type": "Image"}, {"type": "Button"}, {"type": "KeyButton", "index": 1}]},
  {"name": "bar", "components": [{"type": "Image"}, {"type": "Scrollbar"}, {"type": "KeyScroll", "index": 3}]},
  {"name": "off", "active": false, "components": [{"type": "Image"}, {"type": "Button"}, {"type": "KeyButton", "index": -1}]}
]}]})";

// Loads the page and records the name of each clicked button in order. The extra frame in SetUp
// lets the page collect its elements before a test sends keys.
struct KeyNavigationTest : ::testing::Test {
    eng::test::TestWorld t;
    KeyController* page = nullptr;
    std::vector<std::string> clicks;
    void SetUp() override {
        ASSERT_EQ(t.load(kPage), 0);
        page = t.find("page")->getComponent<KeyController>();
        // The name is captured by value because the loop variable changes on each pass. The text
        // it points to is a literal and stays valid.
        for (const char* n : {"b0", "b1", "b2"})
            t.find(std::string("page/") + n)->getComponent<eng::Button>()->onClick.addListener([this, n] { clicks.push_back(n); });
        t.frames(1);
    }
    std::string currentName() const {
        // The current element is reached through a type that does not give its game object, hence
        // the cast to Component. On an empty page the cast of null gives null, and the name reads
        // "(none)".
        auto* c = dynamic_cast<eng::Component*>(page->current());
        return c ? c->gameObject()->name() : "(none)";
    }
    // The colour the element's graphic fades to.
    eng::Color tintOf(const std::string& name) {
        // Reads the colour the fade is heading for, so tests can check a highlight at once without
        // waiting for the fade.
        return page->transform()->find(name)->gameObject()->getComponent<eng::Image>()->tintTarget();
    }
};

TEST_F(KeyNavigationTest, TheLowestIndexStartsHighlightedAndTheEndsDoNotWrap) {
    // This is the last position, not the count: four active elements give 3. The inactive button
    // has index -1 and would come first if it were collected.
    ASSERT_EQ(page->maxPosition, 3) << "the inactive element is not collected";
    EXPECT_EQ(currentName(), "b0");
    // The page sets no colours of its own, so a default block holds the expected values.
    const eng::ColorBlock colors;
    EXPECT_EQ(tintOf("b0"), colors.highlightedColor);
    page->Down();
    page->Down();
    EXPECT_EQ(currentName(), "b2");
    EXPECT_EQ(tintOf("b0"), colors.normalColor);
    page->Down();
    // The first of these two steps goes from "b2" to the bar at position 3, and the second has
    // nowhere to go.
    page->Down();
    EXPECT_EQ(currentName(), "bar") << "no wrap to the first";
    // Three steps lead from position 3 back to 0, and the two extra ones must be absorbed there.
    for (int i = 0; i < 5; ++i) page->Up();
    EXPECT_EQ(currentName(), "b0");
    EXPECT_EQ(page->currentPosition, 0);
}

TEST_F(KeyNavigationTest, GoClicksAndUnhighlightsAndTheBarSteps) {
    page->Down();
    page->Go();
    EXPECT_EQ(clicks, (std::vector<std::string>{"b1"}));
    EXPECT_EQ(page->currentPosition, 1);
    // Go removes the highlight but keeps the position, so the next Down goes on from "b1".
    EXPECT_EQ(tintOf("b1"), eng::ColorBlock{}.normalColor);
    page->Left();  // a button does nothing sideways
    page->Down();
    page->Down();
    auto* bar = t.find("page/bar")->getComponent<eng::Scrollbar>();
    // Starts closer to the end than one step, so that Right has to stop at 1 instead of passing
    // it.
    bar->setValue(0.95f);
    page->Right();
    EXPECT_FLOAT_EQ(bar->value(), 1);
    page->Left();
    page->Left();
    // Two steps of 0.1 down from 1. The comparison is loose because 0.1 has no exact float value.
    EXPECT_NEAR(bar->value(), 0.8f, 1e-5);
    page->Go();
    // Go on the scrollbar clicks nothing, so the earlier click on "b1" is still the only one.
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(KeyNavigationTest, ThePageStartsOverWhenShownAgain) {
    page->Down();
    page->Down();
    page->gameObject()->setActive(false);
    // No frame runs in between, so the highlight must be cleared by the deactivation itself.
    EXPECT_EQ(tintOf("b2"), eng::ColorBlock{}.normalColor) << "a hidden element loses its highlight";
    page->gameObject()->setActive(true);
    // The page was left at "b2". Showing it again goes back to the lowest index and does not
    // resume there.
    EXPECT_EQ(currentName(), "b0");
}

TEST(KeyNavigation, APageWithoutElementsDoesNothing) {
    eng::test::TestWorld t;
    ASSERT_EQ(t.load(R"({"objects": [{"name": "page", "components": [{"type": "KeyController"}]}]})"), 0);
    t.frames(1);
    auto* page = t.find("page")->getComponent<KeyController>();
    // The last position of an empty list is -1, so each key below has to cope with having no
    // element to act on.
    EXPECT_EQ(page->maxPosition, -1);
    page->Down();
    page->Up();
    page->Go();
    page->Right();
    EXPECT_EQ(page->current(), nullptr);
}

}  // namespace
