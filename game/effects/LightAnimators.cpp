/*
 * Changes light intensities, sprite alpha and shadow transforms over time, in two styles. The
 * moonlight and spinning lights run one routine per light, started by a method call, while the
 * candle, electric lights, lightning and shadow keep small states that their update or physics
 * step advances. Start methods record the resting values (intensities, scale, position) that later
 * steps return to or build on, so they must run before those steps.
 */
#include "game/effects/LightAnimators.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameManager.h"

VELMOR_COMPONENT(AnimatorLightController, "AnimatorLightController", "Component") {
    c.field("moonlight", &AnimatorLightController::moonlight);
    c.field("lightValue", &AnimatorLightController::lightValue);
    c.method("changeLightIntensity", &AnimatorLightController::changeLightIntensity);
    c.method("resetLight", &AnimatorLightController::resetLight);
}

VELMOR_COMPONENT(AnimatorMalphasLight, "AnimatorMalphasLight", "Component") {
    c.field("spotLights", &AnimatorMalphasLight::spotLights);
    c.field("intensity", &AnimatorMalphasLight::intensity);
    c.method("startSpinning", &AnimatorMalphasLight::startSpinning);
    c.method("StopSpinning", &AnimatorMalphasLight::StopSpinning);
}

VELMOR_COMPONENT(CanddleComponent, "CanddleComponent", "Component") {
    c.field("limitBas", &CanddleComponent::limitBas);
    c.field("limitHaut", &CanddleComponent::limitHaut);
    c.field("pas", &CanddleComponent::pas);
    c.field("minIntens", &CanddleComponent::minIntens);
    c.field("ampliFlammeBas", &CanddleComponent::ampliFlammeBas);
    c.field("ampliFlammeHaut", &CanddleComponent::ampliFlammeHaut);
    c.field("dontFollowParentRotation", &CanddleComponent::dontFollowParentRotation);
    c.field("haloPath", &CanddleComponent::haloPath);
    c.field("renderHaloWithoutFlame", &CanddleComponent::renderHaloWithoutFlame);
    c.field("fadeIn", &CanddleComponent::fadeIn);
}

VELMOR_COMPONENT(ElectricLightComponent, "ElectricLightComponent", "Component") {
    c.field("blinkDuration", &ElectricLightComponent::blinkDuration);
    c.field("distanceInteractGhost", &ElectricLightComponent::distanceInteractGhost);
    c.field("maxTimerBlink", &ElectricLightComponent::maxTimerBlink);
}

VELMOR_COMPONENT(LightningEffect, "LightningEffect", "Component") {
    c.field("alphaFirstFlash", &LightningEffect::alphaFirstFlash);
    c.field("alphaSecondFlash", &LightningEffect::alphaSecondFlash);
}

VELMOR_COMPONENT(ShadowComponent, "ShadowComponent", "Component") {
    c.field("lightObject", &ShadowComponent::lightObject);
    c.field("altHorizontale", &ShadowComponent::altHorizontale);
    c.field("altVerticale", &ShadowComponent::altVerticale);
    c.field("coefOmbre", &ShadowComponent::coefOmbre);
}

VELMOR_COMPONENT(BackgroundShadowComponent, "BackgroundShadowComponent", "Component") {}

VELMOR_COMPONENT(flare2DComponent, "flare2DComponent", "Component") {
    c.field("sortingLayerName", &flare2DComponent::sortingLayerName);
    c.field("sortingLayerID", &flare2DComponent::sortingLayerID);
    c.field("order", &flare2DComponent::order);
}

// --- moonlight

void AnimatorLightController::start() {
    lightValue.clear();
    // An empty entry still pushes a 0, so that lightValue[i] stays the level of moonlight[i].
    for (const auto& l : moonlight) lightValue.push_back(l ? l->intensity : 0);
}

void AnimatorLightController::changeLightIntensity(float intensity) {
    for (const auto& l : moonlight) startRoutine(changeIntensity(intensity, l));
}

void AnimatorLightController::resetLight() {
    // Both sizes bound the loop, so a light added to the list after start has no recorded level
    // and is left alone.
    for (size_t i = 0; i < moonlight.size() && i < lightValue.size(); ++i)
        startRoutine(resetIntensity(moonlight[i], lightValue[i]));
}

