#pragma once
// The caller-keyed locks on four things many parts want to switch off for a
// while: the player's control of the ghost, camera scrolling, passing through
// portals and interaction with scene objects.
//
// Each lock keeps the keys of its holders (any text, at most once each): the
// first holder applies the lock and the last release lifts it, so nested
// users do not undo each other. While the portal or the object lock holds
// colliders, further takes are refused. Every player-control call, taken,
// refused or released, also sets the cursor's interface-only mode. There is
// one set of locks for the whole run; a level change empties it.
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace eng {
class BoxCollider2D;
class Collider2D;
}  // namespace eng

class Utils {
public:
    static inline std::vector<std::string> callersScroll;
    static inline std::vector<std::string> callersPlayer;
    static inline std::vector<std::string> callersPortal;
    static inline std::vector<std::string> callersObject;
    // Portal colliders the portal lock turned off, turned on again at its lift.
    static inline std::vector<eng::Ref<eng::BoxCollider2D>> portalToEnable;
    // Colliders of the objects the object lock made inert.
    static inline std::vector<eng::Ref<eng::Collider2D>> objectsToEnable;

    // `disable` true takes, false releases. True when the holders changed.
    static bool enableDisablePlayerControl(bool disable, const std::string& caller);
    static void enableDisableScrolling(bool disable, const std::string& caller);
    // `mode` 0 takes, 1 releases, anything else does nothing (false).
    static bool enableDisablePortal(int mode, const std::string& caller);
    static bool enableDisableObject(int mode, const std::string& caller);

    // Forgets every holder and remembered collider without undoing anything:
    // the objects of the scene being left go away with it.
    static void resetCaller();
    // Clears the level singleton's scrolling flag; the holders stay.
    static void resetScroll();
    // The cursor's interface-only mode, which the player lock sets, goes with
    // the locks at a level change.
    static void resetCursor();
};
