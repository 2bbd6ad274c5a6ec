// The enigma reactors: each one's state on entry with its enigma saved and
// not saved, and its change during a visit.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/ActionComponent.h"
#include "game/enigmas/EnigmaReactors.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/PosessibleComponent.h"
#include "tests/game/enigmas/ReactorTestSupport.h"

namespace {


// Some rooms also hold an object of this name with an EnigmaComponent. Without it, the reactors
// can learn of the enigma only from the saved game.
constexpr const char* kEnigma = "00_01_depart_E01";
constexpr const char* kOther = "00_01_depart_E02";

// The description box and the action of an object, quiet: no bubble is
// built and nothing is looked up.
struct TestLookBox : MessageBoxComponent {
    void start() override {}
    void update() override {}
};
struct TestAction : ActionComponent {
    void start() override {}
    void update() override {}
};
// A possessable object that writes down each drop asked of it.
struct CountingPosessible : PosessibleComponent {
    int* drops = nullptr;
    void RemovePossessor(bool) override {
        // The counter is connected only after the room has loaded, so the pointer may still be
        // null here.
        if (drops) ++*drops;
    }
};
// Switches its target back on every frame.
struct Stubborn : eng::Component {
    eng::Ref<eng::Component> target;
    void update() override {
        if (target) target->setEnabled(true);
    }
};

}  // namespace

// These types add no fields of their own, so the braces are empty. Naming the base in the third
// argument is what lets a scene set a base field on them, such as idMessagePrecTriggOk on
// TestAction.
VELMOR_COMPONENT(TestLookBox, "TestLookBox", "MessageBoxComponent") {}
VELMOR_COMPONENT(TestAction, "TestAction", "ActionComponent") {}
VELMOR_COMPONENT(CountingPosessible, "CountingPosessible", "PosessibleComponent") {}
// The target is filled from the scene by an object path and a component type.
VELMOR_COMPONENT(Stubborn, "Stubborn", "Component") { c.field("target", &Stubborn::target); }

