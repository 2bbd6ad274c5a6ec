// The animator trigger zones: the ghost's sprite fires a zone once, the bool
// goes off again at the end state, a zone recorded as played is inert, and a
// zone without animators only keeps its flag.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/physics/Collider2D.h"
#include "game/core/GameDataManager.h"
#include "game/cutscenes/AnimTriggerComponent.h"
#include "tests/game/core/LevelTestSupport.h"

namespace {

using Velmor::AnimTriggerComponent;

// idle -> (fly) -> flying -> (after its clip) -> landed -> idle
std::shared_ptr<eng::AnimatorController> batController() {
    // The flying clip lasts 0.2 s and leaves at exitTime 1, its full length. The landed state then
    // holds until fly is false, so a bat returns to idle only if the zone switches the bool off.
    std::string err;
    auto c = eng::AnimatorController::fromText(
        R"({"parameters": [{"name": "fly", "type": "bool"}],
            "layers": [{"name": "Base", "defaultState": "idle", "states": [
              {"name": "idle", "clip": {"length": 1, "loop": true},
               "transitions": [{"to": "flying", "conditions": [{"param": "fly", "op": "true"}]}]},
              {"name": "flying", "clip": {"length": 0.2}, "transitions": [{"to": "landed", "exitTime": 1}]},
              {"name": "landed", "clip": {"length": 1, "loop": true},
               "transitions": [{"to": "idle", "conditions": [{"param": "fly", "op": "false"}]}]}]}]})",
        "bats.controller", err);
    EXPECT_TRUE(c) << err;
    return c;
}

// Runs zones against a real animation system, so the bool is followed through actual state
// changes. All bats share one controller, while the tests read each animator's bool separately.
struct Zones : leveltest::LevelWorld {
    void SetUp() override {
        LevelWorld::SetUp();
        gs = startGame(true);
        eng::GameObject* s = t.world.createObject("ghost sprite");
        s->setTag("PlayerSprite");
        sprite = s->addComponent<eng::BoxCollider2D>();
        controller = batController();
    }
    // The bats are parented to the zone before the component is added, and a test must run a frame
    // before it reads anims, which is filled by then. With animators at 0 the zone has nothing to
    // drive.
    AnimTriggerComponent* zone(const std::string& name, int animators) {
        eng::GameObject* z = t.world.createObject(name);
        z->addComponent<eng::BoxCollider2D>()->setTrigger(true);
        for (int i = 0; i < animators; ++i) {
            eng::GameObject* bat = t.world.createObject("bat" + std::to_string(i));
            bat->transform()->setParent(z->transform(), false);
            bat->addComponent<eng::Animator>()->setController(controller);
        }
        auto* zc = z->addComponent<AnimTriggerComponent>();
        zc->triggerName = "fly";
        zc->endStateName = "landed";
        return zc;
    }
    // Counts entries instead of looking for one, so a zone with two animators that recorded itself
    // twice would be noticed.
    int recorded(const std::string& name) const {
        const auto& l = gs->GameDataManager()->CutScenes();
        return int(std::count(l.begin(), l.end(), name));
    }
    GameSingleton* gs = nullptr;
    eng::AnimationSystem animation{t.world};
    eng::BoxCollider2D* sprite = nullptr;
    std::shared_ptr<eng::AnimatorController> controller;
};

TEST_F(Zones, TheGhostFiresAZoneOnceAndTheBoolGoesOffAtTheEndState) {
    AnimTriggerComponent* z = zone("tower_bats", 2);
    t.frames(1);
    ASSERT_EQ(z->anims.size(), 2u);
    // The zone's own collider lacks the PlayerSprite tag, so this entry must be ignored.
    z->onTriggerEnter2D(z->gameObject()->getComponent<eng::Collider2D>());
    EXPECT_FALSE(z->isAlreadyTriggered) << "only the ghost's sprite fires it";

    z->onTriggerEnter2D(sprite);
    EXPECT_TRUE(z->isAlreadyTriggered);
    for (auto& a : z->anims) EXPECT_TRUE(a->getBool("fly"));
    EXPECT_EQ(recorded("tower_bats"), 1) << "one entry, however many animators";

    bool flew = false;
    // Stops when the first bat's bool goes off, or after 40 frames. Watching the second bat for
    // the flying state proves that the animation really played before the bool was cleared.
    for (int i = 0; i < 40 && z->anims[0]->getBool("fly"); ++i) {
        t.frames(1);
        flew = flew || z->anims[1]->currentState(0).is("flying");
    }
    EXPECT_TRUE(flew);
    EXPECT_FALSE(z->anims[0]->getBool("fly"));
    EXPECT_FALSE(z->anims[1]->getBool("fly"));

    z->onTriggerEnter2D(sprite);
    t.frames(1);
    EXPECT_FALSE(z->anims[0]->getBool("fly")) << "a second entry does nothing";
}

TEST_F(Zones, ARecordedZoneIsInertAndAnEmptyZoneOnlyKeepsItsFlag) {
    // Recorded before the zone exists, because the zone looks up its name as it starts. It then
    // comes up already triggered and gathers no animators.
    gs->GameDataManager()->UpdateCutScene("tower_bats");
    AnimTriggerComponent* played = zone("tower_bats", 1);
    AnimTriggerComponent* empty = zone("tower_empty", 0);
    t.frames(1);
    EXPECT_TRUE(played->isAlreadyTriggered);
    EXPECT_TRUE(played->anims.empty());
    played->onTriggerEnter2D(sprite);
    t.frames(1);
    // The bat is found by name, since the played zone's anims list is empty.
    EXPECT_FALSE(t.find("bat0")->getComponent<eng::Animator>()->getBool("fly"));

    empty->onTriggerEnter2D(sprite);
    t.frames(3);
    EXPECT_TRUE(empty->isAlreadyTriggered);
    // With no animators the flag is set, but the zone's name is not added to the played cut
    // scenes.
    EXPECT_EQ(recorded("tower_empty"), 0);
}

}  // namespace
