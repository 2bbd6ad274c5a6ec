// Guarded passages, objects sent to another room by an area, the ghost sent
// along with what it possesses, and the tube that follows its enigma.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Transform.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/EnigmaWatch.h"
#include "game/enigmas/TeleportTriggers.h"
#include "game/enigmas/TowerPortalController.h"
#include "game/enigmas/TubeComponent.h"
#include "tests/game/enigmas/ReactorTestSupport.h"

namespace {

using reactortest::kRoom;
// The room that things are sent to. It differs from kRoom, where the tests play, so a changed
// level name in a record or in the singleton shows that something was really sent.
constexpr const char* kCellar = "02_12_cellier";

struct PassagesTest : reactortest::ReactorWorld {
    void SetUp() override {
        ReactorWorld::SetUp();
        startGame();
    }
    GameSingleton* gs() { return GameSingleton::Instance(); }
    // The ghost of the room, carrying what the test says, with a small
    // trigger on its sprite child as the ghost template has.
    reactortest::CarryingPossessor* possessGhost(bool withSensor = false) {
        // The ghost object must already be in the room, so tests call this from the set-up
        // callback of enter(), once the objects are loaded and before the components under test
        // look for a possessor.
        eng::GameObject* ghost = t.find("ghostie");
        auto* p = ghost->addComponent<reactortest::CarryingPossessor>();
        if (withSensor) {
            eng::GameObject* sprite = t.world.createObject("normal");
            sprite->transform()->setParent(ghost->transform(), false);
            sprite->setTag("PlayerSprite");
            sprite->setLayer(2);
            // Kinematic, so that gravity and contacts leave the sensor alone and it simply follows
            // its parent when moveGhost() places the ghost.
            sprite->addComponent<eng::Rigidbody2D>()->setKinematic(true);
            auto* c = sprite->addComponent<eng::CircleCollider2D>();
            c->setTrigger(true);
            c->setRadius(0.3f);
        }
        return p;
    }
    // A possessable object of the room with its glow child on layer 23.
    static std::string possessable(const std::string& name, eng::Vec3 at) {
        // One name serves as object name, objectId and prefabName, so a test can look up the
        // object with t.find() and its saved record with getObject() by the same string. The z of
        // the position matters too: a sent object keeps it.
        return R"({"name": ")" + name + R"(", "tag": "Posessible", "position": [)" + std::to_string(at.x) + ", " +
               std::to_string(at.y) + ", " + std::to_string(at.z) + R"(], "components": [
                   {"type": "VelmorComponent", "objectId": ")" + name + R"(", "prefabName": ")" + name + R"(", "ISPOS": true},
                   {"type": "PosessibleComponent"}],
                 "children": [{"name": "Glow", "layer": 23, "components": [
                   {"type": "Rigidbody2D", "bodyType": 1}, {"type": "CircleCollider2D", "isTrigger": true, "radius": 0.5}]}]})";
    }
    // Null when the object has no Glow child. The object itself must be in the room, since the
    // result of t.find() is used unchecked.
    eng::Collider2D* glowOf(const std::string& name) {
        eng::Transform* g = t.find(name)->transform()->find("Glow");
        return g ? g->gameObject()->getComponent<eng::Collider2D>() : nullptr;
    }
    // A root object of the room by name, active or not.
    eng::GameObject* root(const std::string& name) const {
        // Going through the root list reaches objects that the guard has switched off. Objects
        // being destroyed are skipped, so one on its way out can't be taken for a new one of the
        // same name.
        for (eng::GameObject* go : t.world.rootObjects())
            if (go->name() == name && !go->destroying()) return go;
        return nullptr;
    }
    void moveGhost(eng::Vec2 to, const std::string& carried) {
        // The ghost and its load are moved separately and keep different depths, -4 and 0. The
        // areas are 2D, so x and y alone decide whether something is inside.
        t.find("ghostie")->transform()->setPosition({to.x, to.y, -4});
        if (!carried.empty()) t.find(carried)->transform()->setPosition({to.x, to.y, 0});
    }
    int levelChanges() const {
        int n = 0;
        // Each comparison adds 0 or 1. The count depends on the exact text of the log line: if
        // that text changes, the tests that expect 0 still pass but no longer prove anything.
        for (const auto& l : t.log.lines) n += l.text == "LoadFromUpdate -----";
        return n;
    }
};

