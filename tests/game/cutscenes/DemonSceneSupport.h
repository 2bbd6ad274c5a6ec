/*
 * Builds a small room in which a demon scene can run without its real assets, and drives it frame
 * by frame. A test makes its scene with scene(), which adds a recording box and a controller built
 * from the scene's table, then calls play(). Each line the scene speaks reaches
 * RecordingBox::Display, which notes the arguments and opens a bubble. play() destroys that bubble
 * after a few frames, as a reader would, and so lets the scene move on. The box's bubble reference
 * is the link between the two sides.
 */
#pragma once
// A room for the demon's scenes: a camera over a 20 x 10 room, the ghost
// (which walks straight to a locked target), the demon with his
// "DialogPosition", the bands, an enigma to start on, and bubble makers that
// record what each line was asked for. Each scene's controller is made from
// its table: a row with a bool moves on when the bool is set, a row without
// one after its short clip, an "END" row stays.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/path/PathSystem.h"
#include "engine/render/Camera.h"
#include "game/cutscenes/CutSceneMalphas.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PossessorComponent.h"
#include "tests/game/core/LevelTestSupport.h"

namespace demontest {

// Holds the arguments of one Display call except the first, which the box ignores. The position
// stays empty when the line was asked for without one.
struct Spoken {
    std::string key;
    std::optional<eng::Vec3> at;
    std::string tag;
    int emotion = 0;
    bool cutscene = false;
};

// Opens a bare object tagged "MessageBox" for each line, which the test closes.
struct RecordingBox : MessageBoxComponent {
    std::vector<Spoken> spoken;
    // Every box's lines, also once the box is gone.
    std::vector<Spoken>* heard = nullptr;
    // Tracks the latest bubble only. play() clears it on closing, so a set reference means that a
    // line is waiting to be read.
    eng::Ref<eng::GameObject> bubble;
    // Empty overrides keep the base class's own start and update from running, so the box acts
    // only when Display is called.
    void start() override {}
    void update() override {}
    void Display(const std::string&, const std::string& id, std::optional<eng::Vec3> at, const std::string& tag,
                 int emotion, bool cutscene) override {
        // The values are matched by position, so their order has to follow the fields of Spoken.
        spoken.push_back({id, at, tag, emotion, cutscene});
        if (heard) heard->push_back(spoken.back());
        eng::GameObject* b = gameObject()->world()->createObject("bubble");
        b->setTag("MessageBox");
        bubble = b;
    }
};

// Rows A without a trigger, B with the trigger go and C with END give A to B at the end of the
// clip, B to C once go is true, and nothing after C. The table must not be empty, because its
// first row names the default state.
inline std::shared_ptr<eng::AnimatorController> controllerFor(const std::vector<CutSceneObject>& rows) {
    nlohmann::json params = nlohmann::json::array(), states = nlohmann::json::array();
    // Several rows may wait on the same bool, which must be declared only once.
    std::set<std::string> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
        const CutSceneObject& r = rows[i];
        // A clip of 0.2 s lasts ten frames at 0.02 s a frame, and the exit time of 1 below means
        // the whole clip.
        nlohmann::json s = {{"name", r.NomEtat()}, {"clip", {{"length", 0.2}}}};
        // The last row has no successor, so it gets no transition whatever its trigger.
        if (i + 1 < rows.size()) {
            const std::string next = rows[i + 1].NomEtat();
            if (!r.TriggerName())
                s["transitions"] = {{{"to", next}, {"exitTime", 1}}};
            else if (*r.TriggerName() != "END") {
                s["transitions"] = {{{"to", next}, {"conditions", {{{"param", *r.TriggerName()}, {"op", "true"}}}}}};
                if (seen.insert(*r.TriggerName()).second)
                    params.push_back({{"name", *r.TriggerName()}, {"type", "bool"}});
            }
        }
        states.push_back(s);
    }
    nlohmann::json doc = {{"parameters", params},
                          {"layers", {{{"name", "Base"}, {"defaultState", rows.front().NomEtat()}, {"states", states}}}}};
    std::string err;
    auto c = eng::AnimatorController::fromText(doc.dump(), "table.controller", err);
    // This check does not stop the test, so after a parse error the caller receives a null
    // controller.
    EXPECT_TRUE(c) << err;
    return c;
}

// Gives the lines in the order a full run should speak them, ready to compare with the recorded
// keys.
inline std::vector<std::string> linesOf(const std::vector<CutSceneObject>& rows) {
    std::vector<std::string> out;
    for (const CutSceneObject& r : rows)
        if (r.Messages())
            for (const std::string& k : *r.Messages()) out.push_back(k);
    return out;
}

inline float dist(eng::Vec3 a, eng::Vec3 b) { return (a - b).length(); }

