/*
 * Plays a scene by animating the player's own object, to which it adds the components it needs.
 * update() moves through waiting for the enigma, freeing the ghost's hands, walking to
 * initPosition, setting the controller and stepping the rows. begin() and end() mirror each other:
 * what the first adds or locks, the second removes or releases, together with the control and
 * possession locks that update() takes in between.
 */
#include "game/cutscenes/CutSceneOutroComponent.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "game/core/GameSingleton.h"
#include "game/core/Utils.h"
#include "game/effects/RigManager.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

namespace Velmor {

VELMOR_COMPONENT(CutSceneOutroComponent, "CutSceneOutroComponent", "CutSceneComponent") {
    c.field("initPosition", &CutSceneOutroComponent::initPosition);
    c.field("enigmaPrereq", &CutSceneOutroComponent::enigmaPrereq);
    c.field("rigs", &CutSceneOutroComponent::rigs);
    c.field("goUnposses", &CutSceneOutroComponent::goUnposses);
}

std::vector<CutSceneObject> CutSceneOutroComponent::OutroTable() {
    const std::string p = "01_11_NEXUS_outro";
    auto says = [&](const char* state, const char* trigger, const char* n) {
        return CutSceneObject{state, std::string(trigger), std::vector<std::string>{p + n}};
    };
    // No bool and no text: the scene only waits for the animator to leave such a state.
    auto silent = [](const char* state) { return CutSceneObject{state, std::nullopt, std::nullopt}; };
    return {says("text1", "okText1", "1"), silent("outro1"), says("text2", "okText2", "2"), silent("outro2"),
            says("text3", "okText3", "3"), silent("sound"),  says("text4", "END", "4")};
}

void CutSceneOutroComponent::start() {
    if (GameSingleton* gs = GameSingleton::Instance()) manager = gs->GameDataManager();
    playedTest();
    indiceEtatCour = -1;
    portalToEnable.clear();
    eng::World* world = gameObject()->world();
    if (!isTrigger) {
        states = OutroTable();
        player = world->findWithTag("Player");
    }
    enigma.reset();
    // A part of the name is enough to match, and with several matches the last one found is kept.
    for (eng::GameObject* go : world->findGameObjectsWithTag("Enigma"))
        if (go->name().find(enigmaPrereq) != std::string::npos)
            if (auto* e = go->getComponent<EnigmaComponent>()) enigma = e;
    if (!isTrigger && !enigma)
        eng::logWarning("cut-scene \"", gameObject()->path(), "\": no enigma object named like \"", enigmaPrereq,
                        "\"; the outro cannot start");
}

void CutSceneOutroComponent::update() {
    if (isTrigger) return;
    eng::GameObject* ghost = player.get();
    if (!go) {
        EnigmaComponent* e = enigma.get();
        if (!e || !ghost) return;
        // Tried on each waiting frame, even with a bubble open, so the enigma may be solved some
        // time before the scene starts.
        e->activTrigg();
        if (!e->trigger || gameObject()->world()->anyWithTag("MessageBox")) return;
        auto* possessor = ghost->getComponent<PossessorComponent>();
        PosessibleComponent* carried = possessor ? possessor->Possessed() : nullptr;
        if (!carried) {
            begin();
        } else if (!goUnposses) {
            // Told once; the scene starts on the first frame the ghost is free.
            goUnposses = true;
            // Letting go may take several frames. goUnposses keeps the request from being
            // repeated, and begin() waits until Possessed() returns null.
            carried->RemovePossessor();
        }
        return;
    }
    if (!isInitPosition) {
        // At 0.04 from the target the ghost is in place, at 0.05 it is not yet. The depth
        // difference counts in this length too.
        if (ghost && (ghost->transform()->position() - initPosition).length() < kInPlace) isInitPosition = true;
        return;
    }
    CheckUiIsOn();
    // Runs once, on the first frame after the ghost is in place; the rows are stepped from the
    // following frame.
    if (indiceEtatCour == -1) {
        Utils::enableDisablePlayerControl(true, sceneKey());
        if (ghost) {
            if (auto* p = ghost->getComponent<PossessorComponent>()) p->unpossessDisabled = true;
            if (auto* g = ghost->getComponent<GhostieComponent>()) {
                g->Astar = true;
                g->isTargetLocked = false;
            }
            if (!anim) anim = ghost->getComponent<eng::Animator>();
        }
        if (eng::Animator* a = anim.get()) a->setController(animCutScene);
        indiceEtatCour = 0;
        return;
    }
    if (stepLoop()) end();
}

void CutSceneOutroComponent::begin() {
    go = true;
    eng::GameObject* ghost = player.get();
    // Two references to one animator: the base's anim drives the rows, addedAnimator_ marks what
    // end() must destroy.
    anim = addedAnimator_ = ghost->addComponent<eng::Animator>();
    auto* rigManager = ghost->addComponent<MultipleRigManager>();
    addedRigManager_ = rigManager;
    rigManager->Rigs = rigs;
    DisabledPlayer(initPosition);
    Utils::enableDisableScrolling(true, sceneKey());
    messBox = gameObject()->getComponent<MessageBoxComponent>();
    portalToEnable.clear();
    objectsToEnable.clear();
    enableDisable(0);
    startBlackBar();
}

void CutSceneOutroComponent::end() {
    indiceMessCour = 0;
    eng::GameObject* ghost = player.get();
    // Read before the animator and the rig manager are removed and written back after both, so
    // that the ghost stays where the animation left it.
    const eng::Vec3 at = ghost ? ghost->transform()->position() : eng::Vec3{};
    isTrigger = true;
    recordPlayed();
    Utils::enableDisableScrolling(false, sceneKey());
    if (eng::Animator* a = addedAnimator_.get()) eng::destroy(a);
    anim.reset();
    enableDisable(1);
    stopBlackBar();
    if (eng::Component* m = addedRigManager_.get()) eng::destroy(m);
    if (ghost) ghost->transform()->setPosition(at);
    // Control and the ability to let go come back last, once the ghost has its final position.
    Utils::enableDisablePlayerControl(false, sceneKey());
    if (ghost)
        if (auto* p = ghost->getComponent<PossessorComponent>()) p->unpossessDisabled = false;
}

}  // namespace Velmor
