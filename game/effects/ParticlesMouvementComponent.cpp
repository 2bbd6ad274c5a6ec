/*
 * Makes particles follow the ghost's movement when it comes near and drift when it does not. Each
 * update pulls the live particles into the shared Particles vector, lets the subclass change them
 * in UpdateParticles, and hands the vector back to the system. Dust and water both delegate that
 * middle step to stirParticles, whose edits touch only the vector and so depend on the
 * setParticles call that follows.
 */
#include "game/effects/ParticlesMouvementComponent.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/player/GhostieComponent.h"

VELMOR_COMPONENT(ParticlesMouvementComponent, "ParticlesMouvementComponent", "Component") {
    c.field("velocityDamping", &ParticlesMouvementComponent::velocityDamping);
    c.field("particleGravity", &ParticlesMouvementComponent::particleGravity);
}
VELMOR_COMPONENT(DustParticlesMovement, "DustParticlesMovement", "ParticlesMouvementComponent") {}
VELMOR_COMPONENT(WaterParticlesMovement, "WaterParticlesMovement", "ParticlesMouvementComponent") {}

namespace {

GhostieComponent* findGhost(eng::World* world) {
    eng::GameObject* ghost = world->findWithTag("Player");
    return ghost ? ghost->getComponent<GhostieComponent>() : nullptr;
}

}  // namespace

void ParticlesMouvementComponent::onEnable() {
    // Only empty references are filled, so enabling again keeps the ones already held.
    if (!ps) ps = gameObject()->getComponent<eng::ParticleSystem>();
    if (!player) player = findGhost(gameObject()->world());
}

void ParticlesMouvementComponent::update() {
    eng::ParticleSystem* system = ps.get();
    if (!system) return;
    const int count = system->getParticles(Particles);
    UpdateParticles();
    system->setParticles(Particles, count);
}

void ParticlesMouvementComponent::stirParticles() {
    eng::ParticleSystem* system = ps.get();
    // The room brings its ghost in after its own objects: until it is
    // there, it is looked for again.
    if (!player) player = findGhost(gameObject()->world());
    GhostieComponent* ghost = player.get();
    if (!system || !ghost) return;
    const eng::Vec3 at = ghost->transform()->position();
    const eng::Vec2 g = at.xy();
    // The offset from the ghost to its LastMove point is not normalised: the farther that point
    // lies, the faster the particles are pushed.
    const eng::Vec2 heading = (ghost->LastMove() - at).xy();
    const bool local = system->simulationSpace == eng::ParticleSystem::Space::Local;
    eng::Transform* own = system->transform();
    for (eng::ParticleSystem::Particle& p : Particles) {
        // The ghost's position is in world space, so particles simulated in local space are
        // converted before the distance is measured.
        const eng::Vec2 where = (local ? own->transformPoint(p.position) : p.position).xy();
        const float d = (where - g).length();
        if (d < kReach) {
            // Three times as hard on the ghost as at kNear, and even from there out.
            const float f = 1 - std::min(0.0f, (d - kNear) / (kReach - kNear));
            // With d = 0 the ratio is (0 - 0.2) / 0.1 = -2, so f is 3; at d = 0.1 it is 2, and
            // from 0.2 outward it is 1. The old velocity is replaced, not added to.
            p.velocity = {heading.x * 0.5f * f, heading.y * 0.5f * f, 0};
        } else if (p.velocity.x != 0 || p.velocity.y != 0 || p.velocity.z != 0) {
            // Damping is applied once per update without the frame time, so the slowdown depends
            // on the frame rate.
            float vx = p.velocity.x * velocityDamping;
            float vy = p.velocity.y * velocityDamping;
            vy += particleGravity * eng::Random::value() * -2;
            p.velocity = {vx, vy, 0};
        } else {
            // Reached only at exactly zero velocity. The nudge makes the velocity non-zero, so an
            // unpushed particle takes the damping branch on the next update.
            p.velocity = {0, particleGravity, 0};
        }
    }
}

void DustParticlesMovement::onEnable() { ParticlesMouvementComponent::onEnable(); }
void DustParticlesMovement::update() { ParticlesMouvementComponent::update(); }
void DustParticlesMovement::UpdateParticles() { stirParticles(); }

void WaterParticlesMovement::onEnable() { ParticlesMouvementComponent::onEnable(); }
void WaterParticlesMovement::update() { ParticlesMouvementComponent::update(); }
void WaterParticlesMovement::UpdateParticles() { stirParticles(); }
