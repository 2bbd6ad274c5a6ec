#pragma once
// What the item stores and the lift share: objects that leave a room for a
// level no scene has (a store's or a lift's name) live only as records of
// the saved game, and come back as new objects made from their templates.
#include <string>

#include "engine/core/Math.h"
#include "game/core/SaveGameData.h"

namespace eng {
class GameObject;
}

namespace Velmor {

// The rotation a record holds; records of older content hold the zero
// quaternion, which turns nothing.
eng::Quat savedRotation(const BaseObjectData& record);

// Makes the record's object again from its template (through the level
// singleton's checked lookup), named after the template so that later
// visits find it by that name, with the record's id, at the world position
// `at` under the room's "Stuff". Its current level is cleared: its next
// record names the room it is in. Null when the template is refused or missing (logged).
eng::GameObject* remakeSavedObject(const BaseObjectData& record, eng::Vec3 at, eng::Quat rotation);

// Puts the sprite of a possessable object's child "ObjSprite" and its glow
// sprite on the sorting layer `layer`.
void setCarriedSpriteLayers(eng::GameObject& object, const char* layer);

}  // namespace Velmor
