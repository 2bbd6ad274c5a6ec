// Barriers: shown and pulsing while the ghost is near, broken by the right
// carried object, faded out with their hum or broken through their glow once
// their enigma is solved, and gone at once when it was solved before.
#include "game/enigmas/BarrierComponent.h"

#include <gtest/gtest.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/path/PathFinder.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/enigmas/EnigmaComponent.h"
#include "tests/game/enigmas/ReactorTestSupport.h"

namespace {

using reactortest::CarryingPossessor;

// One name serves as the enigma object, enigmaName and enigmaToTrigger, so carrying the lantern in
// solves the very enigma whose solving takes the barrier away.
constexpr const char* kBarrier = "00_01_depart_E05";
// Alpha 0 starts the barrier hidden; three different channels let expectTint() catch a fade that
// touches more than alpha.
constexpr const char* kTint = R"([0.3, 0.6, 0.9, 0])";

struct BarrierTest : reactortest::ReactorWorld {
    void SetUp() override {
        ReactorWorld::SetUp();
        startGame();
    }
    // The ghost at the origin; a barrier at (x, 0) over a 10 x 10 grid whose
    // obstacles are on layer 12, humming, transparent, broken by the
    // lantern; its enigma object; `fields` for more barrier fields.
    void enterRoom(float x, const std::string& fields = "") {
        // Mask 4096 is 1 << 12, the barrier's layer. Nodes are 1 unit wide from -5 to 5, so x =
        // 2.5 is a node centre and the box covers 2 to 3. `fields` comes before another member, so
        // a non-empty value must end with a comma.
        enter(R"(
            {"name": "AStar", "components": [{"type": "PathFinder",
                "grid": {"center": [0, 0, 0], "width": 10, "depth": 10, "nodeSize": 1, "obstacleMask": 4096, "obstacleTest": 1}}]},
            {"name": ")" + std::string(kBarrier) + R"(", "tag": "Enigma", "components": [{"type": "EnigmaComponent"}]},
            {"name": "barrier", "layer": 12, "position": [)" + std::to_string(x) + R"(, 0, 0],
             "components": [{"type": "SpriteRenderer", "color": )" + kTint + R"(}, {"type": "BoxCollider2D", "size": [1, 6]},
                            {"type": "AudioSource", "playOnAwake": false, "volume": 0.5},
                            {"type": "BarrierComponent", )" + fields + R"( "enigmaName": ")" + kBarrier +
                  R"(", "enigmaToTrigger": ")" + kBarrier + R"(", "objectToPossesToTriggEnigma": "lantern"}]})",
              [this] { possessor = t.find("ghostie")->addComponent<CarryingPossessor>(); });
        ASSERT_EQ(loadErrors, 0);
        t.frames(1);
    }
    eng::GameObject* barrier() { return t.find("barrier"); }
    float alpha() { return barrier()->getComponent<eng::SpriteRenderer>()->color.a; }
    void expectTint() {
        const eng::Color c = barrier()->getComponent<eng::SpriteRenderer>()->color;
        EXPECT_FLOAT_EQ(c.r, 0.3f);
        EXPECT_FLOAT_EQ(c.g, 0.6f);
        EXPECT_FLOAT_EQ(c.b, 0.9f);
    }
    // Reads the grid as the last scan left it and never scans, so a changed answer proves that the
    // barrier's code had the grid scanned again.
    bool blocked(float x) {
        auto& grid = get<eng::PathFinder>("AStar")->grid();
        return !grid.walkable(grid.nodeAt({x, 0.5f}));
    }
    // Runs until alpha() has moved the other way for the first time.
    float secondsToTurn() {
        // The first frame fixes the direction, and its 0.02 s is already in `seconds`. On return
        // alpha is one frame past the turn; -1 means no turn in about 20 s.
        float last = alpha();
        const bool rising = [&] {
            t.frames(1);
            return alpha() > last;
        }();
        float seconds = 0.02f;
        for (int i = 0; i < 1000; ++i) {
            last = alpha();
            t.frames(1);
            seconds += 0.02f;
            if ((alpha() > last) != rising) return seconds;
        }
        return -1;
    }
    // A kinematic body named "lantern" with a trigger circle, at (x, 0).
    eng::GameObject* lantern(const char* name, float x) {
        // Kinematic, so it stays where a test puts it; a trigger, so it overlaps the barrier
        // without pushing against it.
        auto* go = t.world.createObject(name);
        go->transform()->setPosition({x, 0, 0});
        go->addComponent<eng::Rigidbody2D>()->setBodyType(eng::RigidbodyType2D::Kinematic);
        go->addComponent<eng::CircleCollider2D>()->setTrigger(true);
        return go;
    }

