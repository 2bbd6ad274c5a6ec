/*
 * Runs the small enigma actions (glow, switch, animation start) in a test world and checks what
 * doIt() leaves behind. Scenes are JSON text: SetUp() builds a receiver and a plain object, and
 * each test adds its own objects to them. call() supplies the fields that point an action at
 * Receiver::play, whose recorded arguments show whether and how often the named call arrived.
 * Fades and animator states are read after t.frames() or t.runFor() has moved time on.
 */
#include "game/enigmas/SimpleActions.h"

#include <gtest/gtest.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Registry.h"
#include "tests/game/enigmas/EnigmaTestSupport.h"
#include "tests/game/enigmas/SoundPack.h"

namespace {

// What a named call reaches: "Receiver" in scenes, with "play(text)".
struct Receiver : eng::Component {
    std::vector<std::string> got;
    void play(const std::string& code) { got.push_back(code); }
};

}  // namespace

// Registration lets scene JSON create the type and lets play be called by its text name. Only play
// is listed, which the "explode" case relies on.
VELMOR_COMPONENT(Receiver, "Receiver", "Component") { c.method("play", &Receiver::play); }

namespace {

std::shared_ptr<eng::AnimatorController> controller(const char* text) {
    std::string err;
    auto c = eng::AnimatorController::fromText(text, "test.controller", err);
    // EXPECT reports the parse error but does not stop the test, so after a bad text the caller
    // goes on with a null controller.
    EXPECT_TRUE(c) << err;
    return c;
}

// The base's world exists before these members, which animation needs for t.world. The sounds
// member opens its pack on construction, so the pack is ready before SetUp() builds a scene.
struct SimpleActionsTest : enigmatest::EnigmaWorld {
    enigmatest::SoundPack sounds;
    eng::AnimationSystem animation{t.world};

    void SetUp() override {
        EnigmaWorld::SetUp();
        build(R"({"objects": [{"name": "organ", "components": [{"type": "Receiver"}]},
                              {"name": "plain"}]})");
    }
    Receiver* organ() { return component<Receiver>("organ"); }
    // Returns bare fields without braces or a trailing comma, so they have to be spliced in last
    // in a component's JSON object. "C4" is the text play() receives.
    static std::string call(const char* object, const char* method = "play") {
        return std::string(R"("gameObjectToCall": ")") + object + R"(", "classToCall": "Receiver", "functionToCall": ")" + method +
               R"(", "codeId": "C4")";
    }
};

TEST_F(SimpleActionsTest, AGlowFadesUpAndDownByTheFrameTimeAndCallsTheNamedMethod) {
    build(std::string(R"({"objects": [{"name": "candle", "components": [
        {"type": "SpriteRenderer", "color": [0.2, 0.4, 0.6, 0]}, {"type": "ActionGlowComponent", )") + call("organ") + "}]}]}");
    t.frames(1);
    auto* glow = component<ActionGlowComponent>("candle");
    auto* sprite = component<eng::SpriteRenderer>("candle");
    glow->doIt();
    EXPECT_EQ(organ()->got, (std::vector<std::string>{"C4"}));
    // Opacity moves by about 1 per second: from 0 it is near 0.5 here, the fade-in ends within the
    // next 0.6 seconds (1.1 in all), and the fade-out then takes another second. The margin allows
    // for whole frames.
    t.runFor(0.5f);
    EXPECT_NEAR(sprite->color.a, 0.5f, 0.03f);
    EXPECT_TRUE(glow->fadeIn);
    t.runFor(0.6f);
    EXPECT_FALSE(glow->fadeIn);
    EXPECT_TRUE(glow->fadeOut);
    t.runFor(1.1f);
    EXPECT_FALSE(glow->fadeOut);
    EXPECT_LE(sprite->color.a, 0.0f);
    EXPECT_FLOAT_EQ(sprite->color.r, 0.2f);
    EXPECT_FLOAT_EQ(sprite->color.g, 0.4f);
    EXPECT_FLOAT_EQ(sprite->color.b, 0.6f);

    // Only fading out starts from full opacity.
    glow->onlyFadeOut = true;
    // doIt() itself sets the opacity to 1, before any frame runs; the earlier fade had left it at
    // 0 or below.
    glow->doIt();
    EXPECT_FLOAT_EQ(sprite->color.a, 1.0f);
    EXPECT_FALSE(glow->fadeIn);
    t.runFor(0.5f);
    EXPECT_NEAR(sprite->color.a, 0.5f, 0.03f);
}

