#pragma once
// The 2D physics of one world, on Box2D. The app installs one right after it
// makes the world (and opens the content pack), and drops it before the
// world:
//
//   eng::World world;
//   eng::PhysicsSystem physics(world);   // joins the frame
//
// In each fixed step, after the components' fixedUpdate, it brings moved
// transforms and edited colliders into the simulation, steps it, writes the
// poses of moving bodies back to their transforms, and then raises the
// contact callbacks of that step: first the exits, then the enters, then the
// stays; for each contact the components of the older collider's object
// hear it first.
//
// Settings come from the pack settings' "physics" object (read when the
// system is made) or from configure():
//   {"layers": {"8": "Obstacle", "12": "Wall"},     names of layers 0..31
//    "ignore": [["UI", "Default"], [8, 9]],         layer pairs that never touch
//    "gravity": [0, -9.81],
//    "queriesHitTriggers": true}
#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/scene/World.h"

namespace eng {

class Collider2D;
class Rigidbody2D;
struct RaycastHit2D;
struct ContactEvent;

class PhysicsSystem final : public WorldSystem {
public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The system of `world`, or null.
    static PhysicsSystem* of(const World* world);
    // The system of the current world, or null.
    static PhysicsSystem* current();

    World& world() const { return world_; }
    // Applies settings in the format above; unknown layer names are logged.
    void configure(const nlohmann::json& settings);

    // The collision matrix.
    void ignoreLayerCollision(int a, int b, bool ignore);
    bool ignoresLayerCollision(int a, int b) const;
    uint32_t layerCollisionMask(int layer) const;
    Vec2 gravity() const;
    void setGravity(Vec2 g);
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void setQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

    // Brings moved transforms and edited colliders into the simulation.
    // Steps and queries do it themselves.
    void syncTransforms();

    // Queries (Physics2D.h forwards to these).
    std::vector<RaycastHit2D> raycast(Vec2 origin, Vec2 direction, float distance, uint32_t mask, bool firstOnly);
    std::vector<Collider2D*> overlapPoint(Vec2 point, uint32_t mask, bool firstOnly);
    std::vector<Collider2D*> overlapCircle(Vec2 center, float radius, uint32_t mask, bool firstOnly);
    std::vector<Collider2D*> overlapBox(Vec2 center, Vec2 size, float angle, uint32_t mask, bool firstOnly);

    // Steps run so far (for tests and tools).
    uint64_t stepCount() const { return steps_; }

    // WorldSystem.
    void beginFrame() override { ++frames_; }
    void fixedStep(float dt) override;

    // Engine side: colliders and bodies join and leave.
    void addCollider(Collider2D* c);
    void removeCollider(Collider2D* c);
    void colliderDirty(Collider2D* c);
    void addBody(Rigidbody2D* rb);
    void removeBody(Rigidbody2D* rb);
    void bodyDirty(Rigidbody2D* rb);
    // The body whose pose is being written to its transform right now.
    const Rigidbody2D* writingBack() const { return writingBack_; }
    // A collider or body is freed: who listens to contacts is worked out again.
    static void componentFreed() { ++componentChurn_; }

    struct State;

private:
    void step(float dt);
    void refreshWatch();
    bool refreshListeners(Collider2D* c);
    void writeBack();
    void findKinematicContacts();
    void raiseContacts();
    void deliver(int phase, const ContactEvent& e);
    void syncBody(Rigidbody2D* rb);
    void syncCollider(Collider2D* c);
    void createBody(Rigidbody2D* rb);
    void destroyFixtures(Collider2D* c);
    void buildFixtures(Collider2D* c, Rigidbody2D* rb, const float toBody[6]);
    void dropContactsOf(Collider2D* c);
    bool passes(const Collider2D* c, uint32_t mask) const;
    void sortForPick(std::vector<Collider2D*>& v) const;

    World& world_;
    std::unique_ptr<State> s_;
    uint32_t matrix_[32];
    bool queriesHitTriggers_ = true;
    uint64_t steps_ = 0;
    const Rigidbody2D* writingBack_ = nullptr;
    uint64_t frames_ = 0;  // frames begun: components may have been freed in between
    static uint32_t componentChurn_;
};

}  // namespace eng
