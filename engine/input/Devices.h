#pragma once
// The input devices as the game sees them in one frame: keys, the mouse,
// touches and gamepads. Back ends feed device events in; the game reads the
// result through Input.h for the rest of the frame.
//
// Positions are screen pixels with the origin at the bottom-left corner and y
// up, the convention the camera's screen-to-world conversion expects. Stick y
// axes are positive when pushed up, for the same reason.
//
// Edges ("went down this frame", "went up this frame") hold from one
// beginFrame to the next, so a press and a release that both arrive between
// two frames still show as both, not as nothing.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

// Keys by what they mean, not where they sit: the letter keys follow the
// keyboard layout.
enum class KeyCode : uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Escape, Return, Space, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
    Up, Down, Left, Right,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Count
};
constexpr int kKeyCount = int(KeyCode::Count);

// Mouse buttons are numbered as the game asks for them: 0 left, 1 right,
// 2 middle, then the two side buttons.
constexpr int kMouseButtonCount = 5;

// Gamepad buttons and axes of the game-controller layout. The numbering of
// buttons is stable (0 to 20) so that code can scan "any button" in order.
enum class PadButton : uint8_t {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight, Misc1, Paddle1, Paddle2, Paddle3, Paddle4, Touchpad,
    Count
};
constexpr int kPadButtonCount = int(PadButton::Count);

// Sticks in [-1, 1] (x right, y up), triggers in [0, 1].
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
constexpr int kPadAxisCount = int(PadAxis::Count);

// Names used by scripts and bindings ("Escape", "A", "7", "left", "a",
// "leftshoulder", "leftx"). Lookups ignore case; None/-1/Count when unknown.
std::string_view keyName(KeyCode key);
KeyCode keyFromName(std::string_view name);
std::string_view mouseButtonName(int button);
int mouseButtonFromName(std::string_view name);
std::string_view padButtonName(PadButton button);
PadButton padButtonFromName(std::string_view name);
std::string_view padAxisName(PadAxis axis);
PadAxis padAxisFromName(std::string_view name);

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };
std::string_view touchPhaseName(TouchPhase phase);

struct Touch {
    // Small number for the finger, unique among the touches listed this
    // frame; a freed number is reused by the next finger.
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;       // screen pixels, origin bottom-left
    Vec2 deltaPosition;  // movement since the previous frame
    // 1 for a lone tap, 2 for the second of a quick double tap, and so on
    // (see the tap rules in Devices.cpp). Fixed when the touch begins.
    int tapCount = 1;
};

// Holds the state of every device; one per process, reached through
// Input::devices(). Not thread-safe: the main thread feeds and reads it.
class InputDevices {
public:
    static constexpr int kMaxPads = 8;
    static constexpr int kAnyPad = -1;
    // Fingers beyond this many at once are ignored.
    static constexpr int kMaxTouches = 20;

    InputDevices();

    // Forgets every device: nothing held, no touches, no pads.
    void reset();

    // Starts a frame: clears last frame's edges, drops touches that ended,
    // settles the phases of the others and plays touch events held back from
    // the last frame. `now` is unscaled seconds, the clock of the tap rules.
    void beginFrame(double now);

    // --- fed by back ends during the frame's poll
    void keyEvent(KeyCode key, bool down);
    void mouseButtonEvent(int button, bool down);
    void mouseMoveEvent(Vec2 position);
    void mouseWheelEvent(Vec2 delta);
    // `source` is the back end's own id of the finger, unique while it is down.
    void touchDown(uint64_t source, Vec2 position);
    void touchMove(uint64_t source, Vec2 position);
    void touchUp(uint64_t source, Vec2 position);
    void touchCancel(uint64_t source);
    // Cancels every touch that is down (focus lost, device gone).
    void cancelAllTouches();
    // Returns the pad's slot, or -1 when every slot is taken. A slot freed by
    // a disconnection is free again from the next frame on.
    int padConnect(std::string name);
    // Held buttons of the pad show as released this frame.
    void padDisconnect(int slot);
    void padButtonEvent(int slot, PadButton button, bool down);
    void padAxisEvent(int slot, PadAxis axis, float value);
    // Text typed on the keyboard (UTF-8), as a text-input back end sees it
    // (scripts, tests); it is the frame's until the next beginFrame.
    void textEvent(const std::string& utf8);

