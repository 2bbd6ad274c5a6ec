#pragma once
// Moving things to another room without a portal click.
//
// TeleportObjWhenHitTrigger: an area that sends every free possessable
// object that falls or is pushed into it (its glow child, on layer 23,
// touching the area) to the room `nextLvl`. The object's record is moved
// there and the object leaves this room; there the objects lie on a diagonal
// of slots 0.2 apart from `spawnLocation`, and a later visit goes on after
// the slots already taken. An object is sent once, however many times its
// glow touches the area before it goes.
//
// TeleportPlayerWhenPosses: on a possessable object. Once the ghost carries
// it (and, with `waitEnigmaToTeleport`, `enigmaToWait` is solved), it records
// `enigma` and, 1.5 s later when no message box is open, takes the ghost and
// the object to `levelToTp`, arriving at the marker "<this room>-<object's
// name>". A saved object of the template `secondObjectToTeleport` can be sent
// along. Once `enigma` is saved it does nothing again. Scenes enable it
// (it starts disabled) when the story allows it.
#include <string>

#include "engine/core/Math.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/core/GameSingleton.h"

class TeleportObjWhenHitTrigger : public eng::Component {
public:
    // The width of one landing slot, on each axis.
    static constexpr float kSlot = 0.2f;
    // The physics layer of a free possessable object's glow.
    static constexpr int kGlowLayer = 23;

    std::string nextLvl;
    eng::Vec3 spawnLocation;
    eng::Ref<GameSingleton> singleton;
    // Landing slots already taken in nextLvl.
    int NbObjectAlrearyTeleport = 0;

    // The saved game of `singleton`, or null.
    GameDataManager* gdm() const;

    void start() override;
    void onTriggerEnter2D(eng::Collider2D* other) override;
    void onTriggerExit2D(eng::Collider2D* other) override;

private:
    void countTakenSlots();
    void send(eng::Collider2D* other);
};

class TeleportPlayerWhenPosses : public eng::Component {
public:
    // The pause between the start of the teleport and the room change.
    static constexpr float kDelay = 1.5f;

    std::string enigmaAfterTeleport;
    std::string levelToTp;
    std::string enigma;
    std::string musicToPlay;
    bool waitEnigmaToTeleport = false;
    std::string enigmaToWait;
    std::string secondObjectToTeleport;
    eng::Ref<eng::GameObject> player;
    eng::Ref<GameSingleton> sg;
    // The teleport has started.
    bool waiting = false;
    // Seconds since the teleport started.
    float t = 0;

    void start() override;
    void update() override;

private:
    void startTeleport(GameDataManager& gdm);
    void sendSecondObject(GameDataManager& gdm);
    // The room change has been asked for; it is asked once.
    bool portalClicked_ = false;
};
