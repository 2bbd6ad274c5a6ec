/*
 * Moves a lift's door frame by frame and carries objects between rooms through saved records. The
 * button, close and start only set the open flag and a few one-shot flags; update then runs arrive
 * or leave, which play the sounds, move the door, solve the door enigmas and release the button's
 * locks. Objects go out as records whose positions are offsets from the reference point, and
 * SpawnObject rebuilds them from the same offsets. The timer serves both directions: the wait
 * before opening and the delay after closing.
 */
#include "game/enigmas/ActionLiftComponent.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameSingleton.h"
#include "game/core/Utils.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/StoredObjects.h"
#include "game/interface/MessageBoxSpeaker.h"
#include "game/player/MouseComponent.h"
#include "game/player/PosessibleComponent.h"

// The open flag, the timer and the sound flags are not registered as fields here; start works out
// the lift's state from enigmaDoorOpen instead.
VELMOR_COMPONENT(ActionLiftComponent, "ActionLiftComponent", "ActionComponent") {
    c.field("liftDoor", &ActionLiftComponent::liftDoor);
    c.field("colliderLift", &ActionLiftComponent::colliderLift);
    c.field("ptRef", &ActionLiftComponent::ptRef);
    c.field("liftName", &ActionLiftComponent::liftName);
    c.field("pathSoundInterrupt", &ActionLiftComponent::pathSoundInterrupt);
    c.field("pathSoundOpen", &ActionLiftComponent::pathSoundOpen);
    c.field("pathSoundClose", &ActionLiftComponent::pathSoundClose);
    c.field("pathSoundComing", &ActionLiftComponent::pathSoundComing);
    c.field("pathSoundGoing", &ActionLiftComponent::pathSoundGoing);
    c.field("enigmaDoorOpen", &ActionLiftComponent::enigmaDoorOpen);
    c.field("enigmaDoorClose", &ActionLiftComponent::enigmaDoorClose);
    c.method("doIt", &ActionLiftComponent::doIt);
    c.method("close", &ActionLiftComponent::close);
    c.method("saveObject", &ActionLiftComponent::saveObject);
    c.method("SpawnObject", &ActionLiftComponent::SpawnObject);
    c.method("PlaySoundLiftComing", &ActionLiftComponent::PlaySoundLiftComing);
    c.method("PlaySoundLiftOpen", &ActionLiftComponent::PlaySoundLiftOpen);
    c.method("PlaySoundLiftClose", &ActionLiftComponent::PlaySoundLiftClose);
    c.method("PlaySoundLiftGoing", &ActionLiftComponent::PlaySoundLiftGoing);
    c.method("PlaySoundLiftInterrupt", &ActionLiftComponent::PlaySoundLiftInterrupt);
}

// The key comes from the object's instance id, so lifts on different objects hold separate locks.
// Taking and releasing must both use it, or a lock would stay held.
std::string ActionLiftComponent::lockKey() const { return std::to_string(gameObject()->instanceId()); }

// Without a door this reports the closed height, so leave passes straight to its closed-door part.
float ActionLiftComponent::doorY() const {
    eng::GameObject* door = liftDoor.get();
    return door ? door->transform()->localPosition().y : initialYPos;
}

void ActionLiftComponent::setDoorY(float y) {
    if (eng::GameObject* door = liftDoor.get()) {
        eng::Vec3 p = door->transform()->localPosition();
        p.y = y;
        door->transform()->setLocalPosition(p);
    }
}

void ActionLiftComponent::setColliderEnabled(eng::GameObject* go, bool on) {
    if (!go) return;
    if (auto* c = go->getComponent<eng::Collider2D>()) c->setEnabled(on);
}

eng::GameObject* ActionLiftComponent::bottom() const {
    eng::GameObject* cabin = colliderLift.get();
    eng::Transform* b = cabin ? cabin->transform()->find("bottom") : nullptr;
    return b ? b->gameObject() : nullptr;
}

// The z is kept as it is, not made relative, and SpawnObject mirrors this by adding the reference
// only to x and y. Changing one without the other would shift objects on each trip.
eng::Vec3 ActionLiftComponent::offsetFromRef(const eng::GameObject& object) const {
    const eng::Vec3 p = object.transform()->position();
    const eng::Vec3 ref = ptRef ? ptRef->transform()->position() : eng::Vec3{};
    // Signed, so that an object left of or below the point comes back there.
    return {p.x - ref.x, p.y - ref.y, p.z};
}

