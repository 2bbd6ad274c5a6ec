/*
 * Keeps the body's settings in members, which the scene fields bind to, and mirrors them into a
 * Box2D body while one exists. Setters store the member first and forward it only when body_ is
 * set, so they also work before the body joins the simulation. Velocities and pose are read from
 * the live body when there is one. Angles are degrees in this interface and radians in Box2D.
 * engineEnabled hands the component to the PhysicsSystem; engineDisabled and the destructor take
 * it out again.
 */
#include "engine/physics/Rigidbody2D.h"

#include <algorithm>

#include <box2d/box2d.h>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {
b2BodyType toBox2D(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic: return b2_kinematicBody;
        case RigidbodyType2D::Static: return b2_staticBody;
        default: return b2_dynamicBody;
    }
}
}  // namespace

Rigidbody2D::~Rigidbody2D() {
    if (system_) system_->removeBody(this);
    PhysicsSystem::componentFreed();
}

void Rigidbody2D::setBodyType(RigidbodyType2D type) {
    if (type_ == type) return;
    type_ = type;
    if (!body_) return;
    body_->SetType(toBox2D(type));
    // Box2D recomputes the mass from the fixtures when the type changes, so the mass asked for has
    // to be put back afterwards.
    applyMass();
}

void Rigidbody2D::setKinematic(bool kinematic) {
    setBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

void Rigidbody2D::setSimulated(bool simulated) {
    if (simulated_ == simulated) return;
    simulated_ = simulated;
    if (body_) body_->SetEnabled(simulated);
}

Vec2 Rigidbody2D::velocity() const {
    // The solver changes the body's velocity and nothing here copies it back, so velocity_ is used
    // only without a body.
    if (!body_) return velocity_;
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::setVelocity(Vec2 v) {
    velocity_ = v;
    if (body_) body_->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kRad2Deg : angularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
    angularVelocity_ = degreesPerSecond;
    // The solver would still turn a body whose rotation is fixed.
    if (body_ && !fixedAngle_) body_->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

void Rigidbody2D::setGravityScale(float scale) {
    gravityScale_ = scale;
    if (body_) body_->SetGravityScale(scale);
}

void Rigidbody2D::setMass(float mass) {
    mass_ = std::max(mass, 0.0001f);
    if (body_) applyMass();
}

void Rigidbody2D::setFixedAngle(bool fixed) {
    if (fixedAngle_ == fixed) return;
    fixedAngle_ = fixed;
    if (!body_) return;
    body_->SetFixedRotation(fixed);
    applyMass();
}

void Rigidbody2D::setCollisionDetection(CollisionDetectionMode2D mode) {
    detection_ = mode;
    if (body_) body_->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

Vec2 Rigidbody2D::position() const {
    // A transform written since the last sync has to reach the body before its pose is read.
    if (system_) system_->syncTransforms();
    if (body_) return {body_->GetPosition().x, body_->GetPosition().y};
    Vec3 p = transform()->position();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
    if (system_) system_->syncTransforms();
    if (body_) return body_->GetAngle() * kRad2Deg;
    return transform()->eulerAngles().z;
}

bool Rigidbody2D::isAwake() const { return body_ && body_->IsAwake(); }

void Rigidbody2D::wakeUp() {
    if (body_) body_->SetAwake(true);
}

void Rigidbody2D::applyMass() {
    massDirty_ = false;
    if (!body_ || body_->GetType() != b2_dynamicBody) return;
    // Fixtures carry density 1, so the computed mass is the area: scale it to
    // the mass content asked for, keeping how it is spread.
    body_->ResetMassData();
    b2MassData md;
    body_->GetMassData(&md);
    // Clamped again because the "mass" field writes mass_ directly, past setMass.
    const float m = std::max(mass_, 0.0001f);
    if (md.mass > 0) {
        // Box2D gives the inertia about the body's origin, so the offset part is taken out before
        // scaling and put back after. With mass 4, centre (1, 0), inertia 6 and a wanted mass of
        // 2: 6 - 4 = 2 about the centre, halved to 1, plus 2 * 1 gives 3.
        float cc = b2Dot(md.center, md.center);
        float aboutCenter = (md.I - md.mass * cc) * (m / md.mass);
        md.I = aboutCenter + m * cc;
    } else {
        // No area to scale by, and dividing by md.mass would divide by zero: the mass becomes a
        // point at the origin.
        md.center.SetZero();
        md.I = 0;
    }
    md.mass = m;
    body_->SetMassData(&md);
}

void Rigidbody2D::engineEnabled() {
    wantTransformEvents();
    if (PhysicsSystem* s = PhysicsSystem::of(gameObject()->world())) s->addBody(this);
}

void Rigidbody2D::engineDisabled() {
    if (system_) system_->removeBody(this);
}

void Rigidbody2D::transformChanged() {
    // The system's own write of this body's pose also changes the transform; without the test it
    // would count as a teleport.
    if (system_ && system_->writingBack() != this) system_->bodyDirty(this);
}

void Rigidbody2D::describeFields(ClassBuilder<Rigidbody2D>& c) {
    c.field("bodyType", &Rigidbody2D::type_);
    c.field("simulated", &Rigidbody2D::simulated_);
    c.field("mass", &Rigidbody2D::mass_);
    c.field("gravityScale", &Rigidbody2D::gravityScale_);
    c.field("fixedAngle", &Rigidbody2D::fixedAngle_);
    c.field("collisionDetection", &Rigidbody2D::detection_);
    c.field("velocity", &Rigidbody2D::velocity_);
    c.field("angularVelocity", &Rigidbody2D::angularVelocity_);
}

VELMOR_COMPONENT(Rigidbody2D, "Rigidbody2D", "Component") { Rigidbody2D::describeFields(c); }

}  // namespace eng
