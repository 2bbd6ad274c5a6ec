/*
 * Turns a press on a portal into a room change. OnObjectPointerDown() filters the press and checks
 * the carried object, HandleTransitionStart() aims the ghost, and PrepareTransition() sets the
 * timer to zero, either at once or after the walk of MoveThenPrepareTransition(). From then on
 * update() counts the time and finally hands the portal's name and the next room to the level
 * singleton. The flag firstClick holds from an accepted press onwards and blocks further ones. A
 * separate path, IsEnigmaTriggered(), unlocks the portal from the saved game, at the start or
 * through a listener.
 */
#include "game/enigmas/PortalComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "game/core/CharacterSoundComponent.h"
#include "game/core/GameManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/Utils.h"
#include "game/cutscenes/CutSceneComponent.h"
#include "game/interface/MenuComponent.h"
#include "game/interface/MessageBoxSpeaker.h"
#include "game/player/CursorScript.h"
#include "game/player/GhostieComponent.h"
#include "game/player/MouseComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

VELMOR_COMPONENT(PortalComponent, "PortalComponent", "Component") {
    c.field("nextLevel", &PortalComponent::nextLevel);
    c.field("canIPassWithObject", &PortalComponent::canIPassWithObject);
    c.field("excludeObjects", &PortalComponent::excludeObjects);
    c.field("limitToObjects", &PortalComponent::limitToObjects);
    c.field("incorrectItemMessageId", &PortalComponent::incorrectItemMessageId);
    c.field("excludedItemMessageId", &PortalComponent::excludedItemMessageId);
    c.field("isActive", &PortalComponent::isActive);
    c.field("unpossesObject", &PortalComponent::unpossesObject);
    c.field("timerGhostOutScreen", &PortalComponent::timerGhostOutScreen);
    c.field("enigmaName", &PortalComponent::enigmaName);
    c.field("enigmaBlockDoor", &PortalComponent::enigmaBlockDoor);
    c.field("cursorName", &PortalComponent::cursorName);
    c.field("isTooFar", &PortalComponent::isTooFar);
    c.field("firstClick", &PortalComponent::firstClick);
    c.field("changeBackgroundLayer", &PortalComponent::changeBackgroundLayer);
    c.field("backgroundToChange", &PortalComponent::backgroundToChange);
    c.field("goNextLvl", &PortalComponent::goNextLvl);
    c.field("mapPortal", &PortalComponent::mapPortal);
    c.field("targetTransitionTransforms", &PortalComponent::targetTransitionTransforms);
}

VELMOR_COMPONENT(PortalBackgroundComponent, "PortalBackgroundComponent", "PortalComponent") {}

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A bubble is up, the action bar is open.
bool boxShown() { return eng::findWithTag("MessageBox") != nullptr; }
bool actionBarShown() { return eng::findWithTag("ActionBar") != nullptr; }

// A portal leads to a room of the pack: one it does not have would be
// found out only when the ghost goes through.
void reportMissingNames(const PortalComponent& portal) {
    const eng::GameObject& go = *portal.gameObject();
    if (portal.nextLevel.empty()) {
        eng::logContentFault(go, "PortalComponent.nextLevel: the portal names no room to lead to");
        return;
    }
    eng::Assets& assets = eng::Assets::instance();
    // Without a pack (a scene built by hand) there is no list of rooms to read.
    if (assets.bundleNames().empty()) return;
    if (!assets.hasSceneInBundle(GameManager::SceneBundleName(portal.nextLevel), portal.nextLevel))
        eng::logContentFault(go, "PortalComponent.nextLevel: the pack has no room \"" + portal.nextLevel + "\"");
}

}  // namespace

// The tests run in a fixed order, so a name with two of the words takes the earlier one: "TopLeft"
// gives kLeft. Case matters: "goDown" gives kDown, while "godown" falls through to the last line.
int PortalComponent::directionOf(const std::string& name, bool mapPortal) {
    if (contains(name, "Left")) return kLeft;
    if (contains(name, "Right")) return kRight;
    if (contains(name, "Top")) return kTop;
    if (contains(name, "Down")) return kDown;
    return mapPortal ? kStay : kInPlace;
}

