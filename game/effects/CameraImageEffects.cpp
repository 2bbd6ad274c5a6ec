/*
 * Adds, animates and applies picture effects on the camera. Two small components copy a configured
 * effect from a template onto their own object through addFromTemplate, one in awake and the other
 * in start. AnimatorChromaticEffect drives effects of these kinds with one routine per value, each
 * changing its value a little every frame until it reaches a bound. BlurMask stands apart: it
 * shrinks the picture, blurs the small copy in passes and blends it back through a mask.
 */
#include "game/effects/CameraImageEffects.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/core/Noise.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Registry.h"

VELMOR_COMPONENT(ActiveChromaticAberation, "ActiveChromaticAberation", "Component") {
    c.field("prefabComponent", &ActiveChromaticAberation::prefabComponent);
}

VELMOR_COMPONENT(ActiveNoiseAndGrain, "ActiveNoiseAndGrain", "Component") {
    c.field("prefabComponent", &ActiveNoiseAndGrain::prefabComponent);
}

VELMOR_COMPONENT(AnimatorChromaticEffect, "AnimatorChromaticEffect", "Component") {
    c.field("vignette", &AnimatorChromaticEffect::vignette);
    c.field("noise", &AnimatorChromaticEffect::noise);
    c.method("startAberation", &AnimatorChromaticEffect::startAberation);
    c.method("stopAberation", &AnimatorChromaticEffect::stopAberation);
}

VELMOR_COMPONENT(BlurMask, "BlurMask", "ImageEffect") {
    c.field("iterations", &BlurMask::iterations);
    c.field("blurSpread", &BlurMask::blurSpread);
    c.field("blurShader", &BlurMask::blurShader);
    c.field("lerpShader", &BlurMask::lerpShader);
    c.field("mask", &BlurMask::mask);
}

// Filled from SDL on the first call and then kept. Callers get the string itself, so a value
// assigned through the reference is what oldSystem reads from then on.
std::string& systemDescriptionForEffects() {
    static std::string d = SDL_GetPlatform();
    return d;
}

namespace {

bool oldSystem() {
    const std::string& d = systemDescriptionForEffects();
    for (const char* s : {"Windows 7", "Windows Vista", "Windows XP"})
        if (d.find(s) != std::string::npos) return true;
    return false;
}

// Adds an effect of type T to `self`'s object, every field copied from the
// one on the template.
template <typename T>
void addFromTemplate(eng::Component& self, const eng::Ref<eng::GameObject>& prefab, const char* who) {
    // Leaves before the template is looked at, so a template without the effect brings no warning
    // on these systems.
    if (oldSystem()) return;
    const eng::GameObject* from = prefab.get();
    const T* model = from ? from->getComponent<T>() : nullptr;
    if (!model) {
        eng::logWarning(who, " on \"", self.gameObject()->path(),
                        "\": its template carries no effect of its kind; nothing is added");
        return;
    }
    // The effect is added first, then each field that has a copy function is overwritten with the
    // template's value. The template itself is only read.
    T* effect = self.gameObject()->addComponent<T>();
    const eng::CloneMap none;
    for (const eng::FieldInfo* f : model->classInfo()->allFields())
        if (f->copy) f->copy(*effect, *model, none);
}

}  // namespace

void ActiveChromaticAberation::awake() {
    addFromTemplate<eng::AberrationEffect>(*this, prefabComponent, "ActiveChromaticAberation");
}

void ActiveNoiseAndGrain::start() { addFromTemplate<eng::GrainEffect>(*this, prefabComponent, "ActiveNoiseAndGrain"); }

// --- ramps

void AnimatorChromaticEffect::startAberation() {
    eng::Camera* cam = eng::Camera::main();
    // A reference already set is kept. An empty one is looked up at every call, so an effect added
    // to the camera after the scene began can still be found. If there is none, its ramps end at
    // their first test.
    if (!noise && cam) noise = cam->gameObject()->getComponent<eng::GrainEffect>();
    if (!vignette && cam) vignette = cam->gameObject()->getComponent<eng::AberrationEffect>();
    startRoutine(StartAberationAxial(), "StartAberationAxial");
    startRoutine(StartAberationBlur(), "StartAberationBlur");
    startRoutine(StartNoise(), "StartNoise");
}

void AnimatorChromaticEffect::stopAberation() {
    // The rising ramps have to stop before the falling ones run. Side by side, the aberrations
    // would gain 2 and lose 1 per second and so still rise, and the grain's equal steps would
    // cancel out.
    stopRoutine("StartAberationAxial");
    stopRoutine("StartAberationBlur");
    stopRoutine("StartNoise");
    startRoutine(StopAberationAxial(), "StopAberationAxial");
    startRoutine(StopAberationBlur(), "StopAberationBlur");
    startRoutine(StopNoise(), "StopNoise");
}

