// The saved scene objects: records made from the objects of a room, and the
// room set-up that removes, restores and re-creates objects by them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Rigidbody2D.h"
#include "game/core/VelmorComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PosessibleComponent.h"
#include "tests/game/core/LevelTestSupport.h"

namespace {

using Velmor::BaseObjectData;

// Built from the source directory, so the tests do not depend on the folder they are run from.
const std::string kObjectsPack = std::string(VELMOR_SOURCE_DIR) + "/tests/fixtures/pack-objects";
constexpr const char* kCellar = "02_01_cellar";
constexpr const char* kAttic = "02_02_attic";

// A running game on a pack with two rooms and their objects. The usual course of a test is
// record() to plant what an earlier visit saved, enter() to load a room, then named() to see which
// objects are left and where they stand.
struct SavedObjectsTest : leveltest::LevelWorld {
    void SetUp() override {
        LevelWorld::SetUp();
        // The base set-up has already opened a pack, so it is swapped for this one before the game
        // starts and loads anything from it.
        eng::Assets::instance().close();
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(kObjectsPack, err)) << err;
        gs = startGame(true);
    }

    // A record as an earlier visit would have left it.
    void record(const std::string& id, const std::string& origin, const std::string& current, eng::Vec3 position = {},
                Velmor::MyQuaternion rotation = eng::Quat::identity(), const char* possessible = "0",
                const char* kinematic = "0") {
        // The id also serves as the template name, so the one text selects both the scene object
        // to match and the prefab to build from. The rotation defaults to the identity because a
        // new record holds the all-zero quaternion.
        auto r = std::make_shared<BaseObjectData>();
        r->objectId = id;
        r->prefabName = id;
        r->originLevel = origin;
        r->currentLevel = current;
        r->position = position;
        r->rotation = rotation;
        r->isPossessible = possessible;
        r->isKinematic = kinematic;
        gs->GameDataManager()->UpdateObjects({r});
    }
    // Enters the room as the level flow does and runs its first frame.
    void enter(const char* room) {
        // The name is set before the load because the room set-up compares records with the
        // current level. The frame afterwards lets the objects run their own start checks and lets
        // removals take effect.
        gs->setNextLevelName(room);
        ASSERT_TRUE(loadScene(room));
        t.frames(1);
    }
    // Leaves out objects already marked for destruction, which may still be in the world. The
    // order is that of the component list, which the test with two candles relies on.
    std::vector<eng::GameObject*> named(const std::string& name) const {
        std::vector<eng::GameObject*> out;
        for (VelmorComponent* vc : t.world.findObjectsOfType<VelmorComponent>())
            if (vc->gameObject()->name() == name && !vc->gameObject()->destroying()) out.push_back(vc->gameObject());
        return out;
    }
    // Looked up on each call, since every enter() brings a new "Stuff" and a stored pointer would
    // go stale.
    eng::Transform* stuff() const { return t.find("Stuff")->transform(); }

    GameSingleton* gs = nullptr;
};

TEST_F(SavedObjectsTest, ARecordMadeFromAnObjectNamesItsRoomsAndItsPlaceUnderStuff) {
    enter(kCellar);
    auto* lamp = t.find("lamp")->getComponent<VelmorComponent>();
    BaseObjectData r = gs->VelmorComponentToData(*lamp);
    EXPECT_EQ(r.objectId, "lamp");
    EXPECT_EQ(r.prefabName, "lamp");
    EXPECT_EQ(r.originLevel, kCellar) << "empty: the room it is saved in";
    EXPECT_EQ(r.currentLevel, kCellar);
    EXPECT_EQ(r.isPossessible, "1");
    EXPECT_EQ(r.isKinematic, "0");
    EXPECT_EQ(eng::Vec3(r.position), (eng::Vec3{2, -1, 0})) << "local to \"Stuff\"";
    EXPECT_EQ(r.className, "") << "filled by the manager when it overwrites";

    // An object placed elsewhere stores its world place the first time.
    auto* candle = t.find("shelf/candle")->getComponent<VelmorComponent>();
    // The place is (-7, 2, 0) in the world, although the candle hangs under a shelf. Once a record
    // has put it under "Stuff", the local place is stored instead, as the test with two candles
    // shows.
    EXPECT_EQ(eng::Vec3(gs->VelmorComponentToData(*candle).position), (eng::Vec3{-7, 2, 0}));
    // Levels already set on the component win over the current room, which only fills in for empty
    // ones.
    lamp->currentLevel = kAttic;
    lamp->originLevel = "01_01_hall";
    r = gs->VelmorComponentToData(*lamp);
    EXPECT_EQ(r.currentLevel, kAttic);
    EXPECT_EQ(r.originLevel, "01_01_hall");
}

