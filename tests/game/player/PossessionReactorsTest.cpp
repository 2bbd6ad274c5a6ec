// The components that fit objects to possession and powers: the vision
// sign's fades, the passer's sprite, the collider on while carrying, the
// object held in its container; the parent change of what cannot be
// possessed, the body switched off in one room and the aviary's toy, the
// torch kept simulated.
#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Transform.h"
#include "game/core/VelmorComponent.h"
#include "game/player/PossessionReactors.h"
#include "tests/game/player/PossessionTestSupport.h"

namespace {

// Adds to the possession room an object for each reactor under test, so a test has little more to
// do than give the ghost a power, carry or drop the lantern and run frames. The inherited SetUp
// has already run one frame when a test body begins.
class ReactorsWorld : public possessiontest::PossessionWorld {
protected:
    std::string room() const override {
        std::string r = possessiontest::kRoom;
        // The last ']' in kRoom closes its top-level object list, so the new entries land after
        // "Stuff", and their text opens with a comma because that list is not empty. An array
        // added to kRoom after the object list would take the insertion instead.
        r.insert(r.rfind(']'), R"(,
  {"name": "sign", "position": [6, 3, 0],
   "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 0]}, {"type": "BoxCollider2D", "enabled": false},
                  {"type": "showSpriteVisionComponent", "objNameReq": "lant"}]},
  {"name": "word", "position": [6, -3, 0],
   "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 0]}, {"type": "BoxCollider2D", "enabled": false},
                  {"type": "showSpriteVisionComponent", "objNameReq": ""}]},
  {"name": "ferry", "active": false},
  {"name": "boatman", "position": [-6, 3, 0],
   "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "enabled": false},
                  {"type": "showSpritePasserComponent", "ferrymanSprite": "ferry"}]},
  {"name": "gate", "components": [{"type": "BoxCollider2D"}, {"type": "DisableColliderIfPossessing"}]},
  {"name": "chest-coin", "tag": "Posessible", "position": [-4, 2, 0],
   "components": [{"type": "VelmorComponent", "objectId": "coin", "prefabName": "coin", "ISPOS": false},
                  {"type": "PosessibleComponent"},
                  {"type": "ObjectInContainerComponent", "tempoLayer": "Background", "tempoOrderSprite": 3, "tempoOrderGlow": 4}],
   "children": [{"name": "ObjSprite", "components": [{"type": "SpriteRenderer", "sortingLayerName": "Character", "sortingOrder": 1}]},
                {"name": "Glow", "components": [{"type": "SpriteRenderer", "sortingLayerName": "Character", "sortingOrder": 2}]}]}
)");
        return r;
    }
    eng::SpriteRenderer* sprite(const char* path) { return t.find(path)->getComponent<eng::SpriteRenderer>(); }
    eng::Collider2D* collider(const char* path) { return t.find(path)->getComponent<eng::Collider2D>(); }
};

// The alpha moves by half a unit a second: one second of vision gives about 0.5, and after the
// drop one second takes it from 1 back to about 0.5. The collider follows the condition and not
// the alpha, so it is on at 0.5 while fading in and off at 0.5 while fading out.
TEST_F(ReactorsWorld, TheVisionSignFadesInWhileTheObjectIsCarriedAndOutWhenDropped) {
    carryLantern();
    t.runFor(1);
    EXPECT_EQ(sprite("sign")->color.a, 0) << "no vision: nothing shows";
    ghost->vision = true;
    t.runFor(1);
    EXPECT_NEAR(sprite("sign")->color.a, 0.5f, 0.03f);
    EXPECT_TRUE(collider("sign")->enabled());
    // 1 + 1.05 seconds goes just past the two that a full fade takes, and the alpha has to stop at
    // exactly 1 without overshooting.
    t.runFor(1.05f);
    EXPECT_EQ(sprite("sign")->color.a, 1) << "fully visible after two seconds";
    lantern->directUnpossess();
    t.runFor(1);
    EXPECT_NEAR(sprite("sign")->color.a, 0.5f, 0.03f) << "dropped: it fades out again";
    EXPECT_FALSE(collider("sign")->enabled());
}

TEST_F(ReactorsWorld, ASignThatRequiresNothingShowsToVisionAloneCarryingOrNot) {
    t.runFor(1);
    EXPECT_EQ(sprite("word")->color.a, 0) << "no vision: nothing shows";
    ghost->vision = true;
    t.runFor(2.05f);
    EXPECT_EQ(sprite("word")->color.a, 1) << "nothing carried, fully visible after two seconds";
    EXPECT_TRUE(collider("word")->enabled()) << "and it can be looked at";
    EXPECT_EQ(sprite("sign")->color.a, 0) << "the lantern's sign needs the lantern";
    carryLantern();
    // A sign that depended on the lantern would begin to fade here and be near 0.5 after the
    // second that follows, so an alpha still at 1 shows that no fade began.
    lantern->directUnpossess();
    t.runFor(1);
    EXPECT_EQ(sprite("word")->color.a, 1) << "a dropped object takes nothing away";
}