TEST_F(SimpleActionsTest, ANamedCallReachesOnlyRegisteredMethodsAndAFailureIsLoggedOnce) {
    struct Case {
        const char* what;
        std::string fields;
        const char* logged;  // null: nothing logged
    } cases[] = {
        {"no such object: the glow only glows", call("nowhere"), nullptr},
        {"no such method", call("organ", "explode"), "has a method \"explode\""},
        {"not the named class", call("plain"), "has no Receiver"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Scenes add up in one world (the organ from SetUp() is still there), so each case gives
        // its glow a name of its own.
        const std::string name = "glow" + std::to_string(n++);
        build(R"({"objects": [{"name": ")" + name + R"(", "components": [{"type": "ActionGlowComponent", )" + c.fields + "}]}]}");
        t.frames(1);
        // Drops messages from loading and the first frame, so the count below covers just the two
        // doIt() calls.
        t.log.clear();
        auto* glow = component<ActionGlowComponent>(name);
        glow->doIt();
        glow->doIt();
        EXPECT_TRUE(organ()->got.empty());
        EXPECT_TRUE(glow->fadeIn) << "the glow itself runs";
        int lines = 0;
        for (const auto& l : t.log.lines) lines += c.logged && l.text.find(c.logged) != std::string::npos;
        EXPECT_EQ(lines, c.logged ? 1 : 0);
        if (!c.logged) EXPECT_EQ(t.log.count(eng::LogLevel::Warning), 0);
    }
}

TEST_F(SimpleActionsTest, ASwitchCallsRaisesPlaysAndFlipsItsPicture) {
    auto on = std::make_shared<eng::Sprite>();
    auto off = std::make_shared<eng::Sprite>();
    build(std::string(R"({"objects": [
        {"name": "bell", "components": [{"type": "EnigmaComponent"}]},
        {"name": "switch", "components": [{"type": "SpriteRenderer"}, {"type": "AudioSource", "playOnAwake": false},
            {"type": "ActionOnOffComponent", "soundPath": "wavonly",
             "doit_event": [{"target": "bell", "method": "activTrigg"}], )") + call("organ") + "}]}]}");
    t.frames(1);
    auto* sw = component<ActionOnOffComponent>("switch");
    sw->spriteOn = on;
    sw->spriteOff = off;
    auto* sprite = component<eng::SpriteRenderer>("switch");
    // From here the three uses go from on to off, off to on, and null to on, and each of them also
    // calls the organ.
    sprite->sprite = on;
    sw->doIt();
    EXPECT_EQ(sprite->sprite, off);
    EXPECT_TRUE(enigma("bell")->trigger);
    EXPECT_TRUE(component<eng::AudioSource>("switch")->isPlaying());
    sw->doIt();
    EXPECT_EQ(sprite->sprite, on);
    sprite->sprite = nullptr;
    sw->doIt();
    EXPECT_EQ(sprite->sprite, on) << "anything but the on picture shows the on picture";
    EXPECT_EQ(organ()->got.size(), 3u);
    EXPECT_FALSE(sw->fadeIn || sw->fadeOut);
}

TEST_F(SimpleActionsTest, AnAnimationStartsOncePerUseAndTheNamedMethodIsCalled) {
    build(std::string(R"({"objects": [{"name": "clock", "components": [{"type": "Animator"},
        {"type": "ActionStartAnimComponent", "idTrigger": "go", "idStateAnim": "ring", )") + call("organ") + "}]}]}");
    // Idle moves to ring whenever "go" is true, and ring falls back to idle at the end of its 0.3
    // second clip. If "go" stayed set, idle would lead back to ring and the list of states would
    // grow past two entries.
    component<eng::Animator>("clock")->setController(controller(R"({"parameters": [{"name": "go", "type": "bool"}],
        "layers": [{"name": "Base", "defaultState": "idle", "states": [
            {"name": "idle", "transitions": [{"to": "ring", "conditions": [{"param": "go", "op": "true"}]}]},
            {"name": "ring", "clip": {"length": 0.3}, "transitions": [{"to": "idle", "exitTime": 1}]}]}]})"));
    t.frames(1);
    auto* action = component<ActionStartAnimComponent>("clock");
    auto* anim = component<eng::Animator>("clock");
    std::vector<std::string> states;
    action->doIt();
    EXPECT_TRUE(anim->getBool("go"));
    for (int i = 0; i < 40; ++i) {
        t.frames(1);
        std::string s = anim->currentStateName();
        if (states.empty() || states.back() != s) states.push_back(s);
    }
    EXPECT_EQ(states, (std::vector<std::string>{"ring", "idle"})) << "one ring per use";
    EXPECT_FALSE(anim->getBool("go"));
    EXPECT_EQ(organ()->got, (std::vector<std::string>{"C4"}));
}

TEST_F(SimpleActionsTest, TheActionsEventSetsTheTriggerOfAnAnimatorSwitchedOnAfterAFifthOfASecond) {
    build(R"({"objects": [{"name": "box", "components": [{"type": "ActionComponent"},
        {"type": "ActionStartAnimation", "anim": "box/lid"}],
        "children": [{"name": "lid", "components": [{"type": "Animator", "enabled": false}]}]}]})");
    auto* anim = t.find("box/lid")->getComponent<eng::Animator>();
    anim->setController(controller(R"({"parameters": [{"name": "play", "type": "trigger"}],
        "layers": [{"name": "Base", "defaultState": "shut", "states": [
            {"name": "shut", "transitions": [{"to": "opened", "conditions": [{"param": "play", "op": "trigger"}]}]},
            {"name": "opened"}]}]})"));
    // 0.1 seconds is before the 0.2 second mark and 0.1 + 0.16 = 0.26 is past it, so the two
    // checks bracket the switch-on. The action is used after that, with the animator enabled.
    t.runFor(0.1f);
    EXPECT_FALSE(anim->enabled());
    t.runFor(0.16f);
    EXPECT_TRUE(anim->enabled());
    component<ActionComponent>("box")->doIt();
    t.frames(2);
    EXPECT_EQ(anim->currentStateName(), "opened");
}

}  // namespace
