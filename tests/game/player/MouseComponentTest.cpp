// The hover component: the hover cursor, the tap that opens the action bar
// with its buttons greyed by what the object offers, the bar kept inside the
// canvas, and the gamepad's possess and look keys on the hovered object.
#include <gtest/gtest.h>

#include "game/interface/MainMenuController.h"
#include "tests/game/interface/BarTestSupport.h"

namespace {

using bartest::CountedPossessible;
using bartest::Offer;

struct MouseComponentTest : bartest::BarWorld {
    // The three states are compared as one value, so a failing row shows the whole bar and not
    // only the first button that differs.
    struct Buttons {
        bool look, action, possess;
        bool operator==(const Buttons&) const = default;
    };
    Buttons buttons() const {
        return {button("Look")->interactable(), button("Action")->interactable(), button("Posses")->interactable()};
    }
};

// GoogleTest finds this by the namespace of its argument, so it has to stay in the same namespace
// as the fixture. Without it a mismatch would be printed as raw bytes.
void PrintTo(const MouseComponentTest::Buttons& b, std::ostream* os) {
    *os << "look " << b.look << ", action " << b.action << ", possess " << b.possess;
}

TEST_F(MouseComponentTest, HoveringShowsTheObjectsCursorAndLeavingOrSwitchingOffRestoresTheNormalOne) {
    eng::GameObject* go = thing("door", {3, 0, 0}, Offer{true});
    auto* hover = go->getComponent<MouseComponent>();
    hover->pointerName = "cursor_question";
    // One frame lets the new component start before the cursor reaches it.
    t.frames(1);
    cursor->transform()->setPosition({3, 0, -1});
    t.frames(1);
    EXPECT_TRUE(hover->selected());
    EXPECT_EQ(cursorPicture(), "cursor_question");
    // No frame passes between the switch and the check, so the setter itself has to restore the
    // picture. Switching it on again with the cursor still over the door brings the object's own
    // picture back just as directly.
    hover->setIsEnabled(false);
    EXPECT_EQ(cursorPicture(), "cursor_normal") << "at once";
    hover->setIsEnabled(true);
    EXPECT_EQ(cursorPicture(), "cursor_question");
    // A change of picture while hovered shows within a quarter of a second;
    // the level shows the action picture as the question one.
    hover->pointerName = "cursor_normal";
    t.frames(13);
    EXPECT_EQ(cursorPicture(), "cursor_normal");
    // The normal picture is not the same as not hovering: the object stays selected although the
    // cursor looks ordinary.
    EXPECT_TRUE(hover->selected());
    hover->pointerName = "cursor_action";
    t.frames(13);
    EXPECT_EQ(cursorPicture(), "cursor_question");
    // Well away from the door at (3, 0), so the hover ends and the normal picture returns.
    cursor->transform()->setPosition({-3, 3, -1});
    t.frames(1);
    EXPECT_FALSE(hover->selected());
    EXPECT_EQ(cursorPicture(), "cursor_normal");
}

TEST_F(MouseComponentTest, TheBarsButtonsFollowWhatTheObjectOffers) {
    struct Case {
        const char* what;
        Offer offer;
        // The first two flags decide what the ghost carries before the tap, and the other three
        // are set on the object's components. The last value in a row is the expected look, action
        // and possess state.
        bool carrySame, carryOther, possesDisabled, actionDisabled, lookDisabled;
        Buttons expected;
    };
    const std::vector<Case> cases = {
        {"only a look", Offer{true}, false, false, false, false, false, {true, false, false}},
        {"everything", Offer{true, true, true, true}, false, false, false, false, false, {true, true, true}},
        {"a body without a saved-object record", Offer{false, false, true}, false, false, false, false, false, {false, false, true}},
        {"a saved object not yet possessable", Offer{false, false, true, false}, false, false, false, false, false, {false, false, false}},
        {"possession switched off", Offer{false, false, true, true}, false, false, true, false, false, {false, false, false}},
        {"the ghost carries another object", Offer{false, false, true, true}, false, true, false, false, false, {false, false, false}},
        {"the ghost carries one of the same name", Offer{false, false, true, true}, true, false, false, false, false, {false, false, true}},
        {"action and look switched off", Offer{true, true}, false, false, false, true, true, {false, false, false}},
    };
    float x = -5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row gets its own place, from x = -3.8 to 4.6, still inside the view.
        x += 1.2f;
        eng::GameObject* go = thing("obj", {x, -2, 0}, c.offer);
        // A component exists only if the row offers it, hence the null checks; a switch for
        // something not offered has no effect.
        if (auto* p = go->getComponent<CountedPossessible>()) p->possesDisabled = c.possesDisabled;
        if (auto* a = go->getComponent<ActionComponent>()) a->actionDisabled = c.actionDisabled;
        if (auto* b = go->getComponent<MessageBoxComponent>()) b->messageBoxDisabled = c.lookDisabled;
        eng::GameObject* other = nullptr;
        if (c.carrySame || c.carryOther) {
            // What the ghost carries is compared by name. A second "obj" leaves the possess button
            // usable, while a "vase" greys it.
            other = t.world.createObject(c.carrySame ? "obj" : "vase");
            possessor->carry(other->addComponent<CountedPossessible>());
        }
        t.frames(1);
        tapAt({x, -2});
        ASSERT_TRUE(MenuComponent::Active());
        EXPECT_EQ(buttons(), c.expected);
        EXPECT_TRUE(go->getComponent<MouseComponent>()->MenuOpen());
        // The bar is closed and the ghost's hands are emptied before the objects go, so that
        // neither holds on to something destroyed. The frame at the end completes the removal
        // before the next row taps.
        bar()->CloseAction();
        possessor->carry(nullptr);
        eng::destroy(go);
        if (other) eng::destroy(other);
        t.frames(1);
    }
}

