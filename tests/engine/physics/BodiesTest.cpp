// Bodies and colliders against their transforms: falling, teleports,
// kinematic moves, static colliders that follow, bodies that come and go.
#include <cmath>

#include "engine/scene/Registry.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace eng::test {
namespace {

TEST_F(PhysicsTest, DynamicBodyFallsAndItsTransformFollows) {
    GameObject* crate = object("crate", {1, 10, -3});
    box(crate, {1, 1});
    Rigidbody2D* rb = body(crate, RigidbodyType2D::Dynamic);
    // Each frame runs one fixed step of 0.02 s, so this is 0.2 s of falling.
    tw.frames(10);
    // Semi-implicit steps: after n steps the fall is g dt^2 n (n + 1) / 2.
    const float fall = 9.81f * 0.02f * 0.02f * 10 * 11 / 2;
    // The fall is 9.81 * 0.0004 * 55, about 0.216, which leaves the crate near y = 9.784.
    Vec3 p = crate->transform()->position();
    EXPECT_NEAR(p.y, 10 - fall, 1e-3);
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.z, -3) << "depth is the scene's, not the solver's";
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.2f, 1e-3);

    // Gravity and the speed gained in the fall are cleared, so the next frames show rotation
    // alone.
    rb->setGravityScale(0);
    rb->setVelocity({0, 0});
    rb->setAngularVelocity(90);
    // 50 steps are one second, so 90 degrees per second gives a quarter turn.
    tw.frames(50);
    EXPECT_NEAR(crate->transform()->eulerAngles().z, 90, 0.5);
    EXPECT_NEAR(rb->rotation(), 90, 0.5);
    rb->setFixedAngle(true);
    rb->setAngularVelocity(90);
    // Without the fixed angle these 10 steps would add another 18 degrees.
    tw.frames(10);
    EXPECT_NEAR(rb->rotation(), 90, 0.5) << "a fixed angle does not turn";
}

TEST_F(PhysicsTest, WritingTheTransformTeleportsTheBody) {
    GameObject* crate = object("crate", {0, 0, 0});
    box(crate, {1, 1});
    Rigidbody2D* rb = body(crate, RigidbodyType2D::Dynamic, 0);
    rb->setVelocity({1, 0});
    tw.frames(5);
    crate->transform()->setPosition({-4, 2, 0});
    // No frame has run since the write: the body and the queries must see the new place at once,
    // not at the next step.
    EXPECT_NEAR(rb->position().x, -4, 1e-5);
    EXPECT_EQ(Physics2D::overlapPoint({-4, 2}), crate->getComponent<BoxCollider2D>());
    tw.frames(1);
    // One step at speed 1 adds 0.02, giving -3.98. A teleport that reset the velocity would leave
    // it at -4.
    EXPECT_NEAR(crate->transform()->position().x, -4 + 0.02f, 1e-4) << "the velocity is kept";
}

TEST_F(PhysicsTest, KinematicBodyMovedByItsTransformPushesDynamicOnes) {
    GameObject* pusher = object("pusher", {-3, 0, 0});
    box(pusher, {1, 1});
    Rigidbody2D* rb = body(pusher, RigidbodyType2D::Kinematic);
    GameObject* crate = object("crate", {0, 0, 0});
    box(crate, {1, 1});
    body(crate, RigidbodyType2D::Dynamic, 0);
    // The pusher travels 60 * 0.05 = 3 units, from -3 to 0. The unit boxes meet when it reaches
    // -1, after about 40 frames, and the last 20 do the pushing.
    for (int i = 0; i < 60; ++i) {
        pusher->transform()->translate({0.05f, 0, 0});
        tw.frames(1);
        EXPECT_NEAR(rb->position().x, -3 + 0.05f * float(i + 1), 1e-4) << "it goes exactly where it is put";
    }
    EXPECT_FLOAT_EQ(pusher->transform()->position().y, 0) << "no gravity on a kinematic body";
    // Resting side by side, the centres are 1 apart; 0.8 leaves room for some overlap while
    // pushing. An unpushed crate would be at distance 0.
    EXPECT_GT(crate->transform()->position().x, pusher->transform()->position().x + 0.8f)
        << "the crate was pushed ahead";

    // A kinematic body given a velocity moves by itself.
    pusher->transform()->setPosition({0, 5, 0});
    // The pusher was first lifted to y = 5, clear of the crate. Ten steps at -1 take it down 0.2,
    // to 4.8.
    rb->setVelocity({0, -1});
    tw.frames(10);
    EXPECT_NEAR(pusher->transform()->position().y, 4.8f, 1e-4);
}

