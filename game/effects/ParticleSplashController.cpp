/*
 * Moves an object between its starting place and openPos, and shifts parallax layers by a given
 * step. Opening and closing only set flags and `timer`; update does the moving. `timer` is a fixed
 * smoothing time while opening and the progress from 0 to 1 while closing, so each method resets
 * it.
 */
#include "game/effects/ParticleSplashController.h"

#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"

VELMOR_COMPONENT(ParticleSplashController, "ParticleSplashController", "Component") {
    c.field("openPos", &ParticleSplashController::openPos);
    c.method("openParticle", &ParticleSplashController::openParticle);
    c.method("closeParticle", &ParticleSplashController::closeParticle);
}

VELMOR_COMPONENT(ParallaxComponent, "ParallaxComponent", "Component") {
    c.field("speed", &ParallaxComponent::speed);
    c.field("altHorizontale", &ParallaxComponent::altHorizontale);
    c.field("altVerticale", &ParallaxComponent::altVerticale);
}

void ParticleSplashController::onEnable() {
    if (initialised_) return;
    initialised_ = true;
    initPos = transform()->position();
}

void ParticleSplashController::openParticle() {
    if (open) return;
    open = true;
    close = false;
    timer = 0.5f;
}

void ParticleSplashController::closeParticle() {
    if (close) return;
    // Closing starts from wherever the object is, even halfway through opening.
    lastOpenPos = transform()->position();
    close = true;
    open = false;
    timer = 0;
}

void ParticleSplashController::update() {
    const float dt = eng::Time::deltaTime();
    if (open) {
        // One step of critically damped smoothing, starting from rest each frame.
        float omega = 2.0f / timer;
        // With dt 0.02, omega is 4 and x is 0.08, so about 99.7% of the distance to openPos
        // remains after the frame.
        float x = omega * dt;
        float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        eng::Vec3 p = transform()->position();
        transform()->setPosition(openPos + (p - openPos) * ((1.0f + x) * e));
    } else if (close) {
        // Progress grows by 0.5 a second, so the return takes two seconds; the clamp then holds
        // the object at initPos.
        transform()->setPosition(eng::Vec3::lerp(lastOpenPos, initPos, eng::mathf::clamp01(timer)));
        timer += dt * 0.5f;
    }
}

void ParallaxComponent::move(float x, float y) {
    eng::Transform* t = transform();
    // The step is along the layer's own axes.
    t->setPosition(t->position() + t->rotation() * eng::Vec3{speed * x * altHorizontale, speed * y * altVerticale, 0});
}
