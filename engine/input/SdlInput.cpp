/*
 * Translates SDL events into the engine's own key, button, axis and position values and delivers
 * them to InputDevices. Each poll drains the SDL queue, passing an event first to sdlEventHook and
 * then to State::handle, which uses the lookup functions and coordinate helpers below. State
 * carries what must outlive one event: the window size, the open controllers with their pad slots,
 * and the numbers given to fingers that are down. An instance comes from create, which starts the
 * SDL subsystems that the destructor later shuts down.
 */
#include "engine/input/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace eng {

namespace {

// The position in this table is the PadButton value, as padButtonOf casts the index back. The
// order must therefore follow the PadButton enumerators; swapping two entries silently swaps two
// buttons.
constexpr SDL_GameControllerButton kSdlButtons[kPadButtonCount] = {
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    SDL_CONTROLLER_BUTTON_MISC1, SDL_CONTROLLER_BUTTON_PADDLE1, SDL_CONTROLLER_BUTTON_PADDLE2,
    SDL_CONTROLLER_BUTTON_PADDLE3, SDL_CONTROLLER_BUTTON_PADDLE4, SDL_CONTROLLER_BUTTON_TOUCHPAD,
};

// Indexed by PadAxis in the same way, so the order here must follow that enum.
constexpr SDL_GameControllerAxis kSdlAxes[kPadAxisCount] = {
    SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};

// Searches the table backwards from SDL's value to its index. Count means no match, and callers
// must test for it before using the result.
PadButton padButtonOf(Uint8 sdl) {
    for (int i = 0; i < kPadButtonCount; ++i)
        if (kSdlButtons[i] == sdl) return PadButton(i);
    return PadButton::Count;
}

PadAxis padAxisOf(Uint8 sdl) {
    for (int i = 0; i < kPadAxisCount; ++i)
        if (kSdlAxes[i] == sdl) return PadAxis(i);
    return PadAxis::Count;
}

// Takes the layout-dependent keycode, not the physical scancode. The three range tests rely on
// SDL's codes and the KeyCode enumerators both running consecutively: SDLK_c is SDLK_a + 2, so it
// becomes KeyCode::A + 2.
KeyCode keyOf(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_RETURN: return KeyCode::Return;
    // Both Enter keys share one code, so the game cannot tell them apart.
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_UP: return KeyCode::Up;
    case SDLK_DOWN: return KeyCode::Down;
    case SDLK_LEFT: return KeyCode::Left;
    case SDLK_RIGHT: return KeyCode::Right;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
    }
}

// SDL counts left, middle, right as 1, 2, 3, while the engine's order is left, right, middle as 0,
// 1, 2. Subtracting one would swap right and middle, hence the explicit cases.
int mouseButtonOf(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
    }
}

