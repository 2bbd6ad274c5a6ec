/*
 * Checks what an event does when its handler list changes while it is being called. Handlers
 * remove themselves or others, add new ones, destroy their owner or raise the event again, and the
 * recorded calls show who was still reached. Destroying an owner takes effect at the frame end, so
 * that test runs a frame between dispatches.
 */
#include <gtest/gtest.h>

#include "engine/core/Event.h"
#include "tests/support/TestWorld.h"

namespace {

TEST(Events, HandlersThatRemoveThemselvesOrOthersDuringADispatch) {
    eng::Event<int> ev;
    std::vector<std::string> calls;
    eng::EventToken a = 0, b = 0, c = 0;
    a = ev.add([&](int v) {
        calls.push_back("a" + std::to_string(v));
        ev.remove(a);  // removes itself
        ev.remove(c);  // and one later in the list: not called in this dispatch
    });
    b = ev.add([&](int v) {
        calls.push_back("b" + std::to_string(v));
        ev.add([&](int w) { calls.push_back("new" + std::to_string(w)); });  // next dispatch
    });
    c = ev.add([&](int v) { calls.push_back("c" + std::to_string(v)); });
    ev(1);
    ev(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2", "new2"}));
    EXPECT_EQ(ev.count(), 3u);  // b and the two handlers b added
    (void)b;
}

TEST(Events, HandlersOfDestroyedOwnersAreSkipped) {
    eng::test::TestWorld t;
    auto* owner = t.world.createObject("Owner");
    auto* killer = t.world.createObject("Killer");
    eng::Event<> ev;
    int ownerCalls = 0, killerCalls = 0;
    ev.add([&] { ++ownerCalls; }, owner);
    ev.add(
        [&] {
            ++killerCalls;
            eng::destroy(killer);
        },
        killer);
    ev();
    t.frames(1);
    ev();
    EXPECT_EQ(ownerCalls, 2);
    EXPECT_EQ(killerCalls, 1);
    ev.removeOwner(owner);
    ev();
    EXPECT_EQ(ownerCalls, 2);
    // Killer's handler was never removed by hand: the entry of a destroyed owner is dropped by the
    // event itself.
    EXPECT_TRUE(ev.empty());
}

TEST(Events, NestedDispatchKeepsEntriesAlive) {
    eng::Event<int> ev;
    std::vector<int> seen;
    eng::EventToken self = 0;
    self = ev.add([&](int depth) {
        seen.push_back(depth);
        if (depth < 2) ev(depth + 1);
        // Clears the list while this handler is still running, so its captures must outlive the
        // removal. The second ev(0) then reaches nobody.
        if (depth == 0) ev.clear();
    });
    ev(0);
    ev(0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    (void)self;
}

}  // namespace
