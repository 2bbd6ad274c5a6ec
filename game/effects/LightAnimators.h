#pragma once
// Components that animate a room's lights, or sprites that stand for light
// and shadow: moonlight fades and a demon's spinning lights driven by
// animation events, a flickering candle with its halo, electric lights that
// blink while the ghost is near, lightning on a sprite, a shadow shaped by
// its light, and two one-time renderer set-ups.
#include <string>
#include <vector>

#include "engine/render/Light2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

// Fades every moonlight down to a level, and back to where it started.
class AnimatorLightController : public eng::Component {
public:
    std::vector<eng::Ref<eng::Light2D>> moonlight;
    std::vector<float> lightValue;

    void start() override;
    // Animation events. A level above a light's is taken at once; below,
    // the light falls a unit in six seconds to exactly the level.
    void changeLightIntensity(float intensity);
    void resetLight();

    eng::Routine changeIntensity(float intensity, eng::Ref<eng::Light2D> l);
    eng::Routine resetIntensity(eng::Ref<eng::Light2D> l, float intensity);
};

// Spot lights that rise and spin, then fade; the first to go dark stops
// the spinning of all of them, and each faded light's object goes.
class AnimatorMalphasLight : public eng::Component {
public:
    std::vector<eng::Ref<eng::Light2D>> spotLights;
    float intensity = 2;
    std::vector<eng::RoutineHandle> coroutinesSpinning;
    bool isDestroying = false;

    void startSpinning();
    void StopSpinning();

    eng::Routine coroutineIntensity(eng::Ref<eng::Light2D> l);
    eng::Routine coroutineSpinning(eng::Ref<eng::Light2D> l);
    eng::Routine coroutineFadeintensity(eng::Ref<eng::Light2D> l);
    void destroyLight(eng::Light2D* l);
};

// A candle's light flickering between random peaks and a trough, every
// physics step; its flame's speed follows, and a halo sits on the flame.
class CanddleComponent : public eng::Component {
public:
    float limitBas = 0;
    float limitHaut = 0;
    float pas = 0;
    float minIntens = 0;
    float ampliFlammeBas = 0;
    float ampliFlammeHaut = 0;
    bool dontFollowParentRotation = false;
    eng::Ref<eng::Light2D> canddleLight;
    bool newCycle = false;
    float limitRand = 0;
    eng::Ref<eng::ParticleSystem> particles;
    std::string haloPath = "Prefabs/graphic/nature/halo";
    bool renderHaloWithoutFlame = false;
    bool fadeIn = false;
    eng::Ref<eng::GameObject> halo;

    static constexpr const char* kHaloBundle = "common";

    void start() override;
    void fixedUpdate() override;
};

// Lights that blink for a while when the ghost comes near, then stay lit
// until it has gone away and come back.
class ElectricLightComponent : public eng::Component {
public:
    float blinkDuration = 0;
    float distanceInteractGhost = 0;
    bool noLight = false;
    std::vector<eng::Ref<eng::Light2D>> lights;
    float timer = 0;
    float actualBlinkDuration = 0;
    int percentMin = 0;
    int percentMax = 0;
    float timerBlink = 0;
    float maxTimerBlink = 0;
    float actualTimerBlink = 0;
    std::vector<float> normalIntensities;
    eng::Ref<eng::GameObject> ghost;

    void start() override;
    void update() override;

private:
    // base x (1 + (pMax - pMin) / 100), pMin in [0, minTop), pMax in [0, maxTop).
    float drawLength(float base, int minTop, int maxTop);
    void setLights(bool on);
};

// Double flashes on the sprite's alpha: a faint one, a short gap, a bright
// one, each fading by 0.05 a frame; 2 to 19 seconds between strikes.
class LightningEffect : public eng::Component {
public:
    float timerLight = 0;
    float NextLightning = 0;
    eng::Ref<eng::SpriteRenderer> sprite;
    float alphaFirstFlash = 0.3f;
    float alphaSecondFlash = 0.8f;
    bool secondLight = false;

    void start() override;
    void update() override;
};

// A shadow sprite pushed away from its light and grown as the light comes
// closer or brighter; shrunk to nothing while the light is dark.
class ShadowComponent : public eng::Component {
public:
    eng::Ref<eng::GameObject> lightObject;
    int altHorizontale = 1;
    int altVerticale = 1;
    int coefOmbre = 1;
    eng::Ref<eng::Light2D> light;
    float initScaleX = 0, initScaleY = 0;
    float initPosX = 0, initPosY = 0;

    void start() override;
    void fixedUpdate() override;

private:
    bool warned_ = false;
};

// Kept for the scenes that carry it: it asked a 3D renderer to cast and
// receive shadows, which our 2D renderers do not do (shadows are sprites,
// see ShadowComponent), so it changes nothing.
class BackgroundShadowComponent : public eng::Component {
public:
    void start() override {}
};

// Puts the renderer on its object on a sorting layer (by name, then by id:
// the id, set last, decides) and at an order.
class flare2DComponent : public eng::Component {
public:
    std::string sortingLayerName;
    int sortingLayerID = 0;
    int order = 0;

    void start() override;
};
