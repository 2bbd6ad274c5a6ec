// The action bar: made once from the demo's template, its click delay, its
// closing by distance, by its object going and by its buttons, the ghost
// held while it is open, its buttons' colours, and the gamepad's face keys.
#include <gtest/gtest.h>

#include "tests/game/interface/BarTestSupport.h"

namespace {

using bartest::CountedPossessible;
using bartest::Offer;
using bartest::UsableAction;

// The bar is not made in the set-up. It comes into being when a test first asks for it, so a test
// can still change the canvas or the ghost beforehand.
struct MenuComponentTest : bartest::BarWorld {
    // A lantern-like object at the origin: look, action and a body.
    eng::GameObject* openOnThing(eng::Vec3 at = {0, 0, 0}) {
        eng::GameObject* go = thing("lamp", at, Offer{true, true, true, true});
        // The object gets one frame in the world before it is tapped, so that it can be picked.
        t.frames(1);
        tapAt(at.xy());
        return go;
    }
};

TEST_F(MenuComponentTest, TheBarComesFromItsTemplateOnceUnderTheCanvas) {
    // This has to be asked before Instance(), since that call makes the bar when there is none.
    EXPECT_FALSE(MenuComponent::Created());
    MenuComponent* m = MenuComponent::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(t.log.contains("CREATE MENU!"));
    EXPECT_EQ(m->transform()->parent(), t.find("Canvas_UI")->transform());
    EXPECT_EQ(m->gameObject()->tag(), "ActionBar");
    EXPECT_FALSE(MenuComponent::Active()) << "made closed";
    EXPECT_EQ(MenuComponent::Instance(), m);
    for (const char* name : {"Look", "Action", "Posses"}) EXPECT_NE(button(name), nullptr) << name;
    EXPECT_EQ(m->btnPosses.get(), button("Posses"));
}

TEST_F(MenuComponentTest, AnOverlayCanvasIsReportedWhenTheBarIsMade) {
    // The bar is picked in the room's world; an overlay's world is the screen's.
    canvas->renderMode = eng::RenderMode::ScreenSpaceOverlay;
    // The check runs while the bar is being made, so the canvas mode must be changed before this
    // first call. The count of one shows that it is reported a single time.
    ASSERT_NE(MenuComponent::Instance(), nullptr);
    EXPECT_EQ(t.log.count(eng::LogLevel::Warning), 1);
    EXPECT_TRUE(t.log.contains("\"Canvas_UI\" is a screen overlay"));
}

TEST_F(MenuComponentTest, AClickCountsOnlyOnceTheBarHasBeenOpenATenthOfASecond) {
    eng::GameObject* go = openOnThing();
    auto* body = go->getComponent<CountedPossessible>();
    ASSERT_TRUE(barOpen());
    bar()->PossesClick();
    bar()->ActionClick();
    bar()->LookClick();
    EXPECT_TRUE(barOpen()) << "too early: nothing happens";
    EXPECT_EQ(body->runs, 0);
    // Six frames of 0.02 s make 0.12 s, just over the tenth of a second. The three early clicks
    // above neither closed the bar nor used up its answer, so the same click now works.
    t.frames(6);  // 0.12 s
    bar()->PossesClick();
    EXPECT_FALSE(barOpen());
    EXPECT_EQ(body->runs, 1);
}

TEST_F(MenuComponentTest, TheCursorAtOnePointZeroFiveFromTheBarClosesIt) {
    openOnThing();
    ASSERT_TRUE(barOpen());
    // Measured by the bar's own frame step, so that nothing else moves the
    // cursor in between.
    bar()->transform()->setPosition({0, 0, 0});
    // The cursor is one unit in front of the bar. Counting depth, the distance would be about 1.45
    // and the bar would close, so only x and y are measured.
    cursor->transform()->setPosition({1.049f, 0, -1});
    bar()->update();
    EXPECT_TRUE(barOpen()) << "1.049 keeps it";
    // The limit itself already closes the bar, and it holds along y and below zero just as along
    // x.
    cursor->transform()->setPosition({0, -1.05f, -1});
    bar()->update();
    EXPECT_FALSE(barOpen()) << "1.05 closes it";
    EXPECT_EQ(bar()->curObj.get(), nullptr);
}

TEST_F(MenuComponentTest, TheGhostWaitsWhileTheBarIsOpenAndTheBarGoesWithItsObject) {
    // The ghost's component must exist before the bar opens, since opening is what disables it.
    auto* g = ghost->addComponent<GhostieComponent>();
    eng::GameObject* go = openOnThing();
    auto* hover = go->getComponent<MouseComponent>();
    ASSERT_TRUE(barOpen());
    EXPECT_TRUE(g->disabled);
    EXPECT_TRUE(hover->MenuOpen());
    // Nobody tells the bar to close here. It has to notice by itself that its object is gone, and
    // it must then release the ghost, who would otherwise stay disabled.
    eng::destroy(go);
    t.frames(6);
    EXPECT_FALSE(barOpen()) << "closed within a tenth of a second";
    EXPECT_FALSE(g->disabled);
}

TEST_F(MenuComponentTest, TheButtonsDoWhatTheySayAndCloseTheBar) {
    eng::GameObject* go = openOnThing();
    t.frames(6);
    bar()->ActionClick();
    EXPECT_EQ(go->getComponent<UsableAction>()->runs, 1);
    EXPECT_FALSE(go->getComponent<MouseComponent>()->MenuOpen());
    EXPECT_TRUE(go->getComponent<VelmorComponent>()->ISPOS);

    // The bar is opened a second time on the same object. The click delay starts over with each
    // opening, so another six frames are needed before the look counts.
    tapAt({0, 0});
    t.frames(6);
    bar()->LookClick();
    EXPECT_FALSE(barOpen());
    EXPECT_EQ(bubbles(), 1) << "the object's look shows";
}

TEST_F(MenuComponentTest, AButtonPressedUnderThePointerRaisesItsClick) {
    eng::GameObject* go = openOnThing();
    t.frames(6);
    MenuButtonComponent* posses = button("Posses");
    ASSERT_NE(posses, nullptr);
    // The position is read only after the bar has opened, as it opens where the object is and
    // takes its buttons along.
    const eng::Vec3 at = posses->transform()->position();
    cursor->transform()->setPosition({at.x, at.y, -1});
    t.frames(1);
    EXPECT_EQ(bar()->MouseOver(), posses) << "the hover is on the button, not the object behind";
    EXPECT_FALSE(MenuComponent::CanOpenNew());
    EXPECT_EQ(posses->image->color(), posses->selectedColor);
    CursorScript::OnObjectPointerDownEvent(pickAt(at.xy()));
    EXPECT_EQ(go->getComponent<CountedPossessible>()->runs, 1);
    EXPECT_FALSE(barOpen());
}

TEST_F(MenuComponentTest, TheButtonColoursFollowUsableAndPointer) {
    MenuComponent* m = MenuComponent::Instance();
    m->OpenAction();
    MenuButtonComponent* b = button("Look");
    b->setInteractable(false);
    EXPECT_EQ(b->image->color(), b->disabledColor);
    // The pointer's arrival is remembered even while the button is greyed. Once it becomes usable
    // again it takes the selected colour without a second pointerEnter().
    b->pointerEnter();
    EXPECT_EQ(b->image->color(), b->disabledColor);
    EXPECT_EQ(m->MouseOver(), nullptr) << "a greyed button is never the one under the pointer";
    b->setInteractable(true);
    EXPECT_EQ(b->image->color(), b->selectedColor);
    b->pointerExit();
    EXPECT_EQ(b->image->color(), b->normalColor);
}

TEST_F(MenuComponentTest, TheFaceKeysStandForTheButtonsOnlyWithTheGamepad) {
    eng::GameObject* go = openOnThing();
    auto* body = go->getComponent<CountedPossessible>();
    t.frames(6);
    manager->setInputDevice(InputManager::InputDevice::Mouse);
    Key& key = manager->key(InputManager::KeyName::ActionLeft);
    // The key is set and raised by hand, so that the mouse remains the current device while the
    // event goes out.
    key.curState = Key::KeyState::Pressed;
    InputManager::OnInputEvent(key);
    EXPECT_TRUE(barOpen()) << "not with the mouse";
    padKey(InputManager::KeyName::ActionLeft, false);
    EXPECT_TRUE(barOpen()) << "a release does nothing";
    EXPECT_EQ(body->runs, 0);
    // The left key stands for "Posses", and below the right one stands for "Action" and the top
    // one for "Look". The right key is tried with its button greyed, and since the bar stays open
    // the top key can still be tested on it.
    padKey(InputManager::KeyName::ActionLeft);
    EXPECT_EQ(body->runs, 1);
    EXPECT_FALSE(barOpen());

    tapAt({0, 0});
    t.frames(6);
    button("Action")->setInteractable(false);
    padKey(InputManager::KeyName::ActionRight);
    EXPECT_TRUE(barOpen()) << "a greyed button's key does nothing";
    padKey(InputManager::KeyName::ActionTop);
    EXPECT_FALSE(barOpen());
    EXPECT_EQ(bubbles(), 1);
}

}  // namespace
