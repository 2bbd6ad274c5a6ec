// The scenes of the front and the hall: the facade's line at its door; the
// hall's arrival with an object, which stages nothing for a ghost that comes
// empty-handed, waits for the object to be let go and leaves its last line
// up; the hall's first arrival with its title; and the room title, its
// timing, its alpha kept within [0, 1], and no title on a second visit.
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/cutscenes/CutSceneHallComponent.h"
#include "game/cutscenes/CutSceneTitleComponent.h"
#include "tests/game/cutscenes/TextSceneSupport.h"

namespace {

using namespace scenetest;
using Velmor::CutSceneFacadeEntrance;
using Velmor::CutSceneHall2Component;
using Velmor::CutSceneHallComponent;
using Velmor::CutSceneTitleComponent;

struct HallScenes : TextRoom {
    eng::Text* zoneName() {
        auto* text = t.world.createObject(CutSceneTitleComponent::kZoneName)->addComponent<eng::Text>();
        text->setColor({0.9f, 0.8f, 0.7f, 0});
        return text;
    }
    CutSceneHall2Component* hall2() {
        CutSceneHall2Component* s = scene<CutSceneHall2Component>("hall_arrival", CutSceneHall2Component::Hall2Table());
        s->initPosition = {-3, -1.5f, -4};
        s->initPositionCam = {1, 0, -10};
        return s;
    }
};

TEST_F(HallScenes, TheFacadeSaysItsLineOnceAtTheDoor) {
    CutSceneFacadeEntrance* s =
        scene<CutSceneFacadeEntrance>("facade_entrance", CutSceneFacadeEntrance::EntranceTable());
    t.frames(1);
    s->onTriggerEnter2D(otherCollider);
    EXPECT_FALSE(s->go);
    s->onTriggerEnter2D(sprite);
    ASSERT_TRUE(s->go);
    EXPECT_TRUE(bandsIn());
    EXPECT_TRUE(CutSceneComponent::InCutscene());
    play(boxes[0], [&] { return s->isTrigger; });
    t.frames(1);
    EXPECT_EQ(keys(boxes[0]), std::vector<std::string>{"00_03_facade_cutScene_entrance"});
    EXPECT_TRUE(recorded("facade_entrance"));
    EXPECT_TRUE(noLocks());
    EXPECT_FALSE(bandsIn());
    EXPECT_FALSE(CutSceneComponent::InCutscene());
    EXPECT_EQ(ghostAnimator(), nullptr);
}

TEST_F(HallScenes, EnteringTheHallEmptyHandedRecordsTheArrivalForGoodAndShowsNothing) {
    CutSceneHall2Component* s = hall2();
    t.frames(1);
    s->onTriggerEnter2D(sprite);
    EXPECT_TRUE(s->isTrigger);
    EXPECT_FALSE(s->go);
    EXPECT_TRUE(recorded("hall_arrival"));
    EXPECT_TRUE(noLocks());
    // Coming back with an object, in this visit or the next, stages nothing either.
    possessor->carry(object("lantern"));
    s->onTriggerEnter2D(sprite);
    CutSceneHall2Component* next = hall2();
    t.frames(1);
    next->onTriggerEnter2D(sprite);
    t.frames(30);
    EXPECT_FALSE(s->go);
    EXPECT_FALSE(next->go);
    EXPECT_TRUE(boxes[0]->spoken.empty());
    EXPECT_TRUE(boxes[1]->spoken.empty());
    EXPECT_TRUE(noLocks());
}

TEST_F(HallScenes, TheHallArrivalWithAnObjectWaitsForTheDropAndLeavesItsLastLineUp) {
    CutSceneHall2Component* s = hall2();
    // A carrying ghost has shrunk into its object: the glow of what it
    // carries comes into the zone, not another object's.
    PosessibleComponent* lantern = object("lantern");
    possessor->carry(lantern);
    auto glowOf = [&](PosessibleComponent* o) {
        eng::GameObject* g = t.world.createObject("Glow");
        g->setLayer(PosessibleComponent::kGlowLayerCarried);
        g->transform()->setParent(o->transform(), false);
        return g->addComponent<eng::BoxCollider2D>();
    };
    eng::BoxCollider2D* otherGlow = glowOf(object("vase"));
    eng::BoxCollider2D* lanternGlow = glowOf(lantern);
    t.frames(1);
    s->onTriggerEnter2D(otherGlow);
    EXPECT_FALSE(s->go);
    EXPECT_FALSE(s->isTrigger);
    s->onTriggerEnter2D(lanternGlow);
    ASSERT_TRUE(s->go);
    EXPECT_FALSE(possessor->enabled());
    EXPECT_TRUE(ghostie->isTargetLocked);
    EXPECT_FALSE(bandsIn()) << "no bands";
    EXPECT_FALSE(Utils::callersScroll.empty());

    // The ghost walks to its place before anything is said.
    play(boxes[0], [&] { return !boxes[0]->spoken.empty(); }, 2000, 1000);
    ASSERT_EQ(keys(boxes[0]), std::vector<std::string>{"01_01_hall_cutScene_entrance4"});
    EXPECT_TRUE(s->isInitPosition);
    EXPECT_LT(demontest::dist(ghost->transform()->position(), s->initPosition), 0.05f);
    EXPECT_LT(demontest::dist(cam->transform()->position(), {1, 0, -10}), 1.5f) << "the camera has glided";
    EXPECT_FALSE(Utils::callersPlayer.empty());

    // Read; the object is still carried: the scene waits, the ghost may let go.
    play(boxes[0], [&] { return false; }, 60);
    EXPECT_FALSE(s->isTrigger);
    EXPECT_TRUE(possessor->enabled());
    EXPECT_FALSE(possessor->unpossessDisabled);
    EXPECT_EQ(boxes[0]->spoken.size(), 1u);
    EXPECT_FALSE(recorded("hall_arrival"));

    possessor->carry(nullptr);
    t.frames(2);
    EXPECT_TRUE(s->isTrigger);
    EXPECT_TRUE(recorded("hall_arrival"));
    EXPECT_EQ(keys(boxes[0]),
              (std::vector<std::string>{"01_01_hall_cutScene_entrance4", "01_01_hall_cutScene_entrance5"}));
    EXPECT_TRUE(boxes[0]->bubble) << "the last line outlives the scene";
    EXPECT_TRUE(noLocks());
    EXPECT_EQ(ghostAnimator(), nullptr);
}

// Alpha over time, at 0.02 s a frame, of a title shown on the first visit.
std::vector<float> fadeOver(eng::test::TestWorld& t, eng::Text* text, int frames) {
    std::vector<float> alpha;
    for (int i = 0; i < frames; ++i) {
        t.frames(1);
        alpha.push_back(text->color().a);
    }
    return alpha;
}

TEST_F(HallScenes, TheTitleFadesInHoldsAndFadesOutWithinZeroAndOneOnTheFirstVisitOnly) {
    struct Case {
        const char* cls;
        bool hall;
    } cases[] = {{"CutSceneTitleComponent", false}, {"CutSceneHallComponent", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        const std::string name = std::string(c.cls) + "_room_title";
        for (int visit = 0; visit < 2; ++visit) {
            SCOPED_TRACE(visit == 0 ? "first visit" : "second visit");
            eng::Text* text = zoneName();
            eng::GameObject* go = t.world.createObject(name);
            CutSceneHallComponent* hall = nullptr;
            if (c.hall) {
                go->addComponent<RecordingBox>();
                hall = go->addComponent<CutSceneHallComponent>();
                hall->animCutScene = controllerFor(CutSceneHallComponent::HallTable());
            } else {
                go->addComponent<CutSceneTitleComponent>();
            }
            t.frames(1);
            EXPECT_TRUE(recorded(name)) << "recorded on arrival";
            if (hall && visit == 0) {
                // Started at creation, over in its first frame.
                EXPECT_TRUE(hall->isTrigger);
                EXPECT_FALSE(bandsIn());
                EXPECT_FALSE(CutSceneComponent::InCutscene());
                EXPECT_TRUE(noLocks());
                EXPECT_EQ(ghostAnimator(), nullptr);
            }
            const std::vector<float> a = fadeOver(t, text, 300);
            const float top = *std::max_element(a.begin(), a.end());
            if (visit == 1) {
                EXPECT_EQ(top, 0) << "no title on a second visit";
            } else {
                EXPECT_EQ(top, 1);
                EXPECT_GE(*std::min_element(a.begin(), a.end()), 0);
                // Up over a second, a little over two at full, down over one.
                const auto full = std::find(a.begin(), a.end(), 1.0f) - a.begin();
                const auto down = std::find_if(a.begin() + full, a.end(), [](float v) { return v < 1; }) - a.begin();
                const auto gone = std::find(a.begin() + full, a.end(), 0.0f) - a.begin();
                EXPECT_NEAR(full * 0.02, 1.0, 0.08);
                EXPECT_NEAR((down - full) * 0.02, 2.0, 0.1);
                EXPECT_NEAR((gone - down) * 0.02, 1.0, 0.08);
                EXPECT_EQ(text->color().r, 0.9f) << "the colour is kept";
                EXPECT_EQ(text->color().b, 0.7f);
            }
            eng::destroy(go);
            eng::destroy(text->gameObject());
            t.frames(1);
        }
    }
}

}  // namespace

namespace {

TEST_F(HallScenes, TheFacadeLineWaitsForTheRoomToBeSetUpWhenTheGhostLandsInItsZone) {
    CutSceneFacadeEntrance* s =
        scene<CutSceneFacadeEntrance>("facade_door", CutSceneFacadeEntrance::EntranceTable());
    s->onTriggerEnter2D(sprite);
    EXPECT_FALSE(s->go) << "not before its start";
    t.frames(1);
    EXPECT_FALSE(s->go);
    // The sprite still in the zone.
    s->onTriggerStay2D(sprite);
    ASSERT_TRUE(s->go);
    play(boxes[0], [&] { return s->isTrigger; });
    EXPECT_EQ(keys(boxes[0]), std::vector<std::string>{"00_03_facade_cutScene_entrance"});
}

}  // namespace
