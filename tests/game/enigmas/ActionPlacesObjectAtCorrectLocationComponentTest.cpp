// Setting a carried object down at its exact place: the ghost steered there,
// the object turned, then fixed for good, in the two ways (after the release
// animation, or at once), with rotations written in different Euler angles.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/scene/SceneLoader.h"
#include "game/enigmas/ActionPlacesObjectAtCorrectLocationComponent.h"
#include "game/enigmas/EnigmaWatch.h"
#include "tests/game/enigmas/EnigmaTestSupport.h"
#include "tests/game/player/PossessionTestSupport.h"

namespace {

using enigmatest::FakeMessageBox;
using Place = ActionPlacesObjectAtCorrectLocationComponent;

constexpr const char* kEnigma = "00_01_depart_E08";
// These are the same numbers as correctLocation in addHook() and must change with them. The
// enigma's own object stands at (6, 3), so the two possible targets cannot be confused.
const eng::Vec3 kHook{-4, 1, 0};

// Adds to the possession world one placing action, built from JSON, and measures how far the
// lantern still is from its target in place and in angle.
struct PlacingTest : possessiontest::PossessionWorld {
    // The hook where the lantern belongs, with `fields` for its action.
    Place* addHook(const std::string& fields, const std::string& required = "lant") {
        // `fields` goes in straight after the last field of the action, so it must be empty or
        // begin with a comma. The default name "lant" is only part of "lantern", which is enough
        // to match the carried object.
        const std::string json = std::string(R"({"objects": [{"name": ")") + kEnigma + R"(", "position": [6, 3, 0],
            "components": [{"type": "BoxCollider2D", "isTrigger": true}, {"type": "EnigmaComponent"}, {"type": "FakeMessageBox"},
              {"type": "ActionPlacesObjectAtCorrectLocationComponent", "objectNameRequired": ")" + required + R"(",
               "correctLocation": [-4, 1, 0], "idMessagePrecTriggOk": "hook_done")" + fields + "}]}]}";
        EXPECT_EQ(t.load(json), 0);
        place = t.find(kEnigma)->getComponent<Place>();
        // Counts how often the action fires its event, which the two ways of placing do
        // differently.
        place->doit_event.addListener([this] { ++events; });
        return place;
    }
    bool solved() { return Velmor::isSolved(*gs->GameDataManager(), kEnigma); }
    // Compares the rotations themselves, since one rotation can be read back as different Euler
    // angles.
    float angleToTarget() {
        return Place::angleBetween(t.find("lantern")->transform()->rotation(), eng::Quat::euler(place->correctOrientation));
    }
    // Only x and y are measured; a difference in depth goes unnoticed.
    float distanceToHook() {
        const eng::Vec3 p = t.find("lantern")->transform()->position();
        return std::hypot(p.x - kHook.x, p.y - kHook.y);
    }

    Place* place = nullptr;
    int events = 0;
};

TEST_F(PlacingTest, TheAngleBetweenRotationsIgnoresHowTheyAreWritten) {
    struct Case {
        eng::Vec3 a, b;
        float degrees;
    };
    // -179 and 179 differ by 358 as numbers but by 2 degrees the short way round. In the last case
    // a half turn about y equals half turns about x and z together, though no angle matches.
    const Case cases[] = {
        {{0, 0, -90}, {0, 0, 270}, 0},
        {{0, 0, 360}, {0, 0, 0}, 0},
        {{0, 0, 10}, {0, 0, -10}, 20},
        {{0, 0, 179}, {0, 0, -179}, 2},
        {{0, 180, 0}, {180, 0, 180}, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Place::angleBetween(eng::Quat::euler(c.a), eng::Quat::euler(c.b)), c.degrees, 0.05f)
            << c.a.z << " against " << c.b.z;
}

struct ModeCase {
    bool forceUnpossess;
    float orientation;  // about z, degrees
};

// GoogleTest finds PrintTo through the parameter's namespace, so it has to stay beside ModeCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << (c.forceUnpossess ? "released" : "at once") << ", " << c.orientation << " degrees";
}

// The parameter is added in a derived fixture so that the plain TEST_F cases on PlacingTest need
// none.
struct PlacingModes : PlacingTest, ::testing::WithParamInterface<ModeCase> {};

