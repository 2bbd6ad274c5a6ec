#pragma once
// A world for the mini-games: the message-box world (demo pack, camera,
// ghost, started game) with the ghost's movement component, and helpers to
// open a game from a launcher, tap its controls and close message boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/minigames/ActionStartMiniGame.h"
#include "game/minigames/MiniGameComponent.h"
#include "game/player/GhostieComponent.h"
#include "tests/game/interface/BoxTestSupport.h"

namespace minigametest {

class MiniGameWorld : public boxtest::BoxWorld {
protected:
    void SetUp() override {
        BoxWorld::SetUp();
        ghostie = ghost->addComponent<GhostieComponent>();
        ghostie->setEnabled(false);
        camera->setAspect(16.f / 9.f);
    }

    // A room object named `name` with an enigma, a message box and a
    // launcher of `game`, plus `extra` launcher fields.
    ActionStartMiniGame* launcher(const std::string& name, const std::string& game, const std::string& extra = "") {
        const std::string json = R"({"objects": [{"name": ")" + name + R"(", "tag": "Enigma", "components": [
            {"type": "AudioSource", "playOnAwake": false}, {"type": "EnigmaComponent"},
            {"type": "MessageBoxComponent"},
            {"type": "ActionStartMiniGame", "namePrefabGame": ")" +
                                 game + R"(", "noEnigma": true)" + extra + "}]}]}";
        EXPECT_EQ(t.load(json), 0) << json;
        t.frames(1);
        return t.find(name)->getComponent<ActionStartMiniGame>();
    }
    // Opens the launcher's game and runs its fade-in to the end.
    MiniGameComponent* open(ActionStartMiniGame* l) {
        l->doIt();
        eng::GameObject* g = l->minigame.get();
        EXPECT_NE(g, nullptr);
        if (!g) return nullptr;
        auto* game = g->getComponent<MiniGameComponent>();
        for (int i = 0; i < 200 && (!game->started() || game->fadeIn); ++i) t.frames(1);
        EXPECT_FALSE(game->fadeIn);
        return game;
    }
    // A tap on the control `name` of the running game.
    void tap(ActionStartMiniGame* l, const std::string& name) {
        eng::Transform* c = l->minigame ? l->minigame->transform()->find(name) : nullptr;
        ASSERT_NE(c, nullptr) << name;
        CursorScript::OnObjectPointerDownEvent(c->gameObject());
        t.frames(1);
    }
    // Taps until every message box is closed.
    void closeBoxes() {
        for (int i = 0; i < 400 && bubbles() > 0; ++i) {
            t.runFor(0.3f);
            press();
            release();
        }
        t.frames(2);
        ASSERT_EQ(bubbles(), 0);
    }
    // Runs until the launcher handled the end of its game.
    void runToEnd(ActionStartMiniGame* l) {
        for (int i = 0; i < 400 && l->gameOn; ++i) t.frames(1);
        ASSERT_FALSE(l->gameOn);
    }
    static void key(InputManager::KeyName name, Key::KeyState state) {
        Key k("test", name);
        k.curState = state;
        InputManager::OnInputEvent(k);
    }
    static int objectLocks(const std::string& k) {
        return int(std::count(Utils::callersObject.begin(), Utils::callersObject.end(), k));
    }
    static int portalLocks(const std::string& k) {
        return int(std::count(Utils::callersPortal.begin(), Utils::callersPortal.end(), k));
    }
    bool frozen() const {
        return level->disableScrolling && ghostie->disabled && possessor->unpossessDisabled;
    }

    GhostieComponent* ghostie = nullptr;
};

}  // namespace minigametest
