/*
 * Ties the lifetime of the input devices to a world and builds the two kinds of input setup. While
 * an InputSystem exists, each beginFrame first opens a new device frame and then polls the back
 * ends; before and after that the devices are reset to idle.
 */
#include "engine/input/InputSystem.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptInput.h"
#include "engine/input/SdlInput.h"

namespace eng {

InputSystem::InputSystem(World& world) : world_(world) {
    Input::devices().reset();
    world_.addSystem(this);
}

InputSystem::~InputSystem() {
    world_.removeSystem(this);
    // Nothing stays held once nobody feeds the devices any more.
    Input::devices().reset();
}

void InputSystem::beginFrame() {
    InputDevices& devices = Input::devices();
    // Tap timing follows real time: the game's time scale must not stretch a
    // double tap.
    devices.beginFrame(Time::clock().unscaledTime);
    // Must follow the devices' beginFrame, which clears the edges: events polled earlier would
    // lose theirs.
    for (auto& b : backends_) b->poll(devices, world_);
}

std::unique_ptr<InputSystem> installSdlInput(World& world, std::string& error) {
    auto backend = SdlInputBackend::create(error);
    if (!backend) return nullptr;
    auto system = std::make_unique<InputSystem>(world);
    system->addBackend(std::move(backend));
    return system;
}

std::unique_ptr<InputSystem> installScriptedInput(World& world, const std::string& path, bool pumpWindowEvents,
                                                  std::string& error) {
    InputScript script;
    if (!loadInputScript(path, script, error)) return nullptr;
    std::unique_ptr<SdlInputBackend> pump;
    if (pumpWindowEvents) {
        pump = SdlInputBackend::create(error, SdlInputBackend::Devices::Ignore);
        if (!pump) return nullptr;
    }
    // Built last, since its constructor resets the devices and joins the world; a bad script or a
    // failed pump returns before either happens.
    auto system = std::make_unique<InputSystem>(world);
    if (pump) system->addBackend(std::move(pump));
    system->addBackend(std::make_unique<ScriptInputBackend>(std::move(script)));
    return system;
}

}  // namespace eng
