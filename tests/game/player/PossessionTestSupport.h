/*
 * Gives the possession tests a loaded room, direct pointers to the ghost, its possessor and the
 * lantern, and the steps they share. SetUp clears leftover state, starts a game, loads the text of
 * room() and runs one frame before it takes the pointers and adds the recorders. A test then
 * starts a possession on the lantern, lets runUntil step frames until the animation flags drop,
 * and reads the result from the components. What would be shown or played ends up as lines of text
 * in the fixture's vectors.
 */
#pragma once
// A room for possession: a started game (the level singleton with a new
// saved game), the room's objects ("_controller", the corners, "Stuff",
// "AStar", "Canvas_UI"), the ghost with its possessor, the cursor, three
// portals, and a lantern that keeps the possessable object's contract. The
// services of other subsystems are replaced by recorders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/path/PathFinder.h"
#include "engine/path/PathSystem.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/GameSingleton.h"
#include "game/core/Utils.h"
#include "game/core/VelmorComponent.h"
#include "game/cutscenes/CutSceneComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/core/CharacterSoundComponent.h"
#include "game/interface/DisplayTutoBox.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/PossessorComponent.h"
#include "tests/game/player/PlayerTestSupport.h"

namespace possessiontest {

// The lantern stands at (3, -2) inside the room (-10..10, -5..5); the ghost
// floats at the room's middle.
constexpr const char* kRoom = R"({"objects": [
  {"name": "_controller", "components": [{"type": "LevelInfo", "echelleGhost": 1}]},
  {"name": "bottomLeft", "position": [-10, -5, 0]},
  {"name": "topRight", "position": [10, 5, 0]},
  {"name": "Canvas_UI"},
  {"name": "AStar", "components": [{"type": "PathFinder", "grid": {"center": [0, 0, 0], "width": 40, "depth": 20,
                                     "nodeSize": 0.5, "obstacleMask": 126976, "obstacleTest": 1}}]},
  {"name": "Cursor", "position": [0, 0, -1], "components": [{"type": "SpriteRenderer"}, {"type": "CursorScript"}]},
  {"name": "ghostie", "tag": "Player", "position": [0, 0, -4],
   "components": [{"type": "Seeker"}, {"type": "PossessorComponent"}, {"type": "GhostieComponent"}],
   "children": [{"name": "normal", "tag": "PlayerSprite", "components": [{"type": "SpriteRenderer"}]}]},
  {"name": "portalOpen", "tag": "Portal", "position": [-9, 0, 0],
   "components": [{"type": "BoxCollider2D", "isTrigger": true}, {"type": "PortalComponent", "canIPassWithObject": true}]},
  {"name": "portalClosed", "tag": "Portal", "position": [9, 0, 0],
   "components": [{"type": "BoxCollider2D", "isTrigger": true}, {"type": "PortalComponent", "canIPassWithObject": false}]},
  {"name": "portalOff", "tag": "Portal", "position": [0, 4, 0],
   "components": [{"type": "BoxCollider2D", "isTrigger": true, "enabled": false},
                  {"type": "PortalComponent", "canIPassWithObject": false}]},
  {"name": "Stuff", "children": [
    {"name": "lantern", "tag": "Posessible", "position": [3, -2, 0],
     "components": [{"type": "Rigidbody2D", "gravityScale": 0}, {"type": "BoxCollider2D", "size": [0.5, 1]},
                    {"type": "VelmorComponent", "objectId": "lantern", "prefabName": "lantern", "ISPOS": true},
                    {"type": "SpriteRenderer"}, {"type": "AudioSource", "playOnAwake": false},
                    {"type": "PosessibleComponent", "materialSound": 1}],
     "children": [
       {"name": "ObjSprite", "components": [{"type": "SpriteRenderer", "sortingLayerName": "Character"}]},
       {"name": "Glow", "layer": 23, "components": [
         {"type": "SpriteRenderer", "sortingLayerName": "Character", "color": [1, 1, 1, 0]},
         {"type": "CircleCollider2D", "isTrigger": true}]},
       {"name": "PossesEffect", "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 0]}]}]}
  ]}
]})";

class PossessionWorld : public playertest::PlayerWorld {
protected:
    // The room loaded; a fixture may give the lantern another component.
    virtual std::string room() const { return kRoom; }
    // The caller and cutscene state lives outside the world, so it is reset here as well as in
    // TearDown and no test depends on the one before it. The game exists before the room is
    // loaded, so the room's objects can use it from their first frame. A failed load ends SetUp
    // with the pointers still null, and the test body is then not run.
    void SetUp() override {
        PlayerWorld::SetUp();
        Utils::resetCaller();
        CutSceneComponent::Reset();
        gs = t.world.createObject("LevelHelper")->addComponent<GameSingleton>();
        gs->LoadGame(GameDataManager::kSaveFileName, true);
        gs->_currentLevelName = "00_01_depart";
        ASSERT_EQ(t.load(room()), 0);
        // The objects start during this frame; the pointers below are taken after it, so a test
        // sees started components.
        t.frames(1);
        lantern = t.find("lantern")->getComponent<PosessibleComponent>();
        ghostObj = t.find("ghostie");
        possessor = ghostObj->getComponent<PossessorComponent>();
        ghost = ghostObj->getComponent<GhostieComponent>();
        body = lantern->gameObject()->getComponent<eng::Rigidbody2D>();
        // The real boxes and voice, with what they are asked to show and play written down.
        lantern->gameObject()->addComponent<RecordingBox>()->log = &messages;
        recordTutorials(t.find("Canvas_UI"));
        ghostObj->addComponent<RecordingVoice>()->log = &voices;
    }
    void TearDown() override {
        Utils::resetCaller();
        CutSceneComponent::Reset();
        PlayerWorld::TearDown();
    }

