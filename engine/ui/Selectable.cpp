/*
 * Keeps the state of each control from its pointer, selection and interactable flags, and tints
 * the target graphic to match. The event handlers only set a flag and call
 * evaluateAndTransition(), which derives the state anew and starts a fade when it differs. Enabled
 * controls stand in one list shared by all worlds, which findSelectable() searches for neighbours
 * and refreshAll() walks to pick up changes that came without an event. The list holds plain
 * pointers it does not own, so a control must leave it when disabled or destroyed.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace eng {

namespace {
// Being local to the function, the list is created at first use and does not depend on the order
// in which static objects are initialised.
std::vector<Selectable*>& selectableList() {
    static std::vector<Selectable*> v;
    return v;
}

// The point of `r`'s edge in local direction `dir` from its centre.
Vec2 pointOnEdge(const Rect& r, Vec2 dir) {
    if (dir.x == 0 && dir.y == 0) return r.center();
    // Dividing by the larger component stretches the direction until it meets a side. For a 100 by
    // 40 rectangle, (0.6, 0.3) becomes (1, 0.5), which is 50 right and 10 up from the centre.
    const float m = std::max(std::fabs(dir.x), std::fabs(dir.y));
    dir = dir / m;
    return r.center() + Vec2{r.width * dir.x * 0.5f, r.height * dir.y * 0.5f};
}
}  // namespace

void ColorBlock::describe(StructFields<ColorBlock>& f) {
    f.field("normalColor", &ColorBlock::normalColor)
        .field("highlightedColor", &ColorBlock::highlightedColor)
        .field("pressedColor", &ColorBlock::pressedColor)
        .field("selectedColor", &ColorBlock::selectedColor)
        .field("disabledColor", &ColorBlock::disabledColor)
        .field("colorMultiplier", &ColorBlock::colorMultiplier)
        .field("fadeDuration", &ColorBlock::fadeDuration);
}

void Navigation::describe(StructFields<Navigation>& f) {
    f.field("mode", &Navigation::mode)
        .field("selectOnUp", &Navigation::selectOnUp)
        .field("selectOnDown", &Navigation::selectOnDown)
        .field("selectOnLeft", &Navigation::selectOnLeft)
        .field("selectOnRight", &Navigation::selectOnRight);
}

Selectable::Selectable() = default;

Selectable::~Selectable() {
    // Covers a control destroyed while still listed, which would otherwise leave a dangling
    // pointer behind.
    if (listed_) std::erase(selectableList(), this);
}

const std::vector<Selectable*>& Selectable::allSelectables() { return selectableList(); }

void Selectable::awake() {
    // A control without a target graphic shows its state on its own one.
    if (!targetGraphic) targetGraphic = gameObject()->getComponent<Graphic>();
}

void Selectable::engineEnabled() {
    // listed_ keeps a control from entering the list twice.
    if (!listed_) {
        listed_ = true;
        selectableList().push_back(this);
    }
    // engineDisabled() cleared this flag, and the object may have been selected before this
    // component was enabled.
    if (isSelected()) hasSelection_ = true;
    lastGroupsAllow_ = CanvasGroup::allowsInteraction(gameObject());
    state_ = computeState();
    // Applied at once and without comparing, so the control appears in its proper tint and does
    // not fade into it.
    doStateTransition(state_, true);
}

void Selectable::engineDisabled() {
    if (listed_) {
        listed_ = false;
        std::erase(selectableList(), this);
    }
    // A disabled control may not hear of the pointer leaving or being released, so old flags must
    // not survive until it is enabled again.
    pointerInside_ = pointerDown_ = false;
    hasSelection_ = false;
    state_ = SelectionState::Normal;
    // Called directly because evaluateAndTransition() does nothing on a control that is not active
    // and enabled.
    doStateTransition(state_, true);
}

RectTransform* Selectable::rectTransform() const { return rectOf(this); }

void Selectable::setInteractable(bool b) {
    if (b == interactable_) return;
    // Changed before the selection is dropped, so handlers run by the deselection already find the
    // control unusable.
    interactable_ = b;
    // A control that stops being usable gives up the selection.
    if (!b && isSelected())
        if (EventSystem* es = EventSystem::current()) es->setSelectedGameObject(nullptr);
    evaluateAndTransition();
}

bool Selectable::isInteractable() const { return interactable_ && CanvasGroup::allowsInteraction(gameObject()); }

void Selectable::setColors(const ColorBlock& c) {
    colors_ = c;
    evaluateAndTransition();
}

// Asks the event system itself, whereas hasSelection_ is the copy that computeState() works from.
bool Selectable::isSelected() const {
    EventSystem* es = EventSystem::current();
    return es && gameObject() && es->currentSelectedGameObject() == gameObject();
}

void Selectable::select() {
    EventSystem* es = EventSystem::current();
    if (!es || !isActiveAndEnabled()) return;
    es->setSelectedGameObject(gameObject());
}

// The order of the tests is the priority: Disabled hides everything else, and Selected wins over
// Highlighted. A held press shows only while the pointer is inside, so sliding off drops the
// pressed look and sliding back restores it.
SelectionState Selectable::computeState() const {
    if (!isInteractable()) return SelectionState::Disabled;
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    if (flashUntil_ >= 0 && Time::unscaledTime() < flashUntil_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::evaluateAndTransition(bool instant) {
    if (!isActiveAndEnabled()) return;
    const SelectionState s = computeState();
    // Dropping repeats keeps a running fade from being started again by each call that finds the
    // same state.
    if (s == state_ && !instant) return;
    state_ = s;
    doStateTransition(s, instant);
}

void Selectable::doStateTransition(SelectionState s, bool instant) {
    if (transition != SelectionTransition::ColorTint) return;
    Graphic* g = targetGraphic.get();
    if (!g) return;
    Color c = colors_.normalColor;
    switch (s) {
        case SelectionState::Normal: c = colors_.normalColor; break;
        case SelectionState::Highlighted: c = colors_.highlightedColor; break;
        case SelectionState::Pressed: c = colors_.pressedColor; break;
        case SelectionState::Selected: c = colors_.selectedColor; break;
        case SelectionState::Disabled: c = colors_.disabledColor; break;
    }
    // The multiplier scales alpha as well as the colour channels, so 2 turns an alpha of 0.5 into
    // 1.
    const float k = colors_.colorMultiplier;
    g->crossFadeColor({c.r * k, c.g * k, c.b * k, c.a * k}, instant ? 0 : colors_.fadeDuration, true, true);
}

void Selectable::flashPressed() {
    // The flash lasts as long as one fade, and a duration of zero gives none. Its end raises no
    // event; the look returns when the state is next evaluated, as refreshAll() does.
    flashUntil_ = Time::unscaledTime() + std::max(colors_.fadeDuration, 0.0f);
    evaluateAndTransition();
}

void Selectable::refreshAll() {
    // Walks a copy, because a transition may enable or disable controls and so change the list
    // during the loop.
    const std::vector<Selectable*> list = selectableList();
    for (Selectable* s : list) {
        if (s->flashUntil_ >= 0 && Time::unscaledTime() >= s->flashUntil_) s->flashUntil_ = -1;
        // Read again from the event system, which corrects the flag if onSelect or onDeselect was
        // not received.
        s->hasSelection_ = s->isSelected();
        s->evaluateAndTransition();
    }
}

// --- pointer and selection

void Selectable::onPointerDown(PointerEventData&) {
    // Selecting comes first, and a control with navigation mode None can be pressed without taking
    // the selection from another.
    if (isInteractable() && navigation.mode != Navigation::Mode::None) select();
    pointerDown_ = true;
    evaluateAndTransition();
}

void Selectable::onPointerUp(PointerEventData&) {
    pointerDown_ = false;
    evaluateAndTransition();
}

void Selectable::onPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    evaluateAndTransition();
}

void Selectable::onPointerExit(PointerEventData&) {
    pointerInside_ = false;
    evaluateAndTransition();
}

void Selectable::onSelect(BaseEventData&) {
    hasSelection_ = true;
    evaluateAndTransition();
}

void Selectable::onDeselect(BaseEventData&) {
    hasSelection_ = false;
    evaluateAndTransition();
}

// --- navigation

Selectable* Selectable::findSelectable(Vec3 dir) {
    RectTransform* rt = rectTransform();
    if (!rt) return nullptr;
    dir = dir.normalized();
    const Quat rot = transform()->rotation();
    const Vec3 localDir = rot.inverse() * dir;
    // The search starts at this control's edge, not its centre, so a wide or tall control does not
    // count its own extent as distance to its neighbours.
    const Vec2 edge = pointOnEdge(rt->rect(), localDir.xy());
    const Vec3 from = transform()->transformPoint({edge.x, edge.y, 0});
    float best = -std::numeric_limits<float>::infinity();
    Selectable* found = nullptr;
    for (Selectable* s : selectableList()) {
        // Controls that the player could not use, or that opted out of navigation, are passed
        // over, so the search can reach one beyond them.
        if (s == this || !s->isInteractable() || s->navigation.mode == Navigation::Mode::None) continue;
        if (s->gameObject()->world() != gameObject()->world()) continue;
        RectTransform* srt = s->rectTransform();
        if (!srt) continue;
        const Vec2 c = srt->rect().center();
        const Vec3 to = s->transform()->transformPoint({c.x, c.y, 0}) - from;
        // Depth is ignored, so only the placement in the world's x and y decides.
        const Vec3 flat{to.x, to.y, 0};
        const float dot = Vec3::dot(dir, flat);
        // Leaves out controls behind or exactly beside the edge point. It also drops one lying on
        // that point, for which the score would divide by zero.
        if (dot <= 0) continue;
        // Nearer and more in line scores higher.
        const float score = dot / flat.sqrLength();
        if (score > best) {
            best = score;
            found = s;
        }
    }
    return found;
}

Selectable* Selectable::findSelectableOnLeft() {
    // Explicit is tested first and returns its named neighbour even when that is null, with no
    // search to fall back on.
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnLeft.get();
    // The modes work as bits: Automatic (3) contains both Horizontal (1) and Vertical (2), while
    // Explicit (4) contains neither. The direction turns with the control, so left means its own
    // left.
    if (int(navigation.mode) & int(Navigation::Mode::Horizontal)) return findSelectable(transform()->rotation() * Vec3{-1, 0, 0});
    return nullptr;
}
Selectable* Selectable::findSelectableOnRight() {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnRight.get();
    if (int(navigation.mode) & int(Navigation::Mode::Horizontal)) return findSelectable(transform()->rotation() * Vec3{1, 0, 0});
    return nullptr;
}
Selectable* Selectable::findSelectableOnUp() {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnUp.get();
    if (int(navigation.mode) & int(Navigation::Mode::Vertical)) return findSelectable(transform()->rotation() * Vec3{0, 1, 0});
    return nullptr;
}
Selectable* Selectable::findSelectableOnDown() {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnDown.get();
    if (int(navigation.mode) & int(Navigation::Mode::Vertical)) return findSelectable(transform()->rotation() * Vec3{0, -1, 0});
    return nullptr;
}

void Selectable::navigate(AxisEventData& e, Selectable* to) {
    // The event is marked used only when there is an active target, so a move that leads nowhere
    // stays unused for the caller to see.
    if (to && to->isActiveAndEnabled()) {
        e.used = true;
        to->select();
    }
}

void Selectable::onMove(AxisEventData& e) {
    switch (e.moveDir) {
        case MoveDirection::Left: navigate(e, findSelectableOnLeft()); break;
        case MoveDirection::Right: navigate(e, findSelectableOnRight()); break;
        case MoveDirection::Up: navigate(e, findSelectableOnUp()); break;
        case MoveDirection::Down: navigate(e, findSelectableOnDown()); break;
        case MoveDirection::None: break;
    }
}

// A separate struct, made a friend, so that registration can reach the members that are not
// public.
struct SelectableFields {
    static void describe(ClassBuilder<Selectable>& c) {
        c.field("interactable", &Selectable::interactable_);
        c.field("transition", &Selectable::transition);
        c.field("colors", &Selectable::colors_);
        c.field("targetGraphic", &Selectable::targetGraphic);
        c.field("navigation", &Selectable::navigation);
    }
};

VELMOR_COMPONENT(Selectable, "Selectable", "Component") { SelectableFields::describe(c); }

}  // namespace eng
