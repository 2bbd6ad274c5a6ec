#pragma once
// Clips everything under its object to its rectangle (on screen, the box
// around the rectangle's corners), for scroll views and lists. The pointer
// does not reach clipped parts either. Its own graphic is drawn unless
// `showMaskGraphic` is off.
#include "engine/scene/Component.h"

namespace eng {

class Mask : public Component {
public:
    bool showMaskGraphic = true;
};

}  // namespace eng
