/*
 * Moves the player's ghost a step per physics update towards a target, by default the cursor. A
 * step takes its direction from the room's path or straight from the target, and one smoothing
 * routine blends it with recent steps before it is applied to the ghost and any object following
 * it. A callback delivers paths and frees the next request. enMouv and lastMove tell travelling
 * from resting: at rest, the ghost coasts to a stop and then bobs until the target moves far
 * enough. Leaving a room reuses this with a locked target beyond the exit.
 */
#include "game/player/GhostieComponent.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/path/Seeker.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/LevelInfo.h"
#include "game/enigmas/PortalComponent.h"
#include "game/player/CursorScript.h"
#include "game/player/InputManager.h"
#include "game/player/PossessorComponent.h"

// The name "Dir" is bound to the setter setDir, not to the getter of the same name.
VELMOR_COMPONENT(GhostieComponent, "GhostieComponent", "Component") {
    c.field("dureeDeplacement", &GhostieComponent::dureeDeplacement);
    c.field("distArret", &GhostieComponent::distArret);
    c.field("Astar", &GhostieComponent::Astar);
    c.field("nextWaypointDistance", &GhostieComponent::nextWaypointDistance);
    c.field("disabled", &GhostieComponent::disabled);
    c.field("strongSoul", &GhostieComponent::strongSoul);
    c.field("vision", &GhostieComponent::vision);
    c.field("passer", &GhostieComponent::passer);
    c.field("disableWandering", &GhostieComponent::disableWandering);
    c.field("isTargetLocked", &GhostieComponent::isTargetLocked);
    c.field("blockTranslate", &GhostieComponent::blockTranslate);
    c.method("resetTarget", &GhostieComponent::resetTarget);
    c.method("resizeGhost", &GhostieComponent::resizeGhost);
    c.method("ForceMovementToTarget", &GhostieComponent::ForceMovementToTarget);
    c.method("LeaveScene", &GhostieComponent::LeaveScene);
    c.method("Dir", &GhostieComponent::setDir);
    c.method("disableSprite", &GhostieComponent::disableSprite);
    c.method("enableSprite", &GhostieComponent::enableSprite);
}

namespace {

// Positions closer than this (squared) are the same position.
bool same(eng::Vec3 a, eng::Vec3 b) { return (a - b).sqrLength() < 1e-10f; }

// Unit vectors, so that the caller's factors are distances; 0, 5 and unknown values give no
// direction.
eng::Vec3 exitDirection(int dir) {
    switch (dir) {
    case 1: return {1, 0, 0};
    case 2: return {-1, 0, 0};
    case 3: return {0, 1, 0};
    case 4: return {0, -1, 0};
    default: return {};
    }
}

}  // namespace

// --- lifetime

void GhostieComponent::awake() {
    distWandering = 0;
    valWandering = 0.0015f;
    eng::GameObject* controller = eng::find("_controller");
    if (LevelInfo* info = controller ? controller->getComponent<LevelInfo>() : nullptr) {
        const float echelle = info->echelleGhost;
        transform()->setLocalScale({echelle, echelle, echelle});
        // The trail is sized for a ghost of scale 1.
        if (auto* trail = gameObject()->getComponent<eng::ParticleSystem>()) {
            // The unscaled values are stored before the trail is changed, because resizeGhost
            // multiplies them again later.
            particleInitStartSize = trail->startSize;
            particleInitStartSpeed = trail->startSpeed;
            trail->startSize = particleInitStartSize * echelle;
            trail->startSpeed = particleInitStartSpeed * echelle;
        }
    } else {
        // Scaled by a missing room setting the ghost would vanish: it keeps
        // the template's size.
        eng::logWarning("GhostieComponent: no \"_controller\" with room settings; the ghost keeps its scale");
    }
    disableWandering = false;
    disabled = false;
}

