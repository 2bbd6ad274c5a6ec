/*
 * Maps a value in a range to anchors along a track and back again from pointer and key input.
 * Pointer positions become a fraction in dragTo(), pass through setNormalizedValue() into the
 * range and end in set(), where key steps arrive directly. set() limits the value, redraws the
 * fill and handle and then raises the event, so listeners find the visuals up to date. The grip
 * stored in offset_ on a press applies to the whole drag that follows.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void Slider::engineEnabled() {
    Selectable::engineEnabled();
    // Assigned directly, so a value brought into range on enabling raises no event.
    value_ = clampValue(value_);
    updateVisuals();
}

float Slider::clampValue(float v) const {
    // The limits may be given in reverse, and std::clamp needs the lower one first.
    const float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    if (whole_) v = std::round(v);
    return v;
}

void Slider::setMinValue(float v) {
    min_ = v;
    set(value_, true);
    // Even when the value stays, its place in the range moves: 5 in 0 to 10 sits at 0.5, but in
    // -10 to 10 at 0.75.
    updateVisuals();
}
void Slider::setMaxValue(float v) {
    max_ = v;
    set(value_, true);
    updateVisuals();
}
void Slider::setWholeNumbers(bool b) {
    whole_ = b;
    set(value_, true);
    updateVisuals();
}

void Slider::set(float v, bool notify) {
    v = clampValue(v);
    // An unchanged value raises no event, so a listener that writes the same value back does not
    // start a loop.
    if (v == value_) return;
    value_ = v;
    updateVisuals();
    if (notify) onValueChanged.invoke(value_);
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

float Slider::normalizedValue() const {
    // An empty range has no proportion to show, and the division below would be by zero.
    if (max_ == min_) return 0;
    // Works for a reversed range too: 8 between 10 and 0 gives -2 / -10 = 0.2.
    return mathf::clamp01((value_ - min_) / (max_ - min_));
}

void Slider::setNormalizedValue(float n) { setValue(min_ + (max_ - min_) * mathf::clamp01(n)); }

void Slider::updateVisuals() {
    float n = normalizedValue();
    // From here on n is a place on the track and no longer the share of the range. At 0.3 on a
    // reversed slider it is 0.7, so the fill spans 0.7 to 1 and the handle sits at 0.7.
    if (reversed()) n = 1 - n;
    const int a = axis();
    if (RectTransform* f = fillRect.get()) {
        Vec2 mn = f->anchorMin(), mx = f->anchorMax();
        // The fill starts at the track's start, whichever way it runs.
        if (a == 0) {
            mn.x = reversed() ? n : 0;
            mx.x = reversed() ? 1 : n;
        } else {
            mn.y = reversed() ? n : 0;
            mx.y = reversed() ? 1 : n;
        }
        if (mn != f->anchorMin() || mx != f->anchorMax()) f->setAnchors(mn, mx);
    }
    if (RectTransform* h = handleRect.get()) {
        Vec2 mn = h->anchorMin(), mx = h->anchorMax();
        if (a == 0) mn.x = mx.x = n;
        else mn.y = mx.y = n;
        // Anchors are written only when they differ, and those across the slider keep their
        // values.
        if (mn != h->anchorMin() || mx != h->anchorMax()) h->setAnchors(mn, mx);
    }
}

// The handle's parent comes first because the grip is measured against it; a slider with only a
// fill can still be dragged. With neither, pointer input changes nothing.
RectTransform* Slider::track() const {
    if (RectTransform* h = handleRect.get()) return h->parentRect();
    if (RectTransform* f = fillRect.get()) return f->parentRect();
    return nullptr;
}

void Slider::dragTo(Vec2 screen) {
    RectTransform* t = track();
    if (!t) return;
    const Rect r = t->rect();
    const float len = axis() == 0 ? r.width : r.height;
    if (len <= 0) return;
    const Vec2 local = t->screenToLocal(screen) - offset_;
    // The rectangle's origin need not be zero. On a 200 wide track starting at -100, a local x of
    // 50 gives 150 / 200 = 0.75.
    float n = axis() == 0 ? (local.x - r.x) / len : (local.y - r.y) / len;
    if (reversed()) n = 1 - n;
    setNormalizedValue(n);
}

void Slider::onPointerDown(PointerEventData& e) {
    Selectable::onPointerDown(e);
    if (!isInteractable()) return;
    // Cleared on each press, so a press on the track puts the handle right at the pointer and not
    // at an earlier grip.
    offset_ = {};
    RectTransform* h = handleRect.get();
    if (h && h->containsScreenPoint(e.position)) {
        // Held by the handle: keep the grip, in the track's space.
        RectTransform* t = track();
        if (t) offset_ = t->screenToLocal(e.position) - t->worldToLocal(h->localToWorld(h->rect().center()));
        return;
    }
    dragTo(e.position);
}

void Slider::onInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::onDrag(PointerEventData& e) {
    // Checked on each move, since the control may become unusable in the middle of a drag.
    if (!isInteractable()) return;
    dragTo(e.position);
}

void Slider::onMove(AxisEventData& e) {
    if (!isActiveAndEnabled() || !isInteractable()) {
        Selectable::onMove(e);
        return;
    }
    // A range of 0 to 50 steps by 5. For a reversed range this tenth is negative, so the step
    // still leads towards max_.
    const float step = whole_ ? 1.0f : (max_ - min_) * 0.1f;
    const float sign = reversed() ? -1.0f : 1.0f;
    const bool horizontal = axis() == 0;
    if (horizontal && (e.moveDir == MoveDirection::Left || e.moveDir == MoveDirection::Right)) {
        setValue(value_ + (e.moveDir == MoveDirection::Right ? step : -step) * sign);
        e.used = true;
    } else if (!horizontal && (e.moveDir == MoveDirection::Up || e.moveDir == MoveDirection::Down)) {
        setValue(value_ + (e.moveDir == MoveDirection::Up ? step : -step) * sign);
        e.used = true;
    } else {
        // Keys across the slider move the selection instead of the value.
        Selectable::onMove(e);
    }
}

// The fields are bound to the members and not to the setters, so a value stored this way is not
// limited until engineEnabled() runs.
struct SliderFields {
    static void describe(ClassBuilder<Slider>& c) {
        c.field("fillRect", &Slider::fillRect);
        c.field("handleRect", &Slider::handleRect);
        c.field("direction", &Slider::direction);
        c.field("minValue", &Slider::min_);
        c.field("maxValue", &Slider::max_);
        c.field("wholeNumbers", &Slider::whole_);
        c.field("value", &Slider::value_);
        c.field("onValueChanged", &Slider::onValueChanged);
    }
};

VELMOR_COMPONENT(Slider, "Slider", "Selectable") { SliderFields::describe(c); }

}  // namespace eng
