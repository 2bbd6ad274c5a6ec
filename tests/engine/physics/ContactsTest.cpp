// Contact callbacks: order over the steps, both sides, the two kinds of
// moving body, and colliders that go away while touching.
#include "tests/engine/physics/PhysicsFixture.h"

namespace eng::test {
namespace {

using Lines = std::vector<std::string>;

// A static trigger zone at the origin and a mover that starts left of it.
class TriggerTest : public PhysicsTest, public ::testing::WithParamInterface<RigidbodyType2D> {
protected:
    void SetUp() override {
        zone = object("zone", {0, 0, 0});
        box(zone, {1, 1}, true);
        listen(zone);
        mover = object("mover", {-3, 0, 0});
        box(mover, {0.5f, 0.5f});
        rb = body(mover, GetParam(), 0);
        listen(mover);
    }
    GameObject* zone = nullptr;
    GameObject* mover = nullptr;
    Rigidbody2D* rb = nullptr;
};

// A dynamic body is found by the solver, a kinematic one (the ghost) by our
// own pass: both must give the same story.
TEST_P(TriggerTest, EnterThenStayEveryStepThenExit) {
    EXPECT_TRUE(step().empty());
    mover->transform()->setPosition({0, 0, 0});
    EXPECT_EQ(step(), (Lines{"zone: TriggerEnter mover", "mover: TriggerEnter zone"}));
    EXPECT_EQ(step(), (Lines{"zone: TriggerStay mover", "mover: TriggerStay zone"}));
    EXPECT_EQ(step(), (Lines{"zone: TriggerStay mover", "mover: TriggerStay zone"}));
    mover->transform()->setPosition({3, 0, 0});
    EXPECT_EQ(step(), (Lines{"zone: TriggerExit mover", "mover: TriggerExit zone"}));
    EXPECT_TRUE(step().empty());
}

TEST_P(TriggerTest, DisabledColliderRaisesNothingMoreUntilEnabledAgain) {
    mover->transform()->setPosition({0, 0, 0});
    step();
    auto* c = mover->getComponent<BoxCollider2D>();
    c->setEnabled(false);
    EXPECT_TRUE(step().empty());  // no exit on either side
    EXPECT_TRUE(step().empty());
    c->setEnabled(true);
    EXPECT_EQ(step(), (Lines{"zone: TriggerEnter mover", "mover: TriggerEnter zone"}));
}

TEST_P(TriggerTest, DeactivatedObjectRaisesNoExit) {
    mover->transform()->setPosition({0, 0, 0});
    step();
    mover->setActive(false);
    EXPECT_TRUE(step().empty());
    mover->setActive(true);
    EXPECT_EQ(step(), (Lines{"zone: TriggerEnter mover", "mover: TriggerEnter zone"}));
}

INSTANTIATE_TEST_SUITE_P(Movers, TriggerTest,
                         ::testing::Values(RigidbodyType2D::Dynamic, RigidbodyType2D::Kinematic),
                         [](const auto& info) { return info.param == RigidbodyType2D::Dynamic ? "Dynamic" : "Kinematic"; });

TEST_F(PhysicsTest, KinematicTriggerOnTheGhostSensesStaticColliders) {
    GameObject* wall = object("wall", {0, 0, 0});
    box(wall, {1, 1});
    listen(wall);
    GameObject* ghost = object("ghost", {0, 0, 0});
    body(ghost, RigidbodyType2D::Kinematic);
    GameObject* sprite = object("sprite", {0, 0, 0});
    sprite->transform()->setParent(ghost->transform());
    box(sprite, {0.5f, 0.5f}, true);
    listen(sprite);
    // The trigger sits on a child of the body and moves with it.
    EXPECT_EQ(step(), (Lines{"wall: TriggerEnter sprite", "sprite: TriggerEnter wall"}));
    ghost->transform()->setPosition({5, 0, 0});
    EXPECT_EQ(step(), (Lines{"wall: TriggerExit sprite", "sprite: TriggerExit wall"}));
}

TEST_F(PhysicsTest, StaticCollidersAloneNeverTouch) {
    GameObject* a = object("a", {0, 0, 0});
    box(a, {1, 1}, true);
    listen(a);
    GameObject* b = object("b", {0, 0, 0});
    box(b, {1, 1});
    listen(b);
    EXPECT_TRUE(step().empty());
}

TEST_F(PhysicsTest, FallingBoxCollidesStaysAndLeaves) {
    GameObject* ground = object("ground", {0, 0, 0});
    box(ground, {10, 1});
    listen(ground);
    GameObject* crate = object("crate", {0, 1.2f, 0});
    box(crate, {1, 1});
    body(crate, RigidbodyType2D::Dynamic);

    struct Normals : Component {
        std::vector<Vec2> normals;
        void onCollisionEnter2D(const Collision2D& c) override {
            EXPECT_EQ(c.otherCollider->gameObject(), gameObject());
            EXPECT_EQ(c.gameObject()->name(), "ground");
            EXPECT_EQ(c.rigidbody, nullptr);  // the ground is static
            ASSERT_NE(c.otherRigidbody, nullptr);
            for (auto& p : c.contacts()) normals.push_back(p.normal);
        }
    };
    auto* normals = crate->addComponent<Normals>();
    listen(crate);

    int enterStep = -1;
    for (int i = 0; i < 60 && enterStep < 0; ++i) {
        Lines heard = step();
        if (!heard.empty()) {
            EXPECT_EQ(heard, (Lines{"ground: CollisionEnter crate", "crate: CollisionEnter ground"}));
            enterStep = i;
        }
    }
    ASSERT_GE(enterStep, 0);
    ASSERT_FALSE(normals->normals.empty());
    for (Vec2 n : normals->normals) EXPECT_NEAR(n.y, 1, 1e-4) << "the crate is pushed up";
    EXPECT_NEAR(crate->transform()->position().y, 1.0f, 0.05f) << "written back, resting on the ground";
    EXPECT_EQ(step(), (Lines{"ground: CollisionStay crate", "crate: CollisionStay ground"}));
    crate->transform()->setPosition({0, 5, 0});
    EXPECT_EQ(step(), (Lines{"ground: CollisionExit crate", "crate: CollisionExit ground"}));
}

// Exits come before enters, and enters before stays, within one step.
TEST_F(PhysicsTest, OneStepRaisesExitsThenEntersThenStays) {
    for (const char* n : {"left", "right", "still"}) {
        GameObject* z = object(n, {std::string(n) == "left" ? -2.0f : std::string(n) == "right" ? 2.0f : 10.0f, 0, 0});
        box(z, {1, 1}, true);
    }
    GameObject* mover = object("mover", {-2, 0, 0});
    box(mover, {0.5f, 0.5f});
    body(mover, RigidbodyType2D::Kinematic);
    GameObject* sitter = object("sitter", {10, 0, 0});
    box(sitter, {0.5f, 0.5f});
    body(sitter, RigidbodyType2D::Kinematic);
    listen(mover);
    listen(sitter);
    step();
    mover->transform()->setPosition({2, 0, 0});
    EXPECT_EQ(step(), (Lines{"mover: TriggerExit left", "mover: TriggerEnter right", "sitter: TriggerStay still"}));
}

TEST_F(PhysicsTest, DestroyedObjectRaisesNoLaterCallback) {
    GameObject* zone = object("zone", {0, 0, 0});
    box(zone, {1, 1}, true);
    listen(zone);
    GameObject* mover = object("mover", {0, 0, 0});
    box(mover, {0.5f, 0.5f});
    body(mover, RigidbodyType2D::Dynamic, 0);
    listen(mover);
    step();
    // Destroy waits for the frame's end; the frame's later steps already
    // treat the object as gone.
    tw.world.destroy(mover);
    journal.clear();
    tw.world.frame(0.06f);  // three fixed steps
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(step().empty());
}

TEST_F(PhysicsTest, CollidersSwitchedOffDuringCallbacksHearNoMore) {
    GameObject* zone = object("zone", {0, 0, 0});
    box(zone, {1, 1}, true);
    GameObject* mover = object("mover", {5, 0, 0});
    auto* moverCollider = box(mover, {0.5f, 0.5f});
    body(mover, RigidbodyType2D::Kinematic);
    // The zone's first component turns the mover's collider off on enter:
    // the zone's second component and the mover hear nothing of it.
    struct Closer : Component {
        Collider2D* victim = nullptr;
        void onTriggerEnter2D(Collider2D*) override { victim->setEnabled(false); }
    };
    zone->addComponent<Closer>()->victim = moverCollider;
    listen(zone);
    listen(mover);
    step();
    mover->transform()->setPosition({0, 0, 0});
    EXPECT_TRUE(step().empty());
    EXPECT_TRUE(step().empty());
}

TEST_F(PhysicsTest, BodyThatStopsSimulatingLeavesItsContacts) {
    GameObject* zone = object("zone", {0, 0, 0});
    box(zone, {1, 1}, true);
    listen(zone);
    GameObject* mover = object("mover", {0, 0, 0});
    box(mover, {0.5f, 0.5f});
    Rigidbody2D* rb = body(mover, RigidbodyType2D::Dynamic, 0);
    step();
    rb->setSimulated(false);
    EXPECT_EQ(step(), (Lines{"zone: TriggerExit mover"}));
    rb->setSimulated(true);
    EXPECT_EQ(step(), (Lines{"zone: TriggerEnter mover"}));
}

// Switching a body between dynamic and kinematic (as possession does) keeps
// a touching pair in its stay.
TEST_F(PhysicsTest, ChangingBodyTypeKeepsTheContact) {
    GameObject* zone = object("zone", {0, 0, 0});
    box(zone, {1, 1}, true);
    listen(zone);
    GameObject* mover = object("mover", {0, 0, 0});
    box(mover, {0.5f, 0.5f});
    Rigidbody2D* rb = body(mover, RigidbodyType2D::Dynamic, 0);
    step();
    rb->setKinematic(true);
    EXPECT_EQ(step(), (Lines{"zone: TriggerStay mover"}));
    rb->setKinematic(false);
    EXPECT_EQ(step(), (Lines{"zone: TriggerStay mover"}));
}

TEST_F(PhysicsTest, TriggerFlagChangeEndsTheCollisionAndStartsATrigger) {
    GameObject* ground = object("ground", {0, 0, 0});
    BoxCollider2D* g = box(ground, {4, 1});
    listen(ground);
    GameObject* crate = object("crate", {0, 0.9f, 0});
    box(crate, {1, 1});
    body(crate, RigidbodyType2D::Dynamic, 0);
    EXPECT_EQ(step(), (Lines{"ground: CollisionEnter crate"}));
    g->setTrigger(true);
    EXPECT_EQ(step(), (Lines{"ground: CollisionExit crate", "ground: TriggerEnter crate"}));
}

// Who listens is remembered between steps: components that come and go on
// an object already touching must be heard, and never called once freed.
TEST_F(PhysicsTest, ListenersThatComeAndGoAreHeardFromTheNextStep) {
    GameObject* zone = object("zone", {0, 0, 0});
    box(zone, {1, 1}, true);
    GameObject* mover = object("mover", {0, 0, 0});
    box(mover, {0.5f, 0.5f});
    body(mover, RigidbodyType2D::Dynamic, 0);
    EXPECT_TRUE(step().empty());
    ContactJournal* first = listen(zone);
    EXPECT_EQ(step(), (Lines{"zone: TriggerStay mover"}));
    first->setEnabled(false);
    EXPECT_TRUE(step().empty());
    tw.world.destroy(first);
    listen(mover);
    EXPECT_EQ(step(), (Lines{"mover: TriggerStay zone"}));
    // One listener freed and one added in its place, across a frame's end.
    tw.world.destroy(mover->getComponent<ContactJournal>());
    step();
    listen(mover);
    EXPECT_EQ(step(), (Lines{"mover: TriggerStay zone"}));
    // And between two steps of one frame.
    listen(zone);
    journal.clear();
    physics.fixedStep(0.02f);
    EXPECT_EQ(journal, (Lines{"zone: TriggerStay mover", "mover: TriggerStay zone"}));
}

// Resting bodies sleep; a trigger moved onto one, or away from it, is still seen.
TEST_F(PhysicsTest, TriggerMovedOntoASleepingBodyIsSeen) {
    GameObject* ground = object("ground", {0, 0, 0});
    box(ground, {10, 1});
    GameObject* crate = object("crate", {0, 1, 0});
    box(crate, {1, 1});
    Rigidbody2D* rb = body(crate, RigidbodyType2D::Dynamic);
    GameObject* zone = object("zone", {5, 5, 0});
    box(zone, {2, 2}, true);
    listen(zone);
    tw.frames(100);
    ASSERT_FALSE(rb->isAwake());
    zone->transform()->setPosition({0, 1, 0});
    EXPECT_EQ(step(), (Lines{"zone: TriggerEnter crate"}));
    zone->transform()->setPosition({5, 5, 0});
    EXPECT_EQ(step(), (Lines{"zone: TriggerExit crate"}));
}

TEST_F(PhysicsTest, IgnoredLayersNeitherCollideNorTrigger) {
    physics.configure(nlohmann::json::parse(R"({"layers": {"8": "Obstacle", "9": "Ghost"},
                                                "ignore": [["Obstacle", "Ghost"]]})"));
    EXPECT_EQ(tw.world.layerFromName("Obstacle"), 8);
    EXPECT_TRUE(Physics2D::getIgnoreLayerCollision(9, 8));
    EXPECT_EQ(Physics2D::getLayerCollisionMask(8) & (1u << 9), 0u);

    GameObject* wall = object("wall", {0, 0, 0});
    wall->setLayer(8);
    box(wall, {1, 1}, true);
    listen(wall);
    GameObject* ghost = object("ghost", {0, 0, 0});
    ghost->setLayer(9);
    box(ghost, {0.5f, 0.5f});
    body(ghost, RigidbodyType2D::Dynamic, 0);
    EXPECT_TRUE(step().empty());
    // A layer change at run time is seen at the next step.
    ghost->setLayer(0);
    EXPECT_EQ(step(), (Lines{"wall: TriggerEnter ghost"}));
    ghost->setLayer(9);
    EXPECT_EQ(step(), (Lines{"wall: TriggerExit ghost"}));
    Physics2D::ignoreLayerCollision(8, 9, false);
    EXPECT_EQ(step(), (Lines{"wall: TriggerEnter ghost"}));
}

TEST_F(PhysicsTest, BadSettingsAreLoggedAndSkipped) {
    physics.configure(nlohmann::json::parse(R"({"layers": {"40": "Far", "x": "Bad", "10": "Ok"},
                                                "ignore": [["Nowhere", "Default"], [1]],
                                                "gravity": "down"})"));
    EXPECT_EQ(tw.world.layerFromName("Ok"), 10);
    EXPECT_EQ(tw.world.layerFromName("Far"), -1);
    EXPECT_TRUE(tw.log.contains("bad layer entry \"40\""));
    EXPECT_TRUE(tw.log.contains("unknown layer pair [\"Nowhere\",\"Default\"]"));
    EXPECT_TRUE(tw.log.contains("\"gravity\" must be [x, y]"));
    EXPECT_FLOAT_EQ(Physics2D::gravity().y, -9.81f);
}

}  // namespace
}  // namespace eng::test