// SDL axes span -32768..32767; the far ends both read as full travel.
float axisValue(Sint16 v) { return std::clamp(float(v) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

// The function-local static is built on the first call, so a module can subscribe before any back
// end exists.
Event<const SDL_Event&>& sdlEventHook() {
    static Event<const SDL_Event&> hook;
    return hook;
}

// Kept out of the header so that SDL's types stay private to this source file.
struct SdlInputBackend::State {
    Devices devices = Devices::Read;
    Uint32 subsystems = 0;
    int width = 0, height = 0;
    bool pinned = false;
    // Set by the first poll that scans for controllers, so the scan happens once.
    bool enumerated = false;

    struct Controller {
        SDL_GameController* handle = nullptr;
        // -1 when no pad slot was free; the controller stays open but has no pad of its own.
        int slot = -1;
    };
    std::map<SDL_JoystickID, Controller> controllers;  // by joystick instance
    // SDL's touch device and finger pair, mapped to the number the devices know the touch by.
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, uint64_t> fingers;
    uint64_t nextFinger = 1;

    // Asks the window directly when no size event has been seen yet, since the first mouse or
    // touch event may come before one. A pinned or already known size is left alone, and an
    // unknown window id changes nothing.
    void learnWindowSize(Uint32 windowId) {
        if (pinned || (width > 0 && height > 0)) return;
        if (SDL_Window* w = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(w, &width, &height);
    }

    // Window pixels (origin top-left, y down) to screen pixels (origin
    // bottom-left, y up): the bottom row of the window is y 0.
    Vec2 toScreen(float x, float y) const { return {x, float(height - 1) - y}; }

    // Touches come normalised to the window, 0 to 1 from edge pixel to edge pixel.
    Vec2 touchToScreen(float nx, float ny) const {
        // Scales by size - 1 to land on pixel indices. In a 1280 by 720 window, (0.5, 0) gives x
        // 639.5 and y 719, the top row, while ny = 1 gives y 0. The max keeps the scale from going
        // negative while the size is still 0.
        return toScreen(nx * float(std::max(width - 1, 0)), ny * float(std::max(height - 1, 0)));
    }

    // A device index is only a position in SDL's current list and can shift as devices come and
    // go, so the controller is filed under its instance id. The id check makes a second call for
    // an open controller do nothing.
    void openController(int deviceIndex, InputDevices& devices) {
        if (!SDL_IsGameController(deviceIndex)) return;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        if (id < 0 || controllers.count(id)) return;
        SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
        if (!gc) {
            logWarning("Input: cannot open game controller ", deviceIndex, ": ", SDL_GetError());
            return;
        }
        const char* name = SDL_GameControllerName(gc);
        int slot = devices.padConnect(name && *name ? name : "Gamepad");
        if (slot < 0) logWarning("Input: no free pad slot for \"", name ? name : "", "\"; it is ignored");
        // Stored even without a slot, so the handle is still closed later and a repeated "added"
        // event does not open it again.
        controllers[id] = {gc, slot};
    }

    void closeController(SDL_JoystickID id, InputDevices& devices) {
        auto it = controllers.find(id);
        if (it == controllers.end()) return;
        devices.padDisconnect(it->second.slot);
        SDL_GameControllerClose(it->second.handle);
        controllers.erase(it);
    }

    // -1 covers both an unknown controller and one that got no slot.
    int slotOf(SDL_JoystickID id) const {
        auto it = controllers.find(id);
        return it == controllers.end() ? -1 : it->second.slot;
    }

    void handle(const SDL_Event& e, InputDevices& d, World& world);
};

// Works in two stages: quit and window events are handled in both modes, while everything after
// the mode check runs only when devices are read.
void SdlInputBackend::State::handle(const SDL_Event& e, InputDevices& d, World& world) {
    switch (e.type) {
    case SDL_QUIT:
        world.requestQuit();
        return;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !pinned) {
            width = e.window.data1;
            height = e.window.data2;
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && devices == Devices::Read) {
            // A finger lifted while another window had focus never reports
            // its release; leaving it down would hold a press forever.
            d.cancelAllTouches();
        }
        return;
    default:
        break;
    }
    if (devices != Devices::Read) return;

    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Auto-repeat of a held key is dropped, so one press gives one down event.
        if (e.key.repeat) return;
        d.keyEvent(keyOf(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        return;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return;
        learnWindowSize(e.motion.windowID);
        d.mouseMoveEvent(toScreen(float(e.motion.x), float(e.motion.y)));
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) return;
        learnWindowSize(e.button.windowID);
        // The position goes first, so the press or release is registered where it happened even if
        // no motion event preceded it.
        d.mouseMoveEvent(toScreen(float(e.button.x), float(e.button.y)));
        d.mouseButtonEvent(mouseButtonOf(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
        return;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
        float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        // With flipped ("natural") scrolling SDL reports reversed amounts; multiplying by -1 gives
        // the same sign for both settings.
        d.mouseWheelEvent(Vec2{e.wheel.preciseX, e.wheel.preciseY} * flip);
        return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
        // Must precede the conversion below, which depends on the window size.
        learnWindowSize(e.tfinger.windowID);
        Vec2 p = touchToScreen(e.tfinger.x, e.tfinger.y);
        auto key = std::make_pair(e.tfinger.touchId, e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) {
            // A fresh number for each touch, because SDL may reuse a finger id after it lifts; a
            // new touch is thus never mistaken for an earlier one.
            uint64_t source = nextFinger++;
            fingers[key] = source;
            d.touchDown(source, p);
            return;
        }
        auto it = fingers.find(key);
        if (it == fingers.end()) return;  // came down before we listened
        if (e.type == SDL_FINGERMOTION) {
            d.touchMove(it->second, p);
        } else {
            d.touchUp(it->second, p);
            fingers.erase(it);
        }
        return;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // For this event `which` is a device index; for the removal below it is an instance id.
        // The two are not interchangeable.
        openController(e.cdevice.which, d);
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        closeController(e.cdevice.which, d);
        return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        PadButton b = padButtonOf(e.cbutton.button);
        if (b != PadButton::Count) d.padButtonEvent(slotOf(e.cbutton.which), b, e.type == SDL_CONTROLLERBUTTONDOWN);
        return;
    }
    case SDL_CONTROLLERAXISMOTION: {
        PadAxis a = padAxisOf(e.caxis.axis);
        if (a == PadAxis::Count) return;
        // Clamped before the sign flip, so a stick pushed fully up, raw -32768, becomes -1 and
        // then exactly 1.
        float v = axisValue(e.caxis.value);
        // SDL's sticks read positive downwards; ours read positive up, like the screen.
        if (a == PadAxis::LeftY || a == PadAxis::RightY) v = -v;
        d.padAxisEvent(slotOf(e.caxis.which), a, v);
        return;
    }
    default:
        return;
    }
}

SdlInputBackend::SdlInputBackend(Devices devices) : s_(std::make_unique<State>()) { s_->devices = devices; }

// Records the subsystems only once SDL has started them, so a failed start leaves nothing for a
// destructor to undo. The constructor is private, which is why plain new is used instead of
// make_unique.
std::unique_ptr<SdlInputBackend> SdlInputBackend::create(std::string& error, Devices devices) {
    Uint32 subsystems = SDL_INIT_EVENTS;
    if (devices == Devices::Read) subsystems |= SDL_INIT_GAMECONTROLLER;
    if (SDL_InitSubSystem(subsystems) != 0) {
        error = std::string("cannot start SDL input: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlInputBackend> b(new SdlInputBackend(devices));
    b->s_->subsystems = subsystems;
    return b;
}

// Pads are disconnected and their handles closed before the subsystems stop, as the handles belong
// to the controller subsystem. SDL counts subsystem starts, so another module's use of them
// continues.
SdlInputBackend::~SdlInputBackend() {
    for (auto& [id, c] : s_->controllers) {
        Input::devices().padDisconnect(c.slot);
        SDL_GameControllerClose(c.handle);
    }
    s_->controllers.clear();
    SDL_QuitSubSystem(s_->subsystems);
}

// The scan for attached controllers waits until here because opening one needs the devices, which
// create does not receive.
void SdlInputBackend::poll(InputDevices& devices, World& world) {
    if (!s_->enumerated && s_->devices == Devices::Read) {
        // Controllers attached before another module started the subsystem
        // announced themselves to nobody: open what is there now. Their
        // "added" events, if still queued, find them open.
        s_->enumerated = true;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) s_->openController(i, devices);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Runs ahead of the mode check in handle, so listeners get events even when devices are
        // ignored.
        sdlEventHook().invoke(e);
        s_->handle(e, devices, world);
    }
}

int SdlInputBackend::screenWidth() const { return s_->width; }
int SdlInputBackend::screenHeight() const { return s_->height; }

// Pins only when both sizes are positive. With 0 by 0 the stored size is cleared too, so the next
// mouse or touch position makes learnWindowSize ask the window again.
void SdlInputBackend::setScreenSize(int width, int height) {
    s_->pinned = width > 0 && height > 0;
    s_->width = std::max(width, 0);
    s_->height = std::max(height, 0);
}

}  // namespace eng
