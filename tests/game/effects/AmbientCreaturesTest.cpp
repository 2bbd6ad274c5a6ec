// The ambient creatures: owls and their shared delay, bugs, crows, a bird
// flock's wrap, falling leaves and bats sharing their delay, leaf
// skeletons, fireflies, and a skeleton's speed by the ghost's distance.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneLoader.h"
#include "engine/skeletal/SkeletonSystem.h"
#include "game/effects/AmbientCreatures.h"
#include "tests/support/TestWorld.h"

namespace {

using eng::test::TestWorld;

// Every creature's animations, each a one-shot of a second but the idle
// loop and the wing beat.
const char* kCreature = R"({
  "bones": [{"name": "root"}],
  "slots": [{"name": "body", "bone": "root", "attachment": "sq", "attachments": {"sq": {"region": [0, 0, 10, 10]}}}],
  "animations": {
    "fly": {"length": 1}, "path_1": {"length": 1}, "path_2": {"length": 1},
    "move_1": {"length": 1}, "turn_1": {"length": 1}, "base_1": {"length": 1},
    "fly_cycle": {"length": 0.5}, "leave_1": {"length": 1}, "leave_2": {"length": 1},
    "leave_3": {"length": 1}, "leave_4": {"length": 1}, "leave_5": {"length": 1}
  }
})";

// Parsed once and shared by all the tests' creatures, so a test must not change it. The lambda
// uses EXPECT because ASSERT returns without a value and cannot stand in a function that returns
// one.
std::shared_ptr<eng::SkeletonData> creatureData() {
    static std::shared_ptr<eng::SkeletonData> d = [] {
        std::string err;
        auto data = eng::SkeletonData::fromText(kCreature, "creature.skeleton", err);
        EXPECT_TRUE(data) << err;
        return data;
    }();
    return d;
}

// A world with the animation systems the creatures need and two named corner objects that mark a
// room from -10 to 10 across and -5 to 5 in height.
struct Room {
    TestWorld tw;
    eng::SkeletonSystem skeletons{tw.world};
    eng::AnimationSystem animation{tw.world};
    Room() {
        tw.world.createObject("bottomLeft")->transform()->setPosition({-10, -5, 0});
        tw.world.createObject("topRight")->transform()->setPosition({10, 5, 0});
    }
    // This body runs before the members are destroyed, so the objects go while both systems still
    // exist.
    ~Room() { tw.world.destroyAllObjects(); }

    // The skeleton gets its data before T is added, so T finds it ready from the start.
    template <typename T>
    T* creature(const char* name, eng::Vec3 at = {}) {
        eng::GameObject* o = tw.world.createObject(name);
        o->transform()->setPosition(at);
        o->addComponent<eng::SkeletonAnimation>()->setSkeletonData(creatureData());
        return o->addComponent<T>();
    }
    // Frames until `done` holds (at most `seconds`); the time it took.
    template <typename F>
    double until(F done, double seconds) {
        // A condition that already holds gives 0 without running a frame. A timeout is not
        // reported: it returns about `seconds`, so callers must check the result against narrower
        // bounds or check the state itself.
        int n = 0;
        while (!done() && n * tw.dt() < seconds) {
            tw.frames(1);
            ++n;
        }
        return n * double(tw.dt());
    }
};

// An empty string means that no animation is on the track, as before a first flight or just after
// a one-shot has ended.
std::string playing(const RigManager* r) { return r->rig->animationName(); }