TEST_F(MouseComponentTest, TheBarIsKeptWholeInsideTheCanvas) {
    const eng::Vec2 size = canvasSize();
    struct Case {
        eng::Vec2 at;
    };
    // Two opposite corners and a third one push the bar against all four sides of the canvas; the
    // middle is the case in which nothing has to be moved.
    for (eng::Vec2 at : {eng::Vec2{8.7f, 4.8f}, eng::Vec2{-8.7f, -4.8f}, eng::Vec2{8.7f, -4.8f}, eng::Vec2{0, 0}}) {
        SCOPED_TRACE(::testing::PrintToString(at.x) + ", " + ::testing::PrintToString(at.y));
        eng::GameObject* go = thing("edge", {at.x, at.y, 0}, Offer{true});
        t.frames(1);
        tapAt(at);
        ASSERT_TRUE(MenuComponent::Active());
        eng::Transform* b = bar()->transform();
        auto* image = bar()->gameObject()->getComponent<eng::Image>();
        const eng::Vec3 p = b->localPosition();
        // The picture's preferred size is in unscaled units, so it is multiplied by the bar's own
        // scale before it is compared with the canvas.
        const float w = image->preferredWidth() * b->localScale().x, h = image->preferredHeight() * b->localScale().y;
        // The bar's position is its centre, so half its width and half its height are added or
        // taken away. The small tolerance allows for float rounding at an exact fit.
        EXPECT_LE(p.x + w / 2, size.x / 2 + 1e-3f);
        EXPECT_GE(p.x - w / 2, -size.x / 2 - 1e-3f);
        EXPECT_LE(p.y + h / 2, size.y / 2 + 1e-3f);
        EXPECT_GE(p.y - h / 2, -size.y / 2 - 1e-3f);
        // The bar must fit by being moved and not by being shrunk, so its scale stays the same in
        // every corner.
        EXPECT_FLOAT_EQ(b->localScale().x, MouseComponent::kBarScale);
        if (at.x == 0) EXPECT_NEAR(b->position().x, 0, 1e-3) << "in the middle the bar opens at the cursor";
        bar()->CloseAction();
        eng::destroy(go);
        t.frames(1);
    }
}

