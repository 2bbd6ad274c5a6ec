/*
 * Colliders keep the shape settings and tell the PhysicsSystem when something changed; the
 * fixtures are not touched here. A setter calls shapeChanged(), which flags rebuild_ and passes
 * the collider to colliderDirty(), while a moved transform does only the latter. Each shape turns
 * its settings into ShapePart primitives in buildShape(), in object space with the offset added.
 * system_ is null outside a simulation, and then a change is only flagged.
 */
#include "engine/physics/Collider2D.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {
uint32_t g_nextSerial = 0;

void warnNoSystem() {
    static bool warned = false;
    if (warned) return;
    warned = true;
    logWarning("A 2D collider or body was enabled in a world without a PhysicsSystem; it takes no part in physics");
}
}  // namespace

// --- Collider2D

Collider2D::Collider2D() { serial_ = ++g_nextSerial; }

// A collider freed while still in a simulation leaves it first, so the system is not left with a
// dangling pointer.
Collider2D::~Collider2D() {
    if (system_) system_->removeCollider(this);
    PhysicsSystem::componentFreed();
}

void Collider2D::setTrigger(bool trigger) {
    // An equal value returns early and so causes no rebuild.
    if (trigger_ == trigger) return;
    trigger_ = trigger;
    shapeChanged();
}

void Collider2D::setOffset(Vec2 offset) {
    if (offset_ == offset) return;
    offset_ = offset;
    shapeChanged();
}

void Collider2D::shapeChanged() {
    rebuild_ = true;
    if (system_) system_->colliderDirty(this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    if (system_) {
        // Attachments are brought up to date first, since attached_ may be stale after a change of
        // transform or parent.
        system_->syncTransforms();
        return attached_;
    }
    // Without a system attached_ is not kept, so the hierarchy is searched.
    return gameObject() ? gameObject()->getComponentInParent<Rigidbody2D>() : nullptr;
}

void Collider2D::engineEnabled() {
    wantTransformEvents();
    PhysicsSystem* s = PhysicsSystem::of(gameObject()->world());
    if (!s) {
        warnNoSystem();
        return;
    }
    s->addCollider(this);
}

void Collider2D::engineDisabled() {
    if (system_) system_->removeCollider(this);
}

void Collider2D::transformChanged() {
    // Our own write-back of the body's pose moves nothing relative to it.
    if (!system_) return;
    // Colliders on other bodies, or on none, are still marked during a write-back.
    if (attached_ && system_->writingBack() == attached_) return;
    system_->colliderDirty(this);
}

void Collider2D::describeFields(ClassBuilder<Collider2D>& c) {
    c.field("isTrigger", &Collider2D::trigger_);
    c.field("offset", &Collider2D::offset_);
}

VELMOR_COMPONENT(Collider2D, "Collider2D", "Component") { Collider2D::describeFields(c); }

// --- shapes

void BoxCollider2D::setSize(Vec2 size) {
    if (size_ == size) return;
    size_ = size;
    shapeChanged();
}

void BoxCollider2D::buildShape(std::vector<ShapePart>& out) const {
    // A negative side gives the same box as a positive one and keeps the corners counterclockwise.
    // Size (-2, 1) at offset (3, 0) runs from (2, -0.5) to (4, 0.5).
    Vec2 h{std::fabs(size_.x) / 2, std::fabs(size_.y) / 2};
    Vec2 o = offset();
    ShapePart p;
    p.kind = ShapePart::Kind::Polygon;
    p.points = {{o.x - h.x, o.y - h.y}, {o.x + h.x, o.y - h.y}, {o.x + h.x, o.y + h.y}, {o.x - h.x, o.y + h.y}};
    out.push_back(std::move(p));
}

void BoxCollider2D::describeFields(ClassBuilder<BoxCollider2D>& c) { c.field("size", &BoxCollider2D::size_); }

VELMOR_COMPONENT(BoxCollider2D, "BoxCollider2D", "Collider2D") { BoxCollider2D::describeFields(c); }

void CircleCollider2D::setRadius(float radius) {
    if (radius_ == radius) return;
    radius_ = radius;
    shapeChanged();
}

void CircleCollider2D::buildShape(std::vector<ShapePart>& out) const {
    ShapePart p;
    p.kind = ShapePart::Kind::Circle;
    p.center = offset();
    p.radius = std::fabs(radius_);
    out.push_back(std::move(p));
}

void CircleCollider2D::describeFields(ClassBuilder<CircleCollider2D>& c) {
    c.field("radius", &CircleCollider2D::radius_);
}

VELMOR_COMPONENT(CircleCollider2D, "CircleCollider2D", "Collider2D") { CircleCollider2D::describeFields(c); }

void PolygonCollider2D::setPoints(std::vector<Vec2> points) {
    // Not compared with the old points, so each call asks for a rebuild.
    points_ = std::move(points);
    shapeChanged();
}

void PolygonCollider2D::buildShape(std::vector<ShapePart>& out) const {
    std::vector<Vec2> pts = geometry::cleanOutline(points_);
    // An outline with fewer than three corners left after cleaning gives no part.
    if (pts.size() < 3) return;
    for (Vec2& p : pts) p += offset();
    // A convex outline of eight corners stays one part; one of nine, or a concave one, is cut into
    // triangles.
    if (pts.size() <= 8 && geometry::isConvex(pts)) {
        out.push_back({ShapePart::Kind::Polygon, std::move(pts), {}, 0});
        return;
    }
    std::vector<std::vector<Vec2>> tris;
    if (!geometry::triangulate(pts, tris))
        logWarning("PolygonCollider2D on \"", gameObject()->path(), "\": the outline crosses itself; only part of it collides");
    // Runs after a failed triangulation too, so the triangles found still collide.
    for (auto& t : tris) out.push_back({ShapePart::Kind::Polygon, std::move(t), {}, 0});
}

void PolygonCollider2D::describeFields(ClassBuilder<PolygonCollider2D>& c) {
    c.field("points", &PolygonCollider2D::points_);
}

VELMOR_COMPONENT(PolygonCollider2D, "PolygonCollider2D", "Collider2D") { PolygonCollider2D::describeFields(c); }

void EdgeCollider2D::setPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    shapeChanged();
}

void EdgeCollider2D::buildShape(std::vector<ShapePart>& out) const {
    // Three points make two segments. Written as i + 1 < size because size() - 1 would wrap round
    // on an empty list.
    for (size_t i = 0; i + 1 < points_.size(); ++i)
        out.push_back({ShapePart::Kind::Segment, {points_[i] + offset(), points_[i + 1] + offset()}, {}, 0});
}

void EdgeCollider2D::describeFields(ClassBuilder<EdgeCollider2D>& c) { c.field("points", &EdgeCollider2D::points_); }

VELMOR_COMPONENT(EdgeCollider2D, "EdgeCollider2D", "Collider2D") { EdgeCollider2D::describeFields(c); }

// --- Collision2D

GameObject* Collision2D::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* Collision2D::transform() const { return collider ? collider->transform() : nullptr; }

}  // namespace eng
