#pragma once
// Small components around particle effects: the sorting of an effect's
// renderer, a child effect that copies its parent's size and rate, and an
// emitter switched on and off by scene and animation events.
#include <string>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

// Puts the particle renderer of its object on a sorting layer and order when
// first enabled; with DontDestroy the object also outlives scene loads.
class ParticleComponent : public eng::Component {
public:
    std::string sortingLayerName;
    int order = 0;
    bool DontDestroy = false;

    void onEnable() override;

private:
    bool done_ = false;
};

// The same sorting, without the staying.
class ParticleSystemComponent : public eng::Component {
public:
    std::string sortingLayerName;
    int order = 0;

    void onEnable() override;

private:
    bool done_ = false;
};

// A child effect (a feather's trail) that takes its parent's start size once
// and follows its emission rate.
class ParticleFeatherSonComponent : public eng::Component {
public:
    eng::Ref<eng::ParticleSystem> parent;
    eng::Ref<eng::ParticleSystem> me;

    void onEnable() override;
    void update() override;

private:
    bool done_ = false;
};

// Shows and hides the particles of `particles` on scene events.
class ParticlesButtonComponent : public eng::Component {
public:
    static constexpr float kEmission = 5;
    eng::Ref<eng::GameObject> particles;

    void revealParticles();
    void hideParticles();

private:
    void emitAt(float rate);
};