void GhostieComponent::start() {
    distWandering = 0;
    seeker = gameObject()->getComponent<eng::Seeker>();
    if (!seeker) seeker = gameObject()->addComponent<eng::Seeker>();
    target = GetTarget();
    distArret = kCursorStopDistance;
    if (canIStartPath) requestPath(transform()->position(), target);
    currentWaypoint = 0;
    const eng::Vec3 cursor = GetTarget();
    lastMove = {cursor.x, cursor.y, defaultZposition};
    // Counts as moving from the outset; otherwise the first step would find the target equal to
    // lastMove and rest at once.
    enMouv = true;
    if (eng::GameObject* spriteObject = eng::findWithTag("PlayerSprite"))
        playerSprite = spriteObject->getComponentInChildren<eng::SpriteRenderer>(true);
    possessor = gameObject()->getComponent<PossessorComponent>();
    // Dividing by 10 instead of 40 makes each raw step four times as long on a gamepad.
    InputManager::OnInputChangeEvent.add(
        [this](InputManager::InputDevice d) {
            dureeDeplacement = d == InputManager::InputDevice::Gamepad ? kGamepadDivisor : kTouchDivisor;
        },
        this);
    if (CursorScript* c = CursorScript::Instance()) {
        // The cursor starts beside the ghost, towards the middle of the room.
        const eng::Vec3 g = transform()->position();
        const eng::Vec3 cp = c->transform()->position();
        // A ghost at x = 3 puts the cursor at 1, one at x = -3 puts it at -1. The cursor keeps its
        // own depth.
        c->transform()->setPosition({g.x > 0 ? g.x - kCursorStartOffset : g.x + kCursorStartOffset, g.y, cp.z});
    }
}

// The listener captures this object, so it must not stay subscribed once the ghost is gone.
void GhostieComponent::onDestroy() { InputManager::OnInputChangeEvent.removeOwner(this); }

// --- targets

eng::Vec3 GhostieComponent::GetTarget() const {
    // The result carries the cursor's depth; the movement code swaps in defaultZposition before it
    // measures distances.
    if (CursorScript* c = CursorScript::Instance()) return c->transform()->position();
    return transform()->position();
}

void GhostieComponent::resetTarget() {
    target = GetTarget();
    distArret = kCursorStopDistance;
}

// --- paths

void GhostieComponent::requestPath(eng::Vec3 from, eng::Vec3 to) {
    // Cleared before the call: should the answer arrive during it, the true set by OnPathComplete
    // has to be the last write.
    canIStartPath = false;
    // The ghost may be destroyed before the answer comes, so the callback goes through a Ref and
    // checks it.
    eng::Ref<GhostieComponent> self(this);
    seeker->startPath(from, to, [self](const eng::PathPtr& p) {
        if (GhostieComponent* g = self.get()) g->OnPathComplete(p);
    });
}

void GhostieComponent::OnPathComplete(const eng::PathPtr& p) {
    // Set before the error check, so that a failed request also allows the next one.
    canIStartPath = true;
    if (!p || p->error) return;
    path = p;
    // The index belonged to the previous path and means nothing in the new one.
    currentWaypoint = 0;
}

// --- the physics step

void GhostieComponent::fixedUpdate() {
    // This comes before the test of dir, so a disabled ghost does not leave the room either. The
    // target is not refreshed here, while lastMove follows the cursor and enMouv stays set, which
    // makes the first step after enabling a moving one.
    if (disabled) {
        if (canIStartPath) requestPath(transform()->position(), target);
        currentWaypoint = 0;
        const eng::Vec3 cursor = GetTarget();
        lastMove = {cursor.x, cursor.y, defaultZposition};
        enMouv = true;
        if (!disableWandering) wandering();
        return;
    }
    if (dir == 0) {
        movementStep();
    } else {
        transform()->setRotation(eng::Quat::identity());
        LeaveScene(dir);
    }
}

