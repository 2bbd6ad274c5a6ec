#pragma once
// 2D colliders. A collider belongs to the nearest Rigidbody2D on its object
// or above it; with none it is a static collider that follows its transform.
// Shapes are given in the object's own space and take its world scale.
//
// A trigger reports onTriggerEnter2D/Stay/Exit to the components of both
// objects instead of colliding; two solid colliders report
// onCollisionEnter2D/Stay/Exit. Contacts are raised after each fixed step,
// a stay in every step while the two touch, and only where one side has a
// dynamic or kinematic body (two kinematic or static solid colliders do not
// report). Only enabled components hear them; a component added during a
// step hears from the next one. A collider that is disabled, whose object is
// deactivated or destroyed (as soon as the destroy is asked for), raises no
// callback from then on, not even an exit; enabled again, it starts with an
// enter.
//
// Scene fields: "isTrigger", "offset", and per shape: "size" (box),
// "radius" (circle), "points" (polygon: a simple outline; edge: a chain of
// segments that collides on both sides).
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

class b2Body;
class b2Fixture;

namespace eng {

class GameObject;
class PhysicsSystem;
class Rigidbody2D;
class Transform;

// One primitive of a collider's outline, in the object's own space.
struct ShapePart {
    enum class Kind { Circle, Polygon, Segment } kind = Kind::Polygon;
    std::vector<Vec2> points;  // polygon corners (convex), or the segment's two ends
    Vec2 center;               // circle
    float radius = 0;          // circle
};

class Collider2D : public Component {
public:
    ~Collider2D() override;

    bool isTrigger() const { return trigger_; }
    void setTrigger(bool trigger);
    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 offset);

    // The body this collider moves with, or null for a static collider.
    Rigidbody2D* attachedRigidbody() const;
    // Axis-aligned world bounds; empty when the collider is not in the
    // simulation (disabled, or its body not simulated).
    Rect bounds() const;
    bool overlapPoint(Vec2 point) const;
    bool overlapsCircle(Vec2 center, float radius) const;

    // Engine side.
    void engineEnabled() override;
    void engineDisabled() override;
    void transformChanged() override;

    static void describeFields(ClassBuilder<Collider2D>& c);

protected:
    Collider2D();
    // The outline in the object's own space, offset included.
    virtual void buildShape(std::vector<ShapePart>& out) const = 0;
    // Subclasses call this when their outline changed.
    void shapeChanged();

private:
    friend class PhysicsSystem;
    friend struct Collision2D;

    // Kept by the PhysicsSystem. What the contact callbacks read every step
    // comes first.
    PhysicsSystem* system_ = nullptr;
    uint32_t epoch_ = 0;               // bumped on every join, so stale contacts are told apart
    uint32_t serial_ = 0;              // unique for the run; later colliders have larger ones
    // The components of the object that may hear contacts, worked out from
    // the object's components as they were then.
    std::vector<Component*> receivers_;
    std::vector<const Component*> seen_;
    uint32_t seenChurn_ = ~0u;
    Rigidbody2D* attached_ = nullptr;  // body the fixtures are on (null: ownBody_)
    b2Body* ownBody_ = nullptr;        // body of a collider without a Rigidbody2D
    std::vector<b2Fixture*> fixtures_;
    float toBody_[6] = {1, 0, 0, 1, 0, 0};  // object space -> body space the fixtures were built with
    int layer_ = 0;                    // layer the contact filter last saw
    int index_ = -1;                   // place in the system's list
    bool dirty_ = false;               // pose or attachment to check at the next sync
    bool rebuild_ = false;             // the outline changed

    bool trigger_ = false;
    Vec2 offset_;
};

class BoxCollider2D : public Collider2D {
public:
    Vec2 size() const { return size_; }
    void setSize(Vec2 size);
    static void describeFields(ClassBuilder<BoxCollider2D>& c);

protected:
    void buildShape(std::vector<ShapePart>& out) const override;

private:
    Vec2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
public:
    float radius() const { return radius_; }
    void setRadius(float radius);
    static void describeFields(ClassBuilder<CircleCollider2D>& c);

protected:
    void buildShape(std::vector<ShapePart>& out) const override;

private:
    float radius_ = 0.5f;
};

// A simple polygon (convex or not; either winding).
class PolygonCollider2D : public Collider2D {
public:
    const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> points);
    static void describeFields(ClassBuilder<PolygonCollider2D>& c);

protected:
    void buildShape(std::vector<ShapePart>& out) const override;

private:
    std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

// An open chain of segments; it holds no point and has no inside.
class EdgeCollider2D : public Collider2D {
public:
    const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> points);
    static void describeFields(ClassBuilder<EdgeCollider2D>& c);

protected:
    void buildShape(std::vector<ShapePart>& out) const override;

private:
    std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
};

struct ContactPoint2D {
    Vec2 point;
    Vec2 normal;  // points from `collider` towards `otherCollider`: the way this object is pushed
    float separation = 0;
};

// What onCollision*2D receives, seen from the object called: `otherCollider`
// is its own collider, `collider` the one it touches.
struct Collision2D {
    Collider2D* collider = nullptr;
    Collider2D* otherCollider = nullptr;
    Rigidbody2D* rigidbody = nullptr;       // of `collider` (null when static)
    Rigidbody2D* otherRigidbody = nullptr;  // of `otherCollider`

    GameObject* gameObject() const;
    Transform* transform() const;
    // Where the two touch now (none on exit); gathered on first use.
    const std::vector<ContactPoint2D>& contacts() const;

private:
    friend class PhysicsSystem;
    bool touching_ = true;
    mutable std::vector<ContactPoint2D> contacts_;
    mutable bool gathered_ = false;
};

}  // namespace eng
