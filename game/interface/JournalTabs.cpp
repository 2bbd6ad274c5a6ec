/*
 * Gives the journal panel its clickable tabs and zone selectors, and moves between them with a
 * gamepad. A button click reaches Select, which fires OnSelect for outside listeners and changes
 * the look. In start, tabs and selectors register with the JournalMenuController found a fixed
 * number of parents up, which keeps them in buttons and buttonsZones. Its D-pad handlers walk
 * those lists and click tabs through their buttons, so mouse and gamepad share one path. Changing
 * zone empties the tab list, and the first tab registered afterwards is clicked after a short
 * delay.
 */
#include "game/interface/JournalTabs.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Routine.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/interface/MainMenuController.h"
#include "game/player/InputManager.h"

VELMOR_COMPONENT(JournalTab, "JournalTab", "Component") {
    c.field("activeTexture_Main", &JournalTab::activeTexture_Main);
    c.field("inactiveTexture_Main", &JournalTab::inactiveTexture_Main);
    c.field("activeTexture_Secondary", &JournalTab::activeTexture_Secondary);
    c.field("inactiveTexture_Secondary", &JournalTab::inactiveTexture_Secondary);
    c.field("asterisque", &JournalTab::asterisque);
    c.field("activeColor_Main", &JournalTab::activeColor_Main);
    c.field("inactiveColor_Main", &JournalTab::inactiveColor_Main);
    c.field("activeColor_Secondary", &JournalTab::activeColor_Secondary);
    c.field("inactiveColor_Secondary", &JournalTab::inactiveColor_Secondary);
    c.field("isMain", &JournalTab::isMain);
    c.field("index", &JournalTab::index);
    c.method("Select", &JournalTab::Select);
    c.method("UnSelect", &JournalTab::UnSelect);
}

VELMOR_COMPONENT(JournalZoneSelector, "JournalZoneSelector", "Component") {
    c.field("spriteActive", &JournalZoneSelector::spriteActive);
    c.field("spriteInactive", &JournalZoneSelector::spriteInactive);
    c.field("asterisque", &JournalZoneSelector::asterisque);
    c.method("Select", &JournalZoneSelector::Select);
    c.method("UnSelect", &JournalZoneSelector::UnSelect);
}

VELMOR_COMPONENT(JournalMenuController, "JournalMenuController", "Component") {
    c.field("textScroll", &JournalMenuController::textScroll);
    c.method("SelectDefaultDelayed", &JournalMenuController::SelectDefaultDelayed);
    c.method("ClearAll", &JournalMenuController::ClearAll);
    c.method("SelectZone", &JournalMenuController::SelectZone);
}

namespace {

// The panel of an object `levels` steps up.
JournalMenuController* panelAbove(eng::Transform* t, int levels) {
    // A hierarchy shallower than levels ends with t null and yields no panel, so the caller skips
    // registration.
    for (int i = 0; i < levels && t; ++i) t = t->parent();
    return t ? t->gameObject()->getComponent<JournalMenuController>() : nullptr;
}

void clickOf(eng::GameObject* go) {
    if (auto* b = go->getComponent<eng::Button>()) b->onClick.invoke();
}

}  // namespace

// --- tab

eng::Image* JournalTab::image() const { return gameObject()->getComponent<eng::Image>(); }

eng::Text* JournalTab::text() const {
    auto texts = gameObject()->getComponentsInChildren<eng::Text>(true);
    return texts.empty() ? nullptr : texts.front();
}

void JournalTab::awake() {
    if (auto* b = gameObject()->getComponent<eng::Button>()) b->onClick.addListener([this] { Select(); }, this);
}

void JournalTab::setRead(bool r) {
    read = r;
    if (eng::GameObject* a = asterisque.get()) a->setActive(!read);
}

void JournalTab::Select() {
    // Listeners run before the look changes, so even if one calls UnSelect on this tab, it ends up
    // looking active.
    OnSelect.invoke();
    look(true);
}

void JournalTab::UnSelect() { look(false); }

void JournalTab::look(bool active) {
    const auto& sprite = isMain ? (active ? activeTexture_Main : inactiveTexture_Main)
                                : (active ? activeTexture_Secondary : inactiveTexture_Secondary);
    // A missing sprite leaves the current image in place; the text colour below is still updated.
    if (eng::Image* img = image(); img && sprite) img->setSprite(sprite);
    if (eng::Text* t = text()) {
        eng::Color c = isMain ? (active ? activeColor_Main : inactiveColor_Main)
                              : (active ? activeColor_Secondary : inactiveColor_Secondary);
        // Replaces the alpha of whichever colour was chosen, so a complete tab stays faded whether
        // active or not.
        if (isComplete) c.a = 0.4f;
        t->setColor(c);
    }
}