    // Declared ahead because recordTutorials returns a pointer to it; the body of that function
    // needs the full type and so stands after the class.
    struct RecordingTuto;
    // The canvas gets a tutorial box that writes down what it shows and closes.
    RecordingTuto* recordTutorials(eng::GameObject* canvas);

    // The using line keeps the base's other Display overloads visible, which the override would
    // hide. An entry is the owner's name and the id, such as "lantern:" followed by the id; the
    // text is dropped.
    struct RecordingBox : MessageBoxComponent {
        using MessageBoxComponent::Display;
        void Display(const std::string&, const std::string& id) override {
            log->push_back(gameObject()->name() + ":" + id);
        }
        std::vector<std::string>* log = nullptr;
    };
    struct RecordingTuto : DisplayTutoBox {
        using DisplayTutoBox::Display;
        // The position is cut to whole numbers towards zero, so (3.7, -2.5) is written as "3,-2".
        // A call with no position writes "0,0", the same as one at the origin.
        void Display(const std::string&, const std::string& id, std::optional<eng::Vec3> pos, const std::string& name,
                     bool center, bool clickClose) override {
            const eng::Vec3 p = pos.value_or(eng::Vec3{});
            shown->push_back(id + "@" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + " " + name +
                             (center ? " centred" : "") + (clickClose ? " tap-closes" : ""));
            // As the real box does, the shown box is an object tagged "MessageBox".
            if (makesBubble) gameObject()->world()->createObject("tutoBubble")->setTag("MessageBox");
        }
        // Off unless a test asks for it, since the tagged object stays in the world: CloseTuto
        // below writes down the name and destroys nothing.
        bool makesBubble = false;
        void CloseTuto(const std::string& name) override { closed->push_back(name); }
        std::vector<std::string>* shown = nullptr;
        std::vector<std::string>* closed = nullptr;
    };
    struct RecordingVoice : CharacterSoundComponent {
        // The volume is cut to four characters and not rounded: 0.5 becomes "0.50" and 0.999
        // becomes "0.99".
        void playSound(int type, float volume) override {
            log->push_back(gameObject()->name() + " " + std::to_string(type) + " " + std::to_string(volume).substr(0, 4));
        }
        std::vector<std::string>* log = nullptr;
    };

    // Runs frames until `done` or `max` frames; the number run.
    template <typename F>
    int runUntil(F done, int max = 400) {
        // `done` is asked before the first frame, so the result is 0 if it already holds. Running
        // into `max` is not a failure here; the caller's next expectation has to catch it.
        int n = 0;
        while (!done() && n < max) {
            t.frames(1);
            ++n;
        }
        return n;
    }
    // Possesses the lantern and runs until it is carried.
    void carryLantern() {
        lantern->RunPosses();
        runUntil([&] { return !lantern->animPossess && !lantern->finAnimPossess; });
        // A fatal assertion in a helper returns from the helper alone, so the calling test carries
        // on after a failed carry.
        ASSERT_EQ(possessor->Possessed(), lantern);
    }
    // Holds the lock of kind `list` under the lantern's key.
    bool holds(const std::vector<std::string>& list) const {
        return std::find(list.begin(), list.end(), lantern->lockKey()) != list.end();
    }
    std::string sortingLayerOf(const char* child) const {
        return lantern->transform()->find(child)->gameObject()->getComponent<eng::SpriteRenderer>()->sortingLayerName();
    }
    int layerOf(const char* child) const { return lantern->transform()->find(child)->gameObject()->layer(); }
    eng::BoxCollider2D* portalBox(const char* name) const { return t.find(name)->getComponent<eng::BoxCollider2D>(); }
    // Reads the renderer's enabled switch, not its alpha or the ghost's scale.
    bool ghostShown() const {
        return ghostObj->transform()->find("normal")->gameObject()->getComponent<eng::SpriteRenderer>()->enabled();
    }

    eng::PathSystem paths{t.world};
    GameSingleton* gs = nullptr;
    PosessibleComponent* lantern = nullptr;
    eng::GameObject* ghostObj = nullptr;
    PossessorComponent* possessor = nullptr;
    GhostieComponent* ghost = nullptr;
    eng::Rigidbody2D* body = nullptr;
    // The recorders hold the addresses of these vectors, so a test may clear one between steps and
    // later entries still arrive.
    std::vector<std::string> messages, tutorials, closed, voices;
};

// Defined in a header that more than one test file includes, hence inline. The two targets are set
// at once because Display and CloseTuto use them unchecked.
inline PossessionWorld::RecordingTuto* PossessionWorld::recordTutorials(eng::GameObject* canvas) {
    auto* tuto = canvas->addComponent<RecordingTuto>();
    tuto->shown = &tutorials;
    tuto->closed = &closed;
    return tuto;
}

}  // namespace possessiontest
