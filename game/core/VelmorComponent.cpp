/*
 * Registers the identity and save settings of a scene object as named fields and, when the object
 * starts, checks it against the saved game. The check looks up the object's record by id and
 * removes the whole object, not just this component, if the record names another room than the
 * current one.
 */
#include "game/core/VelmorComponent.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/GameSingleton.h"

VELMOR_COMPONENT(VelmorComponent, "VelmorComponent", "Component") {
    c.field("objectId", &VelmorComponent::objectId);
    c.field("prefabName", &VelmorComponent::prefabName);
    c.field("saveObject", &VelmorComponent::saveObject);
    c.field("saveTransform", &VelmorComponent::saveTransform);
    c.field("savePhysics", &VelmorComponent::savePhysics);
    c.field("ISPOS", &VelmorComponent::ISPOS);
    c.field("originLevel", &VelmorComponent::originLevel);
    c.field("currentLevel", &VelmorComponent::currentLevel);
    c.field("isKinematic", &VelmorComponent::isKinematic);
    c.field("savePositionOnFirstSave", &VelmorComponent::savePositionOnFirstSave);
    c.field("disableSecurityTwin", &VelmorComponent::disableSecurityTwin);
}

void VelmorComponent::setIsPossessible(bool value) {
    eng::logInfo("SET");
    ISPOS = value;
}

void VelmorComponent::start() {
    GameSingleton* gs = GameSingleton::Instance();
    ::GameDataManager* gdm = gs ? gs->GameDataManager() : nullptr;
    // Past this line gs is set too, since gdm can only come from it.
    if (!gdm || disableSecurityTwin) return;
    // The record is found by its template name, which the scenes keep equal
    // to the object's id.
    GameDataManager::ObjectRef r = gdm->getObject(objectId);
    // An object without a record stays as the scene placed it.
    if (r && r->currentLevel != gs->CurrentLevelName()) eng::destroy(gameObject());
}
