/*
 * Drives small scenery effects, nearly all by advancing a timer or an alpha by the frame time and
 * writing the result to a sprite or a transform. Each component works alone on the references it
 * was given or finds in start, and checks them before use because a target may be absent. The
 * clouds are the exception to working alone, since they share one static scroll offset. The enigma
 * fog also depends on the game's data manager, which it asks whether its enigma is solved.
 */
#include "game/effects/SceneryAnimators.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"

VELMOR_COMPONENT(ColorFadeAnimator, "ColorFadeAnimator", "Component") {
    c.field("ColorToFade", &ColorFadeAnimator::ColorToFade);
    // FadeIn returns a routine that has to be started on the component, so a small wrapper is
    // registered in place of the method itself. The event's value is ignored.
    c.method("FadeIn", eng::ValueKind::None,
             [](ColorFadeAnimator& self, const eng::Value&) { self.startRoutine(self.FadeIn()); });
}

VELMOR_COMPONENT(FadeInSprite, "FadeInSprite", "Component") { c.field("sprite", &FadeInSprite::sprite); }

VELMOR_COMPONENT(FerrymanAnimation, "FerrymanAnimation", "Component") {
    c.field("z0", &FerrymanAnimation::z0);
    c.field("z1", &FerrymanAnimation::z1);
    c.field("z2", &FerrymanAnimation::z2);
    c.field("z3", &FerrymanAnimation::z3);
    c.field("z4", &FerrymanAnimation::z4);
    c.field("rotationSpeedZ0", &FerrymanAnimation::rotationSpeedZ0);
    c.field("rotationSpeedZ1", &FerrymanAnimation::rotationSpeedZ1);
    c.field("rotationSpeedZ2", &FerrymanAnimation::rotationSpeedZ2);
}

VELMOR_COMPONENT(FogMalphasBehaviour, "FogMalphasBehaviour", "Component") {
    c.field("fog", &FogMalphasBehaviour::fog);
    c.method("setAlphaFog", &FogMalphasBehaviour::setAlphaFog);
}

VELMOR_COMPONENT(GlowScaleEffect, "GlowScaleEffect", "Component") {
    c.field("RandRange", &GlowScaleEffect::RandRange);
    c.field("timeDeform", &GlowScaleEffect::timeDeform);
}

VELMOR_COMPONENT(Velmor::CloudMoveComponent, "CloudMoveComponent", "Component") {
    c.field("materialIndex", &Velmor::CloudMoveComponent::materialIndex);
}

VELMOR_COMPONENT(Velmor::stopEmissionWhenEnigmaOk, "stopEmissionWhenEnigmaOk", "Component") {
    c.field("system", &Velmor::stopEmissionWhenEnigmaOk::system);
    c.field("enigma", &Velmor::stopEmissionWhenEnigmaOk::enigma);
    c.field("fogForeground", &Velmor::stopEmissionWhenEnigmaOk::fogForeground);
}

namespace {

void setAlpha(eng::SpriteRenderer* s, float a) {
    if (s) s->color.a = a;
}

}  // namespace

// --- picture fade

void ColorFadeAnimator::start() { setAlpha(ColorToFade.get(), 0); }

void ColorFadeAnimator::onDestroy() { setAlpha(ColorToFade.get(), 0); }

eng::Routine ColorFadeAnimator::FadeIn() {
    eng::SpriteRenderer* s = ColorToFade.get();
    if (!s) {
        eng::logWarning("ColorFadeAnimator on \"", gameObject()->path(), "\": no picture to fade");
        co_return;
    }
    // The colour is copied once and written back whole every frame, so a colour set elsewhere
    // during the fade is overwritten.
    eng::Color c = s->color;
    while (c.a < 1) {
        c.a += eng::Time::deltaTime();
        // The reference is read again after each wait because the picture may have gone in the
        // meantime; the fade then runs on without drawing.
        if (eng::SpriteRenderer* live = ColorToFade.get()) live->color = c;
        co_await eng::nextFrame();
    }
    // The last step can overshoot: steps of 0.3 give 0.3, 0.6, 0.9, 1.2, and this brings the alpha
    // back to exactly 1.
    c.a = 1;
    if (eng::SpriteRenderer* live = ColorToFade.get()) live->color = c;
}

// --- sprite fade

void FadeInSprite::start() { timer = 0; }

