#pragma once
// The one place where the game reads the player's touches, buttons and
// sticks: every frame it turns them into presses and releases of twelve named
// keys and announces each through OnInputEvent.
//
// One frame's announcements come in this order: the first touch's press or
// release (ActionRight), the double tap (Menu; not while letter keys are
// shown, where two quick taps type two letters), the named buttons in key
// order (each key's press before its release), the map request (DPad_Left)
// and the second finger (Hint); then the device in use is checked, which
// raises OnInputChangeEvent once per change. Announcements are synchronous:
// every handler runs inside the poll, in subscription order. A handler
// removed during an announcement is not called later in it, and the handlers
// of destroyed objects are never called; subscribe with the object as owner.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class Key;

class InputManager : public eng::Component {
public:
    enum class KeyName : int {
        ActionTop = 0,
        ActionBottom = 1,
        ActionRight = 2,
        ActionLeft = 3,
        Hint = 4,
        Menu = 5,
        DPad_UP = 6,
        DPad_Down = 7,
        DPad_Left = 8,
        DPad_Right = 9,
        Bumper = 10,
        BumperR = 11,
    };
    enum class InputDevice : int { Mouse = 0, Gamepad = 1 };

    static constexpr int kKeyCount = 12;
    static const char* keyNameText(KeyName k);

    using OnInputDelegate = std::function<void(Key&)>;
    using OnInputChangeDelegate = std::function<void(InputDevice)>;

    // The engine's names of the cursor stick, before the platform suffix.
    static constexpr const char* kAxisHorizontal = "Cursor_Horizontal";
    static constexpr const char* kAxisVertical = "Cursor_Vertical";
    // The cursor stick's speed-up while the Bumper key is held.
    static constexpr float kBumperBoost = 2.5f;
    // Zoom of the codex close-up per pixel that two fingers spread, and its limits.
    static constexpr float kPinchPerPixel = 0.005f;
    static constexpr float kPinchMin = 1, kPinchMax = 4;

    // Binds the twelve "<key>_Android" buttons and the two cursor axes to
    // the keyboard and the gamepad (the README's "Controls" lists them).
    // The input manager does it when it starts.
    static void BindDefaultControls();

    // A focused text field takes the keyboard; the cursor axes then read 0.
    static bool keyboardTyping();

    // The live input manager; made on a new object "InputManager" when there is none.
    static InputManager* Instance();

    static inline bool mapFlag = false;
    static inline eng::Event<Key&> OnInputEvent;
    static inline eng::Event<InputDevice> OnInputChangeEvent;

    InputDevice inputDevice() const { return _inputDevice; }
    void setInputDevice(InputDevice d);

    void BlockControls(float frames);
    void EmulateGamepad() { setInputDevice(InputDevice::Gamepad); }

    Key& key(KeyName k);

    bool hintFlag = false;
    eng::Vec2 axis;
    float bumper = 1;
    bool bumperLPressed = false;
    std::string platformPrefix = "_Android";
    bool isBlocked = false;
    float blockTimer = 0;
    float maxBlockTimer = 100;

    // The engine input name of each key, by KeyName value.
    std::array<std::string, kKeyCount> inputNames;

    InputManager();
    ~InputManager() override;
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

protected:
    InputDevice _inputDevice = InputDevice::Mouse;
    std::array<std::unique_ptr<Key>, kKeyCount> inputKeys;

    // Sets the key's state (Pressed or Released), then raises OnInputEvent with it.
    void announce(KeyName k, bool pressed);
    void pollTouches();
    void pollDoubleTap();
    void pollButtons();
    void pollCodexGestures();
    void pollSecondFinger();
    void pollSticks();
    void checkDevice();

    static inline eng::Ref<InputManager> instance;
};

// One of the twelve keys, owned by the input manager and shared with every
// subscriber, which reads keyName and curState during the call.
class Key {
public:
    enum class KeyState : int { Pressed = 0, Released = 1 };

    Key(std::string inputName_, InputManager::KeyName keyName_) : keyName(keyName_), inputName(std::move(inputName_)) {}

    eng::Vec3 cursorPos;
    InputManager::KeyName keyName;
    std::string inputName;
    KeyState curState = KeyState::Released;
};
