/*
 * Keeps one process-wide record of the screen, which the game reads and the render back end fills.
 * setResolution() is the one call that asks the handler for a real change, and it stores the new
 * values only once the handler agrees; the other setters just store. Nothing here locks the
 * record.
 */
#include "engine/platform/Screen.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

namespace {
struct State {
    int width = 1280;
    int height = 720;
    bool fullScreen = false;
    Resolution current{1280, 720, 60};
    std::vector<Resolution> list;
    Screen::ChangeHandler handler;
};
// Built on first use, so static initialisers in other files can call it too.
State& state() {
    static State s;
    return s;
}
}  // namespace

int Screen::width() { return state().width; }
int Screen::height() { return state().height; }
bool Screen::fullScreen() { return state().fullScreen; }
Resolution Screen::currentResolution() { return state().current; }
const std::vector<Resolution>& Screen::resolutions() { return state().list; }

bool Screen::setResolution(int width, int height, bool fullScreen, int refreshRate) {
    if (width < 1 || height < 1) {
        logWarning("Screen: refused the resolution ", width, " x ", height);
        return false;
    }
    Resolution r{width, height, refreshRate};
    State& s = state();
    if (s.handler && !s.handler(r, fullScreen)) {
        logWarning("Screen: the display refused ", width, " x ", height, fullScreen ? " full screen" : " windowed");
        return false;
    }
    // The handler may have set the values itself; these are what was asked.
    s.width = width;
    s.height = height;
    s.fullScreen = fullScreen;
    s.current = r;
    return true;
}

void Screen::setSize(int width, int height) {
    // Together with the refusal in setResolution() this keeps width and height at 1 or more: a 0 x
    // 0 surface reads as 1 x 1.
    state().width = std::max(1, width);
    state().height = std::max(1, height);
}
void Screen::setFullScreen(bool f) { state().fullScreen = f; }
void Screen::setCurrentResolution(Resolution r) { state().current = r; }
void Screen::setResolutions(std::vector<Resolution> list) {
    // 1280 x 720 at 60 Hz sorts before 1280 x 720 at 144 Hz, and both before 1280 x 800.
    std::sort(list.begin(), list.end(), [](const Resolution& a, const Resolution& b) {
        if (a.width != b.width) return a.width < b.width;
        if (a.height != b.height) return a.height < b.height;
        return a.refreshRate < b.refreshRate;
    });
    state().list = std::move(list);
}
void Screen::setChangeHandler(ChangeHandler handler) { state().handler = std::move(handler); }
void Screen::reset() { state() = State{}; }

}  // namespace eng
