/*
 * Moves objects between the ghost and a named store whose contents are saved records. update
 * decides each frame whether the Action is greyed, doIt picks the direction, and the virtual putIn
 * and takeOut start the coroutine that plays it. The coroutine locks the room first and must reach
 * giveControlBack on each way out. An object put in is removed in two steps: the coroutine sets
 * unpossesLaunch, and update destroys obj once the ghost no longer carries anything.
 */
#include "game/enigmas/ActionTeleportItem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameSingleton.h"
#include "game/core/Utils.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/StoredObjects.h"
#include "game/interface/MessageBoxSpeaker.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

namespace {
// How near the ghost must come to a point it is steered to.
constexpr float kArrival = 0.05f;
// The turn of an object going in or coming out, about z.
const eng::Quat kOnItsSide = eng::Quat::euler(0, 0, 90);
// Seconds for the turn, world units for the lift and seconds of waiting, in that order.
constexpr float kTurnTime = 0.65f;
constexpr float kRaise = 0.2f;
constexpr float kOutWait = 0.75f;
}  // namespace

VELMOR_COMPONENT(ActionTeleportItem, "ActionTeleportItem", "ActionComponent") {
    c.field("TeleportName", &ActionTeleportItem::TeleportName);
    c.field("spawnLocation", &ActionTeleportItem::spawnLocation);
    c.field("idMessageFull", &ActionTeleportItem::idMessageFull);
    c.field("objectsToTeleport", &ActionTeleportItem::objectsToTeleport);
    c.method("doIt", &ActionTeleportItem::doIt);
    c.method("PutObjectIn", &ActionTeleportItem::PutObjectIn);
    c.method("GetObject", &ActionTeleportItem::GetObject);
}

void ActionTeleportItem::start() {
    singleton = GameSingleton::Instance();
    gameData = singleton ? singleton->GameDataManager() : nullptr;
    player = eng::findWithTag("Player");
    if (eng::GameObject* p = player.get()) possessor = p->getComponent<PossessorComponent>();
    if (TeleportName.empty()) warnOnce("TeleportName is empty; the store keeps nothing apart from the room");
}

// lockRoom and giveControlBack must pass the same key, so it is built from the instance id, which
// does not change between them.
std::string ActionTeleportItem::lockKey() const { return std::to_string(gameObject()->instanceId()); }

std::vector<GameDataManager::ObjectRef> ActionTeleportItem::Contents() const {
    GameDataManager* gdm = singleton ? singleton->GameDataManager() : nullptr;
    // A store without a name has no level to look up, so it counts as empty.
    if (!gdm || TeleportName.empty()) return {};
    return gdm->GetObjectInLevel(TeleportName);
}

PosessibleComponent* ActionTeleportItem::Carried() const {
    PossessorComponent* p = possessor.get();
    return p ? p->Possessed() : nullptr;
}

GhostieComponent* ActionTeleportItem::Ghost() const {
    eng::GameObject* p = player.get();
    return p ? p->getComponent<GhostieComponent>() : nullptr;
}

void ActionTeleportItem::update() {
    // The ghost arrives in the room after the store starts; found again while missing.
    if (!player) {
        player = eng::findWithTag("Player");
        if (eng::GameObject* p = player.get()) possessor = p->getComponent<PossessorComponent>();
    }
    PosessibleComponent* carried = Carried();
    // The object must outlive its release: it is destroyed only when the possessor reports nothing
    // carried, and the flag is cleared so this happens once.
    if (unpossesLaunch && !carried) {
        if (eng::GameObject* o = obj.get()) eng::destroy(o);
        obj.reset();
        unpossesLaunch = false;
    }
    if (carried) {
        const std::string& name = carried->gameObject()->name();
        // Only the name list is checked here. An object of a listed name but another kind than the
        // one stored leaves the Action available, and doIt answers it with idMessageFull.
        actionDisabled = std::find(objectsToTeleport.begin(), objectsToTeleport.end(), name) == objectsToTeleport.end();
    } else {
        actionDisabled = Contents().empty();
    }
}

