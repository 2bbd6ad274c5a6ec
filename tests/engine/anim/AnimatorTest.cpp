/*
 * Drives an animator with controllers written as JSON, steps the world a counted number of frames,
 * and reads back the current state, the hero's position and the calls the probe recorded. A frame
 * is 0.1 s, so at speed 1 ten frames play a one-second clip, and the frame counts below are chosen
 * to land just before or just after a key, an event or an exit time. Tests about states and
 * parameters share the kDoor controller; those about one feature of clips or layers carry a small
 * controller of their own.
 */
#include <gtest/gtest.h>

#include "tests/engine/anim/AnimTestSupport.h"

using namespace animtest;
using eng::LogLevel;

namespace {

// idle (loops, "ping" at 0.25) --open--> opening (one second, x 0 -> 10,
// "note half" at 0.5) --exit time 1--> open --!open, 1 s blend--> idle;
// idle --go--> jump --go--> idle.
const char* kDoor = R"({
  "parameters": [{"name": "open", "type": "bool"}, {"name": "go", "type": "trigger"},
                 {"name": "n", "type": "int", "default": 2}, {"name": "f", "type": "float", "default": 0.5}],
  "layers": [{"states": [
    {"name": "idle",
     "clip": {"loop": true, "length": 1,
              "curves": [{"component": "Transform", "property": "position.x", "keys": [{"t": 0, "v": 0}]}],
              "events": [{"t": 0.25, "method": "ping"}]},
     "transitions": [{"to": "opening", "conditions": [{"param": "open", "op": "true"}]},
                     {"to": "jump", "conditions": [{"param": "go"}]}]},
    {"name": "opening",
     "clip": {"length": 1,
              "curves": [{"component": "Transform", "property": "position.x", "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 10}]}],
              "events": [{"t": 0.55, "method": "note", "string": "half"}]},
     "transitions": [{"to": "open", "exitTime": 1}]},
    {"name": "open", "transitions": [{"to": "idle", "conditions": [{"param": "open", "op": "false"}], "duration": 1}]},
    {"name": "jump", "transitions": [{"to": "idle", "conditions": [{"param": "go"}]}]}
  ]}]
})";

class AnimatorTest : public AnimWorld {};

TEST_F(AnimatorTest, DefaultStateIsCurrentAsSoonAsTheControllerIsSet) {
    EXPECT_FALSE(animator->hasController());
    EXPECT_EQ(animator->currentStateName(), "");
    animator->setController(controllerFrom(kDoor));
    // Read before any frame has run: setting the controller alone enters the default state and
    // gives the parameters their default values.
    auto s = animator->currentState();
    EXPECT_TRUE(s.is("idle"));
    EXPECT_DOUBLE_EQ(s.normalizedTime, 0);
    EXPECT_EQ(animator->getInteger("n"), 2);
    EXPECT_FLOAT_EQ(animator->getFloat("f"), 0.5f);
    tw.frames(3);
    EXPECT_NEAR(animator->currentState().normalizedTime, 0.3, 1e-5);
}

TEST_F(AnimatorTest, BoolConditionThenExitTimeShowsTheLastFrameOfTheClip) {
    animator->setController(controllerFrom(kDoor));
    // Two frames of idle first, so that the change of state cannot be mistaken for the start of
    // the controller.
    tw.frames(2);
    animator->setBool("open", true);
    tw.frames(1);
    EXPECT_EQ(animator->currentStateName(), "opening");  // in the same frame
    // The frame that entered "opening" left it at time 0, so five more frames reach 0.5, where the
    // curve from 0 to 10 gives 5.
    tw.frames(5);
    EXPECT_NEAR(x(), 5, 1e-3);
    // Nine frames make 0.9, still short of the exit time of 1; the tenth frame reaches it.
    tw.frames(4);
    EXPECT_EQ(animator->currentStateName(), "opening");
    tw.frames(1);
    EXPECT_EQ(animator->currentStateName(), "open");
    EXPECT_FLOAT_EQ(x(), 10);  // the clip's end pose, though "open" animates nothing
    // "open" leaves only when the bool is false, and it is still true, so the state holds. The
    // note at 0.55 was passed once on the way here.
    tw.frames(5);
    EXPECT_EQ(animator->currentStateName(), "open");
    EXPECT_EQ(probe->countOf("note:half"), 1);
}

TEST_F(AnimatorTest, BlendKeepsTheSourceCurrentUntilItCompletes) {
    animator->setController(controllerFrom(kDoor));
    animator->setBool("open", true);
    // One frame enters "opening", ten play it to its exit time, and one is spare.
    tw.frames(12);
    ASSERT_EQ(animator->currentStateName(), "open");
    animator->setBool("open", false);
    // The blend stands at 0 in the frame that starts it. Five more frames bring it to half of its
    // one second, and ten complete it.
    tw.frames(1);  // the blend starts
    EXPECT_TRUE(animator->isInTransition());
    EXPECT_TRUE(animator->nextState().is("idle"));
    tw.frames(5);
    // Halfway through, the source is still the current state; the target is visible only through
    // nextState.
    EXPECT_EQ(animator->currentStateName(), "open");
    EXPECT_NEAR(x(), 5, 1e-3);  // from the value shown when the blend started to idle's 0
    tw.frames(5);
    EXPECT_FALSE(animator->isInTransition());
    EXPECT_EQ(animator->currentStateName(), "idle");
    EXPECT_FLOAT_EQ(x(), 0);
}

TEST_F(AnimatorTest, TriggerIsSpentByTheTransitionItFires) {
    animator->setController(controllerFrom(kDoor));
    // "go" is the condition both from idle to "jump" and from "jump" back, so a trigger that
    // outlived its transition would bounce the state straight back to idle.
    animator->setTrigger("go");
    tw.frames(1);
    EXPECT_EQ(animator->currentStateName(), "jump");
    // "jump" leaves on the same trigger: it must not see the spent one.
    tw.frames(5);
    EXPECT_EQ(animator->currentStateName(), "jump");
    animator->setTrigger("go");
    tw.frames(1);
    EXPECT_EQ(animator->currentStateName(), "idle");
    // A trigger no transition uses waits until one does.
    animator->setBool("open", true);
    tw.frames(1);
    ASSERT_EQ(animator->currentStateName(), "opening");
    // Set and reset with no frame between, while "opening" has no transition that uses it. Had it
    // stayed set, idle would fire it on arrival and go to "jump".
    animator->setTrigger("go");
    animator->resetTrigger("go");
    animator->setBool("open", false);
    // Ten frames end "opening" and about eleven more start and finish the blend, which leaves a
    // few frames to spare.
    tw.frames(25);  // opening -> open -> blend back to idle
    ASSERT_EQ(animator->currentStateName(), "idle");
    tw.frames(3);
    EXPECT_EQ(animator->currentStateName(), "idle");  // reset, so nothing fires
}

TEST_F(AnimatorTest, EventsFireOncePerPassAndNotAtSpeedZero) {
    animator->setController(controllerFrom(kDoor));
    // The event at 0.25 is passed at 0.25, 1.25 and 2.25 of the three seconds played, hence three
    // pings.
    tw.frames(30);  // three loops of idle
    EXPECT_EQ(probe->countOf("ping"), 3);
    const double t = animator->currentState().normalizedTime;
    animator->speed = 0;
    // The trigger is set while time stands still. It has to wait unspent, because the first frame
    // after the speed is restored must fire it.
    animator->setTrigger("go");
    tw.frames(20);
    EXPECT_EQ(probe->countOf("ping"), 3);
    EXPECT_EQ(animator->currentStateName(), "idle");  // frozen: no transition either
    EXPECT_DOUBLE_EQ(animator->currentState().normalizedTime, t);
    animator->speed = 1;
    tw.frames(1);
    EXPECT_EQ(animator->currentStateName(), "jump");
}

TEST_F(AnimatorTest, SpeedScalesTimeAndEventsOfOneFrameFireInOrder) {
    // Four known methods and one the probe does not have lie between 0.12 and 0.195, so that a
    // single frame passes all five.
    animator->setController(controllerFrom(R"({"layers": [{"states": [{"name": "s", "speed": 2, "clip": {"length": 2,
        "events": [{"t": 0.12, "method": "ping"}, {"t": 0.15, "method": "note", "string": "a"},
                   {"t": 0.18, "method": "count", "int": 3}, {"t": 0.19, "method": "scale", "float": 0.5},
                   {"t": 0.195, "method": "missing"}]}}]}]})"));
    animator->speed = 0.5f;  // with the state's 2: real time
    // The first frame ends at 0.1, before the earliest event. The second ends at 0.2, past the
    // last one.
    tw.frames(1);
    EXPECT_TRUE(probe->calls.empty());
    tw.frames(1);
    // The calls come in order of event time, each with the argument type its method takes.
    // std::to_string writes a float with six decimals.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"ping", "note:a", "count:3", "scale:0.500000"}));
    EXPECT_TRUE(tw.log.contains("missing has no receiver"));
    // Forty more frames run well past the clip's two seconds; a clip that looped would have added
    // calls.
    tw.frames(40);
    EXPECT_EQ(probe->calls.size(), 4u);  // a one-shot clip passes its events once
}

