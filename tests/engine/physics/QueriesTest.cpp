// Ray casts, the pick at a point and the overlap queries.
#include <limits>

#include "tests/engine/physics/PhysicsFixture.h"

namespace eng::test {
namespace {

std::vector<std::string> names(const std::vector<Collider2D*>& v) {
    std::vector<std::string> out;
    for (Collider2D* c : v) out.push_back(c->gameObject()->name());
    return out;
}

// What the cursor picks with its zero-length ray: overlapping colliders come
// nearest the camera first, and at one depth the newest first.
TEST_F(PhysicsTest, PointPickOrdersOverlapsByDepthThenNewestFirst) {
    box(object("room", {0, 0, 0}), {20, 20});
    box(object("table", {0, 0, 0}), {4, 2});
    box(object("lamp", {0, 0, 0}), {1, 1}, true);
    box(object("button", {0, 0, -5}), {1, 1});  // interface, nearer the camera
    object("ignored", {0, 0, -9})->setLayer(2);
    box(tw.find("ignored"), {1, 1});

    RaycastHit2D hit = Physics2D::raycast({0, 0}, {0, 0}, 1.5f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject()->name(), "button");
    EXPECT_EQ(hit.distance, 0);
    EXPECT_EQ(names(Physics2D::overlapPointAll({0, 0})), (std::vector<std::string>{"button", "lamp", "table", "room"}));
    EXPECT_EQ(names(Physics2D::overlapPointAll({0, 0}, kAllLayers)).front(), "ignored");

    tw.find("button")->transform()->setPosition({0, 0, 1});
    EXPECT_EQ(Physics2D::raycast({0, 0}, {0, 0}).collider->gameObject()->name(), "lamp");
    physics.setQueriesHitTriggers(false);
    EXPECT_EQ(Physics2D::raycast({0, 0}, {0, 0}).collider->gameObject()->name(), "table");
    EXPECT_EQ(Physics2D::overlapPoint({3, 0}, 1u << 0)->gameObject()->name(), "room");
    EXPECT_EQ(Physics2D::overlapPoint({30, 0}), nullptr);
}

TEST_F(PhysicsTest, RaysReportHitsInOrderWithinTheirReach) {
    box(object("near", {2, 0, 0}), {1, 1});
    box(object("far", {6, 0, 0}), {1, 1});
    object("other", {4, 0, 0})->setLayer(8);
    box(tw.find("other"), {1, 1});

    RaycastHit2D hit = Physics2D::raycast({0, 0}, {2, 0});  // direction need not be unit
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject()->name(), "near");
    EXPECT_NEAR(hit.point.x, 1.5f, 1e-4);
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4);
    EXPECT_NEAR(hit.normal.x, -1, 1e-4);

    auto all = Physics2D::raycastAll({0, 0}, {1, 0}, 10);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].collider->gameObject()->name(), "other");
    EXPECT_NEAR(all[2].fraction, 0.55f, 1e-4);
    EXPECT_EQ(Physics2D::raycastAll({0, 0}, {1, 0}, 10, ~(1u << 8)).size(), 2u);
    EXPECT_FALSE(Physics2D::raycast({0, 0}, {1, 0}, 1.4f));
    EXPECT_FALSE(Physics2D::raycast({0, 0}, {-1, 0}));
    // A position gone wrong finds nothing rather than upsetting the solver.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Physics2D::raycast({nan, 0}, {1, 0}));
    EXPECT_FALSE(Physics2D::raycast({0, 0}, {nan, 1}));
    EXPECT_EQ(Physics2D::overlapCircle({0, nan}, 1), nullptr);
    EXPECT_TRUE(Physics2D::overlapBoxAll({2, 0}, {1, 1}, nan).empty());

    // From inside a collider the ray meets it at once.
    RaycastHit2D inside = Physics2D::raycast({2, 0}, {1, 0}, 10);
    EXPECT_EQ(inside.collider->gameObject()->name(), "near");
    EXPECT_EQ(inside.distance, 0);
    EXPECT_NEAR(inside.normal.x, -1, 1e-6);
}

TEST_F(PhysicsTest, OverlapCircleAndBoxFindWhatTheyTouch) {
    box(object("square", {0, 0, 0}), {1, 1});
    auto* ball = object("ball", {3, 0, 0})->addComponent<CircleCollider2D>();
    ball->setRadius(0.5f);

    EXPECT_EQ(names(Physics2D::overlapCircleAll({1.5f, 0}, 1.05f)), (std::vector<std::string>{"ball", "square"}));
    EXPECT_EQ(names(Physics2D::overlapCircleAll({1.5f, 0}, 0.95f)), std::vector<std::string>{});
    // The corner of the square is 0.707 from its centre.
    EXPECT_EQ(Physics2D::overlapCircle({1.2f, 1.2f}, 0.95f), nullptr);
    EXPECT_NE(Physics2D::overlapCircle({1.2f, 1.2f}, 1.0f), nullptr);
    EXPECT_EQ(names(Physics2D::overlapBoxAll({1.5f, 0}, {2.2f, 0.2f}, 0)), (std::vector<std::string>{"ball", "square"}));
    EXPECT_TRUE(Physics2D::overlapBoxAll({1.5f, 0}, {1.8f, 0.2f}, 0).empty());
    // Turned upright, the long thin box misses both.
    EXPECT_TRUE(Physics2D::overlapBoxAll({1.5f, 0}, {2.2f, 0.2f}, 90).empty());
}

TEST_F(PhysicsTest, ConcavePolygonsAndEdges) {
    // An L: the notch at the top right is outside.
    auto* l = object("L", {0, 0, 0})->addComponent<PolygonCollider2D>();
    l->setPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    EXPECT_TRUE(l->overlapPoint({0.5f, 1.5f}));
    EXPECT_TRUE(l->overlapPoint({1.5f, 0.5f}));
    EXPECT_FALSE(l->overlapPoint({1.5f, 1.5f}));
    EXPECT_EQ(l->bounds(), (Rect{0, 0, 2, 2}));
    // Its inner edges do not stop a ray: the first hit is on the outline.
    RaycastHit2D hit = Physics2D::raycast({-1, 0.5f}, {1, 0});
    EXPECT_NEAR(hit.point.x, 0, 1e-4);

    auto* edge = object("edge", {5, 0, 0})->addComponent<EdgeCollider2D>();
    edge->setPoints({{0, -1}, {0, 1}, {1, 1}});
    EXPECT_FALSE(edge->overlapPoint({5, 0}));
    EXPECT_NEAR(Physics2D::raycast({3, 0}, {1, 0}).point.x, 5, 1e-4);
    EXPECT_NEAR(Physics2D::raycast({7, 0}, {-1, 0}).point.x, 5, 1e-4) << "edges collide on both sides";
    EXPECT_TRUE(edge->overlapsCircle({5.5f, 1}, 0.1f));
}

TEST_F(PhysicsTest, DegenerateShapesTakeNoPart) {
    box(object("flat", {0, 0, 0}), {1, 0});
    object("tiny", {0, 0, 0})->addComponent<CircleCollider2D>()->setRadius(0);
    auto* line = object("line", {0, 0, 0})->addComponent<PolygonCollider2D>();
    line->setPoints({{0, 0}, {1, 0}, {2, 0}});
    GameObject* shrunk = object("shrunk", {0, 0, 0});
    box(shrunk, {1, 1});
    shrunk->transform()->setLocalScale({0, 0, 0});  // the ghost scaled to nothing
    EXPECT_TRUE(Physics2D::overlapCircleAll({0, 0}, 0.1f).empty());
    step();
}

}  // namespace
}  // namespace eng::test
