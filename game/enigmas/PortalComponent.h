#pragma once
// A room exit on an object tagged "Portal" with a box collider: a doorway at
// the side of the screen, a stair, a hole in a wall, a room marker of the map.
// The object's name is the portal's name: it gives the exit direction and
// names the arrival point in the next room.
//
// A tap on the portal (the cursor's object press) starts the crossing when
// the portal is unlocked, no box or action bar is open, no cut-scene runs and
// the carried object, if any, is allowed: the room's objects are locked, the
// ghost floats out in the portal's direction (or walks onto the portal and
// shrinks in place), and one second after the exit began the level singleton
// saves and loads `nextLevel` (GameSingleton::OnPortalClick). A press that was
// accepted but whose crossing cannot start gives the room back: the object
// lock is released and the portal is idle again.
//
// A portal can be locked until an enigma is solved (`isActive` false in the
// scene, `enigmaName`), and can refuse carried objects by name or altogether
// (`canIPassWithObject` false: its collider is off while the ghost carries
// something). Doors and walls open and close portals through
// `canIPassWithObject`, `isActive` and the box collider.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/enigmas/EnigmaWatch.h"

namespace eng {
class BoxCollider2D;
class SpriteRenderer;
}  // namespace eng
class GhostieComponent;
class PosessibleComponent;
class PossessorComponent;

class PortalComponent : public eng::Component {
public:
    // Directions of a crossing, as the ghost takes them (GhostieComponent::setDir).
    static constexpr int kStay = 0, kRight = 1, kLeft = 2, kTop = 3, kDown = 4, kInPlace = 5;
    // The ghost's exit target lies this far beyond the portal.
    static constexpr float kExitDistance = 5;
    // The walk onto a portal without direction: a step per frame, and the
    // distance at which it ends.
    static constexpr float kWalkStep = 0.15f, kWalkArrival = 0.2f;
    // Seconds between the start of the exit and the level change.
    static constexpr float kExitDelay = 1;
    // Volume of the ghost's passing-through voice.
    static constexpr float kPassingVolume = 0.025f;

    // The portal whose crossing has started; cleared on every level load.
    static inline eng::Ref<PortalComponent> currentlyActive;

    // The room to load.
    std::string nextLevel;
    // The ghost may cross while carrying an object.
    bool canIPassWithObject = true;
    // Carried objects of these names may not cross here.
    std::vector<std::string> excludeObjects;
    // When not empty, only carried objects of these names may cross.
    std::vector<std::string> limitToObjects;
    // Spoken when the carried object is not in limitToObjects.
    std::string incorrectItemMessageId = "toobig";
    // Spoken when the carried object is in excludeObjects; empty: refused silently.
    std::string excludedItemMessageId = "excluded";
    // The portal accepts taps (a locked portal has it false in the scene).
    bool isActive = true;
    // An accepted tap makes the ghost drop what it carries.
    bool unpossesObject = false;
    // Seconds since the exit started; negative while idle.
    float timerGhostOutScreen = -1;
    // Solving this enigma unlocks the portal; empty: none.
    std::string enigmaName;
    // Until the enigma is solved the portal may not be crossed with an object.
    bool enigmaBlockDoor = false;
    // The hover cursor of the unlocked portal.
    std::string cursorName;
    // Taps are refused while set (set by the scene only).
    bool isTooFar = false;
    // A crossing was accepted; later taps are ignored.
    bool firstClick = false;
    // Leaving moves backgroundToChange from the sorting layer "Background" to "Foreground".
    bool changeBackgroundLayer = false;
    std::vector<eng::Ref<eng::SpriteRenderer>> backgroundToChange;
    // The object tagged "Player", found when the portal starts.
    eng::Ref<eng::GameObject> player;
    Velmor::GameDataLink gameDataManager;
    // The exit has started.
    bool goNextLvl = false;
    // A room marker of the map screen: taps count whatever is open.
    bool mapPortal = false;
    eng::Ref<eng::BoxCollider2D> collider2d;
    eng::Ref<GhostieComponent> ghost;
    eng::Ref<PossessorComponent> possessor;
    // The object's message box (a MessageBoxSpeaker), when it has one.
    eng::Ref<eng::Component> messageBox;
    // Points the ghost aims at when it leaves through this portal carrying
    // an object; the nearest one counts. May be empty.
    std::vector<eng::Ref<eng::Transform>> targetTransitionTransforms;

    // The direction of a portal of that name: the first of "Left", "Right",
    // "Top", "Down" that the name contains (case-sensitive), else kStay for
    // a map portal and kInPlace for any other.
    static int directionOf(const std::string& name, bool mapPortal);
    // The unit vector of a direction (zero for kStay and kInPlace).
    static eng::Vec3 exitVector(int direction);

    // Unlocks the portal when enigmaName is solved in the saved game; false
    // (changing nothing) otherwise.
    bool IsEnigmaTriggered();
    // The enigma listener: unlocks on enigmaName and stops listening.
    void EnigmaUpdatedCallback(const std::string& e);
    // The start of an accepted crossing.
    void HandleTransitionStart();
    // Starts the exit timer, moves the backgrounds, plays the ghost's voice.
    void PrepareTransition(int dir);
    // Walks the ghost onto `target`, one step a frame, then prepares the
    // transition in `dir`.
    eng::Routine MoveThenPrepareTransition(eng::Vec3 target, int dir);
    void putBackgroundInForeground();

    void start() override;
    void update() override;
    void onDestroy() override;

protected:
    // A press on `pressed` (any object; only the portal's own counts).
    void OnObjectPointerDown(eng::GameObject* pressed);

private:
    // The key of the portal's locks.
    std::string lockKey() const;
    // The ghost's object, found again when the one kept has gone.
    eng::GameObject* ghostObject();
    // Says `id` through the portal's box, unless a box is shown already.
    void speak(const std::string& id);
    // An accepted press whose crossing cannot go on: the room is given back.
    void abortCrossing(const std::string& why);
    void stopListening();

    // The object this crossing asked the ghost to drop: it stays in this
    // room, dropped at once if its drop has not ended when the ghost leaves.
    eng::Ref<PosessibleComponent> dropped_;
    eng::EventToken enigmaToken_ = 0;
    // The saved game enigmaToken_ belongs to.
    GameDataManager* listenedTo_ = nullptr;
};

// A portal whose collider switches itself off when the pointer leaves it.
class PortalBackgroundComponent : public PortalComponent {
public:
    void start() override;
    void onDestroy() override;
};