TEST_F(PhysicsTest, StaticCollidersFollowTheirTransformAndScale) {
    GameObject* parent = object("parent", {0, 0, 0});
    GameObject* wall = object("wall", {2, 0, 0});
    wall->transform()->setParent(parent->transform());
    BoxCollider2D* c = box(wall, {1, 1});
    c->setOffset({0, 1});
    // The offset puts the centre at (2, 1), so the unit box has its lower left corner at (1.5,
    // 0.5).
    EXPECT_EQ(c->bounds(), (Rect{1.5f, 0.5f, 1, 1}));
    EXPECT_EQ(c->attachedRigidbody(), nullptr);

    // Moving just the parent must carry the child's collider along. No frame runs in this test, so
    // each query and bounds call has to see the latest transform.
    parent->transform()->setPosition({10, 0, 0});
    EXPECT_EQ(Physics2D::overlapPoint({12, 1}), c);
    EXPECT_EQ(Physics2D::overlapPoint({2, 1}), nullptr);
    wall->transform()->setLocalScale({2, 3, 1});
    Rect b = c->bounds();
    EXPECT_NEAR(b.width, 2, 1e-5);
    EXPECT_NEAR(b.height, 3, 1e-5);
    // The offset of 1 times the y scale of 3 puts the centre at y = 3.
    EXPECT_NEAR(b.center().y, 3, 1e-5) << "the offset is scaled too";
    // The quarter turn about the parent at (10, 0) takes the wall from (12, 0) to (10, 2) and its
    // scaled offset from (0, 3) to (-3, 0). The centre is then (7, 2), and the 2 by 3 box lies on
    // its side, 3 wide.
    parent->transform()->setEulerAngles({0, 0, 90});
    b = c->bounds();
    EXPECT_NEAR(b.width, 3, 1e-4);
    EXPECT_NEAR(b.center().x, 10 - 3, 1e-4);
    EXPECT_NEAR(b.center().y, 2, 1e-4);
}

TEST_F(PhysicsTest, CollidersMoveToTheBodyAboveAndBackWhenItGoes) {
    GameObject* crate = object("crate", {0, 5, 0});
    GameObject* handle = object("handle", {1, 5, 0});
    // Parenting keeps the world position, so the handle stays at (1, 5) rather than moving to (1,
    // 10).
    handle->transform()->setParent(crate->transform());
    BoxCollider2D* c = box(handle, {0.5f, 0.5f});
    Rigidbody2D* rb = body(crate, RigidbodyType2D::Dynamic);
    // The collider was added first and sits on a child; adding a body higher up must still claim
    // it, without waiting for a frame.
    EXPECT_EQ(c->attachedRigidbody(), rb);
    tw.frames(10);
    const float y = handle->transform()->position().y;
    EXPECT_LT(y, 5);
    EXPECT_EQ(Physics2D::overlapPoint({1, y}), c);

    // Without its body the collider stays where it is, as a static one.
    tw.world.destroy(rb);
    // The body goes at the end of this frame, so the resting height is read after it.
    tw.frames(1);
    EXPECT_EQ(c->attachedRigidbody(), nullptr);
    const float left = handle->transform()->position().y;
    tw.frames(10);
    EXPECT_FLOAT_EQ(handle->transform()->position().y, left);
    EXPECT_EQ(Physics2D::overlapPoint({1, left}), c);
}

TEST_F(PhysicsTest, NotSimulatedBodiesAreNotFound) {
    GameObject* crate = object("crate", {0, 0, 0});
    BoxCollider2D* c = box(crate, {1, 1});
    Rigidbody2D* rb = body(crate, RigidbodyType2D::Dynamic);
    rb->setSimulated(false);
    tw.frames(5);
    EXPECT_FLOAT_EQ(crate->transform()->position().y, 0) << "not falling";
    EXPECT_EQ(Physics2D::overlapPoint({0, 0}), nullptr);
    // While its body is not simulated, a collider has no shape in the world and reports an empty
    // rectangle.
    EXPECT_EQ(c->bounds(), Rect{});
    rb->setSimulated(true);
    // Switching simulation back on restores the collider at once, with no step in between.
    EXPECT_EQ(Physics2D::overlapPoint({0, 0}), c);
}

