// The device state over frames: key and button edges, touch phases and tap
// counts, pads connecting and going away, and named buttons and axes.
#include <gtest/gtest.h>

#include <limits>

#include "engine/input/Devices.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "tests/support/TestWorld.h"

namespace eng {
namespace {

// Frames of the device layer alone, 20 ms apart.
class Frames {
public:
    InputDevices d;
    // Moves the clock and opens a frame. Events sent after this call belong to the new frame, and
    // the edges of the one before are gone.
    void next(double seconds = 0.02) {
        now_ += seconds;
        d.beginFrame(now_);
    }
    double now() const { return now_; }

private:
    double now_ = 0;
};

// The three answers about one key, compared together so that a failing check shows a wrong edge as
// well as a wrong state. The order is held, down, up.
struct KeyReading {
    bool held, down, up;
    bool operator==(const KeyReading&) const = default;
};
KeyReading read(const InputDevices& d, KeyCode k) { return {d.key(k), d.keyDown(k), d.keyUp(k)}; }

TEST(InputKeys, DownHeldUpOverFrames) {
    Frames f;
    f.next();
    f.d.keyEvent(KeyCode::Escape, true);
    EXPECT_EQ(read(f.d, KeyCode::Escape), (KeyReading{true, true, false}));
    // The down edge lasts one frame, while the held state stays until the release.
    f.next();
    EXPECT_EQ(read(f.d, KeyCode::Escape), (KeyReading{true, false, false}));
    f.next();
    // A second "down" from a device that repeats does not press again.
    f.d.keyEvent(KeyCode::Escape, true);
    EXPECT_EQ(read(f.d, KeyCode::Escape), (KeyReading{true, false, false}));
    f.d.keyEvent(KeyCode::Escape, false);
    EXPECT_EQ(read(f.d, KeyCode::Escape), (KeyReading{false, false, true}));
    f.next();
    EXPECT_EQ(read(f.d, KeyCode::Escape), (KeyReading{false, false, false}));
    EXPECT_EQ(read(f.d, KeyCode::Space), (KeyReading{false, false, false}));
}

TEST(InputKeys, PressAndReleaseBetweenTwoFramesShowBothEdges) {
    Frames f;
    f.next();
    f.d.keyEvent(KeyCode::Space, true);
    f.d.keyEvent(KeyCode::Space, false);
    // The key is already up again, but both edges are kept for the frame, so a tap shorter than a
    // frame is not lost to code that polls.
    EXPECT_EQ(read(f.d, KeyCode::Space), (KeyReading{false, true, true}));
    f.d.mouseButtonEvent(1, true);
    f.d.mouseButtonEvent(1, false);
    EXPECT_TRUE(f.d.mouseButtonDown(1));
    EXPECT_TRUE(f.d.mouseButtonUp(1));
    EXPECT_FALSE(f.d.mouseButton(1));
    f.next();
    EXPECT_EQ(read(f.d, KeyCode::Space), (KeyReading{false, false, false}));
    EXPECT_FALSE(f.d.mouseButtonDown(1));
    EXPECT_FALSE(f.d.mouseButtonUp(1));
}

TEST(InputMouse, WheelIsPerFrameAndOutOfRangeButtonsReadIdle) {
    Frames f;
    f.next();
    f.d.mouseWheelEvent({0, 1});
    f.d.mouseWheelEvent({0, 2});
    f.d.mouseMoveEvent({10, 20});
    // Wheel steps within a frame add up: 1 + 2 = 3. The next frame starts from zero again, while
    // the mouse position is a state and stays.
    EXPECT_EQ(f.d.mouseScrollDelta(), (Vec2{0, 3}));
    // A button number outside the range is dropped when sent and reads as idle when asked for,
    // without an error.
    f.d.mouseButtonEvent(7, true);
    EXPECT_FALSE(f.d.mouseButton(7));
    EXPECT_FALSE(f.d.mouseButton(-1));
    f.next();
    EXPECT_EQ(f.d.mouseScrollDelta(), (Vec2{0, 0}));
    EXPECT_EQ(f.d.mousePosition(), (Vec2{10, 20}));
}

// --- touches

TEST(InputTouches, PhasesPositionsAndDelta) {
    Frames f;
    f.next();
    f.d.touchDown(7, {100, 200});
    ASSERT_EQ(f.d.touchCount(), 1);
    EXPECT_EQ(f.d.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(f.d.touch(0).position, (Vec2{100, 200}));
    EXPECT_EQ(f.d.touch(0).deltaPosition, (Vec2{0, 0}));
    // The device's own finger number, 7 here, is replaced by the lowest number free, starting from
    // 0.
    EXPECT_EQ(f.d.touch(0).fingerId, 0);

    f.next();
    // Began lasts a single frame, even if the finger does nothing more.
    EXPECT_EQ(f.d.touch(0).phase, TouchPhase::Stationary);

    f.next();
    f.d.touchMove(7, {110, 200});
    f.d.touchMove(7, {130, 190});
    EXPECT_EQ(f.d.touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(f.d.touch(0).position, (Vec2{130, 190}));
    // Measured from where the frame began, (100, 200), to the last move, (130, 190), not from the
    // move before it.
    EXPECT_EQ(f.d.touch(0).deltaPosition, (Vec2{30, -10}));  // over the whole frame

    f.next();
    EXPECT_EQ(f.d.touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(f.d.touch(0).deltaPosition, (Vec2{0, 0}));

    f.next();
    f.d.touchUp(7, {140, 190});
    EXPECT_EQ(f.d.touch(0).phase, TouchPhase::Ended);
    // A release may carry a new position, and the last stretch from 130 to 140 still counts as
    // movement.
    EXPECT_EQ(f.d.touch(0).deltaPosition, (Vec2{10, 0}));

    f.next();
    // An ended touch stays listed for the frame in which it ended, so that its end can be read,
    // and leaves with the next.
    EXPECT_EQ(f.d.touchCount(), 0);
}

TEST(InputTouches, QuickTapBetweenTwoFramesBeganThenEndedNextFrame) {
    Frames f;
    f.next();
    f.d.touchDown(1, {50, 60});
    f.d.touchMove(1, {52, 60});
    // A touch has one phase per frame, so Began has to be shown first. The move and release wait,
    // and the position stays where the finger landed.
    f.d.touchUp(1, {53, 61});
    ASSERT_EQ(f.d.touchCount(), 1);
    EXPECT_EQ(f.d.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(f.d.touch(0).position, (Vec2{50, 60}));

    f.next();
    ASSERT_EQ(f.d.touchCount(), 1);
    // The held-back move and release collapse into this frame's edge.
    EXPECT_EQ(f.d.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(f.d.touch(0).position, (Vec2{53, 61}));
    // From the landing point (50, 60) to the release at (53, 61), with the move between them
    // folded in.
    EXPECT_EQ(f.d.touch(0).deltaPosition, (Vec2{3, 1}));

    f.next();
    EXPECT_EQ(f.d.touchCount(), 0);
}

TEST(InputTouches, FingerReusedRightAfterLiftingWaitsAFrame) {
    Frames f;
    f.next();
    f.d.touchDown(1, {10, 10});
    f.next();
    f.d.touchUp(1, {10, 10});
    f.d.touchDown(1, {300, 300});  // the back end reuses its finger number
    // The old touch still shows its end under this number, so the new one is held back. Listing
    // both or overwriting the old one would lose an edge.
    ASSERT_EQ(f.d.touchCount(), 1);
    EXPECT_EQ(f.d.touch(0).phase, TouchPhase::Ended);
    f.next();
    ASSERT_EQ(f.d.touchCount(), 1);
    EXPECT_EQ(f.d.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(f.d.touch(0).position, (Vec2{300, 300}));
}

TEST(InputTouches, CancelOrderAndFingerIds) {
    Frames f;
    f.next();
    f.d.touchDown(10, {1, 1});
    f.d.touchDown(20, {2, 2});
    f.next();
    f.d.touchDown(30, {3, 3});
    ASSERT_EQ(f.d.touchCount(), 3);
    // Position in the list and finger number agree here because no finger has left yet. Code that
    // follows a finger must go by the number, as the next steps show.
    EXPECT_EQ(f.d.touch(2).fingerId, 2);

    f.d.touchCancel(10);
    // A canceled touch stays listed for the rest of its frame, as an ended one does.
    EXPECT_EQ(f.d.touch(0).phase, TouchPhase::Canceled);
    f.next();
    // The others move up in the list and keep their numbers; the freed
    // number goes to the next finger.
    ASSERT_EQ(f.d.touchCount(), 2);
    EXPECT_EQ(f.d.touch(0).fingerId, 1);
    EXPECT_EQ(f.d.touch(1).fingerId, 2);
    f.d.touchDown(40, {4, 4});
    // Last in the list, yet numbered 0, the lowest number free after the cancel.
    EXPECT_EQ(f.d.touch(2).fingerId, 0);

    // Events for unknown fingers are ignored.
    f.d.touchMove(99, {5, 5});
    f.d.touchUp(99, {5, 5});
    EXPECT_EQ(f.d.touchCount(), 3);

    f.d.cancelAllTouches();
    f.next();
    // Touches canceled at once may already be gone, and one that began in the same frame may show
    // its cancel now. The loop accepts however many are left, provided they are Canceled.
    for (int i = 0; i < f.d.touchCount(); ++i) EXPECT_EQ(f.d.touch(i).phase, TouchPhase::Canceled);
    f.next();
    EXPECT_EQ(f.d.touchCount(), 0);
}

// A first tap at (100, 100), then a touch at `at`, `gap` seconds after the
// first lifted.
struct TapCase {
    const char* what;
    double gap;
    Vec2 at;
    int expected;
};

// The cases bracket the limits. A gap of 0.28 s still counts and 0.4 s does not; a distance of 30
// still counts and 60 does not. Each case changes one of the two past its limit, so a failure
// tells which rule broke.
TEST(InputTouches, TapCountOfTheSecondTouch) {
    const TapCase cases[] = {
        {"quick double tap", 0.1, {105, 100}, 2},
        {"late but inside the interval", 0.28, {100, 130}, 2},
        {"too slow", 0.4, {100, 100}, 1},
        {"too far", 0.1, {160, 100}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Frames f;
        f.next();
        f.d.touchDown(1, {100, 100});
        EXPECT_EQ(f.d.touch(0).tapCount, 1);
        // The first touch is held for 0.1 s, short enough to be a tap.
        f.next(0.1);
        f.d.touchUp(1, {100, 100});
        // The gap runs from the frame of the release to the frame of the next touch, as events
        // take the time of their frame.
        f.next(c.gap);
        f.d.touchDown(2, c.at);
        ASSERT_EQ(f.d.touchCount(), 1);
        EXPECT_EQ(f.d.touch(0).tapCount, c.expected);
    }
}

// A series starts with a short touch that stays in place. Each pass breaks one of these
// conditions, and the touch that follows must count as a first tap.
TEST(InputTouches, LongPressOrDragDoesNotStartASeries) {
    for (bool drag : {false, true}) {
        SCOPED_TRACE(drag ? "drag" : "long press");
        Frames f;
        f.next();
        f.d.touchDown(1, {100, 100});
        if (drag) {
            f.next(0.05);
            f.d.touchMove(1, {200, 100});
            f.next(0.05);
            f.d.touchMove(1, {100, 100});  // back where it began, but it strayed
        }
        // The drag lasts 0.05 + 0.05 + 0.02 = 0.12 s in all, so it is the distance and not the
        // time that rules it out.
        f.next(drag ? 0.02 : 0.8);
        f.d.touchUp(1, {100, 100});
        f.next(0.1);
        f.d.touchDown(2, {100, 100});
        EXPECT_EQ(f.d.touch(0).tapCount, 1);
    }
}

TEST(InputTouches, TripleTapCountsThreeAndCountStaysWhileHeld) {
    Frames f;
    f.next();
    for (int i = 1; i <= 3; ++i) {
        f.d.touchDown(uint64_t(i), {100, 100});
        EXPECT_EQ(f.d.touch(0).tapCount, i);
        // The third finger is left down for the check after the loop.
        if (i == 3) break;
        f.next(0.05);
        f.d.touchUp(uint64_t(i), {100, 100});
        // The lifted touch is off the list by now, so touch(0) in the next round is the new
        // finger.
        f.next(0.1);
    }
    // One second is far beyond the tap interval, but the count was fixed when the finger landed.
    f.next(1.0);
    EXPECT_EQ(f.d.touch(0).tapCount, 3);
}

// --- pads

TEST(InputPads, SlotsNamesAndReleaseOnDisconnect) {
    Frames f;
    f.next();
    int a = f.d.padConnect("Pad A");
    int b = f.d.padConnect("Pad B");
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(f.d.padNames(), (std::vector<std::string>{"Pad A", "Pad B"}));
    f.d.padButtonEvent(a, PadButton::LeftShoulder, true);
    f.d.padAxisEvent(b, PadAxis::LeftX, 0.5f);
    f.d.padAxisEvent(a, PadAxis::LeftX, -0.75f);
    EXPECT_TRUE(f.d.padButtonDown(PadButton::LeftShoulder));
    // Without a slot the query covers all pads; with one it looks at that pad alone.
    EXPECT_TRUE(f.d.padButtonDown(PadButton::LeftShoulder, a));
    EXPECT_FALSE(f.d.padButtonDown(PadButton::LeftShoulder, b));
    EXPECT_FLOAT_EQ(f.d.padAxis(PadAxis::LeftX), -0.75f);  // furthest from rest
    EXPECT_FLOAT_EQ(f.d.padAxis(PadAxis::LeftX, b), 0.5f);

    f.next();
    // Nothing will report the button's release once the pad is gone, so disconnecting has to
    // produce the up edge itself.
    f.d.padDisconnect(a);
    // The held button lets go with the pad, so nothing stays pressed.
    EXPECT_TRUE(f.d.padButtonUp(PadButton::LeftShoulder));
    EXPECT_FALSE(f.d.padButton(PadButton::LeftShoulder));
    // The lost pad's -0.75 no longer takes part, which leaves the other pad's 0.5.
    EXPECT_FLOAT_EQ(f.d.padAxis(PadAxis::LeftX), 0.5f);
    EXPECT_EQ(f.d.padNames(), (std::vector<std::string>{"Pad B"}));
    EXPECT_FALSE(f.d.padConnected(a));
    // Its slot is not handed out while its releases still show.
    EXPECT_EQ(f.d.padConnect("Pad C"), 2);
    // The next frame ends the release edge, and slot 0, the lowest free one, is given out again.
    f.next();
    EXPECT_EQ(f.d.padConnect("Pad D"), 0);

    // Bad slots and values are ignored.
    f.d.padButtonEvent(-1, PadButton::A, true);
    // kMaxPads is the first slot number past the end.
    f.d.padButtonEvent(InputDevices::kMaxPads, PadButton::A, true);
    f.d.padAxisEvent(1, PadAxis::RightX, std::numeric_limits<float>::quiet_NaN());
    // An axis value too large is cut to 1, while the NaN above is dropped and leaves its axis at
    // rest.
    f.d.padAxisEvent(1, PadAxis::RightY, 7.0f);
    EXPECT_FALSE(f.d.padButton(PadButton::A));
    EXPECT_FLOAT_EQ(f.d.padAxis(PadAxis::RightX, 1), 0.0f);
    EXPECT_FLOAT_EQ(f.d.padAxis(PadAxis::RightY, 1), 1.0f);
}

// Any held key, button or finger counts; an edge that let go in the same
// frame does not, nor does a finger lifting.
TEST(InputAnyKey, HeldKeysButtonsPadsAndFingers) {
    Frames f;
    f.next();
    EXPECT_FALSE(f.d.anyKey());
    f.d.keyEvent(KeyCode::Space, true);
    f.d.keyEvent(KeyCode::Space, false);
    EXPECT_FALSE(f.d.anyKey());
    f.d.keyEvent(KeyCode::Q, true);
    EXPECT_TRUE(f.d.anyKey());
    f.d.keyEvent(KeyCode::Q, false);
    f.d.mouseButtonEvent(2, true);
    EXPECT_TRUE(f.d.anyKey());
    f.d.mouseButtonEvent(2, false);
    int pad = f.d.padConnect("Pad");
    f.d.padButtonEvent(pad, PadButton::B, true);
    EXPECT_TRUE(f.d.anyKey());
    // A button held on a pad that goes away must not keep anyKey() true.
    f.d.padDisconnect(pad);
    EXPECT_FALSE(f.d.anyKey());
    f.next();
    f.d.touchDown(7, {10, 10});
    EXPECT_TRUE(f.d.anyKey());
    f.next();
    // A finger counts for as long as it rests on the screen, not just in the frame it lands.
    EXPECT_TRUE(f.d.anyKey());
    f.d.touchUp(7, {10, 10});
    EXPECT_FALSE(f.d.anyKey());
}

TEST(InputPads, NoSlotLeftReturnsMinusOne) {
    // Slots are filled from 0 upwards, and this works before any frame has begun.
    InputDevices d;
    for (int i = 0; i < InputDevices::kMaxPads; ++i) EXPECT_EQ(d.padConnect("p"), i);
    EXPECT_EQ(d.padConnect("one too many"), -1);
}

// --- named buttons and axes, through Input with an installed system

class InputBindings : public ::testing::Test {
protected:
    // Bindings belong to the process, not to the fixture, so they are cleared on both sides to
    // keep tests apart.
    void SetUp() override { Input::clearBindings(); }
    void TearDown() override { Input::clearBindings(); }
    test::TestWorld tw;
    // Built from the world above, so it has to be declared after it. The devices reference below
    // is taken once the system exists.
    InputSystem system{tw.world};
    InputDevices& d = Input::devices();
};

TEST_F(InputBindings, TwoSourcesHeldTogetherGiveOnePress) {
    // The button is held while any of its sources is, and its edges come from that joined state,
    // not from the single sources.
    Input::bindButton("Boost", {ButtonSource::ofKey(KeyCode::Q), ButtonSource::ofPad(PadButton::LeftShoulder)});
    int pad = d.padConnect("pad");
    tw.frames();
    d.keyEvent(KeyCode::Q, true);
    EXPECT_TRUE(Input::getButtonDown("Boost"));
    EXPECT_TRUE(Input::getButton("Boost"));
    tw.frames();
    d.padButtonEvent(pad, PadButton::LeftShoulder, true);
    // The button was already held through the key, so the pad adds no second press.
    EXPECT_FALSE(Input::getButtonDown("Boost"));
    tw.frames();
    d.keyEvent(KeyCode::Q, false);
    // The pad still holds the button, so letting go of the key is no release.
    EXPECT_FALSE(Input::getButtonUp("Boost"));
    EXPECT_TRUE(Input::getButton("Boost"));
    tw.frames();
    d.padButtonEvent(pad, PadButton::LeftShoulder, false);
    EXPECT_TRUE(Input::getButtonUp("Boost"));
    EXPECT_FALSE(Input::getButton("Boost"));
    // One source tapped between two frames: both edges, as for a key.
    tw.frames();
    d.keyEvent(KeyCode::Q, true);
    d.keyEvent(KeyCode::Q, false);
    EXPECT_TRUE(Input::getButtonDown("Boost"));
    EXPECT_TRUE(Input::getButtonUp("Boost"));
}

TEST_F(InputBindings, AxisDeadZoneKeysAndTheStrongestSource) {
    // The source furthest from rest gives the value. The order of the list matters when two are
    // equally far.
    Input::bindAxis("Aim_Horizontal", {AxisSource::ofStick(PadAxis::LeftX),
                                          AxisSource::ofKeys(KeyCode::Left, KeyCode::Right)});
    int pad = d.padConnect("pad");
    tw.frames();
    d.padAxisEvent(pad, PadAxis::LeftX, 0.15f);  // resting drift
    EXPECT_EQ(Input::getAxis("Aim_Horizontal"), 0.0f);
    d.padAxisEvent(pad, PadAxis::LeftX, 0.6f);
    // A value past the dead zone is stretched so that motion starts from 0 without a jump. The
    // numbers fit a zone of 0.2: (0.6 - 0.2) / (1 - 0.2) = 0.5.
    EXPECT_FLOAT_EQ(Input::getAxis("Aim_Horizontal"), 0.5f);
    d.padAxisEvent(pad, PadAxis::LeftX, -1.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Aim_Horizontal"), -1.0f);
    d.keyEvent(KeyCode::Right, true);
    // The stick at -1 and the key at +1 are equally strong, and the stick was bound first.
    EXPECT_FLOAT_EQ(Input::getAxis("Aim_Horizontal"), -1.0f);  // a tie keeps the first
    d.padAxisEvent(pad, PadAxis::LeftX, 0.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Aim_Horizontal"), 1.0f);
    d.keyEvent(KeyCode::Left, true);
    // Both keys of one source cancel out, -1 + 1 = 0, and the stick is at rest.
    EXPECT_FLOAT_EQ(Input::getAxis("Aim_Horizontal"), 0.0f);
}

TEST_F(InputBindings, UnboundNamesReadIdleAndWarnOnce) {
    // A key is held throughout, so the idle answers cannot come from a lack of input.
    d.keyEvent(KeyCode::A, true);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Input::getButtonDown("Jump"));
        EXPECT_EQ(Input::getAxis("Aim_Vertical"), 0.0f);
    }
    int warnings = 0;
    for (auto& l : tw.log.lines) warnings += l.level == LogLevel::Warning;
    // Six queries but two names: each name warns the first time it is asked for, so polling it
    // every frame does not flood the log.
    EXPECT_EQ(warnings, 2);
    EXPECT_TRUE(tw.log.contains("\"Jump\""));
    EXPECT_TRUE(tw.log.contains("\"Aim_Vertical\""));
}

}  // namespace
}  // namespace eng