// Each waiting owl subtracts the frame time from the same static delay, so two of them use up 4
// seconds in 2.
TEST(OwlAnimator, TwoWaitingOwlsCountTheSharedDelayDownTwiceAsFastAndOnlyOneFlies) {
    eng::Random::seed(3);
    Room room;
    OwlAnimator::globalDelay = 4;
    auto* a = room.creature<OwlAnimator>("owlA", {0, 2, 0});
    auto* b = room.creature<OwlAnimator>("owlB", {0, 3, 0});
    const double took = room.until([&] { return playing(a) == "fly" || playing(b) == "fly"; }, 10);
    EXPECT_NEAR(took, 2.0, 0.1);
    OwlAnimator* flying = playing(a) == "fly" ? a : b;
    OwlAnimator* waiting = flying == a ? b : a;
    EXPECT_EQ(playing(waiting), "");
    // The take-off draws a new delay from 25 to 55. The other owl may already have counted a
    // little of it down, hence the slack at the lower end.
    EXPECT_GE(OwlAnimator::globalDelay, 25 - 0.1f);
    EXPECT_LE(OwlAnimator::globalDelay, 55);
    // It flies from 13 units behind a point of the room, climbing.
    const eng::Vec3 from = flying->transform()->position();
    EXPECT_EQ(from.y, flying->originalY);
    EXPECT_EQ(flying->rig->skeleton()->flipX(), flying->direction < 0);
    room.tw.runFor(0.5f);
    const eng::Vec3 later = flying->transform()->position();
    // Half a second at 8 units across and 3 up gives 4 and 1.5 units, with the sign of the
    // direction on x.
    EXPECT_NEAR(later.x - from.x, flying->direction * 8 * 0.5f, 0.05f);
    EXPECT_NEAR(later.y - from.y, 3 * 0.5f, 0.05f);
    // While one flies only the other counts the delay down.
    const float delay = OwlAnimator::globalDelay;
    room.tw.runFor(0.2f);
    EXPECT_NEAR(OwlAnimator::globalDelay, delay - 0.2f, 1e-3f);
    // The delay is static and outlives the room, so it is put back to -1 for whichever test runs
    // next.
    OwlAnimator::globalDelay = -1;
}

// Starting from -1, the first flight comes after 5 to 10 seconds. The delay read at take-off must
// then pass in full after the one-second flight, because a flying owl does not count it down.
TEST(OwlAnimator, ALoneOwlFirstFliesFiveToTenSecondsInThenWaitsTheNewDelayOnceItsFlightHasEnded) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        eng::Random::seed(seed);
        Room room;
        OwlAnimator::globalDelay = -1;
        auto* owl = room.creature<OwlAnimator>("owl", {0, 2, 0});
        const double first = room.until([&] { return playing(owl) == "fly"; }, 12);
        EXPECT_GE(first, 5.0);
        EXPECT_LE(first, 10.05);
        const float next = OwlAnimator::globalDelay;
        // Without this wait the next measurement would begin during the flight and return 0 at
        // once.
        room.until([&] { return playing(owl) != "fly"; }, 2);
        const double second = room.until([&] { return playing(owl) == "fly"; }, 60);
        EXPECT_NEAR(second, next, 0.05) << "counted from the flight's end";
        OwlAnimator::globalDelay = -1;
    }
}

TEST(BugAnimator, AfterALoadTheFirstBugRunsWithinTwoToSevenSecondsEveryOtherWithinTenToForty) {
    for (uint32_t seed : {5u, 6u, 7u}) {
        eng::Random::seed(seed);
        Room room;
        BugAnimator::first = false;
        auto* a = room.creature<BugAnimator>("bugA");
        a->path = 2;
        a->color = {0.5f, 0.2f, 0.1f, 1};
        auto* b = room.creature<BugAnimator>("bugB");
        // The room loads no scene, so the event is sent by hand. It sets the static flag that
        // gives one bug the short first wait.
        room.tw.world.sceneLoaded(eng::SceneInfo{});
        EXPECT_TRUE(BugAnimator::first);
        room.tw.frames(1);
        EXPECT_EQ(a->rig->skeleton()->slots()[0].color, a->color);
        const double firstRun = room.until([&] { return playing(a) == "path_2"; }, 8);
        EXPECT_GE(firstRun, 2.0 - 0.05);
        EXPECT_LE(firstRun, 7.0);
        EXPECT_EQ(playing(b), "") << "the other waits longer";
        // Waits for the one-shot to leave the track; otherwise the second measurement would find
        // path_2 still playing and return 0.
        room.until([&] { return playing(a).empty(); }, 2);
        const double again = room.until([&] { return playing(a) == "path_2"; }, 45);
        EXPECT_GE(again, 10.0 - 0.05);
        EXPECT_LE(again, 40.05);
    }
}

