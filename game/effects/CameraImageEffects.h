#pragma once
// The camera's image effects as rooms set them up: the standard aberration
// and grain effects added to the camera from a configured template, their
// strengths ramped up and down by animation events, and a blur of the
// picture through a mask.
#include <string>

#include "engine/render/ImageEffect.h"
#include "engine/render/StandardEffects.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

// The description of the system the game runs on; on the oldest systems
// the standard effects are left out. Tests may set it.
std::string& systemDescriptionForEffects();

// On the camera's object: when created, adds an aberration effect
// configured as the one on `prefabComponent`.
class ActiveChromaticAberation : public eng::Component {
public:
    eng::Ref<eng::GameObject> prefabComponent;
    void awake() override;
};

// On the camera's object: when first enabled, adds a grain effect
// configured as the one on `prefabComponent`.
class ActiveNoiseAndGrain : public eng::Component {
public:
    eng::Ref<eng::GameObject> prefabComponent;
    void start() override;
};

// Animation events that ramp the aberrations (axial aberration and blur
// distance, up to 5) and the grain (up to 0.4), and back to 0.
class AnimatorChromaticEffect : public eng::Component {
public:
    eng::Ref<eng::AberrationEffect> vignette;
    eng::Ref<eng::GrainEffect> noise;

    void startAberation();
    void stopAberation();

private:
    eng::Routine StartAberationAxial();
    eng::Routine StartAberationBlur();
    eng::Routine StartNoise();
    eng::Routine StopAberationAxial();
    eng::Routine StopAberationBlur();
    eng::Routine StopNoise();
};

// Blurs a quarter-size copy of the camera's picture (a four-tap
// down-sampling, then `iterations` four-tap passes whose reach breathes with
// a noise over time) and shows it through `mask`: blurred where the mask is
// white, sharp where it is black.
class BlurMask : public eng::ImageEffect {
public:
    int iterations = 3;
    float blurSpread = 0.6f;
    // Names of the passes' programs; without the blur's, the effect turns
    // itself off when enabled.
    std::string blurShader;
    std::string lerpShader;
    std::shared_ptr<eng::Texture> mask;
    // This frame's pictures (valid while the frame's passes run).
    eng::ImageTarget unblur;
    eng::ImageTarget blur;

    void start() override;
    void renderImage(eng::ImageBlitter& blitter) override;

    // The passes, as the frame runs them.
    void FourTapCone(eng::ImageBlitter& blitter, eng::ImageTarget source, eng::ImageTarget dest, int iteration);
    void DownSample4x(eng::ImageBlitter& blitter, eng::ImageTarget source, eng::ImageTarget dest);

private:
    bool warnedMask_ = false;
};