TEST_F(SavedObjectsTest, EnteringARoomPutsItsObjectsWhereTheirRecordsSay) {
    // A turn of 90 degrees about z has z = sin(45°), about 0.707, so a vase left unrotated fails
    // the check.
    const eng::Quat turned = eng::Quat::euler(0, 0, 90);
    record("vase", kCellar, kCellar, {5, 1, 0}, turned, "1", "1");
    enter(kCellar);
    auto vases = named("vase");
    ASSERT_EQ(vases.size(), 1u) << "the scene's own vase is used";
    eng::Transform* vase = vases[0]->transform();
    EXPECT_EQ(vase->parent(), stuff());
    EXPECT_EQ(vase->localPosition(), (eng::Vec3{5, 1, 0}));
    EXPECT_NEAR(vase->localRotation().z, turned.z, 1e-6);
    auto* vc = vases[0]->getComponent<VelmorComponent>();
    EXPECT_TRUE(vc->isPossessible());
    EXPECT_TRUE(vc->isKinematic);

    // The flags read true only for the exact text "1".
    record("vase", kCellar, kCellar, {5, 1, 0}, turned, "true", "yes");
    enter(kCellar);
    // The room has been loaded anew, so the vase is fetched again; the earlier component belonged
    // to the previous scene.
    vc = named("vase")[0]->getComponent<VelmorComponent>();
    EXPECT_FALSE(vc->isPossessible());
    EXPECT_FALSE(vc->isKinematic);
}

TEST_F(SavedObjectsTest, TheLaterOfTwoSceneObjectsOfTheRecordsNameIsUsedAndStoresItsLocalPlaceFromThenOn) {
    // The cellar has two objects of this name but only one record, so just one of them may be
    // moved.
    record("candle", kCellar, kCellar, {0, 2, 0});
    enter(kCellar);
    auto candles = named("candle");
    ASSERT_EQ(candles.size(), 2u);
    // The shelf's candle comes later in the component list: it moves under
    // "Stuff"; the first stays where the scene put it.
    EXPECT_EQ(candles[0]->transform()->localPosition(), (eng::Vec3{-6, 0, 0}));
    EXPECT_EQ(candles[1]->transform()->parent(), stuff());
    EXPECT_EQ(candles[1]->transform()->localPosition(), (eng::Vec3{0, 2, 0}));
    auto* moved = candles[1]->getComponent<VelmorComponent>();
    EXPECT_FALSE(moved->savePositionOnFirstSave);
    EXPECT_EQ(eng::Vec3(gs->VelmorComponentToData(*moved).position), (eng::Vec3{0, 2, 0}));
}

TEST_F(SavedObjectsTest, AZeroRotationFromOlderRecordsIsTheIdentity) {
    // Four zeros describe no rotation at all and cannot be normalised. A record that never had its
    // rotation set holds exactly this value, so the restore has to replace it.
    record("vase", kCellar, kCellar, {5, 1, 0}, Velmor::MyQuaternion(0, 0, 0, 0));
    enter(kCellar);
    const eng::Quat q = named("vase")[0]->transform()->localRotation();
    EXPECT_EQ(q, eng::Quat::identity());
}

TEST_F(SavedObjectsTest, ObjectsThatNowLieInAnotherRoomAreRemovedAndComeBackThereFromTheirTemplates) {
    // Origin and current level differ, and each room acts on its side of that: the cellar removes
    // its own copy, and the attic, where the object now lies, has to supply one.
    record("lamp", kCellar, kAttic, {-3, 2, 0}, eng::Quat::identity(), "1");
    enter(kCellar);
    EXPECT_TRUE(named("lamp").empty()) << "the cellar's own lamp was carried away";
    EXPECT_TRUE(named("vase").size() == 1) << "objects without a record stay";

    enter(kAttic);
    auto lamps = named("lamp");
    ASSERT_EQ(lamps.size(), 1u);
    EXPECT_EQ(lamps[0]->transform()->parent(), stuff());
    EXPECT_EQ(lamps[0]->transform()->localPosition(), (eng::Vec3{-3, 2, 0}));
    EXPECT_NE(lamps[0]->getComponent<PosessibleComponent>(), nullptr) << "made from its template";
    EXPECT_TRUE(lamps[0]->getComponent<VelmorComponent>()->isPossessible());
}

