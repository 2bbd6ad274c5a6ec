#pragma once
// The SDL input back end. It is the one place in the app that takes events
// from SDL: every frame it drains SDL's queue, hands each event to the hook
// below, turns a quit request into World::requestQuit(), and feeds keys,
// mouse, touches and game controllers into the devices.
//
// Mouse and touch positions are turned into screen pixels with the origin at
// the bottom-left, by the window size it learns from the window's events
// (or that setScreenSize pins). The mouse events SDL makes up from touches,
// and the touches it makes up from the mouse, are dropped: each device
// reports only itself, and the game decides what a mouse stands for.
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/input/InputSystem.h"

union SDL_Event;

namespace eng {

// Every SDL event the app receives, before input reads it. Modules that need
// window events (the renderer for a resize, for instance) listen here rather
// than polling SDL themselves, which would steal events from one another.
Event<const SDL_Event&>& sdlEventHook();

class SdlInputBackend final : public InputBackend {
public:
    // Ignore: keep polling SDL (the hook, the quit request) but leave the
    // devices to another back end, as a scripted run with a window does.
    enum class Devices { Read, Ignore };

    // Starts SDL's event (and, when reading devices, game-controller)
    // subsystems; null with `error` set when SDL refuses.
    static std::unique_ptr<SdlInputBackend> create(std::string& error, Devices devices = Devices::Read);
    ~SdlInputBackend() override;
    SdlInputBackend(const SdlInputBackend&) = delete;
    SdlInputBackend& operator=(const SdlInputBackend&) = delete;

    void poll(InputDevices& devices, World& world) override;

    // The size positions are measured against, 0 until known.
    int screenWidth() const;
    int screenHeight() const;
    // Pins the size (for a renderer that draws at a logical size of its own);
    // 0 by 0 goes back to following the window.
    void setScreenSize(int width, int height);

private:
    struct State;
    explicit SdlInputBackend(Devices devices);
    std::unique_ptr<State> s_;
};

}  // namespace eng