eng::Vec3 PortalComponent::exitVector(int direction) {
    switch (direction) {
    case kRight: return {1, 0, 0};
    case kLeft: return {-1, 0, 0};
    case kTop: return {0, 1, 0};
    case kDown: return {0, -1, 0};
    default: return {};
    }
}

// Built from the instance id, so two portals of the same name hold separate locks. Locking and
// releasing must use the same key.
std::string PortalComponent::lockKey() const { return std::to_string(gameObject()->instanceId()); }

// A ghost being destroyed counts as gone and is looked up again. The ghost and possessor
// references are renewed together with the object, so call this before reading either.
eng::GameObject* PortalComponent::ghostObject() {
    if (eng::GameObject* p = player.get(); p && !p->destroying()) return p;
    player = eng::findWithTag("Player");
    if (eng::GameObject* p = player.get()) {
        ghost = p->getComponent<GhostieComponent>();
        possessor = p->getComponent<PossessorComponent>();
    }
    return player.get();
}

// --- lifetime

void PortalComponent::start() {
    reportMissingNames(*this);
    ghostObject();
    gameDataManager.takeRunningGame();
    collider2d = gameObject()->getComponent<eng::BoxCollider2D>();
    // Kept as a plain component; speak() casts it back to MessageBoxSpeaker.
    messageBox = dynamic_cast<eng::Component*>(messageBoxOf(gameObject()));

    if (!enigmaName.empty()) {
        // The test also does the work: an enigma already solved unlocks the portal right here, and
        // the listener is added only when it is still unsolved.
        if (GameDataManager* gdm = gameDataManager.get(); gdm && !IsEnigmaTriggered()) {
            listenedTo_ = gdm;
            enigmaToken_ = gdm->OnEnigmaUpdated.add([this](const std::string& id) { EnigmaUpdatedCallback(id); }, this);
        }
    }
    CursorScript::OnObjectPointerDownEvent.add([this](eng::GameObject* pressed) { OnObjectPointerDown(pressed); },
                                               this);
}

void PortalComponent::onDestroy() {
    CursorScript::OnObjectPointerDownEvent.removeOwner(this);
    stopListening();
    if (currentlyActive.get() == this) currentlyActive.reset();
}

void PortalComponent::stopListening() {
    // Only the saved game the handler was added to may still hold it: a
    // game loaded since has its own event.
    if (enigmaToken_ && gameDataManager.get() == listenedTo_ && listenedTo_)
        listenedTo_->OnEnigmaUpdated.remove(enigmaToken_);
    // Zero means that no handler is registered, which makes a second call harmless, such as the
    // one from onDestroy() after an unlock.
    enigmaToken_ = 0;
    listenedTo_ = nullptr;
}

// --- unlocking

bool PortalComponent::IsEnigmaTriggered() {
    if (!gameDataManager.solved(enigmaName)) return false;
    eng::GameObject* go = gameObject();
    if (enigmaBlockDoor) {
        // With both set, update() no longer turns the collider off while the ghost carries
        // something.
        canIPassWithObject = true;
        if (eng::BoxCollider2D* box = collider2d.get()) box->setEnabled(true);
    }
    if (auto* mouse = go->getComponent<MouseComponent>()) mouse->pointerName = cursorName;
    // The remark shown while the portal was locked goes with the lock.
    if (eng::Component* remark = go->getComponent("InstantMessageComponent")) eng::destroy(remark);
    // The new name sets the exit direction, since directionOf() reads it on the press: a cursor
    // name containing "down" gives "goDown" and so kDown. Other cursor names leave the object's
    // name and direction as they were.
    if (contains(cursorName, "down"))
        go->setName("goDown");
    else if (contains(cursorName, "top"))
        go->setName("goTop");
    isActive = true;
    return true;
}

void PortalComponent::EnigmaUpdatedCallback(const std::string& e) {
    // The name is compared first, so news of other enigmas costs nothing more. The handler is
    // dropped only once the saved game confirms the solve.
    if (e == enigmaName && IsEnigmaTriggered()) stopListening();
}

// --- a press