eng::Routine AnimatorLightController::changeIntensity(float intensity, eng::Ref<eng::Light2D> l) {
    // The reference is tested again after each wait, because the light may be destroyed while the
    // routine is suspended. At a sixth of a unit per second, a fall from 1.0 to 0.4 takes 3.6
    // seconds.
    while (l && l->intensity > intensity) {
        l->intensity -= eng::Time::deltaTime() / 6;
        co_await eng::nextFrame();
    }
    // Removes the overshoot of the last step. It also lifts a light that began below the level,
    // for which the loop does not run.
    if (l) l->intensity = intensity;
}

eng::Routine AnimatorLightController::resetIntensity(eng::Ref<eng::Light2D> l, float intensity) {
    while (l && l->intensity < intensity) {
        l->intensity += eng::Time::deltaTime() / 6;
        co_await eng::nextFrame();
    }
    // The mirror of the fade: a light already brighter than its recorded level drops to it here
    // without a ramp.
    if (l) l->intensity = intensity;
}

// --- spinning lights

void AnimatorMalphasLight::startSpinning() {
    for (const auto& l : spotLights) {
        startRoutine(coroutineIntensity(l));
        // Only the spinning handles are kept: the rise ends by itself at `intensity`, while the
        // spin goes on for as long as its light exists and has to be stopped from outside.
        coroutinesSpinning.push_back(startRoutine(coroutineSpinning(l)));
    }
}

void AnimatorMalphasLight::StopSpinning() {
    for (const auto& l : spotLights) startRoutine(coroutineFadeintensity(l));
}

eng::Routine AnimatorMalphasLight::coroutineIntensity(eng::Ref<eng::Light2D> l) {
    // Rises one unit a second, so from 0 to the default 2 takes two seconds. A light that starts
    // brighter is set down to `intensity` at once.
    while (l && l->intensity < intensity) {
        l->intensity += eng::Time::deltaTime();
        co_await eng::nextFrame();
    }
    if (l) l->intensity = intensity;
}

eng::Routine AnimatorMalphasLight::coroutineSpinning(eng::Ref<eng::Light2D> l) {
    while (l) {
        // Scaling by the frame time keeps the turning speed independent of the frame rate.
        l->transform()->rotate({0, -30 * eng::Time::deltaTime(), 0});
        co_await eng::nextFrame();
    }
}

eng::Routine AnimatorMalphasLight::coroutineFadeintensity(eng::Ref<eng::Light2D> l) {
    while (l && l->intensity > 0) {
        l->intensity -= eng::Time::deltaTime();
        co_await eng::nextFrame();
    }
    if (!l) co_return;
    l->intensity = 0;
    // Comes last, since the object that carries the light goes with it.
    destroyLight(l.get());
}

void AnimatorMalphasLight::destroyLight(eng::Light2D* l) {
    // Lights that go dark later skip this block and only lose their own object. With lights at 1
    // and 2 fading together, the first is dark after one second; the other stops turning then and
    // fades for one second more.
    if (!isDestroying) {
        isDestroying = true;
        for (eng::RoutineHandle& h : coroutinesSpinning) stopRoutine(h);
        coroutinesSpinning.clear();
    }
    if (l) eng::destroy(l->gameObject());
}

// --- candle

void CanddleComponent::start() {
    canddleLight = gameObject()->getComponent<eng::Light2D>();
    newCycle = true;
    // The first peak is drawn here because the first physics step already compares against it.
    limitRand = eng::Random::range(limitBas, limitHaut);
    particles = gameObject()->getComponentInChildren<eng::ParticleSystem>();
    if (particles || renderHaloWithoutFlame) {
        const std::string path = "Assets/" + haloPath + ".prefab";
        if (auto prefab = GameManager::LoadCustomFile<eng::PrefabAsset>(kHaloBundle, path)) {
            if (eng::GameObject* h = eng::instantiate(*prefab, transform())) {
                halo = h;
                // The halo is a child of the candle, so the flame's local position is used;
                // without a flame it sits at the candle's origin.
                h->transform()->setLocalPosition(particles ? particles->transform()->localPosition() : eng::Vec3{});
            }
        } else {
            eng::logWarning("CanddleComponent on \"", gameObject()->path(), "\": no halo template \"", path,
                            "\" in \"", kHaloBundle, "\"");
        }
    }
    // Tested after the halo is made, so a candle without a light still gets its halo. It will not
    // flicker, as the physics step returns early.
    if (!canddleLight) {
        eng::logWarning("CanddleComponent on \"", gameObject()->path(), "\": no light on its object");
        return;
    }
    if (fadeIn) canddleLight->intensity = 0;
}

