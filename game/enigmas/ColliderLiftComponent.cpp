/*
 * Feeds the lift's objToLift from physics callbacks. Each stay callback reads the layer of the
 * touching collider again, so picking up or putting down an object inside the cabin updates the
 * list without the object leaving. An exit starts a delayed removal instead, and leaving_ holds
 * the objects whose removal still runs. Both callbacks accept only colliders whose parent is
 * tagged "Posessible".
 */
#include "game/enigmas/ColliderLiftComponent.h"

#include <algorithm>

#include "engine/physics/Collider2D.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "game/enigmas/ActionLiftComponent.h"
#include "game/enigmas/StoredObjects.h"
#include "game/player/PosessibleComponent.h"

VELMOR_COMPONENT(ColliderLiftComponent, "ColliderLiftComponent", "Component") {
    c.field("lift", &ColliderLiftComponent::lift);
}

void ColliderLiftComponent::start() { action(); }

ActionLiftComponent* ColliderLiftComponent::action() {
    // Looked up again on each call while empty, so a lift action not found at start can still be
    // picked up later.
    if (!actionLift)
        if (eng::GameObject* l = lift.get()) actionLift = l->getComponent<ActionLiftComponent>();
    return actionLift.get();
}

eng::GameObject* ColliderLiftComponent::objectOf(eng::Collider2D* other) {
    eng::Transform* parent = other ? other->gameObject()->transform()->parent() : nullptr;
    if (!parent || parent->gameObject()->tag() != "Posessible") return nullptr;
    return parent->gameObject();
}

void ColliderLiftComponent::onTriggerStay2D(eng::Collider2D* other) {
    eng::GameObject* go = objectOf(other);
    ActionLiftComponent* a = action();
    if (!go || !a) return;
    auto& list = a->objToLift;
    const auto at = std::find_if(list.begin(), list.end(), [go](const eng::Ref<eng::GameObject>& r) { return r.get() == go; });
    const int layer = other->gameObject()->layer();
    if (layer == PosessibleComponent::kGlowLayerFree) {
        // Stay callbacks repeat while the object is inside; the search above keeps it to one
        // entry.
        if (at == list.end()) list.emplace_back(go);
    } else if (layer == PosessibleComponent::kGlowLayerCarried) {
        Velmor::setCarriedSpriteLayers(*go, "Foreground");
        if (at != list.end()) list.erase(at);
        a->keepInRoom(go);
    }
}

void ColliderLiftComponent::onTriggerExit2D(eng::Collider2D* other) {
    eng::GameObject* go = objectOf(other);
    if (!go) return;
    if (auto* pc = go->getComponent<PosessibleComponent>()) pc->disablePutGlowInFront = false;
    Velmor::setCarriedSpriteLayers(*go, "Foreground");
    if (ActionLiftComponent* a = action()) a->keepInRoom(go);
    // Each leaving object has its own delay: with one shared, a second
    // object leaving meanwhile stayed on the list and travelled from
    // outside the cabin.
    eng::Ref<eng::GameObject> ref(go);
    // A second exit during the delay doesn't restart it: out at 0 s and again at 0.1 s, the object
    // is still dropped at about 0.2 s.
    if (std::find(leaving_.begin(), leaving_.end(), ref) != leaving_.end()) return;
    leaving_.push_back(ref);
    startRoutine(RemoveDelayed(ref), "RemoveDelayed");
}

eng::Routine ColliderLiftComponent::RemoveDelayed(eng::Ref<eng::GameObject> go) {
    co_await eng::wait(kRemoveDelay);
    if (ActionLiftComponent* a = action()) {
        auto& list = a->objToLift;
        list.erase(std::remove(list.begin(), list.end(), go), list.end());
    }
    // Done even without a lift action, otherwise later exits of this object would be ignored.
    leaving_.erase(std::remove(leaving_.begin(), leaving_.end(), go), leaving_.end());
}