void ActionTeleportItem::doIt() {
    PosessibleComponent* carried = Carried();
    const auto contents = Contents();
    if (!carried) {
        // An empty store has nothing to give: the action does nothing.
        if (!contents.empty()) takeOut();
        return;
    }
    const std::string& name = carried->gameObject()->name();
    const bool accepted = std::find(objectsToTeleport.begin(), objectsToTeleport.end(), name) != objectsToTeleport.end();
    // The first record stands for the whole store: with a "Vase" inside, another "Vase" goes in,
    // while a "Cup" is refused even if it is listed.
    if (accepted && (contents.empty() || contents.front()->prefabName == name)) {
        putIn();
        return;
    }
    speak(messageBoxOf(gameObject()), "", idMessageFull);
}

void ActionTeleportItem::putIn() { PutObjectIn(); }
void ActionTeleportItem::takeOut() { GetObject(); }

void ActionTeleportItem::PutObjectIn() { startRoutine(PutGetObjectInRoutine(true), "PutGetObjectInRoutine"); }
void ActionTeleportItem::GetObject() { startRoutine(PutGetObjectInRoutine(false), "PutGetObjectInRoutine"); }

void ActionTeleportItem::lockRoom() {
    Utils::enableDisableObject(0, lockKey());
    Utils::enableDisablePortal(0, lockKey());
}

// Ends what lockRoom and walkTo began. The locks are released even when the ghost is gone; a path
// that skipped this call would leave the room locked.
void ActionTeleportItem::giveControlBack() {
    if (GhostieComponent* g = Ghost()) {
        g->Astar = true;
        g->isTargetLocked = false;
    }
    Utils::enableDisableObject(1, lockKey());
    Utils::enableDisablePortal(1, lockKey());
}

// Takes the ghost off its path finding and leaves it so on return: the caller has to call
// giveControlBack afterwards.
eng::Routine ActionTeleportItem::walkTo(eng::Vec3 p, bool planar) {
    GhostieComponent* g = Ghost();
    if (!g) co_return;
    g->Astar = false;
    g->isTargetLocked = true;
    g->setTarget(p);
    g->distArret = 0;
    // The wait spans frames, so it holds a Ref instead of the raw pointer and ends if the ghost is
    // destroyed meanwhile.
    eng::Ref<GhostieComponent> ghost(g);
    co_await eng::until([ghost, p, planar] {
        GhostieComponent* gc = ghost.get();
        if (!gc) return true;
        eng::Vec3 d = gc->transform()->position() - p;
        // Dropping z matters when depths differ: from (3, 2, -1) to (3, 2.03, 0) the planar
        // distance is 0.03, which counts as arrived, while in space it is about 1 and the wait
        // goes on.
        if (planar) d.z = 0;
        return d.length() < kArrival;
    });
}

void ActionTeleportItem::saveRecordOf(eng::GameObject& object) {
    GameSingleton* gs = singleton.get();
    GameDataManager* gdm = gs ? gs->GameDataManager() : nullptr;
    auto* vc = object.getComponent<VelmorComponent>();
    if (!gdm || !vc) {
        if (!vc) eng::logWarning(className(), ": \"", object.name(), "\" has no VelmorComponent and is not saved");
        return;
    }
    gdm->UpdateObjects({std::make_shared<Velmor::BaseObjectData>(gs->VelmorComponentToData(*vc))});
}

eng::GameObject* ActionTeleportItem::GetObjectOut() {
    const auto contents = Contents();
    if (contents.empty()) return nullptr;
    // The record is a reference reached through contents, so that list has to stay in scope until
    // the last use.
    const Velmor::BaseObjectData& record = *contents.front();
    eng::GameObject* go = Velmor::remakeSavedObject(record, spawnLocation, Velmor::savedRotation(record));
    if (!go) return nullptr;
    if (auto* vc = go->getComponent<VelmorComponent>()) {
        vc->setIsPossessible(record.possessible());
        vc->isKinematic = true;
    }
    // Written at once: the record leaves the store for this room.
    saveRecordOf(*go);
    return go;
}

