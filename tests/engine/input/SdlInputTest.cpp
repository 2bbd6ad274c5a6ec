// The SDL back end without a display: events pushed into SDL's queue, and a
// virtual game controller attached, driven and detached through SDL.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInput.h"
#include "tests/support/TestWorld.h"

namespace eng {
namespace {

// Gives each test its own world, input system and SDL back end. The tests push events into SDL's
// queue, run a frame with tw.frames(), and read the result through the static Input functions.
class SdlInput : public ::testing::Test {
protected:
    void SetUp() override {
        // Bindings are reached through static functions and outlive the fixture. They are cleared
        // before and after each test, so one test's names can't answer in another.
        Input::clearBindings();
        std::string error;
        auto b = SdlInputBackend::create(error);
        // Creating the back end can fail, which is why it happens here and not in a member
        // initialiser. A fatal failure in SetUp keeps the test body from running, so the tests can
        // use backend without a null check.
        ASSERT_TRUE(b) << error;
        backend = system.addBackend(std::move(b));
    }
    void TearDown() override { Input::clearBindings(); }

    test::TestWorld tw;
    InputSystem system{tw.world};
    // Owned by system. This pointer is only for calls that belong to the SDL back end, such as
    // setScreenSize.
    SdlInputBackend* backend = nullptr;
};

// SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
// number on error, so only 1 will do. The event waits in the queue until the next frame reads it.
void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

SDL_Event windowSize(int w, int h) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = w;
    e.window.data2 = h;
    return e;
}

// Only the key symbol is filled in and the scancode stays 0, so the symbol is what tells one key
// from another in these tests.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// SDL gives finger positions as fractions of the window, from 0 to 1 with y growing downwards. The
// touch id names the device and the finger id a finger on it.
SDL_Event finger(Uint32 type, SDL_TouchID touch, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST_F(SdlInput, TranslatesEventsToScreenPixelsFromTheBottomLeft) {
    int hooked = 0;
    Uint32 lastType = 0;
    auto token = sdlEventHook().add([&](const SDL_Event& e) {
        ++hooked;
        lastType = e.type;
    });

    // The size goes in first, because the positions that follow are turned into pixels and flipped
    // using it.
    push(windowSize(800, 600));
    push(key(SDL_KEYDOWN, SDLK_ESCAPE));
    push(key(SDL_KEYDOWN, SDLK_a));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 10;
    motion.motion.y = 20;
    push(motion);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.x = 10;
    button.button.y = 20;
    push(button);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // Only the precise value is set and the whole-number y stays 0, so the scroll read below can't
    // come from y. The flipped direction turns 1.5 into -1.5.
    wheel.wheel.preciseY = 1.5f;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    push(wheel);
    push(finger(SDL_FINGERDOWN, 5, 1, 0.5f, 0.25f));
    // What SDL makes up from the other device is dropped.
    SDL_Event fromTouch = motion;
    fromTouch.motion.which = SDL_TOUCH_MOUSEID;
    fromTouch.motion.x = 400;
    push(fromTouch);
    push(finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.9f, 0.9f));
    tw.frames();

    // Nine events were pushed, and the hook saw the two made-up ones as well. They are dropped
    // after the hook, not before it.
    EXPECT_EQ(hooked, 9);
    EXPECT_EQ(backend->screenWidth(), 800);
    EXPECT_EQ(backend->screenHeight(), 600);
    EXPECT_TRUE(Input::getKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::getKeyDown(KeyCode::A));
    // SDL counts y from the top, the game from the bottom: 600 - 1 - 20 = 579. An x of 400 here
    // would mean that the motion made up from a touch got through.
    EXPECT_EQ(Input::mousePosition(), (Vec2{10, 579}));
    // The game numbers the right button 1, while SDL's own constant for it is 3.
    EXPECT_TRUE(Input::getMouseButtonDown(1));
    EXPECT_EQ(Input::mouseScrollDelta(), (Vec2{0, -1.5f}));
    ASSERT_EQ(Input::touchCount(), 1);
    // Fractions span the first to the last pixel, hence 799 and 599 instead of 800 and 600. The
    // finger lands at x 399.5 and y 599 - 149.75 = 449.25.
    EXPECT_FLOAT_EQ(Input::getTouch(0).position.x, 0.5f * 799);
    EXPECT_FLOAT_EQ(Input::getTouch(0).position.y, 599 - 0.25f * 599);
    EXPECT_FALSE(tw.world.quitRequested());

    // Key repeats are not presses; the finger lifts; quitting is asked for.
    push(key(SDL_KEYDOWN, SDLK_ESCAPE, 1));
    push(finger(SDL_FINGERUP, 5, 1, 0.5f, 0.5f));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    tw.frames();
    EXPECT_FALSE(Input::getKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::getKey(KeyCode::Escape));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(tw.world.quitRequested());
    EXPECT_EQ(lastType, Uint32(SDL_QUIT));
    // The hook holds references to this test's local variables, so it has to be removed before
    // they go out of scope.
    sdlEventHook().remove(token);
}

TEST_F(SdlInput, PinnedScreenSizeOutlivesWindowEventsAndFocusLossCancelsTouches) {
    backend->setScreenSize(320, 240);
    push(windowSize(800, 600));
    push(finger(SDL_FINGERDOWN, 5, 1, 0, 0));
    tw.frames();
    // The window event asked for 800 by 600, but a size set through setScreenSize wins. The touch
    // at SDL's top left therefore lands at y 239, the top row of the pinned screen.
    EXPECT_EQ(backend->screenHeight(), 240);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).position, (Vec2{0, 239}));

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(focus);
    tw.frames();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Canceled);
    // A release that arrives after the cancel finds nothing to lift.
    push(finger(SDL_FINGERUP, 5, 1, 0, 0));
    tw.frames();
    EXPECT_EQ(Input::touchCount(), 0);
}

