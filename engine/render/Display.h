#pragma once
// The size in pixels of the screen the cameras draw to. It lives in
// eng::Screen (engine/platform), which the render back ends keep up to date;
// these are the names the UI reads it by.
#include "engine/platform/Screen.h"

namespace eng::Display {

inline int width() { return Screen::width(); }
inline int height() { return Screen::height(); }

}  // namespace eng::Display
