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

// Copies of a template or of a live object. The copy is named as the
// original followed by "(Clone)".
GameObject* instantiate(const PrefabAsset& prefab, Transform* parent = nullptr);
GameObject* instantiate(const PrefabAsset& prefab, Vec3 position, Quat rotation, Transform* parent = nullptr);
GameObject* instantiate(GameObject* original, Transform* parent = nullptr);
GameObject* instantiate(GameObject* original, Vec3 position, Quat rotation, Transform* parent = nullptr);

}  // namespace eng
