#pragma once
// Particles that the ghost stirs as it floats through them: those within
// 0.3 of the ghost are pushed the way it is heading, harder the closer they
// are; the others slow down and sink a little, and resting ones drift up.
// Dust and water particles behave the same.
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"

class GhostieComponent;

class ParticlesMouvementComponent : public eng::Component {
public:
    // Pushed within this distance of the ghost; at full strength up to kNear.
    static constexpr float kReach = 0.3f;
    static constexpr float kNear = 0.2f;

    eng::Ref<eng::ParticleSystem> ps;
    // The live particles of this frame; kept from frame to frame.
    std::vector<eng::ParticleSystem::Particle> Particles;
    eng::Ref<GhostieComponent> player;
    float velocityDamping = 0.995f;
    float particleGravity = 0.001f;

    void onEnable() override;
    void update() override;
    virtual void UpdateParticles() = 0;

protected:
    // The push and drift, shared by dust and water.
    void stirParticles();
};

class DustParticlesMovement : public ParticlesMouvementComponent {
public:
    void onEnable() override;
    void update() override;
    void UpdateParticles() override;
};

class WaterParticlesMovement : public ParticlesMouvementComponent {
public:
    void onEnable() override;
    void update() override;
    void UpdateParticles() override;
};