TEST_F(AnimatorTest, AnEventNobodyAnswersIsLoggedOnceHoweverOftenItLoops) {
    animator->setController(controllerFrom(R"({"layers": [{"states": [{"name": "s", "clip": {"length": 0.2, "loop": true,
        "events": [{"t": 0.1, "method": "missing"}, {"t": 0.15, "method": "ping"}]}}]}]})"));
    // Two seconds make ten loops of 0.2 s. At least nine pings are asked for, so that rounding at
    // the last loop's edge does not matter.
    tw.frames(20);
    EXPECT_GE(probe->countOf("ping"), 9);
    int lines = 0;
    // Adds 1 for each line that holds the text, as the comparison's bool converts to an int.
    for (const auto& l : tw.log.lines) lines += l.text.find("missing has no receiver") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(AnimatorTest, LoopingExitTimeBelowOneWaitsForTheNextLoop) {
    animator->setController(controllerFrom(R"({"parameters": [{"name": "b", "type": "bool"}],
      "layers": [{"states": [
        {"name": "a", "clip": {"loop": true, "length": 1},
         "transitions": [{"to": "b", "exitTime": 0.5, "conditions": [{"param": "b", "op": "true"}]}]},
        {"name": "b"}]}]})"));
    // At 0.7 the exit time of 0.5 has already gone by in this loop, with the condition still
    // false.
    tw.frames(7);
    animator->setBool("b", true);  // after this loop's 0.5
    // The condition is now true, but the exit point of the second loop is at 1.5, so 1.4 must not
    // leave yet.
    tw.frames(7);                  // up to 1.4
    EXPECT_EQ(animator->currentStateName(), "a");
    tw.frames(2);                  // passes 1.5
    EXPECT_EQ(animator->currentStateName(), "b");
}

