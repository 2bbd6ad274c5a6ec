/*
 * Waits, polling each frame, until a list of enigmas is solved, then makes the missing objects
 * from their templates and writes their records to the saved game in one batch. start() only
 * reports content mistakes; update() decides which templates are due, spawn() builds one object
 * and adds its record to the batch, and possess() may hand it to the ghost. The template name is
 * the link between object, record and template, so it is used both for naming and for the checks
 * against making something twice.
 */
#include "game/enigmas/SpawnObjectsWhenEnigmaTrigger.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/EnigmaLooks.h"
#include "game/enigmas/EnigmaWatch.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"


VELMOR_COMPONENT(SpawnObjectsWhenEnigmaTrigger, "SpawnObjectsWhenEnigmaTrigger", "Component") {
    c.field("prefabs", &SpawnObjectsWhenEnigmaTrigger::prefabs);
    c.field("positions", &SpawnObjectsWhenEnigmaTrigger::positions);
    c.field("enigmas", &SpawnObjectsWhenEnigmaTrigger::enigmas);
    c.field("launchPossesObjectAtIndex", &SpawnObjectsWhenEnigmaTrigger::launchPossesObjectAtIndex);
    c.field("UseGameObjectPositions", &SpawnObjectsWhenEnigmaTrigger::UseGameObjectPositions);
    c.field("swapSortingLayer", &SpawnObjectsWhenEnigmaTrigger::swapSortingLayer);
}

// The asset's own name wins; the "name" entry of its root data is the fallback, and the result is
// empty when that entry is absent or not a string.
std::string SpawnObjectsWhenEnigmaTrigger::templateName(const eng::PrefabAsset& prefab) {
    if (!prefab.name.empty()) return prefab.name;
    const auto it = prefab.root.find("name");
    return it != prefab.root.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void SpawnObjectsWhenEnigmaTrigger::start() {
    gs = GameSingleton::Instance();
    made_.assign(prefabs.size(), nullptr);
    for (size_t k = 0; k < prefabs.size(); ++k)
        if (!prefabs[k])
            eng::logContentFault(*gameObject(), "SpawnObjectsWhenEnigmaTrigger.prefabs: template " + std::to_string(k) +
                                                    " is missing");
    // An index of -1 passes this check and means that nothing is handed over, as no k in update()
    // equals it. With three templates the usable indices are 0 to 2, so 3 is reported.
    if (launchPossesObjectAtIndex >= int(prefabs.size()))
        eng::logContentFault(*gameObject(), "SpawnObjectsWhenEnigmaTrigger.launchPossesObjectAtIndex: there is no template " +
                                                std::to_string(launchPossesObjectAtIndex) + " to possess");
}

void SpawnObjectsWhenEnigmaTrigger::update() {
    GameSingleton* singleton = gs.get();
    GameDataManager* gdm = singleton ? singleton->GameDataManager() : nullptr;
    // This holds on every later frame too, so the checks in the loop below are what keep the
    // templates from being made again.
    if (!gdm || !Velmor::allSolved(*gdm, enigmas)) return;
    if (made_.size() != prefabs.size()) made_.resize(prefabs.size());

    std::vector<GameDataManager::ObjectRef> records;
    for (size_t k = 0; k < prefabs.size(); ++k) {
        // A missing template was reported by start() and is skipped here, so that spawn() can
        // dereference prefabs[k] without testing it.
        if (!prefabs[k] || made_[k]) continue;
        const std::string name = templateName(*prefabs[k]);
        if (gdm->ObjectExist(name) || eng::find(name)) continue;
        made_[k] = spawn(k, records);
    }
    gdm->UpdateObjects(records);
}

eng::GameObject* SpawnObjectsWhenEnigmaTrigger::spawn(size_t k, std::vector<GameDataManager::ObjectRef>& records) {
    const eng::PrefabAsset& prefab = *prefabs[k];
    eng::GameObject* go = eng::instantiate(prefab);
    if (!go) return nullptr;
    if (swapSortingLayer) {
        if (auto* layers = go->getComponent<ChangeSpriteSortingLayer>())
            layers->SwapSortingLayer();
        else
            eng::logWarning("SpawnObjectsWhenEnigmaTrigger: \"", prefab.path, "\" has no ChangeSpriteSortingLayer to swap");
    }
    // The spawner's place is both the choice for UseGameObjectPositions and the fallback: with
    // three templates and two positions, template 2 appears here, with a warning.
    eng::Vec3 at = transform()->position();
    if (!UseGameObjectPositions) {
        if (k < positions.size())
            at = positions[k];
        else
            eng::logWarning("SpawnObjectsWhenEnigmaTrigger on \"", gameObject()->path(), "\": no position for template ", k,
                            "; it appears at the spawner");
    }
    // Place and name must be final before the record is made below, since the record is a snapshot
    // of the object and later visits look for it under the template's name.
    go->transform()->setPosition(at);
    go->setName(templateName(prefab));

    if (auto* vc = go->getComponent<VelmorComponent>())
        records.push_back(std::make_shared<Velmor::BaseObjectData>(gs->VelmorComponentToData(*vc)));
    else
        eng::logWarning("SpawnObjectsWhenEnigmaTrigger: \"", go->name(), "\" has no VelmorComponent and is not saved");

    // Comes after the record is queued and after the object is placed, because possess() moves the
    // ghost to the object's position.
    if (int(k) == launchPossesObjectAtIndex) possess(*go);
    return go;
}

void SpawnObjectsWhenEnigmaTrigger::possess(eng::GameObject& spawned) {
    eng::GameObject* ghost = eng::findWithTag("Player");
    auto* posessible = spawned.getComponent<PosessibleComponent>();
    if (!ghost || !posessible) {
        eng::logWarning("SpawnObjectsWhenEnigmaTrigger: \"", spawned.name(), "\" cannot be handed to the ghost (",
                        ghost ? "it is not possessable" : "there is no ghost", ")");
        return;
    }
    ghost->transform()->setPosition(spawned.transform()->position());
    auto* possessor = ghost->getComponent<PossessorComponent>();
    // A ghost that already carries something must let go of it before the new object takes its
    // possessor. The index is then set to -1, so a later spawn by this component hands nothing
    // over. With empty hands the object's own RunPosses() does the work instead.
    if (PosessibleComponent* carried = possessor ? possessor->Possessed() : nullptr) {
        carried->directUnpossess();
        posessible->setPossessor(possessor);
        posessible->directPossess();
        launchPossesObjectAtIndex = -1;
    } else {
        posessible->RunPosses();
    }
}
