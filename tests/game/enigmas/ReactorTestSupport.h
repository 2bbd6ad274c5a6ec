#pragma once
// A world for the components that follow enigmas: a started game on a fresh
// data folder, and rooms entered as the level flow enters them (the room's
// objects built, the level singleton's set-up run, which marks the saved
// enigmas of the room solved, then the objects' starts on the next frame).
// Every room has its settings object and a ghost tagged "Player".
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Screen.h"
#include "engine/scene/SceneLoader.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/SaveFiles.h"
#include "game/core/Utils.h"
#include "game/cutscenes/CutSceneComponent.h"
#include "game/enigmas/ReactorLinks.h"
#include "game/player/PossessorComponent.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace reactortest {

inline constexpr const char* kRoom = "00_01_depart";

// A possessor whose carried object a test chooses.
struct CarryingPossessor : PossessorComponent {
    void carry(PosessibleComponent* p) {
        if (!p && possessed.get()) possessed.get()->setPossessor(nullptr);
        possessed = p;
        if (p) p->setPossessor(this);
    }
};

class ReactorWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(data.path().empty());
        previousFolder_ = savefs::dataFolder();
        savefs::setDataFolder(data.path());
        eng::Screen::setSize(1280, 720);
        Utils::resetCaller();
        CutSceneComponent::Reset();
        Velmor::ReactorLinks::useDefaults();
    }
    void TearDown() override {
        Velmor::ReactorLinks::useDefaults();
        Utils::resetCaller();
        eng::Screen::reset();
        savefs::setDataFolder(previousFolder_);
    }

    // What the title menu does for a new game.
    GameSingleton* startGame() {
        auto* gs = t.world.createObject("LevelHelper")->addComponent<GameSingleton>();
        gs->LoadGame(GameDataManager::kSaveFileName, true);
        return gs;
    }
    GameDataManager& game() { return *GameSingleton::Instance()->GameDataManager(); }
    void solve(const std::string& id) { game().UpdateEnigma(id); }

    // Enters the room made of `objects` (JSON objects joined by commas).
    // `setUp` runs once the objects are built, before anything starts.
    // Returns after the frame of the room change: the next frame starts them.
    void enter(const std::string& objects, const std::function<void()>& setUp = {}) {
        std::string json = R"({"objects": [
            {"name": "_controller", "components": [{"type": "LevelInfo", "noFog": true}]},
            {"name": "ghostie", "tag": "Player", "position": [0, 0, -4]})";
        if (!objects.empty()) json += ",\n" + objects;
        json += "]}";
        nlohmann::json doc;
        std::string err;
        ASSERT_TRUE(eng::parseSceneJson(json, std::string(kRoom) + ".scene", doc, err, false)) << err;
        if (GameSingleton* gs = GameSingleton::Instance()) gs->setNextLevelName(kRoom);
        t.world.requestSceneChange(eng::SceneInfo{0, kRoom, ""}, [doc, setUp, this](eng::World& w, const eng::SceneInfo&) {
            loadErrors = eng::buildScene(w, doc, std::string(kRoom) + ".scene");
            if (setUp) setUp();
            return true;
        });
        t.frames(1);
    }

    template <typename T>
    T* get(const std::string& object) {
        eng::GameObject* go = t.find(object);
        return go ? go->getComponent<T>() : nullptr;
    }
    int countNamed(const std::string& name) const {
        int n = 0;
        for (eng::GameObject* go : t.world.rootObjects())
            if (go->name() == name && !go->destroying()) ++n;
        return n;
    }

    eng::test::TempFolder data;
    eng::test::TestWorld t;
    eng::PhysicsSystem physics{t.world};
    int loadErrors = 0;

private:
    std::string previousFolder_;
};

}  // namespace reactortest