TEST_F(AnimatorTest, SwappingAndRemovingTheController) {
    auto door = controllerFrom(kDoor);
    auto other = controllerFrom(R"({"parameters": [{"name": "n", "type": "int", "default": 7}],
      "layers": [{"defaultState": "second", "states": [{"name": "first"}, {"name": "second"}]}]})");
    animator->setController(door);
    animator->setBool("open", true);
    // One frame enters "opening" and three play it, so x has moved away from 0. Otherwise the
    // later check that the pose is kept would prove nothing.
    tw.frames(4);
    ASSERT_EQ(animator->currentStateName(), "opening");
    const float shown = x();
    // Handing over the controller already in use must keep both the state and the parameter
    // values.
    animator->setController(door);  // the same one: nothing restarts
    EXPECT_EQ(animator->currentStateName(), "opening");
    EXPECT_TRUE(animator->getBool("open"));

    // A different controller starts in its own default state, here "second" although it is not
    // listed first, and "n" takes the new default of 7 instead of 2.
    animator->setController(other);
    EXPECT_EQ(animator->currentStateName(), "second");
    EXPECT_EQ(animator->getInteger("n"), 7);
    tw.frames(2);
    EXPECT_FLOAT_EQ(x(), shown);  // "other" animates nothing

    // Assigning the field restarts the door: the state is back at idle without a frame, and the
    // "open" set earlier is forgotten.
    animator->controller = door;  // the scene field counts as setting it
    EXPECT_EQ(animator->currentStateName(), "idle");
    EXPECT_FALSE(animator->getBool("open"));

    animator->setController(nullptr);
    EXPECT_FALSE(animator->currentState().valid);
    // Moved by hand after the controller is gone. A curve still writing position.x would pull it
    // back to 0 within these frames.
    hero->transform()->setLocalPosition({3, 0, 0});
    tw.frames(3);
    EXPECT_FLOAT_EQ(x(), 3);  // nothing writes any more
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersAreIgnoredAndLoggedOnce) {
    animator->setBool("nothing", true);  // no controller yet
    animator->setController(controllerFrom(kDoor));
    // Repeated five times so that a warning given on every call would show up in the count below.
    for (int i = 0; i < 5; ++i) {
        animator->setBool("nothing", true);
        animator->setTrigger("open");  // a bool, not a trigger
    }
    EXPECT_FALSE(animator->getBool("nothing"));
    // The mistyped setTrigger must not have turned the bool on, or idle would leave for "opening".
    EXPECT_FALSE(animator->getBool("open"));
    tw.frames(2);
    EXPECT_EQ(animator->currentStateName(), "idle");
    int lines = 0;
    for (auto& l : tw.log.lines)
        if (l.level == LogLevel::Warning && l.text.find("Animator on \"Hero\"") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 3);  // no controller, unknown name, wrong type: once each
}

