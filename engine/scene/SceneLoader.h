#pragma once
// Scenes and templates as JSON, and Instantiate.
//
// An object:
//   { "name": "Door", "tag": "Untagged", "layer": "Default", "active": true,
//     "position": [x, y, z], "rotation": {"euler": [0, 0, 90]}, "scale": [1, 1, 1],
//     "components": [ { "type": "SpriteRenderer", "enabled": true, "sortingOrder": 2, ... } ],
//     "children": [ ... ] }
// A scene: { "objects": [ object, ... ] }. A template (".prefab"): one object.
// Component members other than "type" and "enabled" are the class's fields;
// references to objects are paths of names from a root object of the same
// scene or template ("Canvas_UI/Panel"), references to assets are
// {"bundle": ..., "path": ...} or {"resource": ...}.
// A bad field is logged with the file and the object, and the load goes on.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/scene/FieldTraits.h"

namespace eng {

class World;
class GameObject;
class Transform;

// A parsed template, as assets load it.
struct PrefabAsset : Asset {
    nlohmann::json root;
};

// Parses scene or template text. Only the JSON syntax and the top-level shape
// are checked here; bad fields are reported while building.
bool parseSceneJson(std::string_view text, const std::string& file, nlohmann::json& out, std::string& error,
                    bool isTemplate);

// Builds every object of a parsed scene into the world's current scene and
// runs their creation callbacks. Returns the number of errors logged.
int buildScene(World& world, const nlohmann::json& scene, const std::string& file);

// Builds one object tree (a template's root) under `parent`. Returns the root.
GameObject* buildObject(World& world, const nlohmann::json& object, const std::string& file, Transform* parent,
                        int* errors = nullptr);

// Content that names what its scene does not have (an object, an enigma, a
// template a component needs), found once the objects are built: logged as a
// bad field is, with the scene's file and the object's path, and the game
// goes on. `what` starts with the component and field ("DoorComponent.portal: ...").
void logContentFault(const GameObject& object, std::string_view what);
// The file named in those lines: the file of the scene `object` was built
// in, or the scene's name when it was not built from a file.
std::string contentFile(const GameObject& object);

// Copies of a template or of a live object. The copy is named as the
// original followed by "(Clone)".
GameObject* instantiate(const PrefabAsset& prefab, Transform* parent = nullptr);
GameObject* instantiate(const PrefabAsset& prefab, Vec3 position, Quat rotation, Transform* parent = nullptr);
GameObject* instantiate(GameObject* original, Transform* parent = nullptr);
GameObject* instantiate(GameObject* original, Vec3 position, Quat rotation, Transform* parent = nullptr);

}  // namespace eng
