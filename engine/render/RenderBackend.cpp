/*
 * Makes the two outputs a frame can be drawn on, an SDL window and a surface in memory, and hands
 * the renderer of either to the drawing code. Both create() functions build the object step by
 * step and return null with a message when a needed step fails; the destructor then undoes just
 * the steps that were done. Once its renderer exists, each backend publishes its resolutions to
 * Screen and installs a change handler there, which its destructor takes away again. For a window,
 * an SDL event watch sets a flag that pixelsLost() reads and clears.
 */
#include "engine/render/RenderBackend.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"

namespace eng {

namespace {
// Largest side we accept for a window or a headless surface.
constexpr int kMaxSide = 16384;
}  // namespace

SurfacePtr RenderBackend::readPixels() const {
    int w = 0, h = 0;
    outputSize(w, h);
    // RGBA32 names a byte order in memory (red first) on any machine. Rows may be padded, so the
    // read below is given the surface's own pitch.
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!s) return nullptr;
    // The default target, whatever target the last camera drew to.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer());
    SDL_SetRenderTarget(renderer(), nullptr);
    int rc = SDL_RenderReadPixels(renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch);
    // Put back before the result is looked at, so that a failed read also leaves the caller's
    // target as it was.
    SDL_SetRenderTarget(renderer(), previous);
    if (rc != 0) return nullptr;
    return s;
}

// --- window

std::unique_ptr<WindowBackend> WindowBackend::create(const WindowOptions& o, std::string& error) {
    if (o.width < 1 || o.height < 1 || o.width > kMaxSide || o.height > kMaxSide) {
        error = "bad window size " + std::to_string(o.width) + "x" + std::to_string(o.height);
        return nullptr;
    }
    std::unique_ptr<WindowBackend> b(new WindowBackend());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // From here the destructor owes SDL one quit of the video subsystem; after a failed start it
    // owes none.
    b->videoStarted_ = true;
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    b->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!b->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (o.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
    b->renderer_ = SDL_CreateRenderer(b->window_, -1, rflags);
    // Noted before the software fallback below, which fills renderer_ too.
    b->accelerated_ = b->renderer_ != nullptr;
    if (!b->renderer_) {
        logWarning("Render: no accelerated renderer (", SDL_GetError(), "); drawing in software");
        b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!b->renderer_) {
        error = std::string("cannot make a renderer for the window: ") + SDL_GetError();
        return nullptr;
    }
    // Anything that happens to the window may cost it its pixels.
    SDL_AddEventWatch(&WindowBackend::watch, b.get());
    // The watch holds the object's bare address. That stays good when the unique_ptr is moved, and
    // the destructor removes the watch.
    b->watching_ = true;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(b->renderer_, &info) == 0)
        logInfo("Render: window ", o.width, "x", o.height, " with the \"", info.name, "\" renderer");
    b->describeScreen();
    return b;
}

// SDL reports errors here as negative numbers: a failed display index becomes display 0, and a
// failed mode count runs the loop zero times, leaving an empty list.
void WindowBackend::describeScreen() {
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    std::vector<Resolution> modes;
    for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) == 0) {
            Resolution r{m.w, m.h, m.refresh_rate};
            // SDL can list one size and rate several times, once per pixel format; the game is
            // offered it once.
            if (std::find(modes.begin(), modes.end(), r) == modes.end()) modes.push_back(r);
        }
    }
    Screen::setResolutions(std::move(modes));
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(display, &desktop) == 0)
        Screen::setCurrentResolution({desktop.w, desktop.h, desktop.refresh_rate});
    Screen::setFullScreen(false);
    // The handler keeps this bare pointer, so it must be gone from Screen before the window is
    // destroyed.
    SDL_Window* win = window_;
    // The game's change of resolution: a window of that size, or the closest
    // full-screen mode the display has.
    Screen::setChangeHandler([win](const Resolution& r, bool fullScreen) {
        if (!fullScreen) {
            if (SDL_SetWindowFullscreen(win, 0) != 0) return false;
            SDL_SetWindowSize(win, r.width, r.height);
            return true;
        }
        SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, r.width, r.height, r.refreshRate, nullptr}, got;
        // Null when no mode is large enough: asking for 2560x1440 on a display that stops at
        // 1920x1080 is refused and the window stays as it is.
        if (!SDL_GetClosestDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(win)), &want, &got)) return false;
        // The mode comes first, since real full screen takes the mode set on the window.
        return SDL_SetWindowDisplayMode(win, &got) == 0 && SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN) == 0;
    });
    handlerInstalled_ = true;
}

