#pragma once
// Components that animate the scenery itself: fades of a picture and of a
// demon's fog, the layered ferryman that fades in, turns and pulses, a glow
// that breathes by its scale, clouds whose picture scrolls, and a fog that
// stops and clears once its enigma is solved.
//
// Our renderers have no separate materials: the colour of a sprite renderer
// stands for its material's colour, and its texture offset for the offset
// of the material's main texture.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

// Fades a picture in to opaque, by the frame time, from an animation or
// scene event; the picture is clear from the start and again once this goes.
class ColorFadeAnimator : public eng::Component {
public:
    eng::Ref<eng::SpriteRenderer> ColorToFade;

    // Raises the alpha by the frame time each frame, then sets exactly 1.
    eng::Routine FadeIn();
    void start() override;
    void onDestroy() override;
};

// Blends its sprite from clear to opaque white over one second, then
// switches itself off.
class FadeInSprite : public eng::Component {
public:
    eng::Ref<eng::SpriteRenderer> sprite;
    float timer = 0;

    void start() override;
    void update() override;
};

// The ferryman, five stacked pictures: all fade in together (z1 only to
// half), then z3 pulses between white and dim for ever; z0 to z2 turn by a
// fixed angle each frame throughout.
class FerrymanAnimation : public eng::Component {
public:
    eng::Ref<eng::SpriteRenderer> z0, z1, z2, z3, z4;
    float rotationSpeedZ0 = 0, rotationSpeedZ1 = 0, rotationSpeedZ2 = 0;
    eng::Color transparent{1, 1, 1, 0};
    eng::Color transparentZ3{1, 1, 1, 0.75f};
    bool BlinkZ3 = true;
    bool init = false;
    float timer = 0;

    void start() override;
    void update() override;
};

// The demon's fog: its pictures thicken by 0.2 alpha a second up to the
// level an animation event gives.
class FogMalphasBehaviour : public eng::Component {
public:
    eng::Ref<eng::GameObject> fog;
    std::vector<eng::Ref<eng::SpriteRenderer>> sprites;
    float limitAlpha = 0;

    void setAlphaFog(float limit) { limitAlpha = limit; }
    void start() override;
    void update() override;
};

// A glow that breathes: its scale drifts to a random size around the one it
// started with, one deformation every `timeDeform` seconds.
class GlowScaleEffect : public eng::Component {
public:
    float RandRange = 0;
    float timeDeform = 0;
    eng::Vec3 scale;
    eng::Vec3 originScale;
    eng::Vec3 ScaleDeform;
    float timer = 0;

    void start() override;
    void update() override;
};

namespace Velmor {

// Clouds whose picture scrolls. The offset is one for every cloud of the
// game, and every enabled cloud moves it on each frame: n clouds move it n
// times as fast, and all show the same offset.
class CloudMoveComponent : public eng::Component {
public:
    int materialIndex = 0;
    static inline eng::Vec2 uvAnimationRate{-0.01f, 0};
    static inline std::string textureName = "_MainTex";
    static inline eng::Vec2 uvOffset{0, 0};
    eng::Ref<eng::SpriteRenderer> r;

    void start() override;
    void lateUpdate() override;

private:
    bool warned_ = false;
};

// A fog of particles that stops emitting once its enigma is solved, its
// live particles running out faster, while a foreground fog picture fades
// away; in a room entered with the enigma solved, both are gone at once.
class stopEmissionWhenEnigmaOk : public eng::Component {
public:
    eng::Ref<eng::ParticleSystem> system;
    std::string enigma;
    eng::Ref<eng::SpriteRenderer> fogForeground;
    bool fade = false;

    void start() override;
    void update() override;

private:
    bool solved() const;
};

}  // namespace Velmor