TEST_F(AnimatorTest, ClipsAnimateChildrenColourPictureAndActiveFlag) {
    // The table must hold both pictures before the controller's text is parsed, since its keys
    // name them by path.
    pictures()["a.png"] = std::make_shared<Picture>();
    pictures()["b.png"] = std::make_shared<Picture>();
    // Four different values, so that a channel the clip does not key can be told from one it has
    // overwritten.
    sprite->color = {0.2f, 0.4f, 0.6f, 1};
    // The last two curves have no target: one names a child that does not exist, the other a
    // component the hero lacks. They must be reported and leave the other curves working.
    animator->setController(controllerFrom(R"({"layers": [{"states": [{"name": "s", "clip": {"length": 1, "curves": [
        {"path": "Body", "component": "FakeSprite", "property": "color.a", "keys": [{"t": 0, "v": 1}, {"t": 1, "v": 0}]},
        {"path": "Body", "component": "FakeSprite", "property": "sprite",
         "keys": [{"t": 0, "asset": {"bundle": "x", "path": "a.png"}}, {"t": 0.5, "asset": {"bundle": "x", "path": "b.png"}},
                  {"t": 0.75, "asset": null}]},
        {"path": "Body", "component": "Transform", "property": "scale.x", "keys": [{"t": 0, "v": 1, "step": true}, {"t": 1, "v": 3}]},
        {"path": "Body", "component": "GameObject", "property": "active", "keys": [{"t": 0, "v": 1}, {"t": 0.85, "v": 0}]},
        {"path": "Nobody", "component": "Transform", "property": "position.x", "keys": [{"t": 0, "v": 1}]},
        {"component": "FakeSprite", "property": "color.a", "keys": [{"t": 0, "v": 1}]}
      ]}}]}]})"));
    // Both warnings are there before the first frame, so the curves are bound when the controller
    // is set.
    EXPECT_TRUE(tw.log.contains("no child \"Nobody\""));
    EXPECT_TRUE(tw.log.contains("\"Hero\" has no FakeSprite"));
    eng::GameObject* body = tw.find("Hero/Body");
    // At 0.3 the alpha going from 1 to 0 is 0.7, and the picture of the key at 0 still shows.
    tw.frames(3);
    EXPECT_NEAR(sprite->color.a, 0.7f, 1e-4);
    EXPECT_EQ(sprite->color.r, 0.2f);  // unkeyed channels keep their value
    EXPECT_EQ(sprite->color.b, 0.6f);
    EXPECT_EQ(sprite->picture, pictures()["a.png"]);
    EXPECT_FLOAT_EQ(body->transform()->localScale().x, 1);  // a step key holds until the next
    // At 0.6 the picture key at 0.5 has been passed.
    tw.frames(3);
    EXPECT_EQ(sprite->picture, pictures()["b.png"]);
    // At 0.8 the null key at 0.75 has cleared the picture, while the active key at 0.85 is still
    // ahead; the next frame, at 0.9, passes it.
    tw.frames(2);
    EXPECT_EQ(sprite->picture, nullptr);
    EXPECT_TRUE(body->activeSelf());
    tw.frames(1);
    EXPECT_FALSE(body->activeSelf());
}