namespace {

struct ReactorsTest : reactortest::ReactorWorld {
    void SetUp() override {
        ReactorWorld::SetUp();
        startGame();
    }
    std::string q(const std::string& s) { return "\"" + s + "\""; }
    // Only root objects are looked at, and activeSelf is the object's own switch. A missing name
    // fails the test, so a wrong name can't pass for a hidden object.
    bool active(const char* name) {
        for (eng::GameObject* go : t.world.rootObjects())
            if (go->name() == name) return go->activeSelf();
        ADD_FAILURE() << "no object " << name;
        return false;
    }
};

// --- activeObjectComponent

struct ActiveCase {
    // Without doNothing, the rows below fit one rule: shown = (solved != inverseEnigma) !=
    // inverse. For example, unsolved with inverse gives (false != false) != true, which is shown.
    // With doNothing and no solve, the lamp keeps sceneActive.
    bool withEnigmaObject, solved, inverseEnigma, inverse, doNothing;
    bool sceneActive;  // as the scene sets the lamp
    bool expected;
};

// GoogleTest finds this by its name and uses it to print a failed case as words instead of raw
// bytes.
void PrintTo(const ActiveCase& c, std::ostream* os) {
    *os << (c.withEnigmaObject ? "object" : "list") << (c.solved ? " solved" : " unsolved") << (c.inverseEnigma ? " inverseEnigma" : "")
        << (c.inverse ? " inverse" : "") << (c.doNothing ? " doNothing" : "") << (c.sceneActive ? " shown" : " hidden");
}

// The fixture already derives from a test class, so the parameter comes in through
// WithParamInterface, which TEST_P needs.
class ActiveObjectTest : public ReactorsTest, public ::testing::WithParamInterface<ActiveCase> {};

TEST_P(ActiveObjectTest, TheObjectsFollowTheCondition) {
    const ActiveCase c = GetParam();
    // Solved before the room is entered, so the switch meets a saved enigma and not a solve during
    // the visit.
    if (c.solved) solve(kEnigma);
    // The null in the list stands for an empty slot: it must neither count as a load error nor
    // stop the lamp from being switched.
    std::string objects = std::string(R"({"name": "lamp", "active": )") + (c.sceneActive ? "true" : "false") + R"(},
        {"name": "switch", "components": [{"type": "activeObjectComponent", "objectsToActivate": ["lamp", null],
            "enigmaName": ")" + kEnigma + R"(", "inverseEnigma": )" + (c.inverseEnigma ? "true" : "false") +
                          R"(, "inverse": )" + (c.inverse ? "true" : "false") +
                          R"(, "doNothingIfEnigmaIsNotTrigger": )" + (c.doNothing ? "true" : "false") + "}]}";
    if (c.withEnigmaObject) objects += std::string(R"(, {"name": ")") + kEnigma + R"(", "components": [{"type": "EnigmaComponent"}]})";
    enter(objects);
    ASSERT_EQ(loadErrors, 0);
    t.frames(2);
    EXPECT_EQ(active("lamp"), c.expected);
}

// In the rows without doNothing the lamp starts in the opposite state to the expected one, so a
// switch that did nothing would fail them. The two doNothing rows start both ways and expect no
// change.
INSTANTIATE_TEST_SUITE_P(Cases, ActiveObjectTest,
                         ::testing::Values(
                             // object, solved, inverseEnigma, inverse, doNothing, scene, expected
                             ActiveCase{false, true, false, false, false, false, true},
                             ActiveCase{false, false, false, false, false, true, false},
                             ActiveCase{false, true, false, true, false, true, false},   // inverse: off once solved
                             ActiveCase{false, false, false, true, false, false, true},
                             ActiveCase{false, false, true, false, false, false, true},  // inverseEnigma: on while unsolved
                             ActiveCase{false, false, false, false, true, true, true},   // doNothing: as the scene set it
                             ActiveCase{false, false, false, false, true, false, false},
                             ActiveCase{true, true, false, false, false, false, true},   // the enigma object, marked solved
                             ActiveCase{true, false, false, true, false, false, true}));

// The flame starts shown, so the first check already proves a switch. The condition is read again
// during the visit, which is why taking the enigma back hides the flame once more.
TEST_F(ReactorsTest, ActiveObjectsFollowTheStateBothWaysDuringAVisit) {
    enter(std::string(R"({"name": "flame"},
        {"name": "torch", "components": [{"type": "activeObjectComponent", "objectsToActivate": ["flame"], "enigmaName": ")") +
          kEnigma + "\"}]}");
    t.frames(2);
    EXPECT_FALSE(active("flame"));
    solve(kEnigma);
    t.frames(1);
    EXPECT_TRUE(active("flame"));
    game().DeleteEnigma(kEnigma);
    t.frames(1);
    EXPECT_FALSE(active("flame")) << "an enigma taken back switches them back";
}

TEST_F(ReactorsTest, FirstActivationNeedsTheEnigmaObject) {
    solve(kEnigma);
    const std::string objects = std::string(R"({"name": "spark", "active": false},
        {"name": "switch", "components": [{"type": "activeObjectComponent", "objectsToActivate": ["spark"], "enigmaName": ")") +
                                kEnigma + R"(", "onlyFirstActivation": true}]})";
    // Without the enigma object the first-solve condition never holds.
    enter(objects);
    // The enigma is saved, but whether it was first solved on this visit is kept in
    // firstActivation on the EnigmaComponent, and this room has none to ask.
    t.frames(2);
    EXPECT_FALSE(active("spark"));

    enter(objects + R"(, {"name": ")" + kEnigma + R"(", "components": [{"type": "EnigmaComponent"}]})");
    auto* enigma = get<EnigmaComponent>(kEnigma);
    t.frames(2);
    EXPECT_FALSE(enigma->firstActivation);
    EXPECT_FALSE(active("spark")) << "solved before this visit";
    // Raised by hand, so this step checks only that the switch reads the flag, not what sets it.
    enigma->firstActivation = true;
    t.frames(1);
    EXPECT_TRUE(active("spark"));
}

// With inverse set, the solve should hide the painting. Hiding it while its description is open
// would pull the object away from under the box, so the switch waits until boxOn is false and acts
// in the next frame.
TEST_F(ReactorsTest, AnObjectBeingDescribedIsSwitchedOnceItsBoxCloses) {
    enter(std::string(R"({"name": "ghost-painting", "components": [{"type": "TestLookBox"}]},
        {"name": "switch", "components": [{"type": "activeObjectComponent", "objectsToActivate": ["ghost-painting"],
            "enigmaName": ")") +
          kEnigma + R"(", "inverse": true}]})");
    ASSERT_EQ(loadErrors, 0);
    auto* box = get<TestLookBox>("ghost-painting");
    box->boxOn = true;
    t.frames(2);
    EXPECT_TRUE(active("ghost-painting"));
    solve(kEnigma);
    // Several frames pass with the box open, to show that the wait lasts as long as the box and is
    // not a delay of one frame.
    t.frames(3);
    EXPECT_TRUE(active("ghost-painting"));
    box->boxOn = false;
    t.frames(1);
    EXPECT_FALSE(active("ghost-painting"));
}

// --- EnableDisableComponentAfterEnigma

TEST_F(ReactorsTest, AComponentIsSwitchedWithItsEnigma) {
    // The sprite starts disabled, so finding it enabled later can only be the reactor's work.
    enter(std::string(R"({"name": "lamp", "components": [{"type": "SpriteRenderer", "enabled": false}]},
        {"name": "reactor", "components": [{"type": "EnableDisableComponentAfterEnigma", "enigma": ")") +
          kEnigma + R"(", "component": {"path": "lamp", "component": "SpriteRenderer"}}]})");
    ASSERT_EQ(loadErrors, 0);
    auto* sprite = get<eng::SpriteRenderer>("lamp");
    t.frames(2);
    EXPECT_FALSE(sprite->enabled());
    solve(kEnigma);
    t.frames(1);
    EXPECT_TRUE(sprite->enabled());
    EXPECT_FALSE(get<EnableDisableComponentAfterEnigma>("reactor")->enabled()) << "done once";
}

TEST_F(ReactorsTest, WithoutSwitchingItselfOffItOverridesEveryFrame) {
    solve(kEnigma);
    enter(std::string(R"({"name": "lamp", "components": [{"type": "SpriteRenderer"}, {"type": "Stubborn", "target": {"path": "lamp", "component": "SpriteRenderer"}}]},
        {"name": "reactor", "components": [{"type": "EnableDisableComponentAfterEnigma", "enigma": ")") +
          kEnigma + R"(", "disable": true, "disableSelfAfterDone": false,
            "component": {"path": "lamp", "component": "SpriteRenderer"}}]})");
    ASSERT_EQ(loadErrors, 0);
    // Checked after every single frame: a reactor that acted only once would pass the first round
    // and lose to the stubborn component in the second.
    for (int i = 0; i < 3; ++i) {
        t.frames(1);
        // The stubborn component runs first, the reactor last in each frame.
        EXPECT_FALSE(get<eng::SpriteRenderer>("lamp")->enabled());
    }
    EXPECT_TRUE(get<EnableDisableComponentAfterEnigma>("reactor")->enabled());
}

// With ifEnigmaAbsent the condition is turned round: the reactor acts because nothing was solved.
// It removes the component for good instead of switching it off.
TEST_F(ReactorsTest, AnAbsentEnigmaCanDestroyTheComponent) {
    enter(std::string(R"({"name": "lamp", "components": [{"type": "SpriteRenderer"}]},
        {"name": "reactor", "components": [{"type": "EnableDisableComponentAfterEnigma", "enigma": ")") +
          kEnigma + R"(", "ifEnigmaAbsent": true, "destroyComponent": true,
            "component": {"path": "lamp", "component": "SpriteRenderer"}}]})");
    ASSERT_EQ(loadErrors, 0);
    t.frames(2);
    EXPECT_EQ(get<eng::SpriteRenderer>("lamp"), nullptr);
}

using NoGameReactorsTest = reactortest::ReactorWorld;

// This fixture does not call startGame(), so there is no saved game to ask. The reactor has to log
// that and remove itself, not wait for a game.
TEST_F(NoGameReactorsTest, WithoutAGameTheSwitchLogsAndGoes) {
    enter(R"({"name": "reactor", "components": [{"type": "EnableDisableComponentAfterEnigma", "enigma": "x"}]})");
    t.frames(2);
    EXPECT_TRUE(t.log.contains("Could not find game data manager"));
    EXPECT_EQ(get<EnableDisableComponentAfterEnigma>("reactor"), nullptr);
}

// --- EnablePossesIfEnigma

TEST_F(ReactorsTest, AnObjectBecomesPossessableWithItsEnigma) {
    const std::string objects = std::string(R"({"name": "lantern", "components": [{"type": "VelmorComponent", "objectId": "lantern"},
        {"type": "EnablePossesIfEnigma", "enigma": ")") +
                                kEnigma + "\"}]}";
    enter(objects);
    // Counted after entry but before the first frame, since the component adds its handler only
    // when that frame runs. The later checks compare against this number, so other listeners don't
    // matter.
    const size_t before = game().OnEnigmaUpdated.count();
    t.frames(1);
    auto* vc = get<VelmorComponent>("lantern");
    EXPECT_FALSE(vc->isPossessible());
    EXPECT_EQ(game().OnEnigmaUpdated.count(), before + 1);
    solve(kOther);
    EXPECT_FALSE(vc->isPossessible());
    solve(kEnigma);
    // Checked without running a frame: the change happens inside the event that solve() raises.
    EXPECT_TRUE(vc->isPossessible());
    EXPECT_EQ(game().OnEnigmaUpdated.count(), before) << "the handler removed itself during the event";

    // Entered after the solve: possessable at once, nothing subscribed.
    enter(objects);
    t.frames(1);
    EXPECT_TRUE(get<VelmorComponent>("lantern")->isPossessible());
    EXPECT_EQ(game().OnEnigmaUpdated.count(), before);
}

// With no enigma named there is nothing to wait for. The component is switched off but stays on
// its object, so it can still be found here.
TEST_F(ReactorsTest, AnEmptyEnigmaSwitchesThePossessionReactorOff) {
    enter(R"({"name": "lantern", "components": [{"type": "VelmorComponent"}, {"type": "EnablePossesIfEnigma"}]})");
    t.frames(1);
    EXPECT_FALSE(get<EnablePossesIfEnigma>("lantern")->enabled());
}

// --- DestroyIfEnigmaElseTrigger

TEST_F(ReactorsTest, AnObjectShownOnTheFirstVisitOnly) {
    const std::string objects = std::string(R"({"name": "letter", "components": [{"type": "DestroyIfEnigmaElseTrigger", "enigma": ")") +
                                kEnigma + "\"}]}";
    enter(objects);
    int events = 0;
    // Counts every enigma event: exactly one on the first visit, and still one after the second,
    // where the enigma is already saved and must not be solved again.
    game().OnEnigmaUpdated.add([&](const std::string&) { ++events; });
    t.frames(2);
    EXPECT_NE(t.find("letter"), nullptr);
    EXPECT_TRUE(Velmor::isSolved(game(), kEnigma));
    EXPECT_EQ(events, 1);

    enter(objects);
    t.frames(1);
    EXPECT_EQ(countNamed("letter"), 0);
    EXPECT_EQ(events, 1);
}

// --- DestroyObjectWhenEnigmaOK

struct DestroyTest : ReactorsTest {
    reactortest::CarryingPossessor* possessor = nullptr;
    int drops = 0;
    // The fields text goes after the EnigmaName value and so must begin with a comma, or be empty.
    // The possessable flag decides whether the candle can be carried at all.
    void enterRoom(const std::string& fields, bool possessable) {
        enter(std::string(R"({"name": "candle", "components": [)") + (possessable ? R"({"type": "CountingPosessible"}, )" : "") +
                  R"({"type": "DestroyObjectWhenEnigmaOK", "EnigmaName": ")" + kEnigma + "\"" + fields + R"(}]},
              {"name": ")" + kOther + R"(", "components": [{"type": "EnigmaComponent"}]})",
              [this] { possessor = t.find("ghostie")->addComponent<reactortest::CarryingPossessor>(); });
        ASSERT_EQ(loadErrors, 0);
        // Only a possessable candle has this component. The counter belongs to the fixture, so it
        // outlives the candle that writes to it.
        if (auto* candle = get<CountingPosessible>("candle")) candle->drops = &drops;
    }
};

// The order matters: the drop is asked for once, the candle waits until it is no longer carried,
// and only then is it destroyed and the other enigma solved. Destroying it earlier would leave the
// possessor holding an object that is gone.
TEST_F(DestroyTest, ACarriedObjectIsDroppedThenDestroyedAndSolvesTheOther) {
    enterRoom(std::string(R"(, "destroyObjectTriggEnigma": true, "EnigmaNameToTrigger": ")") + kOther + "\"", true);
    t.frames(1);
    possessor->carry(get<PosessibleComponent>("candle"));
    t.frames(2);
    EXPECT_EQ(drops, 0);

    solve(kEnigma);
    t.frames(3);
    EXPECT_EQ(drops, 1) << "asked once";
    EXPECT_NE(t.find("candle"), nullptr) << "waits while the drop runs";
    EXPECT_FALSE(Velmor::isSolved(game(), kOther));

    // Ends the carrying in place of the real release, since the counting object only notes that it
    // was asked.
    possessor->carry(nullptr);
    t.frames(1);
    EXPECT_EQ(countNamed("candle"), 0);
    // The second enigma has to be solved in both places, in the saved game and on its object in
    // this room.
    EXPECT_TRUE(Velmor::isSolved(game(), kOther));
    EXPECT_TRUE(get<EnigmaComponent>(kOther)->trigger);
}

// The delay of 0.01 s is shorter than a frame of 0.02 s, yet it can't end in the frame that starts
// it. The candle is therefore still there after the first frame and gone after the second.
TEST_F(DestroyTest, ADelayedDestroyWaitsAHundredthOfASecond) {
    solve(kEnigma);
    enterRoom(R"(, "delayDestroy": true, "tryToDestroyOnStart": true, "destroyOnlyOnStart": true)", true);
    t.frames(1);
    EXPECT_NE(t.find("candle"), nullptr);
    t.frames(1);
    EXPECT_EQ(countNamed("candle"), 0);
}

// A candle that can't be possessed needs no drop, but the object is still not removed on the first
// look after the solve, hence the two frames.
TEST_F(DestroyTest, WithoutPossessionTheObjectGoesOnTheSecondLook) {
    enterRoom("", false);
    t.frames(2);
    EXPECT_NE(t.find("candle"), nullptr) << "unsolved: stays";
    solve(kEnigma);
    t.frames(2);
    EXPECT_EQ(countNamed("candle"), 0);
    EXPECT_FALSE(Velmor::isSolved(game(), kOther));
}

// The one check takes place at the start, when the enigma is still unsolved. The solve afterwards
// is not looked at again, however many frames pass.
TEST_F(DestroyTest, OnlyOnStartLeavesASolveDuringTheVisitAlone) {
    enterRoom(R"(, "tryToDestroyOnStart": true, "destroyOnlyOnStart": true)", true);
    t.frames(1);
    solve(kEnigma);
    t.frames(3);
    EXPECT_NE(t.find("candle"), nullptr);
}

// --- DisableMessageBoxComponent and RemoveActionIdIfEnigmaTrigger

TEST_F(ReactorsTest, TheLookGoesWithTheEnigma) {
    enter(std::string(R"({"name": "portrait", "components": [{"type": "TestLookBox"},
        {"type": "DisableMessageBoxComponent", "enigma": ")") +
          kEnigma + "\"}]}");
    ASSERT_EQ(loadErrors, 0);
    auto* box = get<TestLookBox>("portrait");
    t.frames(2);
    EXPECT_FALSE(box->messageBoxDisabled);
    solve(kEnigma);
    t.frames(1);
    EXPECT_TRUE(box->messageBoxDisabled);
    // Switched back by hand to tell a flag that is set on every frame from one that is set only
    // once.
    box->messageBoxDisabled = false;
    t.frames(1);
    EXPECT_TRUE(box->messageBoxDisabled) << "held every frame";
}

TEST_F(ReactorsTest, TheActionsMessageGoesWithTheEnigma) {
    solve(kEnigma);
    enter(std::string(R"({"name": "door", "components": [{"type": "TestLookBox"}, {"type": "TestAction", "idMessagePrecTriggOk": "door_open"},
        {"type": "RemoveActionIdIfEnigmaTrigger", "enigma": ")") +
          kEnigma + "\"}]}");
    ASSERT_EQ(loadErrors, 0);
    t.frames(1);
    // The message was "door_open" in the scene, so an empty text proves it was cleared. One pass
    // is enough, and the reactor then switches itself off.
    EXPECT_EQ(get<TestAction>("door")->idMessagePrecTriggOk, "");
    EXPECT_FALSE(get<RemoveActionIdIfEnigmaTrigger>("door")->enabled());
    EXPECT_FALSE(get<TestLookBox>("door")->messageBoxDisabled) << "the description reactor's own step does not run";
}

// --- FadeOnEnigmaTrigger

struct FadeTest : ReactorsTest {
    // The duration goes in as a bare number, as to_string writes it: 0.05 becomes 0.050000.
    void enterRoom(float duration) {
        enter(std::string(R"({"name": ")") + kEnigma + R"(", "components": [{"type": "EnigmaComponent"}]},
            {"name": "veil", "components": [{"type": "SpriteRenderer"}, {"type": "FadeOnEnigmaTrigger", "enigma": ")" + kEnigma +
              R"(", "duration": )" + std::to_string(duration) + "}]}");
        ASSERT_EQ(loadErrors, 0);
    }
    float alpha() { return get<eng::SpriteRenderer>("veil")->color.a; }
};

// Each frame adds 0.02 / 0.05 = 0.4 to the progress, and alpha is 1 minus the progress: 1, 0.6,
// 0.2. The next step would be 1.2, past the end, so alpha has to be set to 0 and not left at 0.2.
TEST_F(FadeTest, AFadeEndsFullyTransparent) {
    // 0.05 s in frames of 0.02 s: steps at 0, 0.4, 0.8; the next is past the end.
    enterRoom(0.05f);
    t.frames(2);
    EXPECT_FLOAT_EQ(alpha(), 1);
    get<EnigmaComponent>(kEnigma)->trigger = true;
    t.frames(1);
    // The frame that notices the trigger draws the fade at progress 0, so nothing is seen to
    // change yet.
    EXPECT_FLOAT_EQ(alpha(), 1);
    t.frames(1);
    EXPECT_NEAR(alpha(), 0.6f, 1e-5);
    t.frames(3);
    // Compared exactly: the end of the fade sets zero and does not just come near it.
    EXPECT_EQ(alpha(), 0.0f);
    EXPECT_NE(t.find("veil"), nullptr) << "the object stays";
    EXPECT_TRUE(get<FadeOnEnigmaTrigger>("veil")->fading);
}

TEST_F(FadeTest, TheDefaultFadeTakesOneAndAHalfSeconds) {
    enterRoom(1.5f);
    t.frames(1);
    get<EnigmaComponent>(kEnigma)->trigger = true;
    t.runFor(0.75f);
    // 0.75 s of 1.5 s is half way. One frame moves alpha by about 0.013, so the tolerance covers a
    // start or end that is off by two frames.
    EXPECT_NEAR(alpha(), 0.5f, 0.03f);
    t.runFor(1);
    EXPECT_EQ(alpha(), 0.0f);
}

// No fade is played for an enigma solved earlier: the veil is gone after one frame. The fading
// flag is set all the same, which marks the work as done.
TEST_F(FadeTest, ARoomEnteredAfterTheSolveIsTransparentFromTheStart) {
    solve(kEnigma);
    enterRoom(1.5f);
    t.frames(1);
    EXPECT_EQ(alpha(), 0.0f);
    EXPECT_TRUE(get<FadeOnEnigmaTrigger>("veil")->fading);
}

// The progress is time over duration, which has no usable value for zero. The fade must still end
// at alpha 0, not stay at 1 or become NaN.
TEST_F(FadeTest, ADurationOfZeroFadesAtOnce) {
    enterRoom(0);
    t.frames(1);
    get<EnigmaComponent>(kEnigma)->trigger = true;
    t.frames(2);
    EXPECT_EQ(alpha(), 0.0f);
}

// --- RotateObjectIfEnigmaTriggerComponent

TEST_F(ReactorsTest, AnObjectTurnsOnTheVisitAfterItsEnigma) {
    const std::string objects = std::string(R"({"name": "frame", "components": [{"type": "RotateObjectIfEnigmaTriggerComponent",
        "EnigmaName": ")") +
                                kEnigma + R"(", "rotation": [0, 0, 90]}]})";
    enter(objects);
    t.frames(1);
    EXPECT_NEAR(t.find("frame")->transform()->eulerAngles().z, 0, 1e-3);
    solve(kEnigma);
    // Frames pass after the solve to show that the enigma is not looked at again once the room is
    // there.
    t.frames(2);
    EXPECT_NEAR(t.find("frame")->transform()->eulerAngles().z, 0, 1e-3) << "not during the visit";

    enter(objects);
    // No frame has run since enter(), so the turn must happen while the object is being made. The
    // tolerance covers the rounding in turning a rotation back into angles.
    EXPECT_NEAR(t.find("frame")->transform()->eulerAngles().z, 90, 1e-3) << "when the room is made";
}

// --- AddElementCodex

TEST_F(ReactorsTest, CodexEntriesComeWithTheirEnigmasOnce) {
    // The first component names two enigmas and needs both. The second names none, so its
    // condition holds at once and its entry comes in the first frame.
    enter(std::string(R"({"name": "codex", "components": [{"type": "AddElementCodex", "enigmasPrerec": [")") + kEnigma + R"(", ")" +
          kOther + R"("], "elementToAdd": ["letter_1", "letter_2"]}]},
        {"name": "codexAtOnce", "components": [{"type": "AddElementCodex", "elementToAdd": ["portrait"]}]})");
    ASSERT_EQ(loadErrors, 0);
    t.frames(1);
    EXPECT_EQ(game().Codex(), (std::vector<std::string>{"portrait"}));
    t.frames(1);
    EXPECT_EQ(get<AddElementCodex>("codexAtOnce"), nullptr);
    solve(kEnigma);
    t.frames(2);
    EXPECT_EQ(game().Codex().size(), 1u) << "both prerequisites are needed";
    solve(kOther);
    t.frames(3);
    // "portrait" comes first because it was added earlier, and the two letters keep the order of
    // elementToAdd. Three frames ran after the solve, yet each entry is there once, because the
    // component removes itself after adding them.
    EXPECT_EQ(game().Codex(), (std::vector<std::string>{"portrait", "letter_1", "letter_2"}));
    EXPECT_EQ(get<AddElementCodex>("codex"), nullptr);
}

}  // namespace
