/*
 * Plays a scene with a character made from a template, once an enigma is solved. start() looks for
 * the enigma and builds a two-row table. update() then passes through waiting, set-up and running,
 * with `go` and `isInitPosition` marking how far it is. The character is created at the end of the
 * wait, but his controller is set only on the first running frame; the rows follow until
 * endScene() gives the locks back.
 */
#include "game/cutscenes/CutSceneTower.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/Utils.h"
#include "game/cutscenes/ReboundCameraTravelling.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PossessorComponent.h"

namespace Velmor {

VELMOR_COMPONENT(CutSceneTower, "CutSceneTower", "CutSceneComponent") {
    c.field("enigmaPrereq", &CutSceneTower::enigmaPrereq);
    c.field("priestPrefab", &CutSceneTower::priestPrefab);
    c.field("CameraFinAnimPos", &CutSceneTower::CameraFinAnimPos);
}
VELMOR_COMPONENT(CutSceneSSTowerComponent, "CutSceneSSTowerComponent", "CutSceneTower") {}
VELMOR_COMPONENT(CutSceneTunnelComponent, "CutSceneTunnelComponent", "CutSceneTower") {}
VELMOR_COMPONENT(CutSceneEntreeMaison, "CutSceneEntreeMaison", "CutSceneTower") {}

std::vector<CutSceneObject> CutSceneTower::PriestTable(const std::string& first) {
    return {{first, std::nullopt, std::nullopt}, {"End", std::string("END"), std::nullopt}};
}

// The ghost and the room's enigmas exist only once the room is set up, so
// the creation step is the scene's first start.
void CutSceneTower::start() {
    if (GameSingleton* gs = GameSingleton::Instance()) manager = gs->GameDataManager();
    playedTest();
    // Stands for a table not yet begun: runScene() sees it on its first frame, does the late part
    // of the start and sets 0.
    indiceEtatCour = -1;
    eng::World* world = gameObject()->world();
    if (!isTrigger) {
        states = PriestTable(firstState());
        player = world->findWithTag("Player");
    }
    enigma.reset();
    // The search does not stop at a match, so with several the last one that has an
    // EnigmaComponent is kept.
    for (eng::GameObject* o : world->findGameObjectsWithTag("Enigma")) {
        const bool match =
            enigmaByContains() ? o->name().find(enigmaPrereq) != std::string::npos : o->name() == enigmaPrereq;
        if (match)
            if (auto* e = o->getComponent<EnigmaComponent>()) enigma = e;
    }
    // The save is asked only when the room has no such enigma object; otherwise its own `trigger`
    // decides.
    if (!enigma && enigmaFromSave() && manager) {
        const auto& solved = manager->Enigmas();
        if (std::find(solved.begin(), solved.end(), enigmaPrereq) != solved.end()) enigmaOk = true;
    }
}

void CutSceneTower::update() {
    if (isTrigger) return;
    if (!go) {
        // takeStart() is asked only once the condition holds, and a refusal means both are tried
        // again on the next frame.
        if (startCondition() && takeStart()) spawnCharacter();
        return;
    }
    if (!isInitPosition) {
        if (setUp()) isInitPosition = true;
        return;
    }
    runScene();
}

bool CutSceneTower::startCondition() {
    // Remembered once seen, so the scene can still start later if the ghost is not ready or a
    // message box is open at that moment.
    if (EnigmaComponent* e = enigma.get(); e && e->trigger) enigmaOk = true;
    // Just through a portal the ghost is held for a moment; a start then
    // would have the room hand its locked target back to the cursor.
    return enigmaOk && ghostReady() && !gameObject()->world()->anyWithTag("MessageBox");
}

// The tower's start takes its locks whether or not they are granted: the end
// gives back whatever was taken.
bool CutSceneTower::takeStart() { return true; }

void CutSceneTower::spawnCharacter() {
    go = true;
    // Without a template the scene is still marked as running, so this is tried once, and later
    // uses of `priest` test for null.
    eng::GameObject* p = priestPrefab ? eng::instantiate(*priestPrefab) : nullptr;
    priest = p;
    if (p) {
        if (auto* travel = p->getComponent<AnimatorTravellingComponent>())
            travel->cameraEndPosition = CameraFinAnimPos;
        else
            eng::logWarning("cut-scene \"", gameObject()->path(), "\": the character \"", p->name(),
                            "\" has no AnimatorTravellingComponent; the camera stays");
        anim = p->addComponent<eng::Animator>();
    } else {
        eng::logError("cut-scene \"", gameObject()->path(), "\": no character template (priestPrefab)");
    }
    // The ghost ends its way to where it was going, in a straight line, and
    // waits there.
    if (GhostieComponent* g = ghostie()) {
        g->Astar = false;
        g->isTargetLocked = true;
        g->distArret = 0;
    }
    Utils::enableDisableScrolling(true, sceneKey());
    messBox = gameObject()->getComponent<MessageBoxComponent>();
    if (!locksBeforeSpawn()) enableDisable(0);
    startBlackBar();
}

void CutSceneTower::runScene() {
    CheckUiIsOn();
    if (indiceEtatCour == -1) {
        // The control lock waits until the set-up is over. The path finding and the target lock
        // changed in spawnCharacter() are put back here too.
        Utils::enableDisablePlayerControl(true, sceneKey());
        if (eng::GameObject* ghost = player.get()) {
            if (auto* poss = ghost->getComponent<PossessorComponent>()) poss->unpossessDisabled = true;
            if (GhostieComponent* g = ghostie()) {
                g->Astar = true;
                g->isTargetLocked = false;
            }
        }
        eng::GameObject* p = priest.get();
        anim = p ? p->getComponent<eng::Animator>() : nullptr;
        // Until now the character's new animator had no controller from this scene. The return
        // leaves the first step of the rows to the next frame.
        if (eng::Animator* a = anim.get()) a->setController(animCutScene);
        indiceEtatCour = 0;
        return;
    }
    if (stepLoop()) endScene();
}

void CutSceneTower::endScene() {
    indiceMessCour = 0;
    isTrigger = true;
    recordPlayed();
    Utils::enableDisableScrolling(false, sceneKey());
    // A character that is kept stays in the room, but the camera's animator below is removed in
    // either case.
    if (!keepsCharacter())
        if (eng::GameObject* p = priest.get()) eng::destroy(p);
    // A glide the character's animation left on the camera goes with him.
    if (eng::Camera* cam = eng::Camera::main())
        if (auto* a = cam->gameObject()->getComponent<eng::Animator>()) eng::destroy(a);
    enableDisable(1);
    stopBlackBar();
    Utils::enableDisablePlayerControl(false, sceneKey());
    if (eng::GameObject* ghost = player.get())
        if (auto* poss = ghost->getComponent<PossessorComponent>()) poss->unpossessDisabled = false;
}

GhostieComponent* CutSceneTower::ghostie() const {
    eng::GameObject* ghost = player.get();
    return ghost ? ghost->getComponent<GhostieComponent>() : nullptr;
}

}  // namespace Velmor
