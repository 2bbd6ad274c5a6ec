// Path requests: when the answer comes, what replaces what, and who is not
// called back.
#include <gtest/gtest.h>

#include "engine/path/PathFinder.h"
#include "engine/path/PathSystem.h"
#include "engine/path/Seeker.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/GameObject.h"
#include "tests/support/TestWorld.h"

namespace eng::test {
namespace {

// Asks for a path in its physics step, as the ghost does, and notes when
// the answers arrive.
struct Walker : Component {
    Seeker* seeker = nullptr;
    // A one-shot request flag. It starts true, so the first physics step asks for a path. A test
    // clears it before that step to keep the walker silent, or sets it again to get a second
    // request.
    bool ask = true;
    // True just while startPath runs, so a callback made synchronously from inside it fails the
    // test.
    bool inCall = false;
    int fixedSteps = 0;
    std::vector<int> answeredAfterStep;
    std::vector<PathPtr> answers;

    void fixedUpdate() override {
        ++fixedSteps;
        if (!ask) return;
        ask = false;
        inCall = true;
        seeker->startPath({0.5f, 0.5f, -4}, {8.5f, 3.5f, -4}, [this](const PathPtr& p) {
            EXPECT_FALSE(inCall) << "never answered from inside the request";
            answeredAfterStep.push_back(fixedSteps);
            answers.push_back(p);
        });
        inCall = false;
    }
};

class SeekerTest : public ::testing::Test {
protected:
    TestWorld tw;
    // Both systems hold on to the world, so it must be declared before them: members are built in
    // this order and destroyed in reverse.
    PhysicsSystem physics{tw.world};
    PathSystem paths{tw.world};
    GameObject* astar = nullptr;
    Walker* walker = nullptr;

    void SetUp() override {
        astar = tw.world.createObject("AStar");
        // The grid is held by reference, so the sizes below go to the component's own grid, before
        // the first frame runs.
        GridGraph& g = astar->addComponent<PathFinder>()->grid();
        g.width = 10;
        g.depth = 5;
        g.center = {5, 2.5f, 0};
        GameObject* ghost = tw.world.createObject("ghost");
        walker = ghost->addComponent<Walker>();
        // Walker and Seeker share one object, so destroying that object takes both away.
        walker->seeker = ghost->addComponent<Seeker>();
    }
};

TEST_F(SeekerTest, AnswerComesAfterThePhysicsStepOfTheRequest) {
    tw.frames(1);
    ASSERT_EQ(walker->answers.size(), 1u);
    // Holding just 1 shows a single answer, given after step 1 had counted itself and before step
    // 2 began.
    EXPECT_EQ(walker->answeredAfterStep, std::vector<int>{1}) << "ready for the next physics step";
    const PathPtr& p = walker->answers[0];
    ASSERT_FALSE(p->error) << p->errorLog;
    EXPECT_EQ(p->waypoints.front(), (Vec3{0.5f, 0.5f, -4}));
    EXPECT_EQ(p->waypoints.back(), (Vec3{8.5f, 3.5f, -4}));
    // The goal is 8 columns and 3 rows away: 3 + 5 = 8 moves, and the start node makes 9.
    EXPECT_EQ(p->nodes.size(), 9u);  // three diagonal steps, five straight ones
    EXPECT_TRUE(walker->seeker->isDone());
    EXPECT_EQ(walker->seeker->lastPath(), p);

    // A request made in a frame's update is answered in that frame.
    struct Asker : Component {
        Seeker* seeker = nullptr;
        bool answered = false;
        void update() override {
            seeker->startPath({}, {1, 1, 0}, [this](const PathPtr&) { answered = true; });
        }
        // Still unanswered here, yet answered once the frame returns: the answer comes after the
        // late updates.
        void lateUpdate() override { EXPECT_FALSE(answered); }
    };
    auto* asker = walker->gameObject()->addComponent<Asker>();
    asker->seeker = walker->seeker;
    tw.frames(1);
    EXPECT_TRUE(asker->answered);
}

TEST_F(SeekerTest, ANewRequestReplacesTheWaitingOne) {
    // This frame is shorter than a fixed step, so the walker has not asked yet and clearing its
    // flag below is still in time.
    tw.world.frame(0.001f);  // starts, no physics step yet
    int first = 0, second = 0;
    walker->ask = false;
    walker->seeker->startPath({}, {1, 1, 0}, [&](const PathPtr&) { ++first; });
    walker->seeker->startPath({}, {2, 2, 0}, [&](const PathPtr&) { ++second; });
    EXPECT_FALSE(walker->seeker->isDone());
    tw.frames(1);
    // The replaced request is dropped silently; its callback does not even get an error.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    walker->seeker->startPath({}, {1, 1, 0}, [&](const PathPtr&) { ++first; });
    // Cancelled before any frame could answer it, so first stays 0.
    walker->seeker->cancelPath();
    tw.frames(1);
    EXPECT_EQ(first, 0);
}

TEST_F(SeekerTest, DestroyedSeekerIsNotCalledBack) {
    tw.world.frame(0.001f);
    walker->ask = false;
    bool called = false;
    walker->seeker->startPath({}, {1, 1, 0}, [&](const PathPtr&) { called = true; });
    // The request is already waiting when its owner goes, so the system has to drop the callback
    // along with the seeker.
    tw.world.destroy(walker->gameObject());
    tw.frames(2);
    EXPECT_FALSE(called);
}

TEST_F(SeekerTest, WithoutAPathFinderTheAnswerIsAnError) {
    // Destruction waits for the end of the frame, which is why the first request still succeeds
    // and the second needs another frame.
    tw.world.destroy(astar);
    tw.frames(1);  // the walker's request goes out as the path finder is still there
    walker->ask = true;
    tw.frames(1);
    ASSERT_EQ(walker->answers.size(), 2u);
    EXPECT_FALSE(walker->answers[0]->error);
    // A failed request still calls back, so whoever asked is not left waiting.
    EXPECT_TRUE(walker->answers[1]->error);
    EXPECT_EQ(walker->answers[1]->errorLog, "no path finder in the scene");
}

}  // namespace
}  // namespace eng::test
