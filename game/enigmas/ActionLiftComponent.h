#pragma once
// A lift between rooms. Each room it serves has its own lift object, with a
// sliding door and a cabin trigger (ColliderLiftComponent); all of them share
// one liftName, a level no scene has. Sending the lift away (Action while it
// is here) closes the door and saves the free objects standing in the cabin
// under liftName, where they are removed from the room; calling it (Action
// while it is away) brings every object saved under liftName into this
// room's cabin, at the same place relative to the cabin's reference point,
// and opens the door 3 s later. Objects the ghost carries never travel.
//
// The button takes the player-control, scrolling, portal and object locks
// under the lift's key until the door is fully open, or 5 s after it closed.
// A room loaded with enigmaDoorOpen solved starts with the lift open and the
// objects of its virtual level in it; one loaded with it unsolved closes the
// lift on its first frame (enigmaDoorClose solved, cabin trigger off).
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "game/core/GameDataManager.h"
#include "game/enigmas/ActionComponent.h"

class EnigmaComponent;
class GameSingleton;
class MouseComponent;

class ActionLiftComponent : public ActionComponent {
public:
    // The door rises this far above its closed height, at one unit a second.
    static constexpr float kDoorTravel = 1.2f;
    // Seconds from a call to the door starting to open.
    static constexpr float kArrivalTime = 3;
    // Seconds after the door closed until the button's locks are released.
    static constexpr float kReleaseAfterClose = 5;

    eng::Ref<eng::GameObject> liftDoor;
    // The cabin trigger; its child "bottom" holds the cabin floor's collider.
    eng::Ref<eng::GameObject> colliderLift;
    // Travelling objects are saved at their offset from this point.
    eng::Ref<eng::GameObject> ptRef;
    // The free objects in the cabin, kept by the cabin trigger.
    std::vector<eng::Ref<eng::GameObject>> objToLift;
    std::string liftName;
    std::string pathSoundInterrupt, pathSoundOpen, pathSoundClose, pathSoundComing, pathSoundGoing;
    eng::Ref<EnigmaComponent> enigmaDoorOpen;
    eng::Ref<EnigmaComponent> enigmaDoorClose;
    // The lift is called here (its door opening or open), not sent away.
    bool open = false;
    float initialYPos = 0;
    GameDataManager* gameData = nullptr;
    eng::Ref<GameSingleton> singleton;
    bool playSoundOpenClose = false;
    float timerComing = 0;
    bool playSoundComing = false;
    bool playSoundGoing = false;
    // The button's locks are still to be released.
    bool activateCollider = false;
    // The hover components of the objects just brought in, whose markers
    // show again once the door is open.
    std::vector<eng::Ref<MouseComponent>> mouseComponents;

    void doIt() override;
    // Sends the lift away without the button's sound and locks.
    void close();
    // Saves the objects in the cabin into the lift, leaving them in the room.
    void saveObject();
    // Brings the objects saved into the lift into this room's cabin.
    void SpawnObject();
    void PlaySoundLiftComing();
    void PlaySoundLiftOpen();
    void PlaySoundLiftClose();
    void PlaySoundLiftGoing();
    void PlaySoundLiftInterrupt();

    // The cabin trigger's word that `object`, which saveObject left in the
    // room, is carried or has left the cabin: it belongs to the room again,
    // in the saved game too, and no copy of it waits in the lift.
    void keepInRoom(eng::GameObject* object);
    // The saved offset of `object` from the cabin's reference point.
    eng::Vec3 offsetFromRef(const eng::GameObject& object) const;
    std::string lockKey() const;

    void start() override;
    void update() override;

private:
    float doorY() const;
    void setDoorY(float y);
    void setColliderEnabled(eng::GameObject* go, bool on);
    eng::GameObject* bottom() const;
    void releaseLocks();
    void playNamed(const std::string& name);
    void arrive();
    void leave();

    // The objects saveObject wrote into the lift that are still in the room.
    std::vector<eng::Ref<eng::GameObject>> savedButHere_;
};
