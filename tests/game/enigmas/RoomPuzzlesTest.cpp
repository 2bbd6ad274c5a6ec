// The room puzzles played with the room's own objects: the weighing scale
// and the pinned objects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Transform.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/NexusPlaceObjectComponent.h"
#include "game/enigmas/scriptDetectObjectBalance.h"
#include "game/player/MouseComponent.h"
#include "game/player/PosessibleComponent.h"
#include "tests/game/enigmas/ReactorTestSupport.h"

namespace {

// Plays two puzzles in small rooms built from JSON. ScaleTest moves weights onto a pan at the
// origin and runs frames to watch the needle and the enigma, while PinTest moves a candle away and
// expects it put back. Both fixtures start a game in SetUp, and a test calls room() before it
// touches an object, since that builds the objects and runs the frame that starts them. The scale
// is told that a weight is carried only through the layer of its Glow child.
constexpr const char* kScaleEnigma = "00_01_depart_E07";

// A possessable weight far from the pan: a kinematic body with a collider,
// and its glow on the free layer.
std::string weight(const std::string& name, int w, float x = 20) {
    return R"({"name": ")" + name + R"(", "tag": "Posessible", "position": [)" + std::to_string(x) +
           R"(, 0, 0], "components": [{"type": "Rigidbody2D", "bodyType": 1}, {"type": "BoxCollider2D", "size": [0.5, 0.5]},
            {"type": "WeightObject", "weight": )" +
           std::to_string(w) + R"(}],
         "children": [{"name": "Glow", "layer": 23, "components": [{"type": "SpriteRenderer"}]}]})";
}