void FadeInSprite::update() {
    // Drawn before the timer advances, so the first update shows the fully clear end of the blend.
    if (eng::SpriteRenderer* s = sprite.get())
        s->color = eng::Color::lerp(eng::Color::clear(), eng::Color::white(), eng::mathf::clamp01(timer));
    timer += eng::Time::deltaTime();
    if (timer > 1) setEnabled(false);
}

// --- ferryman

void FerrymanAnimation::start() {
    transparent = {1, 1, 1, 0};
    transparentZ3 = {1, 1, 1, 0.75f};
}

void FerrymanAnimation::update() {
    const float dt = eng::Time::deltaTime();
    eng::SpriteRenderer* s0 = z0.get();
    // z0 leads the fade for all five pictures. It must exist and start with an alpha below 1,
    // otherwise init stays false and neither the fade nor the pulse runs.
    if (s0 && s0->color.a < 1 && !init) {
        const eng::Color c = eng::Color::lerp(transparent, eng::Color::white(), eng::mathf::clamp01(timer));
        for (eng::SpriteRenderer* s : {s0, z2.get(), z3.get(), z4.get()})
            if (s) s->color = c;
        // z1 takes the common colour only while its own alpha is below 0.5, so it stops at the
        // first step that reaches or passes one half.
        if (eng::SpriteRenderer* s1 = z1.get(); s1 && s1->color.a < 0.5f) s1->color = c;
        timer += dt;
        // Tests the colour written just above. The timer is reset so that the pulse begins its
        // first blend from zero.
        if (s0->color.a >= 1) {
            init = true;
            timer = 0;
        }
    } else if (init) {
        if (eng::SpriteRenderer* s3 = z3.get()) {
            const eng::Color white = eng::Color::white();
            if (BlinkZ3) {
                s3->color = eng::Color::lerp(white, transparentZ3, eng::mathf::clamp01(timer));
                // At half speed each blend lasts two seconds, so a full pulse from white to 0.75
                // alpha and back takes about four.
                timer += dt * 0.5f;
                // The exact comparison works because clamp01 holds the fraction at 1, where the
                // blend yields its end colour itself. Without the clamp the alpha could step past
                // the target and never equal it.
                if (s3->color.a == transparentZ3.a) {
                    BlinkZ3 = false;
                    timer = 0;
                }
            } else {
                s3->color = eng::Color::lerp(transparentZ3, white, eng::mathf::clamp01(timer));
                timer += dt * 0.5f;
                if (s3->color.a == white.a) {
                    BlinkZ3 = true;
                    timer = 0;
                }
            }
        }
    }
    // A fixed angle each frame, as the figure was drawn to turn.
    const float speeds[3] = {rotationSpeedZ0, rotationSpeedZ1, rotationSpeedZ2};
    // Pointers to the references let one loop turn the three layers; z3 and z4 are not turned.
    const eng::Ref<eng::SpriteRenderer>* layers[3] = {&z0, &z1, &z2};
    for (int i = 0; i < 3; ++i)
        if (eng::SpriteRenderer* s = layers[i]->get()) s->transform()->rotate({0, 0, -speeds[i]});
}

// --- demon fog

void FogMalphasBehaviour::start() {
    // Cleared first so that running start again does not list a picture twice.
    sprites.clear();
    if (eng::GameObject* f = fog.get())
        for (eng::SpriteRenderer* s : f->getComponentsInChildren<eng::SpriteRenderer>(true)) sprites.push_back(s);
}

void FogMalphasBehaviour::update() {
    // The first picture decides for all of them: once it reaches the limit, or is gone, the whole
    // fog stops thickening. With limitAlpha at its default of 0 nothing happens until an event
    // raises it, and a lower limit set later does not thin the fog.
    if (sprites.empty() || !sprites.front() || sprites.front()->color.a >= limitAlpha) return;
    // A fifth of the frame time: going from 0 to a limit of 0.5 takes 2.5 seconds. The final step
    // may pass the limit by less than one step.
    const float step = eng::Time::deltaTime() / 5;
    for (const auto& s : sprites)
        if (eng::SpriteRenderer* sp = s.get()) sp->color.a += step;
}

// --- breathing glow

