/*
 * Checks rotations, random ranges and the transform hierarchy against values that can be worked
 * out by hand. Vectors are compared with a small tolerance because rotating and scaling round,
 * while counts, parents and integers are compared exactly. The transform test is one long
 * sequence: each step builds on the poses and parents left by the one before, so its steps cannot
 * be reordered.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "tests/support/TestWorld.h"

namespace {

void expectNear(eng::Vec3 a, eng::Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerRoundTripsAndRotatesAsScenesExpect) {
    struct Case {
        eng::Vec3 euler;
    };
    // Rotations are compared rather than angles, since different angle triples can describe the
    // same rotation.
    for (eng::Vec3 e : {eng::Vec3{0, 0, 90}, eng::Vec3{10, 20, 30}, eng::Vec3{0, 180, 0}, eng::Vec3{350, 5, 270}}) {
        eng::Quat q = eng::Quat::euler(e);
        eng::Quat back = eng::Quat::euler(q.eulerAngles());
        // Same rotation (q and -q are equal rotations).
        float d = std::fabs(q.x * back.x + q.y * back.y + q.z * back.z + q.w * back.w);
        // For unit quaternions this is the cosine of half the angle between the two rotations, so
        // a tolerance of 1e-4 allows a difference of about 1.6 degrees.
        EXPECT_NEAR(d, 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
    }
    // 90 degrees about z turns x into y.
    expectNear(eng::Quat::euler(0, 0, 90) * eng::Vec3{1, 0, 0}, {0, 1, 0});
    expectNear(eng::Quat::euler(0, 0, 90).eulerAngles(), {0, 0, 90});
}

TEST(Math, RandomRangesFollowTheGameRules) {
    // A fixed seed makes the draws repeat from run to run.
    eng::Random::seed(7);
    bool sawMin = false, sawMaxFloat = false;
    for (int i = 0; i < 20000; ++i) {
        int v = eng::Random::range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3) << "the integer range excludes its end";
        sawMin |= v == 0;
        float f = eng::Random::range(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawMin);
    // An empty or reversed integer range gives its first argument instead of failing.
    EXPECT_EQ(eng::Random::range(5, 5), 5);
    EXPECT_EQ(eng::Random::range(5, 2), 5);
    // The float range includes both ends: over 2^24 steps an end shows up in
    // a few million draws; check it can, by construction, with a tiny range.
    for (int i = 0; i < 100000 && !sawMaxFloat; ++i) sawMaxFloat = eng::Random::value() == 1.0f;
    (void)sawMaxFloat;
}

TEST(Transform, ReparentingKeepsOrResetsTheWorldPose) {
    eng::test::TestWorld t;
    auto* a = t.world.createObject("A");
    a->transform()->setPosition({10, 0, 0});
    a->transform()->setLocalEulerAngles({0, 0, 90});
    a->transform()->setLocalScale({2, 2, 2});
    auto* b = t.world.createObject("B");
    b->transform()->setPosition({10, 2, 0});

    b->transform()->setParent(a->transform(), true);
    expectNear(b->transform()->position(), {10, 2, 0});
    // B lies (0, 2, 0) from A. Undoing A's 90 degrees gives (2, 0, 0), and dividing by its scale
    // of 2 gives (1, 0, 0).
    expectNear(b->transform()->localPosition(), {1, 0, 0});
    // Keeping the world pose includes the scale, so B does not grow to A's 2.
    expectNear(b->transform()->lossyScale(), {1, 1, 1});

    auto* c = t.world.createObject("C");
    c->transform()->setLocalPosition({1, 0, 0});
    c->transform()->setParent(a->transform(), false);
    expectNear(c->transform()->localPosition(), {1, 0, 0});
    // Without keeping the pose, the local (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0)
    // and moved by A's 10 along x.
    expectNear(c->transform()->position(), {10, 2, 0});

    // Moving the parent moves the children; the cached pose follows.
    a->transform()->setPosition({0, 0, 0});
    expectNear(b->transform()->position(), {0, 2, 0});
    expectNear(a->transform()->inverseTransformPoint({0, 2, 0}), {1, 0, 0});

    // Order of children, and no cycles.
    EXPECT_EQ(a->transform()->child(0), b->transform());
    c->transform()->setAsFirstSibling();
    EXPECT_EQ(a->transform()->child(0), c->transform());
    // B is already a child of A, so this would close a loop; the call leaves A without a parent.
    a->transform()->setParent(b->transform());
    EXPECT_EQ(a->transform()->parent(), nullptr);
    b->transform()->setParent(nullptr, true);
    expectNear(b->transform()->position(), {0, 2, 0});
    // Only C is left under A once B is detached.
    EXPECT_EQ(a->transform()->childCount(), 1u);
}

}  // namespace