void ActionLiftComponent::start() {
    // The closed height must be read before the door is raised below, since both end positions are
    // measured from it.
    initialYPos = doorY();
    singleton = GameSingleton::Instance();
    gameData = singleton ? singleton->GameDataManager() : nullptr;
    objToLift.clear();
    if (!liftDoor) warnOnce("liftDoor is not set; the lift has no door to move");
    if (!colliderLift) warnOnce("colliderLift is not set; nothing in the lift can travel");
    if (!ptRef) warnOnce("ptRef is not set; objects travel relative to the room's origin");
    if (liftName.empty()) warnOnce("liftName is empty; objects sent away would have no level to wait in");
    // With the enigma solved, the door jumps to its open height without the arrival sound. No
    // locks are taken, so activateCollider stays false and arrive has nothing to release.
    if (EnigmaComponent* e = enigmaDoorOpen.get(); e && e->trigger) {
        setDoorY(initialYPos + kDoorTravel);
        open = true;
        playSoundComing = false;
        SpawnObject();
        // The door is already open: nothing hides the new objects' markers.
        for (auto& m : mouseComponents)
            if (MouseComponent* mc = m.get()) mc->disableMarker = false;
        mouseComponents.clear();
        setColliderEnabled(colliderLift.get(), true);
    }
}

// Replaces the base action without calling it, so doit_event is not raised and a blocked lift
// makes no sound and says nothing. It only takes the locks and sets flags; the door itself moves
// in update.
void ActionLiftComponent::doIt() {
    if (actionBlocked) return;
    PlaySoundLiftInterrupt();
    playSoundOpenClose = true;
    const std::string key = lockKey();
    Utils::enableDisablePlayerControl(true, key);
    Utils::enableDisableScrolling(true, key);
    // The portal and object calls take 0 to lock and 1 to release, while the two calls above take
    // true to lock and false to release.
    Utils::enableDisablePortal(0, key);
    activateCollider = true;
    if (open) {
        open = false;
        playSoundGoing = true;
    } else {
        // Restarts the wait in arrive. When the lift is sent away, leave resets the timer itself
        // as the door starts to close.
        timerComing = 0;
        playSoundComing = true;
        if (!message.empty() || !idMessage.empty()) speak(messageBoxOf(gameObject()), message, idMessage);
        open = true;
        // The objects are made at once, while the door is still shut, so they are in place when it
        // opens.
        SpawnObject();
    }
    Utils::enableDisableObject(0, key);
}

void ActionLiftComponent::close() { open = false; }

// Rebuilds each object saved under the lift's name and then writes new records for those that have
// a VelmorComponent. It returns early without save data or a lift name, after the floor is
// switched on and the list of hover components is emptied.
void ActionLiftComponent::SpawnObject() {
    // The cabin floor is switched on before the objects appear; leave switches it off once the
    // lift has gone.
    setColliderEnabled(bottom(), true);
    GameSingleton* gs = singleton.get();
    GameDataManager* gdm = gs ? gs->GameDataManager() : nullptr;
    mouseComponents.clear();
    if (!gdm || liftName.empty()) return;
    const eng::Vec3 ref = ptRef ? ptRef->transform()->position() : eng::Vec3{};
    std::vector<GameDataManager::ObjectRef> updates;
    for (const auto& r : gdm->GetObjectInLevel(liftName)) {
        const eng::Vec3 saved = r->position;
        // With the reference at (10, 2) and a saved offset of (-1.5, 0.5), the object is remade at
        // (8.5, 2.5), with its saved z unchanged.
        eng::GameObject* go = Velmor::remakeSavedObject(*r, {ref.x + saved.x, ref.y + saved.y, saved.z},
                                                         Velmor::savedRotation(*r));
        if (!go) continue;
        Velmor::setCarriedSpriteLayers(*go, "Background");
        if (auto* pc = go->getComponent<PosessibleComponent>()) pc->disablePutGlowInFront = true;
        auto* vc = go->getComponent<VelmorComponent>();
        if (!vc) {
            eng::logWarning("ActionLiftComponent: \"", go->name(), "\" has no VelmorComponent and is not saved");
            continue;
        }
        // Both values are copied from the old record before the new one is built from the
        // component, so that they are not lost in the rewrite.
        vc->setIsPossessible(r->possessible());
        vc->isKinematic = r->kinematic();
        updates.push_back(std::make_shared<Velmor::BaseObjectData>(gs->VelmorComponentToData(*vc)));
        if (auto* mc = go->getComponent<MouseComponent>()) {
            // Behind the closed door until it opens.
            mc->disableMarker = true;
            mouseComponents.emplace_back(mc);
        }
    }
    // The new records are handed over together after the loop, so none is updated while the lift's
    // records are being walked.
    gdm->UpdateObjects(updates);
}