// --- the guarded passage

// A possessable object with its glow, which senses where it is carried.
std::string carriedWithGlow(const std::string& name) {
    // Unlike possessable(), this gives the object no VelmorComponent and puts its glow on layer 18
    // instead of 23.
    return R"({"name": ")" + name + R"(", "components": [{"type": "PosessibleComponent"}], "children": [{"name": "Glow",
        "layer": 18, "components": [{"type": "Rigidbody2D", "bodyType": 1}, {"type": "CircleCollider2D", "isTrigger": true}]}]})";
}

// One row of the guard test: the raw JSON for the component's Objects list, the load of the ghost,
// and whether the guard should count it as inside.
struct GuardCase {
    const char* objects;  // JSON list
    const char* carried;  // "" for nothing
    bool inside;
};

TEST_F(PassagesTest, TheGuardSwapsThePassagesOnlyForTheListedObjects) {
    const GuardCase cases[] = {
        {R"(["statue"])", "statue", true},
        {R"(["statue"])", "vase", false},
        {R"(["statue"])", "", false},
        // An empty name lets the empty-handed ghost through.
        {R"([""])", "", true},
        {R"([""])", "statue", false},
    };
    // The room is entered afresh for each row, so the guard starts again from its normal state and
    // every pointer has to be fetched anew.
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(std::string(c.objects) + " carrying \"" + c.carried + "\"");
        // Filled in by the callback while enter() runs, hence valid as soon as enter() has
        // returned.
        reactortest::CarryingPossessor* p = nullptr;
        enter(std::string(R"({"name": "open", "components": [{"type": "BoxCollider2D", "isTrigger": true}]},
                 {"name": "guarded"}, {"name": "border"}, {"name": "otherGuard"},
                 )" + carriedWithGlow("statue") + ", " + carriedWithGlow("vase") + R"(,
                 {"name": "guard", "position": [10, 0, 0], "components": [
                    {"type": "BoxCollider2D", "isTrigger": true, "size": [2, 2]},
                    {"type": "TowerPortalController", "PortalWhoLetObjectPass": ["open"],
                     "PortalWhoDoesntLetObjectPass": ["guarded"], "borderToDesactivate": ["border"],
                     "otherDetector": "otherGuard", "Objects": )") +
                  c.objects + "}]}",
              // Carrying, the ghost shrinks to nothing: only the glow of what
              // it carries comes into the area.
              [&] { p = possessGhost(!*c.carried); });
        ASSERT_EQ(loadErrors, 0);
        if (*c.carried) p->carry(get<PosessibleComponent>(c.carried));
        t.frames(8);  // past the start-up pause: the normal state
        // The guard is centred on (10, 0) and measures 2 by 2, so it covers x from 9 to 11 and y
        // from -1 to 1. Moving to (10, 0) is well inside, moving to (0, 0) well outside.
        auto* guard = get<TowerPortalController>("guard");
        ASSERT_TRUE(guard->isInit);
        EXPECT_FALSE(root("guarded")->activeSelf());
        EXPECT_FALSE(root("border")->activeSelf());
        EXPECT_TRUE(get<eng::Collider2D>("open")->enabled());

        // The ghost goes in, and what it carries with it.
        moveGhost({10, 0}, c.carried);
        t.frames(3);
        // For a listed load everything swaps together: the guarded passage and the border come on,
        // the collider of the open passage goes off and the other detector is switched off. For a
        // load that is not listed the normal state must stay untouched, which is why each line
        // compares with c.inside.
        EXPECT_EQ(guard->isIn, c.inside);
        EXPECT_EQ(root("guarded")->activeSelf(), c.inside);
        EXPECT_EQ(root("border")->activeSelf(), c.inside);
        EXPECT_EQ(get<eng::Collider2D>("open")->enabled(), !c.inside);
        EXPECT_EQ(root("otherGuard")->activeSelf(), !c.inside);

        // Out again with the same load: the normal state comes back.
        moveGhost({0, 0}, c.carried);
        t.frames(3);
        EXPECT_FALSE(guard->isIn);
        EXPECT_FALSE(root("guarded")->activeSelf());
        EXPECT_TRUE(get<eng::Collider2D>("open")->enabled());
        EXPECT_TRUE(root("otherGuard")->activeSelf());
    }
}

TEST_F(PassagesTest, TheGuardIgnoresEverythingDuringItsStartUpPause) {
    enter(R"({"name": "guarded"},
             {"name": "guard", "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [2, 2]},
                {"type": "TowerPortalController", "PortalWhoDoesntLetObjectPass": ["guarded"], "Objects": [""]}]})",
          [&] { possessGhost(true); });
    // Two frames fall within the pause, and the six that follow make the same eight frames the
    // test above waits. The ghost never moves, so the guard has to notice someone who came in
    // during the pause; relying on a fresh entry afterwards would miss it.
    t.frames(2);
    EXPECT_FALSE(get<TowerPortalController>("guard")->isInit);
    EXPECT_TRUE(root("guarded")->activeSelf()) << "nothing switched yet";
    t.frames(6);
    EXPECT_TRUE(get<TowerPortalController>("guard")->isIn) << "the ghost was inside all along";
}

