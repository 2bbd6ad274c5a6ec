/*
 * Tests what the possessor changes around itself when an object is taken or dropped, and which
 * inputs may drop it. Most tests get the lantern through carryLantern, release it at once with
 * directUnpossess or by a tap or key, and compare portals, path grid and animation flags.
 * Possession is state in the shared fixture, so the tests that loop over a table have to bring the
 * lantern back to free and reset what they switched before the next case.
 */
#include <gtest/gtest.h>

#include "engine/path/PathFinder.h"
#include "engine/render/Sprite.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MainMenuController.h"
#include "game/player/CursorScript.h"
#include "game/player/InputManager.h"
#include "tests/game/player/PossessionTestSupport.h"

namespace {

using possessiontest::PossessionWorld;
using playertest::screenOf;

struct PossessorTest : PossessionWorld {
    eng::PathFinder* finder() const { return t.find("AStar")->getComponent<eng::PathFinder>(); }
    // Two taps in quick succession at an empty spot; the second stays down.
    void doubleTap() {
        // The spot is away from the lantern at (3, -2) and the ghost at (0, 0). Each event gets a
        // frame of its own, and the second press is left down because the drop is expected on the
        // press, not on the lift.
        const eng::Vec2 at = screenOf(-5, 4);
        frameWith([at](eng::InputDevices& d) { d.touchDown(1, at); });
        frameWith([at](eng::InputDevices& d) { d.touchUp(1, at); });
        frameWith([at](eng::InputDevices& d) { d.touchDown(2, at); });
    }
    // Releases the pointer that doubleTap left down, which must happen before the next pair of
    // taps.
    void liftSecondTap() {
        const eng::Vec2 at = screenOf(-5, 4);
        frameWith([at](eng::InputDevices& d) { d.touchUp(2, at); });
    }
};

// Taking the lantern lists for reopening the boxes it switched off itself: portalClosed goes on
// the list, portalOpen is not touched, and portalOff was already off and must not be opened by the
// drop.
TEST_F(PossessorTest, CarryingClosesThePortalsThatCannotBeCrossedWithAnObjectAndDroppingOpensExactlyThose) {
    carryLantern();
    EXPECT_TRUE(portalBox("portalOpen")->enabled());
    EXPECT_FALSE(portalBox("portalClosed")->enabled());
    EXPECT_FALSE(portalBox("portalOff")->enabled());
    ASSERT_EQ(possessor->PortalsToEnable().size(), 1u);
    EXPECT_EQ(possessor->PortalsToEnable()[0].get(), portalBox("portalClosed"));

    // A portal that closes itself while an object is carried registers once.
    portalBox("portalOpen")->setEnabled(false);
    // Added twice but held once: portalClosed and portalOpen make 2, not 3.
    possessor->addPortalToEnabled(portalBox("portalOpen"));
    possessor->addPortalToEnabled(portalBox("portalOpen"));
    EXPECT_EQ(possessor->PortalsToEnable().size(), 2u);

    lantern->directUnpossess();
    EXPECT_TRUE(portalBox("portalOpen")->enabled());
    EXPECT_TRUE(portalBox("portalClosed")->enabled());
    EXPECT_FALSE(portalBox("portalOff")->enabled()) << "a portal that was off before stays off";
    EXPECT_FALSE(possessor->Unpossess()) << "nothing carried any more";
}

TEST_F(PossessorTest, PossessingRefusesAnObjectWithoutIdentityOrOneAlreadyCarried) {
    EXPECT_FALSE(possessor->Possess(nullptr));
    auto* bare = t.world.createObject("pebble")->addComponent<PosessibleComponent>();
    EXPECT_FALSE(possessor->Possess(bare));
    EXPECT_EQ(possessor->Possessed(), nullptr);
    EXPECT_TRUE(portalBox("portalClosed")->enabled()) << "a refusal changes nothing";
    carryLantern();
    EXPECT_FALSE(possessor->Possess(lantern));
    EXPECT_EQ(possessor->Possessed(), lantern);
}

TEST_F(PossessorTest, PossessingSolvesTheObjectsJournalEnigma) {
    auto* enigma = t.world.createObject("00_01_depart_J01")->addComponent<EnigmaComponent>();
    lantern->journalEnigmaOnPossess = enigma;
    lantern->RunPosses();
    // Checked with no frame run since RunPosses, so the enigma is solved as the possession starts.
    // The count of exactly 1 also rules out a second entry for the same name.
    EXPECT_TRUE(enigma->trigger);
    const auto& solved = gs->GameDataManager()->Enigmas();
    EXPECT_EQ(std::count(solved.begin(), solved.end(), "00_01_depart_J01"), 1);
}

TEST_F(PossessorTest, TheGridKeepsACarriedObjectClearOfObstaclesAndOfTheClosedPassages) {
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->rect = {0, 0, 50, 100};
    lantern->gameObject()->getComponent<eng::SpriteRenderer>()->sprite = sprite;
    // A closed passage (layer 8) that only counts while the ghost carries.
    auto* passage = t.world.createObject("passage");
    passage->setLayer(8);
    passage->transform()->setPosition({-5, 3, 0});
    passage->addComponent<eng::BoxCollider2D>();
    // The passage was added after the room was loaded, so the grid is scanned again; the walkable
    // result below is the baseline that gives the later blocked one its meaning.
    finder()->scan();
    eng::GridGraph& grid = finder()->grid();
    const eng::GridCoord cell = grid.nodeAt({-5, 3});
    ASSERT_TRUE(grid.walkable(cell));

    carryLantern();
    EXPECT_EQ(grid.obstacleMask, PossessorComponent::kCarryingObstacleMask);
    EXPECT_EQ(grid.obstacleTest, eng::ObstacleTest::Circle);
    // The 50 by 100 rectangle counts as 0.5 by 1 units here, so the larger side is 1, and 1 * 3.5
    // * scale 1 = 3.5.
    EXPECT_FLOAT_EQ(grid.diameter, 1 * 3.5f * 1) << "the sprite's larger side, 3.5 times, by the object's scale";
    EXPECT_FALSE(grid.walkable(cell)) << "rescanned with the closed passages";

    lantern->directUnpossess();
    EXPECT_EQ(grid.obstacleMask, PossessorComponent::kFreeObstacleMask);
    EXPECT_EQ(grid.obstacleTest, eng::ObstacleTest::Point);
    EXPECT_TRUE(grid.walkable(cell));

    // A grid marked not to erode keeps the point test while carrying.
    t.world.createObject("DoNotErode", t.find("AStar")->transform());
    // DoNotErode changes the obstacle test alone: the carrying mask is still applied, so closed
    // passages still count.
    carryLantern();
    EXPECT_EQ(grid.obstacleTest, eng::ObstacleTest::Point);
    EXPECT_EQ(grid.obstacleMask, PossessorComponent::kCarryingObstacleMask);
}

TEST_F(PossessorTest, ADoubleTapDropsTheCarriedObjectUnlessSomethingHoldsIt) {
    struct Case {
        const char* what;
        bool unpossessDisabled;
        const char* actionBar;  // "active", "inactive" or none
        bool drops;
    } cases[] = {
        {"a double tap", false, nullptr, true},
        {"letting go is disabled", true, nullptr, false},
        {"the action bar is open", false, "active", false},
        {"the action bar is hidden", false, "inactive", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        carryLantern();
        possessor->unpossessDisabled = c.unpossessDisabled;
        eng::GameObject* bar = nullptr;
        if (c.actionBar) {
            // The hidden bar shows that an object of this name must be active to hold the lantern;
            // its mere presence is not enough.
            bar = t.world.createObject("ActionBar(Clone)");
            bar->setActive(std::string(c.actionBar) == "active");
        }
        doubleTap();
        EXPECT_EQ(lantern->animUnPossess, c.drops);
        liftSecondTap();
        if (c.drops)
            runUntil([&] { return lantern->Possessor() == nullptr; });
        else
            lantern->directUnpossess();
        possessor->unpossessDisabled = false;
        if (bar) eng::destroy(bar);
        // A second between cases keeps this case's taps from counting as the first half of the
        // next double tap.
        t.runFor(1);
    }
}

TEST_F(PossessorTest, ADoubleTapCountsOnlyFromTouchAndMouse) {
    carryLantern();
    // The second tap of a double tap is down, but the device is the gamepad.
    possessor->unpossessDisabled = true;
    // With letting go disabled the pair of taps is registered without a drop. The second tap is
    // not lifted, so the double tap still stands when the event is raised by hand, and the device
    // is what differs between the two calls.
    doubleTap();
    possessor->unpossessDisabled = false;
    manager->setInputDevice(InputManager::InputDevice::Gamepad);
    CursorScript::OnPointerDownEvent.invoke();
    EXPECT_FALSE(lantern->animUnPossess);
    manager->setInputDevice(InputManager::InputDevice::Mouse);
    CursorScript::OnPointerDownEvent.invoke();
    EXPECT_TRUE(lantern->animUnPossess);
}

// The carried object is never hovered, so the possess key that acts on the
// hovered object could not give it back: in pad play the key lets go of it.
TEST_F(PossessorTest, InPadPlayThePossessKeyLetsGoOfTheCarriedObjectUnlessSomethingHoldsIt) {
    int pad = -1;
    frameWith([&pad](eng::InputDevices& d) { pad = d.padConnect("Test pad"); });
    auto* screens = t.find("Canvas_UI")->addComponent<MainMenuController>();
    struct Case {
        const char* what;
        // Separate from byPad so that the same E key can be tried in both modes; the touch-play
        // row is run with the mouse as its device.
        bool padPlay;
        bool byPad;  // the pad's X, else the keyboard's E
        bool unpossessDisabled;
        bool menuOpen;
        bool midPossession;
        bool drops;
    } cases[] = {
        {"the pad's X", true, true, false, false, false, true},
        {"the keyboard's E in pad play", true, false, false, false, false, true},
        {"the keyboard's E in touch play", false, false, false, false, false, false},
        {"letting go is disabled", true, true, true, false, false, false},
        {"a menu screen has the keys", true, true, false, true, false, false},
        {"the possession has not ended", true, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.midPossession)
            lantern->RunPosses();
        else
            carryLantern();
        manager->setInputDevice(c.padPlay ? InputManager::InputDevice::Gamepad : InputManager::InputDevice::Mouse);
        possessor->unpossessDisabled = c.unpossessDisabled;
        screens->setCurMenu(c.menuOpen ? MainMenuController::CurrentMenu::Main : MainMenuController::CurrentMenu::None);
        auto press = [&](bool down) {
            frameWith([&](eng::InputDevices& d) {
                if (c.byPad)
                    d.padButtonEvent(pad, eng::PadButton::X, down);
                else
                    d.keyEvent(eng::KeyCode::E, down);
            });
        };
        press(true);
        EXPECT_EQ(lantern->animUnPossess, c.drops);
        press(false);
        possessor->unpossessDisabled = false;
        screens->setCurMenu(MainMenuController::CurrentMenu::None);
        // A possession still being animated is first run to its end, so that directUnpossess below
        // acts on a carried lantern.
        if (c.midPossession) runUntil([&] { return !lantern->animPossess && !lantern->finAnimPossess; });
        if (c.drops)
            runUntil([&] { return lantern->Possessor() == nullptr; });
        else
            lantern->directUnpossess();
        EXPECT_EQ(possessor->Possessed(), nullptr);
        t.runFor(1);
    }
}

TEST_F(PossessorTest, AnimationsPossessAndDropByTheObjectsName) {
    // The message carries the object's name as text. Possession by this way is complete on return:
    // no animation, both sides linked, and the ghost scaled to 0 without a frame being run.
    ghostObj->sendMessage("runPossesfromGhost", std::string("lantern"));
    EXPECT_EQ(possessor->Possessed(), lantern);
    EXPECT_EQ(lantern->Possessor(), possessor);
    EXPECT_FALSE(lantern->animPossess) << "without animation";
    EXPECT_FLOAT_EQ(ghostObj->transform()->localScale().x, 0);
    ghostObj->sendMessage("runUnpossesfromGhost", std::string("lantern"));
    EXPECT_EQ(possessor->Possessed(), nullptr);
    ghostObj->sendMessage("runPossesfromGhost", std::string("nothing here"));
    EXPECT_TRUE(t.log.contains("no possessable object named \"nothing here\""));
}

}  // namespace