class DemonRoom : public leveltest::LevelWorld {
protected:
    void SetUp() override {
        LevelWorld::SetUp();
        gs = startGame(true);
        eng::GameObject* c = t.world.createObject("Main Camera");
        c->setTag("MainCamera");
        cam = c->addComponent<eng::Camera>();
        // Half the height is 5, so at 16:9 the view is 10 high and about 17.8 wide. From x = -1 it
        // spans roughly -9.9 to 7.9, inside the room's -10 to 10.
        cam->orthographicSize = 5;
        cam->setAspect(16.0f / 9.0f);
        c->transform()->setPosition({-1, 0, -10});
        gs->camMinX = -10;
        gs->camMaxX = 10;
        gs->camMinY = -5;
        gs->camMaxY = 5;

        ghost = t.world.createObject("ghostie");
        ghost->setTag("Player");
        ghost->transform()->setPosition({-6, -1, -4});
        ghostie = ghost->addComponent<GhostieComponent>();
        possessor = ghost->addComponent<PossessorComponent>();

        demon = t.world.createObject("demon");
        demon->setTag("Malphas");
        demon->transform()->setPosition({4, 0.5f, 0});
        eng::GameObject* place = t.world.createObject("DialogPosition");
        place->transform()->setParent(demon->transform(), false);
        // Relative to the demon at (4, 0.5, 0), this puts the dialogue position at (3, 3.5, 0) in
        // the world.
        place->transform()->setLocalPosition({-1, 3, 0});

        std::string err;
        // The controller has one state and no transitions, so the bands never animate. The goIn
        // bool just keeps what the scene last set, for bandsIn() to read.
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
        eng::GameObject* e = t.world.createObject("stair_E01");
        e->setTag("Enigma");
        startEnigma = e->addComponent<EnigmaComponent>();
    }

    eng::GameObject* animatorObject(const std::string& name) {
        eng::GameObject* go = t.world.createObject(name);
        go->addComponent<eng::Animator>();
        return go;
    }

    // A scene of class T on its own object with a recording bubble maker.
    template <class T>
    T* scene(const std::string& name, const std::vector<CutSceneObject>& rows, eng::GameObject* animObject) {
        eng::GameObject* go = t.world.createObject(name);
        // The box is added before the scene component, so it is already on the object when the
        // scene comes to life.
        boxes.push_back(go->addComponent<RecordingBox>());
        // All boxes write to this one list, which gives the lines of several scenes in the order
        // they were spoken.
        boxes.back()->heard = &heard;
        T* s = go->addComponent<T>();
        s->animCutScene = controllerFor(rows);
        s->animatorObject = animObject;
        s->initPosition = {-2, -1.5f, -4};
        s->initPositionCam = {0.5f, 0, -10};
        return s;
    }

    // Runs frames, closing each bubble after `readFrames`, until `done` or `maxFrames`.
    // The box may go with its scene.
    template <class Done>
    void play(RecordingBox* recording, Done done, int maxFrames = 4000, int readFrames = 3) {
        // The reference turns null when the box is destroyed, which makes the check after each
        // frame possible. The raw pointer could not show it.
        eng::Ref<RecordingBox> box = recording;
        int open = 0;
        for (int i = 0; i < maxFrames && !done(); ++i) {
            t.frames(1);
            if (!box) return;
            if (box->bubble) {
                // The frame in which a bubble appears counts as the first, so with readFrames at 3
                // it is closed after its third frame. The count then starts again for the next
                // line.
                if (++open >= readFrames) {
                    eng::destroy(box->bubble.get());
                    box->bubble.reset();
                    open = 0;
                }
            }
        }
    }

    // True only when both bands were told to come in.
    bool bandsIn() { return bands[0]->getBool("goIn") && bands[1]->getBool("goIn"); }
    eng::Vec3 camPos() const { return cam->transform()->position(); }
    eng::Vec3 dialogPosition() const { return demon->transform()->find("DialogPosition")->position(); }

    GameSingleton* gs = nullptr;
    // The systems are built from the base class's world, which exists before the members of this
    // class.
    eng::AnimationSystem animation{t.world};
    eng::PathSystem paths{t.world};
    eng::Camera* cam = nullptr;
    eng::GameObject* ghost = nullptr;
    GhostieComponent* ghostie = nullptr;
    PossessorComponent* possessor = nullptr;
    eng::GameObject* demon = nullptr;
    std::shared_ptr<eng::AnimatorController> bandsController;
    std::vector<eng::Animator*> bands;
    EnigmaComponent* startEnigma = nullptr;
    // Plain pointers in the order of the scene() calls. The world owns the boxes, so an entry is
    // stale once its scene's object is destroyed.
    std::vector<RecordingBox*> boxes;
    std::vector<Spoken> heard;
};

}  // namespace demontest