struct ScaleTest : reactortest::ReactorWorld {
    void SetUp() override {
        ReactorWorld::SetUp();
        startGame();
    }
    // A scale that solves at `toPut`, with the named weights beside it.
    void room(float toPut, const std::vector<std::pair<std::string, int>>& weights) {
        // The trigger is 3 by 2 around the origin, so it reaches from -1.5 to 1.5 in x. The step
        // of 5 written here is deliberately not the one the scale ends up using.
        std::string objects = std::string(R"({"name": ")") + kScaleEnigma + R"(", "components": [{"type": "EnigmaComponent"}]},
            {"name": "scale", "position": [0, 0, 0],
             "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [3, 2]},
                            {"type": "scriptDetectObjectBalance", "enigma": ")" +
                              kScaleEnigma + R"(", "weightToPut": )" + std::to_string(toPut) +
                              R"(, "weightEmpty": 2.5, "step": 5, "aiguille": "needle"}]},
            {"name": "needle", "position": [0, 2, 0]})";
        float x = 20;
        // x grows before it is used, so the weights stand at 22, 24, 26 and so on, apart from each
        // other and clear of the pan.
        for (const auto& [name, w] : weights) objects += ",\n" + weight(name, w, x += 2);
        enter(objects);
        ASSERT_EQ(loadErrors, 0);
        // enter() returns before the objects start, so this frame runs their starts and the first
        // reading is ready for the tests.
        t.frames(1);
        scale = get<scriptDetectObjectBalance>("scale");
    }
    // Several weights may be laid on the same point: their bodies are kinematic, so they don't
    // push each other off the pan.
    void lay(const std::string& name) { t.find(name)->transform()->setPosition({0, 0, 0}); }
    void takeAway(const std::string& name) { t.find(name)->transform()->setPosition({-30, 0, 0}); }
    // Frames until the needle stops (at most `limit`).
    void settle(int limit = 100) {
        float last = -1000;
        // Stops at the first frame that leaves the reading unchanged. The impossible first value
        // of last makes at least one frame run. A needle that has not begun to move also counts as
        // still, so run a frame or two first when the pan has just changed.
        for (int i = 0; i < limit && scale->currentWeight != last; ++i) {
            last = scale->currentWeight;
            t.frames(1);
        }
    }
    float needleAngle() {
        const float z = t.find("needle")->transform()->eulerAngles().z;
        // Brings the angle from 0..360 to -180..180, so a needle past zero compares as negative: a
        // reading of 21 expects 10 - 21 = -11, which may come back as 349.
        return z > 180 ? z - 360 : z;
    }
    bool solved() { return get<EnigmaComponent>(kScaleEnigma)->trigger; }

    // Null until room() runs, and looked up again by each room() because the old component belongs
    // to the room left behind.
    scriptDetectObjectBalance* scale = nullptr;
};

// Two weights of 18 give 3 degrees each, 6 in all, while one of 36 gives 7, which shows that
// flooring is done per object and not on the total. The weights 5 and 100 tell the steps apart:
// dividing by the scene's 5 would give 1 and 20 instead of 0 and 19.
TEST_F(ScaleTest, TheReadingFloorsEachObjectsDegreesAndTheNeedleComesBackOneDegreeAFrame) {
    struct Case {
        std::vector<std::pair<std::string, int>> weights;
        float reading;
    };
    // The empty pan reads floor(2.5) = 2; the step is always the scale's own.
    const std::vector<Case> cases = {
        {{{"a", 18}, {"b", 18}}, 2 + 6},
        {{{"a", 36}}, 2 + 7},
        {{{"a", 100}}, 2 + 19},
        {{{"a", 5}}, 2 + 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        // No case comes near a target of 1000, so the enigma stays unsolved while the needle is
        // measured, and is not saved as solved for the next pass through the same room.
        room(1000, c.weights);
        EXPECT_FLOAT_EQ(scale->step, scriptDetectObjectBalance::kStep) << "the scene's step is replaced";
        EXPECT_EQ(scale->currentWeight, 2);
        for (const auto& w : c.weights) lay(w.first);
        t.frames(2);
        const float early = scale->currentWeight;
        settle();
        EXPECT_EQ(scale->currentWeight, c.reading);
        // The needle is turned only when its reading changes.
        if (c.reading != 2) EXPECT_NEAR(needleAngle(), 10 - c.reading, 1e-3);
        // After two frames the needle can have climbed from 2 to 4 at most, so only readings above
        // 4 are sure to be still on their way.
        if (c.reading > 4) EXPECT_LT(early, c.reading) << "one degree a frame";

        for (const auto& w : c.weights) takeAway(w.first);
        t.frames(2);
        const float start = scale->currentWeight;
        t.frames(3);
        // Only the readings 9 and 21 are checked, as they leave room for the fall: from 9, two
        // frames reach 7 at the lowest and three more reach 4, still above the resting 2.
        if (c.reading > 8) EXPECT_EQ(scale->currentWeight, start - 3);
        settle();
        EXPECT_EQ(scale->currentWeight, 2);
        EXPECT_TRUE(scale->listObject.empty());
    }
}

TEST_F(ScaleTest, OnlyTheExactTotalOfReleasedObjectsSolvesAndItDoesSoWhileTheNeedleStillMoves) {
    room(36, {{"a", 18}, {"b", 18}, {"c", 100}});
    lay("c");
    settle();
    EXPECT_FALSE(solved()) << "100 is not 36";
    // The 100 has to leave the pan first, or it would be added to the two 18s that make the target
    // of 36.
    takeAway("c");
    settle();

    // The ghost holds b over the pan: its glow is on the carried layer.
    t.find("b")->transform()->find("Glow")->gameObject()->setLayer(PosessibleComponent::kGlowLayerCarried);
    lay("a");
    lay("b");
    t.frames(5);
    EXPECT_EQ(scale->totalWeight(), 18);
    EXPECT_FALSE(solved()) << "a carried object weighs nothing";

    // Let go on the pan.
    t.find("b")->transform()->find("Glow")->gameObject()->setLayer(PosessibleComponent::kGlowLayerFree);
    t.frames(2);
    EXPECT_TRUE(solved());
    // With a alone the needle stops at 2 + 3 = 5, and two more frames bring it to 7 at most, short
    // of 8. Solving therefore follows the total weight and not the needle.
    EXPECT_LT(scale->currentWeight, 2 + 6) << "solved before the needle arrived";

    // Taken up again: it leaves the pan at once, though it has not moved.
    t.find("b")->transform()->find("Glow")->gameObject()->setLayer(PosessibleComponent::kGlowLayerCarried);
    t.frames(1);
    EXPECT_EQ(scale->totalWeight(), 18);
}

// The only weight stays at x = 22, so the total of 0 equals the target of 0, and that match must
// not count as a solution.
TEST_F(ScaleTest, AnEmptyPanNeverSolvesAScaleLeftAtZero) {
    room(0, {{"a", 18}});
    t.frames(5);
    EXPECT_FALSE(solved());
}

// --- pinned objects

struct PinTest : reactortest::ReactorWorld {
    void SetUp() override {
        ReactorWorld::SetUp();
        startGame();
    }
    void room(const std::string& at) {
        // The candle has no gravity, so it stays where the test puts it until the pin acts. The
        // second pin names an object the room does not have.
        enter(R"({"name": "Stuff"},
            {"name": "candle", "tag": "Posessible", "position": )" + at + R"(,
             "components": [{"type": "Rigidbody2D", "gravityScale": 0}, {"type": "BoxCollider2D", "size": [0.5, 0.5]},
                            {"type": "VelmorComponent", "objectId": "candle", "ISPOS": true},
                            {"type": "MouseComponent"}, {"type": "PosessibleComponent"}],
             "children": [{"name": "Glow", "layer": 23, "components": [{"type": "SpriteRenderer"}]}]},
            {"name": "pin", "components": [{"type": "NexusPlaceObjectComponent", "objectName": "candle",
                                            "position": [3, 1, 0], "rotation": [0, 0, 30]}]},
            {"name": "pinNothing", "components": [{"type": "NexusPlaceObjectComponent", "objectName": "nothing"}]})");
        ASSERT_EQ(loadErrors, 0);
        t.frames(1);
    }
    eng::GameObject* candle() { return t.find("candle"); }
    NexusPlaceObjectComponent* pin() { return get<NexusPlaceObjectComponent>("pin"); }
};

// Starting on the pin's own position leaves nothing to correct, so the pin only removes the mouse
// component and stays enabled. Moving the candle to (5, 2) makes the next frame put it back at (3,
// 1) turned by 30 degrees, fix its body, clear ISPOS and switch the pin off, so the pinning
// happens once.
TEST_F(PinTest, AnObjectAlreadyInPlaceIsWatchedAndOneBroughtElsewhereIsPinned) {
    room("[3, 1, 0]");
    EXPECT_EQ(candle()->getComponent<MouseComponent>(), nullptr) << "no hover and no action bar";
    EXPECT_TRUE(pin()->enabled());
    EXPECT_TRUE(candle()->getComponent<VelmorComponent>()->ISPOS) << "left as it is";

    candle()->transform()->setPosition({5, 2, 0});
    t.frames(1);
    EXPECT_EQ(candle()->transform()->position(), (eng::Vec3{3, 1, 0}));
    EXPECT_NEAR(candle()->transform()->eulerAngles().z, 30, 1e-3);
    EXPECT_EQ(candle()->getComponent<eng::Rigidbody2D>()->bodyType(), eng::RigidbodyType2D::Kinematic);
    EXPECT_FALSE(candle()->getComponent<VelmorComponent>()->ISPOS);
    EXPECT_TRUE(candle()->getComponent<VelmorComponent>()->isKinematic);
    EXPECT_FALSE(pin()->enabled());
    EXPECT_FALSE(get<NexusPlaceObjectComponent>("pinNothing")->objectToPlace) << "nothing to pin: it does nothing";
}

TEST_F(PinTest, ACarriedObjectIsDroppedOnTheSpotAndTheGhostGetsItsSizeBack) {
    room("[3, 1, 0]");
    eng::GameObject* ghost = t.find("ghostie");
    auto* possessor = ghost->addComponent<reactortest::CarryingPossessor>();
    auto* possessable = candle()->getComponent<PosessibleComponent>();
    // The carry comes before the move, so that the pin finds the candle out of place while it
    // still has a possessor to be released from.
    possessor->carry(possessable);
    // A shrunken ghost makes the return to full size visible, since a scale left at 1 would pass
    // without any reset.
    ghost->transform()->setLocalScale({0.2f, 0.2f, 1});
    candle()->transform()->setPosition({-2, 0, 0});
    t.frames(1);
    EXPECT_EQ(possessor->Possessed(), nullptr);
    EXPECT_EQ(ghost->transform()->localScale(), (eng::Vec3{1, 1, 1}));
    EXPECT_EQ(candle()->transform()->position(), (eng::Vec3{3, 1, 0}));
    EXPECT_EQ(candle()->transform()->find("Glow")->gameObject()->layer(), PosessibleComponent::kGlowLayerFree);
}

}  // namespace
