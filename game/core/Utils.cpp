#include "game/core/Utils.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/core/GameSingleton.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/PortalComponent.h"
#include "game/player/CursorScript.h"
#include "game/player/GhostieComponent.h"
#include "game/player/MouseComponent.h"
#include "game/player/PossessorComponent.h"

namespace {

bool holds(const std::vector<std::string>& list, const std::string& caller) {
    return std::find(list.begin(), list.end(), caller) != list.end();
}

// The shared rule of every lock: a take adds a new key, a release removes a
// held one. `applies` tells whether this call is the first take or the last
// release, the moment the lock's state changes.
bool changeHolders(std::vector<std::string>& list, bool take, const std::string& caller, bool& applies) {
    applies = false;
    if (take) {
        if (holds(list, caller)) return false;
        list.push_back(caller);
        applies = list.size() == 1;
    } else {
        auto it = std::find(list.begin(), list.end(), caller);
        if (it == list.end()) return false;
        list.erase(it);
        applies = list.empty();
    }
    return true;
}

// Objects on these tags are scenery or machinery, never frozen by the object lock.
constexpr std::array<std::string_view, 6> kInertTags = {"Portal", "Ground", "MiniGameLocation",
                                                        "MiniGame", "Untagged", "Support"};

bool isInertTag(const std::string& tag) {
    return std::find(kInertTags.begin(), kInertTags.end(), tag) != kInertTags.end();
}

void setObjectLive(eng::GameObject* go, bool live) {
    if (auto* mouse = go->getComponent<MouseComponent>()) mouse->setIsEnabled(live);
    if (go->compareTag("Enigma"))
        if (auto* enigma = go->getComponent<EnigmaComponent>()) enigma->setEnabled(live);
}

}  // namespace

bool Utils::enableDisablePlayerControl(bool disable, const std::string& caller) {
    eng::GameObject* player = eng::findWithTag("Player");
    // The cursor follows the latest call, refused or not, rather than the lock.
    if (CursorScript* cursor = CursorScript::Instance()) cursor->SetCursorInteractOnlyWithUI(disable);
    bool applies = false;
    if (!changeHolders(callersPlayer, disable, caller, applies)) return false;
    if (applies && player)
        if (auto* ghost = player->getComponent<GhostieComponent>()) ghost->disabled = disable;
    return true;
}

void Utils::enableDisableScrolling(bool disable, const std::string& caller) {
    bool applies = false;
    if (!changeHolders(callersScroll, disable, caller, applies) || !applies) return;
    if (GameSingleton* gs = GameSingleton::Instance()) gs->disableScrolling = disable;
}

bool Utils::enableDisablePortal(int mode, const std::string& caller) {
    if (mode == 0) {
        if (!portalToEnable.empty() || holds(callersPortal, caller)) return false;
        callersPortal.push_back(caller);
        if (callersPortal.size() != 1) return true;

        eng::GameObject* player = eng::findWithTag("Player");
        std::vector<eng::GameObject*> portals = eng::World::current()->findGameObjectsWithTag("Portal");
        if (!player) return false;  // the caller stays a holder
        auto* possessor = player->getComponent<PossessorComponent>();
        const bool carrying = possessor && possessor->Possessed();
        for (eng::GameObject* portal : portals) {
            auto* box = portal->getComponent<eng::BoxCollider2D>();
            if (!box || !box->enabled()) continue;
            // Carrying closes by itself the portals that cannot be crossed
            // with an object; only the others are left to close here.
            if (carrying) {
                auto* pc = portal->getComponent<PortalComponent>();
                if (!pc || !pc->canIPassWithObject) continue;
            }
            box->setEnabled(false);
            portalToEnable.emplace_back(box);
        }
        return true;
    }
    if (mode == 1) {
        bool applies = false;
        if (!changeHolders(callersPortal, false, caller, applies)) return false;
        if (!applies) return true;
        for (auto& box : portalToEnable)
            if (box) box->setEnabled(true);
        portalToEnable.clear();
        return true;
    }
    return false;
}

bool Utils::enableDisableObject(int mode, const std::string& caller) {
    if (mode == 0) {
        if (!objectsToEnable.empty() || holds(callersObject, caller)) return false;
        callersObject.push_back(caller);
        if (callersObject.size() != 1) return true;

        for (eng::Collider2D* coll : eng::World::current()->findObjectsOfType<eng::Collider2D>()) {
            eng::GameObject* go = coll->gameObject();
            if (isInertTag(go->tag())) continue;
            auto* first = go->getComponent<eng::Collider2D>();
            if (!first->enabled()) continue;
            // The colliders stay on: the objects only stop answering the cursor.
            setObjectLive(go, false);
            objectsToEnable.emplace_back(first);
        }
        return true;
    }
    if (mode == 1) {
        bool applies = false;
        if (!changeHolders(callersObject, false, caller, applies)) return false;
        if (!applies) return true;
        for (auto& coll : objectsToEnable) {
            if (!coll) {
                eng::logInfo("objet supprimé durant le mini-jeu : ", "the object was destroyed while it was locked");
                continue;
            }
            setObjectLive(coll->gameObject(), true);
        }
        objectsToEnable.clear();
        return true;
    }
    return false;
}

void Utils::resetCaller() {
    callersScroll.clear();
    callersPlayer.clear();
    callersPortal.clear();
    callersObject.clear();
    portalToEnable.clear();
    objectsToEnable.clear();
}

// A scene that took the player's control while the room faded out (a zone
// the ghost floated into on its way to the door) has its lock emptied with
// the others; without this its cursor mode stayed, and no object of the next
// room answered a tap.
void Utils::resetCursor() {
    if (CursorScript* cursor = CursorScript::Instance()) cursor->SetCursorInteractOnlyWithUI(false);
}

void Utils::resetScroll() {
    if (GameSingleton* gs = GameSingleton::Instance()) gs->disableScrolling = false;
}