void ActionLiftComponent::saveObject() {
    GameSingleton* gs = singleton.get();
    GameDataManager* gdm = gs ? gs->GameDataManager() : nullptr;
    if (!gdm) return;
    std::vector<GameDataManager::ObjectRef> updates;
    for (auto& ref : objToLift) {
        eng::GameObject* go = ref.get();
        auto* vc = go ? go->getComponent<VelmorComponent>() : nullptr;
        if (!vc) continue;
        auto record = std::make_shared<Velmor::BaseObjectData>(gs->VelmorComponentToData(*vc));
        // The level and the offset are written to the record alone; the component and the object
        // keep their own values because the object stays in the room.
        record->currentLevel = liftName;
        record->position = offsetFromRef(*go);
        updates.push_back(record);
        // The record in the lift stands for it while it stays in the cabin.
        vc->saveObject = vc->savePhysics = vc->saveTransform = false;
        // Each object is listed once even after repeated saves, so the single erase in keepInRoom
        // is enough to forget it.
        if (std::find(savedButHere_.begin(), savedButHere_.end(), ref) == savedButHere_.end())
            savedButHere_.push_back(ref);
    }
    objToLift.clear();
    gdm->UpdateObjects(updates);
}

void ActionLiftComponent::keepInRoom(eng::GameObject* object) {
    auto it = std::find_if(savedButHere_.begin(), savedButHere_.end(),
                           [object](const eng::Ref<eng::GameObject>& r) { return r.get() == object; });
    // The null test matters because a reference whose object is gone also gives null and would
    // match a null argument. Objects that saveObject did not list are ignored, so a repeated call
    // does nothing.
    if (!object || it == savedButHere_.end()) return;
    savedButHere_.erase(it);
    auto* vc = object->getComponent<VelmorComponent>();
    GameSingleton* gs = singleton.get();
    GameDataManager* gdm = gs ? gs->GameDataManager() : nullptr;
    if (!vc || !gdm) return;
    // Restores the three flags that saveObject switched off, and clears the level before the
    // record is built from the component.
    vc->saveObject = vc->savePhysics = vc->saveTransform = true;
    vc->currentLevel.clear();
    gdm->UpdateObjects({std::make_shared<Velmor::BaseObjectData>(gs->VelmorComponentToData(*vc))});
}

// Clearing activateCollider at the end makes the release happen once per button press, although
// the callers run every frame.
void ActionLiftComponent::releaseLocks() {
    const std::string key = lockKey();
    Utils::enableDisablePlayerControl(false, key);
    Utils::enableDisableScrolling(false, key);
    Utils::enableDisablePortal(1, key);
    Utils::enableDisableObject(1, key);
    activateCollider = false;
}

void ActionLiftComponent::update() {
    if (open)
        arrive();
    else
        leave();
}

// Waits, raises the door, then keeps the lift open. The door needs 1.2 s for its 1.2 units at one
// unit a second, so it is fully open about 4.2 s after a call. The timer goes on growing while the
// lift stays open.
void ActionLiftComponent::arrive() {
    const float dt = eng::Time::deltaTime();
    const float top = initialYPos + kDoorTravel;
    if (timerComing < kArrivalTime) {
        if (playSoundComing) {
            PlaySoundLiftComing();
            playSoundComing = false;
        }
    } else {
        if (doorY() < top) {
            if (playSoundOpenClose) {
                PlaySoundLiftOpen();
                playSoundOpenClose = false;
            }
            // The step is cut at the top: at 1.19 above the closed height, a frame of 0.016 s
            // gives 1.2, not 1.206.
            setDoorY(std::min(top, doorY() + dt));
        }
        // Tested again after the move, so the frame that reaches the top also opens the cabin.
        // This part then repeats every frame while the lift is open, including the activTrigg
        // call.
        if (doorY() >= top) {
            setColliderEnabled(colliderLift.get(), true);
            if (EnigmaComponent* e = enigmaDoorOpen.get()) e->activTrigg();
            // True only after a button press, which keeps the release and the return of the
            // markers to a single frame.
            if (activateCollider) {
                releaseLocks();
                for (auto& m : mouseComponents)
                    if (MouseComponent* mc = m.get()) mc->disableMarker = false;
                mouseComponents.clear();
            }
        }
    }
    timerComing += dt;
}

