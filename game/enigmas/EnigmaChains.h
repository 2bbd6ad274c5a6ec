#pragma once
// Enigmas that follow other enigmas or events rather than an action of the
// player on their own object: a driven enigma that mirrors a fuse while the
// generator runs, lists of enigmas solved on the first solving of another
// (with or without a prerequisite each), an enigma solved by possessing an
// object, and the zone that puts the torches' fire out. They solve through
// EnigmaComponent::activTrigg or GameDataManager::UpdateEnigma and unsolve
// through GameDataManager::DeleteEnigma.
#include <string>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/scene/Component.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/EnigmaWatch.h"

// On the object of the enigma it drives. When the generator's enigma was
// solved as the room started, every frame the driven enigma follows the
// fuse both ways: solved with it, and unsolved (its collider back on, its id
// out of the saved list) when the fuse is unsolved again. A generator solved
// during the visit counts from the next visit.
class ActiveEnigmaFuse : public eng::Component {
public:
    eng::Ref<EnigmaComponent> triggerFuse;
    std::string enigmaGenerator;
    bool generatorOn = false;
    eng::Ref<EnigmaComponent> ours;

    void start() override;
    void update() override;

private:
    Velmor::GameDataLink gdm_;
};

// On an enigma's object: every frame from the solving of its enigma during
// this visit (its firstActivation), records every id of `enigmas`.
class activeEnigmasFirstTriggerComponent : public eng::Component {
public:
    std::vector<std::string> enigmas;
    Velmor::GameDataLink manager;
    eng::Ref<EnigmaComponent> enigma;

    void start() override;
    void update() override;

protected:
    // The saved game and the enigma to follow, or null (said once at start).
    GameDataManager* ready();
};

// As its base, but `enigmas[i]` is recorded only once `enigmasPrerec[i]` is
// solved, on whichever frame that happens while firstActivation holds.
class activeEnigmasFirstTriggerWithPrerecComponent : public activeEnigmasFirstTriggerComponent {
public:
    std::vector<std::string> enigmasPrerec;

    void start() override;
    void update() override;
};

// Possessing the object `objectToPossess` solves the enigma of the object
// `enigmaName`: the ghost first drops it (with its animation, once it
// carries it), then the enigma is asked to solve. With `dontUnpossess` it is
// asked every frame the object exists, carried or not.
class ActiveEnigmaWithPossessorComponent : public eng::Component {
public:
    std::string enigmaName;
    std::string objectToPossess;
    bool dontUnpossess = false;
    // A drop made by this component is pending.
    bool unpossess = false;

    void update() override;

private:
    bool warned_ = false;
};

// On a trigger zone: a torch whose collider object (named `torchsName`)
// passes through it loses its flames (the objects of its
// activeObjectComponent) and its enigma leaves the saved list, so that the
// torch stays out.
class DisableTorchsFire : public eng::Component {
public:
    std::string torchsName = "TorchCollider";

    void onTriggerEnter2D(eng::Collider2D* other) override;
};