TEST_P(PlacingModes, TheObjectIsSetDownAtItsExactPlaceForGood) {
    const ModeCase c = GetParam();
    addHook(std::string(R"(, "forceUnpossess": )") + (c.forceUnpossess ? "true" : "false") +
            R"(, "correctOrientation": [0, 0, )" + std::to_string(c.orientation) + "]");
    carryLantern();
    t.frames(20);  // the place has found the ghost
    ASSERT_TRUE(place->isInitialized);
    EXPECT_FALSE(place->actionDisabled) << "offered while a matching object is carried";

    place->doIt();
    EXPECT_TRUE(possessor->unpossessDisabled);
    // The two sets of callers hold whoever is locking objects and portals, so a set that is not
    // empty means locked.
    EXPECT_FALSE(Utils::callersObject.empty());
    EXPECT_FALSE(Utils::callersPortal.empty());

    // Until set down: the ghost floats there, the lantern turns.
    const int n = runUntil([&] { return !place->PlaceAtCorrectPosition; }, 600);
    // Here runUntil gives the number of frames it ran, so reaching 600 means the limit was hit and
    // the placing never ended.
    ASSERT_LT(n, 600) << "the placing ended";
    EXPECT_LT(distanceToHook(), Place::kDistance);
    EXPECT_LT(angleToTarget(), Place::kAngle);
    EXPECT_TRUE(Utils::callersObject.empty()) << "objects and portals unlocked";
    EXPECT_TRUE(Utils::callersPortal.empty());
    EXPECT_FALSE(possessor->unpossessDisabled);
    // In both ways the lantern is already fixed at this moment. In the release way its possession
    // component is taken off later, once the release is over.
    EXPECT_FALSE(t.find("lantern")->getComponent<VelmorComponent>()->isPossessible());
    EXPECT_TRUE(t.find("lantern")->getComponent<VelmorComponent>()->isKinematic);

    auto* box = t.find(kEnigma)->getComponent<FakeMessageBox>();
    // The release way has a second phase: waitUnpossDone stays set until the animation ends, and
    // only then come the solving, the event and the message. The other way solves at once, with no
    // event and no message.
    if (c.forceUnpossess) {
        EXPECT_FALSE(solved()) << "solved once the release is over";
        runUntil([&] { return !place->waitUnpossDone; });
        EXPECT_TRUE(solved());
        EXPECT_EQ(events, 1);
        EXPECT_EQ(box->said, (std::vector<std::string>{"hook_done"}));
        EXPECT_EQ(t.find("lantern")->getComponent<PosessibleComponent>(), nullptr) << "no longer possessable";
        EXPECT_FALSE(ghost->disableWandering);
    } else {
        EXPECT_TRUE(solved()) << "solved at the moment of placing";
        EXPECT_EQ(events, 0);
        EXPECT_TRUE(box->said.empty());
        EXPECT_TRUE(ghost->disableWandering) << "its bobbing stays off";
    }
    EXPECT_EQ(possessor->Possessed(), nullptr);

    // The ghost floats off; the lantern stays at its place.
    ghost->resetTarget();
    // With the ghost gone from the hook, sixty frames are enough to show a lantern that still
    // followed it or drifted.
    t.frames(60);
    EXPECT_LT(distanceToHook(), Place::kDistance);
    EXPECT_LT(angleToTarget(), Place::kAngle);
}

// The first argument is left empty, so the test names get no prefix. 450 is one full turn plus 90,
// another angle that a comparison of plain numbers would never see reached.
INSTANTIATE_TEST_SUITE_P(, PlacingModes,
                         ::testing::Values(ModeCase{true, 0}, ModeCase{false, 0},
                                           // Read back as 270: the placing must still end.
                                           ModeCase{true, -90}, ModeCase{false, -90}, ModeCase{true, 450}));

TEST_F(PlacingTest, ItIsOfferedOnlyWithTheRightObject) {
    addHook("");
    t.frames(20);
    EXPECT_TRUE(place->actionDisabled) << "nothing carried";
    carryLantern();
    t.frames(1);
    EXPECT_FALSE(place->actionDisabled);
    // The required name is changed while the lantern is carried, and one frame is enough for the
    // action to be greyed again.
    place->objectNameRequired = "statue";
    t.frames(1);
    EXPECT_TRUE(place->actionDisabled);
}

TEST_F(PlacingTest, TheSelfPlaceGivesTheTarget) {
    addHook(R"(, "useSelfLocationAndOrientation": true)");
    // The action must now aim at its own object, at (6, 3) and 30 degrees, and pass over the
    // correctLocation of (-4, 1) that addHook() still writes.
    t.find(kEnigma)->transform()->setRotation(eng::Quat::euler(0, 0, 30));
    carryLantern();
    t.frames(20);
    place->doIt();
    runUntil([&] { return !place->PlaceAtCorrectPosition; }, 600);
    const eng::Vec3 p = t.find("lantern")->transform()->position();
    EXPECT_NEAR(p.x, 6, 0.01);
    EXPECT_NEAR(p.y, 3, 0.01);
    EXPECT_LT(Place::angleBetween(lantern->transform()->rotation(), eng::Quat::euler(0, 0, 30)), Place::kAngle);
}

TEST_F(PlacingTest, ARoomEnteredSolvedMakesTheObjectUnpossessableAgain) {
    // Solved before the hook is loaded, so the room is entered in its solved state.
    gs->GameDataManager()->UpdateEnigma(kEnigma);
    // Looked up by its exact name.
    addHook("", "lant");
    runUntil([&] { return place->isInitialized; });
    t.frames(5);
    EXPECT_NE(t.find("lantern")->getComponent<PosessibleComponent>(), nullptr);

    // The next hook has the same name and is looked up by it, so the old one is given a frame to
    // go first.
    eng::destroy(t.find(kEnigma));
    t.frames(1);
    addHook("", "lantern");
    const int n = runUntil([&] { return t.find("lantern")->getComponent<PosessibleComponent>() == nullptr; });
    // The lower bound shows that the component goes after a wait and not on loading; the upper one
    // that the wait is short.
    EXPECT_GT(n, 10) << "after the place's set-up";
    EXPECT_LT(n, 60);
}

}  // namespace
