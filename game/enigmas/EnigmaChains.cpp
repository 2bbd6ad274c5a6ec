/*
 * Passes solved states from one enigma to others, mostly by polling in update; the torch zone acts
 * on a trigger callback instead. Solving takes two routes: activTrigg on a component in the room,
 * which checks its prerequisites and its trigger flag, and UpdateEnigma, which is given a bare id.
 * The start methods gather the links that update reads, and a missing one makes the frame's step
 * return early. The two list components share ready() as their gate, so both need a saved game and
 * the followed enigma's firstActivation.
 */
#include "game/enigmas/EnigmaChains.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/enigmas/EnigmaReactors.h"
#include "game/player/PosessibleComponent.h"

VELMOR_COMPONENT(ActiveEnigmaFuse, "ActiveEnigmaFuse", "Component") {
    c.field("triggerFuse", &ActiveEnigmaFuse::triggerFuse);
    c.field("enigmaGenerator", &ActiveEnigmaFuse::enigmaGenerator);
}

VELMOR_COMPONENT(activeEnigmasFirstTriggerComponent, "activeEnigmasFirstTriggerComponent", "Component") {
    c.field("enigmas", &activeEnigmasFirstTriggerComponent::enigmas);
}

VELMOR_COMPONENT(activeEnigmasFirstTriggerWithPrerecComponent, "activeEnigmasFirstTriggerWithPrerecComponent",
                 "activeEnigmasFirstTriggerComponent") {
    c.field("enigmasPrerec", &activeEnigmasFirstTriggerWithPrerecComponent::enigmasPrerec);
}

VELMOR_COMPONENT(ActiveEnigmaWithPossessorComponent, "ActiveEnigmaWithPossessorComponent", "Component") {
    c.field("enigmaName", &ActiveEnigmaWithPossessorComponent::enigmaName);
    c.field("objectToPossess", &ActiveEnigmaWithPossessorComponent::objectToPossess);
    c.field("dontUnpossess", &ActiveEnigmaWithPossessorComponent::dontUnpossess);
}

VELMOR_COMPONENT(DisableTorchsFire, "DisableTorchsFire", "Component") {
    c.field("torchsName", &DisableTorchsFire::torchsName);
}

// --- the fuse

void ActiveEnigmaFuse::start() {
    gdm_.takeRunningGame();
    // Read once; update never asks again, so this value holds for the whole visit.
    generatorOn = gdm_.solved(enigmaGenerator);
    ours = gameObject()->getComponent<EnigmaComponent>();
    if (!ours) eng::logContentFault(*gameObject(), "ActiveEnigmaFuse: the object has no EnigmaComponent to drive");
    if (!triggerFuse) eng::logContentFault(*gameObject(), "ActiveEnigmaFuse.triggerFuse names no enigma");
}

void ActiveEnigmaFuse::update() {
    if (!generatorOn) return;
    EnigmaComponent* fuse = triggerFuse.get();
    EnigmaComponent* driven = ours.get();
    if (!fuse || !driven) return;
    if (fuse->trigger && !driven->trigger) {
        // May be refused while the driven enigma's own prerequisites are unmet; trigger then stays
        // false and the next frame asks again.
        driven->activTrigg();
    } else if (!fuse->trigger && driven->trigger) {
        // With trigger cleared, activTrigg no longer returns at its first test, so the enigma can
        // be solved again when the fuse is.
        driven->trigger = false;
        driven->firstActivation = false;
        driven->SetCollider2DEnabled(true);
        // The same id that activTrigg records. Left in the saved list, it would make awake mark
        // the enigma solved again on the next entry.
        if (GameDataManager* g = gdm_.get()) g->DeleteEnigma(driven->name());
    }
}

// --- lists solved on a first solving

void activeEnigmasFirstTriggerComponent::start() {
    enigma = gameObject()->getComponent<EnigmaComponent>();
    manager.takeLevelHelper();
    // Said once here: without them the per-frame step has nothing to do.
    if (!enigma)
        eng::logContentFault(*gameObject(), "activeEnigmasFirstTriggerComponent: the object has no EnigmaComponent");
    if (!manager)
        eng::logWarning("activeEnigmasFirstTriggerComponent on \"", gameObject()->path(),
                        "\": no running game on \"LevelHelper\"; its enigmas are not solved");
}

GameDataManager* activeEnigmasFirstTriggerComponent::ready() {
    EnigmaComponent* e = enigma.get();
    // An enigma restored from the saved list gets its trigger in awake but not firstActivation, so
    // entering a room with it already solved doesn't run the list.
    if (!e || !e->firstActivation) return nullptr;
    return manager.get();
}