void CanddleComponent::fixedUpdate() {
    eng::Light2D* l = canddleLight.get();
    if (!l) return;
    // While fading in, the light gains one unit a second and both the rotation correction and the
    // flicker wait. The fade ends at limitHaut, so with limitBas no higher than that, the first
    // flicker step finds the peak reached and turns downward.
    if (fadeIn) {
        if (l->intensity < limitHaut)
            l->intensity += eng::Time::deltaTime();
        else
            fadeIn = false;
        return;
    }
    if (dontFollowParentRotation) {
        const eng::Vec3 own = transform()->localEulerAngles();
        // Cancels the roll of the direct parent only: a parent at 30 gives this object -30.
        // Ancestors further up are not counted.
        const float roll = transform()->parent() ? transform()->parent()->localEulerAngles().z : 0;
        transform()->setLocalEulerAngles({own.x, own.y, -roll});
    }
    if (newCycle) {
        // `pas` is added per physics step, not per second, so the length of that step sets the
        // flicker's speed. The peak can be passed by less than one `pas`: with 0.25 and a peak of
        // 1.1, a light at 1.0 goes to 1.25, and the next step only switches direction.
        if (l->intensity < limitRand) {
            l->intensity += pas;
        } else {
            if (particles) particles->startSpeed = ampliFlammeBas;
            newCycle = false;
        }
    } else {
        if (l->intensity > minIntens) {
            l->intensity -= pas;
        } else {
            if (particles) particles->startSpeed = ampliFlammeHaut;
            // A new peak is drawn at each trough, which makes successive flickers differ in height
            // and length.
            limitRand = eng::Random::range(limitBas, limitHaut);
            newCycle = true;
        }
    }
}

// --- electric lights

float ElectricLightComponent::drawLength(float base, int minTop, int maxTop) {
    // For a base of 10, tops of 50 and 100 give 5.1 to 19.9, and tops of 75 and 150 give 2.6 to
    // 24.9. A minTop of at most 100 keeps the result of a positive base above zero.
    percentMin = eng::Random::range(0, minTop);
    percentMax = eng::Random::range(0, maxTop);
    return base * (1 + float(percentMax - percentMin) / 100);
}

void ElectricLightComponent::setLights(bool on) {
    // A light without a recorded intensity is set to 0 even when switching on.
    for (size_t i = 0; i < lights.size(); ++i)
        if (eng::Light2D* l = lights[i].get()) l->intensity = on && i < normalIntensities.size() ? normalIntensities[i] : 0;
    noLight = !on;
}

void ElectricLightComponent::start() {
    lights.clear();
    for (eng::Light2D* l : gameObject()->getComponentsInChildren<eng::Light2D>()) lights.emplace_back(l);
    actualBlinkDuration = drawLength(blinkDuration, 50, 100);
    actualTimerBlink = drawLength(maxTimerBlink, 50, 100);
    timer = 0;
    timerBlink = 0;
    normalIntensities.clear();
    // Must follow the filling of `lights`, whose indexes it shares, and must read the levels
    // before any blink sets them to 0.
    for (const auto& l : lights) normalIntensities.push_back(l ? l->intensity : 0);
    ghost = eng::findWithTag("Player");
}

void ElectricLightComponent::update() {
    const float dt = eng::Time::deltaTime();
    timer += dt;
    if (!ghost) ghost = eng::findWithTag("Player");
    const eng::GameObject* g = ghost.get();
    // Without a ghost the distance equals the threshold, which counts as away and keeps the lights
    // lit. Depth is ignored.
    const float d = g ? eng::Vec2::distance(g->transform()->position().xy(), transform()->position().xy())
                      : distanceInteractGhost;
    if (d >= distanceInteractGhost) {
        // Relights a room the ghost left in mid-blink. The blinking time is reset and redrawn on
        // every frame spent away, so each approach gets its own length.
        if (noLight) setLights(true);
        timerBlink = 0;
        actualTimerBlink = drawLength(maxTimerBlink, 50, 100);
    } else if (timerBlink < actualTimerBlink) {
        timerBlink += dt;
        // `timer` also runs while the ghost is away, so after a long absence the first switch
        // comes on the first frame of the approach.
        if (timer > actualBlinkDuration) {
            actualBlinkDuration = drawLength(blinkDuration, 75, 150);
            timer = 0;
            // Passing noLight flips the state: dark lights go on, lit ones go off.
            setLights(noLight);
        }
    } else if (noLight) {
        setLights(true);
    }
}

