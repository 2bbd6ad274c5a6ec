#pragma once
// The action of a place where a carried object belongs: a key in its lock,
// a statue on its pedestal. It is offered while the ghost carries an object
// whose name contains `objectNameRequired`; Action then steers the ghost
// straight to the place (letting go is refused, objects and portals are
// locked), turns the object to `correctOrientation` and, once the ghost is
// within 0.01 of the place and the object within 2 degrees of its rotation,
// sets it down there for good: it can no longer be possessed, and the
// place's enigma is solved.
//
// With `forceUnpossess` (the default) the ghost lets go with its release
// animation, and once that has ended the object is fixed at its place, the
// enigma solved, doit_event raised, idMessagePrecTriggOk said and the sound
// played. Without it the object is let go of at once and only the enigma is
// solved, at that moment.
//
// A room entered with the enigma solved finds the object of exactly that
// name and makes it unpossessable again.
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/enigmas/ActionComponent.h"

class GhostieComponent;
class PosessibleComponent;

class ActionPlacesObjectAtCorrectLocationComponent : public ActionComponent {
public:
    // How close the ghost and the object must come, in units and degrees.
    static constexpr float kDistance = 0.01f;
    static constexpr float kAngle = 2;

    std::string objectNameRequired;
    bool useSelfLocationAndOrientation = false;
    eng::Vec3 correctLocation;
    // Euler angles in degrees.
    eng::Vec3 correctOrientation;
    eng::Ref<eng::GameObject> player;
    // A placing is under way.
    bool PlaceAtCorrectPosition = false;
    float speed = 0.5f;
    eng::Quat angle;
    eng::Ref<eng::GameObject> objectPlayer;
    // Waiting for the release animation to end.
    bool waitUnpossDone = false;
    bool forceUnpossess = true;
    eng::Ref<GhostieComponent> ghost;
    int initCount = 0;
    bool isInitialized = false;

    // The angle in degrees between two rotations, whatever Euler angles
    // they were written with (-90 and 270 about z are the same).
    static float angleBetween(eng::Quat a, eng::Quat b);

    void doIt() override;
    eng::Routine Initialize();
    eng::Routine WaitThenTryFindObject();

    void awake() override;
    void start() override;
    void update() override;

private:
    std::string lockKey() const;
    PosessibleComponent* carried() const;
    void place(PosessibleComponent& o);
    // The object, let go of, fixed at its place for good.
    void finishRelease();
    // A placing whose object is no longer carried gives everything back.
    void abandon();
    void releaseLocks();
};
