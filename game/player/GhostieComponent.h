#pragma once
// The player's ghost, on the object tagged "Player" (named "ghostie") that
// every room makes from the ghost template. It floats after a target: the
// cursor, or a point another part locked. It moves in the physics step, on
// the paths of the room's grid path finder (the object "AStar") or in a
// straight line, and every step is averaged with the four before it so that
// it eases in and out. With nothing to do it bobs. Leaving a room it flies off
// in the portal's direction.
//
// Other parts steer it through its public fields and operations: portals,
// cut-scenes, possession, the player-control lock, the action bar and the
// input box.
//
// At most one path request is out at a time, and requests are at least
// kPathInterval apart. A request that fails leaves the last path in force and
// is tried again after the same interval, also when no path ever came.
#include <memory>

#include "engine/core/Math.h"
#include "engine/path/Path.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class Seeker;
class SpriteRenderer;
}  // namespace eng
class PossessorComponent;

class GhostieComponent : public eng::Component {
public:
    // The enigmas whose solution grants each power.
    static constexpr const char* ENIGMA_NAME_VISION = "01_09_remise_E01-S-";
    static constexpr const char* ENIGMA_NAME_STRONGSOUL = "02_17_CAVERNE-VEGETALE_E01-S-";
    static constexpr const char* ENIGMA_NAME_PASSER = "03_17_CAVE_MAISON_E02-S-";

    // Bobbing amplitude of the ghost alone and of a carried object.
    static inline float WANDERING_VALUE = 0.15f;
    static inline float WANDERING_WITH_OBJECT_VALUE = 0.05f;

    // Smallest time between two path requests, in seconds.
    static constexpr float kPathInterval = 0.025f;
    // The stop distance whenever the cursor is the target.
    static constexpr float kCursorStopDistance = 0.2f;
    // The smoothing divisor after a change of device.
    static constexpr float kGamepadDivisor = 10, kTouchDivisor = 40;
    // How far beyond itself (or the portal's point) the target of a ghost
    // leaving the room lies, and how far it is pushed a step where the path
    // finder cannot lead it further.
    static constexpr float kLeaveDistance = 5, kLeavePush = 1.0f / 8;
    // Shrink per physics step when leaving in place (direction 5).
    static constexpr float kLeaveShrink = 0.99f;
    // How far the cursor is put from the ghost, towards the room's middle, at start.
    static constexpr float kCursorStartOffset = 2;
    // Length of the ray of CheckIfObjectIsNear.
    static constexpr float kNearRay = 1.2f;

    // Each raw step covers 1/dureeDeplacement of the remaining distance.
    float dureeDeplacement = kTouchDivisor;
    // The stop distance; possession and cut-scenes set 0 to reach a locked
    // target exactly.
    float distArret = kCursorStopDistance;
    // Follow the grid path finder's paths; false: a straight line.
    bool Astar = true;
    // A waypoint counts as reached within this distance.
    float nextWaypointDistance = 3;
    // The ghost does not move after its target (it keeps a path ready).
    bool disabled = false;
    bool strongSoul = false;
    bool vision = false;
    bool passer = false;
    // No bobbing.
    bool disableWandering = false;
    // The target stays where it was set instead of following the cursor.
    bool isTargetLocked = false;
    // The carried object does not follow the ghost.
    bool blockTranslate = false;

    eng::Vec3 Target() const { return target; }
    // Callers that set it also set isTargetLocked.
    void setTarget(eng::Vec3 t) { target = t; }
    // Starts leaving the room: 1 +x, 2 -x, 3 +y, 4 -y, 5 shrink in place; 0 stays.
    void setDir(int d) { dir = d; }
    int Dir() const { return dir; }
    // The target point of the last movement step.
    eng::Vec3 LastMove() const { return lastMove; }
    void setLastMove(eng::Vec3 v) { lastMove = v; }
    // The cursor's world position (the ghost's own without a cursor).
    eng::Vec3 GetTarget() const;
    // The cursor becomes the target again, with the cursor's stop distance.
    void resetTarget();
    // Also sizes the ghost's particle trail from its size at scale 1.
    void resizeGhost(float echelle);
    // The trail's start speed and size at scale 1, kept when the room scales the ghost.
    float particleInitStartSpeed = 0;
    float particleInitStartSize = 0;
    // Moves the ghost, and the carried object with it once its possession
    // animation has ended (unless blockTranslate).
    void TranslateSelf(eng::Vec3 v);
    void TranslateSelf(float tx, float ty, float tz) { TranslateSelf(eng::Vec3{tx, ty, tz}); }
    // One straight smoothed step towards the target, even while disabled.
    void ForceMovementToTarget();
    // One physics step of leaving the room in `direction`.
    void LeaveScene(int direction);
    // A 2D ray from the ghost towards `go`, kNearRay long, hits a collider.
    bool CheckIfObjectIsNear(eng::GameObject* go) const;
    void disableSprite();
    void enableSprite();
    // The path finder's answer to the last request.
    void OnPathComplete(const eng::PathPtr& p);

    // The last path received without error (null before the first).
    const eng::PathPtr& currentPath() const { return path; }
    int CurrentWaypoint() const { return currentWaypoint; }
    bool CanIStartPath() const { return canIStartPath; }

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void onDestroy() override;

private:
    void requestPath(eng::Vec3 from, eng::Vec3 to);
    void movementStep();
    // One smoothed step: the raw step averaged with the four before it.
    void ComputeNewPosition(eng::Vec3 direction, float distance);
    void ApplyNewPosition(eng::Vec3 position);
    void wandering();
    // The carried object that follows the ghost now, or null.
    eng::GameObject* followingObject() const;

    float defaultZposition = -4;
    eng::Ref<eng::Seeker> seeker;
    eng::PathPtr path;
    int currentWaypoint = 0;
    eng::Vec3 lastMove;
    float distWandering = 0;
    bool wanderingUp = true;
    float valWandering = 0.0025f;
    bool enMouv = false;
    eng::Vec3 target;
    bool canIStartPath = true;
    eng::Vec3 directionTMO, directionTMTw, directionTMTh, directionTMF;
    int dir = 0;
    float timer = 0;
    eng::Ref<eng::SpriteRenderer> playerSprite;
    eng::Ref<PossessorComponent> possessor;
};
