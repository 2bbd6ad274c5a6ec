/*
 * Turns saved records back into live objects and moves a possessable object's sprites between
 * sorting layers. A caller reads the rotation with savedRotation(), which repairs the zero
 * quaternion, and passes it with a position to remakeSavedObject(), which builds the object and
 * copies the record's identity onto it. The functions keep no state of their own.
 */
#include "game/enigmas/StoredObjects.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameSingleton.h"
#include "game/core/VelmorComponent.h"
#include "game/effects/glowEffectComponent.h"

namespace Velmor {

eng::Quat savedRotation(const BaseObjectData& record) {
    const MyQuaternion& q = record.rotation;
    // All four parts must be exactly 0; a quaternion such as (0, 0, 0, 1) is a real rotation and
    // is passed on as it is.
    const bool zero = q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0;
    return zero ? eng::Quat::identity() : eng::Quat(q);
}

eng::GameObject* remakeSavedObject(const BaseObjectData& record, eng::Vec3 at, eng::Quat rotation) {
    const std::string name = record.prefabName.value_or(std::string());
    auto prefab = GameSingleton::SavedObjectTemplate(name);
    if (!prefab) return nullptr;
    eng::GameObject* go = eng::instantiate(*prefab);
    if (!go) return nullptr;
    go->setName(name);
    if (eng::GameObject* stuff = eng::find("Stuff")) go->transform()->setParent(stuff->transform());
    // Set after the parenting, so that the place and rotation are applied with the final parent
    // already in force. Without a "Stuff" object the new one simply stays where instantiate() put
    // it in the hierarchy.
    go->transform()->setPosition(at);
    go->transform()->setRotation(rotation);
    if (auto* vc = go->getComponent<VelmorComponent>()) {
        // The record's own id: two stored objects of one template keep
        // their two records instead of the second overwriting the first.
        if (record.objectId) vc->objectId = *record.objectId;
        vc->prefabName = name;
        vc->currentLevel.clear();
        vc->savePositionOnFirstSave = false;
    }
    return go;
}

void setCarriedSpriteLayers(eng::GameObject& object, const char* layer) {
    if (eng::Transform* s = object.transform()->find("ObjSprite"))
        if (auto* sprite = s->gameObject()->getComponent<eng::SpriteRenderer>()) sprite->setSortingLayerName(layer);
    eng::SpriteRenderer* glow = nullptr;
    // The glow component's own reference is preferred; the child named "Glow" is looked up only
    // when that yields no sprite. An object with neither keeps its glow layer unchanged, without
    // an error.
    if (auto* effect = object.getComponentInChildren<glowEffectComponent>()) glow = effect->sprite.get();
    // Before the object has started its glow component has not found its sprite yet.
    if (!glow)
        if (eng::Transform* g = object.transform()->find("Glow")) glow = g->gameObject()->getComponent<eng::SpriteRenderer>();
    if (glow) glow->setSortingLayerName(layer);
}

}  // namespace Velmor