TEST_F(MouseComponentTest, ATapOpensNothingOverABoxOnASecondTapOrWithTheMenuSwitchedOff) {
    eng::GameObject* go = thing("chest", {2, 0, 0}, Offer{true});
    auto* hover = go->getComponent<MouseComponent>();
    t.frames(1);
    // Only the flag is off: the object is hovered and offers a look, so nothing else can be what
    // keeps the bar shut.
    hover->activeMenu = false;
    tapAt({2, 0});
    EXPECT_FALSE(MenuComponent::Active());
    hover->activeMenu = true;
    go->getComponent<MessageBoxComponent>()->Display();
    // Makes sure that a box is really up, as the next check would otherwise pass for the wrong
    // reason.
    ASSERT_EQ(bubbles(), 1);
    tapAt({2, 0});
    EXPECT_FALSE(MenuComponent::Active()) << "a box is shown";
    go->getComponent<MessageBoxComponent>()->DestroyMessageBoxQuiet();
    // The box needs a frame to go; the tap after it shows that it was the box that held the bar
    // back.
    t.frames(1);
    tapAt({2, 0});
    ASSERT_TRUE(MenuComponent::Active());
    // A second press on the same object while its bar is open. It goes straight through the event
    // and shows up in the log.
    CursorScript::OnObjectPointerDownEvent(go);
    EXPECT_TRUE(t.log.contains("THIS"));
}

TEST_F(MouseComponentTest, ThePadKeysActOnTheHoveredObjectOnlyWithTheGamepadAndNoPageOpen) {
    // The object offers a look and a body but no action, so ActionLeft can possess it and
    // ActionTop can show its message.
    eng::GameObject* go = thing("lamp", {3, 0, 0}, Offer{true, false, true, true});
    auto* body = go->getComponent<CountedPossessible>();
    auto* box = go->getComponent<MessageBoxComponent>();
    t.frames(1);

    padKey(InputManager::KeyName::ActionLeft);
    EXPECT_EQ(body->runs, 0) << "not hovered";

    cursor->transform()->setPosition({3, 0, -1});
    t.frames(1);
    // The event is sent by hand here, with the device set to Mouse first, so that the key and the
    // hover are right and only the device is wrong.
    manager->setInputDevice(InputManager::InputDevice::Mouse);
    Key& key = manager->key(InputManager::KeyName::ActionLeft);
    key.curState = Key::KeyState::Pressed;
    InputManager::OnInputEvent(key);
    EXPECT_EQ(body->runs, 0) << "not with the mouse";

    auto* menu = t.find("Canvas_UI")->addComponent<MainMenuController>();
    menu->setCurMenu(MainMenuController::CurrentMenu::Journal);
    // Both keys are tried while the journal is open, and neither the possession nor the message
    // may come through.
    padKey(InputManager::KeyName::ActionLeft);
    padKey(InputManager::KeyName::ActionTop);
    EXPECT_EQ(body->runs, 0) << "a page is open";
    EXPECT_EQ(bubbles(), 0);
    // The page has to be closed again, or the release below would be ignored because of it and
    // prove nothing.
    menu->setCurMenu(MainMenuController::CurrentMenu::None);

    padKey(InputManager::KeyName::ActionLeft, false);
    EXPECT_EQ(body->runs, 0) << "a release does nothing";
    padKey(InputManager::KeyName::ActionLeft);
    EXPECT_EQ(body->runs, 1);
    padKey(InputManager::KeyName::ActionTop);
    EXPECT_EQ(bubbles(), 1);
    // The look key opens the box together with its camera box, which the component keeps in this
    // reference.
    EXPECT_NE(box->newCamBox.get(), nullptr);
}

}  // namespace
