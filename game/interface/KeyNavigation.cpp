/*
 * Keeps one highlight moving through a page's buttons and scrollbars and hands the commands to
 * whichever control holds it. KeyController::start gathers and sorts the elements under its
 * object, so one added afterwards is not picked up; from then on currentPosition alone decides who
 * receives Left, Right or Go. The elements look up their control and graphic in awake, which has
 * to come before the controller's first Select for the fade to show.
 */
#include "game/interface/KeyNavigation.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Scrollbar.h"
#include "game/player/InputManager.h"

VELMOR_COMPONENT(KeyButton, "KeyButton", "Component") {
    c.field("index", &KeyButton::index);
    c.method("Select", &KeyButton::Select);
    c.method("Unselect", &KeyButton::Unselect);
    c.method("Go", &KeyButton::Go);
}

VELMOR_COMPONENT(KeyScroll, "KeyScroll", "Component") {
    c.field("index", &KeyScroll::index);
    c.method("Select", &KeyScroll::Select);
    c.method("Unselect", &KeyScroll::Unselect);
    c.method("Left", &KeyScroll::Left);
    c.method("Right", &KeyScroll::Right);
}

VELMOR_COMPONENT(KeyController, "KeyController", "Component") {
    c.method("Up", &KeyController::Up);
    c.method("Down", &KeyController::Down);
    c.method("Left", &KeyController::Left);
    c.method("Right", &KeyController::Right);
    c.method("Go", &KeyController::Go);
}

namespace {

// The highlight fades in the control's own time, whatever the game's time scale.
void fadeTo(eng::Graphic* g, eng::Color c, float duration) {
    if (g) g->crossFadeColor(c, duration, true, true);
}

}  // namespace

// --- buttons

void KeyButton::awake() {
    button_ = gameObject()->getComponent<eng::Button>();
    targetGraphic = gameObject()->getComponent<eng::Graphic>();
}

void KeyButton::Select() {
    if (eng::Button* b = button_.get()) fadeTo(targetGraphic.get(), b->colors().highlightedColor, b->colors().fadeDuration);
}

void KeyButton::Unselect() {
    if (eng::Button* b = button_.get()) fadeTo(targetGraphic.get(), b->colors().normalColor, b->colors().fadeDuration);
}

// The fade back happens even when the click was refused, while the controller's currentPosition
// stays, so another Go still reaches this button although it no longer looks highlighted.
void KeyButton::Go() {
    if (eng::Button* b = button_.get(); b && b->gameObject()->activeInHierarchy()) b->onClick.invoke();
    Unselect();
}

// A control switched off while highlighted gives the highlight up here; KeyController::onEnable
// selects the first element without unselecting the old one and so depends on this.
void KeyButton::onDisable() { Unselect(); }

// --- scrollbars

void KeyScroll::awake() {
    bar_ = gameObject()->getComponent<eng::Scrollbar>();
    targetGraphic = gameObject()->getComponent<eng::Graphic>();
}

void KeyScroll::Select() {
    if (eng::Scrollbar* s = bar_.get()) fadeTo(targetGraphic.get(), s->colors().highlightedColor, s->colors().fadeDuration);
}

void KeyScroll::Unselect() {
    if (eng::Scrollbar* s = bar_.get()) fadeTo(targetGraphic.get(), s->colors().normalColor, s->colors().fadeDuration);
}

void KeyScroll::Left() {
    if (eng::Scrollbar* s = bar_.get()) s->setValue(s->value() - 0.1f);
}

void KeyScroll::Right() {
    if (eng::Scrollbar* s = bar_.get()) s->setValue(s->value() + 0.1f);
}

void KeyScroll::onDisable() { Unselect(); }

// --- the page

std::vector<KeyElement*> KeyController::pageButtons() const {
    std::vector<KeyElement*> out;
    for (const auto& r : elements_) out.push_back(dynamic_cast<KeyElement*>(r.get()));
    return out;
}

// The range test covers an empty page, where position 0 has no element. An element that went away
// keeps its slot and comes back as null, which the callers here test for.
KeyElement* KeyController::current() const {
    if (currentPosition < 0 || currentPosition >= int(elements_.size())) return nullptr;
    return dynamic_cast<KeyElement*>(elements_[size_t(currentPosition)].get());
}

void KeyController::start() {
    elements_.clear();
    std::vector<KeyElement*> found = gameObject()->getComponentsInChildren<KeyElement>();
    // Equal indices keep their order in the hierarchy.
    std::stable_sort(found.begin(), found.end(), [](KeyElement* a, KeyElement* b) { return a->Index() < b->Index(); });
    for (KeyElement* e : found) elements_.emplace_back(dynamic_cast<eng::Component*>(e));
    // An empty page gets -1, so Down stops at once (0 >= -1), just as Up does at 0.
    maxPosition = int(elements_.size()) - 1;
    currentPosition = 0;
    if (KeyElement* first = current()) first->Select();
    InputManager::OnInputEvent.add([this](Key& k) { OnInput(k); }, this);
}

void KeyController::onEnable() {
    // Before start has filled elements_ there is nothing to select, and start makes the first
    // selection itself.
    if (!started()) return;
    currentPosition = 0;
    if (KeyElement* first = current()) first->Select();
}

// The handler added in start captures this, so it must not outlive the component.
void KeyController::onDestroy() { InputManager::OnInputEvent.removeOwner(this); }

void KeyController::Up() {
    if (currentPosition <= 0) return;
    if (KeyElement* e = current()) e->Unselect();
    --currentPosition;
    if (KeyElement* e = current()) e->Select();
}

void KeyController::Down() {
    if (currentPosition >= maxPosition) return;
    // The position moves even if either element is gone; a step onto a missing one leaves nothing
    // highlighted until the next step.
    if (KeyElement* e = current()) e->Unselect();
    ++currentPosition;
    if (KeyElement* e = current()) e->Select();
}

void KeyController::Left() {
    if (KeyElement* e = current()) e->Left();
}

void KeyController::Right() {
    if (KeyElement* e = current()) e->Right();
}

void KeyController::Go() {
    if (KeyElement* e = current()) e->Go();
}
