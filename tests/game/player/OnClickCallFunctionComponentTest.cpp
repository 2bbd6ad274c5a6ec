// Click-to-call: one call on release, none when the bar or a box came in
// between, the deferred call that waits until the object's message was read,
// the gamepad key and its menu screen, and names that reach only the methods
// components expose.
#include <gtest/gtest.h>

#include "engine/scene/Registry.h"
#include "game/interface/MainMenuController.h"
#include "game/player/OnClickCallFunctionComponent.h"
#include "tests/game/interface/BoxTestSupport.h"

namespace clicktest {

// The target of the calls; the count tells a single call from a repeated one.
struct Bell : eng::Component {
    int rings = 0;
    void Ring() { ++rings; }
};

}  // namespace clicktest

// Makes Ring callable by its name. What is not listed here, such as destroy, cannot be reached
// through a click.
VELMOR_COMPONENT(clicktest::Bell, "Bell", "Component") { c.method("Ring", &clicktest::Bell::Ring); }

namespace {

using clicktest::Bell;

// The click component finds its target by three strings, object, class and method, so a test can
// break one link of that chain and leave the others intact.
struct OnClickTest : boxtest::BoxWorld {
    void SetUp() override {
        BoxWorld::SetUp();
        bell = t.world.createObject("bell")->addComponent<Bell>();
        button = t.world.createObject("button");
        click = button->addComponent<OnClickCallFunctionComponent>();
        click->objName = "bell";
        click->className = "Bell";
        click->functionName = "Ring";
        // Lets the click component start, so that it is listening before the first press.
        t.frames(1);
    }
    // Both events go to every listener with the object that was hit, and the component has to
    // recognise its own.
    void press() { CursorScript::OnObjectPointerDownEvent(button); }
    void release() { CursorScript::OnObjectPointerUpEvent(button); }
    // An open action bar, as the others see it: an object tagged "ActionBar".
    eng::GameObject* openBar() {
        eng::GameObject* b = t.world.createObject("ActionBar(Clone)");
        b->setTag("ActionBar");
        return b;
    }

    Bell* bell = nullptr;
    eng::GameObject* button = nullptr;
    OnClickCallFunctionComponent* click = nullptr;
};

TEST_F(OnClickTest, PressAndReleaseCallOnceOnTheRelease) {
    press();
    EXPECT_EQ(bell->rings, 0);
    release();
    EXPECT_EQ(bell->rings, 1);
    // The first release used up the press, so this one has nothing to complete.
    release();
    EXPECT_EQ(bell->rings, 1) << "a release without a press of its own calls nothing";
    CursorScript::OnObjectPointerDownEvent(bell->gameObject());
    CursorScript::OnObjectPointerUpEvent(bell->gameObject());
    EXPECT_EQ(bell->rings, 1) << "another object's tap";
}

TEST_F(OnClickTest, ABarOpenedBetweenPressAndReleaseTakesTheClickUnlessTheClickIgnoresIt) {
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "doNotDisableTheClick" : "the usual click");
        click->doNotDisableTheClick = ignore;
        bell->rings = 0;
        press();
        // The bar appears after the press was accepted, so the release has to look for it again.
        eng::GameObject* bar = openBar();
        release();
        EXPECT_EQ(bell->rings, ignore ? 1 : 0);
        eng::destroy(bar);
        t.frames(1);
        press();
        release();
        // The blocked click is not made up for later: the usual click goes from 0 to 1, and the
        // one that ignores the bar from 1 to 2.
        EXPECT_EQ(bell->rings, ignore ? 2 : 1);
    }
}

TEST_F(OnClickTest, OnlyMethodsComponentsExposeAreReached) {
    // One wrong link each time: a method Bell does not have, a component the bell object lacks,
    // and a method that is not exposed.
    for (auto [cls, fn] : {std::pair{"Bell", "Ring2"}, std::pair{"SpriteRenderer", "Ring"}, std::pair{"Bell", "destroy"}}) {
        click->className = cls;
        click->functionName = fn;
        press();
        release();
    }
    // Class and method are put right again, so the missing object is the only reason left for the
    // call to fail.
    click->className = "Bell";
    click->functionName = "Ring";
    click->objName = "nobody";
    press();
    release();
    EXPECT_EQ(bell->rings, 0);
    // The name "destroy" was among those tried; the bell still being there shows that it was not
    // carried out.
    EXPECT_NE(bell->gameObject(), nullptr);
}