TEST_F(AnimatorTest, SecondLayerBlendsOverTheBaseByItsWeight) {
    // Both layers write position.x. The base gives 0 and the second 10, so a weight of 0.5 shows 0
    // + (10 - 0) * 0.5 = 5.
    animator->setController(controllerFrom(R"({"layers": [
      {"states": [{"name": "base", "clip": {"curves": [{"component": "Transform", "property": "position.x", "keys": [{"t": 0, "v": 0}]}]}}]},
      {"weight": 0.5, "states": [{"name": "over", "clip": {"curves": [{"component": "Transform", "property": "position.x", "keys": [{"t": 0, "v": 10}]}]}}]}
    ]})"));
    tw.frames(1);
    EXPECT_FLOAT_EQ(x(), 5);
    EXPECT_EQ(animator->currentStateName(1), "over");
    // At weight 0 the second layer contributes nothing and the base value returns.
    animator->setLayerWeight(1, 0);
    tw.frames(1);
    EXPECT_FLOAT_EQ(x(), 0);
}

TEST_F(AnimatorTest, DisabledAnimatorKeepsItsStateAndTime) {
    animator->setController(controllerFrom(kDoor));
    tw.frames(3);
    animator->setEnabled(false);
    // Parameters can be set while the animator is disabled. The value is kept, and the first frame
    // after enabling acts on it.
    animator->setBool("open", true);
    tw.frames(10);
    EXPECT_EQ(animator->currentStateName(), "idle");
    // Only the three frames before disabling count; the ten after it add no time.
    EXPECT_NEAR(animator->currentState().normalizedTime, 0.3, 1e-5);
    animator->setEnabled(true);
    tw.frames(1);
    EXPECT_EQ(animator->currentStateName(), "opening");
}

// A handler that disables the animator or swaps its controller stops the
// rest of that frame's events of the old controller.
TEST_F(AnimatorTest, EventHandlersMayDisableOrSwapTheAnimator) {
    // The %s takes the handler's name. Both events lie within the first 0.1 s frame, so "ping"
    // would follow in the same frame if the handler did not stop it.
    const char* twoEvents = R"({"layers": [{"states": [{"name": "s", "clip": {"length": 1,
        "events": [{"t": 0.05, "method": "%s"}, {"t": 0.06, "method": "ping"}]}}]}]})";
    char text[512];
    std::snprintf(text, sizeof text, twoEvents, "halt");
    animator->setController(controllerFrom(text));
    // Disabled in the first frame; the two further frames show that the dropped "ping" is not made
    // up for later.
    tw.frames(3);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"halt"}));

    probe->calls.clear();
    std::snprintf(text, sizeof text, twoEvents, "swap");
    probe->swapTo = controllerFrom(kDoor);
    // The first half left the animator disabled, so it has to be enabled again for the second to
    // play.
    animator->setEnabled(true);
    animator->setController(controllerFrom(text));
    tw.frames(1);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"swap"}));
    // The controller set by the handler is in place when the frame ends, in its default state.
    EXPECT_EQ(animator->currentStateName(), "idle");
}

TEST_F(AnimatorTest, AnimatorAddedAtRunTimeWithAControllerPlaysAndIsRemovable) {
    eng::GameObject* ghost = tw.world.createObject("Ghost");
    ghost->addComponent<Probe>();
    auto* a = ghost->addComponent<eng::Animator>();
    a->setController(controllerFrom(kDoor));
    // 0.3 s passes the ping at 0.25 once, so an animator made at run time plays like one loaded
    // with the scene.
    tw.frames(3);
    EXPECT_EQ(ghost->getComponent<Probe>()->countOf("ping"), 1);
    // Only the component is destroyed; the object and its probe stay. Twenty more frames would
    // have passed the ping at 1.25 and 2.25, so an unchanged count shows the animator no longer
    // runs.
    tw.world.destroy(a);
    tw.frames(20);
    EXPECT_EQ(ghost->getComponent<Probe>()->countOf("ping"), 1);
    EXPECT_EQ(ghost->getComponent<eng::Animator>(), nullptr);
}

}  // namespace