// SDL may call this on whichever thread adds the event, hence the atomic flag. The result of a
// watch is ignored by SDL.
int WindowBackend::watch(void* self, SDL_Event* e) {
    auto* b = static_cast<WindowBackend*>(self);
    if ((e->type == SDL_WINDOWEVENT && e->window.windowID == SDL_GetWindowID(b->window_)) ||
        e->type == SDL_RENDER_TARGETS_RESET || e->type == SDL_RENDER_DEVICE_RESET)
        b->lost_ = true;
    return 0;
}

// Read and cleared in one step, so an event arriving meanwhile is kept for the next call. The flag
// starts true, so the first call reports a loss.
bool WindowBackend::pixelsLost() { return lost_.exchange(false); }

// Callbacks go first, as they use the window, then the renderer before its window, and the video
// subsystem last.
WindowBackend::~WindowBackend() {
    if (watching_) SDL_DelEventWatch(&WindowBackend::watch, this);
    if (handlerInstalled_) Screen::setChangeHandler(nullptr);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowBackend::outputSize(int& width, int& height) const {
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) SDL_GetWindowSize(window_, &width, &height);
}

void WindowBackend::present() { SDL_RenderPresent(renderer_); }

bool WindowBackend::showError(const std::string& title, const std::string& message) const {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), window_) == 0;
}

// --- headless

std::unique_ptr<HeadlessBackend> HeadlessBackend::create(int width, int height, std::string& error) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        error = "bad headless size " + std::to_string(width) + "x" + std::to_string(height);
        return nullptr;
    }
    std::unique_ptr<HeadlessBackend> b(new HeadlessBackend());
    // ARGB8888 is one of the formats RenderSystem lights and applies image effects to in place,
    // without a read back.
    b->surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!b->surface_) {
        error = std::string("cannot make a ") + std::to_string(width) + "x" + std::to_string(height) +
                " surface: " + SDL_GetError();
        return nullptr;
    }
    b->renderer_ = SDL_CreateSoftwareRenderer(b->surface_.get());
    if (!b->renderer_) {
        error = std::string("cannot make a software renderer: ") + SDL_GetError();
        return nullptr;
    }
    b->describeScreen();
    return b;
}

void HeadlessBackend::describeScreen() {
    // No display to ask: the common modes of a desktop, so that the game's
    // choice of resolution has something to list.
    std::vector<Resolution> modes = {{640, 480, 60},   {800, 600, 60},   {1024, 768, 60},  {1280, 720, 60},
                                     {1280, 800, 60},  {1366, 768, 60},  {1600, 900, 60},  {1920, 1080, 60}};
    // A surface of 800x600 is already listed; one of 500x300 is added as a ninth mode at 60.
    const int w = surface_->w, h = surface_->h;
    if (std::find_if(modes.begin(), modes.end(), [&](const Resolution& r) { return r.width == w && r.height == h; }) ==
        modes.end())
        modes.push_back({w, h, 60});
    Screen::setResolutions(std::move(modes));
    Screen::setCurrentResolution({w, h, 60});
    Screen::setFullScreen(false);
    // The picture keeps the size it was made with: only that size can be
    // chosen (windowed or not).
    Screen::setChangeHandler([w, h](const Resolution& r, bool) { return r.width == w && r.height == h; });
    handlerInstalled_ = true;
}

// The renderer draws into surface_, so it is destroyed here, before the members are released.
HeadlessBackend::~HeadlessBackend() {
    if (handlerInstalled_) Screen::setChangeHandler(nullptr);
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

void HeadlessBackend::outputSize(int& width, int& height) const {
    width = surface_->w;
    height = surface_->h;
}

}  // namespace eng
