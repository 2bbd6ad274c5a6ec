/*
 * Fixes a carried object at a set position and rotation, using the ghost to bring it there. The
 * action only sends the ghost off and takes locks; update then turns the object and, once both
 * rotation and distance are close enough, calls place. From there the object is either let go at
 * once or, with forceUnpossess, released over several frames and completed by finishRelease.
 * Losing the object on the way leads to abandon. Nothing works until the delayed set-up has found
 * the player.
 */
#include "game/enigmas/ActionPlacesObjectAtCorrectLocationComponent.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/Utils.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/interface/MessageBoxSpeaker.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

VELMOR_COMPONENT(ActionPlacesObjectAtCorrectLocationComponent, "ActionPlacesObjectAtCorrectLocationComponent",
                 "ActionComponent") {
    c.field("objectNameRequired", &ActionPlacesObjectAtCorrectLocationComponent::objectNameRequired);
    c.field("useSelfLocationAndOrientation", &ActionPlacesObjectAtCorrectLocationComponent::useSelfLocationAndOrientation);
    c.field("correctLocation", &ActionPlacesObjectAtCorrectLocationComponent::correctLocation);
    c.field("correctOrientation", &ActionPlacesObjectAtCorrectLocationComponent::correctOrientation);
    c.field("speed", &ActionPlacesObjectAtCorrectLocationComponent::speed);
    c.field("forceUnpossess", &ActionPlacesObjectAtCorrectLocationComponent::forceUnpossess);
}

namespace {

constexpr float kRad2Deg = 57.29577951308232f;

// The possessable object's description box, when it has one.
void stopEnablingPossession(eng::GameObject& object) {
    if (auto* box = object.getComponent<MessageBoxComponent>()) box->isLookingToObjEnablePossession = false;
}

}  // namespace

// The dot product of two unit quaternions is the cosine of half the angle between them; for a
// quarter turn it is 0.7071, whose arc cosine is 45 degrees, doubled to 90. The absolute value
// makes q and -q, which are the same rotation, compare equal. The cap at 1 keeps rounding from
// giving acos a value outside its range.
float ActionPlacesObjectAtCorrectLocationComponent::angleBetween(eng::Quat a, eng::Quat b) {
    a = a.normalized();
    b = b.normalized();
    const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2 * std::acos(std::min(dot, 1.0f)) * kRad2Deg;
}

// Uses the component's own id, so two such actions on one object would hold separate locks.
std::string ActionPlacesObjectAtCorrectLocationComponent::lockKey() const { return std::to_string(instanceId()); }

void ActionPlacesObjectAtCorrectLocationComponent::awake() { startRoutine(Initialize(), "Initialize"); }

// The base's start has nothing this action needs.
void ActionPlacesObjectAtCorrectLocationComponent::start() {}

// Looks for the player after 0.3 s and tries again while it is missing. The counter allows two
// restarts, so there are three tries in about 0.9 s; after that isInitialized stays false and
// update does nothing more than log.
eng::Routine ActionPlacesObjectAtCorrectLocationComponent::Initialize() {
    co_await eng::wait(0.3f);
    player = eng::findWithTag("Player");
    // An enigma already solved at set-up means the object was placed earlier, so it only has to be
    // made impossible to possess again.
    if (auto* enigma = gameObject()->getComponent<EnigmaComponent>(); enigma && enigma->trigger)
        startRoutine(WaitThenTryFindObject(), "WaitThenTryFindObject");
    if (eng::GameObject* p = player.get()) {
        possessor = p->getComponent<PossessorComponent>();
        ghost = p->getComponent<GhostieComponent>();
        isInitialized = true;
        co_return;
    }
    eng::logWarning("ActionPlacesObjectAtCorrectLocationComponent::player is NULL...re-initializing...");
    ++initCount;
    if (initCount <= 2) startRoutine(Initialize(), "Initialize");
}

eng::Routine ActionPlacesObjectAtCorrectLocationComponent::WaitThenTryFindObject() {
    co_await eng::nextFrame();
    eng::GameObject* object = eng::find(objectNameRequired);
    if (!object) co_return;
    if (auto* p = object->getComponent<PosessibleComponent>()) eng::destroy(p);
    stopEnablingPossession(*object);
}

PosessibleComponent* ActionPlacesObjectAtCorrectLocationComponent::carried() const {
    const PossessorComponent* p = possessor.get();
    return p ? p->Possessed() : nullptr;
}

// Starts the placing without moving the object. The ghost is locked onto the target and may not
// let go of the object, and place or abandon must later lift these holds.
void ActionPlacesObjectAtCorrectLocationComponent::doIt() {
    PlaceAtCorrectPosition = true;
    // The object's own pose is read at each use, so a target that has moved since the last one is
    // followed.
    if (useSelfLocationAndOrientation) {
        correctLocation = transform()->position();
        correctOrientation = transform()->rotation().eulerAngles();
    }
    angle = eng::Quat::euler(correctOrientation);
    if (PossessorComponent* p = possessor.get()) p->unpossessDisabled = true;
    if (GhostieComponent* g = ghost.get()) {
        g->setTarget(correctLocation);
        g->isTargetLocked = true;
        g->distArret = 0;
        g->disableWandering = true;
        g->Astar = false;
    }
    Utils::enableDisableObject(0, lockKey());
    Utils::enableDisablePortal(0, lockKey());
}