// Each ramp tests its bound, then steps, so a value ends up to one step
// past it. An effect that is gone ends its ramps.
eng::Routine AnimatorChromaticEffect::StartAberationAxial() {
    // Two units per second, so going from 0 to 5 takes 2.5 seconds whatever the frame rate. The
    // reference is tested after every wait because the effect can be destroyed between frames.
    while (vignette && vignette->axialAberration < 5) {
        vignette->axialAberration += 2 * eng::Time::deltaTime();
        co_await eng::nextFrame();
    }
}

eng::Routine AnimatorChromaticEffect::StartAberationBlur() {
    while (vignette && vignette->blurDistance < 5) {
        vignette->blurDistance += 2 * eng::Time::deltaTime();
        co_await eng::nextFrame();
    }
}

eng::Routine AnimatorChromaticEffect::StartNoise() {
    // A tenth of a unit per second: 4 seconds from 0 to 0.4, and StopNoise takes as long back.
    while (noise && noise->intensityMultiplier < 0.4f) {
        noise->intensityMultiplier += eng::Time::deltaTime() / 10;
        co_await eng::nextFrame();
    }
}

eng::Routine AnimatorChromaticEffect::StopAberationAxial() {
    // Falls at half the speed of the rise, 5 seconds from 5 to 0, starting from whatever value the
    // rise had reached. With 0.01 left and a frame of 0.016 seconds, the last step ends at -0.006.
    while (vignette && vignette->axialAberration > 0) {
        vignette->axialAberration -= eng::Time::deltaTime();
        co_await eng::nextFrame();
    }
}

eng::Routine AnimatorChromaticEffect::StopAberationBlur() {
    while (vignette && vignette->blurDistance > 0) {
        vignette->blurDistance -= eng::Time::deltaTime();
        co_await eng::nextFrame();
    }
}

eng::Routine AnimatorChromaticEffect::StopNoise() {
    while (noise && noise->intensityMultiplier > 0) {
        noise->intensityMultiplier -= eng::Time::deltaTime() / 10;
        co_await eng::nextFrame();
    }
}

// --- the masked blur

void BlurMask::start() {
    if (blurShader.empty()) {
        eng::logWarning("BlurMask on \"", gameObject()->path(), "\": no blur program; the effect turns itself off");
        setEnabled(false);
    }
}

void BlurMask::DownSample4x(eng::ImageBlitter& blitter, eng::ImageTarget source, eng::ImageTarget dest) {
    // The corners are fixed at distance 1, so unlike FourTapCone this pass does not change with
    // time.
    blitter.fourTap(source, dest, {eng::Vec2{-1, -1}, eng::Vec2{-1, 1}, eng::Vec2{1, 1}, eng::Vec2{1, -1}});
}

void BlurMask::FourTapCone(eng::ImageBlitter& blitter, eng::ImageTarget source, eng::ImageTarget dest,
                           int iteration) {
    const float t = eng::Time::time();
    const float n = eng::mathf::perlinNoise(t, t);
    // The reach grows with the pass number, and pass 0 uses 0.5 whatever the noise. With
    // blurSpread 0.6 and a noise of 0.5, pass 2 reaches 2 * 0.6 * 0.5 + 0.5 = 1.1.
    const float o = float(iteration) * blurSpread * n + 0.5f;
    blitter.fourTap(source, dest, {eng::Vec2{-o, -o}, eng::Vec2{-o, o}, eng::Vec2{o, o}, eng::Vec2{o, -o}});
}

void BlurMask::renderImage(eng::ImageBlitter& blitter) {
    unblur = blitter.source();
    // Whole-number division: a 1920 by 1080 picture is blurred at 480 by 270.
    const int w = unblur.width / 4, h = unblur.height / 4;
    eng::ImageTarget current = blitter.acquire(w, h);
    DownSample4x(blitter, unblur, current);
    for (int i = 0; i < iterations; ++i) {
        // The pass reads current while it writes next, so next is acquired before current goes
        // back, and two small targets at most are held at a time. With iterations at 0 the
        // down-sampled copy is blended as it is.
        eng::ImageTarget next = blitter.acquire(w, h);
        FourTapCone(blitter, current, next, i);
        blitter.release(current);
        current = next;
    }
    blur = current;
    // The mask and this frame's picture are bound for every blend, so the
    // sharp side is always the picture being drawn.
    if (mask) {
        blitter.blendByMask(blur, unblur, *mask, unblur);
    } else if (!warnedMask_) {
        warnedMask_ = true;
        eng::logWarning("BlurMask on \"", gameObject()->path(), "\": no mask; the picture is left sharp");
    }
    // Given back only after the blend that reads it. blur names this same target, so it is cleared
    // too and does not point at a returned one.
    blitter.release(current);
    blur = {};
}
