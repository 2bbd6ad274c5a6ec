#include "game/player/InputManager.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"

VELMOR_COMPONENT(InputManager, "InputManager", "Component") { c.method("EmulateGamepad", &InputManager::EmulateGamepad); }

const char* InputManager::keyNameText(KeyName k) {
    static const char* const names[kKeyCount] = {"ActionTop", "ActionBottom", "ActionRight", "ActionLeft",
                                                 "Hint",      "Menu",         "DPad_UP",     "DPad_Down",
                                                 "DPad_Left", "DPad_Right",   "Bumper",      "BumperR"};
    int i = static_cast<int>(k);
    return i >= 0 && i < kKeyCount ? names[i] : "";
}

InputManager::InputManager() {
    for (int i = 0; i < kKeyCount; ++i) {
        auto k = static_cast<KeyName>(i);
        inputKeys[size_t(i)] = std::make_unique<Key>(std::string(keyNameText(k)) + platformPrefix, k);
    }
}

InputManager::~InputManager() = default;

InputManager* InputManager::Instance() {
    if (InputManager* m = instance.get()) return m;
    eng::World* w = eng::World::current();
    if (!w) return nullptr;
    auto* m = w->createObject("InputManager")->addComponent<InputManager>();
    return m;
}

Key& InputManager::key(KeyName k) { return *inputKeys[size_t(static_cast<int>(k))]; }

void InputManager::setInputDevice(InputDevice d) {
    if (d == _inputDevice) return;
    _inputDevice = d;
    OnInputChangeEvent(d);
}

void InputManager::BlockControls(float frames) {
    eng::logInfo("Input manager::Controls blocked!");
    isBlocked = true;
    blockTimer = 0;
    maxBlockTimer = frames;
}

void InputManager::awake() {
    if (instance && instance.get() != this) {
        eng::logInfo("InputManager.Another instance found! Deleting duplicate...");
        eng::destroy(gameObject());
        return;
    }
    instance = this;
}

void InputManager::start() {
    if (instance.get() != this) return;
    eng::dontDestroyOnLoad(gameObject());
    setInputDevice(InputDevice::Mouse);
}

void InputManager::onDestroy() { eng::logInfo(gameObject()->name()); }