void JournalTab::start() {
    static const char* kRoman[] = {"I", "II", "III", "IV", "V", "VI"};
    if (eng::Text* t = text()) {
        // Main tabs show index 0 as "I" and 5 as "VI"; outside that range the text is left as it
        // was. Other tabs show index 0 as "1".
        if (isMain && index >= 0 && index < 6)
            t->setText(kRoman[index]);
        else if (!isMain)
            t->setText(std::to_string(index + 1));
    }
    // Applies a read state that may have been set before start, so the asterisk matches it from
    // the beginning.
    setRead(read);
    // The tab must sit exactly three levels below the panel's object, or it is not registered and
    // the D-pad cannot reach it.
    if (JournalMenuController* panel = panelAbove(transform(), 3)) panel->AddButton(gameObject());
}

// --- zone selector

eng::Image* JournalZoneSelector::image() const { return gameObject()->getComponent<eng::Image>(); }

void JournalZoneSelector::awake() {
    if (auto* b = gameObject()->getComponent<eng::Button>()) b->onClick.addListener([this] { Select(); }, this);
}

void JournalZoneSelector::start() {
    refresh();
    // Selectors sit one level closer to the panel than tabs do, so moving either in the hierarchy
    // means changing its level count.
    if (JournalMenuController* panel = panelAbove(transform(), 2)) panel->AddZoneButton(gameObject());
}

void JournalZoneSelector::setRead(bool r) {
    read = r;
    refresh();
}

void JournalZoneSelector::setEmpty(bool e) {
    empty = e;
    refresh();
}

void JournalZoneSelector::refresh() {
    if (eng::GameObject* a = asterisque.get()) a->setActive(!read);
    // Writes the whole colour, so any tint set on the image is replaced by white; emptiness shows
    // as alpha 0.4.
    if (eng::Image* img = image()) img->setColor({1, 1, 1, empty ? 0.4f : 1.0f});
}

bool JournalZoneSelector::TrySelect() {
    // An empty zone refuses before anything changes: no sprite swap and no OnSelect, and the
    // caller gets false.
    if (empty) return false;
    if (eng::Image* img = image(); img && spriteActive) img->setSprite(spriteActive);
    OnSelect.invoke();
    return true;
}

void JournalZoneSelector::UnSelect() {
    if (eng::Image* img = image(); img && spriteInactive) img->setSprite(spriteInactive);
}

// --- navigation

void JournalMenuController::start() {
    if (eng::Transform* p = transform()->parent()) menuController = p->gameObject()->getComponent<MainMenuController>();
    // The event belongs to the InputManager class, not to this panel, so the handler has to be
    // removed in onDestroy.
    InputManager::OnInputEvent.add([this](Key& k) { onKey(k); }, this);
}

void JournalMenuController::onDestroy() { InputManager::OnInputEvent.removeOwner(this); }

void JournalMenuController::update() {
    MainMenuController* menu = menuController.get();
    if (menu && menu->curMenu() != MainMenuController::CurrentMenu::Journal) transform()->setPosition(kAway);
    InputManager* input = InputManager::Instance();
    eng::ScrollRect* scroll = textScroll.get();
    if (!input || !scroll) return;
    // The step is per update, not per second: 50 updates cross the range from 0 to 1.
    if (input->axis.y > 0)
        scroll->setVerticalNormalizedPosition(scroll->verticalNormalizedPosition() + 0.02f);
    else if (input->axis.y < 0)
        scroll->setVerticalNormalizedPosition(scroll->verticalNormalizedPosition() - 0.02f);
}

void JournalMenuController::onKey(const Key& k) {
    MainMenuController* menu = menuController.get();
    InputManager* input = InputManager::Instance();
    // The D-pad is ignored unless the journal is the current menu and a gamepad is the device in
    // use, so keys meant for other menus do not move the selection here.
    if (!menu || menu->curMenu() != MainMenuController::CurrentMenu::Journal) return;
    if (!input || input->inputDevice() != InputManager::InputDevice::Gamepad) return;
    if (k.curState != Key::KeyState::Pressed) return;
    switch (k.keyName) {
        case InputManager::KeyName::DPad_UP: PreviousZone(); break;
        case InputManager::KeyName::DPad_Down: NextZone(); break;
        case InputManager::KeyName::DPad_Left: PreviousTab(); break;
        case InputManager::KeyName::DPad_Right: NextTab(); break;
        default: break;
    }
}

void JournalMenuController::dropDestroyed() {
    // A tab being destroyed at the end of this frame counts as gone already:
    // a rebuild in the frame of its creation must not leave it first in line.
    auto gone = [](const eng::Ref<eng::GameObject>& r) { return !r.get() || r.get()->destroying(); };
    // remove_if keeps the survivors in order, so the front stays the earliest registered tab still
    // alive.
    buttons.erase(std::remove_if(buttons.begin(), buttons.end(), gone), buttons.end());
    buttonsZones.erase(std::remove_if(buttonsZones.begin(), buttonsZones.end(), gone), buttonsZones.end());
}

