#pragma once
// A hanging cloth: a grid of points joined by distance constraints, its top
// row held to the object, pulled by an acceleration plus a random one drawn
// each step, and pushed out of the spheres it is given. It draws through the
// MeshRenderer on its object, whose mesh it rebuilds as the grid moves.
//
// The grid lies in the object's own space, `width` wide and centred on its
// x, hanging `height` down from y 0. The spheres push in the x-y plane (they
// stand for round shapes seen from the front), whatever their depth.
#include <random>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldTraits.h"

namespace eng {

class MeshRenderer;

// A round shape that cloth keeps out of; `center` is in its object's space,
// `radius` in the units of the cloth it pushes.
class SphereCollider : public Component {
public:
    Vec3 center;
    float radius = 0.5f;

    Vec3 worldCenter() const;
};

// Two spheres and the capsule between them; one sphere alone when the second is empty.
struct ClothSphereColliderPair {
    Ref<SphereCollider> first;
    Ref<SphereCollider> second;

    static void describe(StructFields<ClothSphereColliderPair>& f) {
        f.field("first", &ClothSphereColliderPair::first).field("second", &ClothSphereColliderPair::second);
    }
};

class Cloth : public Component {
public:
    Cloth();

    // Points across and down (at least 2 each).
    int columns = 8;
    int rows = 8;
    float width = 1;
    float height = 1;
    // World units per second squared, on every free point.
    Vec3 externalAcceleration{0, -9.81f, 0};
    // Each step adds an acceleration drawn between minus and plus this, per axis.
    Vec3 randomAcceleration;
    // The share of its speed a point keeps per step (1: no loss).
    float damping = 0.98f;
    int solverIterations = 4;
    // Steps are at most this long; a longer frame takes several.
    float maxStep = 1.0f / 50;

    // What the cloth keeps out of.
    std::vector<ClothSphereColliderPair> sphereColliders;

    // Back to the grid at rest.
    void reset();
    // Advances by `dt` seconds in steps of at most maxStep (update() does this).
    void simulate(float dt);
    // One step of `dt` seconds.
    void step(float dt);
    // The point at (column, row), in the object's space.
    Vec3 point(int column, int row) const;
    int pointCount() const { return int(points_.size()); }

    void awake() override;
    void update() override;

private:
    struct Link {
        int a, b;
        float rest;
    };
    void build();
    void writeMesh();
    void collide(const Vec3& center, float radius);
    void collideCapsule(const Vec3& a, const Vec3& b, float radius);

    std::vector<Vec3> points_, previous_;
    std::vector<uint8_t> pinned_;
    std::vector<Link> links_;
    struct Shape {
        Vec3 a, b;
        float radius;
        bool capsule;
    };
    std::vector<Shape> shapes_;
    int builtColumns_ = 0, builtRows_ = 0;
    std::minstd_rand random_;
};

}  // namespace eng
