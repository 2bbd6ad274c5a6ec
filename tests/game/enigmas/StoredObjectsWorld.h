#pragma once
// A world for the stores and the lift: the small pack "pack-objects" (the
// ghost, and the templates "lamp", "book" and "vase"), a started game, and
// rooms built from JSON that the level flow enters as it enters any room
// (the ghost made, the saved objects restored, the enigmas marked).
#include <string>

#include "engine/path/PathSystem.h"
#include "game/core/VelmorComponent.h"
#include "game/player/PosessibleComponent.h"
#include "tests/game/core/LevelTestSupport.h"

namespace storetest {

inline const std::string kObjectsPack = std::string(VELMOR_SOURCE_DIR) + "/tests/fixtures/pack-objects";
inline constexpr const char* kTower = "02_08_tower";
inline constexpr const char* kCellar = "02_12_cellar";

struct StoredObjectsWorld : leveltest::LevelWorld {
    void SetUp() override {
        LevelWorld::SetUp();
        eng::Assets::instance().close();
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(kObjectsPack, err)) << err;
        gs = startGame(true);
    }

    GameDataManager& game() { return *gs->GameDataManager(); }

    // A record of an object of template `prefab`, lying in `level`.
    void record(const std::string& id, const std::string& prefab, const std::string& level, eng::Vec3 at = {}) {
        auto r = std::make_shared<Velmor::BaseObjectData>();
        r->objectId = id;
        r->prefabName = prefab;
        r->originLevel = level;
        r->currentLevel = level;
        r->position = at;
        r->rotation = eng::Quat::identity();
        r->isPossessible = "1";
        r->isKinematic = "0";
        game().UpdateObjects({r});
    }
    std::string levelOf(const std::string& id) {
        for (const auto& e : *game().GetSaveGameData()->objects)
            if (e && e->obj && e->obj->objectId == id) return e->obj->currentLevel.value_or("");
        return "(none)";
    }

    // Enters `room`, made of the room's standard objects and `objects`
    // (JSON objects joined by commas), and runs its first frame.
    void enter(const std::string& room, const std::string& objects) {
        gs->setNextLevelName(room);
        enterScene(room, R"({"objects": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
            {"name": "_controller", "components": [{"type": "LevelInfo", "noFog": true, "echelleGhost": 1}]},
            {"name": "bottomLeft", "position": [-10, -5, 0]},
            {"name": "topRight", "position": [10, 5, 0]},
            {"name": "Canvas_UI"},
            {"name": "AStar", "components": [{"type": "PathFinder", "grid": {"center": [0, 0, 0], "width": 40, "depth": 20, "nodeSize": 0.5}}]},
            {"name": "Stuff"})" + (objects.empty() ? "" : ",\n" + objects) + "]}");
        t.frames(1);
    }

    // The live objects named `name` that carry a VelmorComponent.
    std::vector<eng::GameObject*> named(const std::string& name) const {
        std::vector<eng::GameObject*> out;
        for (VelmorComponent* vc : t.world.findObjectsOfType<VelmorComponent>())
            if (vc->gameObject()->name() == name && !vc->gameObject()->destroying()) out.push_back(vc->gameObject());
        return out;
    }
    PossessorComponent* possessor() {
        eng::GameObject* ghost = t.world.findWithTag("Player");
        return ghost ? ghost->getComponent<PossessorComponent>() : nullptr;
    }
    // Makes the ghost possess the object named `name`, with its animation.
    bool carry(const std::string& name) {
        auto objects = named(name);
        if (objects.empty()) return false;
        auto* pc = objects[0]->getComponent<PosessibleComponent>();
        pc->RunPosses();
        for (int i = 0; i < 400 && possessor()->Possessed() != pc; ++i) t.frames(1);
        for (int i = 0; i < 400 && (pc->animPossess || pc->finAnimPossess); ++i) t.frames(1);
        return possessor()->Possessed() == pc;
    }
    // Runs frames until `done` holds, at most `limit`; false when it never did.
    template <typename F>
    bool runUntil(F done, int limit = 1000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            t.frames(1);
        }
        return done();
    }
    bool locksFree() const {
        return Utils::callersObject.empty() && Utils::callersPortal.empty() && Utils::callersPlayer.empty() &&
               Utils::callersScroll.empty();
    }

    GameSingleton* gs = nullptr;
    eng::PathSystem paths{t.world};
};

}  // namespace storetest