void activeEnigmasFirstTriggerComponent::update() {
    GameDataManager* gdm = ready();
    if (!gdm) return;
    // Copied: a listener of the enigma event may change the list.
    const std::vector<std::string> ids = enigmas;
    for (const std::string& id : ids) gdm->UpdateEnigma(id);
}

void activeEnigmasFirstTriggerWithPrerecComponent::start() {
    // The base start fills the enigma and manager that ready() tests, so it has to run here too.
    activeEnigmasFirstTriggerComponent::start();
    if (enigmasPrerec.size() < enigmas.size())
        eng::logContentFault(*gameObject(), "activeEnigmasFirstTriggerWithPrerecComponent.enigmasPrerec has " +
                                                std::to_string(enigmasPrerec.size()) + " entries for " +
                                                std::to_string(enigmas.size()) +
                                                " enigmas; those without a prerequisite are never solved");
}

void activeEnigmasFirstTriggerWithPrerecComponent::update() {
    GameDataManager* gdm = ready();
    if (!gdm) return;
    const std::vector<std::string> ids = enigmas;
    // Both lists are copied before the loop so that index i keeps pairing the same two entries
    // whatever a listener changes.
    const std::vector<std::string> prerec = enigmasPrerec;
    // Stops at the shorter list: with three enigmas and two prerequisites, pairs 0 and 1 are
    // tested and the enigma at index 2 is passed over.
    for (size_t i = 0; i < ids.size() && i < prerec.size(); ++i)
        if (Velmor::isSolved(*gdm, prerec[i])) gdm->UpdateEnigma(ids[i]);
}

// --- solved by possessing

void ActiveEnigmaWithPossessorComponent::update() {
    eng::GameObject* go = objectToPossess.empty() ? nullptr : eng::find(objectToPossess);
    if (!go) return;
    auto* posessible = go->getComponent<PosessibleComponent>();
    // The drop spans several frames: this branch asks for it once, then keeps returning until
    // Possessor() is empty, and only then does the code below solve the enigma.
    if (posessible && posessible->Possessor() && !dontUnpossess) {
        // The drop is asked once the object is carried: during the possession
        // animation it would be refused, and the ghost would keep the object.
        if (!unpossess && !posessible->animPossess && !posessible->finAnimPossess) {
            posessible->RemovePossessor();
            unpossess = true;
        }
        return;
    }
    // Without dontUnpossess, only a drop asked for above gets past here; an object merely lying
    // free, or dropped by other means, solves nothing.
    if (!unpossess && !dontUnpossess) return;
    eng::GameObject* target = enigmaName.empty() ? nullptr : eng::find(enigmaName);
    auto* e = target ? target->getComponent<EnigmaComponent>() : nullptr;
    if (e)
        e->activTrigg();
    else if (!warned_) {
        eng::logWarning("ActiveEnigmaWithPossessorComponent on \"", gameObject()->path(), "\": the room has no enigma \"",
                        enigmaName, "\" to solve");
        // With dontUnpossess this point is reached every frame, so the flag limits the warning to
        // one.
        warned_ = true;
    }
    // Cleared even if activTrigg refused, for instance over an unmet prerequisite; the object must
    // then be possessed again for another try.
    unpossess = false;
}

// --- the torches

void DisableTorchsFire::onTriggerEnter2D(eng::Collider2D* other) {
    if (!other) return;
    eng::GameObject* go = other->gameObject();
    // Tested before the search so that other objects crossing the zone cause no warning.
    if (go->name() != torchsName) return;
    activeObjectComponent* torch = nullptr;
    // Climbs from the collider's own object towards the root and stops at the nearest
    // activeObjectComponent, so the collider may sit at any depth below the torch.
    for (eng::Transform* t = go->transform(); t && !torch; t = t->parent())
        torch = t->gameObject()->getComponent<activeObjectComponent>();
    if (!torch) {
        eng::logWarning("DisableTorchsFire: the torch \"", go->path(), "\" has no activeObjectComponent; its fire stays");
        return;
    }
    for (const auto& flame : torch->objectsToActivate)
        if (eng::GameObject* f = flame.get()) f->setActive(false);
    // Looked up at the moment of contact, as this component keeps no link to the saved game;
    // without a running game the flames are still switched off and no record changes.
    if (GameSingleton* gs = GameSingleton::Instance())
        if (GameDataManager* gdm = gs->GameDataManager()) gdm->DeleteEnigma(torch->enigmaName);
}
