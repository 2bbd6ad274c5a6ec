/*
 * Turns presses, drags and move keys into a value from 0 to 1 and shows it through the handle's
 * anchors. Each way of changing the value ends in set(), which snaps it, moves the handle and only
 * then raises the event. A press on the handle records the grip that dragTo() uses later, while a
 * press beside it starts paging, which update() repeats until the pointer is released or begins a
 * drag.
 */
#include "engine/ui/Scrollbar.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/RectTransform.h"

namespace eng {

// With steps, the range is cut into steps - 1 equal gaps so that both ends can be reached: with 5
// steps, 0.3 becomes round(1.2) / 4 = 0.25. A count of 0 or 1 leaves the value continuous and also
// avoids dividing by zero.
static float snap(float v, int steps) {
    v = mathf::clamp01(v);
    if (steps > 1) v = std::round(v * float(steps - 1)) / float(steps - 1);
    return v;
}

void Scrollbar::engineEnabled() {
    Selectable::engineEnabled();
    // Snapped directly, not through set(), so enabling raises no event.
    value_ = snap(value_, steps_);
    updateVisuals();
}

void Scrollbar::set(float v, bool notify) {
    v = snap(v, steps_);
    // Compared after snapping, so a small drag that stays on the same step raises nothing.
    if (v == value_) return;
    value_ = v;
    updateVisuals();
    if (notify) onValueChanged.invoke(value_);
}

void Scrollbar::setValue(float v) { set(v, true); }
void Scrollbar::setValueWithoutNotify(float v) { set(v, false); }

void Scrollbar::setSize(float s) {
    size_ = mathf::clamp01(s);
    updateVisuals();
}

void Scrollbar::setNumberOfSteps(int n) {
    steps_ = n;
    set(value_, true);
    // set() returns early when the value already fits the new steps, so the handle is refreshed
    // here in any case.
    updateVisuals();
}

void Scrollbar::updateVisuals() {
    RectTransform* h = handleRect.get();
    if (!h) return;
    const float pos = reversed() ? 1 - value_ : value_;
    // The handle's start travels only over the part of the track it does not cover. With value 0.5
    // and size 0.2 it spans 0.4 to 0.6, and with value 1 it spans 0.8 to 1.
    const float lo = pos * (1 - size_);
    Vec2 mn = h->anchorMin(), mx = h->anchorMax();
    if (axis() == 0) {
        mn.x = lo;
        mx.x = lo + size_;
    } else {
        mn.y = lo;
        mx.y = lo + size_;
    }
    if (mn != h->anchorMin() || mx != h->anchorMax()) h->setAnchors(mn, mx);
}

void Scrollbar::dragTo(Vec2 screen) {
    RectTransform* h = handleRect.get();
    RectTransform* track = h ? h->parentRect() : nullptr;
    if (!track) return;
    const Vec2 local = track->screenToLocal(screen);
    const Rect tr = track->rect();
    const Rect hr = h->rect();
    // Where the handle's lower-left corner would be, as the pointer holds it.
    const Vec2 centre = local - offset_ - Vec2{tr.x, tr.y};
    // The rectangle less its sizeDelta is the part spanned by the anchors, and half of that leads
    // from the centre to the lower anchor. On a 200 wide track with size 0.2 and no sizeDelta, a
    // centre at 100 gives 80, and 80 of the 160 units of room is 0.5.
    const Vec2 corner = centre - Vec2{hr.width - h->sizeDelta().x, hr.height - h->sizeDelta().y} * 0.5f;
    const float room = (axis() == 0 ? tr.width : tr.height) * (1 - size_);
    // A handle as long as its track has nowhere to go, and the division below needs some room.
    if (room <= 0) return;
    float pos = (axis() == 0 ? corner.x : corner.y) / room;
    if (reversed()) pos = 1 - pos;
    setValue(pos);
}

void Scrollbar::pageTowards(Vec2 screen) {
    RectTransform* h = handleRect.get();
    // Paging pauses once the handle has come under the pointer.
    if (!h || h->containsScreenPoint(screen)) return;
    const Vec2 local = h->screenToLocal(screen);
    const Rect hr = h->rect();
    float axisDelta = axis() == 0 ? local.x - hr.center().x : local.y - hr.center().y;
    if (reversed()) axisDelta = -axisDelta;
    const float page = size_ > 0 ? size_ : 0.1f;
    setValue(value_ + (axisDelta > 0 ? page : -page));
}

void Scrollbar::onPointerDown(PointerEventData& e) {
    Selectable::onPointerDown(e);
    if (!isInteractable()) return;
    RectTransform* h = handleRect.get();
    offset_ = {};
    if (h && h->containsScreenPoint(e.position)) {
        const Vec2 local = h->screenToLocal(e.position);
        // The grip is kept relative to the handle's centre, so the handle does not jump when the
        // drag begins.
        offset_ = local - h->rect().center();
        return;
    }
    pageTowards(e.position);
    paging_ = true;
    pagingPointer_ = e.pointerId;
    nextPage_ = Time::unscaledTime() + 0.1f;
}

void Scrollbar::onPointerUp(PointerEventData& e) {
    Selectable::onPointerUp(e);
    paging_ = false;
}

void Scrollbar::update() {
    if (!paging_) return;
    EventSystem* es = EventSystem::current();
    const PointerEventData* p = es ? es->pointer(pagingPointer_) : nullptr;
    // A drag takes over from paging, and a pointer that is gone or no longer pressed ends it even
    // if onPointerUp was not received.
    if (!p || !p->pressed || p->dragging) {
        paging_ = false;
        return;
    }
    if (Time::unscaledTime() >= nextPage_) {
        pageTowards(p->position);
        // Counted from now and not from the last due time, so a slow frame gives one page and no
        // burst to catch up.
        nextPage_ = Time::unscaledTime() + 0.1f;
    }
}

void Scrollbar::onInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

// After a press beside the handle offset_ is zero, so the drag brings the handle's centre to the
// pointer.
void Scrollbar::onBeginDrag(PointerEventData&) { paging_ = false; }

void Scrollbar::onDrag(PointerEventData& e) {
    if (!isInteractable() || !handleRect) return;
    dragTo(e.position);
}

// Keys along the bar change the value and use up the event, even at the end of the range; keys
// across it go to the base class to move the selection.
void Scrollbar::onMove(AxisEventData& e) {
    if (!isActiveAndEnabled() || !isInteractable()) {
        Selectable::onMove(e);
        return;
    }
    const bool horizontal = axis() == 0;
    const float sign = reversed() ? -1.0f : 1.0f;
    switch (e.moveDir) {
        case MoveDirection::Left:
        case MoveDirection::Right:
            if (horizontal) {
                setValue(value_ + (e.moveDir == MoveDirection::Right ? 1.0f : -1.0f) * sign * stepSize());
                e.used = true;
            } else {
                Selectable::onMove(e);
            }
            break;
        case MoveDirection::Up:
        case MoveDirection::Down:
            if (!horizontal) {
                setValue(value_ + (e.moveDir == MoveDirection::Up ? 1.0f : -1.0f) * sign * stepSize());
                e.used = true;
            } else {
                Selectable::onMove(e);
            }
            break;
        case MoveDirection::None: break;
    }
}

struct ScrollbarFields {
    static void describe(ClassBuilder<Scrollbar>& c) {
        c.field("handleRect", &Scrollbar::handleRect);
        c.field("direction", &Scrollbar::direction);
        c.field("value", &Scrollbar::value_);
        c.field("size", &Scrollbar::size_);
        c.field("numberOfSteps", &Scrollbar::steps_);
        c.field("onValueChanged", &Scrollbar::onValueChanged);
    }
};

VELMOR_COMPONENT(Scrollbar, "Scrollbar", "Selectable") { ScrollbarFields::describe(c); }

}  // namespace eng
