/*
 * Moves the focus through a menu's entries by gamepad or pointer, clicks them, and keeps a
 * selector graphic on the focused one. Gamepad presses arrive through OnInput and the held stick
 * is read in update; both end in focus, which sets cur_selected and cur_index and has the selector
 * placed at the end of the frame. Two frame counts pace the gamepad: one spaces the stick's steps,
 * the other blocks a second click. While a drop-down list or the letter keys are open the menu
 * leaves the gamepad to them.
 */
#include "game/interface/MainMenuController.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LetterKeys.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "game/core/GameSingleton.h"
#include "game/core/Localization.h"
#include "game/core/SaveDataHandler.h"
#include "game/player/CursorScript.h"

VELMOR_COMPONENT(MainMenuController, "MainMenuController", "Component") {
    c.field("menuControls", &MainMenuController::menuControls);
    c.field("btnControlsBack", &MainMenuController::btnControlsBack);
    c.field("menu_buttons", &MainMenuController::menu_buttons);
    c.field("_selector", &MainMenuController::_selector);
    c.field("hideSelector", &MainMenuController::hideSelector);
    c.field("waitTime", &MainMenuController::waitTime);
    c.field("font_size", &MainMenuController::font_size);
    c.method("SelectDefault", &MainMenuController::SelectDefault);
    c.method("ShowPossesibleUI", &MainMenuController::ShowPossesibleUI);
    c.method("PlaceSelector", &MainMenuController::PlaceSelector);
    c.method("ShowControls", &MainMenuController::ShowControls);
    c.method("HideControls", &MainMenuController::HideControls);
    c.method("SelectNext", &MainMenuController::SelectNext);
    c.method("SelectPrev", &MainMenuController::SelectPrev);
    c.method("MoveScrollBar", &MainMenuController::MoveScrollBar);
    c.method("MoveScrollBarDirectly", &MainMenuController::MoveScrollBarDirectly);
    c.method("DeselectAll", &MainMenuController::DeselectAll);
}

// Adds no fields or methods to the registration; it takes those of MainMenuController.
VELMOR_COMPONENT(GameMenuController, "GameMenuController", "MainMenuController") {}

