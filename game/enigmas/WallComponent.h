#pragma once
// Walls: solid objects (rubble, a bookcase, a picture hiding a hole) that go
// once their enigma is solved, in the room or in the saved game. Opening puts
// the wall on layer 0, scans the path grid again and may open a portal behind
// it; then the wall object is destroyed, unless it is its own portal (the
// portal has the wall's name), which stays as a passage. A wall waits while a
// mini-game is open, so that one opened by a mini-game goes once it closes.
//
// Without a running game (no "LevelHelper") a wall follows the enigma object
// of the room alone: there is no saved list to read.
//
// WallComponentPicture: a wall whose collider comes on only a moment after
// the room starts.
#include <string>

#include "engine/physics/Collider2D.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/enigmas/EnigmaWatch.h"

class WallComponent : public eng::Component {
public:
    // The delay of WallComponentPicture's collider.
    static constexpr float kPictureColliderDelay = 0.1f;

    // Solving it removes the wall.
    std::string enigmaName;
    // The portal opened by the wall (with PortalComponent and a 2D
    // collider); may be empty; may be the wall itself.
    eng::Ref<eng::GameObject> portal;
    // Opening also lets carried objects through the portal.
    bool enabledObjectsToPass = false;
    // Opened by the enigma object of the room, the portal is left as it is.
    bool dontEnabledPortal = false;
    // "LevelHelper".
    eng::Ref<eng::GameObject> helper;
    // The enigma object, when it is in the room.
    eng::Ref<eng::GameObject> enigma;
    Velmor::GameDataLink manager;
    eng::Ref<eng::Collider2D> collider2d;

    void start() override;
    void update() override;

private:
    // Removes the wall; `switchPortal`: the portal's collider and isActive go on.
    void openWall(bool switchPortal);
};

class WallComponentPicture : public WallComponent {
public:
    void start() override;
    eng::Routine waitThenActivateCollider();
};
