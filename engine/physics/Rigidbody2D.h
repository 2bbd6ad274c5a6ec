#pragma once
// A 2D rigid body. The colliders on its object and on its children (down to
// the next body) move with it. A dynamic body falls and is pushed; a
// kinematic one moves only by its velocity or its transform and pushes
// dynamic bodies; a static one stays put. A body that is not simulated
// takes no part in the physics at all: no contacts and no queries.
//
// Writing the transform of a body teleports it at the next step (its
// velocity is kept); after each step the transform takes the body's pose.
//
// Scene fields: "bodyType" (0 dynamic, 1 kinematic, 2 static), "simulated",
// "mass", "gravityScale", "fixedAngle", "collisionDetection" (0 discrete, 1
// continuous), "velocity", "angularVelocity" (degrees per second).
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

class b2Body;

namespace eng {

class PhysicsSystem;
class Collider2D;

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class CollisionDetectionMode2D { Discrete = 0, Continuous = 1 };

class Rigidbody2D : public Component {
public:
    Rigidbody2D() = default;
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return type_; }
    void setBodyType(RigidbodyType2D type);
    bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }
    // True makes the body kinematic, false dynamic.
    void setKinematic(bool kinematic);

    bool simulated() const { return simulated_; }
    void setSimulated(bool simulated);

    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);

    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float scale);
    // The body's mass, whatever the size of its colliders (at least 0.0001).
    float mass() const { return mass_; }
    void setMass(float mass);
    // The body does not turn.
    bool fixedAngle() const { return fixedAngle_; }
    void setFixedAngle(bool fixed);
    CollisionDetectionMode2D collisionDetection() const { return detection_; }
    void setCollisionDetection(CollisionDetectionMode2D mode);

    // The body's pose in the simulation (its transform's, before it joins).
    Vec2 position() const;
    // Degrees, counter-clockwise.
    float rotation() const;
    bool isAwake() const;
    void wakeUp();

    // Engine side.
    void engineEnabled() override;
    void engineDisabled() override;
    void transformChanged() override;

    static void describeFields(ClassBuilder<Rigidbody2D>& c);

private:
    friend class PhysicsSystem;
    friend class Collider2D;

    void applyMass();

    RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
    bool simulated_ = true;
    float mass_ = 1;
    float gravityScale_ = 1;
    bool fixedAngle_ = false;
    CollisionDetectionMode2D detection_ = CollisionDetectionMode2D::Discrete;
    Vec2 velocity_;                 // used until the body joins the simulation
    float angularVelocity_ = 0;     // degrees per second, the same

    // Kept by the PhysicsSystem.
    PhysicsSystem* system_ = nullptr;
    b2Body* body_ = nullptr;
    Vec2 syncedPosition_;           // pose last exchanged with the transform
    float syncedAngle_ = 0;         // radians
    bool dirty_ = false;            // the transform moved: teleport at the next sync
    bool massDirty_ = false;
    int index_ = -1;                // place in the system's list
};

}  // namespace eng