// Lowers the door first and returns while it is still moving, so objects travel only after the
// door was found shut. The closed part then repeats every frame while the lift is away.
void ActionLiftComponent::leave() {
    const float dt = eng::Time::deltaTime();
    if (doorY() > initialYPos) {
        if (playSoundOpenClose) {
            PlaySoundLiftClose();
            playSoundOpenClose = false;
            // The timer is advanced only in the closed part below, so although it is reset as
            // closing starts, it counts from the moment the door is down.
            timerComing = 0;
            // The closing door hides what stands in the cabin.
            for (auto& ref : objToLift) {
                eng::GameObject* go = ref.get();
                if (!go) continue;
                if (auto* mc = go->getComponent<MouseComponent>()) mc->disableMarker = true;
                if (auto* pc = go->getComponent<PosessibleComponent>()) pc->disablePutGlowInFront = true;
                Velmor::setCarriedSpriteLayers(*go, "Background");
            }
        }
        setDoorY(std::max(initialYPos, doorY() - dt));
        return;
    }

    if (playSoundGoing) {
        PlaySoundLiftGoing();
        playSoundGoing = false;
    }
    GameSingleton* gs = singleton.get();
    GameDataManager* gdm = gs ? gs->GameDataManager() : nullptr;
    std::vector<GameDataManager::ObjectRef> updates;
    for (auto& ref : objToLift) {
        eng::GameObject* go = ref.get();
        if (!go || go->destroying()) continue;
        // Taken up by the ghost since it was counted: it stays with the ghost.
        if (auto* pc = go->getComponent<PosessibleComponent>(); pc && pc->Possessor()) continue;
        auto* vc = go->getComponent<VelmorComponent>();
        // Without a VelmorComponent or the singleton no record can be built, so the object is left
        // in the room instead of being destroyed.
        if (!vc || !gs) continue;
        vc->currentLevel = liftName;
        // The record is taken before the object is destroyed, and its position is then replaced by
        // the offset: an object at (8.5, 2.5) with the reference at (10, 2) is saved at (-1.5,
        // 0.5).
        auto record = std::make_shared<Velmor::BaseObjectData>(gs->VelmorComponentToData(*vc));
        record->position = offsetFromRef(*go);
        updates.push_back(record);
        eng::destroy(go);
    }
    // The objects that were skipped are dropped from the list as well, so they are not looked at
    // again unless something adds them back.
    objToLift.clear();
    if (gdm && !updates.empty()) gdm->UpdateObjects(updates);
    setColliderEnabled(bottom(), false);
    if (EnigmaComponent* e = enigmaDoorClose.get()) e->activTrigg();
    timerComing += dt;
    setColliderEnabled(colliderLift.get(), false);
    // The flag test is needed because the timer stays above the limit for as long as the lift is
    // away.
    if (timerComing > kReleaseAfterClose && activateCollider) releaseLocks();
}

// An empty name, a missing clip or a missing source is passed over silently, and the source keeps
// its previous clip. The lift's sounds share one source, so each replaces the clip of the one
// before.
void ActionLiftComponent::playNamed(const std::string& name) {
    if (name.empty()) return;
    std::shared_ptr<eng::AudioClip> clip = loadSound(name);
    eng::AudioSource* source = Audio();
    if (!clip || !source) return;
    source->clip = clip;
    source->loop = false;
    source->play();
}

void ActionLiftComponent::PlaySoundLiftComing() { playNamed(pathSoundComing); }
void ActionLiftComponent::PlaySoundLiftOpen() { playNamed(pathSoundOpen); }
void ActionLiftComponent::PlaySoundLiftClose() { playNamed(pathSoundClose); }
void ActionLiftComponent::PlaySoundLiftGoing() { playNamed(pathSoundGoing); }
void ActionLiftComponent::PlaySoundLiftInterrupt() { playNamed(pathSoundInterrupt); }