// The boatman's entry names no required object, so the power alone decides. Unlike the signs there
// is no fade: one frame after the power is given the ferry can be found and the collider is on.
TEST_F(ReactorsWorld, ThePassersSpriteShowsToAnyGhostWithThePowerWhenNothingIsRequired) {
    t.frames(2);
    EXPECT_FALSE(t.world.find("ferry") != nullptr) << "hidden without the power";
    ghost->passer = true;
    t.frames(1);
    ASSERT_NE(t.find("ferry"), nullptr);
    EXPECT_TRUE(collider("boatman")->enabled());
}

TEST_F(ReactorsWorld, TheGatesColliderIsOnWhileTheGhostCarries) {
    t.frames(1);
    EXPECT_FALSE(collider("gate")->enabled());
    lantern->RunPosses();
    t.frames(1);
    EXPECT_TRUE(collider("gate")->enabled()) << "from the first frame of the possession animation";
    runUntil([&] { return !lantern->animPossess && !lantern->finAnimPossess; });
    // This release is animated, and the gate has to stay on until both release flags are down;
    // directUnpossess would skip the stretch the test wants to see.
    lantern->RemovePossessor();
    t.frames(1);
    EXPECT_TRUE(collider("gate")->enabled()) << "until the release ends";
    runUntil([&] { return !lantern->animUnPossess && !lantern->finAnimUnPossess; });
    t.frames(1);
    EXPECT_FALSE(collider("gate")->enabled());
}

// While ISPOS is false the reactor puts its own values over the authored ones: the sprite goes
// from Character 1 to Background 3 and the glow from order 2 to 4. It has to remember the first
// values, since 1 and 2 must come back, and it removes itself once they have.
TEST_F(ReactorsWorld, AnObjectInItsContainerGetsItsSortingBackOnceItCanBePossessed) {
    t.frames(1);
    EXPECT_EQ(sprite("chest-coin/ObjSprite")->sortingLayerName(), "Background");
    EXPECT_EQ(sprite("chest-coin/ObjSprite")->sortingOrder, 3);
    EXPECT_EQ(sprite("chest-coin/Glow")->sortingOrder, 4);
    EXPECT_TRUE(t.find("chest-coin")->getComponent<PosessibleComponent>()->disablePutGlowInFront);
    t.find("chest-coin")->getComponent<VelmorComponent>()->ISPOS = true;
    t.frames(1);
    EXPECT_EQ(sprite("chest-coin/ObjSprite")->sortingLayerName(), "Character");
    EXPECT_EQ(sprite("chest-coin/ObjSprite")->sortingOrder, 1);
    EXPECT_EQ(sprite("chest-coin/Glow")->sortingOrder, 2);
    EXPECT_FALSE(t.find("chest-coin")->getComponent<PosessibleComponent>()->disablePutGlowInFront);
    EXPECT_EQ(t.find("chest-coin")->getComponent<ObjectInContainerComponent>(), nullptr);
}

// --- rooms entered by name, for the reactors that look at the room or wait

class RoomReactorsTest : public ::testing::Test {
protected:
    // Makes `objects` the scene named `room`; they start on the next frame.
    void enter(const std::string& room, const std::string& objects) {
        nlohmann::json doc;
        std::string err;
        ASSERT_TRUE(eng::parseSceneJson("{\"objects\": [" + objects + "]}", room + ".scene", doc, err, false)) << err;
        // The change is carried out by the frame run below, so the callback holds its own copies
        // of the document and the name instead of references to this function's variables.
        t.world.requestSceneChange(eng::SceneInfo{0, room, ""}, [doc, room](eng::World& w, const eng::SceneInfo&) {
            EXPECT_EQ(eng::buildScene(w, doc, room + ".scene"), 0);
            return true;
        });
        t.frames(1);
    }
    std::string parentOf(const char* name) const {
        eng::Transform* p = t.find(name)->transform()->parent();
        return p ? p->gameObject()->name() : "";
    }
    eng::Rigidbody2D* body(const char* name) const { return t.find(name)->getComponent<eng::Rigidbody2D>(); }

    // The world has to come before physics, which is built on it; members are destroyed in reverse
    // order, so physics goes first.
    eng::test::TestWorld t;
    eng::PhysicsSystem physics{t.world};
};

// An object named `name` that can (`possessible`) or cannot be possessed,
// with a ChangeObjectParentIfNotPossessible towards `parent`.
std::string movable(const char* name, bool possessible, const char* parent) {
    return std::string(R"({"name": ")") + name + R"(", "components": [
        {"type": "VelmorComponent", "objectId": ")" + name + R"(", "ISPOS": )" + (possessible ? "true" : "false") + R"(},
        {"type": "ChangeObjectParentIfNotPossessible", "parent": ")" + parent + R"("}]})";
}

