/*
 * Watches one object, looked up by name at the start, and forces it to a set position the first
 * time it is found elsewhere. start() keeps the reference, update() compares positions on each
 * frame and does the whole placement in one pass, then disables the component. A missing object
 * leaves the reference empty, and update() then does nothing.
 */
#include "game/enigmas/NexusPlaceObjectComponent.h"

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/VelmorComponent.h"
#include "game/player/MouseComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

VELMOR_COMPONENT(NexusPlaceObjectComponent, "NexusPlaceObjectComponent", "Component") {
    c.field("objectName", &NexusPlaceObjectComponent::objectName);
    c.field("position", &NexusPlaceObjectComponent::position);
    c.field("rotation", &NexusPlaceObjectComponent::rotation);
}

namespace {
// Two places closer than this are the same place.
constexpr float kSamePlaceSq = 1e-10f;
}  // namespace

void NexusPlaceObjectComponent::start() {
    eng::GameObject* go = objectName.empty() ? nullptr : eng::find(objectName);
    objectToPlace = go;
    if (!go) {
        eng::logInfo("NexusPlaceObjectComponent: no object \"", objectName, "\" in the room");
        return;
    }
    if (auto* mouse = go->getComponent<MouseComponent>()) eng::destroy(mouse);
}

void NexusPlaceObjectComponent::update() {
    eng::GameObject* go = objectToPlace.get();
    if (!go) return;
    const eng::Vec3 d = go->transform()->position() - position;
    // Squared distance against a squared limit, so no root is needed: being 0.001 off gives
    // 0.000001, above the limit, and the object is moved.
    if (d.x * d.x + d.y * d.y + d.z * d.z <= kSamePlaceSq) return;
    eng::GameObject* player = eng::findWithTag("Player");
    auto* ghost = player ? player->getComponent<PossessorComponent>() : nullptr;
    auto* possessable = go->getComponent<PosessibleComponent>();
    // The ghost lets go only if it holds this very object; carrying something else, it keeps both
    // that and its scale.
    if (ghost && possessable && ghost->Possessed() == possessable) {
        possessable->directUnpossess();
        player->transform()->setLocalScale({1, 1, 1});
    }
    go->transform()->setPosition(position);
    go->transform()->setRotation(eng::Quat::euler(rotation));
    if (auto* body = go->getComponent<eng::Rigidbody2D>()) body->setBodyType(eng::RigidbodyType2D::Kinematic);
    if (auto* vc = go->getComponent<VelmorComponent>()) {
        vc->setIsPossessible(false);
        vc->isKinematic = true;
    }
    setEnabled(false);
}
