#pragma once
// A particle effect of the splash screen that glides out to `openPos` while a
// logo shows and back to where it started as the logo fades.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class ParticleSplashController : public eng::Component {
public:
    eng::Vec3 openPos;
    eng::Vec3 lastOpenPos;
    bool open = false;
    bool close = false;
    eng::Vec3 initPos;
    float timer = 0;

    void openParticle();
    void closeParticle();

    void onEnable() override;
    void update() override;

private:
    bool initialised_ = false;
};

class ParallaxComponent : public eng::Component {
public:
    float speed = 0;
    float altHorizontale = 0;
    float altVerticale = 0;

    // Moves the layer in its own axes by one scroll step.
    void move(float x, float y);
};