// Watches the crow's animation name frame by frame. A full round reads base_1, then a move or
// turn, then empty for a frame, then base_1 again.
TEST(CrowAnimator, OneMoveOrTurnPendingAtATimeAndAfterItTheIdleLoopComesBackOnTheNextFrame) {
    eng::Random::seed(11);
    Room room;
    auto* crow = room.creature<CrowAnimator>("crow");
    room.tw.frames(1);
    EXPECT_EQ(playing(crow), "base_1");
    EXPECT_TRUE(crow->scheduled);
    double last = 0, clock = 0;
    int acts = 0;
    std::string was = "base_1";
    // 150 seconds at 50 frames a second, long enough for at least three acts.
    for (int i = 0; i < 150 * 50; ++i) {
        room.tw.frames(1);
        clock += 0.02;
        const std::string now = playing(crow);
        // Only a change to a new, non-idle name counts as an act, so one that lasts many frames is
        // counted once. As `last` starts at 0, the first act too must wait 10 seconds.
        if (now != was && now != "base_1" && !now.empty()) {
            ++acts;
            EXPECT_GE(clock - last, 10.0) << "never two pending at once";
            last = clock;
        }
        // The one-shot ends, its track empty for that frame, and the idle
        // loop is back on the next.
        if (was.empty()) EXPECT_EQ(now, "base_1") << "straight back to idle";
        was = now;
    }
    EXPECT_GE(acts, 3);
    EXPECT_TRUE(crow->scheduled);
}

TEST(BirdFlockAnimator, PastTheLeftEdgeItComesBackOnTheRightWithANewHeightSizeAndSpeed) {
    eng::Random::seed(2);
    Room room;
    eng::GameObject* flock = room.tw.world.createObject("flock");
    flock->transform()->setPosition({-10.98f, 3, 0});
    flock->transform()->setLocalScale({2, 2, 1});
    for (const char* n : {"b1", "b2"}) {
        eng::GameObject* bird = room.tw.world.createObject(n);
        // The birds are made children before the flock's component is added, so it can collect
        // both by its first frame.
        bird->transform()->setParent(flock->transform());
        bird->addComponent<eng::SkeletonAnimation>()->setSkeletonData(creatureData());
        bird->addComponent<RigManager>();
    }
    auto* f = flock->addComponent<BirdFlockAnimator>();
    f->speed = 2;
    room.tw.frames(1);
    EXPECT_EQ(f->birds.size(), 2u);
    const eng::Vec3 p = flock->transform()->position();
    // It returns 1 to 2.5 units beyond the right corner at 10. Height, size and speed are redrawn
    // close to the old values of 3, 2 and 2, and the size stays equal on both axes.
    EXPECT_GE(p.x, 11);
    EXPECT_LE(p.x, 12.5);
    EXPECT_NEAR(p.y, 3, 0.5f);
    EXPECT_NEAR(flock->transform()->localScale().x, 2, 0.1f);
    EXPECT_EQ(flock->transform()->localScale().x, flock->transform()->localScale().y);
    EXPECT_NEAR(f->speed, 2, 0.04f);
    // The wings beat out of step, each soon looping.
    room.tw.runFor(2);
    for (const auto& b : f->birds) EXPECT_EQ(playing(b.get()), "fly_cycle");
}

// A leaf's animator: "leave" falls for two seconds after the trigger "go".
const char* kLeafController = R"({
  "parameters": [{"name": "go", "type": "trigger"}],
  "layers": [{"name": "Base", "defaultState": "idle", "states": [
    {"name": "idle", "transitions": [{"to": "leave", "conditions": [{"param": "go", "op": "trigger"}]}]},
    {"name": "leave", "clip": {"length": 2, "curves": []}, "transitions": [{"to": "idle", "exitTime": 1}]}
  ]}]
})";