    eng::AnimationSystem animation{t.world};
    CarryingPossessor* possessor = nullptr;
};

TEST_F(BarrierTest, NearTheGhostItShowsInAboutASecondThenDimsAndBrightensTwoSecondsEach) {
    enterRoom(2.5f);
    int frames = 0;
    // At 0.02 s a frame, one second is 50 frames; the cap of 200 keeps a barrier that never shows
    // from hanging the test.
    while (alpha() < 1 && frames < 200) {
        t.frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames * 0.02f, 1.0f, 0.05f);
    auto* b = barrier()->getComponent<BarrierComponent>();
    EXPECT_FALSE(b->isShow) << "shown once the colour read before the change is opaque";
    for (int i = 0; i < 5 && !b->isShow; ++i) t.frames(1);
    ASSERT_TRUE(b->isShow);
    const float top = alpha();
    EXPECT_NEAR(secondsToTurn(), 2, 0.1) << "dims first";
    // Pulsing is slower than appearing: two seconds at a third per second takes alpha from about 1
    // down to about 0.33, so it stays visible.
    EXPECT_NEAR(top - alpha(), 2.0f / 3, 0.05f);
    EXPECT_NEAR(secondsToTurn(), 2, 0.1) << "then brightens";
    EXPECT_NEAR(alpha(), top, 0.05f);
    expectTint();
    EXPECT_TRUE(blocked(2.5f)) << "shown or not, it blocks";
}

TEST_F(BarrierTest, FarFromTheGhostItStaysHiddenAndFadesWhenTheGhostLeaves) {
    enterRoom(2.5f);
    t.runFor(1.5f);
    // After one second to appear, the remaining half second of dimming leaves about 0.83, well
    // above this bound.
    ASSERT_GE(alpha(), 0.5f);
    t.find("ghostie")->transform()->setPosition({-4.9f, 4.9f, -4});  // beyond 4 units
    t.runFor(1.5f);
    // Not an exact zero, since the last fading step may carry alpha slightly below it.
    EXPECT_LE(alpha(), 0);
    EXPECT_FALSE(barrier()->getComponent<BarrierComponent>()->isShow);
    expectTint();
}

TEST_F(BarrierTest, CarryingExactlyItsObjectInBreaksItAndSolvesItsEnigma) {
    enterRoom(3.5f);
    auto* copy = lantern("lantern_copy", 1);
    possessor->carry(copy->addComponent<PosessibleComponent>());
    copy->transform()->setPosition({3.5f, 0, 0});
    t.frames(3);
    EXPECT_FALSE(get<EnigmaComponent>(kBarrier)->trigger) << "a name that only contains it";
    EXPECT_FALSE(barrier()->getComponent<eng::BoxCollider2D>()->isTrigger());
    // Removed first, so that the exactly named lantern alone can account for the enigma being
    // solved below.
    eng::destroy(copy);
    t.frames(1);

    auto* lamp = lantern("lantern", 1);
    possessor->carry(lamp->addComponent<PosessibleComponent>());
    EXPECT_TRUE(blocked(3.5f));
    lamp->transform()->setPosition({3.5f, 0, 0});
    t.frames(2);
    EXPECT_TRUE(get<EnigmaComponent>(kBarrier)->trigger);
    EXPECT_TRUE(barrier()->getComponent<eng::BoxCollider2D>()->isTrigger()) << "no longer solid";
    // The barrier object still exists here; its node is free because the box became a trigger and
    // the grid was scanned after that.
    EXPECT_FALSE(blocked(3.5f));
}

TEST_F(BarrierTest, SolvedNextToTheGhostItFadesOutWithItsHumAndGoes) {
    enterRoom(2.5f);
    t.runFor(1.5f);
    // Solved directly, with nothing carried in, so the box stays solid and the way stays blocked
    // while the fade runs.
    get<EnigmaComponent>(kBarrier)->activTrigg();
    auto* hum = barrier()->getComponent<eng::AudioSource>();
    t.runFor(0.2f);
    EXPECT_LT(hum->volume, 0.5f);
    EXPECT_TRUE(blocked(2.5f));
    // The barrier is looked up again each time round, because it is destroyed during this loop;
    // `hum` must not be used afterwards.
    for (int i = 0; i < 200 && barrier(); ++i) t.frames(1);
    EXPECT_EQ(barrier(), nullptr);
    EXPECT_FALSE(blocked(2.5f));
}