// Two separate checks can remove a scene copy. The room set-up looks at records whose origin is
// this room, and each copy compares its own record with the room when it starts. The mark on the
// urn switches off only the second, which is why the same urn stays at first and goes once its
// record names the cellar as origin.
TEST_F(SavedObjectsTest, ASceneCopyWhoseRecordLiesElsewhereRemovesItselfUnlessItIsMarkedToStay) {
    // Records that left the cellar without naming it as their origin: only
    // the copies' own start check finds them.
    record("vase", kAttic, kAttic);
    record("urn", kAttic, kAttic);
    enter(kCellar);
    EXPECT_TRUE(named("vase").empty());
    EXPECT_EQ(named("urn").size(), 1u) << "disableSecurityTwin";

    // With the cellar as its origin the room set-up removes even that one.
    record("urn", kCellar, kAttic);
    enter(kCellar);
    EXPECT_TRUE(named("urn").empty());
}

TEST_F(SavedObjectsTest, ARecordWithoutATemplateIsReportedAndLeftOut) {
    // The record claims an object for the attic that no prefab can supply, so the set-up has to
    // skip it and still finish.
    record("ghostlamp", kAttic, kAttic);
    enter(kAttic);
    EXPECT_TRUE(named("ghostlamp").empty());
    EXPECT_TRUE(t.log.contains("\"ghostlamp\" has no template Assets/Prefabs/graphic/stuff/ghostlamp.prefab"));
    EXPECT_EQ(gs->CurrentLevelName(), kAttic) << "the room set-up goes on";
}

TEST_F(SavedObjectsTest, ACarriedObjectCrossesTheLevelChangeAndIsPossessedAgainThere) {
    enter(kCellar);
    eng::GameObject* ghost = t.world.findWithTag("Player");
    ASSERT_NE(ghost, nullptr);
    auto* possessor = ghost->getComponent<PossessorComponent>();
    auto* lamp = t.find("lamp")->getComponent<PosessibleComponent>();
    lamp->RunPosses();
    // The limit keeps an animation that never ends from hanging the run; the assertion after the
    // loop then fails instead.
    for (int i = 0; i < 200 && (lamp->animPossess || lamp->finAnimPossess); ++i) t.frames(1);
    ASSERT_EQ(possessor->Possessed(), lamp);

    gs->GoToLevel(kAttic, true);
    // The id is noted as soon as the change is requested, before the old scene and its lamp are
    // gone.
    EXPECT_EQ(gs->_objectIdToTransfert, "lamp");
    ASSERT_TRUE(runUntilScene(kAttic));
    // The attic has its own ghost, so both pointers are fetched again; the ones from the cellar
    // died with that scene.
    ghost = t.world.findWithTag("Player");
    possessor = ghost->getComponent<PossessorComponent>();
    auto lamps = named("lamp");
    // The lamp reaches the attic as the carried object and also has a record, and the two together
    // must still produce one lamp.
    ASSERT_EQ(lamps.size(), 1u);
    auto* again = lamps[0]->getComponent<PosessibleComponent>();
    EXPECT_EQ(possessor->Possessed(), again);
    EXPECT_EQ(again->Possessor(), possessor);
    EXPECT_EQ(again->echelle, 0);
    EXPECT_FLOAT_EQ(ghost->transform()->localScale().x, 0) << "the ghost inside the object";
    const eng::Vec3 g = ghost->transform()->position();
    // Only closeness is required, as the lamp is held near the ghost rather than at exactly the
    // same point.
    EXPECT_NEAR(lamps[0]->transform()->position().x, g.x, 0.2f);
    EXPECT_NEAR(lamps[0]->transform()->position().y, g.y, 0.2f);
    // The lamp's own start runs in these frames and could undo the physics state set while it was
    // possessed, so the body is checked only afterwards.
    t.frames(2);
    auto* body = lamps[0]->getComponent<eng::Rigidbody2D>();
    EXPECT_TRUE(body->isKinematic()) << "made kinematic again after its own start";
    EXPECT_FALSE(body->simulated());

    // Dropped in the attic and the cellar entered again: the cellar's copy is gone.
    again->directUnpossess();
    gs->GoToLevel(kCellar, true);
    ASSERT_TRUE(runUntilScene(kCellar));
    t.frames(1);
    EXPECT_TRUE(named("lamp").empty());
    {
        // Reads the save itself to show why the cellar's copy went: the lamp's record now names
        // the attic.
        Velmor::SaveGameData s = readSave();
        const auto* saved = savedObject(s, "lamp");
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->currentLevel, kAttic);
    }
}


