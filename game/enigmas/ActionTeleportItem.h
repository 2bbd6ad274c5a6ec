#pragma once
// An item store (a cupboard, a chest, a hollow stump): Action puts the object
// the ghost carries in, or, with nothing carried, takes out the first object
// stored. A store is a level no scene has, named TeleportName: a stored
// object lives only as its saved record, whose current level is that name,
// so it comes out of any store of the same name, in any room, in the order
// the objects went in. Putting in, the ghost goes to the store, the object
// turns on its side and is let go into it; taking out, the object appears at
// spawnLocation, turned and raised, and the ghost comes for it and carries it.
//
// A store takes only objects named in objectsToTeleport, and only of the
// kind already in it (the first record's template). Its Action is greyed
// while the ghost carries what it does not take, or carries nothing and the
// store is empty. While an object passes, the objects and portals of the
// room are locked under the store's key.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "game/core/GameDataManager.h"
#include "game/enigmas/ActionComponent.h"

class GameSingleton;
class PosessibleComponent;

class ActionTeleportItem : public ActionComponent {
public:
    // The store's name: the level of the records of what it holds.
    std::string TeleportName;
    // World position where a taken object appears.
    eng::Vec3 spawnLocation;
    // Said when the carried object cannot go in.
    std::string idMessageFull;
    // The exact names of the objects the store takes.
    std::vector<std::string> objectsToTeleport;
    // An object was let go into the store and is removed once the ghost carries nothing.
    bool unpossesLaunch = false;
    eng::Ref<eng::GameObject> player;
    eng::Ref<GameSingleton> singleton;
    GameDataManager* gameData = nullptr;
    // The object going in.
    eng::Ref<eng::GameObject> obj;

    void doIt() override;
    // The put-in and take-out of the walking store, without doIt's checks.
    void PutObjectIn();
    void GetObject();
    eng::Routine PutGetObjectInRoutine(bool putIn);
    // Makes the first stored object at spawnLocation and writes its record
    // for this room at once; null when the store is empty or its template
    // cannot be made.
    eng::GameObject* GetObjectOut();

    // The stored records, first out first.
    std::vector<GameDataManager::ObjectRef> Contents() const;
    // The object the ghost carries, or null.
    PosessibleComponent* Carried() const;
    // The key of the store's locks.
    std::string lockKey() const;

    void start() override;
    void update() override;

protected:
    // What doIt does once it knows the way: the walking store's routines here.
    virtual void putIn();
    virtual void takeOut();
    // Steers the ghost straight to `p` and waits until it is within 0.05
    // of it, in the plane or in space. Ends at once without a ghost.
    eng::Routine walkTo(eng::Vec3 p, bool planar);
    // Hands the ghost back to the cursor and releases the store's locks.
    void giveControlBack();
    void lockRoom();
    // Writes the object's record, for the level its VelmorComponent names
    // (the store's, or this room when empty), into the saved game.
    void saveRecordOf(eng::GameObject& object);
    class GhostieComponent* Ghost() const;
};
