/*
 * Feeds JSON text to the controller and clip parsers and checks what comes back. A table of faulty
 * controllers drives one parameterized test, which wants an empty result together with a message
 * that starts with the source name and contains the expected fragment. Two tests stand apart from
 * the table: one builds an overlong list in a loop, the other parses a valid clip and samples its
 * curve. The tests work from strings in memory and build no world.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimatorController.h"

namespace {

// Both pointers refer to string literals, which live as long as the program, so copies of the
// struct stay valid wherever gtest keeps them.
struct BadCase {
    const char* text;
    // Searched for as a substring, so a row can give just the place, just the reason, or both.
    const char* error;  // part of the message
};

class BadController : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadController, IsRefusedWithThePlaceOfTheFault) {
    std::string err;
    auto c = eng::AnimatorController::fromText(GetParam().text, "bad.controller", err);
    EXPECT_FALSE(c);
    EXPECT_NE(err.find(GetParam().error), std::string::npos) << err;
    // With a start of 0, rfind can match at index 0 alone, which makes this a prefix test: the
    // name passed to fromText must open the message.
    EXPECT_EQ(err.rfind("bad.controller: ", 0), 0u) << err;
}

// The rows go from broken JSON through layers, states, transitions and parameters to clip keys and
// events. Where a row expects an index path, it counts from zero: with keys at 1 and 0.5 the
// second key is at fault, so the message names keys[1].t. A transition with neither conditions nor
// an exit time is refused, and so is an any-state transition that has an exit time. The fragments
// repeat the parser's wording, so the two must change together.
INSTANTIATE_TEST_SUITE_P(
    Controllers, BadController,
    ::testing::Values(
        BadCase{"{", "not valid JSON"},
        BadCase{"[]", "expected an object"},
        BadCase{R"({"layers": []})", "at least one layer"},
        BadCase{R"({"layers": [{"states": []}]})", "at least one state"},
        BadCase{R"({"layers": [{"states": [{"name": "a"}], "extra": 1}]})", "layers[0]: unknown member \"extra\""},
        BadCase{R"({"layers": [{"states": [{"name": "a"}, {"name": "a"}]}]})", "two states named \"a\""},
        BadCase{R"({"layers": [{"states": [{"name": ""}]}]})", "layers[0].states[0].name: must not be empty"},
        BadCase{R"({"layers": [{"defaultState": "b", "states": [{"name": "a"}]}]})", "no state \"b\""},
        BadCase{R"({"layers": [{"states": [{"name": "a", "transitions": [{"to": "zz", "exitTime": 1}]}]}]})",
                "layers[0].states[0].transitions[0].to: no state \"zz\""},
        BadCase{R"({"layers": [{"states": [{"name": "a", "transitions": [{"to": "a"}]}]}]})",
                "needs conditions or an exit time"},
        BadCase{R"({"layers": [{"states": [{"name": "a", "transitions": [{"to": "a", "exitTime": 1, "duration": -1}]}]}]})",
                "duration: a duration is never negative"},
        BadCase{R"({"layers": [{"states": [{"name": "a", "speed": -2}]}]})", "never negative"},
        BadCase{R"({"layers": [{"states": [{"name": "a", "transitions": [{"to": "a", "conditions": [{"param": "x", "op": "true"}]}]}]}]})",
                "conditions[0].param: no parameter \"x\""},
        BadCase{R"({"parameters": [{"name": "b", "type": "bool"}], "layers": [{"states": [{"name": "a",
                   "transitions": [{"to": "a", "conditions": [{"param": "b", "op": "greater", "value": 1}]}]}]}]})",
                "a bool condition is"},
        BadCase{R"({"parameters": [{"name": "i", "type": "int"}], "layers": [{"states": [{"name": "a",
                   "transitions": [{"to": "a", "conditions": [{"param": "i", "op": "equals"}]}]}]}]})",
                "missing \"value\""},
        BadCase{R"({"parameters": [{"name": "p", "type": "colour"}], "layers": [{)" "\"states\": [{\"name\": \"a\"}]}]}",
                "expected bool, int, float or trigger"},
        BadCase{R"({"parameters": [{"name": "p", "type": "bool"}, {"name": "p", "type": "int"}], "layers": [{"states": [{"name": "a"}]}]})",
                "two parameters named \"p\""},
        BadCase{R"({"parameters": [{"name": "t", "type": "trigger", "default": true}], "layers": [{"states": [{"name": "a"}]}]})",
                "a trigger has no default"},
        BadCase{R"({"layers": [{"anyState": [{"to": "a", "exitTime": 1}], "states": [{"name": "a"}]}]})",
                "any-state transition has no exit time"},
        BadCase{R"({"layers": [{"states": [{"name": "a", "clip": {"curves": [{"component": "Transform", "property": "position.x",
                   "keys": [{"t": 1, "v": 0}, {"t": 0.5, "v": 1}]}]}}]}]})",
                "states[0].clip.curves[0].keys[1].t: key times must increase"},
        BadCase{R"({"layers": [{"states": [{"name": "a", "clip": {"curves": [{"component": "Transform", "property": "position.x",
                   "keys": [{"t": 0, "v": "NaN"}]}]}}]}]})",
                "keys[0].v: expected a number"},
        BadCase{R"({"layers": [{"states": [{"name": "a", "clip": {"length": 0.5, "events": [{"t": 1, "method": "m"}]}}]}]})",
                "shorter than the clip's last key or event"},
        BadCase{R"({"layers": [{"states": [{"name": "a", "clip": {"events": [{"t": 0, "method": "m", "int": 1, "float": 2}]}}]}]})",
                "at most one argument"},
        BadCase{R"({"layers": [{"states": [{"name": "a", "clip": {"curves": [{"component": "Transform", "property": "position.x",
                   "keys": []}]}}]}]})",
                "at least one key"},
        BadCase{R"({"layers": [{"states": [{"name": "a", "clip": {"bundle": "nowhere", "path": "x.anim"}}]}]})",
                "not loaded"}));

// The names s0 to s299 are distinct and the JSON is well formed, so the 300 entries against a
// limit of 256 are what is left to report.
TEST(ControllerContent, LongListsAreRefusedBeforeTheyAreRead) {
    std::string states = R"({"layers": [{"states": [)";
    // The comma goes before an entry, except at i = 0, because JSON allows none after the last
    // one.
    for (int i = 0; i < 300; ++i) states += std::string(i ? "," : "") + "{\"name\": \"s" + std::to_string(i) + "\"}";
    states += "]}]}";
    std::string err;
    EXPECT_FALSE(eng::AnimatorController::fromText(states, "big.controller", err));
    EXPECT_NE(err.find("more than 256 entries"), std::string::npos) << err;
}

TEST(ControllerContent, ClipKeysSampleLinearlyOrByStep) {
    std::string err;
    auto clip = eng::AnimationClip::fromText(R"({"curves": [{"component": "Transform", "property": "position.x",
        "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 10, "step": true}, {"t": 2, "v": 20}]}]})", "c.anim", err);
    // Stops the test when parsing failed, before the lines below dereference the clip.
    ASSERT_TRUE(clip) << err;
    // The text gives no length, so it comes from the last key, at 2.
    EXPECT_FLOAT_EQ(clip->length, 2);
    const eng::ClipCurve& c = clip->curves[0];
    // Before the first key the curve holds 0. At 0.25 it is a quarter of the way from 0 to 10, so
    // 2.5. At 1.5 the stepped key still gives 10, where a straight line would give 15. At 2 the
    // next key takes over with 20, which is held past the end.
    EXPECT_FLOAT_EQ(c.sample(-1), 0);
    EXPECT_FLOAT_EQ(c.sample(0.25f), 2.5f);
    EXPECT_FLOAT_EQ(c.sample(1.5f), 10);
    EXPECT_FLOAT_EQ(c.sample(2), 20);
    EXPECT_FLOAT_EQ(c.sample(5), 20);
}

}  // namespace
