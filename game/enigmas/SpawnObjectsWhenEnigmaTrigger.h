#pragma once
// Brings new objects into the room once every enigma of `enigmas` is solved
// (at once for an empty list): each template of `prefabs` is made at its
// place of `positions` (or at the spawner's own position), named exactly as
// the template, and its record goes into the saved game at once, so the
// core's room set-up brings it back on later visits. A template is made at
// most once: an object of its name in the room, or a saved record whose
// template is that name, stands in the way. The object at
// `launchPossesObjectAtIndex` is handed to the ghost as it appears.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneLoader.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"

class SpawnObjectsWhenEnigmaTrigger : public eng::Component {
public:
    std::vector<std::shared_ptr<eng::PrefabAsset>> prefabs;
    std::vector<eng::Vec3> positions;
    std::vector<std::string> enigmas;
    int launchPossesObjectAtIndex = -1;
    bool UseGameObjectPositions = false;
    bool swapSortingLayer = false;
    eng::Ref<GameSingleton> gs;

    // The name a template's objects and records go by.
    static std::string templateName(const eng::PrefabAsset& prefab);

    void start() override;
    void update() override;

private:
    eng::GameObject* spawn(size_t k, std::vector<GameDataManager::ObjectRef>& records);
    void possess(eng::GameObject& spawned);

    // What this spawner made, by template: while it lives, nothing needs looking up.
    std::vector<eng::Ref<eng::GameObject>> made_;
};
