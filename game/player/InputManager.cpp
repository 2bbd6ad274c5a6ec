/*
 * Polls touches, buttons, pad sticks and keyboard each frame and turns them into named key presses
 * and releases, which listeners receive through OnInputEvent. Key objects are reused, so their
 * state and cursor position are filled in before the event goes out. Stick values are left in a
 * shared axis field, and codex gestures are written straight to the zoom component. The last poll
 * decides whether the player is on touch and mouse or on a gamepad, and tells listeners of a
 * change. One instance survives scene loads; duplicates remove themselves.
 */
#include "game/player/InputManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LetterKeys.h"
#include "game/core/GameSingleton.h"
#include "game/core/SaveDataHandler.h"
#include "game/interface/CodexZoomComponent.h"
#include "game/player/PossessorComponent.h"
#include "game/player/TouchInput.h"

VELMOR_COMPONENT(InputManager, "InputManager", "Component") { c.method("EmulateGamepad", &InputManager::EmulateGamepad); }

namespace {

using eng::ButtonSource;
using eng::KeyCode;
using eng::PadButton;

// Bindings are registered under this suffix while the polling appends platformPrefix, so a binding
// is found only when both hold the same text.
constexpr const char* kPlatformSuffix = "_Android";

// While one of these is shown, a double tap belongs to it and does not open
// the menu.
constexpr const char* kDoubleTapOwners[] = {"Text(Clone)", "exit", "Close"};

// One row gives a key two sources, either of which triggers it.
struct Binding {
    InputManager::KeyName key;
    KeyCode keyboard;
    PadButton pad;
};

// The keys players of point-and-click games reach for, and the pad's
// buttons by their game-controller names; README "Controls" lists them.
constexpr Binding kBindings[] = {
    {InputManager::KeyName::ActionTop, KeyCode::Q, PadButton::Y},
    {InputManager::KeyName::ActionBottom, KeyCode::Backspace, PadButton::B},
    {InputManager::KeyName::ActionRight, KeyCode::Return, PadButton::A},
    {InputManager::KeyName::ActionLeft, KeyCode::E, PadButton::X},
    {InputManager::KeyName::Hint, KeyCode::H, PadButton::Back},
    {InputManager::KeyName::Menu, KeyCode::Escape, PadButton::Start},
    {InputManager::KeyName::DPad_UP, KeyCode::Up, PadButton::DPadUp},
    {InputManager::KeyName::DPad_Down, KeyCode::Down, PadButton::DPadDown},
    {InputManager::KeyName::DPad_Left, KeyCode::Left, PadButton::DPadLeft},
    {InputManager::KeyName::DPad_Right, KeyCode::Right, PadButton::DPadRight},
    {InputManager::KeyName::Bumper, KeyCode::LeftShift, PadButton::LeftShoulder},
    {InputManager::KeyName::BumperR, KeyCode::Tab, PadButton::RightShoulder},
};

}  // namespace

const char* InputManager::keyNameText(KeyName k) {
    // Indexed by the value of KeyName, so the order here must follow the enumeration.
    static const char* const names[kKeyCount] = {"ActionTop", "ActionBottom", "ActionRight", "ActionLeft",
                                                 "Hint",      "Menu",         "DPad_UP",     "DPad_Down",
                                                 "DPad_Left", "DPad_Right",   "Bumper",      "BumperR"};
    int i = static_cast<int>(k);
    // A value out of range gives an empty name.
    return i >= 0 && i < kKeyCount ? names[i] : "";
}

void InputManager::BindDefaultControls() {
    for (const Binding& b : kBindings)
        eng::Input::bindButton(std::string(keyNameText(b.key)) + kPlatformSuffix,
                               {ButtonSource::ofKey(b.keyboard), ButtonSource::ofPad(b.pad)});
    // The arrows are the d-pad's: the keyboard's cursor stick is W, A, S, D,
    // which no key above takes, so a keyboard alone moves the cursor.
    eng::Input::bindAxis(std::string(kAxisHorizontal) + kPlatformSuffix,
                         {eng::AxisSource::ofStick(eng::PadAxis::LeftX), eng::AxisSource::ofKeys(KeyCode::A, KeyCode::D)});
    eng::Input::bindAxis(std::string(kAxisVertical) + kPlatformSuffix,
                         {eng::AxisSource::ofStick(eng::PadAxis::LeftY), eng::AxisSource::ofKeys(KeyCode::S, KeyCode::W)});
}

InputManager::InputManager() {
    // Names and Key objects exist from construction on, so key() works before start has run. start
    // builds the names again from the prefix as it is then, but not the Key objects.
    for (int i = 0; i < kKeyCount; ++i) {
        auto k = static_cast<KeyName>(i);
        inputNames[size_t(i)] = std::string(keyNameText(k)) + platformPrefix;
        inputKeys[size_t(i)] = std::make_unique<Key>(inputNames[size_t(i)], k);
    }
}

InputManager::~InputManager() = default;

