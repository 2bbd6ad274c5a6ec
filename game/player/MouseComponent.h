#pragma once
// The hover component of an interactive object: while the cursor is over the
// object it shows the object's cursor picture; a tap opens the action bar
// next to the cursor with Look, Action and Possess usable as the object
// allows; with a gamepad, ActionLeft possesses (or lets go of) the hovered
// object and ActionTop looks at it. The object lock turns it off and on.
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/GameObject.h"

class Key;

class MouseComponent : public eng::Component {
public:
    // Seconds between two refreshes of the hover cursor while hovered.
    static constexpr float kCursorRefresh = 0.25f;
    // The bar's scale once placed.
    static constexpr float kBarScale = 2.5f;

    // Where the gamepad magnet puts the cursor instead of on the object itself.
    eng::Ref<eng::GameObject> snapPosition;
    // The cursor picture shown while the object is hovered.
    std::string pointerName = "cursor_normal";
    // A tap may open the action bar.
    bool activeMenu = true;
    // The magnet skips this object.
    bool disableMarker = false;
    // The hover cursor's tint.
    eng::Color color = eng::Color::white();
    eng::Ref<eng::Collider2D> coll;
    eng::Ref<eng::GameObject> player;
    // The action bar this object opened last.
    eng::Ref<eng::GameObject> newCamBox;

    // The object takes part in hovering and taps at all.
    bool isEnabled() const { return IsEnabled; }
    void setIsEnabled(bool value);
    // The cursor is over the object.
    bool selected() const { return _selected; }
    void setSelected(bool value);
    // This object's action bar is open.
    bool MenuOpen() const { return _menuOpen; }
    void setMenuOpen(bool open) { _menuOpen = open; }
    void CloseMenu() { setMenuOpen(false); }

    void OpenActionMenu();
    // The same with the bar's out-of-view opening; placed at the cursor all the same.
    void OpenActionMenuFake();

    // The cursor's handlers (public for the cursor's callers and the tests).
    void pointerEnter(eng::GameObject* obj);
    void pointerExit(eng::GameObject* obj);
    void objectPointerDown(eng::GameObject* obj);

    void start() override;
    void onDestroy() override;

private:
    bool IsEnabled = true;
    bool _menuOpen = false;
    bool _selected = false;
    bool subscribed_ = false;

    void refreshCursor();
    void openMenu(bool fake);
    void onKey(Key& key);
    eng::Collider2D* collider();
    eng::Routine checkCursor();
};