void JournalMenuController::NextTab() {
    // Searches forward without wrapping. With index 1 current and tab 2 inactive, tab 3 is
    // clicked; if none qualifies, the selection stays.
    for (int i = curSelectedIndex + 1; i < int(buttons.size()); ++i) {
        eng::GameObject* go = buttons[i].get();
        if (!go || !go->activeInHierarchy() || go == curButton.get()) continue;
        clickOf(go);
        curButton = go;
        curSelectedIndex = i;
        break;
    }
    // Cleanup waits until after the loop, because erasing shifts positions.
    dropDestroyed();
}

void JournalMenuController::PreviousTab() {
    if (curSelectedIndex > 0) {
        // The index may exceed a list that has since shrunk: 5 with three tabs left starts at 2.
        // An empty list starts at -1 and does nothing. The current tab is skipped by the pointer
        // test.
        for (int i = std::min(curSelectedIndex, int(buttons.size()) - 1); i >= 0; --i) {
            eng::GameObject* go = buttons[i].get();
            if (!go || go == curButton.get()) continue;
            clickOf(go);
            curButton = go;
            curSelectedIndex = i;
            break;
        }
    }
    dropDestroyed();
}

// Needs a valid i whose object is alive; both callers establish this with usableZone.
void JournalMenuController::takeZone(int i) {
    eng::GameObject* go = buttonsZones[i].get();
    // Cleared before Select, so a tab registered as a result of the selection is not thrown away.
    buttons.clear();
    curSelectedZoneIndex = i;
    if (auto* z = go->getComponent<JournalZoneSelector>()) z->Select();
    curZoneButton = go;
    SelectDefaultDelayed();
}

static bool usableZone(eng::GameObject* go, eng::GameObject* current) {
    if (!go || !go->activeInHierarchy() || go == current) return false;
    auto* z = go->getComponent<JournalZoneSelector>();
    return z && !z->Empty();
}

void JournalMenuController::PreviousZone() {
    // Passes over empty zones: from index 3 with zone 2 empty it lands on 1. It does not wrap, and
    // a start beyond the list ends the loop at once.
    for (int i = curSelectedZoneIndex - 1; i >= 0 && i < int(buttonsZones.size()); --i)
        if (usableZone(buttonsZones[i].get(), curZoneButton.get())) {
            takeZone(i);
            break;
        }
    dropDestroyed();
}

void JournalMenuController::NextZone() {
    for (int i = curSelectedZoneIndex + 1; i < int(buttonsZones.size()); ++i)
        if (usableZone(buttonsZones[i].get(), curZoneButton.get())) {
            takeZone(i);
            break;
        }
    dropDestroyed();
}

void JournalMenuController::SelectZone(int id) {
    buttons.clear();
    curSelectedZoneIndex = id;
    // Records a zone chosen elsewhere without calling its Select. id is a position in the
    // name-sorted list, from 0; outside the list no button counts as current.
    curZoneButton = (id >= 0 && id < int(buttonsZones.size())) ? buttonsZones[id].get() : nullptr;
    SelectDefaultDelayed();
}

void JournalMenuController::SelectDefaultDelayed() {
    startRoutine(defaultSelection());
}

eng::Routine JournalMenuController::defaultSelection() {
    // Leaves time for newly created tabs to run start and register through AddButton.
    co_await eng::wait(0.1f);
    if (buttons.empty()) co_return;
    eng::GameObject* first = buttons.front().get();
    // The tab may have been destroyed during the wait.
    if (!first || first->destroying()) co_return;
    curButton = first;
    clickOf(first);
    curSelectedIndex = 0;
}

void JournalMenuController::AddButton(eng::GameObject* go) {
    dropDestroyed();
    if (!go || go->destroying()) return;
    // Registering the same object twice keeps its first position; registration order is also the
    // order of D-pad movement.
    for (auto& b : buttons)
        if (b.get() == go) return;
    buttons.emplace_back(go);
}

void JournalMenuController::AddZoneButton(eng::GameObject* go) {
    bool known = false;
    for (auto& b : buttonsZones) known = known || b.get() == go;
    if (!known) buttonsZones.emplace_back(go);
    // Must precede the sort, whose comparison dereferences both refs unchecked. It also discards a
    // null go added just above.
    dropDestroyed();
    // Names compare as text, so "Zone10" would come before "Zone2"; this order defines the indexes
    // used by SelectZone, NextZone and PreviousZone.
    std::sort(buttonsZones.begin(), buttonsZones.end(),
              [](const auto& a, const auto& b) { return a.get()->name() < b.get()->name(); });
}
