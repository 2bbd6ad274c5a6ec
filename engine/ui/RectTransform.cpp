/*
 * Keeps a Transform's local x and y in step with the anchors, pivot, size and anchored position,
 * in both directions. A new rectangle waits in a pending list until bind() ties it to its
 * Transform; setters bind, store their value, apply() the position and, where the children's frame
 * depends on the change, call changed() to go down the tree. Moves made from outside come back
 * through transformChanged(), which compares them with written_ to work out a new anchored
 * position. Driven rectangles skip both directions.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Canvas.h"

namespace eng {

namespace {
// Rectangles made but not yet tied to their Transform (objects built
// inactive never wake up until shown, yet their place must be right).
std::vector<RectTransform*>& pending() {
    // A function-local static is built on first use, so a rectangle made during static
    // initialization still finds the list ready.
    static std::vector<RectTransform*> v;
    return v;
}
}  // namespace

RectTransform* rectOf(const Component* c) {
    if (!c || !c->gameObject()) return nullptr;
    return c->gameObject()->getComponent<RectTransform>();
}

RectTransform::RectTransform() { pending().push_back(this); }

// bind() has already taken a bound rectangle off the list, so only an unbound one could leave a
// dangling pointer there.
RectTransform::~RectTransform() {
    if (!bound_) std::erase(pending(), this);
}

void RectTransform::bindPending() {
    // Binding may create nothing, but copy first: a bind never adds, and a
    // destroyed rectangle removes itself.
    std::vector<RectTransform*> list;
    // Rectangles that have no object yet go back on the now empty list and wait for the next call.
    list.swap(pending());
    for (RectTransform* r : list)
        if (r->gameObject()) r->bind();
        else pending().push_back(r);
}

void RectTransform::awake() { bind(); }

// Const, with mutable state behind it, because getters such as anchoredPosition() bind on first
// use. Later calls return at once.
void RectTransform::bind() const {
    if (bound_ || !gameObject()) return;
    bound_ = true;
    std::erase(pending(), this);
    const_cast<RectTransform*>(this)->wantTransformEvents();
    lastParent_ = transform()->parent();
    if (anchored_.given || driven_) {
        apply();
    } else {
        const Vec3 lp = transform()->localPosition();
        // The inverse of apply(): the object stays where it is and the offset is worked out from
        // its place.
        anchored_.value = lp.xy() - anchorReference(parentRectValue());
        anchored_.given = true;
        written_ = lp.xy();
    }
}

Rect RectTransform::parentRectValue() const {
    RectTransform* p = parentRect();
    return p ? p->rect() : Rect{};
}

// Looks at the immediate parent only; a plain object in between cuts the rectangle off from one
// higher up.
RectTransform* RectTransform::parentRect() const {
    Transform* t = transform();
    if (!t || !t->parent()) return nullptr;
    return t->parent()->gameObject()->getComponent<RectTransform>();
}

Canvas* RectTransform::canvas() const {
    for (Transform* t = transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->getComponent<Canvas>())
            if (c->enabled()) return c;
    return nullptr;
}

// The point, in the parent's local space, that anchoredPosition is measured from. With parent x
// -100 and width 200, anchors 0 to 1 and pivot 0.25, fx is 0.25 and the point lies at -50.
Vec2 RectTransform::anchorReference(const Rect& p) const {
    const float fx = anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x;
    const float fy = anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y;
    return {p.x + p.width * fx, p.y + p.height * fy};
}

void RectTransform::apply() const {
    if (driven_ || !gameObject()) return;
    Transform* t = transform();
    const Vec2 lp = anchorReference(parentRectValue()) + anchored_.value;
    // Recorded even when no write follows, since transformChanged() takes any difference from it
    // as a move from outside.
    written_ = lp;
    const Vec3 cur = t->localPosition();
    if (cur.x != lp.x || cur.y != lp.y) {
        // The flag makes transformChanged() ignore this write if it is notified during the call.
        writing_ = true;
        t->setLocalPosition({lp.x, lp.y, cur.z});
        writing_ = false;
    }
}

// Call after this rectangle's own values are final: each child reads its parent's rect() while
// being placed, then passes the change on. A child without a RectTransform ends the walk on its
// branch.
void RectTransform::changed() const {
    ++version_;
    Transform* t = transform();
    if (!t) return;
    for (Transform* ch : t->children()) {
        RectTransform* r = ch->gameObject()->getComponent<RectTransform>();
        if (!r) continue;
        if (!r->bound_) r->bind();
        else r->apply();
        r->changed();
    }
}

void RectTransform::transformChanged() {
    if (writing_ || !bound_ || driven_) return;
    Transform* t = transform();
    const Vec3 lp = t->localPosition();
    if (t->parent() != lastParent_) {
        lastParent_ = t->parent();
        // A new parent without moving the local position keeps the anchored
        // position (the rectangle follows the new parent's anchors); a move
        // that kept the world position is taken as it is.
        if (lp.x == written_.x && lp.y == written_.y) {
            apply();
        } else {
            anchored_.value = lp.xy() - anchorReference(parentRectValue());
            written_ = lp.xy();
        }
        changed();
        return;
    }
    // A plain move changes neither size nor pivot, so the children's local places still hold and
    // changed() is not needed.
    if (lp.x != written_.x || lp.y != written_.y) {
        anchored_.value = lp.xy() - anchorReference(parentRectValue());
        written_ = lp.xy();
    }
}

Vec2 RectTransform::anchoredPosition() const {
    bind();
    return anchored_.value;
}

// The children are placed against rect(), which does not depend on this position, so they are not
// visited.
void RectTransform::setAnchoredPosition(Vec2 v) {
    bind();
    anchored_.value = v;
    apply();
}

void RectTransform::setAnchorMin(Vec2 v) { setAnchors(v, anchorMax_); }
void RectTransform::setAnchorMax(Vec2 v) { setAnchors(anchorMin_, v); }

// sizeDelta and anchoredPosition keep their values, so the rectangle itself may move and resize:
// under a parent 200 wide, a sizeDelta of 100 gives width 100 with equal anchors but 300 with
// anchors 0 and 1.
void RectTransform::setAnchors(Vec2 min, Vec2 max) {
    bind();
    anchorMin_ = min;
    anchorMax_ = max;
    apply();
    changed();
}

// With equal anchors the pivot point stays put and the rectangle shifts around it: at width 100,
// going from pivot 0.5 to 0 changes its span from -50..50 to 0..100.
void RectTransform::setPivot(Vec2 v) {
    bind();
    pivot_ = v;
    apply();
    changed();
}

void RectTransform::setSizeDelta(Vec2 v) {
    bind();
    if (v == sizeDelta_) return;
    sizeDelta_ = v;
    apply();
    changed();
}

// With anchored x 10, sizeDelta 100 and pivot 0.5, the lower edge is at -40 and the upper one at
// 60.
Vec2 RectTransform::offsetMin() const {
    Vec2 a = anchoredPosition();
    return {a.x - sizeDelta_.x * pivot_.x, a.y - sizeDelta_.y * pivot_.y};
}

Vec2 RectTransform::offsetMax() const {
    Vec2 a = anchoredPosition();
    return {a.x + sizeDelta_.x * (1 - pivot_.x), a.y + sizeDelta_.y * (1 - pivot_.y)};
}

// Moves one corner and leaves the opposite one fixed. From edges -40 and 60 with pivot 0.5, asking
// for -60 gives d = -20: sizeDelta grows to 120, the position drops from 10 to 0, and the upper
// edge stays at 60.
void RectTransform::setOffsetMin(Vec2 v) {
    const Vec2 d = v - offsetMin();
    sizeDelta_ = sizeDelta_ - d;
    anchored_.value = anchored_.value + Vec2{d.x * (1 - pivot_.x), d.y * (1 - pivot_.y)};
    apply();
    changed();
}

void RectTransform::setOffsetMax(Vec2 v) {
    const Vec2 d = v - offsetMax();
    sizeDelta_ = sizeDelta_ + d;
    anchored_.value = anchored_.value + Vec2{d.x * pivot_.x, d.y * pivot_.y};
    apply();
    changed();
}

void RectTransform::fillParent() {
    bind();
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    sizeDelta_ = {0, 0};
    anchored_.value = {0, 0};
    apply();
    changed();
}

// Solves size() for sizeDelta: under a parent 400 wide with anchors 0 and 0.5, a width of 150
// needs sizeDelta -50. Any axis other than 0 means height.
void RectTransform::setSizeWithCurrentAnchors(int axis, float size) {
    const Rect p = parentRectValue();
    Vec2 sd = sizeDelta_;
    if (axis == 0) sd.x = size - p.width * (anchorMax_.x - anchorMin_.x);
    else sd.y = size - p.height * (anchorMax_.y - anchorMin_.y);
    setSizeDelta(sd);
}

Vec2 RectTransform::size() const {
    // A driven rectangle holds its full size in sizeDelta, whatever its parent measures.
    if (driven_) return sizeDelta_;
    const Rect p = parentRectValue();
    return {p.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
            p.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
}

Rect RectTransform::rect() const {
    const Vec2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

void RectTransform::getLocalCorners(Vec3 out[4]) const {
    const Rect r = rect();
    out[0] = {r.xMin(), r.yMin(), 0};
    out[1] = {r.xMin(), r.yMax(), 0};
    out[2] = {r.xMax(), r.yMax(), 0};
    out[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::getWorldCorners(Vec3 out[4]) const {
    getLocalCorners(out);
    const Mat4& m = transform()->localToWorldMatrix();
    for (int i = 0; i < 4; ++i) out[i] = m.transformPoint(out[i]);
}

Vec2 RectTransform::worldToLocal(Vec3 world) const { return transform()->inverseTransformPoint(world).xy(); }

Vec3 RectTransform::localToWorld(Vec2 local) const { return transform()->transformPoint({local.x, local.y, 0}); }

// Tested in local space, so rotation and scale are accounted for; points on the edges count as
// inside.
bool RectTransform::containsWorldPoint(Vec3 world) const {
    const Rect r = rect();
    const Vec2 p = worldToLocal(world);
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

static CanvasView viewFor(const RectTransform& r) {
    Canvas* c = r.canvas();
    return c ? c->view() : CanvasView{};
}

Vec2 RectTransform::screenToLocal(Vec2 screen) const { return worldToLocal(viewFor(*this).toWorld(screen)); }

Vec2 RectTransform::localToScreen(Vec2 local) const { return viewFor(*this).toScreen(localToWorld(local)); }

bool RectTransform::containsScreenPoint(Vec2 screen) const { return containsWorldPoint(viewFor(*this).toWorld(screen)); }

uint64_t RectTransform::layoutVersion() const { return version_; }

void RectTransform::setDrivenSize(Vec2 s) {
    bind();
    const bool was = driven_;
    driven_ = true;
    // Repeating the same size must not bump the version or walk the children again.
    if (was && s == sizeDelta_ && pivot_ == Vec2{0.5f, 0.5f}) return;
    sizeDelta_ = s;
    pivot_ = {0.5f, 0.5f};
    anchorMin_ = anchorMax_ = {0.5f, 0.5f};
    changed();
}

// This specialization has to stand before the field registration below, which would otherwise
// instantiate the general template.
template <>
struct FieldTraits<RectTransform::Anchored> {
    static const char* typeName() { return "Vec2"; }
    static bool read(RectTransform::Anchored& v, const nlohmann::json& j, LoadContext& c) {
        if (!FieldTraits<Vec2>::read(v.value, j, c)) return false;
        // Set only after a successful read, so bind() places the object from the data instead of
        // reading its Transform.
        v.given = true;
        return true;
    }
    static nlohmann::json write(const RectTransform::Anchored& v) { return FieldTraits<Vec2>::write(v.value); }
    static void copy(RectTransform::Anchored& d, const RectTransform::Anchored& s, const CloneMap&) {
        d.value = s.value;
        // A copy is placed by the copied value when it binds.
        d.given = true;
    }
};

struct RectTransformFields {
    static void describe(ClassBuilder<RectTransform>& c) {
        c.field("anchorMin", &RectTransform::anchorMin_);
        c.field("anchorMax", &RectTransform::anchorMax_);
        c.field("pivot", &RectTransform::pivot_);
        c.field("sizeDelta", &RectTransform::sizeDelta_);
        c.field("anchoredPosition", &RectTransform::anchored_);
    }
};

VELMOR_COMPONENT(RectTransform, "RectTransform", "Component") { RectTransformFields::describe(c); }

}  // namespace eng