TEST_F(PhysicsTest, MassIsWhatContentSaysWhateverTheSize) {
    // Two bodies of the same mass and different sizes meet head on and stop.
    auto make = [&](const char* n, float x, float size, float vx) {
        GameObject* go = object(n, {x, 0, 0});
        box(go, {size, size});
        Rigidbody2D* rb = body(go, RigidbodyType2D::Dynamic, 0);
        // The mass is set explicitly, after the box is added, and must hold whatever the area: 4
        // for the big box and 0.25 for the small one.
        rb->setMass(2);
        rb->setVelocity({vx, 0});
        // Keeps the hit from turning linear motion into spin.
        rb->setFixedAngle(true);
        return rb;
    };
    Rigidbody2D* big = make("big", -3, 2, 1);
    Rigidbody2D* small = make("small", 3, 0.5f, -1);
    // The facing sides are 4.75 apart and close at 2 units per second, so they meet after about
    // 2.4 s; 150 steps give 3 s.
    tw.frames(150);
    EXPECT_NEAR(big->velocity().x + small->velocity().x, 0, 1e-3) << "equal masses: the momenta cancel";
    // If mass followed area, the big box would push on at about 0.88 instead of stopping.
    EXPECT_NEAR(big->velocity().x, 0, 0.05);
}

TEST_F(PhysicsTest, ScenesSetBodiesAndCollidersByTheirFields) {
    ASSERT_EQ(tw.load(R"({"objects": [
        {"name": "crate", "position": [0, 3, 0], "components": [
            {"type": "Rigidbody2D", "bodyType": 1, "mass": 3, "velocity": [2, 0], "gravityScale": 0.5},
            {"type": "BoxCollider2D", "size": [2, 1], "offset": [0, 0.5], "isTrigger": true}]},
        {"name": "pond", "components": [
            {"type": "CircleCollider2D", "radius": 2, "enabled": false},
            {"type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [0, 1]]}]}]})"),
              0);
    auto* rb = tw.find("crate")->getComponent<Rigidbody2D>();
    // The scene's bodyType of 1 reads back as kinematic.
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FLOAT_EQ(rb->mass(), 3);
    EXPECT_FLOAT_EQ(rb->gravityScale(), 0.5f);
    auto* c = tw.find("crate")->getComponent<BoxCollider2D>();
    EXPECT_TRUE(c->isTrigger());
    // Position (0, 3) plus offset (0, 0.5) centres the 2 by 1 box at (0, 3.5), so its corner is
    // (-1, 3).
    EXPECT_EQ(c->bounds(), (Rect{-1, 3, 2, 1}));
    tw.frames(10);
    // Speed 2 for 0.2 s moves it 0.4.
    EXPECT_NEAR(tw.find("crate")->transform()->position().x, 0.4f, 1e-4);
    // This point is inside the circle's radius of 2 but outside the triangle, so just the disabled
    // circle could be found here.
    EXPECT_EQ(Physics2D::overlapPoint({0, 1.5f}), nullptr) << "the disabled circle is not there";
    // Here x + y is below 1, so the point is inside the triangle, which is still enabled.
    EXPECT_NE(Physics2D::overlapPoint({0.2f, 0.2f}), nullptr);
}

// Uses no fixture, because PhysicsTest builds its physics system before a test can create objects.
// Here the collider must exist first.
TEST(PhysicsSystemTest, TakesTheCollidersAlreadyInItsWorld) {
    TestWorld tw;
    tw.world.createObject("wall")->addComponent<BoxCollider2D>();
    PhysicsSystem late(tw.world);
    // Queried without running a frame, so the system has to pick up existing colliders as it is
    // constructed.
    EXPECT_NE(Physics2D::overlapPoint({0, 0}), nullptr);
}

}  // namespace
}  // namespace eng::test
