/*
 * Ages, moves, births and draws square particles. Each frame update calls simulate, which first
 * runs the live particles and drops the dead, then turns the elapsed time into whole births
 * through emit; bounds and draw only read the particles. Positions are stored in the simulation
 * space and worldOf converts them, so changing simulationSpace while particles live makes their
 * stored positions mean something else. stop ends births and clear removes particles, so halting
 * everything at once takes both.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"

namespace eng {

namespace {

// Scales one draw to the range 0 to 1, both ends included.
float unit(std::minstd_rand& r) { return float(r() - r.min()) / float(r.max() - r.min()); }

}  // namespace

// Seeded from the game's random source, so that a run seeded the same
// (tests, VELMOR_SEED) shows the same particles.
ParticleSystem::ParticleSystem() : random_(uint32_t(Random::range(1, 0x7fffffff))) {}
ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::awake() {
    if (playOnAwake) play();
}

void ParticleSystem::update() { simulate(Time::deltaTime()); }

void ParticleSystem::play() {
    // Playing while already emitting changes nothing, so repeated calls do not extend a
    // non-looping system. After a stop, or once the duration has run out, the clock starts afresh.
    if (!emitting_) {
        emitClock_ = 0;
        emitCarry_ = 0;
    }
    emitting_ = true;
}

void ParticleSystem::stop() { emitting_ = false; }

void ParticleSystem::clear() { particles_.clear(); }

int ParticleSystem::getParticles(std::vector<Particle>& out) const {
    out.assign(particles_.begin(), particles_.end());
    return int(particles_.size());
}

void ParticleSystem::setParticles(const std::vector<Particle>& in, int count) {
    // Negative values are raised to 0 before the cast, which would turn -1 into a huge size. A
    // count of 50 with 30 in the list and a maxParticles of 20 keeps 20.
    const size_t n = std::min({size_t(std::max(0, count)), in.size(), size_t(std::max(0, maxParticles))});
    particles_.assign(in.begin(), in.begin() + std::ptrdiff_t(n));
}

void ParticleSystem::scaleRemainingLifetimes(float factor) {
    // The negated test turns away NaN as well as negative factors.
    if (!(factor >= 0)) return;
    // Only the time still to come is scaled: at age 1 of 3, a factor of 0.5 leaves 1 second, so
    // the lifetime becomes 2. The small floor keeps the lifetime above zero, since draw divides by
    // it.
    for (Particle& p : particles_)
        p.lifetime = std::max(p.age + std::max(0.0f, p.lifetime - p.age) * factor, 1e-3f);
}

void ParticleSystem::emit(int count) {
    const size_t cap = size_t(std::max(0, maxParticles));
    // Room for the full cap is taken at once, so the births below never move the list.
    if (particles_.capacity() < cap) particles_.reserve(cap);
    const Vec3 origin = simulationSpace == Space::World ? transform()->position() : Vec3{};
    // Within the arc around the emitter's up, turned as the emitter is when
    // the particles live in the world.
    const float arc = std::clamp(shapeAngle, 0.0f, 180.0f) * 0.017453293f;
    const Quat turn = simulationSpace == Space::World ? transform()->rotation() : Quat::identity();
    for (int i = 0; i < count && particles_.size() < cap; ++i) {
        const float u = unit(random_);
        // Angles count from the x axis, so up is half of pi. A shapeAngle of 30 gives 60, 90 and
        // 120 degrees for u of 0, 0.5 and 1; at 180 the whole circle is used.
        const float angle = arc >= 3.1415926f ? u * 6.2831853f : 1.5707963f + (u * 2 - 1) * arc;
        const Vec3 dir = turn * Vec3{std::cos(angle), std::sin(angle), 0};
        // The square root spreads births evenly over the disc: a draw of 0.25 lands at half the
        // radius, within which a quarter of the area lies. Without a radius no second number is
        // drawn, so turning one on changes the random sequence that follows.
        const float r = shapeRadius > 0 ? shapeRadius * std::sqrt(unit(random_)) : 0;
        Particle p;
        p.position = origin + dir * r;
        p.velocity = dir * startSpeed;
        p.lifetime = std::max(startLifetime, 1e-3f);
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    // Age and move the live ones; the dead are swapped out, order is of no matter.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle takes this slot and i stays put, so the next pass ages that one
            // too instead of skipping it.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        // The velocity changes before the move, so this step already uses the new speed. The pull
        // is along y of the simulation space, so for local particles it turns with the object.
        if (gravityModifier != 0) p.velocity.y -= 9.81f * gravityModifier * dt;
        p.position = p.position + p.velocity * dt;
        ++i;
    }
    // Coming after the loop, this lets live particles run on once emission has stopped. Newborns
    // likewise keep age 0 and their birth place until the next step.
    if (!emitting_) return;
    float emitting = dt;
    if (!loop) {
        // Only the part of the step within the duration emits: with a duration of 5, a clock at
        // 4.9 and a dt of 0.25, 0.1 seconds count and the system then stops.
        emitting = std::min(dt, std::max(0.0f, duration - emitClock_));
        if (emitClock_ + dt >= duration) emitting_ = false;
    }
    emitClock_ += dt;
    emitCarry_ += std::max(0.0f, rateOverTime) * emitting;
    // The fraction is carried over: at 10 per second and steps of 0.016, each step adds 0.16, so
    // the seventh reaches 1.12, births one and keeps 0.12. Births that find the list full are not
    // made up later.
    const int births = int(emitCarry_);
    emitCarry_ -= float(births);
    if (births > 0) emit(births);
}

Vec3 ParticleSystem::worldOf(const Particle& p) const {
    return simulationSpace == Space::World ? p.position : transform()->transformPoint(p.position);
}

Bounds ParticleSystem::bounds() const {
    if (particles_.empty()) return Bounds(transform()->position(), {});
    Vec3 lo = worldOf(particles_[0]), hi = lo;
    float pad = 0;
    for (const Particle& p : particles_) {
        const Vec3 w = worldOf(p);
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
        // Sizes are world units in either space, matching draw, which scales them by pixels per
        // unit and not by the object's scale. The largest half size pads the whole box.
        pad = std::max(pad, p.size * 0.5f);
    }
    return Bounds::fromMinMax(lo - Vec3{pad, pad, 0}, hi + Vec3{pad, pad, 0});
}

void ParticleSystem::draw(DrawContext& ctx) {
    if (particles_.empty()) return;
    const Texture* texture = sprite ? sprite->texture.get() : nullptr;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    // The sprite's rectangle becomes fractions of its texture: x 32 and width 16 in a texture 64
    // wide give 0.5 and 0.75. A texture without a size keeps 0 to 1, which avoids dividing by
    // zero.
    if (texture && texture->width() > 0 && texture->height() > 0) {
        u0 = sprite->rect.x / float(texture->width());
        v0 = sprite->rect.y / float(texture->height());
        u1 = (sprite->rect.x + sprite->rect.width) / float(texture->width());
        v1 = (sprite->rect.y + sprite->rect.height) / float(texture->height());
    }
    const size_t n = particles_.size();
    vertices_.resize(n * 4);
    // A quad's indices depend only on its number, so the list only grows and just the new quads
    // are written; with fewer particles the draw uses its front part. Quad 2 is 8, 9, 10 and 8,
    // 10, 11.
    if (indices_.size() < n * 6) {
        const size_t from = indices_.size() / 6;
        indices_.resize(n * 6);
        for (size_t i = from; i < n; ++i) {
            const int a = int(4 * i);
            const int quad[6] = {a, a + 1, a + 2, a, a + 2, a + 3};
            std::copy(quad, quad + 6, indices_.begin() + std::ptrdiff_t(6 * i));
        }
    }
    const float ppu = ctx.view.pixelsPerUnit();
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = particles_[i];
        const Vec2 c = ctx.view.toOutput(worldOf(p));
        const float h = p.size * 0.5f * ppu;
        // Faded out over its life, so a particle ends without a pop.
        const float fade = 1 - p.age / p.lifetime;
        const SDL_Color col{p.color.r8(), p.color.g8(), p.color.b8(), Color{1, 1, 1, p.color.a * fade}.a8()};
        SDL_Vertex* v = &vertices_[4 * i];
        v[0] = {{c.x - h, c.y - h}, col, {u0, v0}};
        v[1] = {{c.x + h, c.y - h}, col, {u1, v0}};
        v[2] = {{c.x + h, c.y + h}, col, {u1, v1}};
        v[3] = {{c.x - h, c.y + h}, col, {u0, v1}};
    }
    SDL_SetRenderDrawBlendMode(ctx.sdl, SDL_BLENDMODE_BLEND);
    if (texture && ctx.softwareRenderer) {
        // The software renderer copies each from a picture scaled once to
        // its size, and can then draw again only the part of the screen a
        // particle moved over.
        for (size_t i = 0; i < n; ++i) ctx.drawQuad(*texture, &vertices_[4 * i]);
    } else if (texture) {
        ctx.drawTriangles(texture, vertices_.data(), int(n * 4), indices_.data(), int(n * 6));
    } else
        ctx.drawFlatQuads(vertices_.data(), int(n), indices_.data());
}

VELMOR_COMPONENT(ParticleSystem, "ParticleSystem", "Renderer") {
    c.field("rateOverTime", &ParticleSystem::rateOverTime);
    c.field("startLifetime", &ParticleSystem::startLifetime);
    c.field("startSize", &ParticleSystem::startSize);
    c.field("startSpeed", &ParticleSystem::startSpeed);
    c.field("startColor", &ParticleSystem::startColor);
    c.field("loop", &ParticleSystem::loop);
    c.field("duration", &ParticleSystem::duration);
    c.field("shapeRadius", &ParticleSystem::shapeRadius);
    c.field("shapeAngle", &ParticleSystem::shapeAngle);
    c.field("gravityModifier", &ParticleSystem::gravityModifier);
    c.field("simulationSpace", &ParticleSystem::simulationSpace);
    c.field("playOnAwake", &ParticleSystem::playOnAwake);
    c.field("maxParticles", &ParticleSystem::maxParticles);
    c.field("sprite", &ParticleSystem::sprite);
    c.method("Play", &ParticleSystem::play);
    c.method("Stop", &ParticleSystem::stop);
    c.method("Clear", &ParticleSystem::clear);
}

}  // namespace eng
