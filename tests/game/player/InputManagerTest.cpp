/*
 * Drives the input manager through scripted device events and checks what it announces, frame by
 * frame. Each step feeds touches, mouse, keys or pad events into one frame, lets the manager poll
 * them, then compares the announcements gathered since the last check, written as a key name with
 * + for a press and - for a release. Timing is therefore part of every expectation: an edge
 * belongs to one frame, and a lifted finger still counts during the frame of its lift. Several
 * tests also read state shared through statics, such as the map flag and the zoom values.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "game/core/GameSingleton.h"
#include "game/interface/CodexZoomComponent.h"
#include "game/player/InputManager.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/TouchInput.h"
#include "tests/game/player/PlayerTestSupport.h"

namespace {

using playertest::PlayerWorld;
using Strings = std::vector<std::string>;
using eng::InputDevices;
using eng::Vec2;

// take() hands over what was announced since the last call and empties the list, so a test that
// skips a take() finds the earlier keys in its next comparison.
struct InputManagerTest : PlayerWorld {
    // A ghost as the rooms have it, for the double tap.
    playertest::CarryingPossessor* makeGhost() {
        // The double tap opens the menu only while such a possessor exists and carries nothing, so
        // tests about the menu must call this first.
        return t.world.createObject("ghostie")->addComponent<playertest::CarryingPossessor>();
    }
    // A quick tap, lifted, then a second touch that begins as a double tap
    // and stays down.
    void doubleTapAndHold(Vec2 at = {300, 300}) {
        // Down, up and down need a frame each, so that the manager sees the first touch end before
        // the second begins. The second touch has id 2 and is left down; the caller has to lift it
        // before starting another gesture.
        frameWith([at](InputDevices& d) { d.touchDown(1, at); });
        frameWith([at](InputDevices& d) { d.touchUp(1, at); });
        frameWith([at](InputDevices& d) { d.touchDown(2, at); });
    }
};

TEST_F(InputManagerTest, AHeldTouchPressesOnceAndReleasesOnceAndACancelledOneNeverReleases) {
    frameWith([](InputDevices& d) { d.touchDown(1, {100, 200}); });
    EXPECT_EQ(take(), Strings{"ActionRight+"});
    EXPECT_EQ(manager->key(InputManager::KeyName::ActionRight).cursorPos, (eng::Vec3{100, 200, 0}));
    // Moving and holding are silent: neither the move nor the ten frames after it may repeat the
    // press.
    frameWith([](InputDevices& d) { d.touchMove(1, {150, 220}); });
    t.frames(10);
    EXPECT_TRUE(take().empty());
    frameWith([](InputDevices& d) { d.touchUp(1, {160, 230}); });
    EXPECT_EQ(take(), Strings{"ActionRight-"});
    // The release carries the place of the lift, (160, 230), and neither that of the press nor
    // that of the last move.
    EXPECT_EQ(manager->key(InputManager::KeyName::ActionRight).cursorPos, (eng::Vec3{160, 230, 0}));

    frameWith([](InputDevices& d) { d.touchDown(3, {400, 400}); });
    // A cancelled touch leaves its press without a matching release, so a listener that waits for
    // the minus sign cannot count on getting one.
    frameWith([](InputDevices& d) { d.touchCancel(3); });
    t.frames(3);
    EXPECT_EQ(take(), Strings{"ActionRight+"});
}

TEST_F(InputManagerTest, TheMouseActsAsTheFirstTouch) {
    // Pressed, held and released over three frames.
    frameWith([](InputDevices& d) {
        // The move comes before the button, so the press already happens at (50, 60) and the next
        // frame has a known starting point.
        d.mouseMoveEvent({50, 60});
        d.mouseButtonEvent(0, true);
    });
    EXPECT_EQ(TouchInput::touchCount(), 1);
    frameWith([](InputDevices& d) { d.mouseMoveEvent({70, 60}); });
    EXPECT_EQ(TouchInput::getTouch(0).phase, eng::TouchPhase::Moved);
    // 70 - 50 = 20 across and 60 - 60 = 0 down: the delta is measured from the place of the
    // previous frame.
    EXPECT_EQ(TouchInput::getTouch(0).deltaPosition, (Vec2{20, 0}));
    frameWith([](InputDevices& d) { d.mouseButtonEvent(0, false); });
    EXPECT_EQ(take(), (Strings{"ActionRight+", "ActionRight-"}));
    EXPECT_EQ(manager->key(InputManager::KeyName::ActionRight).cursorPos, (eng::Vec3{70, 60, 0}));
    // The touch is still listed in the frame of its release; it takes one frame more for the count
    // to fall to 0.
    t.frames(1);
    EXPECT_EQ(TouchInput::touchCount(), 0);

    // A click that comes down and goes up between two frames shows in two.
    frameWith([](InputDevices& d) {
        // Both edges arrive in the same frame. Press and release are spread over two frames so
        // that a fast click is not lost and listeners still hear both, in order.
        d.mouseButtonEvent(0, true);
        d.mouseButtonEvent(0, false);
    });
    EXPECT_EQ(take(), Strings{"ActionRight+"});
    t.frames(1);
    EXPECT_EQ(take(), Strings{"ActionRight-"});

    // A finger already down stays the first touch; the mouse comes after it.
    frameWith([](InputDevices& d) { d.touchDown(1, {500, 500}); });
    frameWith([](InputDevices& d) { d.mouseButtonEvent(0, true); });
    ASSERT_EQ(TouchInput::touchCount(), 2);
    EXPECT_EQ(TouchInput::getTouch(0).position, (Vec2{500, 500}));
    // The finger gives ActionRight+, and the mouse as second touch gives Hint+ and no second
    // ActionRight+.
    EXPECT_EQ(take(), (Strings{"ActionRight+", "Hint+"}));
}

TEST_F(InputManagerTest, ADoubleClickIsADoubleTapButASlowOneOrOneFarAwayIsNot) {
    makeGhost();
    // One click takes two frames, press and release, so two calls in a row stay well within the
    // time of a double click.
    auto click = [this](Vec2 at) {
        frameWith([at](InputDevices& d) {
            d.mouseMoveEvent(at);
            d.mouseButtonEvent(0, true);
        });
        frameWith([](InputDevices& d) { d.mouseButtonEvent(0, false); });
    };
    click({100, 100});
    click({110, 100});
    // The first click gives ActionRight+ and ActionRight-. The second, 10 pixels away, gives
    // ActionRight+ with a Menu pair in its press frame, then ActionRight- with another Menu pair
    // in its release frame.
    EXPECT_EQ(take(), (Strings{"ActionRight+", "ActionRight-", "ActionRight+", "Menu+", "Menu-", "ActionRight-", "Menu+",
                               "Menu-"}))
        << "the second press lasts two frames: Menu in each";

    // The pause keeps the next click from pairing with the double click above.
    t.runFor(1);
    click({100, 100});
    t.runFor(0.5f);  // longer than a double-click allows
    click({100, 100});
    // This click is 300 pixels from the one before it, so distance alone has to rule it out.
    click({400, 100});  // quick, but too far from the last click
    // Only Menu+ is looked for; the three clicks still announce their ordinary ActionRight edges.
    for (const auto& k : take()) EXPECT_NE(k, "Menu+");
}

TEST_F(InputManagerTest, ASecondFingerHintsOnceWhileItStaysAndReleasesWhenAtMostOneRemains) {
    frameWith([](InputDevices& d) { d.touchDown(1, {100, 100}); });
    frameWith([](InputDevices& d) { d.touchDown(2, {300, 100}); });
    // Hint+ belongs to the change from one finger to two. Holding both for twenty frames, or
    // adding a third, must not repeat it.
    t.frames(20);
    frameWith([](InputDevices& d) { d.touchDown(3, {500, 100}); });
    EXPECT_EQ(take(), (Strings{"ActionRight+", "Hint+"}));
    EXPECT_TRUE(manager->hintFlag);
    frameWith([](InputDevices& d) { d.touchUp(3, {500, 100}); });
    // Finger 3 is gone by now, but finger 2 still counts in the frame of its lift, so the count is
    // 2 and the hint stays. In the next frame only finger 1 is left and Hint- follows.
    frameWith([](InputDevices& d) { d.touchUp(2, {300, 100}); });
    EXPECT_TRUE(take().empty()) << "a lifted finger counts during its last frame";
    t.frames(1);
    EXPECT_EQ(take(), Strings{"Hint-"});
    t.frames(5);
    EXPECT_TRUE(take().empty());
}

// Each row changes one condition around the same gesture. The ordinary taps are announced in every
// row; only the Menu pair depends on the row.
TEST_F(InputManagerTest, DoubleTapOpensTheMenuOnlyWithAFreeGhostAndNoBoxOfItsOwn) {
    struct Case {
        const char* what;
        bool ghost;
        bool possessing;
        const char* blocker;  // an active object of this name
        bool menu;
    } cases[] = {
        {"no ghost (title, start-up)", false, false, nullptr, false},
        {"a free ghost", true, false, nullptr, true},
        {"the ghost carries an object", true, true, nullptr, false},
        {"a Close button", true, false, "Close", false},
        {"an exit button", true, false, "exit", false},
        {"an instant text", true, false, "Text(Clone)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything a row creates is collected here and destroyed at its end, since a leftover
        // ghost or blocker would decide the next row.
        std::vector<eng::GameObject*> made;
        if (c.ghost) {
            auto* possessor = makeGhost();
            made.push_back(possessor->gameObject());
            if (c.possessing) {
                auto* carried = t.world.createObject("crate")->addComponent<PosessibleComponent>();
                possessor->carry(carried);
                made.push_back(carried->gameObject());
            }
        }
        if (c.blocker) made.push_back(t.world.createObject(c.blocker));
        // A full second without input separates the rows, so the first tap of this one cannot
        // count as the second tap of the last.
        t.runFor(1);
        doubleTapAndHold();
        Strings first = take();
        t.frames(2);
        // Two frames with the finger down give two Menu pairs, because the double tap is announced
        // anew in each frame it lasts.
        Strings held = take();
        // The finger left down by doubleTapAndHold is lifted and whatever that announces is thrown
        // away, so the next row starts with no touch and an empty list.
        frameWith([](InputDevices& d) { d.touchUp(2, {300, 300}); });
        take();
        if (c.menu) {
            EXPECT_EQ(first, (Strings{"ActionRight+", "ActionRight-", "ActionRight+", "Menu+", "Menu-"}));
            EXPECT_EQ(held, (Strings{"Menu+", "Menu-", "Menu+", "Menu-"})) << "again in every frame it lasts";
        } else {
            EXPECT_EQ(first, (Strings{"ActionRight+", "ActionRight-", "ActionRight+"}));
            EXPECT_TRUE(held.empty());
        }
        for (auto* o : made) eng::destroy(o);
        // Destroyed objects go at the end of a frame, so one has to pass before the next row is
        // set up.
        t.frames(1);
    }
}

TEST_F(InputManagerTest, OneFrameAnnouncesInItsFixedOrder) {
    makeGhost();
    frameWith([](InputDevices& d) { d.touchDown(1, {200, 200}); });
    frameWith([](InputDevices& d) { d.touchUp(1, {200, 200}); });
    // The first tap is only preparation; its two edges are dropped so that the comparison below
    // covers a single frame.
    take();
    // One frame: the second tap of a double tap, a second finger, two keys
    // and the map request.
    frameWith([](InputDevices& d) {
        // Touch 4 lands where the first tap was and completes the double tap. Touch 5 is the
        // second finger, which asks for the hint.
        d.touchDown(4, {200, 200});
        d.touchDown(5, {600, 200});
        d.keyEvent(eng::KeyCode::Escape, true);
        d.keyEvent(eng::KeyCode::Q, true);
        d.keyEvent(eng::KeyCode::Q, false);
        InputManager::mapFlag = true;
    });
    // The order is the manager's and not that of the events: Escape went in before Q, yet
    // ActionTop comes before Menu. First the tap and its double tap, then the keys, then the map
    // request as a DPad_Left pair, and the hint last. Escape stays down, so its Menu+ has no
    // release, while Q gives both edges in one frame.
    EXPECT_EQ(take(), (Strings{"ActionRight+", "Menu+", "Menu-", "ActionTop+", "ActionTop-", "Menu+", "DPad_Left+",
                               "DPad_Left-", "Hint+"}));
    // The request is used up by the frame that announces it. The flag is static, so one left set
    // would carry over into later frames.
    EXPECT_FALSE(InputManager::mapFlag);
}

TEST_F(InputManagerTest, TheTwelveKeysComeFromTheKeyboardAndThePad) {
    struct Case {
        eng::KeyCode key;
        eng::PadButton button;
        const char* name;
    } cases[] = {
        {eng::KeyCode::Q, eng::PadButton::Y, "ActionTop"},
        {eng::KeyCode::Backspace, eng::PadButton::B, "ActionBottom"},
        {eng::KeyCode::Return, eng::PadButton::A, "ActionRight"},
        {eng::KeyCode::E, eng::PadButton::X, "ActionLeft"},
        {eng::KeyCode::H, eng::PadButton::Back, "Hint"},
        {eng::KeyCode::Escape, eng::PadButton::Start, "Menu"},
        {eng::KeyCode::Up, eng::PadButton::DPadUp, "DPad_UP"},
        {eng::KeyCode::Down, eng::PadButton::DPadDown, "DPad_Down"},
        {eng::KeyCode::Left, eng::PadButton::DPadLeft, "DPad_Left"},
        {eng::KeyCode::Right, eng::PadButton::DPadRight, "DPad_Right"},
        {eng::KeyCode::LeftShift, eng::PadButton::LeftShoulder, "Bumper"},
        {eng::KeyCode::Tab, eng::PadButton::RightShoulder, "BumperR"},
    };
    int pad = -1;
    frameWith([&pad](InputDevices& d) { pad = d.padConnect("Test pad"); });
    // No touch has happened yet, so this is the starting position. It is compared again after all
    // keys, ActionRight included, have gone through.
    const eng::Vec3 untouched = manager->key(InputManager::KeyName::ActionRight).cursorPos;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        // Press and release go into separate frames, first from the keyboard and then from the
        // pad, and both devices must give the same pair of names.
        frameWith([&](InputDevices& d) { d.keyEvent(c.key, true); });
        frameWith([&](InputDevices& d) { d.keyEvent(c.key, false); });
        EXPECT_EQ(take(), (Strings{name + "+", name + "-"}));
        frameWith([&](InputDevices& d) { d.padButtonEvent(pad, c.button, true); });
        frameWith([&](InputDevices& d) { d.padButtonEvent(pad, c.button, false); });
        EXPECT_EQ(take(), (Strings{name + "+", name + "-"}));
    }
    EXPECT_EQ(manager->key(InputManager::KeyName::ActionRight).cursorPos, untouched) << "buttons leave the position";
}

TEST_F(InputManagerTest, TheLeftBumperSpeedsTheStickAndIsHeldBetweenItsEdges) {
    int pad = -1;
    frameWith([&pad](InputDevices& d) {
        pad = d.padConnect("Test pad");
        d.padAxisEvent(pad, eng::PadAxis::LeftX, 1);
        d.padAxisEvent(pad, eng::PadAxis::LeftY, -1);
    });
    EXPECT_EQ(manager->axis, (Vec2{1, -1}));
    EXPECT_FALSE(manager->bumperLPressed);
    frameWith([&](InputDevices& d) { d.padButtonEvent(pad, eng::PadButton::LeftShoulder, true); });
    // The bumper goes down once and is then held without new events, so the flag has to last from
    // the press to the release.
    t.frames(3);
    EXPECT_TRUE(manager->bumperLPressed);
    EXPECT_FLOAT_EQ(manager->bumper, 2.5f);
    // 1 x 2.5 = 2.5 and -1 x 2.5 = -2.5. Four frames have passed with the bumper down, so the
    // factor applies to the raw stick value and does not build up from frame to frame.
    EXPECT_EQ(manager->axis, (Vec2{2.5f, -2.5f}));
    frameWith([&](InputDevices& d) { d.padButtonEvent(pad, eng::PadButton::LeftShoulder, false); });
    EXPECT_FALSE(manager->bumperLPressed);
    // The stick itself never moved; with the factor gone the same deflection reads as 1 and -1
    // again.
    EXPECT_EQ(manager->axis, (Vec2{1, -1}));
}

TEST_F(InputManagerTest, TheDeviceChangesOncePerChange) {
    int pad = -1;
    frameWith([&pad](InputDevices& d) { pad = d.padConnect("Test pad"); });
    EXPECT_TRUE(devices.empty()) << "a pad that only connects is not used yet";
    frameWith([&](InputDevices& d) { d.padButtonEvent(pad, eng::PadButton::A, true); });
    // The button stays down for several frames, but the device is reported once, as it is the
    // change that counts.
    t.frames(5);
    frameWith([&](InputDevices& d) { d.padButtonEvent(pad, eng::PadButton::A, false); });
    EXPECT_EQ(devices, Strings{"Gamepad"});
    EXPECT_EQ(manager->inputDevice(), InputManager::InputDevice::Gamepad);
    EXPECT_EQ(take(), (Strings{"ActionRight+", "ActionRight-"})) << "the pad's A taps";

    // A touch switches back at its press, before the press is announced.
    InputManager::OnInputEvent.add([this](Key&) { heard.push_back(devices.back()); }, listener);
    frameWith([](InputDevices& d) { d.touchDown(1, {10, 10}); });
    t.frames(3);
    EXPECT_EQ(devices, (Strings{"Gamepad", "Mouse"}));
    EXPECT_EQ(take(), (Strings{"ActionRight+", "Mouse"}));

    // A pushed stick switches too, even with the finger still down.
    frameWith([&](InputDevices& d) { d.padAxisEvent(pad, eng::PadAxis::LeftX, 0.8f); });
    EXPECT_EQ(devices, (Strings{"Gamepad", "Mouse", "Gamepad"}));
    // Letting the stick go back to 0 ends the pad's claim, and finger 1, never lifted since its
    // press, makes the device Mouse again.
    frameWith([&](InputDevices& d) { d.padAxisEvent(pad, eng::PadAxis::LeftX, 0); });
    EXPECT_EQ(devices, (Strings{"Gamepad", "Mouse", "Gamepad", "Mouse"})) << "the finger held down wins back";

    // Four changes are recorded so far. The first call makes the fifth, and the second finds the
    // gamepad already in use and reports nothing.
    manager->EmulateGamepad();
    manager->EmulateGamepad();
    EXPECT_EQ(devices.size(), 5u);
}

TEST_F(InputManagerTest, BlockControlsSilences249FramesAndPollsOnThe250th) {
    manager->BlockControls(250);
    // A request made during the block is kept, unlike the touch edges, which are lost if no poll
    // sees them.
    InputManager::mapFlag = true;
    frameWith([](InputDevices& d) { d.touchDown(1, {10, 10}); });
    // The frame of the touch, these 247 and the frame of the lift make 1 + 247 + 1 = 249, all of
    // them silent. The next frame is the 250th and polls again.
    t.frames(247);
    frameWith([](InputDevices& d) { d.touchUp(1, {10, 10}); });  // frame 249
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(manager->isBlocked);
    t.frames(1);
    EXPECT_EQ(take(), (Strings{"DPad_Left+", "DPad_Left-"})) << "the map waited; the finger's edges are gone";
    EXPECT_FALSE(manager->isBlocked);
    // Both log lines are counted and not just looked for, so a block announced anew in each frame
    // would fail here.
    int blocked = 0, unblocked = 0;
    for (const auto& l : t.log.lines) {
        blocked += l.text == "Input manager::Controls blocked!";
        unblocked += l.text == "Input manager::Controls UNblocked!";
    }
    EXPECT_EQ(blocked, 1);
    EXPECT_EQ(unblocked, 1);
}

TEST_F(InputManagerTest, PinchZoomStaysWithinOneAndFourAndEveryMovingFingerPans) {
    // The zoom is switched through this object, and the frame after it lets the component start
    // before it is used.
    auto* gs = t.world.createObject("LevelHelper")->addComponent<GameSingleton>();
    t.frames(1);
    // Fingers get ids from 10 upward in list order, and move() uses the same numbering, so
    // position i in both lists means the same finger.
    auto fingers = [this](std::vector<Vec2> from) {
        frameWith([from](InputDevices& d) {
            for (size_t i = 0; i < from.size(); ++i) d.touchDown(10 + i, from[i]);
        });
    };
    auto move = [this](std::vector<Vec2> to) {
        frameWith([to](InputDevices& d) {
            for (size_t i = 0; i < to.size(); ++i) d.touchMove(10 + i, to[i]);
        });
    };

    // Closed: nothing changes.
    fingers({{500, 300}, {600, 300}});
    // The fingers spread from 100 to 200 pixels with the zoom off. That distance is not made up
    // for later: the next move is measured from 200.
    move({{450, 300}, {650, 300}});
    EXPECT_FLOAT_EQ(CodexZoomComponent::scaleMulitplier, 1);
    EXPECT_EQ(CodexZoomComponent::dragPos, Vec2{});

    gs->setIsZoomOn(true);
    move({{400, 300}, {700, 300}});  // spread by 100 pixels
    // The distance grows from 200 to 300, and 100 pixels add 0.5 to the scale of 1.
    EXPECT_FLOAT_EQ(CodexZoomComponent::scaleMulitplier, 1.5f);
    EXPECT_EQ(CodexZoomComponent::dragPos, (Vec2{0, 0})) << "the two moves cancel out";
    move({{0, 300}, {1200, 300}});
    // From 300 to 1200 pixels is 900 more, which at the same rate would give 1.5 + 4.5 = 6; the
    // scale stops at 4.
    EXPECT_FLOAT_EQ(CodexZoomComponent::scaleMulitplier, 4);
    move({{590, 300}, {600, 300}});
    // From 1200 down to 10 pixels would take the scale far below zero; it stops at 1.
    EXPECT_FLOAT_EQ(CodexZoomComponent::scaleMulitplier, 1);

    // A third finger: no zoom, but every moving finger still pans.
    frameWith([](InputDevices& d) { d.touchDown(12, {100, 100}); });
    // The pan has piled up over the earlier moves, so the next check uses the difference and not
    // the value itself.
    const Vec2 before = CodexZoomComponent::dragPos;
    move({{590, 340}, {700, 320}, {130, 100}});
    EXPECT_FLOAT_EQ(CodexZoomComponent::scaleMulitplier, 1);
    // Finger 10 moves by (0, 40), finger 11 by (100, 20) and finger 12 by (30, 0), which adds up
    // to (130, 60).
    EXPECT_EQ(CodexZoomComponent::dragPos - before, (Vec2{0 + 100 + 30, 40 + 20 + 0}));

    // With the singleton switched off the pan stops; the zoom does not.
    frameWith([](InputDevices& d) { d.touchUp(12, {130, 100}); });
    // The lifted finger still counts in its last frame; after this one only two are left and the
    // pinch works again.
    t.frames(1);
    gs->setEnabled(false);
    const Vec2 pan = CodexZoomComponent::dragPos;
    // The moves are (-50, 0) and (100, 0). They add up to (50, 0), so a pan that was still running
    // would show, while the wider spread raises the scale.
    move({{540, 340}, {800, 320}});
    EXPECT_EQ(CodexZoomComponent::dragPos, pan);
    EXPECT_GT(CodexZoomComponent::scaleMulitplier, 1);
}

TEST_F(InputManagerTest, HandlersRemovedOrDestroyedDuringAnAnnouncementAreNotCalled) {
    auto* early = t.world.createObject("early");
    auto* doomed = t.world.createObject("doomed");
    eng::Ref<eng::GameObject> doomedRef(doomed);
    Strings calls;
    // Declared ahead of the first handler, which captures it by reference and so sees the token
    // assigned further down.
    eng::EventToken later = 0;
    InputManager::OnInputEvent.add(
        [&](Key& k) {
            calls.push_back("early " + playertest::keyText(k));
            InputManager::OnInputEvent.remove(later);
            // Reading through the reference keeps the second announcement from touching the object
            // once it is gone.
            if (eng::GameObject* d = doomedRef.get()) eng::destroy(d);
        },
        early);
    later = InputManager::OnInputEvent.add([&](Key& k) { calls.push_back("later " + playertest::keyText(k)); }, early);
    InputManager::OnInputEvent.add([&](Key& k) { calls.push_back("doomed " + playertest::keyText(k)); }, doomed);

    frameWith([](InputDevices& d) { d.touchDown(1, {10, 10}); });
    // The destroyed object goes at the end of this frame: within the frame it
    // still hears, after it never again.
    EXPECT_EQ(calls, (Strings{"early ActionRight+", "doomed ActionRight+"}));
    calls.clear();
    // The second announcement finds only the early handler: "later" was removed before its first
    // turn, and the owner of "doomed" no longer exists.
    frameWith([](InputDevices& d) { d.touchUp(1, {10, 10}); });
    EXPECT_EQ(calls, Strings{"early ActionRight-"});
}

TEST_F(InputManagerTest, ADuplicateRemovesItselfAndTheFirstStays) {
    auto* second = t.world.createObject("InputManager")->addComponent<InputManager>();
    // The duplicate finds the first instance while this frame runs; right after addComponent
    // nothing has been checked yet.
    t.frames(1);
    EXPECT_TRUE(t.log.contains("InputManager.Another instance found! Deleting duplicate..."));
    EXPECT_EQ(InputManager::Instance(), manager);
    (void)second;
    // The surviving manager's object is persistent, and the duplicate's arrival does not change
    // that.
    EXPECT_TRUE(manager->gameObject()->persistent());
}

}  // namespace