void PortalComponent::OnObjectPointerDown(eng::GameObject* pressed) {
    if (pressed != gameObject() || CutSceneComponent::InCutscene()) return;
    if (firstClick) return;
    // A map portal skips this whole line, isActive and isTooFar included; the cut-scene and
    // firstClick tests above still hold for it.
    if (!mapPortal && (!isActive || isTooFar || MenuComponent::Active() || boxShown())) return;

    ghostObject();
    PossessorComponent* p = possessor.get();
    // Read before the drop below: the drop animates, and the object counts
    // as carried for the rest of this press.
    PosessibleComponent* carried = p ? p->Possessed() : nullptr;
    if (unpossesObject && carried) {
        carried->RemovePossessor(false);
        dropped_ = carried;
    }
    if (carried) {
        // Names must match in full: with limitToObjects holding "Key", a carried "Key2" is
        // refused. A name in both lists passes this test and is refused by the next one.
        const std::string& name = carried->gameObject()->name();
        // The object is refused whether or not there is a box to say so.
        if (!limitToObjects.empty() && !listed(limitToObjects, name)) {
            speak(incorrectItemMessageId);
            firstClick = false;
            return;
        }
        if (listed(excludeObjects, name)) {
            if (!excludedItemMessageId.empty()) {
                speak(excludedItemMessageId);
                firstClick = false;
            }
            return;
        }
    }

    // The lock and both marks must be set before HandleTransitionStart(), because it may call
    // abortCrossing(), which clears them. Set afterwards, they would leave a called-off portal
    // locked and deaf to presses.
    Utils::enableDisableObject(0, lockKey());
    currentlyActive = this;
    firstClick = true;
    HandleTransitionStart();
}

void PortalComponent::speak(const std::string& id) {
    if (boxShown()) return;
    if (auto* box = dynamic_cast<MessageBoxSpeaker*>(messageBox.get())) box->speak("", id);
}

// Undoes just what OnObjectPointerDown() set: the lock, firstClick and currentlyActive. It does
// not touch the ghost, so call it before the ghost's state is changed.
void PortalComponent::abortCrossing(const std::string& why) {
    eng::logWarning("PortalComponent on \"", gameObject()->path(), "\": ", why, "; the crossing is called off");
    Utils::enableDisableObject(1, lockKey());
    firstClick = false;
    if (currentlyActive.get() == this) currentlyActive.reset();
}

// --- the crossing

void PortalComponent::HandleTransitionStart() {
    if (!mapPortal && (boxShown() || actionBarShown())) {
        abortCrossing("a box or the action bar opened");
        return;
    }
    if (GameSingleton* gs = GameSingleton::Instance()) gs->setPositionGhost(std::numeric_limits<float>::quiet_NaN());
    const int dir = directionOf(gameObject()->name(), mapPortal);
    if (nextLevel.empty()) {
        eng::logError("Portal must have a level name (\"", gameObject()->path(), "\")");
        abortCrossing("no level to go to");
        return;
    }
    eng::GameObject* go = ghostObject();
    GhostieComponent* g = ghost.get();
    if (!go || !g) {
        abortCrossing("there is no ghost in the room");
        return;
    }

    g->isTargetLocked = true;
    // For a portal at x = 8 facing right the target is x = 13, so the ghost keeps moving past the
    // portal. With kStay or kInPlace the added vector is zero and the target is the portal itself.
    g->setTarget(transform()->position() + exitVector(dir) * kExitDistance);
    if (PossessorComponent* p = possessor.get()) p->unpossessDisabled = true;
    if (dir != kInPlace) {
        g->setDir(dir);
        PrepareTransition(dir);
    } else {
        // The ghost is disabled while the routine moves it step by step; the routine enables it
        // again after the walk.
        g->disabled = true;
        startRoutine(MoveThenPrepareTransition(transform()->position(), dir), "MoveThenPrepareTransition");
    }
}

void PortalComponent::PrepareTransition(int dir) {
    // Zero starts the countdown in update(), which adds time only while the value is not negative.
    timerGhostOutScreen = 0;
    if (changeBackgroundLayer) putBackgroundInForeground();
    if (eng::GameObject* go = ghostObject())
        if (auto* voice = go->getComponent<CharacterSoundComponent>())
            voice->playSound(dir == kStay ? CharacterSoundComponent::PASSING_THROUGH_PAPER
                                          : CharacterSoundComponent::PASSING_THROUGH,
                             kPassingVolume);
    goNextLvl = true;
}

