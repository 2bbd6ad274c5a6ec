// The spring water: its surface as built, the splash of a body or of the
// ghost's sprite, the springs settling back, and the waves at most one a
// second.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "engine/skeletal/SkeletonSystem.h"
#include "game/effects/RigManager.h"
#include "game/effects/WaterController.h"
#include "game/effects/WaterWaveTrigger.h"
#include "tests/support/TestWorld.h"

namespace {

// Parses the JSON straight into the root of a fresh asset. A parse error is reported with its text
// but does not stop the test, so the caller still gets an asset and never null.
std::shared_ptr<eng::PrefabAsset> prefab(const char* json) {
    auto p = std::make_shared<eng::PrefabAsset>();
    std::string err;
    EXPECT_TRUE(eng::parseSceneJson(json, "test.prefab", p->root, err, true)) << err;
    return p;
}

// The physics system refers to the world and so is declared after it: members are built in this
// order and destroyed in reverse. The `water` pointer stays null in a test that does not call
// make().
class WaterTest : public ::testing::Test {
protected:
    eng::test::TestWorld tw;
    eng::PhysicsSystem physics{tw.world};
    WaterController* water = nullptr;

    // A controller at the origin, with or without a splash effect.
    void make(bool withSplash) {
        eng::GameObject* go = tw.world.createObject("water");
        // The object is switched off while the controller is added and its splash assigned, so the
        // prefab is already in place when the object is activated.
        go->setActive(false);
        water = go->addComponent<WaterController>();
        if (withSplash)
            water->splash = prefab(R"({"name": "splash", "components": [{"type": "ParticleSystem"}]})");
        go->setActive(true);
    }
    // What the detector of the segment under `x` does when `other` enters it.
    WaterDetector* detectorAt(float x) {
        // A segment covers its centre plus or minus half its x scale. For x = 2 that is the
        // trigger centred at 2.008, reaching from 1.908 to 2.108. On a shared edge the first in
        // the list wins, and a point off the water gives null.
        for (auto& c : water->colliders) {
            eng::GameObject* t = c.get();
            const float half = t->transform()->localScale().x / 2;
            if (std::abs(t->transform()->position().x - x) <= half) return t->getComponent<WaterDetector>();
        }
        return nullptr;
    }
    std::vector<eng::GameObject*> splashes() const {
        std::vector<eng::GameObject*> out;
        for (eng::GameObject* o : tw.world.rootObjects())
            if (o->name() == "splash(Clone)") out.push_back(o);
        return out;
    }
    // Scales x linearly from the first node to the last and rounds. A trigger sits halfway between
    // two nodes, so its centre is a near tie: 2.008 gives 8.7 / 20 * 100 = 43.5. The push is found
    // only if the controller settles that tie on the same node.
    int nearest(float x) const {
        const auto& xs = water->xpositions;
        return int(std::lround((x - xs.front()) / (xs.back() - xs.front()) * float(xs.size() - 1)));
    }
};

TEST_F(WaterTest, TheFixedSurfaceHasItsNodesSegmentsAndTriggers) {
    make(false);
    // Five segments per unit over a width of 20 make 100 segments, and one node more since both
    // ends have one. The last node is at -6.692 + 20 = 13.308.
    ASSERT_EQ(water->nodeCount(), 101);
    EXPECT_FLOAT_EQ(water->xpositions.front(), -6.692f);
    EXPECT_NEAR(water->xpositions.back(), 13.308f, 1e-4);
    ASSERT_EQ(water->meshes.size(), 100u);
    ASSERT_EQ(water->colliders.size(), 100u);
    EXPECT_EQ(water->Body->positionCount(), 101);
    // The second segment: its mesh from the surface to the floor, its
    // trigger half a unit under the surface, one fifth of a unit wide, on
    // the "Water" layer.
    const eng::Mesh& m = water->meshes[1]->mesh;
    // Vertex 0 is node 1, at -6.692 + 0.2 = -6.492. Vertex 1 is on the surface too and vertex 3 on
    // the floor, one unit lower. The two triangles share the edge from 0 to 3.
    ASSERT_EQ(m.vertices.size(), 4u);
    EXPECT_NEAR(m.vertices[0].x, -6.492f, 1e-4);
    EXPECT_FLOAT_EQ(m.vertices[1].y, -3.523f);
    EXPECT_FLOAT_EQ(m.vertices[3].y, -4.523f);
    EXPECT_EQ(m.triangles, (std::vector<int>{0, 1, 3, 3, 2, 0}));
    EXPECT_EQ(water->meshes[1]->sortingLayerName(), "Foreground");
    eng::GameObject* trigger = water->colliders[1].get();
    // Midway between nodes 1 and 2: (-6.492 - 6.292) / 2 = -6.392.
    EXPECT_NEAR(trigger->transform()->position().x, -6.392f, 1e-4);
    EXPECT_FLOAT_EQ(trigger->transform()->position().y, -4.023f);
    EXPECT_FLOAT_EQ(trigger->transform()->localScale().x, 0.2f);
    EXPECT_EQ(trigger->layer(), tw.world.layerFromName("Water"));
    EXPECT_TRUE(trigger->getComponent<eng::BoxCollider2D>()->isTrigger());
    // At rest a step moves nothing.
    tw.frames(10);
    for (float y : water->ypositions) EXPECT_EQ(y, -3.523f);
}

TEST_F(WaterTest, WhatFallsInPushesTheNearestNodeAndSplashes) {
    make(true);
    struct Case {
        const char* what;
        const char* tag;
        bool body;
        float vy, mass;
        float push;  // added to the nearest node's speed
        int splashes;
    };
    // The rows with a body fit speed times mass over 40: -8 * 1 / 40 = -0.2 and -4 * 3 / 40 =
    // -0.3. The sprite has no body and gets a fixed push by its tag; its speed and mass in the
    // table are not used. Without a body or that tag nothing happens.
    const Case cases[] = {
        {"a body at -8 of mass 1", "Untagged", true, -8, 1, -0.2f, 1},
        {"a body at -4 of mass 3", "Untagged", true, -4, 3, -0.3f, 1},
        {"the ghost's sprite", "PlayerSprite", false, 0, 1, -0.05f, 1},
        {"a collider without a body", "Untagged", false, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The push is added to the node's speed, so a ripple left from the row before would
        // falsify the sum.
        std::fill(water->velocities.begin(), water->velocities.end(), 0.0f);
        eng::GameObject* o = tw.world.createObject("thing");
        o->setTag(c.tag);
        auto* collider = o->addComponent<eng::CircleCollider2D>();
        if (c.body) {
            auto* rb = o->addComponent<eng::Rigidbody2D>();
            rb->setGravityScale(0);
            rb->setMass(c.mass);
            rb->setVelocity({0, c.vy});
        }
        WaterDetector* d = detectorAt(2.0f);
        ASSERT_TRUE(d);
        // Splashes of earlier rows are still alive here, so only the difference counts.
        const size_t before = splashes().size();
        // The handler is called directly, so the object need not fall or touch the trigger, and no
        // step runs between the push and the check.
        d->onTriggerEnter2D(collider);
        const int k = nearest(d->transform()->position().x);
        EXPECT_NEAR(water->velocities[size_t(k)], c.push, 1e-5);
        EXPECT_EQ(splashes().size() - before, size_t(c.splashes));
        eng::destroy(o);
        tw.frames(1);
        std::fill(water->velocities.begin(), water->velocities.end(), 0.0f);
    }
    // The body at -8: a start speed of 9 + 2 sqrt(0.2), a life of 0.944 s,
    // gone 0.3 s after that.
    std::vector<eng::GameObject*> all = splashes();
    ASSERT_FALSE(all.empty());
    auto* ps = all.front()->getComponent<eng::ParticleSystem>();
    // The 0.2 under the root is the size of the first row's push: 9 + 2 * 0.447 = 9.894.
    EXPECT_NEAR(ps->startSpeed, 9 + 2 * std::sqrt(0.2f), 1e-4);
    EXPECT_NEAR(ps->startLifetime, 0.944f, 1e-5);
    EXPECT_NEAR(all.front()->transform()->position().y, -3.523f - 0.35f, 1e-4);
    eng::Ref<eng::GameObject> first = all.front();
    // Four frames have already run since the first splash, one per row. Another 1.1 s therefore
    // ends just short of 0.944 + 0.3 = 1.244 s, and the 0.2 s after that goes past it.
    tw.runFor(1.1f);
    EXPECT_TRUE(first) << "still there 1.2 s in";
    tw.runFor(0.2f);
    EXPECT_FALSE(first) << "gone after 1.244 s";
}

TEST_F(WaterTest, ASplashOffTheSurfaceDoesNothingAndNoEffectStillRipples) {
    make(true);
    // Both points miss the surface by a hair: -6.7 is 0.008 left of the first node and 13.31 is
    // 0.002 right of the last.
    water->Splash(-6.7f, -1);
    water->Splash(13.31f, -1);
    for (float v : water->velocities) EXPECT_EQ(v, 0.0f);
    tw.frames(1);
    EXPECT_TRUE(splashes().empty());

    eng::GameObject* plain = tw.world.createObject("plain");
    plain->setActive(false);
    WaterController* bare = plain->addComponent<WaterController>();
    plain->setActive(true);
    bare->Splash(0, -0.5f);
    tw.frames(5);
    // 6.692 / 20 * 100 = 33.46, so the node is 33. Five frames are enough for the dip to reach
    // node 36 as well.
    const int k = int(std::lround((0 + 6.692f) / 20 * 100));
    EXPECT_LT(bare->ypositions[size_t(k)], -3.523f) << "the node went down";
    EXPECT_LT(bare->ypositions[size_t(k + 3)], -3.523f) << "and its neighbours with it";
    EXPECT_TRUE(splashes().empty());
    // The springs bring the surface back to rest, and once its ripples are
    // far under a pixel it is set still.
    tw.runFor(12);
    for (float y : bare->ypositions) EXPECT_EQ(y, -3.523f);
    for (float v : bare->velocities) EXPECT_EQ(v, 0.0f);
    // Vertex 0 of segment k is node k, so the mesh has to follow the node's height.
    EXPECT_NEAR(bare->meshes[size_t(k)]->mesh.vertices[0].y, bare->ypositions[size_t(k)], 1e-6);
}

TEST_F(WaterTest, ABodyDroppedIntoTheWaterSplashesThroughItsTrigger) {
    make(false);
    eng::GameObject* stone = tw.world.createObject("stone");
    stone->transform()->setPosition({0.1f, -2.5f, 0});
    stone->addComponent<eng::CircleCollider2D>();
    stone->addComponent<eng::Rigidbody2D>();
    tw.runFor(0.8f);
    // Starts at zero and takes the lowest of the speeds and of the offsets from rest. Both are
    // read because a node on its way back up has a positive speed while it is still below the
    // surface. Still water would leave exactly zero and fail the check.
    float lowest = 0;
    for (float v : water->velocities) lowest = std::min(lowest, v);
    for (float y : water->ypositions) lowest = std::min(lowest, y + 3.523f);
    EXPECT_LT(lowest, 0.0f) << "the surface was pushed down";
}

// The wave's skeleton: "wave_2" lasts half a second. The probe gives it the
// skeleton as it is made and counts the waves.
std::shared_ptr<eng::SkeletonData> waveData() {
    std::string err;
    auto d = eng::SkeletonData::fromText(R"({"bones": [{"name": "root"}], "animations": {"wave_2": {"length": 0.5}}})",
                                         "wave.skeleton", err);
    EXPECT_TRUE(d) << err;
    return d;
}

// The count is static, shared by the clones and kept between tests, so a test sets it to zero
// first. The skeleton is handed over in awake() because the prefab's JSON names none, and the
// probe expects a SkeletonAnimation on its own object.
struct WaveProbe : eng::Component {
    static inline int made = 0;
    void awake() override {
        ++made;
        gameObject()->getComponent<eng::SkeletonAnimation>()->setSkeletonData(waveData());
    }
};

VELMOR_COMPONENT(WaveProbe, "WaterTestWaveProbe", "Component") {}

TEST_F(WaterTest, CrossingsWithinASecondMakeOneWaveThatGoesWhenItEnds) {
    // Without this system nothing here would advance the wave's animation, and the wave would not
    // reach its end.
    eng::SkeletonSystem skeletons{tw.world};
    WaveProbe::made = 0;
    eng::GameObject* line = tw.world.createObject("waterLine");
    line->transform()->setPosition({0, -3, 0});
    auto* box = line->addComponent<eng::BoxCollider2D>();
    // With the line at y = -3 the box spans -3 to -2 in height and -5 to 5 in width. The wave is
    // expected 0.012 under the top edge, at -2.012.
    box->setSize({10, 1});
    box->setOffset({0, 0.5f});
    box->setTrigger(true);
    auto* waves = line->addComponent<WaterWaveTrigger>();
    waves->wavePrefab = prefab(R"({"name": "wave", "components": [
        {"type": "SkeletonAnimation"}, {"type": "WaterTestWaveProbe"}, {"type": "RigManager"}]})");
    tw.frames(1);
    // Only the x of the point shows in the wave's place; its height comes from the box.
    waves->StartWave({2, 0, 0});
    tw.runFor(0.4f);
    waves->StartWave({-1, 0, 0});
    EXPECT_EQ(WaveProbe::made, 1);
    eng::GameObject* wave = tw.find("wave(Clone)");
    ASSERT_TRUE(wave);
    EXPECT_FLOAT_EQ(wave->transform()->position().x, 2);
    EXPECT_NEAR(wave->transform()->position().y, -3 + 0.5f + 0.5f - 0.012f, 1e-5);
    EXPECT_EQ(wave->getComponent<eng::SkeletonAnimation>()->animationName(), "wave_2");
    tw.runFor(0.3f);
    EXPECT_FALSE(tw.find("wave(Clone)")) << "gone once its animation ended";
    // 0.4 + 0.3 + 0.4 = 1.1 s since the first wave, so the one-second pause is over. The refused
    // call at 0.4 s did not restart it.
    tw.runFor(0.4f);
    waves->StartWave({-1, 0, 0});
    EXPECT_EQ(WaveProbe::made, 2) << "a second later";

    // A body falling through makes them itself: a wave on its way in, none
    // on its way out within the second.
    tw.runFor(1.1f);
    eng::GameObject* fish = tw.world.createObject("fish");
    // The fish starts clear of the box: its lowest point is -1.5 - 0.2 = -1.7, above the top at
    // -2. It has left again once its centre is below -3 - 0.2 = -3.2.
    fish->transform()->setPosition({3, -1.5f, 0});
    fish->addComponent<eng::CircleCollider2D>()->setRadius(0.2f);
    fish->addComponent<eng::Rigidbody2D>();
    tw.runFor(1.5f);
    EXPECT_EQ(WaveProbe::made, 3);
    EXPECT_LT(fish->transform()->position().y, -3.2f) << "it is out of the box again";
}

}  // namespace