void GhostieComponent::movementStep() {
    if (!isTargetLocked) {
        // A locked target keeps the stop distance its owner chose; following the cursor resets it
        // every step.
        target = GetTarget();
        distArret = kCursorStopDistance;
    }
    const eng::Vec3 T{target.x, target.y, defaultZposition};
    const eng::Vec3 P = transform()->position();
    // At rest, the ghost ignores target changes up to distArret, measured from the target of its
    // last move and not from itself.
    if ((T - lastMove).length() <= distArret && !enMouv) {
        // directionTMF is the oldest remembered step. Once it has shrunk to nothing the coasting
        // is over, and all four are zeroed so that no remainder leaks into the next start.
        if (!same(directionTMF, {})) {
            // Drifts to a stop over the next steps.
            ComputeNewPosition({}, 0);
        } else {
            directionTMO = directionTMTw = directionTMTh = directionTMF = {};
            if (!disableWandering) wandering();
        }
        return;
    }
    enMouv = true;
    lastMove = T;
    const float d = (T - P).length();
    // Close enough: the next step finds an unchanged target with enMouv false and goes on to
    // coast. With a stop distance of 0 this test cannot succeed, so the ghost keeps closing in.
    if (d < distArret) {
        enMouv = false;
        return;
    }
    if (!Astar) {
        ComputeNewPosition((T - P).normalized(), d);
        return;
    }
    // The timer only gathers time in steps that get past the stop test, and a request still
    // unanswered blocks another one.
    if (timer > kPathInterval && d > distArret && canIStartPath) {
        timer = 0;
        if (!same(P, target)) requestPath(P, T);
    }
    if (!path) {
        // No path yet (the first request may have failed): keep the clock
        // running so that the next interval asks again.
        timer += eng::Time::deltaTime();
        return;
    }
    const auto& waypoints = path->waypoints;
    if (currentWaypoint < int(waypoints.size()) && path->nodes.size() >= 2) {
        // A fresh path starts where the ghost stood when it asked, which is
        // behind it by now: flying back there first would undo every other
        // step. Waypoints that already count as reached are passed over.
        while (currentWaypoint + 1 < int(waypoints.size()) &&
               (waypoints[size_t(currentWaypoint)] - P).length() < nextWaypointDistance)
            ++currentWaypoint;
        const eng::Vec3 wp = waypoints[size_t(currentWaypoint)];
        // The direction leads to the waypoint but the length comes from the distance to the final
        // target, so speed does not dip at each waypoint.
        ComputeNewPosition((wp - P).normalized(), d);
        // This may move the index past the last waypoint; the ghost then bobs until a new path
        // resets it.
        if ((transform()->position() - wp).length() < nextWaypointDistance) ++currentWaypoint;
    } else if (!disableWandering) {
        wandering();
    }
    timer += eng::Time::deltaTime();
}

// The remembered values are earlier averages, not raw steps. With a distance of 4 and a divisor of
// 40 the raw step is 0.1; from rest the ghost moves 0.02, then 0.024, then 0.0288, and approaches
// 0.1 if the input stays the same. A zero direction lets the motion fade the same way.
void GhostieComponent::ComputeNewPosition(eng::Vec3 direction, float distance) {
    const eng::Vec3 step = direction * (distance / dureeDeplacement);
    const eng::Vec3 average = (step + directionTMO + directionTMTw + directionTMTh + directionTMF) / 5;
    // Shifted from the oldest end; in the opposite order the newest average would overwrite all
    // four.
    directionTMF = directionTMTh;
    directionTMTh = directionTMTw;
    directionTMTw = directionTMO;
    directionTMO = average;
    ApplyNewPosition(transform()->position() + average);
}

eng::GameObject* GhostieComponent::followingObject() const {
    PossessorComponent* p = possessor.get();
    PosessibleComponent* carried = p ? p->Possessed() : nullptr;
    // While animPossess is set the carried object is left where it is.
    if (!carried || carried->animPossess || blockTranslate) return nullptr;
    return carried->gameObject();
}

void GhostieComponent::ApplyNewPosition(eng::Vec3 position) {
    transform()->setPosition(position);
    // The object is set to the ghost's exact position, depth included, so any offset between them
    // is lost on each step.
    if (eng::GameObject* carried = followingObject()) carried->transform()->setPosition(position);
}

void GhostieComponent::TranslateSelf(eng::Vec3 v) {
    ApplyNewPosition(transform()->position() + v);
}

