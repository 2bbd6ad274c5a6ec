// The saw scene: the carried object turned to its angle the shorter way
// round while the ghost walks to its place, the object's own controller, and
// the end that leaves the object at rest, the ghost on it and the follow-up
// enigma solved.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/core/GameDataManager.h"
#include "game/cutscenes/CutSceneSawComponent.h"
#include "game/player/PosessibleComponent.h"
#include "tests/game/cutscenes/DemonSceneSupport.h"

namespace {

using namespace demontest;
using Velmor::CutSceneSawComponent;

// A carried object without the possession machinery.
struct StillPosessible : PosessibleComponent {
    // With the life cycle emptied, the object does not run a taking of its own, and a test can
    // raise and lower animPossess by hand.
    void awake() override {}
    void start() override {}
    void update() override {}
};

struct Carrier : PossessorComponent {
    // Fills the ghost's hands directly, without the steps of taking an object.
    void carry(PosessibleComponent* p) { possessed = p; }
};

TEST(SawAngles, TheShorterWayRound) {
    // For one axis the result is the smaller of the difference and 360 minus it: 359 against 1
    // differs by 358, which gives 2, and 270 against 0 gives 90. The last case turns two axes, by
    // 30 and 40, and expects 50, the root of 900 + 1600, so the axes count together and not z
    // alone.
    struct Case {
        eng::Vec3 a, b;
        float expected;
    } cases[] = {
        {{0, 0, 360}, {0, 0, 0}, 0},    {{0, 0, 359}, {0, 0, 1}, 2},   {{0, 0, 10}, {0, 0, 350}, 20},
        {{0, 0, 90}, {0, 0, 0}, 90},    {{0, 0, 180}, {0, 0, 0}, 180}, {{0, 0, 270}, {0, 0, 0}, 90},
        {{30, 0, 40}, {0, 0, 0}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.z << " against " << c.b.z);
        EXPECT_NEAR(CutSceneSawComponent::angleBetween(c.a, c.b), c.expected, 1e-3f);
    }
}

// SetUp gives the scene everything but a solved start enigma and a carried object, so each test
// chooses the order in which these arrive.
struct SawScene : DemonRoom {
    void SetUp() override {
        DemonRoom::SetUp();
        // The room's possessor gives way to one whose carried object the test sets.
        eng::destroy(possessor);
        // Destroying is not immediate, so a frame runs to clear the old possessor before the ghost
        // gets another.
        t.frames(1);
        carrier = ghost->addComponent<Carrier>();
        sawObject = t.world.createObject("saw");
        sawObject->transform()->setPosition({-5, -1, 0});
        body = sawObject->addComponent<eng::Rigidbody2D>();
        // A kinematic body is not moved by gravity or contacts, so the saw's turn comes from the
        // scene.
        body->setKinematic(true);
        carried = sawObject->addComponent<StillPosessible>();
        eng::GameObject* follow = t.world.createObject("cave_E07");
        follow->setTag("Enigma");
        followUp = follow->addComponent<EnigmaComponent>();

        eng::GameObject* go = t.world.createObject("cave_saw");
        box = go->addComponent<RecordingBox>();
        s = go->addComponent<CutSceneSawComponent>();
        s->animCutScene = controllerFor(CutSceneSawComponent::SawTable());
        s->enigmaPrereq = "stair_E01";
        s->initPosition = {-3, -1, -4};
        // The saw stands at 0 degrees, so 300 is 60 degrees away one way and 300 the other, which
        // lets a test tell the two ways apart.
        s->initRotation = {0, 0, 300};
        s->enigmaToTrigg = followUp;
    }
    void carry() { carrier->carry(carried); }
    // Gives up at the frame limit, so a scene that hangs fails the assertion after the call
    // instead of looping for ever.
    template <class Done>
    void until(Done done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames && !done(); ++i) t.frames(1);
    }

    Carrier* carrier = nullptr;
    eng::GameObject* sawObject = nullptr;
    eng::Rigidbody2D* body = nullptr;
    StillPosessible* carried = nullptr;
    EnigmaComponent* followUp = nullptr;
    RecordingBox* box = nullptr;
    CutSceneSawComponent* s = nullptr;
};