namespace {

// Counts characters of UTF-8 text, not bytes, by skipping continuation bytes (10xxxxxx): "Été" is
// 5 bytes but 3 characters. Accented labels would otherwise get too wide a selector.
int characterCount(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

const char* MainMenuController::menuName(CurrentMenu m) {
    switch (m) {
        case CurrentMenu::None: return "None";
        case CurrentMenu::Main: return "Main";
        case CurrentMenu::Journal: return "Journal";
        case CurrentMenu::Codex: return "Codex";
        case CurrentMenu::Map: return "Map";
        case CurrentMenu::Book: return "Book";
        case CurrentMenu::Controls: return "Controls";
    }
    return "None";
}

void MainMenuController::setCurMenu(CurrentMenu value) {
    CurMenu = value;
    eng::logInfo(menuName(value));
}

// Longer labels are counted as shorter than they are: 8 to 10 characters count as 7, 11 to 30 as
// 10, and 31 or more as 15. A label of 12 characters at font size 40 gives 10 * 25 = 250.
float MainMenuController::selectorWidth(int length, int fontSize) {
    int m = length;
    if (length >= 31) m = 15;
    else if (length >= 11) m = 10;
    else if (length >= 8) m = 7;
    return float(m) * float(fontSize - 15);
}

bool MainMenuController::gamepad() const {
    InputManager* input = InputManager::Instance();
    return input && input->inputDevice() == InputManager::InputDevice::Gamepad;
}

eng::Button* MainMenuController::buttonOf(eng::GameObject* entry) {
    return entry ? entry->getComponent<eng::Button>() : nullptr;
}

// A row counts as a scrollbar row only when its first child is named exactly "Scrollbar";
// reordering or renaming that child stops left and right from working on it.
eng::Scrollbar* MainMenuController::rowScrollbar(eng::GameObject* entry) {
    if (!entry) return nullptr;
    eng::Transform* first = entry->transform()->child(0);
    if (!first || first->gameObject()->name() != "Scrollbar") return nullptr;
    return first->gameObject()->getComponent<eng::Scrollbar>();
}

// Stays true for one frame after the list was last seen open, so the press that closes it does not
// also act on the menu. Last seen in frame 100, it still holds in 101 and no longer in 102. A
// negative difference, from a frame count that began again, counts as closed.
bool MainMenuController::listHasKeys() {
    if (toolkitHasKeys()) s_lastListFrame = eng::Time::frameCount();
    const int64_t since = eng::Time::frameCount() - s_lastListFrame;
    return since >= 0 && since <= 1;
}

// --- lifetime

void MainMenuController::start() {
    // A list seen open in an earlier scene (or run) has no say here.
    s_lastListFrame = -10;
    eng::logInfo("Screen height: ", eng::Screen::height());
    if (SaveDataHandler* h = SaveDataHandler::Instance()) {
        // A record that names no language keeps the one in use.
        if (const std::string lang = h->gs.language.value_or(""); !lang.empty()) {
            Localization::setLanguage(lang);
            eng::logInfo("Language: ", lang);
        }
    }
    // Without this flag a second start would add the handlers twice, and one press would then move
    // two entries.
    if (!subscribed_) {
        subscribed_ = true;
        InputManager::OnInputEvent.add([this](Key& k) { OnInput(k); }, this);
        InputManager::OnInputChangeEvent.add([this](InputManager::InputDevice d) { OnInputChange(d); }, this);
        CursorScript::OnPointerOverEvent.add([this](eng::GameObject* o) { OnPointerOver(o); }, this);
        CursorScript::OnObjectPointerDownEvent.add([this](eng::GameObject* o) { OnObjectPointerDown(o); }, this);
    }
    // The selector waits out of view until an entry is focused.
    if (eng::GameObject* s = _selector.get()) s->transform()->setPosition(kSelectorAway);
    // In the title scene clicks begin blocked, so a press carried over from before cannot click
    // the first entry; update lifts the block.
    if (gameObject()->world()->activeScene().name == "menu") {
        timeBlock = true;
        CurMenu = CurrentMenu::Main;
        eng::logInfo("MAIN MENU STARTED!");
    }
}

// The handlers capture this, so all four events must drop them before the component goes.
void MainMenuController::onDestroy() {
    InputManager::OnInputEvent.removeOwner(this);
    InputManager::OnInputChangeEvent.removeOwner(this);
    CursorScript::OnPointerOverEvent.removeOwner(this);
    CursorScript::OnObjectPointerDownEvent.removeOwner(this);
    // The toolkit's keys come back for whatever follows.
    if (eng::EventSystem* es = eng::EventSystem::current()) es->sendNavigationEvents = true;
}

// --- focus

void MainMenuController::DeselectAll() {
    if (eng::EventSystem* es = eng::EventSystem::current()) es->setSelectedGameObject(nullptr);
    eng::BaseEventData data;
    for (auto& ref : menu_buttons)
        if (eng::Button* b = buttonOf(ref.get())) b->onDeselect(data);
}

// The order matters: DeselectAll clears the toolkit's selection, so the new one is set after it,
// and PlaceSelector needs cur_selected already filled in. An entry whose button is not
// interactable still becomes current but is not shown as selected.
void MainMenuController::focus(eng::GameObject* entry, int index) {
    DeselectAll();
    cur_selected = entry;
    cur_index = index;
    eng::Button* b = buttonOf(entry);
    if (b && b->isInteractable()) b->select();
    PlaceSelector();
    if (eng::EventSystem* es = eng::EventSystem::current()) es->setSelectedGameObject(entry);
}

// With a gamepad the first active entry is focused, and if there is none the focus stays where it
// was. Otherwise nothing is focused and the entry is only offered to the toolkit as its starting
// point, null when no entry is active.
void MainMenuController::SelectDefault() {
    eng::GameObject* first = nullptr;
    int index = 0;
    for (size_t i = 0; i < menu_buttons.size() && !first; ++i)
        if (eng::GameObject* e = menu_buttons[i].get(); e && e->activeInHierarchy()) {
            first = e;
            index = int(i);
        }
    if (!gamepad()) {
        cur_selected.reset();
        DeselectAll();
        // The keyboard's arrows start from the open menu's first entry.
        if (eng::EventSystem* es = eng::EventSystem::current()) es->firstSelectedGameObject = first;
        return;
    }
    if (first) focus(first, index);
}

void MainMenuController::SelectNext() {
    if (!gamepad()) {
        cur_selected.reset();
        DeselectAll();
        return;
    }
    // The wait starts even when no further entry is found, so a stick held at the end of the list
    // searches again only after each pause.
    timerStarted = true;
    // The search begins at cur_index itself, not one past it, because the current entry is skipped
    // by comparison. When cur_selected is something outside the list, such as the controls
    // screen's back button, the entry at cur_index is therefore taken first. Inactive and
    // non-interactable entries are passed over: from 1, with 2 inactive, the focus goes to 3.
    // There is no wrap-around.
    for (int i = std::max(cur_index, 0); i < int(menu_buttons.size()); ++i) {
        eng::GameObject* e = menu_buttons[size_t(i)].get();
        if (!e || !e->activeInHierarchy() || e == cur_selected.get()) continue;
        eng::Button* b = buttonOf(e);
        if (!b || !b->isInteractable()) continue;
        focus(e, i);
        return;
    }
}

void MainMenuController::SelectPrev() {
    if (!gamepad()) {
        cur_selected.reset();
        DeselectAll();
        return;
    }
    timerStarted = true;
    // The upper limit keeps the index valid when the list has become shorter than cur_index; an
    // empty list starts at -1 and the loop never runs.
    for (int i = std::min(cur_index, int(menu_buttons.size()) - 1); i >= 0; --i) {
        eng::GameObject* e = menu_buttons[size_t(i)].get();
        if (!e || !e->activeInHierarchy() || e == cur_selected.get()) continue;
        eng::Button* b = buttonOf(e);
        if (!b || !b->isInteractable()) continue;
        focus(e, i);
        return;
    }
}

// Between -0.2 and 0.2 the stick is taken as resting, so a slight sideways lean while moving up or
// down does not change a value.
void MainMenuController::MoveScrollBar(float val) {
    InputManager* input = InputManager::Instance();
    if (!input) return;
    if (input->axis.x > 0.2f) MoveScrollBarDirectly(val);
    else if (input->axis.x < -0.2f) MoveScrollBarDirectly(-val);
}

void MainMenuController::MoveScrollBarDirectly(float val) {
    if (eng::Scrollbar* bar = rowScrollbar(cur_selected.get())) bar->setValue(bar->value() + val);
}

// --- the selector

void MainMenuController::PlaceSelector() {
    if (CurMenu != CurrentMenu::Main || !cur_selected) return;
    startRoutine(placeSelectorLater(), "placeSelectorLater");
}

// Waiting for the end of the frame lets the layout settle before the entry's position is read.
// Both objects are fetched only after the wait, since either may have gone or the focus may have
// moved on by then. An entry without text moves the selector but keeps its size.
eng::Routine MainMenuController::placeSelectorLater() {
    co_await eng::endOfFrame();
    eng::GameObject* entry = cur_selected.get();
    eng::GameObject* selector = _selector.get();
    if (!entry || !selector) co_return;
    eng::Text* text = entry->getComponentInChildren<eng::Text>();
    if (text) font_size = text->fontSize();
    selector->transform()->setPosition(entry->transform()->position());
    if (text)
        if (auto* rt = selector->getComponent<eng::RectTransform>())
            rt->setSizeDelta({selectorWidth(characterCount(text->text()), font_size), 50});
}

// --- every frame

bool MainMenuController::toolkitHasKeys() {
    // An open drop-down list, or the letter keys of a word being typed.
    return eng::Dropdown::expandedCount() > 0 || eng::LetterKeys::shownCount() > 0;
}

void MainMenuController::updateToolkitNavigation() {
    if (toolkitHasKeys()) s_lastListFrame = eng::Time::frameCount();
    // With a gamepad the selector moves the focus; the toolkit's own key
    // navigation would move and click it a second time.
    if (eng::EventSystem* es = eng::EventSystem::current())
        es->sendNavigationEvents = !gamepad() || toolkitHasKeys();
}

void MainMenuController::update() {
    updateToolkitNavigation();

    // Comes before the gamepad test below, so the hint fades on every device. From alpha 1 it
    // loses 0.005 a frame and is cut to 0 near 0.02, after roughly 196 frames. A hint without a
    // CanvasGroup does not fade.
    if (showPossUI)
        if (eng::GameObject* hint = possesibleUI.get()) {
            if (auto* group = hint->getComponent<eng::CanvasGroup>()) {
                if (group->alpha > 0.02f) {
                    group->alpha -= 0.005f;
                } else {
                    group->alpha = 0;
                    showPossUI = false;
                }
            } else {
                showPossUI = false;
            }
        }

    eng::GameObject* selector = _selector.get();
    const bool runs = gamepad() && (CurMenu == CurrentMenu::Main || CurMenu == CurrentMenu::Controls) &&
                      !hideSelector && !listHasKeys();
    // Leaving here also halts both frame counts below, so a click block does not run down while
    // the selector is hidden.
    if (!runs) {
        if (selector && selector->activeSelf()) selector->setActive(false);
        return;
    }
    if (selector && !selector->activeInHierarchy()) {
        selector->setActive(true);
        PlaceSelector();
    }
    // Counted ahead of the stick's wait, whose early return would otherwise stretch the block.
    if (timeBlock) {
        blockCounter += 1;
        if (blockCounter > kClickBlockFrames) timeBlock = false;
    }
    // After a step the stick is ignored for waitTime frames: with 10, ten updates return here and
    // the eleventh reads it again. Without this a held stick would run through the list at one
    // entry a frame.
    if (timerStarted) {
        timer += 1;
        if (timer >= waitTime) {
            timer = 0;
            timerStarted = false;
        }
        return;
    }
    InputManager* input = InputManager::Instance();
    if (!input) return;
    if (input->axis.y < -0.1f) SelectNext();
    else if (input->axis.y > 0.1f) SelectPrev();
    // A held stick changes the value by 0.02 a frame, so 0.4 reaches 0.5 in five frames.
    if (rowScrollbar(cur_selected.get())) MoveScrollBar(0.02f);
}

// --- input

void MainMenuController::OnInput(Key& key) {
    if (key.curState != Key::KeyState::Pressed || !gamepad()) return;
    // An open drop-down list answers the keys itself.
    if (listHasKeys()) return;
    eng::GameObject* controls = menuControls.get();
    const bool controlsShown = controls && controls->activeInHierarchy();
    // A controls screen with nothing focused takes its back button as the current entry before the
    // key is handled, so this same press can already click it.
    if (controlsShown && !cur_selected)
        if (eng::GameObject* back = btnControlsBack.get()) {
            cur_selected = back;
            if (eng::GameObject* s = _selector.get()) s->transform()->setPosition(back->transform()->position());
            eng::logInfo("SET!");
        }
    using K = InputManager::KeyName;
    switch (key.keyName) {
        case K::ActionBottom:
        case K::Menu:
            if (controlsShown) HideControls();
            break;
        case K::ActionRight: {
            eng::GameObject* e = cur_selected.get();
            eng::Button* b = buttonOf(e);
            // One click starts the block, so a quick second press cannot click whatever the first
            // one opened. update clears it once blockCounter exceeds kClickBlockFrames.
            if (e && b && e->activeInHierarchy() && !timeBlock) {
                b->onClick.invoke();
                blockCounter = 0;
                timeBlock = true;
            }
            break;
        }
        // D-pad presses do not wait for the stick's pause, but they start it, which keeps the
        // stick from adding a step straight after.
        case K::DPad_UP: SelectPrev(); break;
        case K::DPad_Down: SelectNext(); break;
        case K::DPad_Left: MoveScrollBarDirectly(-0.1f); break;
        case K::DPad_Right: MoveScrollBarDirectly(0.1f); break;
        default: break;
    }
}

void MainMenuController::OnInputChange(InputManager::InputDevice device) {
    if (device == InputManager::InputDevice::Gamepad) SelectDefault();
    else cur_selected.reset();
    // Showing the hint again with its own active state leaves it shown or hidden as before but
    // updates the gamepad glyph; it also restarts the fade.
    if (eng::GameObject* hint = possesibleUI.get()) ShowPossesibleUI(hint->activeSelf());
}

void MainMenuController::OnPointerOver(eng::GameObject* obj) {
    if (gamepad() || !obj) return;
    // A word being typed keeps the keyboard while the pointer wanders over
    // the room under its box.
    if (eng::EventSystem* es = eng::EventSystem::current())
        if (eng::GameObject* sel = es->currentSelectedGameObject())
            if (auto* field = sel->getComponent<eng::InputField>(); field && field->isFocused()) return;
    // Clearing first means that pointing at something outside the menu removes the highlight.
    DeselectAll();
    for (size_t i = 0; i < menu_buttons.size(); ++i)
        if (eng::GameObject* e = menu_buttons[i].get(); e && e->name() == obj->name()) {
            focus(e, int(i));
            return;
        }
}

void MainMenuController::OnObjectPointerDown(eng::GameObject* obj) {
    if (CurMenu != CurrentMenu::Main || gamepad() || !obj) return;
    eng::Button* b = buttonOf(obj);
    if (!b) return;
    // Set before the click so that handlers called by it find the pressed entry as the current
    // one; cur_index keeps its old value.
    cur_selected = obj;
    if (obj->activeInHierarchy()) b->onClick.invoke();
}

// --- the possession hint

void MainMenuController::ShowPossesibleUI(bool val) {
    // The hint belongs to play with no menu open. Its object is looked up by name on first use and
    // then kept.
    if (CurMenu != CurrentMenu::None) return;
    if (!possesibleUI) {
        eng::Transform* t = transform()->find("possesibleUi");
        if (!t) return;
        possesibleUI = t->gameObject();
    }
    eng::GameObject* hint = possesibleUI.get();
    // The fade restarts from full alpha with each call, including one that hides the hint.
    showPossUI = true;
    if (auto* group = hint->getComponent<eng::CanvasGroup>()) group->alpha = 1;
    if (eng::Transform* glyph = hint->transform()->child(0)) glyph->gameObject()->setActive(gamepad());
    hint->setActive(val);
}

// --- the in-game controls screen

void MainMenuController::ShowControls() {
    GameSingleton* game = GameSingleton::Instance();
    if (!game) return;
    game->showControls();
    if (eng::GameObject* s = _selector.get()) s->setActive(true);
    eng::GameObject* screen = menuControls.get();
    if (!screen) return;
    screen->setActive(true);
    screen->transform()->setLocalPosition({0, 0, -15});
    // Zero offsets put the screen's edges exactly on its anchors.
    if (auto* rt = screen->getComponent<eng::RectTransform>()) {
        rt->setOffsetMin({0, 0});
        rt->setOffsetMax({0, 0});
    }
    if (eng::GameObject* back = btnControlsBack.get()) {
        // Passing the unchanged cur_index keeps the player's place in the menu list, which the
        // back button need not be part of. The selector is then positioned directly, because
        // PlaceSelector does nothing unless CurMenu is Main.
        focus(back, cur_index);
        if (eng::GameObject* s = _selector.get()) s->transform()->setPosition(back->transform()->position());
    }
}

void MainMenuController::HideControls() {
    GameSingleton* game = GameSingleton::Instance();
    if (!game) return;
    game->hideControls();
    const eng::Vec3 away{10000, 10000, 10000};
    // Only the position changes here; the selector returns to view when the next focus in the main
    // menu places it.
    if (eng::GameObject* s = _selector.get()) s->transform()->setPosition(away);
    if (eng::GameObject* screen = menuControls.get()) {
        screen->transform()->setPosition(away);
        screen->setActive(false);
    }
}