TEST_F(OnClickTest, TheDeferredCallWithoutAMessageComesInTheLateUpdateOfTheRelease) {
    click->doNotWaitSecondClick = true;
    press();
    release();
    EXPECT_EQ(bell->rings, 0) << "not by the release itself";
    t.frames(1);
    EXPECT_EQ(bell->rings, 1);
    // The pending call is cleared once made, so later frames do not ring again.
    t.frames(2);
    EXPECT_EQ(bell->rings, 1);
}

// The object's own message must have been shown, as the box shows it: a
// text with a line break compares equal to what the bubble displayed.
TEST_F(OnClickTest, TheDeferredCallWaitsUntilTheObjectsMessageWasRead) {
    for (const char* shownKey : {"00_01_depart_portrait_lit", "00_01_depart_LookTable"}) {
        SCOPED_TRACE(shownKey);
        auto* own = button->getComponent<MessageBoxComponent>();
        // The component stays on the button after the first round and is used again in the second.
        if (!own) own = button->addComponent<MessageBoxComponent>();
        own->idMessage = "00_01_depart_portrait_lit";
        click->doNotWaitSecondClick = true;
        // The id remembered from the first round would otherwise satisfy the second, where a
        // different message is shown.
        click->lastmsgId.clear();
        bell->rings = 0;
        // The message is shown by another object, so what counts is the text that was read and not
        // who displayed it.
        auto* speaker = boxOn("speaker");
        speaker->Display(shownKey, shownKey);
        ASSERT_EQ(bubbles(), 1);
        press();
        release();
        t.frames(3);
        EXPECT_EQ(bell->rings, 0) << "the box is still open";
        speaker->DestroyMessageBoxQuiet();
        // The call may only come after the box has closed, and these frames give the component
        // time to notice that.
        t.frames(2);
        const bool same = std::string(shownKey) == own->idMessage;
        EXPECT_EQ(bell->rings, same ? 1 : 0);
        EXPECT_EQ(click->mouseUp, !same) << "the other text leaves the call pending";
        // The second round leaves the call pending on purpose; clearing the flag keeps it from
        // firing after the check.
        click->mouseUp = false;
        eng::destroy(speaker->gameObject());
        t.frames(1);
    }
}

TEST_F(OnClickTest, TheGamepadKeyCallsWhereverTheCursorIsWithinItsMenuScreen) {
    auto* menu = t.find("Canvas_UI")->addComponent<MainMenuController>();
    click->useGamepadKey = true;
    click->gamepadKey = InputManager::KeyName::ActionTop;
    click->menuRestriction = MainMenuController::CurrentMenu::Codex;
    // SetUp's frame ran before these fields were set, so start() is called by hand to make the
    // component act on them.
    click->start();
    auto key = [this](InputManager::KeyName k, bool pressed) {
        Key& kk = manager->key(k);
        kk.curState = pressed ? Key::KeyState::Pressed : Key::KeyState::Released;
        InputManager::OnInputEvent(kk);
    };
    key(InputManager::KeyName::ActionTop, true);
    // The whole pair is sent off the codex screen, so neither edge may call, nor may the press be
    // kept for later.
    key(InputManager::KeyName::ActionTop, false);
    EXPECT_EQ(bell->rings, 0) << "not on the codex screen";
    menu->setCurMenu(MainMenuController::CurrentMenu::Codex);
    key(InputManager::KeyName::ActionLeft, true);
    key(InputManager::KeyName::ActionLeft, false);
    EXPECT_EQ(bell->rings, 0) << "another key";
    key(InputManager::KeyName::ActionTop, true);
    // Press and release both reach the component, yet the pair makes just one call, and no cursor
    // was placed on the button for it.
    key(InputManager::KeyName::ActionTop, false);
    EXPECT_EQ(bell->rings, 1);
}

}  // namespace
