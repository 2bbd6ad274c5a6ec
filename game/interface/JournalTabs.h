#pragma once
// The pieces of the journal screen: a thread's tab, a chapter's zone selector
// and the panel's gamepad navigation between them.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/ui/UiEvent.h"

namespace eng {
class Image;
class ScrollRect;
class Text;
}  // namespace eng
class Key;
class MainMenuController;

// One thread's tab; main tabs are numbered I, II, ..., secondary ones 1, 2, ...
class JournalTab : public eng::Component {
public:
    eng::UiEvent<> OnSelect;
    std::shared_ptr<eng::Sprite> activeTexture_Main, inactiveTexture_Main;
    std::shared_ptr<eng::Sprite> activeTexture_Secondary, inactiveTexture_Secondary;
    eng::Ref<eng::GameObject> asterisque;
    eng::Color activeColor_Main{1, 1, 1, 1}, inactiveColor_Main{0.6f, 0.6f, 0.6f, 1};
    eng::Color activeColor_Secondary{1, 1, 1, 1}, inactiveColor_Secondary{0.6f, 0.6f, 0.6f, 1};
    bool isMain = true;
    int index = 0;
    bool isComplete = false;

    bool Read() const { return read; }
    void setRead(bool r);
    void Select();
    void UnSelect();
    eng::Image* image() const;
    eng::Text* text() const;

    void awake() override;
    void start() override;

private:
    void look(bool active);
    bool read = true;
};

// A chapter's selector; an empty chapter cannot be selected.
class JournalZoneSelector : public eng::Component {
public:
    eng::UiEvent<> OnSelect;
    std::shared_ptr<eng::Sprite> spriteActive, spriteInactive;
    eng::Ref<eng::GameObject> asterisque;

    bool Read() const { return read; }
    void setRead(bool r);
    bool Empty() const { return empty; }
    void setEmpty(bool e);
    bool TrySelect();
    void UnSelect();
    void Select() { TrySelect(); }
    eng::Image* image() const;

    void awake() override;
    void start() override;

private:
    void refresh();
    bool read = true;
    bool empty = false;
};

// The journal panel's gamepad navigation: D-pad up and down change the zone,
// left and right the tab, the stick scrolls the step texts.
class JournalMenuController : public eng::Component {
public:
    // Where the panel waits while another page is shown.
    static constexpr eng::Vec3 kAway{-10000, -100000, -100000};

    std::vector<eng::Ref<eng::GameObject>> buttons;
    std::vector<eng::Ref<eng::GameObject>> buttonsZones;
    int curSelectedIndex = 0;
    int curSelectedZoneIndex = 0;
    eng::Ref<eng::GameObject> curButton;
    eng::Ref<eng::GameObject> curZoneButton;
    eng::Ref<MainMenuController> menuController;
    eng::Ref<eng::ScrollRect> textScroll;

    void SelectDefaultDelayed();
    void ClearAll() { buttons.clear(); }
    void SelectZone(int id);
    void AddButton(eng::GameObject* go);
    void AddZoneButton(eng::GameObject* go);

    void NextTab();
    void PreviousTab();
    void NextZone();
    void PreviousZone();

    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void onKey(const Key& k);
    void takeZone(int i);
    eng::Routine defaultSelection();
    void dropDestroyed();
};
