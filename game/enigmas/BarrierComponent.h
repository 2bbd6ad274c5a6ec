#pragma once
// A glowing magical border that blocks the ghost's paths until its enigma is
// solved. Invisible from afar, it fades in and pulses while the ghost is near;
// carrying a given object into it breaks it (solving its enigma and letting
// the ghost through); once its enigma is solved it fades away with its hum,
// or breaks through a glow animation, and is destroyed. A barrier whose
// enigma is solved when the room starts is destroyed at once.
//
// Opacity is the alpha of the sprite's colour; red, green and blue are never
// changed. Fades move it by the frame time per second of frame (a pulse by a
// third of that), testing the colour read before the last change (oldColor).
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/enigmas/EnigmaWatch.h"

class EnigmaComponent;
class PossessorComponent;

class BarrierComponent : public eng::Component {
public:
    // A pulse brightens or dims for this long.
    static constexpr float kBlinkPeriod = 2;
    // A pulse moves the opacity at a third of the fade rate.
    static constexpr float kBlinkSlowdown = 3;

    // The barrier shows itself while the ghost is nearer than this (in the plane).
    float distanceInteractGhost = 4;
    // Solving it removes the barrier.
    std::string enigmaName;
    // Solved when the right object is brought in.
    std::string enigmaToTrigger;
    // The carried object (by exact name) that breaks the barrier; empty: none.
    std::string objectToPossesToTriggEnigma;
    // Optional: plays the breaking ("wait", "play", "end").
    eng::Ref<eng::Animator> glow;
    // Installed on glow once the enigma is solved.
    std::shared_ptr<eng::AnimatorController> animatorController;
    eng::Color oldColor;
    // The barrier never reacts to the ghost's distance.
    bool disableBlink = false;
    // Fully shown and pulsing.
    bool isShow = false;
    float timerBlink = 0;
    // The pulse brightens (false: dims).
    bool blinkFadeIn = false;
    Velmor::GameDataLink gdm;
    // Faded out for good.
    bool borderEnd = false;
    eng::Ref<eng::GameObject> ghost;
    eng::Ref<EnigmaComponent> enigmaComponentToTrigger;
    eng::Ref<eng::SpriteRenderer> sprite;
    eng::Ref<PossessorComponent> ghostPossessor;
    eng::Ref<eng::Collider2D> collider2d;
    eng::Ref<eng::AudioSource> audios;

    // Fades the sprite to transparent.
    eng::Routine FadeOut();

    void start() override;
    void update() override;
    void onTriggerEnter2D(eng::Collider2D* other) override;

private:
    float opacity() const;
    // Records the colour in oldColor, then moves the opacity by `delta`.
    void changeOpacity(float delta);
    // The barrier stops blocking the ghost's paths.
    void open();
    void removal();
    void reactToGhost();
};
