#pragma once
// Joins input to the frame. At the start of every frame the input system
// starts a new device frame and lets each back end deliver what happened
// since the last one, in the order the back ends were added; the game then
// reads the result through Input.h for the whole frame.
#include <memory>
#include <string>
#include <vector>

#include "engine/input/Devices.h"
#include "engine/scene/World.h"

namespace eng {

class InputBackend {
public:
    virtual ~InputBackend() = default;
    // Feeds this frame's device events into `devices`; may ask `world` to quit.
    virtual void poll(InputDevices& devices, World& world) = 0;
};

class InputSystem final : public WorldSystem {
public:
    // Joins `world`'s frame and starts from idle devices. Must not outlive the world.
    explicit InputSystem(World& world);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // Returns the back end, still owned by the system.
    template <typename T>
    T* addBackend(std::unique_ptr<T> backend) {
        T* raw = backend.get();
        backends_.push_back(std::move(backend));
        return raw;
    }

    void beginFrame() override;

private:
    World& world_;
    std::vector<std::unique_ptr<InputBackend>> backends_;
};

// The two ways the app installs input. Both return null with `error` set when
// they cannot.
//
// The window's own devices through SDL: keys, mouse, touches and game
// controllers; it also polls every SDL event for the whole app (see
// SdlInput.h for the hook other modules listen on).
std::unique_ptr<InputSystem> installSdlInput(World& world, std::string& error);

// A replay of the input script at `path` (format in the README). With
// `pumpWindowEvents` (a run with a window) SDL events are still polled, for
// the quit request and the other modules' hook, but the real devices are not
// read.
std::unique_ptr<InputSystem> installScriptedInput(World& world, const std::string& path, bool pumpWindowEvents,
                                                  std::string& error);

}  // namespace eng
