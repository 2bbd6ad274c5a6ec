#pragma once
// A world for the level flow: the small content pack "pack-level" (a loader
// scene, two rooms, the ghost and fog templates), a fresh data folder, 2D
// physics, a 1280 x 720 screen, and every lock and cut-scene flag cleared.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Screen.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/SaveFiles.h"
#include "game/core/SaveFormat.h"
#include "game/core/Utils.h"
#include "game/cutscenes/CutSceneComponent.h"
#include "game/enigmas/PortalComponent.h"
#include "game/player/PossessorComponent.h"
#include "tests/support/TestWorld.h"

namespace leveltest {

inline const std::string kPack = std::string(VELMOR_SOURCE_DIR) + "/tests/fixtures/pack-level";

// A possessor whose carried object a test chooses.
struct CarryingPossessor : PossessorComponent {
    void carry(PosessibleComponent* p) { possessed = p; }
};

class LevelWorld : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/velmor-level-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        previousFolder_ = savefs::dataFolder();
        savefs::setDataFolder(dir);
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(kPack, err)) << err;
        eng::Screen::setSize(1280, 720);
        Utils::resetCaller();
        CutSceneComponent::Reset();
        PortalComponent::currentlyActive.reset();
    }
    void TearDown() override {
        Utils::resetCaller();
        CutSceneComponent::Reset();
        eng::Assets::instance().close();
        eng::Screen::reset();
        savefs::setDataFolder(previousFolder_);
        std::filesystem::remove_all(dir);
    }

    // What the title menu does to start a game: "LevelHelper" with the
    // singleton, then the saved game.
    GameSingleton* startGame(bool newGame, std::string* level = nullptr) {
        auto* gs = t.world.createObject("LevelHelper")->addComponent<GameSingleton>();
        std::string l = GameSingleton::Instance()->LoadGame(GameDataManager::kSaveFileName, newGame);
        if (level) *level = l;
        return gs;
    }

    // Loads a scene of the pack through the game manager and runs until it is active.
    bool loadScene(const std::string& name, int maxFrames = 30) {
        GameManager::Instance()->Load(name);
        return runUntilScene(name, maxFrames);
    }
    // Runs until `name` is active and the game manager takes the next load.
    bool runUntilScene(const std::string& name, int maxFrames = 30) {
        for (int i = 0; i < maxFrames; ++i) {
            if (t.world.activeScene().name == name && !GameManager::Instance()->isSceneLoading) return true;
            t.frames(1);
        }
        return t.world.activeScene().name == name;
    }

    // Replaces the scene by one built from JSON text, named `name`, and runs
    // the frame that loads it.
    void enterScene(const std::string& name, const std::string& json) {
        nlohmann::json doc;
        std::string err;
        ASSERT_TRUE(eng::parseSceneJson(json, name + ".scene", doc, err, false)) << err;
        t.world.requestSceneChange(eng::SceneInfo{0, name, ""}, [doc](eng::World& w, const eng::SceneInfo& s) {
            return eng::buildScene(w, doc, s.name + ".scene") == 0;
        });
        t.frames(1);
    }

    // Writes a save file as a finished game would have left it.
    void writeSave(const std::string& level, const std::vector<std::string>& enigmas = {}) {
        GameDataManager gdm(GameDataManager::kSaveFileName, true);
        gdm.LoadGame();
        for (const auto& e : enigmas) gdm.UpdateEnigma(e);
        ASSERT_TRUE(gdm.SaveGame(level));
    }
    bool saveExists() const { return std::filesystem::exists(dir + "/" + GameDataManager::kSaveFileName); }
    Velmor::SaveGameData readSave() const {
        std::ifstream in(dir + "/" + GameDataManager::kSaveFileName, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return Velmor::readSaveGameData(bytes);
    }
    static const Velmor::BaseObjectData* savedObject(const Velmor::SaveGameData& s, const std::string& id) {
        if (!s.objects) return nullptr;
        for (const auto& e : *s.objects)
            if (e && e->id == id) return e->obj.get();
        return nullptr;
    }
    int logCount(const std::string& text) const {
        int n = 0;
        for (const auto& l : t.log.lines)
            if (l.text == text) ++n;
        return n;
    }

    eng::test::TestWorld t;
    eng::PhysicsSystem physics{t.world};
    std::string dir;

private:
    std::string previousFolder_;
};

}  // namespace leveltest