// A level change while the carried object is still flying in or being
// dropped: the animation goes on in the frames between the change's reset of
// the locks and the next scene, and what it takes then must not outlive the
// room.
struct LevelChangeMidAnimation : SavedObjectsTest, ::testing::WithParamInterface<bool> {};

// The parameter picks the animation that is interrupted: true for dropping, false for possessing.
// Both are checked to be under way before the level changes, since a finished animation would hold
// no locks and the test would prove nothing.
TEST_P(LevelChangeMidAnimation, LeavesNoLockInTheNextRoom) {
    const bool dropping = GetParam();
    enter(kCellar);
    auto* possessor = t.world.findWithTag("Player")->getComponent<PossessorComponent>();
    auto* lamp = t.find("lamp")->getComponent<PosessibleComponent>();
    lamp->RunPosses();
    t.frames(5);
    if (dropping) {
        // A drop can only follow a completed possession, so the first animation is played to its
        // end before the second is started and caught after five frames.
        for (int i = 0; i < 200 && (lamp->animPossess || lamp->finAnimPossess); ++i) t.frames(1);
        lamp->RemovePossessor();
        t.frames(5);
        ASSERT_TRUE(lamp->animUnPossess);
    } else {
        ASSERT_TRUE(lamp->animPossess);
    }
    // Even halfway through a drop the ghost still counts as possessing the lamp, and that is why
    // the lamp travels along in both cases.
    ASSERT_EQ(possessor->Possessed(), lamp);

    gs->GoToLevel(kAttic);
    ASSERT_TRUE(runUntilScene(kAttic, 200));
    t.frames(3);
    // These lists belong to Utils and not to an object of the scene, so they survive the load. An
    // entry left by the old lamp would have no owner to remove it, and scrolling, the player,
    // portals or objects would stay locked in the attic.
    EXPECT_TRUE(Utils::callersScroll.empty());
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_TRUE(Utils::callersPortal.empty());
    EXPECT_TRUE(Utils::callersObject.empty());
    EXPECT_FALSE(gs->disableScrolling) << "the attic scrolls";
    eng::GameObject* ghost = t.world.findWithTag("Player");
    EXPECT_FALSE(ghost->getComponent<GhostieComponent>()->disabled);
    auto lamps = named("lamp");
    ASSERT_EQ(lamps.size(), 1u);
    EXPECT_EQ(ghost->getComponent<PossessorComponent>()->Possessed(), lamps[0]->getComponent<PosessibleComponent>())
        << "carried on into the attic";
}

// The generator turns the flag into a readable suffix, so a failing case is named by its animation
// and not by a number.
INSTANTIATE_TEST_SUITE_P(PossessingOrDropping, LevelChangeMidAnimation, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Dropping" : "Possessing"; });

}  // namespace

TEST(SavedObjectTemplate, ANameThatCouldReachOutsideTheStuffFolderIsRefusedWithALogLine) {
    eng::test::TestWorld t;
    // The names cover a step to the parent folder, both kinds of separator, two dots alone, two
    // dots at the end of an ordinary name, and no name at all. "lamp.." shows that the dots are
    // refused even without a separator.
    for (const char* hostile : {"../ghostie", "a/b", "a\\b", "..", "lamp..", ""}) {
        SCOPED_TRACE(hostile);
        // Cleared for each name, so every refusal has to log its own line.
        t.log.lines.clear();
        EXPECT_EQ(GameSingleton::SavedObjectTemplate(hostile), nullptr);
        EXPECT_TRUE(t.log.contains("is refused"));
    }
}

TEST_F(SavedObjectsTest, ARecordNamingAHostileTemplateIsNotRestored) {
    // record() puts this text into the id and the template name alike, so the refusal is reached
    // through the normal room set-up instead of a direct call.
    record("../ghostie", kAttic, kAttic);
    enter(kAttic);
    EXPECT_TRUE(t.log.contains("\"../ghostie\" is refused"));
    EXPECT_EQ(t.world.findObjectsOfType<GhostieComponent>().size(), 1u) << "only the room's own ghost";
    // One bad record does not stop the room from being entered.
    EXPECT_EQ(gs->CurrentLevelName(), kAttic);
}
