#pragma once
// Queries and settings of the 2D physics of the current world.
//
// Every query first brings moved transforms and edited colliders into the
// simulation, so it sees objects where they are now. Colliders are found
// when their object's layer is in `layerMask`; triggers are found unless
// queriesHitTriggers is off. Results that tie come nearest the camera first
// (smallest world z of the collider's object), then the collider created
// last first, as it is drawn over older ones: the same order the pointer
// pick at a point needs.
//
// Without a PhysicsSystem installed on the current world the queries find
// nothing.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Collider2D;
class Rigidbody2D;
class Transform;

// Every layer; every layer but "Ignore Raycast" (layer 2), the default of
// the queries.
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

struct RaycastHit2D {
    Collider2D* collider = nullptr;  // null: no hit
    Vec2 point;                      // where the ray met the collider (the origin for one that holds it)
    Vec2 normal;                     // surface normal there (against the ray for one that holds the origin)
    float distance = 0;              // from the origin, in world units
    float fraction = 0;              // distance / the ray's length (0 for a zero-length ray)

    explicit operator bool() const { return collider != nullptr; }
    Rigidbody2D* rigidbody() const;
    Transform* transform() const;
};

namespace Physics2D {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The first collider along the ray from `origin` in `direction` (need not be
// normalised) within `distance`. A collider that holds the origin is hit at
// distance 0. A zero direction or a zero distance picks at the point: the
// first collider that holds `origin`.
RaycastHit2D raycast(Vec2 origin, Vec2 direction, float distance = kInfinity,
                     uint32_t layerMask = kDefaultRaycastLayers);
// Every collider along the ray, nearest first, one hit per collider.
std::vector<RaycastHit2D> raycastAll(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                     uint32_t layerMask = kDefaultRaycastLayers);

// Colliders that hold `point` (edges hold no point).
Collider2D* overlapPoint(Vec2 point, uint32_t layerMask = kDefaultRaycastLayers);
std::vector<Collider2D*> overlapPointAll(Vec2 point, uint32_t layerMask = kDefaultRaycastLayers);
// Colliders that overlap the circle.
Collider2D* overlapCircle(Vec2 center, float radius, uint32_t layerMask = kDefaultRaycastLayers);
std::vector<Collider2D*> overlapCircleAll(Vec2 center, float radius, uint32_t layerMask = kDefaultRaycastLayers);
// Colliders that overlap the box of `size` turned by `angle` degrees.
Collider2D* overlapBox(Vec2 center, Vec2 size, float angle, uint32_t layerMask = kDefaultRaycastLayers);
std::vector<Collider2D*> overlapBoxAll(Vec2 center, Vec2 size, float angle, uint32_t layerMask = kDefaultRaycastLayers);

// The collision matrix: which layers' colliders touch. Content sets it from
// the pack settings (see PhysicsSystem.h); every pair touches by default.
void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool getIgnoreLayerCollision(int layerA, int layerB);
// The layers that `layer` touches, as a mask.
uint32_t getLayerCollisionMask(int layer);

Vec2 gravity();
void setGravity(Vec2 g);
bool queriesHitTriggers();
void setQueriesHitTriggers(bool hit);

}  // namespace Physics2D
}  // namespace eng
