#pragma once
// The action bar: the small in-game menu with Look, Action and Possess that
// opens next to an interactive object when the player taps it. One bar per
// level, made on first use from the "ActionBar" template under the level's
// "Canvas_UI". The object's MouseComponent opens, places and arms it; the
// bar closes itself when the cursor goes away from it, when its object goes,
// or when one of its buttons is used. With a gamepad the three face buttons
// stand for its three buttons.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/player/MouseComponent.h"

#include "game/interface/MenuButtonComponent.h"
class Key;

class MenuComponent : public eng::Component {
public:
    static constexpr const char* kTemplateBundle = "common";
    static constexpr const char* kTemplatePath = "Assets/Prefabs/ActionBar.prefab";
    // The cursor this far from the bar, or further, closes it.
    static constexpr float kCloseDistance = 1.05f;
    // Seconds between two looks of the watch on the bar's object.
    static constexpr float kWatchPeriod = 0.1f;

    eng::Ref<MenuButtonComponent> btnAction, btnLook, btnPosses;
    // Seconds since the bar last opened, counted up to BufferClick.
    float timer = 0;
    // A button click counts only once the bar has been open this long.
    float BufferClick = 0.1f;
    // The usable button under the pointer; the buttons write it.
    eng::Ref<MenuButtonComponent> mouseOver;
    // The object the bar is open for; the opener sets it, every close clears it.
    eng::Ref<eng::GameObject> curObj;

    // The live bar, made (inactive) under "Canvas_UI" when there is none;
    // null when the level has no canvas or no template.
    static MenuComponent* Instance();
    static bool Created() { return instance.get() != nullptr; }
    static bool Active();
    // False only while the bar is open and the pointer is on one of its usable buttons.
    static bool CanOpenNew();

    MenuButtonComponent* MouseOver() const { return mouseOver.get(); }
    MouseComponent* selectedObject() const { return _selectedObject.get(); }
    void setSelectedObject(MouseComponent* m);

    void OpenAction();
    // The same, but out of view until the opener places the bar.
    void OpenActionFake();
    void CloseAction();
    void LookClick();
    void ActionClick();
    void PossesClick();
    // Look without the click delay, for the template's gamepad binding.
    void GamePadLook();

    void onEnable() override;
    void update() override;
    void onDestroy() override;

private:
    static inline eng::Ref<MenuComponent> instance;
    eng::Ref<MouseComponent> _selectedObject;
    bool subscribed_ = false;

    void open(bool fake);
    void look();
    void onKey(Key& key);
    eng::Routine watch();
};
