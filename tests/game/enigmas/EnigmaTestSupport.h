#pragma once
// A world for the enigmas and actions: a started game (the "LevelHelper"
// with its saved game, new, in a fresh data folder), 2D physics, in-memory
// preferences and game service, and helpers to build rooms, carry objects
// and hear the enigma event.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/PhysicsSystem.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/SaveFiles.h"
#include "game/core/Utils.h"
#include "game/cutscenes/CutSceneComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MessageBoxSpeaker.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"
#include "tests/support/LocalServices.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace enigmatest {

// A message box that writes down what it was asked to say ("FakeMessageBox"
// in scenes). `said` holds the ids, `lines` the pairs.
struct FakeMessageBox : eng::Component, MessageBoxSpeaker {
    std::vector<std::pair<std::string, std::string>> lines;
    std::vector<std::string> said;
    bool messageBoxDisabled = false;
    // Called after each line (tests look at the world at that moment).
    std::function<void(const std::string& id)> onSpeak;

    void speak(const std::string& mess, const std::string& id) override {
        lines.emplace_back(mess, id);
        said.push_back(id);
        if (onSpeak) onSpeak(id);
    }
    void setMessageBoxDisabled(bool disabled) override { messageBoxDisabled = disabled; }
};

// A possessor whose carried object a test chooses.
struct CarryingPossessor : PossessorComponent {
    void carry(PosessibleComponent* p) { possessed = p; }
};

class EnigmaWorld : public ::testing::Test {
protected:
    void SetUp() override {
        previousFolder_ = savefs::dataFolder();
        savefs::setDataFolder(data.path());
        Utils::resetCaller();
        CutSceneComponent::Reset();
        auto* helper = t.world.createObject("LevelHelper");
        gs = helper->addComponent<GameSingleton>();
        gs->LoadGame(GameDataManager::kSaveFileName, true);
        ear = t.world.createObject("ear");
        eng::dontDestroyOnLoad(ear);
        save().OnEnigmaUpdated.add([this](const std::string& id) { heard.push_back(id); }, ear);
    }
    void TearDown() override {
        Utils::resetCaller();
        CutSceneComponent::Reset();
        savefs::setDataFolder(previousFolder_);
    }

    GameDataManager& save() { return *gs->GameDataManager(); }
    bool saved(const std::string& id) {
        const auto& e = save().Enigmas();
        return std::find(e.begin(), e.end(), id) != e.end();
    }

    // Builds objects from JSON into the current room; fails the test on a
    // loader error.
    void build(const std::string& json) { ASSERT_EQ(t.load(json), 0) << json; }
    // Replaces the room by one built from JSON (objects kept across loads
    // stay) and runs the frame that loads it.
    void enterRoom(const std::string& name, const std::string& json) {
        nlohmann::json doc;
        std::string err;
        ASSERT_TRUE(eng::parseSceneJson(json, name + ".scene", doc, err, false)) << err;
        t.world.requestSceneChange(eng::SceneInfo{0, name, ""}, [doc](eng::World& w, const eng::SceneInfo& s) {
            return eng::buildScene(w, doc, s.name + ".scene") == 0;
        });
        t.frames(1);
    }

    EnigmaComponent* enigma(const std::string& name) {
        eng::GameObject* go = t.find(name);
        return go ? go->getComponent<EnigmaComponent>() : nullptr;
    }
    template <typename T>
    T* component(const std::string& object) {
        eng::GameObject* go = t.find(object);
        return go ? go->getComponent<T>() : nullptr;
    }

    // The ghost (tag "Player") with a possessor the test drives and the
    // ghost's power flags; its movement stays off.
    CarryingPossessor* addGhost() {
        auto* g = t.world.createObject("ghostie");
        g->setTag("Player");
        possessor = g->addComponent<CarryingPossessor>();
        ghost = g->addComponent<GhostieComponent>();
        ghost->setEnabled(false);
        return possessor;
    }
    // A possessable object of this name, carried by the ghost.
    PosessibleComponent* carry(const std::string& name) {
        auto* p = t.world.createObject(name)->addComponent<PosessibleComponent>();
        possessor->carry(p);
        return p;
    }

    eng::test::TempFolder data;
    eng::test::TestWorld t;
    eng::PhysicsSystem physics{t.world};
    eng::test::LocalServices services{t.world};
    GameSingleton* gs = nullptr;
    eng::GameObject* ear = nullptr;
    std::vector<std::string> heard;
    CarryingPossessor* possessor = nullptr;
    GhostieComponent* ghost = nullptr;

private:
    std::string previousFolder_;
};

}  // namespace enigmatest