eng::Routine PortalComponent::MoveThenPrepareTransition(eng::Vec3 target, int dir) {
    // Measured in x and y only, so a difference in depth cannot keep the ghost from arriving.
    auto planeDistance = [&](eng::GameObject* go) { return (target.xy() - go->transform()->position().xy()).length(); };
    eng::GameObject* go = ghostObject();
    if (go) {
        // The walk also ends when the ghost gets farther away than it began, so it cannot run off
        // for ever. At equal depth and with full steps, a start 1 unit away takes six: 0.85, 0.70,
        // 0.55, 0.40, 0.25, 0.10. A start within kWalkArrival takes none.
        const float startDistance = planeDistance(go);
        float d = startDistance;
        // A fixed step per frame, not per second: the walk is as long in
        // frames whatever the frame rate.
        while (d > kWalkArrival && d <= startDistance) {
            GhostieComponent* g = ghost.get();
            if (!g) break;
            g->TranslateSelf((target - go->transform()->position()).normalized() * kWalkStep);
            co_await eng::nextFrame();
            // Fetched anew after each frame, since the ghost may have been destroyed during the
            // wait.
            go = ghostObject();
            if (!go) break;
            d = planeDistance(go);
        }
    }
    co_await eng::nextFrame();
    if (ghostObject()) {
        if (PossessorComponent* p = possessor.get()) p->unpossessDisabled = true;
        if (GhostieComponent* g = ghost.get()) {
            g->disabled = false;
            g->setDir(kInPlace);
        }
    }
    PrepareTransition(dir);
}

void PortalComponent::putBackgroundInForeground() {
    for (const auto& ref : backgroundToChange)
        if (eng::SpriteRenderer* r = ref.get(); r && r->sortingLayerName() == "Background")
            r->setSortingLayerName("Foreground");
}

// --- every frame

void PortalComponent::update() {
    if (timerGhostOutScreen > kExitDelay) {
        // Back to idle first, so the level change is requested once. With frames of 0.25 seconds
        // the timer reads 1.0 after four updates, which is not yet above the limit, then 1.25, and
        // the sixth update gets here.
        timerGhostOutScreen = -1;
        // The drop takes 50 frames and the exit a second: at 50 frames a
        // second or fewer the object would still be carried, and go through.
        if (PosessibleComponent* d = dropped_.get()) {
            PossessorComponent* by = d->Possessor();
            if (by && by->Possessed() == d) d->directUnpossess();
        }
        dropped_.reset();
        // The room's locks go with the room; nothing is restored.
        Utils::resetCaller();
        if (GameSingleton* gs = GameSingleton::Instance()) {
            gs->OnPortalClick(gameObject()->name(), nextLevel);
        } else {
            eng::logError("PortalComponent on \"", gameObject()->path(), "\": no game runs to load \"", nextLevel,
                          "\"");
            firstClick = false;
            if (currentlyActive.get() == this) currentlyActive.reset();
        }
    } else if (timerGhostOutScreen >= 0) {
        timerGhostOutScreen += eng::Time::deltaTime();
    }

    eng::BoxCollider2D* box = collider2d.get();
    PossessorComponent* p = possessor.get();
    // The enabled() test makes this run once per switch-off, so the collider is not handed to the
    // possessor again on each frame while the object is carried.
    if (box && p && box->enabled() && !canIPassWithObject && p->Possessed()) {
        // The possessor switches it back on when the object is dropped.
        p->addPortalToEnabled(box);
        box->setEnabled(false);
    }
}

// --- PortalBackgroundComponent

void PortalBackgroundComponent::start() {
    PortalComponent::start();
    // This is a second event beside the press event of the base class, so onDestroy() has to
    // remove this handler itself before calling the base.
    CursorScript::OnPointerExitEvent.add(
        [this](eng::GameObject* left) {
            if (left == gameObject())
                if (eng::BoxCollider2D* box = collider2d.get()) box->setEnabled(false);
        },
        this);
}

void PortalBackgroundComponent::onDestroy() {
    CursorScript::OnPointerExitEvent.removeOwner(this);
    PortalComponent::onDestroy();
}