// --- lightning

void LightningEffect::start() {
    NextLightning = float(eng::Random::range(2, 20));
    sprite = gameObject()->getComponent<eng::SpriteRenderer>();
}

void LightningEffect::update() {
    eng::SpriteRenderer* s = sprite.get();
    if (!s) return;
    // secondLight tells which flash is due. Returning after a flash leaves its full alpha for that
    // frame; the fade starts on the next.
    if (timerLight > NextLightning) {
        if (!secondLight) {
            s->color.a = alphaFirstFlash;
            NextLightning = eng::Random::range(0.05f, 0.1f);
            secondLight = true;
        } else {
            s->color.a = alphaSecondFlash;
            NextLightning = float(eng::Random::range(2, 20));
            secondLight = false;
        }
        timerLight = 0;
        return;
    }
    // The fade goes by frames but the gap by seconds. A flash of 0.3 needs about six frames, so at
    // a low frame rate the second flash can come before the first has faded.
    if (s->color.a > 0) s->color.a -= 0.05f;
    timerLight += eng::Time::deltaTime();
}

// --- shadow

void ShadowComponent::start() {
    if (const eng::GameObject* o = lightObject.get()) light = o->getComponent<eng::Light2D>();
    const eng::Vec3 s = transform()->localScale(), p = transform()->position();
    // Scale is recorded in local space and position in world space, matching how the physics step
    // writes them back. Each step builds on these values, so changes do not pile up.
    initScaleX = s.x;
    initScaleY = s.y;
    initPosX = p.x;
    initPosY = p.y;
}

void ShadowComponent::fixedUpdate() {
    const eng::Light2D* l = light.get();
    if (!l) return;
    const eng::Vec3 lp = l->transform()->position();
    const eng::Vec3 p = transform()->position();
    const float m = (p - lp).length();
    const float i = l->intensity;
    const eng::Vec3 scale = transform()->localScale();
    if (!(i > 0)) {
        // Reversible, because the next step with a lit light computes the scale from the recorded
        // one.
        transform()->setLocalScale({0, 0, scale.z});
        return;
    }
    // Both terms divide: a shadow on its light, or a divisor of 0, is left
    // as it stands rather than blown up.
    if (coefOmbre == 0 || m == 0) {
        if (!warned_)
            eng::logWarning("ShadowComponent on \"", gameObject()->path(), "\": ",
                            coefOmbre == 0 ? "coefOmbre is 0" : "the shadow stands on its light", "; it is not shaped");
        warned_ = true;
        return;
    }
    // With intensity 1.5, coefOmbre 3, altHorizontale 2, distance 2 and a starting width of 1, k
    // is 0.5, the width becomes 1 + 2 * 0.5 / 2 = 1.5 and the push is 1. Distance affects the size
    // but not the push.
    const float k = i / float(coefOmbre);
    transform()->setLocalScale(
        {initScaleX + float(altHorizontale) * k / m, initScaleY + float(altVerticale) * k / m, scale.z});
    const float push = float(altHorizontale) * k;
    // The side is judged from the shadow's current x, but the push is measured from its starting
    // x. Equal x values push it to the left.
    transform()->setPosition({lp.x < p.x ? initPosX + push : initPosX - push, initPosY, p.z});
}

// --- lens flare sorting

void flare2DComponent::start() {
    eng::Renderer* r = gameObject()->getComponent<eng::Renderer>();
    if (!r) {
        eng::logWarning("flare2DComponent on \"", gameObject()->path(), "\": no renderer on its object");
        return;
    }
    r->setSortingLayerName(sortingLayerName);
    r->setSortingLayerID(sortingLayerID);
    r->sortingOrder = order;
}