// A virtual controller with the standard buttons and axes, which SDL maps
// itself, so it reaches us through the game-controller layer like a real pad.
class VirtualPad {
public:
    explicit VirtualPad(const char* name) {
        // Starts from zeros, so the fields not set below, including SDL's optional callbacks, stay
        // empty.
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        // The open handle is what button and axis act on. It stays null if either attaching or
        // opening fails, so ok() covers both steps.
        if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() { detach(); }
    bool ok() const { return joystick_ != nullptr; }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick_, a, v); }
    // Closes the handle and then takes the device away. The instance id is read first because that
    // needs the handle. The device is then looked up by that id, since SDL's device indexes can
    // shift when others come or go. A second call, such as the destructor's, returns at once.
    void detach() {
        if (!joystick_) return;
        SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(SdlInput, VirtualPadButtonsAxesConnectAndDisconnect) {
    // Binds names to pad inputs, so the same presses are checked twice: read directly from the pad
    // and through a named button and axis.
    Input::bindButton("Boost", {ButtonSource::ofPad(PadButton::LeftShoulder)});
    Input::bindAxis("Aim_Vertical", {AxisSource::ofStick(PadAxis::LeftY)});
    tw.frames();
    EXPECT_TRUE(Input::getJoystickNames().empty());

    VirtualPad pad("Velmor test pad");
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    tw.frames();
    ASSERT_EQ(Input::getJoystickNames(), (std::vector<std::string>{"Velmor test pad"}));
    EXPECT_TRUE(Input::padConnected(0));

    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    pad.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // The sign is turned round, so up reads as +1. The raw range is uneven, with 32768 steps one
    // way and 32767 the other, yet both ends must read as exactly 1.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up, in SDL's terms
    // A raw trigger spans the whole axis range; its middle is half pressed.
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    tw.frames();
    EXPECT_TRUE(Input::getPadButtonDown(PadButton::A));
    EXPECT_TRUE(Input::getPadButtonDown(PadButton::A, 0));
    EXPECT_FALSE(Input::getPadButton(PadButton::B));
    EXPECT_TRUE(Input::getButtonDown("Boost"));
    EXPECT_FLOAT_EQ(Input::getPadAxis(PadAxis::LeftX), 1.0f);
    EXPECT_FLOAT_EQ(Input::getPadAxis(PadAxis::LeftY), 1.0f);
    // Zero isn't the exact middle of -32768 to 32767, so the result is only close to one half.
    EXPECT_NEAR(Input::getPadAxis(PadAxis::RightTrigger), 0.5f, 0.001f);
    EXPECT_FLOAT_EQ(Input::getAxis("Aim_Vertical"), 1.0f);

    tw.frames();
    EXPECT_TRUE(Input::getPadButton(PadButton::A));
    EXPECT_FALSE(Input::getPadButtonDown(PadButton::A));

    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    tw.frames();
    EXPECT_TRUE(Input::getPadButtonUp(PadButton::A));
    EXPECT_TRUE(Input::getButton("Boost"));

    // Pulled out with the shoulder still held: it lets go with the pad.
    pad.detach();
    tw.frames();
    EXPECT_TRUE(Input::getJoystickNames().empty());
    EXPECT_FALSE(Input::padConnected(0));
    // No release was sent for the shoulder button. Losing the pad must still give the bound name
    // its up edge, or the game would see Boost held for good.
    EXPECT_TRUE(Input::getButtonUp("Boost"));
    EXPECT_FALSE(Input::getButton("Boost"));
    EXPECT_EQ(Input::getAxis("Aim_Vertical"), 0.0f);
}

TEST(SdlInputStart, PadAttachedBeforeTheBackEndIsOpenedOnce) {
    // SDL counts these calls per subsystem. Starting it here lets a pad be attached before the
    // back end exists, and the matching quit at the end gives back only this test's count.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    {
        // The block makes the input system, the world and the pad go, in that order, before the
        // subsystem is shut down.
        VirtualPad pad("Early pad");
        ASSERT_TRUE(pad.ok()) << SDL_GetError();
        test::TestWorld tw;
        std::string error;
        auto input = installSdlInput(tw.world, error);
        ASSERT_TRUE(input) << error;
        // Two frames leave time for SDL's own notice of the pad to arrive after the start. A pad
        // opened a second time would show up as a second name.
        tw.frames(2);
        EXPECT_EQ(Input::getJoystickNames(), (std::vector<std::string>{"Early pad"}));
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace eng