void ActionPlacesObjectAtCorrectLocationComponent::update() {
    if (!isInitialized) {
        // Every frame of the set-up's wait: a trace, not a fault.
        eng::logDebug("ActionPlacesObjectAtCorrectLocationComponent:isInitialized = false");
        return;
    }
    PosessibleComponent* o = carried();
    // The required name may be any part of the carried object's name: "vase" accepts "vase_2". The
    // action is greyed again as soon as nothing suitable is carried.
    actionDisabled = !(o && o->name().find(objectNameRequired) != std::string::npos);

    if (PlaceAtCorrectPosition) {
        if (!o) {
            abandon();
        } else {
            eng::Transform* ot = o->transform();
            // Turned first, then tested: the carried object's own tilt acts
            // between two frames and must not undo a turn that has reached
            // the rotation. The angle is the one between the rotations, so
            // that Euler angles written differently (-90 and 270) agree.
            if (angleBetween(ot->rotation(), angle) >= kAngle) {
                // The body's angle is fixed so that physics does not turn the object while it is
                // being rotated here.
                if (eng::Rigidbody2D* b = o->Body()) b->setFixedAngle(true);
                const float k = std::clamp(eng::Time::time() * speed, 0.0f, 1.0f);
                ot->setRotation(eng::Quat::slerp(ot->rotation(), angle, k));
            }
            // The distance is measured from the ghost, which is what travels to the target; the
            // object's own position is used only without a ghost. Depth is ignored.
            const eng::Vec3 g = ghost ? ghost->transform()->position() : ot->position();
            const float dist = std::hypot(g.x - correctLocation.x, g.y - correctLocation.y);
            if (angleBetween(ot->rotation(), angle) < kAngle && dist < kDistance) place(*o);
        }
    }

    // Runs after the placing step, so a release begun by place in this frame is already checked
    // here. It ends when the object is gone, or when its possession component is gone or has both
    // animation flags clear.
    if (waitUnpossDone) {
        PosessibleComponent* p = objectPlayer ? objectPlayer->getComponent<PosessibleComponent>() : nullptr;
        if (!objectPlayer) {
            waitUnpossDone = false;
        } else if (!p || (!p->animUnPossess && !p->finAnimUnPossess)) {
            finishRelease();
        }
    }
}

// Sets the exact pose, since the test in update accepts a small remainder, and gives the ghost its
// freedom back. With forceUnpossess the enigma is left for finishRelease to solve; otherwise it is
// solved here.
void ActionPlacesObjectAtCorrectLocationComponent::place(PosessibleComponent& o) {
    objectPlayer = o.gameObject();
    eng::Transform* ot = o.transform();
    ot->setPosition(correctLocation);
    ot->setRotation(angle);
    if (GhostieComponent* g = ghost.get()) {
        g->resetTarget();
        g->Astar = true;
        g->isTargetLocked = false;
    }
    PlaceAtCorrectPosition = false;
    if (forceUnpossess) {
        o.RemovePossessor(true);
        waitUnpossDone = true;
    } else {
        // Let go of at once: a carried object follows the ghost about.
        o.directUnpossess();
        // The pose is set a second time so that nothing done to it while letting go remains.
        ot->setPosition(correctLocation);
        ot->setRotation(angle);
        if (eng::Rigidbody2D* b = o.Body()) b->setKinematic(true);
        if (auto* enigma = gameObject()->getComponent<EnigmaComponent>()) enigma->activTrigg();
    }
    if (PossessorComponent* p = possessor.get()) p->unpossessDisabled = false;
    // The VelmorComponent is given the same final state, not possessible and kinematic, whichever
    // way the object was released.
    if (auto* vc = objectPlayer->getComponent<VelmorComponent>()) {
        vc->setIsPossessible(false);
        vc->isKinematic = true;
    }
    releaseLocks();
}

void ActionPlacesObjectAtCorrectLocationComponent::finishRelease() {
    eng::GameObject* object = objectPlayer.get();
    auto* p = object->getComponent<PosessibleComponent>();
    // The body is fetched before the possession component is destroyed, because it is reached
    // through that component and is still needed at the end.
    eng::Rigidbody2D* body = p ? p->Body() : object->getComponent<eng::Rigidbody2D>();
    if (body) body->setKinematic(true);
    // The pose is set again because frames have passed since place, during which the release could
    // have moved the object.
    object->transform()->setPosition(correctLocation);
    object->transform()->setRotation(angle);
    if (p) eng::destroy(p);
    stopEnablingPossession(*object);
    waitUnpossDone = false;
    if (GhostieComponent* g = ghost.get()) g->disableWandering = false;
    // The enigma, event, message and sound come only now, when the object is fixed in place, not
    // when the action is chosen.
    if (auto* enigma = gameObject()->getComponent<EnigmaComponent>()) enigma->activTrigg();
    doit_event.invoke();
    if (!idMessagePrecTriggOk.empty())
        if (MessageBoxSpeaker* box = messageBoxOf(gameObject())) speak(box, "", idMessagePrecTriggOk);
    playSound();
    // Simulation is switched off last, after the body has been made kinematic and the pose is
    // final.
    if (body) body->setSimulated(false);
}

// Lifts the holds that doIt put on the ghost and the possessor, along with the locks. The enigma
// is not touched, so the placing can be started again later.
void ActionPlacesObjectAtCorrectLocationComponent::abandon() {
    eng::logWarning("ActionPlacesObjectAtCorrectLocationComponent on \"", gameObject()->path(),
                    "\": the ghost no longer carries the object; the placing stops");
    PlaceAtCorrectPosition = false;
    if (GhostieComponent* g = ghost.get()) {
        g->resetTarget();
        g->Astar = true;
        g->isTargetLocked = false;
        g->disableWandering = false;
    }
    if (PossessorComponent* p = possessor.get()) p->unpossessDisabled = false;
    releaseLocks();
}

// Both locks were taken in doIt under this same key; each way out of the placing, finished or
// given up, has to come through here.
void ActionPlacesObjectAtCorrectLocationComponent::releaseLocks() {
    Utils::enableDisableObject(1, lockKey());
    Utils::enableDisablePortal(1, lockKey());
}