InputManager* InputManager::Instance() {
    // Creates the manager on first use; without a current world it returns null, which callers
    // must expect. The static reference is set by awake, not here.
    if (InputManager* m = instance.get()) return m;
    eng::World* w = eng::World::current();
    if (!w) return nullptr;
    auto* m = w->createObject("InputManager")->addComponent<InputManager>();
    return m;
}

// There is no range check: k must be a real key below kKeyCount.
Key& InputManager::key(KeyName k) { return *inputKeys[size_t(static_cast<int>(k))]; }

void InputManager::setInputDevice(InputDevice d) {
    // Setting the same device again raises no event, so listeners such as the ghost hear of real
    // changes only.
    if (d == _inputDevice) return;
    _inputDevice = d;
    OnInputChangeEvent(d);
}

void InputManager::BlockControls(float frames) {
    eng::logInfo("Input manager::Controls blocked!");
    isBlocked = true;
    // A second call while blocked starts the count afresh.
    blockTimer = 0;
    maxBlockTimer = frames;
}

void InputManager::awake() {
    if (instance && instance.get() != this) {
        eng::logInfo("InputManager.Another instance found! Deleting duplicate...");
        // The first instance stays in charge. start and update test for it again, so a duplicate
        // that has not gone yet does nothing.
        eng::destroy(gameObject());
        return;
    }
    instance = this;
}

void InputManager::start() {
    if (instance.get() != this) return;
    SaveDataHandler::Instance();
    for (int i = 0; i < kKeyCount; ++i) inputNames[size_t(i)] = std::string(keyNameText(KeyName(i))) + platformPrefix;
    BindDefaultControls();
    eng::dontDestroyOnLoad(gameObject());
    setInputDevice(InputDevice::Mouse);
}

void InputManager::onDestroy() { eng::logInfo(gameObject()->name()); }

void InputManager::announce(KeyName k, bool pressed) {
    Key& key = this->key(k);
    // Listeners get the manager's own Key by reference and read the state from it, so it must be
    // set first.
    key.curState = pressed ? Key::KeyState::Pressed : Key::KeyState::Released;
    OnInputEvent(key);
}

void InputManager::update() {
    if (instance.get() != this) return;
    if (isBlocked) {
        blockTimer += 1;
        // Counts updates, not seconds. With 3, the next two updates are skipped and the third
        // unblocks and polls normally; 0 or 1 skips none.
        if (blockTimer < maxBlockTimer) return;
        isBlocked = false;
        eng::logInfo("Input manager::Controls UNblocked!");
    }
    pollTouches();
    pollDoubleTap();
    pollButtons();
    pollCodexGestures();
    // Stands in for a full tap of the left d-pad key, pressed and released in one frame. The flag
    // is dropped even when nobody listens, so the tap is not delivered late.
    if (mapFlag) {
        if (!OnInputEvent.empty()) {
            announce(KeyName::DPad_Left, true);
            announce(KeyName::DPad_Left, false);
        }
        mapFlag = false;
    }
    pollSecondFinger();
    // Has to run before checkDevice, which reads the axis values set here.
    pollSticks();
    checkDevice();
}

void InputManager::pollTouches() {
    // Only the first finger acts as ActionRight, and nothing happens without listeners;
    // checkDevice still notices the touch.
    if (TouchInput::touchCount() == 0 || OnInputEvent.empty()) return;
    const eng::Touch& first = TouchInput::getTouch(0);
    // A cancelled touch was never a press the player finished: it announces nothing.
    for (eng::TouchPhase edge : {eng::TouchPhase::Began, eng::TouchPhase::Ended}) {
        if (first.phase != edge) continue;
        setInputDevice(InputDevice::Mouse);
        // The position goes in before the announcement, because listeners may read it during the
        // event.
        key(KeyName::ActionRight).cursorPos = eng::Vec3{first.position.x, first.position.y, 0};
        announce(KeyName::ActionRight, edge == eng::TouchPhase::Began);
    }
}

void InputManager::pollDoubleTap() {
    const int n = TouchInput::touchCount();
    for (int i = 0; i < n; ++i) {
        // Exactly two taps count; a third quick tap is not another double tap.
        if (TouchInput::getTouch(i).tapCount != 2) continue;
        // Outside the rooms (title menu, start-up scenes) there is no ghost
        // and the double tap means nothing.
        eng::GameObject* ghost = eng::find("ghostie");
        if (!ghost) return;
        // While the ghost possesses an object a double tap does not open the menu.
        if (auto* possessor = ghost->getComponent<PossessorComponent>(); possessor && possessor->Possessed()) continue;
        if (std::any_of(std::begin(kDoubleTapOwners), std::end(kDoubleTapOwners),
                        [](const char* name) { return eng::find(name) != nullptr; }))
            continue;
        // Two quick taps on letter keys type two letters.
        if (eng::LetterKeys::shownCount() > 0) continue;
        // Both halves are announced at once, so listeners see a complete key stroke.
        announce(KeyName::Menu, true);
        announce(KeyName::Menu, false);
    }
}

