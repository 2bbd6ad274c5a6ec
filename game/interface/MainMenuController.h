#pragma once
// The screen controller on "Canvas_UI", one in the title scene and one in
// every level. It holds which screen is open (CurMenu), which the rest of the
// game reads to decide whether game input counts; it moves a gamepad focus
// and its highlight frame (the selector) over the entries of the open menu,
// steps their sliders and clicks them; it focuses entries hovered by the
// game's cursor and clicks those pressed on; and it shows the possession hint.
//
// Entries (menu_buttons) carry a UI button; an entry whose first child is
// named "Scrollbar" is a slider row. With a gamepad the selector takes the
// keys: the UI toolkit's own key navigation is off then, except while a
// drop-down list is open or a text box shows its letter keys, which take the
// keys themselves (and the selector none).
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/player/InputManager.h"

namespace eng {
class Button;
class Scrollbar;
}  // namespace eng
class Key;

class MainMenuController : public eng::Component {
public:
    enum class CurrentMenu : int { None = 0, Main = 1, Journal = 2, Codex = 3, Map = 4, Book = 5, Controls = 6 };
    static const char* menuName(CurrentMenu m);

    // The stick waits this many counted frames after a move; a gamepad click
    // is refused until this many frames have been counted after the last.
    static constexpr float kWaitTime = 15;
    static constexpr float kClickBlockFrames = 25;
    // Where the selector waits out of view.
    static constexpr eng::Vec3 kSelectorAway{0, 10000, 10000};

    eng::Ref<eng::GameObject> menuControls;
    eng::Ref<eng::GameObject> btnControlsBack;
    CurrentMenu CurMenu = CurrentMenu::None;
    std::vector<eng::Ref<eng::GameObject>> menu_buttons;
    eng::Ref<eng::GameObject> _selector;
    // While set the selector stays hidden.
    bool hideSelector = false;
    float waitTime = kWaitTime;
    float timer = 0;
    bool timerStarted = false;
    int font_size = 20;
    eng::Ref<eng::GameObject> cur_selected;
    int cur_index = 0;
    bool timeBlock = false;
    float blockCounter = 0;
    eng::Ref<eng::GameObject> possesibleUI;
    bool showPossUI = false;

    CurrentMenu curMenu() const { return CurMenu; }
    // Stores the screen and logs its name.
    void setCurMenu(CurrentMenu value);

    // Focuses the first active entry with a gamepad; clears the focus with
    // touch or mouse.
    void SelectDefault();
    // Shows or hides the possession hint (only while no screen is open).
    void ShowPossesibleUI(bool val);
    // Moves and sizes the selector at the end of the frame.
    void PlaceSelector();
    // The in-game controls screen (only while a game runs).
    void ShowControls();
    void HideControls();
    // The next or previous active, interactable entry; no wrap-around.
    void SelectNext();
    void SelectPrev();
    // Steps the focused slider row by `val` when the stick is pushed sideways.
    void MoveScrollBar(float val);
    // Steps the focused slider row by `val`.
    void MoveScrollBarDirectly(float val);
    void DeselectAll();

    // The selector's width for an entry text of `length` characters at
    // `fontSize` (its height is always 50).
    static float selectorWidth(int length, int fontSize);
    // An open drop-down list (or a panel of letter keys) has the keys, in the
    // frames it is open and the frame after (it may have closed on this
    // frame's key already).
    static bool listHasKeys();
    // The UI toolkit's controls take the pad's keys themselves now.
    static bool toolkitHasKeys();

    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void OnInput(Key& key);
    void OnInputChange(InputManager::InputDevice device);
    void OnPointerOver(eng::GameObject* obj);
    void OnObjectPointerDown(eng::GameObject* obj);
    // Focuses entry `index` of menu_buttons.
    void focus(eng::GameObject* entry, int index);
    eng::Routine placeSelectorLater();
    // The scrollbar of a slider row, or null.
    static eng::Scrollbar* rowScrollbar(eng::GameObject* entry);
    static eng::Button* buttonOf(eng::GameObject* entry);
    bool gamepad() const;
    void updateToolkitNavigation();

    bool subscribed_ = false;
    static inline int64_t s_lastListFrame = -10;
};

// The in-game variant of the screen controller: the same behaviour, plus a
// page of its own that nothing reads.
class GameMenuController : public MainMenuController {
public:
    enum class CurrentMenu : int { None = 0, Main = 1, Journal = 2, Codex = 3, Map = 4 };
    CurrentMenu curMenu = CurrentMenu::None;
};