eng::Routine ActionTeleportItem::PutGetObjectInRoutine(bool putIn) {
    lockRoom();
    const eng::Vec3 here = transform()->position();
    const eng::Vec3 store{here.x, here.y, 0};
    if (putIn) {
        co_await walkTo(store, true);
        // Asked only after the walk, because the ghost may have dropped or changed its object
        // during those frames.
        PosessibleComponent* carried = Carried();
        if (!carried) {
            // Let go of on the way: nothing goes in.
            giveControlBack();
            co_return;
        }
        obj = carried->gameObject();
        eng::Ref<PosessibleComponent> pc(carried);
        const eng::Quat from = obj->transform()->rotation();
        for (float t = 0; t < kTurnTime && obj; t += eng::Time::deltaTime()) {
            // The share of the turn grows with time: after 0.325 s of 0.65 it is one half, which
            // is 45 degrees for an object that started upright.
            obj->transform()->setRotation(eng::Quat::slerp(from, kOnItsSide, t / kTurnTime));
            co_await eng::nextFrame();
        }
        if (!obj || !pc) {
            giveControlBack();
            co_return;
        }
        // The loop stops before the share is set to 1, so the exact end rotation is given here.
        obj->transform()->setRotation(kOnItsSide);
        pc->RemovePossessor();
        auto* vc = obj->getComponent<VelmorComponent>();
        // The level is changed before the record is made; the record would otherwise not belong to
        // the store.
        if (vc) vc->currentLevel = TeleportName;
        GameSingleton* gs = singleton.get();
        // Made before the wait below, since update may destroy the object during it. The finished
        // record no longer needs the object and is written afterwards.
        auto record = vc && gs ? std::make_shared<Velmor::BaseObjectData>(gs->VelmorComponentToData(*vc)) : nullptr;
        unpossesLaunch = true;
        while (pc && pc->animUnPossess) {
            // Set again on each frame of the release so that the object stays on its side
            // throughout.
            if (eng::GameObject* o = obj.get()) o->transform()->setRotation(kOnItsSide);
            co_await eng::nextFrame();
        }
        if (GameDataManager* gdm = gs ? gs->GameDataManager() : nullptr; gdm && record) gdm->UpdateObjects({record});
        giveControlBack();
        co_return;
    }

    GhostieComponent* g = Ghost();
    // The ghost is held disabled while the object appears, and enabled again both when nothing
    // could be made and after the wait.
    if (g) g->disabled = true;
    eng::GameObject* out = GetObjectOut();
    if (!out) {
        if (g) g->disabled = false;
        giveControlBack();
        co_return;
    }
    eng::Ref<eng::GameObject> taken(out);
    out->transform()->setRotation(kOnItsSide);
    // The lift is added to where the object was made: a spawn at (1, 2, 0) shows it at (1, 2.2,
    // 0).
    out->transform()->setPosition(out->transform()->position() + eng::Vec3{0, kRaise, 0});
    for (float t = eng::Time::deltaTime(); t < kOutWait; t += eng::Time::deltaTime()) co_await eng::nextFrame();
    if (GhostieComponent* gc = Ghost()) gc->disabled = false;
    co_await walkTo(store, true);
    // The object may have been destroyed during the wait or the walk, so it is reached through the
    // Ref again.
    auto* pc = taken ? taken->getComponent<PosessibleComponent>() : nullptr;
    if (pc && possessor) {
        eng::Ref<PosessibleComponent> ref(pc);
        pc->RunPosses();
        // Control returns only after the possession animation has ended or the object is gone.
        co_await eng::until([ref] { return !ref || !ref->animPossess; });
    }
    giveControlBack();
}
