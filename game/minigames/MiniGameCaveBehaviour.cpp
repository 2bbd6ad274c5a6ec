#include "game/minigames/MiniGameCaveBehaviour.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "game/core/GameSingleton.h"
#include "game/core/VelmorComponent.h"
#include "game/interface/MessageBoxComponent.h"

VELMOR_COMPONENT(MiniGameCaveBehaviour, "MiniGameCaveBehaviour", "MiniGameComponent") {
    c.field("objInPhoto", &MiniGameCaveBehaviour::objInPhoto);
    c.field("initialObjectPos", &MiniGameCaveBehaviour::initialObjectPos);
    c.field("objectName", &MiniGameCaveBehaviour::objectName);
    c.field("enigmaMessageAltern", &MiniGameCaveBehaviour::enigmaMessageAltern);
    c.field("idMessageEnigmaOk", &MiniGameCaveBehaviour::idMessageEnigmaOk);
    c.field("idMessageEnigmaNOk", &MiniGameCaveBehaviour::idMessageEnigmaNOk);
    c.field("ratio", &MiniGameCaveBehaviour::ratio);
}

VELMOR_COMPONENT(LayerComponent, "LayerComponent", "Component") {}

namespace {

// Records of older content, and the photo game's new ones, hold the zero
// quaternion, which turns nothing.
eng::Quat rotationOf(const Velmor::MyQuaternion& q) {
    const bool zero = q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0;
    return zero ? eng::Quat::identity() : eng::Quat(q);
}

}  // namespace

// --- the photo game

void MiniGameCaveBehaviour::start() {
    MiniGameComponent::start();
    eng::GameObject* photo = objInPhoto.get();
    if (!photo) {
        eng::logContentFault(*gameObject(), "MiniGameCaveBehaviour.objInPhoto names no object; nothing is moved");
        return;
    }
    // The room object's scene place falls on the photo object's template place.
    const eng::Vec3 p = photo->transform()->position();
    bx = p.x - initialObjectPos.x * ratio;
    by = p.y - initialObjectPos.y * ratio;
    gdm.takeRunningGame();
    GameDataManager* g = gdm.get();
    obj = g ? g->getObject(objectName) : nullptr;
    if (!obj) return;
    const eng::Vec3 saved = obj->position;
    if (saved.x == initialObjectPos.x && saved.y == initialObjectPos.y && saved.z == initialObjectPos.z) return;
    const eng::Vec2 at = toPhoto({saved.x, saved.y});
    photo->transform()->setPosition({at.x, at.y, kPhotoZ});
}

void MiniGameCaveBehaviour::update() { MiniGameComponent::update(); }

eng::Vec3 MiniGameCaveBehaviour::roomPlace() const {
    const eng::GameObject* photo = objInPhoto.get();
    const eng::Vec3 p = photo->transform()->position();
    const eng::Vec2 r = toRoom({p.x, p.y});
    return {r.x, r.y, kRoomZ};
}

// Any way out leaves the game at once: the record must be written whatever
// else is on screen.
void MiniGameCaveBehaviour::quit() {
    fadeOut = true;
    writeBack();
    closingMessage();
}

void MiniGameCaveBehaviour::writeBack() {
    if (!objInPhoto) return;
    GameDataManager* g = gdm.get();
    if (obj) {
        if (!g) {
            eng::logWarning("GameSingleton.Instance.GameDataManager is NULL!");
            return;
        }
        obj->position = roomPlace();
        g->UpdateObjects({obj});
        return;
    }
    if (!g) return;
    // The record is written under the name it is read back by, or the
    // photo would never find its own move again.
    const std::string name = objectName.empty() ? std::string(kDefaultObject) : objectName;
    auto rec = std::make_shared<Velmor::BaseObjectData>();
    rec->objectId = name;
    rec->prefabName = name;
    rec->isKinematic = "1";
    rec->isPossessible = "1";
    rec->currentLevel = std::string(kObjectLevel);
    rec->originLevel = std::string(kObjectLevel);
    rec->position = roomPlace();
    rec->rotation = Velmor::MyQuaternion{};
    g->UpdateObjects({rec});
    obj = rec;
}

void MiniGameCaveBehaviour::closingMessage() {
    const std::string& key = gdm.solved(enigmaMessageAltern) ? idMessageEnigmaOk : idMessageEnigmaNOk;
    if (key.empty()) return;
    if (auto* box = gameObject()->getComponent<MessageBoxComponent>()) box->Display("", key);
}

// --- the layer sheet

void LayerComponent::awake() { identity_ = gameObject()->getComponent<VelmorComponent>(); }

void LayerComponent::start() {
    GameSingleton* gs = GameSingleton::Instance();
    GameDataManager* g = gs ? gs->GameDataManager() : nullptr;
    if (!g) return;
    const std::vector<GameDataManager::ObjectRef> recs = g->GetObjectFromLevel(kLevel);
    if (recs.empty() || !recs.front()) return;
    transform()->setLocalPosition(recs.front()->position);
    transform()->setLocalRotation(rotationOf(recs.front()->rotation));
}

void LayerComponent::onDestroy() {
    // Also reached when the whole world goes at the end of the run, when the
    // game and the sheet's other components may be gone already.
    GameSingleton* gs = GameSingleton::Instance();
    GameDataManager* g = gs ? gs->GameDataManager() : nullptr;
    if (!g) return;
    const VelmorComponent* vc = identity_.get();
    if (!vc) {
        eng::logContentFault(*gameObject(), "LayerComponent: the sheet has no VelmorComponent; it is not saved");
        return;
    }
    auto rec = std::make_shared<Velmor::BaseObjectData>(gs->VelmorComponentToData(*vc));
    // A record without a name, or one the next opening would not look for,
    // would only clutter the save (or come back as a room object).
    if (rec->objectId.value_or("").empty() || rec->originLevel != std::string(kLevel) ||
        rec->currentLevel == rec->originLevel) {
        eng::logContentFault(*gameObject(), "LayerComponent: the sheet's VelmorComponent needs an objectId, the origin "
                                            "level \"miniGameCalque\" and another current level; it is not saved");
        return;
    }
    g->UpdateObjects({rec});
}