TEST_F(RoomReactorsTest, ASecondInWhatCannotBePossessedMovesUnderItsParent) {
    enter("01_01_hall", R"({"name": "Shelf"},)" + movable("vase", false, "Shelf") + "," + movable("cup", true, "Shelf") +
                            "," + movable("jug", false, "Nowhere") + "," + movable("ball", false, "Shelf"));
    t.runFor(0.5f);
    // The ball becomes possessable halfway through the wait, which shows that the flag is read
    // when the second ends and not when the object starts.
    t.find("ball")->getComponent<VelmorComponent>()->ISPOS = true;
    t.runFor(0.4f);
    EXPECT_EQ(parentOf("vase"), "") << "not before the second";
    // 0.5 + 0.4 puts the check above at 0.9 seconds and this step brings the time to 1.1, so the
    // move has to fall between the two.
    t.runFor(0.2f);
    EXPECT_EQ(parentOf("vase"), "Shelf");
    EXPECT_EQ(parentOf("cup"), "") << "a possessable object stays";
    EXPECT_EQ(parentOf("ball"), "") << "possessable by the time the second is over";
    EXPECT_EQ(parentOf("jug"), "") << "no such parent: it stays";
}

TEST_F(RoomReactorsTest, ABodyIsSwitchedOffOnlyInTheRoomNamedExactly) {
    struct Case {
        const char* room;
        const char* disableInRoom;
        bool simulated;
    };
    // "01_05" begins the room's name but is not the whole of it, so the body stays on: a prefix
    // match would fail the second case.
    for (const Case& c : {Case{"01_05_cage-escalier", "01_05_cage-escalier", false}, Case{"01_05_cage-escalier", "01_05", true},
                          Case{"01_01_hall", "01_05_cage-escalier", true}}) {
        SCOPED_TRACE(std::string(c.room) + " / " + c.disableInRoom);
        // The log outlives a case, so the message of the first one would otherwise still be found
        // in the two that expect none.
        t.log.clear();
        enter(c.room, std::string(R"({"name": "crate", "components": [{"type": "Rigidbody2D"},
            {"type": "PossesibleDisabler", "disableInRoom": ")") + c.disableInRoom + R"("}]})");
        t.frames(1);
        EXPECT_EQ(body("crate")->simulated(), c.simulated);
        EXPECT_EQ(t.log.contains("Disabling rigidbody.simulated in possesible: crate"), !c.simulated);
    }
}

TEST_F(RoomReactorsTest, TheAviarysToyRidesWithTheDoorItLiesOn) {
    const std::string objects = R"(
        {"name": "Stuff", "children": [
          {"name": "01_22_voliere_OBJETS.jouet-edward", "position": [3, 3, 0], "components": [{"type": "PossesibleDisabler"}]},
          {"name": "01_22_voliere_OBJETS.plume", "components": [{"type": "PossesibleDisabler"}]}]},
        {"name": "1_door", "position": [10, 0, 0]})";
    // Toy and feather carry the same component and hang under the same parent, so what sets them
    // apart is the object's name.
    enter("01_22_voliere", objects);
    t.frames(1);
    EXPECT_EQ(parentOf("01_22_voliere_OBJETS.jouet-edward"), "1_door") << "dropped among the loose objects: back on its door";
    EXPECT_EQ(parentOf("01_22_voliere_OBJETS.plume"), "Stuff") << "only the toy";
    t.frames(1);
    EXPECT_EQ(t.find("01_22_voliere_OBJETS.jouet-edward")->transform()->localPosition(), (eng::Vec3{1.42f, -5.77f, -4}));
    // The toy keeps its local offset while the door moves: 12 + 1.42 = 13.42 and 1 - 5.77 = -4.77.
    t.find("1_door")->transform()->setPosition({12, 1, 0});
    t.frames(1);
    const eng::Vec3 at = t.find("01_22_voliere_OBJETS.jouet-edward")->transform()->position();
    EXPECT_NEAR(at.x, 13.42f, 1e-4);
    EXPECT_NEAR(at.y, -4.77f, 1e-4);

    // The same objects in a room of another name: the toy's name alone must not move it.
    enter("01_21_jardin", objects);
    t.frames(2);
    EXPECT_EQ(parentOf("01_22_voliere_OBJETS.jouet-edward"), "Stuff") << "another room leaves it be";
}

TEST_F(RoomReactorsTest, ATorchsBodyIsKeptSimulated) {
    enter("01_01_hall", R"({"name": "torch", "components": [{"type": "Rigidbody2D", "simulated": false}, {"type": "forTorch"}]},
                           {"name": "brazier", "components": [{"type": "Rigidbody2D", "simulated": false}]})");
    t.frames(1);
    EXPECT_TRUE(body("torch")->simulated());
    EXPECT_FALSE(body("brazier")->simulated());
    // Switching the body off after the start shows that the component repeats its work on later
    // frames; the brazier, which lacks it, shows that a body does not come on by itself.
    body("torch")->setSimulated(false);
    t.frames(1);
    EXPECT_TRUE(body("torch")->simulated()) << "switched off by anyone, on again the next frame";
}

}  // namespace
