/*
 * Checks when routines resume, stop, pause and die, using a component whose coroutines write down
 * the frame in which each step ran. A test starts a routine on that component, steps its own
 * TestWorld by whole frames, and compares the recorded trace with exact frame numbers. The frame
 * count carries on through a test, so the expected numbers depend on all earlier frames calls in
 * it.
 */
#include <gtest/gtest.h>

#include "engine/scene/Registry.h"
#include "tests/support/TestWorld.h"

namespace {

using eng::Routine;

struct Runner : eng::Component {
    std::vector<std::string> trace;
    // The frame number is read at the moment of the call, so one comparison checks both order and
    // timing: "3:0.1s" means that step ran in frame 3.
    void mark(std::string s) { trace.push_back(std::to_string(eng::Time::frameCount()) + ":" + s); }

    Routine waits() {
        mark("begin");
        co_await eng::nextFrame();
        mark("next");
        co_await eng::wait(0.1f);
        mark("0.1s");
        co_await eng::waitRealtime(0.05f);
        mark("real");
        co_await eng::endOfFrame();
        mark("end");
    }
    bool flag = false;
    Routine waitsFlag() {
        // The condition reads flag through this, so the test can release the routine from outside,
        // and the Runner must outlive the wait.
        co_await eng::until([this] { return flag; });
        mark("flag");
    }
    Routine child(int frames) {
        for (int i = 0; i < frames; ++i) co_await eng::nextFrame();
        mark("child done");
    }
    Routine parent() {
        mark("parent");
        co_await child(2);
        mark("parent after child");
        co_await child(0);
        mark("parent after instant child");
    }
    // The tag is taken by value because the coroutine outlives the call that created it; a
    // reference to a temporary string would dangle after the first suspension.
    Routine forever(std::string tag) {
        for (;;) {
            mark(tag);
            co_await eng::nextFrame();
        }
    }
    Routine scaled() {
        co_await eng::wait(0.1f);
        mark("scaled");
    }
    Routine unscaled() {
        co_await eng::waitRealtime(0.1f);
        mark("unscaled");
    }
};

using Trace = std::vector<std::string>;

TEST(Routines, EachWaitKindResumesWhenItShould) {
    eng::test::TestWorld t(0.05f);
    auto* r = t.world.createObject("R")->addComponent<Runner>();
    r->startRoutine(r->waits());  // frame 0: runs to its first wait at once
    t.frames(6);
    // With 0.05 s per frame, the 0.1 s wait begun in frame 1 takes two frames and ends in frame 3.
    // The 0.05 s real wait ends in frame 4, and the end of that same frame follows without a new
    // one.
    EXPECT_EQ(r->trace, (Trace{"0:begin", "1:next", "3:0.1s", "4:real", "4:end"}));
}

TEST(Routines, UntilAndAwaitingAnotherRoutine) {
    eng::test::TestWorld t;
    auto* r = t.world.createObject("R")->addComponent<Runner>();
    r->startRoutine(r->waitsFlag());
    t.frames(3);
    EXPECT_TRUE(r->trace.empty());
    r->flag = true;
    t.frames(1);
    EXPECT_EQ(r->trace, (Trace{"4:flag"}));

    r->trace.clear();
    auto h = r->startRoutine(r->parent());
    EXPECT_TRUE(h.running());
    t.frames(3);
    // child(2) ends two frames after frame 4. child(0) never suspends, so the parent goes on
    // within frame 6.
    EXPECT_EQ(r->trace, (Trace{"4:parent", "6:child done", "6:parent after child", "6:child done",
                               "6:parent after instant child"}));
    EXPECT_FALSE(h.running());
}

TEST(Routines, StopByNameStopsAllOfThatNameAndNoOther) {
    eng::test::TestWorld t;
    auto* r = t.world.createObject("R")->addComponent<Runner>();
    r->startRoutine(r->forever("a"), "loop");
    r->startRoutine(r->forever("b"), "loop");
    auto c = r->startRoutine(r->forever("c"), "other");
    t.frames(1);
    r->stopRoutine("loop");
    r->trace.clear();
    t.frames(2);
    EXPECT_EQ(r->trace, (Trace{"2:c", "3:c"}));
    r->stopRoutine(c);
    EXPECT_FALSE(c.running());
    r->trace.clear();
    t.frames(2);
    EXPECT_TRUE(r->trace.empty());
}

TEST(Routines, DieWithTheirOwnerAndPauseWhileInactive) {
    eng::test::TestWorld t;
    auto* go = t.world.createObject("R");
    auto* r = go->addComponent<Runner>();
    auto h = r->startRoutine(r->forever("x"));
    t.frames(1);
    go->setActive(false);
    r->trace.clear();
    t.frames(3);
    EXPECT_TRUE(r->trace.empty()) << "paused while inactive";
    EXPECT_TRUE(h.running());
    go->setActive(true);
    t.frames(1);
    // A single mark shows that the three paused frames are not made up afterwards.
    EXPECT_EQ(r->trace, (Trace{"5:x"}));

    eng::destroy(go);
    t.frames(1);
    // The handle may still be asked after its owner is gone; r and go may not be used here.
    EXPECT_FALSE(h.running());
    EXPECT_EQ(t.world.routines().count(), 0u);
}

TEST(Routines, CannotStartOnAnInactiveObject) {
    eng::test::TestWorld t;
    auto* go = t.world.createObject("R");
    auto* r = go->addComponent<Runner>();
    go->setActive(false);
    auto h = r->startRoutine(r->forever("x"));
    EXPECT_FALSE(h);
    EXPECT_TRUE(t.log.contains("couldn't be started"));
}

TEST(Routines, ScaledWaitsFollowTheTimeScaleAndUnscaledOnesDoNot) {
    eng::test::TestWorld t(0.05f);
    auto* r = t.world.createObject("R")->addComponent<Runner>();
    eng::Time::setTimeScale(0);
    r->startRoutine(r->scaled());
    r->startRoutine(r->unscaled());
    t.frames(4);
    // Real time reaches 0.1 s in frame 2, while the scaled wait gains nothing until the scale is 1
    // again, then needs two frames and ends in frame 6.
    EXPECT_EQ(r->trace, (Trace{"2:unscaled"}));
    eng::Time::setTimeScale(1);
    t.frames(2);
    EXPECT_EQ(r->trace, (Trace{"2:unscaled", "6:scaled"}));
}

}  // namespace
