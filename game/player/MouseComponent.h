#pragma once
// The hover component of an interactive object. What is here so far is its
// switch, which the object lock turns off and on, and the name of its cursor
// picture.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class MouseComponent : public eng::Component {
public:
    // Where the gamepad magnet puts the cursor instead of on the object itself.
    eng::Ref<eng::GameObject> snapPosition;
    // The magnet skips this object.
    bool disableMarker = false;
    // The cursor picture shown while the object is hovered.
    std::string pointerName;

    // The object takes part in hovering and taps at all.
    bool isEnabled() const { return IsEnabled; }
    void setIsEnabled(bool value) {
        if (value == IsEnabled) return;
        IsEnabled = value;
    }

private:
    bool IsEnabled = true;
};