void InputManager::pollButtons() {
    for (int i = 0; i < kKeyCount; ++i) {
        const std::string& name = inputNames[size_t(i)];
        // Both edges are read before anything is announced. A key pressed and released within one
        // frame therefore yields both events, press first.
        const bool down = eng::Input::getButtonDown(name), up = eng::Input::getButtonUp(name);
        // A key that stands for a tap taps where the mouse pointer is, not
        // where the last touch happened to be.
        if ((down || up) && KeyName(i) == KeyName::ActionRight) {
            const eng::Vec2 m = eng::Input::mousePosition();
            key(KeyName::ActionRight).cursorPos = eng::Vec3{m.x, m.y, 0};
        }
        if (down && !OnInputEvent.empty()) announce(KeyName(i), true);
        if (up && !OnInputEvent.empty()) announce(KeyName(i), false);
    }
    // Tracked apart from the announcements, so the flag is right even with no listener.
    const std::string& bumperName = inputNames[size_t(KeyName::Bumper)];
    if (eng::Input::getButtonDown(bumperName)) bumperLPressed = true;
    if (eng::Input::getButtonUp(bumperName)) bumperLPressed = false;
}

void InputManager::pollCodexGestures() {
    const int n = TouchInput::touchCount();
    if (n == 0) return;
    GameSingleton* gs = GameSingleton::Instance();
    // Gestures count only while the codex zoom is on.
    if (!gs || !gs->IsZoomOn()) return;
    if (gs->isActiveAndEnabled())
        for (int i = 0; i < n; ++i) {
            const eng::Touch& t = TouchInput::getTouch(i);
            // The movements of all fingers add up: two fingers each moving 10 pixels shift the
            // picture by 20.
            if (t.phase == eng::TouchPhase::Moved) CodexZoomComponent::dragPos += t.deltaPosition;
        }
    if (n != 2) return;
    const eng::Touch& a = TouchInput::getTouch(0);
    const eng::Touch& b = TouchInput::getTouch(1);
    // Subtracting each finger's last movement gives the distance between them one frame ago.
    const float before = eng::Vec2::distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
    const float now = eng::Vec2::distance(a.position, b.position);
    float& scale = CodexZoomComponent::scaleMulitplier;
    // Fingers moving apart enlarge: from 200 to 250 pixels the difference is -50, and the negative
    // factor adds 50 times kPinchPerPixel. The reference writes to the zoom component directly, so
    // the limits are applied right after.
    scale += (before - now) * -kPinchPerPixel;
    scale = std::min(std::max(scale, kPinchMin), kPinchMax);
}

void InputManager::pollSecondFinger() {
    const int n = TouchInput::touchCount();
    // hintFlag pairs each press with one release. The hint starts when a second finger lands,
    // further fingers change nothing, and it ends when at most one remains. The release needs no
    // listener, so the flag cannot stay set.
    if (n >= 2 && !OnInputEvent.empty() && TouchInput::getTouch(1).phase == eng::TouchPhase::Began && !hintFlag) {
        hintFlag = true;
        announce(KeyName::Hint, true);
    } else if (n <= 1 && hintFlag) {
        hintFlag = false;
        announce(KeyName::Hint, false);
    }
}

// While a text field has the focus the keyboard is the field's: a W typed
// into the word lock does not also push the cursor behind the box.
bool InputManager::keyboardTyping() {
    // Without an event system, a selection or a text field on the selected object the answer is
    // false.
    eng::EventSystem* es = eng::EventSystem::current();
    eng::GameObject* selected = es ? es->currentSelectedGameObject() : nullptr;
    auto* field = selected ? selected->getComponent<eng::InputField>() : nullptr;
    return field && field->isFocused();
}

void InputManager::pollSticks() {
    bumper = eng::Input::getButton(inputNames[size_t(KeyName::Bumper)]) ? kBumperBoost : 1.0f;
    if (keyboardTyping()) {
        // Zeroed rather than left alone, or the cursor would go on drifting with the last value.
        // This silences the pad's stick as well as the keys.
        axis = {};
        return;
    }
    axis.x = eng::Input::getAxis(std::string(kAxisHorizontal) + platformPrefix) * bumper;
    axis.y = eng::Input::getAxis(std::string(kAxisVertical) + platformPrefix) * bumper;
}

// Any pad button, held or just released, or any axis value switches to Gamepad, and any touch
// switches back. The axes include W, A, S and D, so moving the cursor by keyboard also counts as
// Gamepad; typing in a text field does not, since pollSticks has zeroed the axis by then.
void InputManager::checkDevice() {
    if (_inputDevice == InputDevice::Mouse) {
        const eng::InputDevices& d = eng::Input::devices();
        for (int b = 0; b < eng::kPadButtonCount; ++b) {
            const auto button = PadButton(b);
            if (d.padButtonDown(button) || d.padButton(button) || d.padButtonUp(button)) {
                setInputDevice(InputDevice::Gamepad);
                break;
            }
        }
        if (axis.x != 0 || axis.y != 0) setInputDevice(InputDevice::Gamepad);
    } else if (TouchInput::touchCount() > 0) {
        setInputDevice(InputDevice::Mouse);
    }
}