    // --- read by the game
    bool key(KeyCode k) const { return keys_.held(int(k)); }
    bool keyDown(KeyCode k) const { return keys_.down(int(k)); }
    bool keyUp(KeyCode k) const { return keys_.up(int(k)); }
    bool keyHeldLastFrame(KeyCode k) const { return keys_.heldBefore(int(k)); }

    bool mouseButton(int b) const { return mouse_.held(b); }
    bool mouseButtonDown(int b) const { return mouse_.down(b); }
    bool mouseButtonUp(int b) const { return mouse_.up(b); }
    Vec2 mousePosition() const { return mousePosition_; }
    // Wheel movement this frame: y > 0 away from the user, x > 0 to the right.
    Vec2 mouseScrollDelta() const { return mouseScroll_; }
    // Text typed this frame through textEvent (not SDL's own text input,
    // which reaches the UI directly).
    const std::string& typedText() const { return typed_; }

    int touchCount() const { return int(touches_.size()); }
    // The i-th touch in the order the fingers came down.
    const Touch& touch(int i) const;

    bool padConnected(int slot) const;
    // Empty for a slot with no pad.
    const std::string& padName(int slot) const;
    // The names of the connected pads, in slot order.
    std::vector<std::string> padNames() const;
    // With kAnyPad: true when it holds for any connected pad.
    bool padButton(PadButton b, int pad = kAnyPad) const;
    bool padButtonDown(PadButton b, int pad = kAnyPad) const;
    bool padButtonUp(PadButton b, int pad = kAnyPad) const;
    bool padButtonHeldLastFrame(PadButton b, int pad = kAnyPad) const;
    // With kAnyPad: the value furthest from rest among connected pads.
    float padAxis(PadAxis a, int pad = kAnyPad) const;

    // Something is held: a key, a mouse button, a button of a connected pad,
    // or a finger on the screen (one that lifted this frame no longer counts).
    bool anyKey() const;

private:
    template <int N>
    struct Buttons {
        std::array<bool, N> now{}, before{}, wentDown{}, wentUp{};
        bool valid(int i) const { return i >= 0 && i < N; }
        bool held(int i) const { return valid(i) && now[size_t(i)]; }
        bool down(int i) const { return valid(i) && wentDown[size_t(i)]; }
        bool up(int i) const { return valid(i) && wentUp[size_t(i)]; }
        bool heldBefore(int i) const { return valid(i) && before[size_t(i)]; }
        void set(int i, bool d);
        void releaseAll();
        void nextFrame() {
            before = now;
            wentDown.fill(false);
            wentUp.fill(false);
        }
    };

    struct Pad {
        bool connected = false;
        bool freedThisFrame = false;
        std::string name;
        Buttons<kPadButtonCount> buttons;
        std::array<float, kPadAxisCount> axes{};
    };

    struct TouchRecord {
        Touch touch;
        uint64_t source = 0;
        Vec2 lastFramePosition;
        Vec2 startPosition;
        double startTime = 0;
        bool strayed = false;  // left the tap slop: no longer a tap
    };

    struct PendingTouch {
        enum Kind : uint8_t { Down, Move, Up, Cancel } kind;
        uint64_t source;
        Vec2 position;
    };

    void applyTouch(const PendingTouch& ev);
    bool mustWait(uint64_t source) const;
    void touchEvent(const PendingTouch& ev);
    TouchRecord* findLive(uint64_t source);
    int freeFingerId() const;
    void endTouch(TouchRecord& r, Vec2 position, TouchPhase phase);
    const Pad* pad(int slot) const;

    Buttons<kKeyCount> keys_;
    Buttons<kMouseButtonCount> mouse_;
    Vec2 mousePosition_;
    Vec2 mouseScroll_;
    std::string typed_;

    std::vector<TouchRecord> touches_;
    std::vector<PendingTouch> pending_;
    double now_ = 0;

    // The last finished tap, which a new touch may continue.
    struct LastTap {
        bool valid = false;
        Vec2 position;
        double endTime = 0;
        int count = 0;
    } lastTap_;

    std::array<Pad, kMaxPads> pads_;
};

}  // namespace eng