// --- objects sent to another room

TEST_F(PassagesTest, SentObjectsLandOnADiagonalAndLaterVisitsTakeTheNextSlots) {
    // Kept in a variable because both visits need the same destination and spawn location;
    // otherwise the slots taken on the first visit would not line up with those counted on the
    // second.
    const std::string area = std::string(R"({"name": "chute", "components": [{"type": "BoxCollider2D", "isTrigger": true},
        {"type": "TeleportObjWhenHitTrigger", "nextLvl": ")") + kCellar + R"(", "spawnLocation": [3, 1, 0]}]})";
    enter(area + ", " + possessable("urn", {0, 5, 2}) + ", " + possessable("jar", {1, 5, 7}) +
          R"(, {"name": "dust", "layer": 23, "tag": "Dust", "components": [{"type": "CircleCollider2D", "isTrigger": true}]})");
    ASSERT_EQ(loadErrors, 0);
    t.frames(1);
    auto* chute = get<TeleportObjWhenHitTrigger>("chute");
    EXPECT_EQ(chute->NbObjectAlrearyTeleport, 0);

    // Only the glow of a free possessable object counts.
    chute->onTriggerEnter2D(get<eng::Collider2D>("dust"));
    EXPECT_EQ(chute->NbObjectAlrearyTeleport, 0);

    // No frame runs between these calls, so the urn still exists when its glow comes in a second
    // time. Taking a slot again would leave a gap and push the jar to (3.4, 1.4).
    chute->onTriggerEnter2D(glowOf("urn"));
    // The same glow leaving (or touching again) before the object has gone.
    chute->onTriggerExit2D(glowOf("urn"));
    chute->onTriggerEnter2D(glowOf("urn"));
    EXPECT_EQ(chute->NbObjectAlrearyTeleport, 1) << "sent once";
    chute->onTriggerEnter2D(glowOf("jar"));
    EXPECT_EQ(chute->NbObjectAlrearyTeleport, 2);
    // Sent objects leave the room by the end of the frame, while their records already name the
    // new one.
    t.frames(1);
    EXPECT_EQ(countNamed("urn"), 0);
    EXPECT_EQ(countNamed("jar"), 0);

    struct Landing {
        const char* name;
        float x, y, z;
    };
    for (const Landing& l : {Landing{"urn", 3, 1, 2}, Landing{"jar", 3.2f, 1.2f, 7}}) {
        SCOPED_TRACE(l.name);
        auto rec = game().getObject(l.name);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->currentLevel, kCellar);
        EXPECT_NEAR(rec->position.x, l.x, 1e-5);
        EXPECT_NEAR(rec->position.y, l.y, 1e-5);
        EXPECT_NEAR(rec->position.z, l.z, 1e-5) << "its own depth";
    }

    // The next visit counts the two slots taken and goes on after them.
    enter(area + ", " + possessable("bell", {0, 5, 0}));
    t.frames(1);
    // The earlier pointer belonged to the chute of the room just left. This chute has counted the
    // records in the destination during its first frame.
    chute = get<TeleportObjWhenHitTrigger>("chute");
    EXPECT_EQ(chute->NbObjectAlrearyTeleport, 2);
    chute->onTriggerEnter2D(glowOf("bell"));
    auto bell = game().getObject("bell");
    ASSERT_NE(bell, nullptr);
    EXPECT_NEAR(bell->position.x, 3.4f, 1e-5);
    EXPECT_NEAR(bell->position.y, 1.4f, 1e-5);
}