TEST_F(BarrierTest, WithoutBlinkingItKeepsItsLookAndScansTheGridOnceWhenSolved) {
    enterRoom(2.5f, R"("disableBlink": true,)");
    // Set by hand, as the scene starts at alpha 0 and nothing raises it with blinking disabled. A
    // value between 0 and 1 would reveal a fade either way.
    barrier()->getComponent<eng::SpriteRenderer>()->color.a = 0.8f;
    get<EnigmaComponent>(kBarrier)->activTrigg();
    t.runFor(1);
    EXPECT_FLOAT_EQ(alpha(), 0.8f) << "only the hum fades";
    EXPECT_EQ(barrier()->getComponent<eng::AudioSource>()->volume, 0);
    EXPECT_TRUE(blocked(2.5f)) << "still visible, so still there";

    // Invisible and silent: opened once, the grid not scanned again after.
    barrier()->getComponent<eng::SpriteRenderer>()->color.a = 0;
    t.frames(1);
    EXPECT_FALSE(blocked(2.5f));
    EXPECT_TRUE(barrier()->getComponent<BarrierComponent>()->borderEnd);
    // The crate is on the obstacle layer, right on the node asked about below, so any later scan
    // would mark that node blocked.
    auto* crate = t.world.createObject("crate");
    crate->setLayer(12);
    crate->transform()->setPosition({-2.5f, 0.5f, 0});
    crate->addComponent<eng::BoxCollider2D>();
    t.frames(5);
    EXPECT_FALSE(blocked(-2.5f)) << "nobody scanned the grid since";
}

TEST_F(BarrierTest, WithAGlowItBreaksThroughTheGlowsAnimation) {
    // Built without enterRoom(), because this barrier needs a child with an Animator. It has no
    // AudioSource and starts opaque.
    enter(std::string(R"(
        {"name": "AStar", "components": [{"type": "PathFinder",
            "grid": {"center": [0, 0, 0], "width": 10, "depth": 10, "nodeSize": 1, "obstacleMask": 4096, "obstacleTest": 1}}]},
        {"name": "barrier", "layer": 12, "position": [2.5, 0, 0],
         "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 1]}, {"type": "BoxCollider2D", "size": [1, 6]},
                        {"type": "BarrierComponent", "disableBlink": true, "enigmaName": ")") +
          kBarrier + R"(", "glow": "barrier/glow"}],
         "children": [{"name": "glow", "components": [{"type": "Animator"}]}]})",
          [this] {
              // The controller waits in "wait" until its "play" trigger fires, plays for 0.3 s,
              // then moves to "end".
              std::string err;
              get<BarrierComponent>("barrier")->animatorController = eng::AnimatorController::fromText(
                  R"({"parameters": [{"name": "play", "type": "trigger"}], "layers": [{"name": "Base", "defaultState": "wait",
                      "states": [{"name": "wait", "transitions": [{"to": "play", "conditions": [{"param": "play", "op": "trigger"}]}]},
                                 {"name": "play", "clip": {"length": 0.3}, "transitions": [{"to": "end", "exitTime": 1}]},
                                 {"name": "end"}]}]})",
                  "glow.controller", err);
          });
    ASSERT_EQ(loadErrors, 0);
    t.frames(2);
    auto* glow = t.find("barrier")->transform()->find("glow")->gameObject()->getComponent<eng::Animator>();
    // The controller belongs to the barrier at first; the glow's Animator has it once the enigma
    // is solved.
    EXPECT_FALSE(glow->hasController());
    solve(kBarrier);
    // Two frames are 0.04 s, well inside the 0.3 s clip, so the barrier must still exist; the 0.5
    // s run below goes past the clip's end.
    t.frames(2);
    EXPECT_EQ(glow->currentStateName(), "play");
    ASSERT_NE(barrier(), nullptr);
    t.runFor(0.5f);
    EXPECT_EQ(barrier(), nullptr);
    EXPECT_FALSE(blocked(2.5f));
}

TEST_F(BarrierTest, ABarrierSolvedBeforeTheRoomStartsIsGoneAtOnce) {
    // Must come before enterRoom(), so that the barrier finds its enigma solved when it starts.
    // The single frame run there leaves no time for a fade.
    solve(kBarrier);
    enterRoom(2.5f);
    EXPECT_EQ(barrier(), nullptr);
    EXPECT_FALSE(blocked(2.5f)) << "the grid scanned again once it is gone";
}

}  // namespace
