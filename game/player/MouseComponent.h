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
    // A tap may open the action bar.
    bool activeMenu = true;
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

    // This object's action bar is open: the bar sets it when it opens for
    // the object and clears it when it closes.
    bool MenuOpen() const { return _menuOpen; }
    void setMenuOpen(bool open) { _menuOpen = open; }

private:
    bool IsEnabled = true;
    bool _menuOpen = false;
};