TEST_F(PassagesTest, SlotsAreCountedOnEitherAxisAndEndAtTheFirstFreeOne) {
    struct Rec {
        const char* name;
        float x, y;
    };
    // Slot 0 taken by x alone, slot 1 by y alone, slot 2 free, slot 3 taken:
    // the count stops at the first free slot.
    for (const Rec& r : {Rec{"a", 3.05f, 40}, Rec{"b", 40, 1.25f}, Rec{"c", 3.65f, 1.65f}}) {
        auto rec = std::make_shared<Velmor::BaseObjectData>();
        rec->objectId = r.name;
        rec->prefabName = r.name;
        // The records are placed straight into the destination room; nothing has to be sent there
        // first.
        rec->currentLevel = kCellar;
        rec->position = eng::Vec3{r.x, r.y, 0};
        game().UpdateObjects({rec});
    }
    enter(std::string(R"({"name": "chute", "components": [{"type": "TeleportObjWhenHitTrigger", "nextLvl": ")") + kCellar +
          R"(", "spawnLocation": [3, 1, 0]}]})");
    t.frames(1);
    EXPECT_EQ(get<TeleportObjWhenHitTrigger>("chute")->NbObjectAlrearyTeleport, 2);
}

// --- the ghost sent along

struct TeleportPlayerTest : PassagesTest {
    // The amulet that teleports, in a room with a vase; `fields` go into its
    // TeleportPlayerWhenPosses; `carried` is what the ghost carries.
    void enterWithAmulet(const std::string& fields, const std::string& carried, const std::string& extra = {}) {
        // An alias of the member, so the callback stores the possessor where the test body can
        // still reach it after this function returns.
        reactortest::CarryingPossessor*& p = possessor;
        // The text in `fields` goes right after the levelToTp value, so it has to start with a
        // comma. One case repeats levelToTp there and counts on the later value being used.
        enter(R"({"name": "amulet", "components": [{"type": "VelmorComponent", "objectId": "amulet", "prefabName": "amulet",
                   "ISPOS": true, "isKinematic": true}, {"type": "PosessibleComponent"},
                   {"type": "TeleportPlayerWhenPosses", "enigma": "02_08_tour_E07", "levelToTp": ")" +
                  std::string(kCellar) + "\"" + fields + R"(}]},
                 {"name": "vase", "components": [{"type": "PosessibleComponent"}]})" +
                  extra,
              [&] { p = possessGhost(); });
        ASSERT_EQ(loadErrors, 0);
        if (!carried.empty()) p->carry(get<PosessibleComponent>(carried));
    }
    TeleportPlayerWhenPosses* tp() { return get<TeleportPlayerWhenPosses>("amulet"); }
    reactortest::CarryingPossessor* possessor = nullptr;
};