// Makes a leaf or bat parked at x = 50, far outside the room, which is also how the tests
// recognise one that has finished. Equal timer limits leave the delay no random spread.
template <typename T>
T* fallingThing(Room& room, const char* name) {
    std::string err;
    // A static inside a template exists once for each T, so leaves and bats each parse their own
    // controller, on the first call only.
    static auto controller = eng::AnimatorController::fromText(kLeafController, "leaf.controller", err);
    EXPECT_TRUE(controller) << err;
    eng::GameObject* o = room.tw.world.createObject(name);
    o->transform()->setPosition({50, 2, 0});
    o->addComponent<eng::Animator>()->setController(controller);
    T* c = o->addComponent<T>();
    c->zoneSpawn = {{-2, 2}};
    c->timerMin = 1;
    c->timerMax = 1;
    return c;
}

TEST(LeavesController, AFallingLeafPausesWhileANewSharedDelayRunsAndTheIdleOnesStartTogether) {
    eng::Random::seed(4);
    Room room;
    auto* a = fallingThing<LeavesController>(room, "leafA");
    auto* b = fallingThing<LeavesController>(room, "leafB");
    int startedA = -1, startedB = -1;
    for (int i = 0; i < 60 && (startedA < 0 || startedB < 0); ++i) {
        room.tw.frames(1);
        // `init` is true from the start of a fall until the thing is parked again, so this notes
        // the first frame of each fall.
        if (a->init && startedA < 0) startedA = i;
        if (b->init && startedB < 0) startedB = i;
    }
    EXPECT_LE(std::abs(startedA - startedB), 1) << "both start once the shared delay ran out";
    room.tw.runFor(0.3f);
    const float x = a->transform()->position().x;
    EXPECT_GT(x, -2);
    // A bat enabled now sets a new shared delay, which all of them count
    // down: the falling leaf stops until it has run out.
    auto* bat = fallingThing<BatController>(room, "bat");
    bat->timerMin = bat->timerMax = 1;
    // One frame passes before the position is noted, so that it is taken with the new delay
    // already running.
    room.tw.frames(1);
    const float held = a->transform()->position().x;
    room.tw.runFor(0.2f);
    EXPECT_EQ(a->transform()->position().x, held);
    room.until([&] { return LeavesController::globalDelay <= 0; }, 1);
    room.tw.frames(2);
    // The pause stops the leaf's movement without losing its fall: the animator is still in
    // "leave".
    EXPECT_EQ(a->animator->currentStateName(), "leave");
    EXPECT_GT(a->transform()->position().x, held) << "and resumes once it has run out";
    // Its fall over, it is parked away with a new delay.
    room.until([&] { return !a->init; }, 3);
    EXPECT_EQ(a->transform()->position().x, 50);
    EXPECT_GT(LeavesController::globalDelay, 0);
    // Leaves and bats share this static, so it is reset for the tests that follow.
    LeavesController::globalDelay = -1;
}

TEST(BatController, CrossesFromOneEdgeToTheOtherInOneOverItsSpeedSeconds) {
    eng::Random::seed(8);
    Room room;
    auto* bat = fallingThing<BatController>(room, "bat");
    bat->zoneSpawn = {{-6, 6}};
    bat->YRange = {1, 3};
    // Read on the very frame the crossing begins, so x is still exactly at an edge, -6 or 6, and
    // xFinal is its mirror image.
    room.until([&] { return bat->init; }, 2);
    const eng::Vec3 start = bat->transform()->position();
    EXPECT_EQ(std::fabs(start.x), 6);
    EXPECT_EQ(bat->xFinal, -start.x);
    EXPECT_GE(start.y, 1);
    EXPECT_LE(start.y, 3);
    // The crossing ends when `init` clears, and by then the bat is back at its parking place.
    const double crossing = room.until([&] { return !bat->init; }, 4);
    EXPECT_NEAR(crossing, 2.02, 0.05);
    EXPECT_EQ(bat->transform()->position().x, 50);
    LeavesController::globalDelay = -1;
}

