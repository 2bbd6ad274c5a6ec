#pragma once
// The text scenes whose lines are set in the room rather than in code: the
// ghost plays a short controller (first state "Text") while `texts` are
// shown one after the other, then everything is given back and the scene is
// recorded as played (unless `dontSave`, which makes it play on every visit).
//
// CutSceneStatic starts while the ghost's sprite stays in its zone; it takes
// only the control, object and portal locks: no bands, no scroll lock, and
// the ghost is not sent anywhere.
//
// CutSceneNexusObjects starts by itself once no banded scene runs, the scene
// it `dependsOn` is in the played list (that exact name) and its
// `requireEnigma` is solved; after a dependency it holds the ghost for a
// second first, so that the two scenes do not run into each other.
//
// CutSceneObjectSon starts, with the bands, when the ghost takes hold of the
// object named `objectSonName`; at its end it switches on that object's
// TeleportPlayerWhenPosses. It is always recorded.
//
// CutSceneEasterEgg plays on the scene object's own animator (first state
// "EasterEgg", then "End"), holds the scrolling too, and switches its object
// off at the end.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/cutscenes/CutSceneComponent.h"

class PosessibleComponent;

namespace Velmor {

class CutSceneStatic : public CutSceneComponent {
public:
    // --- set in the scene (animCutScene is the base's)
    std::vector<std::string> texts;
    std::string musicToPlay;
    std::string EnigmaDisableCutscene;
    std::string enableEngima;
    bool fixMessageBoxPosition = false;
    eng::Vec3 messageBoxPosition;

    // The one-row table: state "Text", moving on at "END", the lines `texts`.
    static std::vector<CutSceneObject> TextTable(const std::vector<std::string>& lines);

    // The creation step (the ghost exists only once the room is set up).
    void start() override;
    void update() override;
    void onTriggerStay2D(eng::Collider2D* other) override;
    // Starts the scene: takes the control lock, then the ghost's animator
    // plays `animCutScene`. Also callable from bindings and animations.
    virtual void Trigger();

protected:
    // The played test, then the enigma that disables the scene.
    void creationTest();
    // A played scene's zone is switched off.
    void switchOffZone();
    // The rows, one frame; true at the end.
    bool textStep();
    // The end's shared pieces.
    void playEndMusic();
    void recordOldEnigma();
    GameDataManager* saved();
    // True when the saved game holds `enigma` as solved.
    bool solved(const std::string& enigma);
    eng::Animator* ghostAnimator(bool addIfNone);
    void destroyGhostAnimator();

private:
    void end();
};

class CutSceneNexusObjects : public CutSceneStatic {
public:
    // --- set in the scene
    eng::Ref<CutSceneNexusObjects> dependsOn;
    std::string requireEnigma;
    // --- run time
    bool aboutToTrigger = false;

    // The delay after the scene it depends on, with the ghost held.
    static constexpr float kDelay = 1;

    bool IsTrigger() const { return isTrigger; }
    bool CanBeTriggered();

    void start() override;
    void update() override;
    // Entering the zone starts nothing; staying in it does, as for every text scene.
    void onTriggerEnter2D(eng::Collider2D*) override {}

private:
    eng::Routine delayedStart();
};

class CutSceneObjectSon : public CutSceneStatic {
public:
    // The component switched on at the end, on the object possessed.
    static constexpr const char* kTeleport = "TeleportPlayerWhenPosses";

    // --- set in the scene
    std::string objectSonName;
    // --- run time: the object whose possession started the scene
    eng::Ref<PosessibleComponent> objectSonPossessible;

    void start() override;
    void update() override;

private:
    void end();
    void begin(PosessibleComponent* object);
};

class CutSceneEasterEgg : public CutSceneStatic {
public:
    static std::vector<CutSceneObject> EasterEggTable();

    void start() override;
    void update() override;
    void Trigger() override;

private:
    void end();
};

}  // namespace Velmor
