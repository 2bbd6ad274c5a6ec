/*
 * Sets up a world in which a text or hall scene runs frame by frame and can be questioned
 * afterwards. SetUp() starts a game and places the camera, ghost, colliders and bands; a test then
 * adds its scene with scene(), which turns a table of rows into the controller. play() advances
 * the frames and stands in for the reader by closing bubbles. What was said is read from the
 * scene's own recording box, while the one shared list is given to every box made here. The
 * remaining checks read the game data, the lock lists and the band animators.
 */
#pragma once
// A room for the text and hall scenes: a camera over a 20 x 10 room, the
// ghost (which walks straight to a locked target, and whose carried object a
// test chooses), its sprite's collider for the zones, the bands, and scene
// objects with bubble makers that record each line. A scene's controller is
// made from its table (see DemonSceneSupport.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "game/player/PosessibleComponent.h"
#include "tests/game/cutscenes/DemonSceneSupport.h"

namespace scenetest {

using demontest::controllerFor;
using demontest::RecordingBox;
using demontest::Spoken;

class TextRoom : public leveltest::LevelWorld {
protected:
    void SetUp() override {
        LevelWorld::SetUp();
        gs = startGame(true);
        eng::GameObject* c = t.world.createObject("Main Camera");
        c->setTag("MainCamera");
        cam = c->addComponent<eng::Camera>();
        cam->orthographicSize = 5;
        cam->setAspect(16.0f / 9.0f);
        // With half height 5 and aspect 16/9 the half width is about 8.89, so from x = -1 the view
        // spans -9.89 to 7.89. That is just inside the room's -10, with about 2.11 of travel to
        // the right and none up or down.
        c->transform()->setPosition({-1, 0, -10});
        gs->camMinX = -10;
        gs->camMaxX = 10;
        gs->camMinY = -5;
        gs->camMaxY = 5;

        ghost = t.world.createObject("ghostie");
        ghost->setTag("Player");
        ghost->transform()->setPosition({-6, -1, -4});
        ghostie = ghost->addComponent<GhostieComponent>();
        possessor = ghost->addComponent<leveltest::CarryingPossessor>();
        eng::GameObject* s = t.world.createObject("sprite");
        s->setTag("PlayerSprite");
        s->transform()->setParent(ghost->transform(), false);
        sprite = s->addComponent<eng::BoxCollider2D>();
        // Carries neither player tag, for checking that a zone does not answer to just any
        // collider.
        eng::GameObject* o = t.world.createObject("not the ghost");
        otherCollider = o->addComponent<eng::BoxCollider2D>();

        std::string err;
        // There is no transition on goIn: the animator merely keeps the value, and bandsIn() reads
        // it back.
        bandsController = eng::AnimatorController::fromText(
            R"({"parameters": [{"name": "goIn", "type": "bool"}],
                "layers": [{"name": "Base", "defaultState": "out", "states": [{"name": "out", "clip": {"length": 1}}]}]})",
            "bands.controller", err);
        ASSERT_TRUE(bandsController) << err;
        for (const char* name : {"blackDown", "blackUp"}) {
            auto* a = t.world.createObject(name)->addComponent<eng::Animator>();
            a->setController(bandsController);
            bands.push_back(a);
        }
    }

    // A scene of class T on its own object with a recording bubble maker.
    template <class T>
    T* scene(const std::string& name, const std::vector<CutSceneObject>& rows) {
        eng::GameObject* go = t.world.createObject(name);
        go->addComponent<eng::BoxCollider2D>();
        boxes.push_back(go->addComponent<RecordingBox>());
        boxes.back()->heard = &heard;
        T* s = go->addComponent<T>();
        // Set after the component is added but before any frame runs, so the scene has its
        // controller by its first update.
        s->animCutScene = controllerFor(rows);
        return s;
    }

    // Runs frames, closing each bubble after `readFrames`, until `done` or `maxFrames`.
    template <class Done>
    void play(RecordingBox* recording, Done done, int maxFrames = 2000, int readFrames = 3) {
        // A scene may destroy its own object, and the box with it. The reference then turns false
        // and play() returns, even if `done` does not hold yet.
        eng::Ref<RecordingBox> box = recording;
        int open = 0;
        for (int i = 0; i < maxFrames && !done(); ++i) {
            t.frames(1);
            if (!box) return;
            // Counts the frames on which a bubble was seen open: with readFrames 3 it is closed on
            // the third, and the count starts over for the next one.
            if (box->bubble && ++open >= readFrames) {
                eng::destroy(box->bubble.get());
                // Clearing the reference at once keeps a bubble that is already being destroyed
                // from being counted again.
                box->bubble.reset();
                open = 0;
            }
        }
    }

    std::vector<std::string> keys(const RecordingBox* box) const {
        std::vector<std::string> out;
        for (const Spoken& s : box->spoken) out.push_back(s.key);
        return out;
    }
    bool recorded(const std::string& name) const {
        const auto& played = gs->GameDataManager()->CutScenes();
        return std::find(played.begin(), played.end(), name) != played.end();
    }
    bool noLocks() const {
        return Utils::callersPlayer.empty() && Utils::callersScroll.empty() && Utils::callersObject.empty() &&
               Utils::callersPortal.empty();
    }
    // Both bands must be in; one alone does not count.
    bool bandsIn() const { return bands[0]->getBool("goIn") && bands[1]->getBool("goIn"); }
    eng::Animator* ghostAnimator() const { return ghost->getComponent<eng::Animator>(); }
    PosessibleComponent* object(const std::string& name) {
        return t.world.createObject(name)->addComponent<PosessibleComponent>();
    }

    GameSingleton* gs = nullptr;
    eng::AnimationSystem animation{t.world};
    eng::PathSystem paths{t.world};
    eng::Camera* cam = nullptr;
    eng::GameObject* ghost = nullptr;
    GhostieComponent* ghostie = nullptr;
    leveltest::CarryingPossessor* possessor = nullptr;
    eng::BoxCollider2D* sprite = nullptr;
    eng::BoxCollider2D* otherCollider = nullptr;
    std::shared_ptr<eng::AnimatorController> bandsController;
    std::vector<eng::Animator*> bands;
    std::vector<RecordingBox*> boxes;
    std::vector<Spoken> heard;
};

}  // namespace scenetest
