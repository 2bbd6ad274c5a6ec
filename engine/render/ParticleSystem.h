#pragma once
// An emitter and the renderer of what it emits: square particles born at a
// rate, flying out in random directions at a start speed, each living a
// lifetime and fading out over its last part. Particles live in the world
// (they stay behind when the object moves) or in the object's space (they
// move with it). A looping system emits for ever; a non-looping one for
// `duration` seconds. Stopping ends the emission and lets the live
// particles run out. Storage is fixed at `maxParticles`: nothing is
// allocated per frame once the first frames have run.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

struct SDL_Vertex;

namespace eng {

class Sprite;

class ParticleSystem : public Renderer {
public:
    ParticleSystem();
    ~ParticleSystem() override;

    enum class Space : int { Local = 0, World = 1 };

    // One live particle, as getParticles() hands it out: its position and
    // velocity are in the system's simulation space.
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0, lifetime = 1, size = 0.2f;
        Color color;
    };

    // Particles born per second.
    float rateOverTime = 10;
    // Seconds each particle lives.
    float startLifetime = 2;
    // Side of a particle, in world units.
    float startSize = 0.2f;
    // World units per second, away from the emitter.
    float startSpeed = 1;
    Color startColor = Color::white();
    bool loop = true;
    // Seconds of emission of a non-looping system.
    float duration = 5;
    // Particles are born this far from the emitter at most.
    float shapeRadius = 0;
    // Particles fly out within this many degrees either side of the
    // emitter's up (180: every way).
    float shapeAngle = 180;
    // Times the world's gravity (9.81 units per second squared, down) that
    // pulls the particles.
    float gravityModifier = 0;
    Space simulationSpace = Space::Local;
    bool playOnAwake = true;
    int maxParticles = 1000;
    // Optional picture of a particle; plain squares without one.
    std::shared_ptr<Sprite> sprite;

    void play();
    // Ends the emission; the live particles run out (clear() removes them).
    void stop();
    void clear();
    bool isEmitting() const { return emitting_; }
    // Emitting, or particles still alive.
    bool isAlive() const { return emitting_ || !particles_.empty(); }
    int particleCount() const { return int(particles_.size()); }
    // Copies the live particles into `out` (resized to their count) and
    // returns the count.
    int getParticles(std::vector<Particle>& out) const;
    // Writes the first `count` of `in` back as the live particles, so that
    // changes made to a copy from getParticles() take effect; a count beyond
    // `in` or maxParticles is cut to it.
    void setParticles(const std::vector<Particle>& in, int count);
    // Multiplies what is left of every live particle's life by `factor`
    // (a factor below 1 makes the live ones run out sooner).
    void scaleRemainingLifetimes(float factor);
    // Births `count` particles now (within maxParticles).
    void emit(int count);
    // Advances the system by `dt` seconds (update() does this every frame).
    void simulate(float dt);

    Bounds bounds() const override;
    void draw(DrawContext& ctx) override;

    void awake() override;
    void update() override;

private:
    Vec3 worldOf(const Particle& p) const;

    std::vector<Particle> particles_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::minstd_rand random_;
    float emitClock_ = 0;    // seconds since the emission began
    float emitCarry_ = 0;    // fraction of a particle owed to the next frame
    bool emitting_ = false;
};

}  // namespace eng
