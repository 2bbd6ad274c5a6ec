#pragma once
// The size in pixels of the screen the cameras draw to: the window's drawable
// area or the headless surface. The back ends set it every frame; cameras
// convert with it, so screen conversions also work in runs that never draw.
namespace eng::Display {

int width();
int height();
// Sizes below one pixel are taken as one.
void setSize(int width, int height);

}  // namespace eng::Display
