#pragma once
// What the game reads about input, every frame, from anywhere: keys, mouse,
// touches, gamepads, and named buttons and axes.
//
// Named buttons and axes are the game's own vocabulary (it asks for names,
// not for physical keys); the game binds each name to keys and pad controls
// once at start. A name with no binding reads as never pressed and 0, with one
// warning in the log the first time it is asked for.
//
// Without an input system installed every query reads as an idle device.
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Devices.h"

namespace eng {

// One physical source of a named button.
struct ButtonSource {
    enum class Kind : uint8_t { Key, Pad } kind = Kind::Key;
    KeyCode key = KeyCode::None;
    PadButton button = PadButton::A;
    int pad = InputDevices::kAnyPad;

    static ButtonSource ofKey(KeyCode k) { return {Kind::Key, k, PadButton::A, InputDevices::kAnyPad}; }
    static ButtonSource ofPad(PadButton b, int pad = InputDevices::kAnyPad) { return {Kind::Pad, KeyCode::None, b, pad}; }
};

// Dead zone of sticks when a binding gives none: resting sticks drift by a
// few percent, and a named axis that never quite reads 0 would look like a
// player pushing the stick.
constexpr float kDefaultStickDeadZone = 0.2f;

// One physical source of a named axis.
struct AxisSource {
    enum class Kind : uint8_t { Stick, Keys } kind = Kind::Stick;
    PadAxis axis = PadAxis::LeftX;
    int pad = InputDevices::kAnyPad;
    // Values inside it read 0; the rest is rescaled to reach 1 at the end.
    float deadZone = kDefaultStickDeadZone;
    KeyCode negative = KeyCode::None, positive = KeyCode::None;

    static AxisSource ofStick(PadAxis a, int pad = InputDevices::kAnyPad, float deadZone = kDefaultStickDeadZone) {
        return {Kind::Stick, a, pad, deadZone, KeyCode::None, KeyCode::None};
    }
    // -1 while `negative` is held, +1 while `positive` is, 0 for both or none.
    static AxisSource ofKeys(KeyCode negative, KeyCode positive) {
        return {Kind::Keys, PadAxis::LeftX, InputDevices::kAnyPad, 0, negative, positive};
    }
};

namespace Input {

// The devices behind every query; back ends feed it.
InputDevices& devices();

// --- keys
bool getKey(KeyCode key);      // held
bool getKeyDown(KeyCode key);  // went down this frame
bool getKeyUp(KeyCode key);    // went up this frame

// Any key, mouse button or pad button held, or a finger down.
bool anyKey();

// --- mouse (buttons: 0 left, 1 right, 2 middle)
bool getMouseButton(int button);
bool getMouseButtonDown(int button);
bool getMouseButtonUp(int button);
Vec2 mousePosition();  // screen pixels, origin bottom-left
Vec2 mouseScrollDelta();

// --- touches
int touchCount();
// Index in [0, touchCount()).
const Touch& getTouch(int index);

// --- gamepads (pad: a slot, or InputDevices::kAnyPad)
// The names of the connected pads, in slot order; empty without a pad.
std::vector<std::string> getJoystickNames();
bool padConnected(int slot);
bool getPadButton(PadButton button, int pad = InputDevices::kAnyPad);
bool getPadButtonDown(PadButton button, int pad = InputDevices::kAnyPad);
bool getPadButtonUp(PadButton button, int pad = InputDevices::kAnyPad);
float getPadAxis(PadAxis axis, int pad = InputDevices::kAnyPad);

// --- named buttons and axes
// Replaces the binding of `name`.
void bindButton(std::string name, std::vector<ButtonSource> sources);
void bindAxis(std::string name, std::vector<AxisSource> sources);
void clearBindings();
// Held while any source is held. It goes down in the frame the first source
// goes down from none held, and up in the frame the last one lets go, so two
// sources held together give one press.
bool getButton(std::string_view name);
bool getButtonDown(std::string_view name);
bool getButtonUp(std::string_view name);
// The source furthest from rest wins, so a stick and keys never add up past 1.
float getAxis(std::string_view name);

}  // namespace Input

}  // namespace eng
