/*
 * Animates the object the ghost is carrying rather than the ghost. Once the enigma is solved and
 * the object is fully in hand, startScene() detaches the object and gives it an animator;
 * setUpStep() then turns it to initRotation while the ghost goes to initPosition. The rows follow,
 * and endScene() tilts the object to rest, brings the ghost to it, releases the locks and triggers
 * the next enigma.
 */
#include "game/cutscenes/CutSceneSawComponent.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/Utils.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

namespace Velmor {

VELMOR_COMPONENT(CutSceneSawComponent, "CutSceneSawComponent", "CutSceneComponent") {
    c.field("initPosition", &CutSceneSawComponent::initPosition);
    c.field("initRotation", &CutSceneSawComponent::initRotation);
    c.field("enigmaPrereq", &CutSceneSawComponent::enigmaPrereq);
    c.field("enigmaToTrigg", &CutSceneSawComponent::enigmaToTrigg);
    c.field("speed", &CutSceneSawComponent::speed);
}

namespace {

// Signed difference in degrees, wrapped into -180 to 180. For 350 and 10 the plain difference is
// 340, which becomes -20; fmod keeps the sign, hence the second correction for the opposite case.
float shorterWay(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

}  // namespace

// The second row has no text: reaching it just ends the scene.
std::vector<CutSceneObject> CutSceneSawComponent::SawTable() {
    return {{"saw", std::nullopt, std::nullopt}, {"End", std::string("END"), std::nullopt}};
}

// Combines the three Euler differences as a length: (0, 0, 350) against (0, 0, 10) gives 20, not
// 340.
float CutSceneSawComponent::angleBetween(eng::Vec3 a, eng::Vec3 b) {
    const float x = shorterWay(a.x, b.x), y = shorterWay(a.y, b.y), z = shorterWay(a.z, b.z);
    return std::sqrt(x * x + y * y + z * z);
}

void CutSceneSawComponent::start() {
    if (GameSingleton* gs = GameSingleton::Instance()) manager = gs->GameDataManager();
    playedTest();
    indiceEtatCour = -1;
    eng::World* world = gameObject()->world();
    if (!isTrigger) {
        states = SawTable();
        player = world->findWithTag("Player");
    }
    enigma.reset();
    for (eng::GameObject* o : world->findGameObjectsWithTag("Enigma"))
        if (o->name() == enigmaPrereq)
            if (auto* e = o->getComponent<EnigmaComponent>()) enigma = e;
}

void CutSceneSawComponent::update() {
    if (isTrigger) return;
    if (!go) {
        if (startCondition()) startScene();
        return;
    }
    if (!isInitPosition) {
        setUpStep();
        return;
    }
    CheckUiIsOn();
    if (indiceEtatCour == -1) {
        Utils::enableDisablePlayerControl(true, sceneKey());
        if (eng::GameObject* ghost = player.get())
            if (auto* poss = ghost->getComponent<PossessorComponent>()) poss->unpossessDisabled = true;
        if (GhostieComponent* g = ghostie()) {
            g->Astar = true;
            g->isTargetLocked = false;
        }
        if (eng::Animator* a = anim.get()) a->setController(animCutScene);
        indiceEtatCour = 0;
        return;
    }
    if (stepLoop()) endScene();
}

// Only reads the enigma's trigger and never tries to solve it, so something else must have done so
// first.
bool CutSceneSawComponent::startCondition() const {
    const EnigmaComponent* e = enigma.get();
    if (!e || !e->trigger || !ghostReady() || gameObject()->world()->anyWithTag("MessageBox")) return false;
    const eng::GameObject* ghost = player.get();
    const auto* poss = ghost ? ghost->getComponent<PossessorComponent>() : nullptr;
    const PosessibleComponent* carried = poss ? poss->Possessed() : nullptr;
    // An object still being taken is not carried yet: the take holds the
    // ghost until it ends, and it would never end under the scene's locks.
    return carried && !carried->animPossess && !carried->finAnimPossess && !carried->animUnPossess &&
           !carried->finAnimUnPossess;
}

// Relies on startCondition() having passed in the same frame: the player, its possessor and the
// carried object are used here without a null check.
void CutSceneSawComponent::startScene() {
    go = true;
    eng::GameObject* carried = player->getComponent<PossessorComponent>()->Possessed()->gameObject();
    anim = carried->addComponent<eng::Animator>();
    // Once detached, the object no longer follows its former parent while setUpStep() turns it.
    carried->transform()->setParent(nullptr, true);
    DisabledPlayer(initPosition);
    Utils::enableDisableScrolling(true, sceneKey());
    // Set before the walk, so that the object cannot be let go on the way.
    if (auto* poss = player->getComponent<PossessorComponent>()) poss->unpossessDisabled = true;
    messBox = gameObject()->getComponent<MessageBoxComponent>();
    enableDisable(0);
    angle = eng::Quat::euler(initRotation);
    saw = carried;
    startBlackBar();
}

// Called each frame until both distances are small enough. A missing ghost or object counts as
// distance 0 and does not hold the scene up. The angle is measured before this frame's turn, so
// the end of the turn is noticed one frame later.
void CutSceneSawComponent::setUpStep() {
    eng::GameObject* object = saw.get();
    eng::GameObject* ghost = player.get();
    const float d1 = ghost ? (ghost->transform()->position() - initPosition).length() : 0.0f;
    float d2 = 0;
    if (object) {
        eng::Transform* t = object->transform();
        d2 = angleBetween(initRotation, t->eulerAngles());
        // Below this tolerance the turning stops, so kTurned must not be smaller than
        // kTurnTolerance, or an angle between the two would keep the scene waiting.
        if (d2 >= kTurnTolerance) {
            if (auto* body = object->getComponent<eng::Rigidbody2D>()) body->setFixedAngle(true);
            // Slow just after the game starts, whole from 200 seconds on.
            const float k = std::min(1.0f, eng::Time::realtimeSinceStartup() * speed);
            // Each frame covers the share k of what is left: with k at 0.25, 40 degrees become 30,
            // then 22.5.
            t->setRotation(eng::Quat::slerp(t->rotation(), angle, k));
        }
    }
    if (d1 < kInPlace && d2 < kTurned) isInitPosition = true;
}

void CutSceneSawComponent::endScene() {
    indiceMessCour = 0;
    eng::GameObject* object = saw.get();
    // Taken before the animator goes, as the spot where the ghost is placed below.
    const eng::Vec3 at = object ? object->transform()->position() : eng::Vec3{};
    isTrigger = true;
    recordPlayed();
    if (eng::Animator* a = anim.get()) {
        // Without a controller the removed animator writes nothing more.
        a->setController(nullptr);
        eng::destroy(a);
    }
    anim.reset();
    if (object) object->transform()->setRotation(eng::Quat::euler(0, 0, kRestingTilt));
    enableDisable(1);
    stopBlackBar();
    // The ghost keeps its own depth in front of the scenery.
    if (eng::GameObject* ghost = player.get(); ghost && object)
        ghost->transform()->setPosition({at.x, at.y, ghost->transform()->position().z});
    Utils::enableDisableScrolling(false, sceneKey());
    Utils::enableDisablePlayerControl(false, sceneKey());
    // Triggered only after the scene is recorded and both locks are released.
    if (EnigmaComponent* e = enigmaToTrigg.get()) e->activTrigg();
    if (eng::GameObject* ghost = player.get())
        if (auto* poss = ghost->getComponent<PossessorComponent>()) poss->unpossessDisabled = false;
}

GhostieComponent* CutSceneSawComponent::ghostie() const {
    eng::GameObject* ghost = player.get();
    return ghost ? ghost->getComponent<GhostieComponent>() : nullptr;
}

}  // namespace Velmor