TEST(LeavesAnimator, ALeafThatCannotFallGoesAtOnceAndSaysWhyOnce) {
    Room room;
    auto leaf = std::make_shared<eng::PrefabAsset>();
    // The prefab's SkeletonAnimation has no skeleton data, and that is what keeps the leaf from
    // falling.
    leaf->root = nlohmann::json::parse(R"({"name": "leaf", "components": [{"type": "SkeletonAnimation"},
        {"type": "RigManager"}]})");
    auto* sky = room.tw.world.createObject("leaves")->addComponent<LeavesAnimator>();
    sky->leafPrefab = leaf;
    sky->leafDelay = 1;
    room.tw.frames(2);
    EXPECT_EQ(room.tw.world.find("leaf(Clone)"), nullptr);
    // With a delay of 1 second, 2.5 seconds leave room for further attempts, yet the message may
    // appear only once.
    room.tw.runFor(2.5f);
    int said = 0;
    for (const auto& l : room.tw.log.lines) said += l.text.find("the leaf has no skeleton") != std::string::npos;
    EXPECT_EQ(said, 1);
}

// Traced from angle 0: one step of 0.2 passes the radius of 0.1, and the new angle lies within 45
// degrees of straight back. The next step of 0.2 at the full 45 degrees ends 0.059 across and
// 0.141 up or down from the origin, about 0.153 away, hence the limit of 0.16.
TEST(FireflyAnimation, OneThatReachesItsRadiusTurnsBack) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        eng::Random::seed(seed);
        TestWorld tw;
        eng::GameObject* o = tw.world.createObject("firefly");
        o->transform()->setPosition({1, 1, 0});
        auto* f = o->addComponent<FireflyAnimation>();
        // Keeps the start fixed, so that the angle of 0 set below is the one used.
        f->randomStart = false;
        f->radius = 0.1f;
        f->speed = 10;  // 0.2 a frame: past the radius in one step
        f->angle = 0;
        tw.frames(1);
        EXPECT_GE(eng::Vec3::distance(o->transform()->position(), f->origin), 0.1f);
        EXPECT_GE(f->angle, -225) << seed;
        EXPECT_LE(f->angle, -135) << seed;
        tw.frames(1);
        EXPECT_LT(eng::Vec3::distance(o->transform()->position(), f->origin), 0.16f) << "on its way back";
    }
}

// The speed is 1 minus the distance, with the depth along z taken off once more: a ghost at {0.3,
// 0, 0.4} is 0.5 away, which gives 1 - 0.5 - 0.4 = 0.1.
TEST(ChangeTimeScaleComponent, WithinAUnitOfTheGhostTheSpeedIsOneMinusTheDistanceBeyondItIsKept) {
    Room room;
    eng::GameObject* ghost = room.tw.world.createObject("ghost");
    ghost->setTag("Player");
    eng::GameObject* o = room.tw.world.createObject("spirit");
    auto* sk = o->addComponent<eng::SkeletonAnimation>();
    sk->setSkeletonData(creatureData());
    auto* c = o->addComponent<ChangeTimeScaleComponent>();
    c->sk = sk;
    struct Case {
        eng::Vec3 ghostAt;
        float scale;
    };
    // The order matters: the ghost at x = 3 is out of range, and its expected 0.1 is what the case
    // before it left behind.
    for (const Case& k : {Case{{0.4f, 0, 0}, 0.6f}, Case{{0, 0.9f, 0}, 0.1f}, Case{{3, 0, 0}, 0.1f},
                          Case{{0.3f, 0, 0.4f}, 1 - 0.5f - 0.4f}}) {
        ghost->transform()->setPosition(k.ghostAt);
        room.tw.frames(1);
        EXPECT_NEAR(sk->timeScale, k.scale, 1e-5f) << k.ghostAt.x << " " << k.ghostAt.y;
    }
    // A negative speed (the ghost 0.9 deep): the skeleton holds its frame.
    ghost->transform()->setPosition({0.3f, 0, 0.9f});
    // Looping keeps the animation on its track for as long as the test looks at it.
    sk->loop = true;
    sk->setAnimationName("base_1");
    room.tw.frames(2);
    // The distance is about 0.949 and the depth 0.9, so the speed comes to about -0.849. The track
    // time must then stand still, not run backwards.
    EXPECT_LT(sk->timeScale, 0);
    const double at = sk->state().current(0)->trackTime;
    room.tw.frames(5);
    EXPECT_EQ(sk->state().current(0)->trackTime, at);
}

}  // namespace
