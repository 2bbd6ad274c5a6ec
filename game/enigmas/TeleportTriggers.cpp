/*
 * Sends things to other rooms by changing saved records or by asking for a room change. The area
 * component rewrites an object's level and position, stores the record and destroys the object,
 * counting landing slots as it goes. The ghost's component works in two phases kept in `waiting`:
 * it first watches for its own object being carried, then runs a delay before the one room change.
 * Both reach the saved game through the level singleton and do nothing without it.
 */
#include "game/enigmas/TeleportTriggers.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/MusicSingleton.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/EnigmaWatch.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

VELMOR_COMPONENT(TeleportObjWhenHitTrigger, "TeleportObjWhenHitTrigger", "Component") {
    c.field("nextLvl", &TeleportObjWhenHitTrigger::nextLvl);
    c.field("spawnLocation", &TeleportObjWhenHitTrigger::spawnLocation);
    c.field("NbObjectAlrearyTeleport", &TeleportObjWhenHitTrigger::NbObjectAlrearyTeleport);
}

VELMOR_COMPONENT(TeleportPlayerWhenPosses, "TeleportPlayerWhenPosses", "Component") {
    c.field("enigmaAfterTeleport", &TeleportPlayerWhenPosses::enigmaAfterTeleport);
    c.field("levelToTp", &TeleportPlayerWhenPosses::levelToTp);
    c.field("enigma", &TeleportPlayerWhenPosses::enigma);
    c.field("musicToPlay", &TeleportPlayerWhenPosses::musicToPlay);
    c.field("waitEnigmaToTeleport", &TeleportPlayerWhenPosses::waitEnigmaToTeleport);
    c.field("enigmaToWait", &TeleportPlayerWhenPosses::enigmaToWait);
    c.field("secondObjectToTeleport", &TeleportPlayerWhenPosses::secondObjectToTeleport);
    c.field("player", &TeleportPlayerWhenPosses::player);
}

// --- objects sent by an area

GameDataManager* TeleportObjWhenHitTrigger::gdm() const {
    GameSingleton* s = singleton.get();
    return s ? s->GameDataManager() : nullptr;
}

void TeleportObjWhenHitTrigger::start() {
    singleton = Velmor::levelHelperSingleton();
    if (!gdm()) {
        eng::logWarning("TeleportObjWhenHitTrigger on \"", gameObject()->path(),
                        "\": no running game; objects are not sent to \"", nextLvl, "\"");
        return;
    }
    if (nextLvl.empty()) eng::logContentFault(*gameObject(), "TeleportObjWhenHitTrigger.nextLvl names no room");
    countTakenSlots();
}

// Advances the counter to the first slot that no record in nextLvl occupies, starting from its
// present value. It needs a saved game, which start() checks before calling. With the spawn at (0,
// 0) and records at (0, 0) and (0.2, 0.2), slots 0 and 1 are found taken and the counter ends at
// 2. The search ends because a record can lie in at most one band per axis.
void TeleportObjWhenHitTrigger::countTakenSlots() {
    const auto lying = gdm()->GetObjectInLevel(nextLvl);
    // Slot k is the band [spawn + 0.2 k, spawn + 0.2 (k + 1)) on x or on y;
    // each slot found taken sends the search back to the first record.
    auto inSlot = [this](const Velmor::BaseObjectData& r, int k) {
        // Half-open bands keep a border value from counting twice: with from = 0, the value 0.2
        // belongs to slot 1 and not to slot 0.
        auto inBand = [k](float v, float from) { return v >= from + kSlot * k && v < from + kSlot * (k + 1); };
        // One matching axis is enough, so an object that has since been moved along only x or only
        // y still holds its slot.
        return inBand(r.position.x, spawnLocation.x) || inBand(r.position.y, spawnLocation.y);
    };
    for (bool found = true; found;) {
        found = false;
        for (const auto& r : lying)
            if (r && inSlot(*r, NbObjectAlrearyTeleport)) {
                ++NbObjectAlrearyTeleport;
                found = true;
                break;
            }
    }
}

// Entering and leaving are treated alike, so an object whose glow already overlaps the area can
// still be sent when it leaves.
void TeleportObjWhenHitTrigger::onTriggerEnter2D(eng::Collider2D* other) { send(other); }
void TeleportObjWhenHitTrigger::onTriggerExit2D(eng::Collider2D* other) { send(other); }