// With a following object only that object bobs and the ghost stays still. At 0.0015 per step and
// an amplitude of 0.15 the ghost takes about 100 steps from the middle to the top. distWandering
// is shared by both cases: at 0.1 on the way up, picking up an object with amplitude 0.05 turns
// the motion downwards on the next step.
void GhostieComponent::wandering() {
    eng::GameObject* carried = followingObject();
    eng::Transform* mover = carried ? carried->transform() : transform();
    const float amplitude = carried ? WANDERING_WITH_OBJECT_VALUE : WANDERING_VALUE;
    if (wanderingUp) {
        distWandering += valWandering;
        mover->translate({0, valWandering, 0});
        if (distWandering > amplitude) wanderingUp = false;
    } else {
        mover->translate({0, -valWandering, 0});
        distWandering -= valWandering;
        if (distWandering < -amplitude) wanderingUp = true;
    }
}

// --- leaving the room

void GhostieComponent::LeaveScene(int direction) {
    // Shrinks by one percent per call, to about half size after 69 steps, and never reaches zero
    // by itself.
    if (direction == 5) {
        const eng::Vec3 s = transform()->localScale();
        transform()->setLocalScale({s.x * kLeaveShrink, s.y * kLeaveShrink, s.z});
        return;
    }
    // The lock must precede movementStep, which would otherwise replace the target with the
    // cursor.
    Astar = true;
    isTargetLocked = true;
    eng::Vec3 base = transform()->position();
    PossessorComponent* p = possessor.get();
    if (p && p->Possessed()) {
        // Carrying, the ghost aims at the portal's own way through.
        if (PortalComponent* portal = PortalComponent::currentlyActive.get()) {
            // The portal's own position serves when it has no usable transition point; otherwise
            // the point nearest to the ghost wins.
            base = portal->transform()->position();
            float best = std::numeric_limits<float>::infinity();
            for (const auto& ref : portal->targetTransitionTransforms) {
                eng::Transform* point = ref.get();
                if (!point) continue;
                const float d = (point->position() - transform()->position()).length();
                if (d < best) {
                    best = d;
                    base = point->position();
                }
            }
        }
    }
    const eng::Vec3 v = exitDirection(direction);
    // Without a portal the base is the ghost itself, so the target is recomputed ahead of it every
    // step and is never reached: from x = 2 in direction 1 it lies at 7.
    target = base + v * kLeaveDistance;
    movementStep();
    // A single waypoint already within reach gives movementStep nowhere to lead, so the ghost is
    // pushed 1/8 unit on, along with its carried object.
    const bool stuck = !path || (path->waypoints.size() == 1 &&
                                 (transform()->position() - path->waypoints[0]).length() < nextWaypointDistance);
    if (stuck) TranslateSelf(v * kLeavePush);
}

// --- the rest

void GhostieComponent::ForceMovementToTarget() {
    // Uses the same rest test as movementStep but ignores paths, and at rest it neither coasts nor
    // bobs.
    if (!isTargetLocked) {
        target = GetTarget();
        distArret = kCursorStopDistance;
    }
    const eng::Vec3 T{target.x, target.y, defaultZposition};
    const eng::Vec3 P = transform()->position();
    if ((T - lastMove).length() <= distArret && !enMouv) return;
    enMouv = true;
    lastMove = T;
    const float d = (T - P).length();
    if (d < distArret)
        enMouv = false;
    else
        ComputeNewPosition((T - P).normalized(), d);
}

// Scales from the stored sizes, not the current ones, so calls do not add up: 0.5 twice still
// gives half.
void GhostieComponent::resizeGhost(float e) {
    transform()->setLocalScale({e, e, e});
    if (auto* trail = gameObject()->getComponent<eng::ParticleSystem>()) {
        trail->startSize = particleInitStartSize * e;
        trail->startSpeed = particleInitStartSpeed * e;
    }
}

bool GhostieComponent::CheckIfObjectIsNear(eng::GameObject* go) const {
    if (!go) return false;
    const eng::Vec2 from = transform()->position().xy();
    const eng::Vec2 towards = go->transform()->position().xy() - from;
    // Whatever collider the ray meets counts; `go` only gives the direction.
    return bool(eng::Physics2D::raycast(from, towards, kNearRay));
}

void GhostieComponent::disableSprite() {
    // The renderer is looked up once in start; without one this does nothing.
    if (eng::SpriteRenderer* r = playerSprite.get()) r->setEnabled(false);
}

void GhostieComponent::enableSprite() {
    if (eng::SpriteRenderer* r = playerSprite.get()) r->setEnabled(true);
}
