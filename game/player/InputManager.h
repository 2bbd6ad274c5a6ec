#pragma once
// The one place where the game reads the player's touches, buttons and
// sticks: every frame it turns them into presses and releases of twelve named
// keys and announces each through OnInputEvent.
#include <array>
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

    InputManager();
    ~InputManager() override;
    void awake() override;
    void start() override;
    void onDestroy() override;

protected:
    InputDevice _inputDevice = InputDevice::Mouse;
    std::array<std::unique_ptr<Key>, kKeyCount> inputKeys;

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