void TeleportObjWhenHitTrigger::send(eng::Collider2D* other) {
    if (!other) return;
    eng::GameObject* glow = other->gameObject();
    // What touches the area is the glow child, while the object to send is its parent; the layer
    // and tag tests filter out other colliders before the parent is looked at.
    if (glow->layer() != kGlowLayer || !glow->compareTag("Untagged")) return;
    eng::Transform* parent = glow->transform()->parent();
    if (!parent) return;
    eng::GameObject* obj = parent->gameObject();
    // Going already: its glow may still leave the area (or touch it again)
    // before the end of the frame removes it, and a second sending would take
    // another slot and move its record there.
    if (obj->destroying()) return;
    GameDataManager* save = gdm();
    if (!save || nextLvl.empty()) return;
    auto* vc = obj->getComponent<VelmorComponent>();
    if (!vc) {
        eng::logWarning("TeleportObjWhenHitTrigger: \"", obj->path(), "\" has no VelmorComponent and is not sent");
        return;
    }
    // The level, like the position below, has to be set before the record is made, because the
    // record is taken from the component as it stands at that moment.
    vc->currentLevel = nextLvl;
    // Out of any parent, so that the record's position is the landing place itself.
    obj->transform()->setParent(nullptr);
    const float n = float(NbObjectAlrearyTeleport);
    const eng::Vec3 own = obj->transform()->position();
    // Both axes move by the same step and z is kept: with the spawn at (5, 1) and three slots
    // taken, the object lands at (5.6, 1.6).
    obj->transform()->setPosition({spawnLocation.x + kSlot * n, spawnLocation.y + kSlot * n, own.z});
    auto record = std::make_shared<Velmor::BaseObjectData>(singleton->VelmorComponentToData(*vc));
    // The record is already a separate copy here. Removal waits for the end of the frame, which is
    // why the object's name can still be read for the log line below.
    eng::destroy(obj);
    save->UpdateObjects({record});
    ++NbObjectAlrearyTeleport;
    eng::logInfo("TeleportObjWhenHitTrigger: \"", obj->name(), "\" is sent to \"", nextLvl, "\"");
}

// --- the ghost sent along with what it possesses

void TeleportPlayerWhenPosses::start() {
    t = 0;
    waiting = false;
    portalClicked_ = false;
    player = eng::findWithTag("Player");
    sg = Velmor::levelHelperSingleton();
    if (!sg) eng::logWarning("TeleportPlayerWhenPosses on \"", gameObject()->path(), "\": there is no \"LevelHelper\"");
}

void TeleportPlayerWhenPosses::update() {
    GameSingleton* singleton = sg.get();
    GameDataManager* gdm = singleton ? singleton->GameDataManager() : nullptr;
    if (!gdm) return;

    // Must come before the isSolved test: startTeleport() records `enigma` at once, so with the
    // order reversed the next frame would return there and the delay would never run out.
    if (waiting) {
        if (portalClicked_) return;
        t += eng::Time::deltaTime();
        // Time goes on counting while a message box is open, so after a long message the room
        // changes on the first frame without the box and not 1.5 s later.
        if (t > kDelay && !eng::findWithTag("MessageBox")) {
            // Asked once: every call would write the save again and start the
            // level change over.
            portalClicked_ = true;
            singleton->OnPortalClick(gameObject()->name(), levelToTp);
            singleton->disableScrolling = false;
        }
        return;
    }

    // These tests keep a finished teleport from starting again, either because its enigma is saved
    // or because the ghost is already in the target room.
    if (Velmor::isSolved(*gdm, enigma)) return;
    if (singleton->CurrentLevelName() == levelToTp) return;
    // The ghost may not have existed when start() looked for it, so the search is repeated until
    // one is found.
    if (!player)
        if (eng::GameObject* ghost = eng::findWithTag("Player")) player = ghost;
    eng::GameObject* ghost = player.get();
    auto* possessor = ghost ? ghost->getComponent<PossessorComponent>() : nullptr;
    PosessibleComponent* carried = possessor ? possessor->Possessed() : nullptr;
    if (!carried) return;
    if (waitEnigmaToTeleport && !Velmor::isSolved(*gdm, enigmaToWait)) return;
    // The match is by name, not by identity: the carried object must have the same name as the
    // object this component sits on.
    if (carried->gameObject()->name() != gameObject()->name()) return;
    startTeleport(*gdm);
}

void TeleportPlayerWhenPosses::startTeleport(GameDataManager& gdm) {
    if (!musicToPlay.empty()) {
        eng::GameObject* sound = eng::find("SoundManager");
        auto* music = sound ? sound->getComponent<Velmor::MusicSingleton>() : nullptr;
        if (music)
            music->playEventMusic(musicToPlay);
        else
            eng::logWarning("TeleportPlayerWhenPosses: no \"SoundManager\" to play \"", musicToPlay, "\"");
    }
    if (auto* vc = gameObject()->getComponent<VelmorComponent>()) vc->isKinematic = false;
    if (!secondObjectToTeleport.empty()) sendSecondObject(gdm);
    // Recorded when the teleport starts, not when the room changes.
    gdm.UpdateEnigma(enigma);
    waiting = true;
}

void TeleportPlayerWhenPosses::sendSecondObject(GameDataManager& gdm) {
    // By template name; without a record nothing is done for it.
    GameDataManager::ObjectRef record = gdm.getObject(secondObjectToTeleport);
    if (!record) return;
    if (record->possessible()) {
        // The level is changed on the record and handed back through UpdateObjects();
        // enigmaAfterTeleport is recorded only when this move takes place.
        record->currentLevel = levelToTp;
        gdm.UpdateObjects({record});
        if (!enigmaAfterTeleport.empty()) gdm.UpdateEnigma(enigmaAfterTeleport);
    }
    // The room's own save on leaving would put the record back here.
    if (eng::GameObject* copy = eng::find(secondObjectToTeleport))
        if (auto* vc = copy->getComponent<VelmorComponent>()) {
            vc->saveObject = false;
            vc->savePhysics = false;
            vc->saveTransform = false;
        }
}
