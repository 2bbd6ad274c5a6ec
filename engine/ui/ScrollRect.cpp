/*
 * Scrolls a content rectangle inside a view by drag, wheel, scrollbar or code, by changing the
 * content's anchored position. bounds() measures both in the view's local space; offsetFor() and
 * normalized() build on it to find the overshoot and the 0 to 1 position. The drag handlers move
 * the content at once, while lateUpdate() adds inertia and spring-back, samples the drag's speed
 * and reports movement to the bars and listeners. updatingBars_ breaks the loop between content
 * and scrollbars, which move each other.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"

namespace eng {

namespace {
// Turns an overshoot into a smaller one that keeps its sign and nears viewSize but never reaches
// it. With a view of 200, an overshoot of 100 gives (1 - 1/1.275) * 200, about 43.
float rubber(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * mathf::sign(overStretching);
}
float get(Vec2 v, int a) { return a == 0 ? v.x : v.y; }
void put(Vec2& v, int a, float f) { (a == 0 ? v.x : v.y) = f; }
float lo(const Rect& r, int a) { return a == 0 ? r.xMin() : r.yMin(); }
float hi(const Rect& r, int a) { return a == 0 ? r.xMax() : r.yMax(); }
float len(const Rect& r, int a) { return a == 0 ? r.width : r.height; }
}  // namespace

// Without a viewport, the object's own rectangle serves as the view.
RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return rectOf(this);
}

void ScrollRect::engineEnabled() {
    // Scrollbars move the content, and the content moves them.
    if (Scrollbar* h = horizontalScrollbar.get()) {
        // The bar is remembered with its token, so disabling removes the listener from this same
        // bar even if the field has been pointed at another since.
        hBound_ = h;
        hToken_ = h->onValueChanged.addListener([this](float v) {
            if (!updatingBars_) setNormalized(0, v);
        }, this);
    }
    if (Scrollbar* v = verticalScrollbar.get()) {
        vBound_ = v;
        vToken_ = v->onValueChanged.addListener([this](float x) {
            if (!updatingBars_) setNormalized(1, x);
        }, this);
    }
    // The position from before a disable is stale: it must give neither a drag speed nor a change
    // event.
    hasPrev_ = false;
    updateScrollbars();
}

void ScrollRect::engineDisabled() {
    if (Scrollbar* h = hBound_.get()) h->onValueChanged.removeListener(hToken_);
    if (Scrollbar* v = vBound_.get()) v->onValueChanged.removeListener(vToken_);
    hBound_.reset();
    vBound_.reset();
    dragging_ = false;
    velocity_ = {};
}

// Gives the view and the content's box, both in the view's local space. Without content the box
// equals the view, so nothing is hidden and nothing overshoots.
void ScrollRect::bounds(Rect& view, Rect& box) const {
    RectTransform* vr = viewRect();
    RectTransform* c = content.get();
    view = vr ? vr->rect() : Rect{};
    if (!vr || !c) {
        box = view;
        return;
    }
    Vec3 w[4];
    c->getWorldCorners(w);
    // Taking the extremes of all four corners gives an upright box even when the content is
    // rotated against the view.
    Vec2 mn = vr->worldToLocal(w[0]), mx = mn;
    for (int i = 1; i < 4; ++i) {
        const Vec2 p = vr->worldToLocal(w[i]);
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    box = {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
    // Content smaller than the view counts as view-sized around its pivot,
    // so it rests where its pivot puts it.
    const Vec2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a) {
        // For a view 200 high and content 80 high with pivot y 1, excess is 120: the box grows
        // downward by 120 and its top edge stays where it was.
        const float excess = len(view, a) - len(box, a);
        if (excess > 0) {
            if (a == 0) {
                box.x -= excess * pivot.x;
                box.width += excess;
            } else {
                box.y -= excess * pivot.y;
                box.height += excess;
            }
        }
    }
}

// The correction that would bring the content back to the view's edges after a move by `delta`;
// zero on an axis that is off or still covers the view. An empty delta asks about the present
// place.
Vec2 ScrollRect::offsetFor(Vec2 delta) const {
    Vec2 off;
    if (movementType == MovementType::Unrestricted) return off;
    Rect view, box;
    bounds(view, box);
    for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
        const float mn = lo(box, a) + get(delta, a), mx = hi(box, a) + get(delta, a);
        // A gap at the lower edge is closed first; bounds() makes the box at least view-sized, so
        // closing one gap does not need the other.
        if (mn > lo(view, a)) put(off, a, lo(view, a) - mn);
        else if (mx < hi(view, a)) put(off, a, hi(view, a) - mx);
    }
    return off;
}

void ScrollRect::setContentPosition(Vec2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    Vec2 cur = c->anchoredPosition();
    // An axis that is switched off keeps its current coordinate.
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p != cur) c->setAnchoredPosition(p);
}

float ScrollRect::normalized(int a) {
    Rect view, box;
    bounds(view, box);
    const float hidden = len(box, a) - len(view, a);
    // Nothing is hidden, so there is no distance to divide by; the answer is one end or the other.
    if (hidden <= 0) return lo(view, a) > lo(box, a) ? 1.0f : 0.0f;
    return (lo(view, a) - lo(box, a)) / hidden;
}

// Writes the position directly, so it also moves an axis whose flag is off.
void ScrollRect::setNormalized(int a, float v) {
    RectTransform* c = content.get();
    if (!c) return;
    Rect view, box;
    bounds(view, box);
    const float hidden = len(box, a) - len(view, a);
    // With the view starting at 0 and 300 hidden, v = 0.5 wants the box to start at -150; d is the
    // way there from its present start.
    const float wantMin = lo(view, a) - v * std::max(hidden, 0.0f);
    const float d = wantMin - lo(box, a);
    // Close enough already: returning here also leaves the current velocity alone.
    if (std::fabs(d) <= 1e-3f) return;
    Vec2 p = c->anchoredPosition();
    put(p, a, get(p, a) + d);
    c->setAnchoredPosition(p);
    velocity_ = {};
    updateScrollbars();
}

Vec2 ScrollRect::normalizedPosition() { return {normalized(0), normalized(1)}; }
void ScrollRect::setNormalizedPosition(Vec2 p) {
    setNormalized(0, p.x);
    setNormalized(1, p.y);
}
float ScrollRect::horizontalNormalizedPosition() { return normalized(0); }
void ScrollRect::setHorizontalNormalizedPosition(float v) { setNormalized(0, v); }
float ScrollRect::verticalNormalizedPosition() { return normalized(1); }
void ScrollRect::setVerticalNormalizedPosition(float v) { setNormalized(1, v); }

// A press stops content that is still gliding, before any drag begins.
void ScrollRect::onInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::onBeginDrag(PointerEventData& e) {
    RectTransform* vr = viewRect();
    if (!vr || !content) return;
    pointerStart_ = vr->screenToLocal(e.position);
    contentStart_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::onDrag(PointerEventData& e) {
    RectTransform* vr = viewRect();
    if (!dragging_ || !vr || !content) return;
    // Measured from the start of the drag, not from the last event, so the rubber effect is not
    // applied on top of itself.
    const Vec2 delta = vr->screenToLocal(e.position) - pointerStart_;
    Vec2 pos = contentStart_ + delta;
    // offsetFor() adds its argument to the present bounds, so it needs the step from the current
    // position, not the target.
    const Vec2 off = offsetFor(pos - content->anchoredPosition());
    pos += off;
    if (movementType == MovementType::Elastic) {
        Rect view, box;
        bounds(view, box);
        // pos now sits at the edge, and this lets it pass by the damped amount. Dragged 100 too
        // far in a 200 view, off is -100 and the content ends about 43 past the edge.
        if (off.x != 0) pos.x -= rubber(off.x, view.width);
        if (off.y != 0) pos.y -= rubber(off.y, view.height);
    }
    setContentPosition(pos);
}

void ScrollRect::onEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::onScroll(PointerEventData& e) {
    if (!content) return;
    Vec2 delta = e.scrollDelta;
    // The wheel turned away from the player shows what is above.
    delta.y = -delta.y;
    // With a single scrolling axis, the stronger wheel direction drives it, so a sideways wheel
    // also scrolls a vertical list.
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    } else if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vec2 pos = content->anchoredPosition() + delta * scrollSensitivity;
    // Only Clamped is cut off here; an Elastic overshoot is left for lateUpdate() to pull back.
    if (movementType == MovementType::Clamped) pos += offsetFor(pos - content->anchoredPosition());
    setContentPosition(pos);
    updateScrollbars();
}

void ScrollRect::lateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    const float dt = Time::unscaledDeltaTime();
    const Vec2 off = offsetFor({});
    // During a drag the pointer alone places the content; at rest within its bounds there is
    // nothing to do.
    if (!dragging_ && (off.x != 0 || off.y != 0 || velocity_.x != 0 || velocity_.y != 0)) {
        Vec2 pos = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            float v = get(velocity_, a);
            if (movementType == MovementType::Elastic && get(off, a) != 0) {
                // Spring back over `elasticity` seconds.
                float p = get(pos, a);
                const float target = p + get(off, a);
                // v goes in as the current speed and comes back updated, so a fling into the edge
                // runs on smoothly into the spring.
                p = mathf::smoothDamp(p, target, v, elasticity, 1e9f, dt);
                if (std::fabs(v) < 1) v = 0;
                put(pos, a, p);
            } else if (inertia) {
                // decelerationRate is the share of speed left after one second, whatever the frame
                // rate: at 0.25, half a second leaves half. Speeds under 1 are cut to 0 so the
                // glide ends.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                put(pos, a, get(pos, a) + v * dt);
            } else {
                v = 0;
            }
            put(velocity_, a, v);
        }
        if (movementType == MovementType::Clamped) {
            const Vec2 o = offsetFor(pos - c->anchoredPosition());
            pos += o;
        }
        setContentPosition(pos);
    }
    if (dragging_ && inertia && dt > 0 && hasPrev_) {
        // Blends towards this frame's speed so that one uneven frame does not decide the fling: at
        // dt 0.02 it takes a fifth of the new value, from 0.1 upward all of it.
        const Vec2 now = (c->anchoredPosition() - prevPosition_) / dt;
        velocity_ = Vec2::lerp(velocity_, now, std::min(1.0f, dt * 10));
    }
    const Vec2 pos = c->anchoredPosition();
    // Comparing positions also catches moves made by other code. The first frame after enabling
    // sets the bars but raises no event.
    if (!hasPrev_ || pos != prevPosition_) {
        updateScrollbars();
        if (hasPrev_) onValueChanged.invoke(normalizedPosition());
    }
    prevPosition_ = pos;
    hasPrev_ = true;
}

void ScrollRect::updateScrollbars() {
    if (!content) return;
    Rect view, box;
    bounds(view, box);
    // While this is set, the bars' listeners ignore changes, so setting size and value here cannot
    // move the content back.
    updatingBars_ = true;
    if (Scrollbar* h = horizontalScrollbar.get()) {
        // The handle's share is the visible part: a view of 200 over content of 500 gives 0.4.
        h->setSize(box.width > 0 ? mathf::clamp01(view.width / box.width) : 1);
        h->setValue(normalized(0));
    }
    if (Scrollbar* v = verticalScrollbar.get()) {
        v->setSize(box.height > 0 ? mathf::clamp01(view.height / box.height) : 1);
        v->setValue(normalized(1));
    }
    updatingBars_ = false;
}

VELMOR_COMPONENT(ScrollRect, "ScrollRect", "Component") {
    c.field("content", &ScrollRect::content);
    c.field("viewport", &ScrollRect::viewport);
    c.field("horizontal", &ScrollRect::horizontal);
    c.field("vertical", &ScrollRect::vertical);
    c.field("movementType", &ScrollRect::movementType);
    c.field("elasticity", &ScrollRect::elasticity);
    c.field("inertia", &ScrollRect::inertia);
    c.field("decelerationRate", &ScrollRect::decelerationRate);
    c.field("scrollSensitivity", &ScrollRect::scrollSensitivity);
    c.field("horizontalScrollbar", &ScrollRect::horizontalScrollbar);
    c.field("verticalScrollbar", &ScrollRect::verticalScrollbar);
    c.field("onValueChanged", &ScrollRect::onValueChanged);
}

}  // namespace eng
