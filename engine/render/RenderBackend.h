#pragma once
// Where frames are drawn: a window with SDL's accelerated renderer (or its
// software one when there is none), or, headless, SDL's software renderer
// on a surface in memory, which needs no display at all. Each tells Screen
// the resolutions it offers: the display's modes, or a fixed list headless.
#include <atomic>
#include <memory>
#include <string>

#include "engine/render/Texture.h"

struct SDL_Renderer;
struct SDL_Window;
union SDL_Event;

namespace eng {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;
    virtual SDL_Renderer* renderer() const = 0;
    // Pixels of the output now (a window may have been resized).
    virtual void outputSize(int& width, int& height) const = 0;
    // Shows the frame drawn since the last call.
    virtual void present() = 0;
    // True, once, when the output may have lost what was drawn on it since
    // the last call (a window shown again, resized or its renderer reset).
    virtual bool pixelsLost() { return false; }
    // A copy of the output as RGBA; null when it cannot be read. In a window
    // this reads the frame being drawn, so call it before present().
    SurfacePtr readPixels() const;
    // The pixels the renderer draws into, where they live in memory (SDL's
    // software renderer on a surface); null otherwise. Valid until the
    // output changes size.
    virtual SDL_Surface* pixelSurface() const { return nullptr; }
};

struct WindowOptions {
    std::string title = "Velmor";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool vsync = true;
};

class WindowBackend : public RenderBackend {
public:
    // Null with `error` when no window or renderer can be made.
    static std::unique_ptr<WindowBackend> create(const WindowOptions& options, std::string& error);
    ~WindowBackend() override;

    const char* name() const override { return "window"; }
    SDL_Renderer* renderer() const override { return renderer_; }
    void outputSize(int& width, int& height) const override;
    void present() override;
    bool pixelsLost() override;

    SDL_Window* window() const { return window_; }
    // Shows an error over the window and waits until the player closes it.
    // False when the system cannot show one.
    bool showError(const std::string& title, const std::string& message) const;
    // True when SDL gave an accelerated renderer.
    bool accelerated() const { return accelerated_; }

private:
    WindowBackend() = default;
    // Tells Screen the display's modes and carries out the game's changes
    // of resolution on this window.
    void describeScreen();
    static int watch(void* self, SDL_Event* e);
    SDL_Window* window_ = nullptr;
    bool handlerInstalled_ = false;
    SDL_Renderer* renderer_ = nullptr;
    bool accelerated_ = false;
    bool videoStarted_ = false;
    bool watching_ = false;
    std::atomic<bool> lost_{true};
};

class HeadlessBackend : public RenderBackend {
public:
    // Null with `error` for a size under one pixel or when SDL fails.
    static std::unique_ptr<HeadlessBackend> create(int width, int height, std::string& error);
    ~HeadlessBackend() override;

    const char* name() const override { return "headless"; }
    SDL_Renderer* renderer() const override { return renderer_; }
    void outputSize(int& width, int& height) const override;
    void present() override {}

    // The frame, as drawn (it stays until the next frame is drawn).
    SDL_Surface* surface() const { return surface_.get(); }
    SDL_Surface* pixelSurface() const override { return surface_.get(); }

private:
    HeadlessBackend() = default;
    // Tells Screen a fixed list of modes and the surface's size; a change to
    // another size is refused, since the surface cannot grow.
    void describeScreen();
    bool handlerInstalled_ = false;
    SurfacePtr surface_;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace eng
