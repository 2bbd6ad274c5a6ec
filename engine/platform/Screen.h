#pragma once
// The screen as the game sees it: the size of the drawing surface, whether
// it fills the screen, and the resolutions the display offers. The render
// back end fills it in and installs the handler that carries out a change
// of resolution; without a handler (headless runs) a change just takes
// effect in these values.
#include <functional>
#include <vector>

namespace eng {

struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 0;  // Hz; 0 when unknown
    bool operator==(const Resolution&) const = default;
};

class Screen {
public:
    static int width();
    static int height();
    static bool fullScreen();
    static Resolution currentResolution();
    // Offered resolutions, smallest first (as the game lists them).
    static const std::vector<Resolution>& resolutions();

    // The game's request. Sizes below 1 are refused. Returns whether the
    // change was carried out.
    static bool setResolution(int width, int height, bool fullScreen, int refreshRate = 0);

    // --- back-end side
    static void setSize(int width, int height);
    static void setFullScreen(bool fullScreen);
    static void setCurrentResolution(Resolution r);
    static void setResolutions(std::vector<Resolution> list);
    // Carries out a change; returns false when the display refused it.
    using ChangeHandler = std::function<bool(const Resolution&, bool fullScreen)>;
    static void setChangeHandler(ChangeHandler handler);
    // Back to the defaults (1280 x 720, windowed, no list, no handler).
    static void reset();
};

}  // namespace eng