TEST_F(SawScene, TheObjectTurnsTheShortWayTheControllerPlaysAndTheFollowUpIsSolved) {
    // A tenth of the way each frame.
    eng::Time::clock().realtimeSinceStartup = 20;
    // The share of the turn made in a frame depends on the time since startup: 20 gives the tenth,
    // while the 250 of a later test makes the whole turn at once.
    startEnigma->activTrigg();
    t.frames(3);
    EXPECT_FALSE(s->go) << "the ghost carries nothing";
    carry();
    // The ghost's hands are already full here, so this flag alone holds the start back until it
    // drops.
    carried->animPossess = true;
    t.frames(3);
    EXPECT_FALSE(s->go) << "the object is still being taken";
    carried->animPossess = false;
    t.frames(1);
    ASSERT_TRUE(s->go);
    EXPECT_EQ(s->saw.get(), sawObject);
    EXPECT_TRUE(CutSceneComponent::InCutscene());
    EXPECT_TRUE(carrier->unpossessDisabled);
    ASSERT_NE(sawObject->getComponent<eng::Animator>(), nullptr);

    // 300 degrees is 60 the other way: it never passes through 180.
    float largest = 0;
    // The condition is asked before each frame, so the angle from 0 is sampled all along the turn
    // and not only where it stops.
    until([&] {
        largest = std::max(largest, CutSceneSawComponent::angleBetween({0, 0, 0}, sawObject->transform()->eulerAngles()));
        return s->isInitPosition;
    });
    ASSERT_TRUE(s->isInitPosition);
    // The short way peaks at 60 degrees, with one degree of slack. The long way would bring this
    // close to 180 halfway round.
    EXPECT_LE(largest, 61.0f);
    EXPECT_TRUE(body->fixedAngle());
    EXPECT_LT(CutSceneSawComponent::angleBetween(s->initRotation, sawObject->transform()->eulerAngles()), 2.0f);
    EXPECT_LT(dist(ghost->transform()->position(), s->initPosition), 0.05f);

    until([&] { return s->isTrigger; });
    ASSERT_TRUE(s->isTrigger);
    t.frames(1);
    EXPECT_EQ(sawObject->getComponent<eng::Animator>(), nullptr);
    // The resting angle is a constant of the scene, separate from initRotation, which only sets
    // the angle before the controller plays.
    EXPECT_NEAR(sawObject->transform()->eulerAngles().z, CutSceneSawComponent::kRestingTilt, 1e-3f);
    EXPECT_TRUE(followUp->trigger);
    EXPECT_NEAR(ghost->transform()->position().x, sawObject->transform()->position().x, 1e-4f);
    const auto& played = gs->GameDataManager()->CutScenes();
    EXPECT_NE(std::find(played.begin(), played.end(), "cave_saw"), played.end());
    EXPECT_FALSE(CutSceneComponent::InCutscene());
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_TRUE(Utils::callersScroll.empty());
    EXPECT_TRUE(Utils::callersObject.empty());
    EXPECT_FALSE(carrier->unpossessDisabled);
}

TEST_F(SawScene, AnObjectWithinADegreeIsLeftAloneAndTheFullCircleCountsAsThere) {
    struct Case {
        const char* name;
        // The first case is 0.5 degrees from its goal; the second is a whole turn away, which
        // angleBetween counts as 0. In both the object is already there.
        float start, wanted;
    } cases[] = {{"within a degree", 299.5f, 300}, {"360 against 0", 0, 360}};
    startEnigma->activTrigg();
    // The fixture's scene waits for the same enigma and would compete with those made below, so it
    // goes before a frame can start it.
    eng::destroy(s->gameObject());
    t.frames(1);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sawObject->transform()->setEulerAngles({0, 0, c.start});
        const eng::Quat before = sawObject->transform()->rotation();
        // A new name for each case: a scene that ends is recorded as played, and another one of
        // that name would then refuse to start.
        auto* scene = t.world.createObject("saw_" + std::to_string(n++))->addComponent<CutSceneSawComponent>();
        scene->animCutScene = controllerFor(CutSceneSawComponent::SawTable());
        scene->enigmaPrereq = "stair_E01";
        // Half a unit from the ghost, so the set-up still has a walk to wait for although the
        // object needs no turn.
        scene->initPosition = ghost->transform()->position() + eng::Vec3{0.5f, 0, 0};
        scene->initRotation = {0, 0, c.wanted};
        carry();
        until([&] { return scene->isInitPosition; }, 400);
        ASSERT_TRUE(scene->isInitPosition) << "the set-up waits only for the ghost";
        // Compared without tolerance, since even writing an equal angle back could change the
        // quaternion slightly.
        EXPECT_EQ(sawObject->transform()->rotation(), before);
        EXPECT_FALSE(body->fixedAngle()) << "the body is left as it was";
        until([&] { return scene->isTrigger; });
        ASSERT_TRUE(scene->isTrigger) << "and the scene ends, with its locks given back";
        EXPECT_TRUE(Utils::callersScroll.empty());
    }
}

TEST_F(SawScene, LongAfterTheStartTheObjectSnapsToItsAngleInOneFrame) {
    eng::Time::clock().realtimeSinceStartup = 250;
    startEnigma->activTrigg();
    carry();
    t.frames(1);
    ASSERT_TRUE(s->go);
    // The frame above starts the scene; this single one has to make the whole 60 degree turn.
    t.frames(1);
    EXPECT_LT(CutSceneSawComponent::angleBetween(s->initRotation, sawObject->transform()->eulerAngles()), 0.01f);
}

TEST_F(SawScene, WithoutAFollowUpEnigmaItEndsSolvingNothingElse) {
    s->enigmaToTrigg.reset();
    startEnigma->activTrigg();
    carry();
    until([&] { return s->isTrigger; });
    ASSERT_TRUE(s->isTrigger);
    EXPECT_FALSE(followUp->trigger);
    // The list holds just the enigma that started the scene, so the end has recorded nothing more.
    EXPECT_EQ(gs->GameDataManager()->Enigmas(), std::vector<std::string>{"stair_E01"});
}

}  // namespace
