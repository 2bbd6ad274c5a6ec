// The small components the scenes bind to: the debug time switch, the two
// forwarding events, the off-and-on at start, and the placement by the room
// the ghost came from.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "game/core/SceneHelpers.h"
#include "tests/game/interface/BoxTestSupport.h"

namespace {

using eng::InputDevices;

struct DebugTimeScaleTest : playertest::PlayerWorld {
    void SetUp() override {
        PlayerWorld::SetUp();
        debug = t.world.createObject("debug")->addComponent<DebugTimeScale>();
        t.frames(1);
    }
    DebugTimeScale* debug = nullptr;
};

TEST_F(DebugTimeScaleTest, SpaceSwitchesBetweenOneAndEight) {
    // 0.5 is neither of the two speeds, so this also pins where an odd scale goes: to 1 first,
    // then 8, then 1 again.
    eng::Time::setTimeScale(0.5f);
    // Press and release take a frame each. Without the release the key would still be down at the
    // next call, which would then bring no new press.
    auto space = [this] {
        frameWith([](InputDevices& d) { d.keyEvent(eng::KeyCode::Space, true); });
        frameWith([](InputDevices& d) { d.keyEvent(eng::KeyCode::Space, false); });
    };
    space();
    EXPECT_EQ(eng::Time::timeScale(), 1);
    space();
    EXPECT_EQ(eng::Time::timeScale(), 8);
    space();
    EXPECT_EQ(eng::Time::timeScale(), 1);
}

TEST_F(DebugTimeScaleTest, FiveFingersHeldSwitchItOnceEveryThreeSeconds) {
    frameWith([](InputDevices& d) {
        for (int f = 0; f < 5; ++f) d.touchDown(uint64_t(f + 1), playertest::screenOf(float(f) - 2, 0));
    });
    EXPECT_EQ(eng::Time::timeScale(), 8);
    // 3 s of scaled time at 8 go by in 0.375 s of frames.
    t.frames(10);
    EXPECT_EQ(eng::Time::timeScale(), 8) << "held: still waiting";
    // 22 frames in all pass the 0.375 s mark. A third switch is still far off, because at scale 1
    // the next three scaled seconds take three real ones.
    t.frames(12);
    EXPECT_EQ(eng::Time::timeScale(), 1) << "three scaled seconds on: once more";
}

TEST_F(DebugTimeScaleTest, ASecondCopyGoes) {
    eng::GameObject* other = t.world.createObject("debug2");
    other->addComponent<DebugTimeScale>();
    t.frames(1);
    // The copy made in SetUp came first and stays the instance. The later one takes its whole
    // GameObject with it, not just the component.
    EXPECT_EQ(DebugTimeScale::Instance(), debug);
    EXPECT_EQ(t.find("debug2"), nullptr);
}

TEST(SceneEvents, ForwardToTheirListenersAndDoNothingWithoutAny) {
    eng::test::TestWorld t;
    eng::GameObject* go = t.world.createObject("o");
    auto* n = go->addComponent<Velmor::NotifiableComponent>();
    auto* c = go->addComponent<Velmor::Clickable>();
    n->NotifyEvent();
    c->OnClick();
    int heard = 0;
    n->OnNotify.addListener([&] { ++heard; });
    // The weights tell the two listeners apart: 11 is one call of each, while a double call would
    // give 12 or 21.
    c->onClick.addListener([&] { heard += 10; });
    n->NotifyEvent();
    c->OnClick();
    EXPECT_EQ(heard, 11);
}

struct Watcher : eng::Component {
    int enables = 0, disables = 0;
    void onEnable() override { ++enables; }
    void onDisable() override { ++disables; }
};

TEST(DisableEnable, RunsItsObjectsDeactivationAndActivationOnceMore) {
    eng::test::TestWorld t;
    eng::GameObject* go = t.world.createObject("o");
    auto* w = go->addComponent<Watcher>();
    go->addComponent<Velmor::DisableEnable>();
    t.frames(1);
    // One enable belongs to the normal start and the second to the off-and-on, whose single
    // disable lies between them.
    EXPECT_EQ(w->enables, 2);
    EXPECT_EQ(w->disables, 1);
    EXPECT_TRUE(go->activeSelf());
}

struct FromLocationTest : boxtest::BoxWorld {};

TEST_F(FromLocationTest, MovesItsObjectOnlyWhenTheGhostCameFromALevelItNames) {
    // The part of the marker's name before the dash is what matches: "01_01_hall-Left" fits
    // "01_01_hall" and the object moves, "01_09_remise-Right" does not. Without a marker it moves
    // only when isCameraInitPosition is set.
    struct Case {
        const char* marker;  // "" for a room entered without one
        bool camera;
        bool moved;
    } cases[] = {{"01_01_hall-Left", false, true}, {"01_09_remise-Right", false, false}, {"", false, false}, {"", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.marker) + (c.camera ? " camera" : ""));
        eng::GameObject* marker = *c.marker ? t.world.createObject(c.marker) : nullptr;
        // The start point and the component's fields have to be in place before the frame below
        // runs, since the move happens within it.
        level->startPoint = marker;
        eng::GameObject* go = t.world.createObject("shelf");
        go->transform()->setPosition({1, 1, 0});
        auto* move = go->addComponent<Velmor::ChangeTransformObjectFromLocation>();
        move->InitPosition = {4, -2, 0};
        move->fromLevels = {"01_01_hall"};
        move->isCameraInitPosition = c.camera;
        t.frames(1);
        const eng::Vec3 p = go->transform()->localPosition();
        EXPECT_EQ(p.x, c.moved ? 4 : 1);
        EXPECT_EQ(p.y, c.moved ? -2 : 1);
        eng::destroy(go);
        if (marker) eng::destroy(marker);
        t.frames(1);
    }
}

}  // namespace