TEST_F(TeleportPlayerTest, ItStaysIdleUnlessTheGhostCarriesItsObjectElsewhere) {
    struct Case {
        const char* what;
        std::string fields;
        const char* carried;
        const char* solvedBefore;
    };
    const Case cases[] = {
        {"in its own destination room", std::string(R"(, "levelToTp": ")") + kRoom + "\"", "amulet", ""},
        {"carrying another object", "", "vase", ""},
        {"carrying nothing", "", "", ""},
        {"its enigma already saved", "", "amulet", "02_08_tour_E07"},
        {"the awaited enigma unsolved", R"(, "waitEnigmaToTeleport": true, "enigmaToWait": "02_08_tour_E02")", "amulet", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Saved before the room is entered, because the component must find its enigma already
        // solved.
        if (*c.solvedBefore) solve(c.solvedBefore);
        enterWithAmulet(c.fields, c.carried);
        // At 0.02 s a frame this is 2 s, long enough for a teleport that wrongly started to reach
        // its level change.
        t.frames(100);
        EXPECT_FALSE(tp()->waiting);
        EXPECT_EQ(levelChanges(), 0);
        // Skipped for the row that saved this enigma itself, where it is solved from the outset.
        if (!*c.solvedBefore) EXPECT_FALSE(Velmor::isSolved(game(), "02_08_tour_E07"));
        // Empty-handed before the enigma goes, or the last frame of this room
        // would start the teleport.
        possessor->carry(nullptr);
        // The save outlives the room, so without this the row with the saved enigma would keep the
        // next one idle for the wrong reason.
        game().DeleteEnigma("02_08_tour_E07");
    }
}

TEST_F(TeleportPlayerTest, ItRecordsItsEnigmaWaitsForTheBoxAndAsksForTheRoomOnce) {
    // The awaited enigma is solved beforehand, so the message box is the one thing left that holds
    // the teleport back.
    solve("02_08_tour_E02");
    enterWithAmulet(R"(, "waitEnigmaToTeleport": true, "enigmaToWait": "02_08_tour_E02")", "amulet",
                    R"(, {"name": "bubble", "tag": "MessageBox"})");
    t.frames(1);
    EXPECT_TRUE(tp()->waiting);
    EXPECT_TRUE(Velmor::isSolved(game(), "02_08_tour_E07"));
    // The amulet was loaded as kinematic; starting the teleport clears that on its
    // VelmorComponent.
    EXPECT_FALSE(t.find("amulet")->getComponent<VelmorComponent>()->isKinematic);

    t.frames(100);  // 2 s, a message box open all along
    EXPECT_EQ(levelChanges(), 0);
    EXPECT_EQ(gs()->NextLevelName(), kRoom);

    eng::destroy(t.find("bubble"));
    // Set by hand so that the check below shows the teleport clearing it.
    gs()->disableScrolling = true;
    t.frames(2);
    EXPECT_EQ(gs()->NextLevelName(), kCellar);
    EXPECT_EQ(gs()->_fromPortal, "amulet") << "the arrival marker is named after the object";
    EXPECT_FALSE(gs()->disableScrolling);
    // The ghost still carries the amulet in these frames, so a request repeated on each frame
    // would show up as further level changes.
    t.frames(20);
    EXPECT_EQ(levelChanges(), 1) << "one level change, not one per frame";
}

// The record in the save decides, not the object in the room: with "1" the key's record moves to
// the cellar and enigmaAfterTeleport is solved, with "0" neither happens.
TEST_F(TeleportPlayerTest, ASecondObjectIsSentAlongOnlyWhenItsRecordIsPossessable) {
    struct Case {
        const char* isPossessible;
        bool moved;
    };
    for (const Case& c : {Case{"1", true}, Case{"0", false}}) {
        SCOPED_TRACE(c.isPossessible);
        auto rec = std::make_shared<Velmor::BaseObjectData>();
        rec->objectId = "key";
        rec->prefabName = "key";
        // The record starts in the room being played, so a change to the cellar can come from the
        // teleport alone.
        rec->currentLevel = kRoom;
        rec->isPossessible = c.isPossessible;
        game().UpdateObjects({rec});
        enterWithAmulet(R"(, "secondObjectToTeleport": "key", "enigmaAfterTeleport": "02_12_cellier_E01")", "amulet",
                        R"(, {"name": "key", "components": [{"type": "VelmorComponent", "objectId": "key", "prefabName": "key"}]})");
        t.frames(1);
        ASSERT_TRUE(tp()->waiting);
        EXPECT_EQ(game().getObject("key")->currentLevel, c.moved ? kCellar : kRoom);
        EXPECT_EQ(Velmor::isSolved(game(), "02_12_cellier_E01"), c.moved);
        // Either way the room's copy no longer writes over the record.
        if (auto* vc = get<VelmorComponent>("key")) {
            EXPECT_FALSE(vc->saveObject);
            EXPECT_FALSE(vc->saveTransform);
            EXPECT_FALSE(vc->savePhysics);
        }
        // Both enigmas go before the next row: the first, once saved, would keep the amulet idle,
        // and the second would look solved without any move.
        game().DeleteEnigma("02_08_tour_E07");
        game().DeleteEnigma("02_12_cellier_E01");
    }
}

// --- the tube

struct TubeTest : PassagesTest {
    void enterWithTube(const std::function<void()>& setUp = {}) {
        enter(std::string(R"({"name": "00_01_depart_E05", "components": [{"type": "EnigmaComponent"}]},
                 {"name": "tube", "position": [0, 0, 0], "components": [{"type": "Animator"},
                   {"type": "TubeComponent", "enigmaName": "00_01_depart_E05", "animator": "tube",
                    "defaultPositionOut": [0, -3, 0], "defaultPosition": [0, 1, 0]}]})"),
              [this, setUp] {
                  // The controller has both parameters but a single state and no transitions. The
                  // test can read which flag the component sets, while no animation moves the
                  // tube.
                  std::string err;
                  auto c = eng::AnimatorController::fromJson(
                      nlohmann::json::parse(R"({"parameters": [{"name": "go", "type": "bool"}, {"name": "come", "type": "bool"}],
                          "layers": [{"name": "Base", "defaultState": "idle", "states": [{"name": "idle"}]}]})"),
                      err);
                  // A fatal assertion leaves just this callback, not the test, so the animator
                  // would be left without its controller.
                  ASSERT_TRUE(c) << err;
                  get<eng::Animator>("tube")->setController(c);
                  if (setUp) setUp();
              });
        ASSERT_EQ(loadErrors, 0);
    }
    eng::Animator* anim() { return get<eng::Animator>("tube"); }
    eng::Vec3 at() { return t.find("tube")->transform()->localPosition(); }
};

TEST_F(TubeTest, ItStartsInPlaceWithoutAnimationAndAnimatesLaterChanges) {
    solve("00_01_depart_E05");
    enterWithTube();
    t.frames(2);
    EXPECT_EQ(at(), (eng::Vec3{0, 1, 0})) << "entered solved: at its solved place";
    EXPECT_FALSE(anim()->getBool("come"));
    EXPECT_FALSE(anim()->getBool("go"));

    // Second part: with the enigma unsolved at entry the tube is put straight at its outside
    // position, again with no flag raised.
    game().DeleteEnigma("00_01_depart_E05");
    enterWithTube();
    t.frames(2);
    EXPECT_EQ(at(), (eng::Vec3{0, -3, 0}));
    EXPECT_FALSE(anim()->getBool("go"));

    // Solved while in the room, the enigma raises `come` and leaves the position alone, in
    // contrast to the direct placing at entry.
    get<EnigmaComponent>("00_01_depart_E05")->activTrigg();
    t.frames(1);
    EXPECT_TRUE(anim()->getBool("come"));
    EXPECT_FALSE(anim()->getBool("go"));
    EXPECT_EQ(at(), (eng::Vec3{0, -3, 0})) << "the animator moves it, not the component";
}

}  // namespace