void GlowScaleEffect::start() {
    // scale stays at the starting size and anchors every later draw, so the random sizes cannot
    // wander away over time. With scale.x = 2 and RandRange = 0.1, x is drawn between 1.8 and 2.2.
    scale = originScale = transform()->localScale();
    ScaleDeform = {eng::Random::range(scale.x - scale.x * RandRange, scale.x + scale.x * RandRange),
                   eng::Random::range(scale.y - scale.y * RandRange, scale.y + scale.y * RandRange), scale.z};
}

void GlowScaleEffect::update() {
    // A deformation of no length is taken at once, not divided by zero.
    const float t = timeDeform > 0 ? eng::mathf::clamp01(timer / timeDeform) : 1.0f;
    transform()->setLocalScale(eng::Vec3::lerp(originScale, ScaleDeform, t));
    // By the time this holds, the clamped blend above has already reached ScaleDeform, so the next
    // deformation starts from the shown size without a jump. With timeDeform = 0 the timer needs
    // one frame to exceed it, so a new size is drawn every second frame.
    if (timer > timeDeform) {
        timer = 0;
        originScale = ScaleDeform;
        // One draw, taken from the x range, serves both axes from the second deformation on; only
        // the first one in start draws them separately.
        const float r = eng::Random::range(scale.x - scale.x * RandRange, scale.x + scale.x * RandRange);
        ScaleDeform = {r, r, scale.z};
    } else {
        timer += eng::Time::deltaTime();
    }
}

namespace Velmor {

// --- clouds

void CloudMoveComponent::start() { r = gameObject()->getComponent<eng::SpriteRenderer>(); }

void CloudMoveComponent::lateUpdate() {
    // Advanced before the checks below, so a cloud whose renderer is off still moves the shared
    // offset. One cloud shifts it by -0.01 a second, three by -0.03.
    uvOffset = uvOffset + uvAnimationRate * eng::Time::deltaTime();
    eng::SpriteRenderer* sr = r.get();
    if (!sr || !sr->enabled()) return;
    // Our sprite renderers carry one material with one texture.
    if (materialIndex != 0 || textureName != "_MainTex") {
        // The flag limits the warning to one per component, as this runs every frame.
        if (!warned_)
            eng::logWarning("CloudMoveComponent on \"", gameObject()->path(), "\": no material ", materialIndex,
                            " with a texture \"", textureName, "\"");
        warned_ = true;
        return;
    }
    sr->textureOffset = uvOffset;
}

// --- fog stopped by an enigma

bool stopEmissionWhenEnigmaOk::solved() const {
    GameSingleton* gs = GameSingleton::Instance();
    const GameDataManager* gdm = gs ? gs->GameDataManager() : nullptr;
    // Without a running game or its data the enigma counts as unsolved, so the fog stays.
    if (!gdm) return false;
    const std::vector<std::string>& e = gdm->Enigmas();
    return std::find(e.begin(), e.end(), enigma) != e.end();
}

void stopEmissionWhenEnigmaOk::start() {
    if (!GameSingleton::Instance())
        eng::logWarning("stopEmissionWhenEnigmaOk on \"", gameObject()->path(), "\": no game running");
    if (!solved()) return;
    // The foreground picture is cleared separately because it is a reference that may sit on
    // another object, which the destroy below would not touch.
    if (eng::SpriteRenderer* f = fogForeground.get()) f->color = eng::Color::clear();
    // Out of the picture at once: the destroy itself waits for the frame's end.
    gameObject()->setActive(false);
    eng::destroy(gameObject());
}

void stopEmissionWhenEnigmaOk::update() {
    eng::ParticleSystem* ps = system.get();
    // The loop flag also marks the work as still to do: it is cleared below, so this block runs
    // once and solved is no longer asked. A system that does not loop never starts the fade.
    if (ps && ps->loop && solved()) {
        ps->loop = false;
        ps->rateOverTime = 0;
        // What is left of the fog clears faster.
        ps->scaleRemainingLifetimes(1 / 1.5f);
        fade = true;
    }
    if (!fade) return;
    eng::SpriteRenderer* f = fogForeground.get();
    if (!f) {
        setEnabled(false);
        return;
    }
    // The unclamped value is kept for the test below: an alpha of 0.01 less a frame of 0.016 gives
    // -0.006, which is stored as 0 and ends the updates.
    const float a = f->color.a - eng::Time::deltaTime();
    f->color.a = std::max(a, 0.0f);
    if (a < 0) setEnabled(false);
}

}  // namespace Velmor
