#include "engine/render/Display.h"

#include <algorithm>

namespace eng::Display {

namespace {
// The size a window opens with when nothing else is asked for.
int g_width = 1280;
int g_height = 720;
}  // namespace

int width() { return g_width; }
int height() { return g_height; }

void setSize(int w, int h) {
    g_width = std::max(1, w);
    g_height = std::max(1, h);
}

}  // namespace eng::Display
