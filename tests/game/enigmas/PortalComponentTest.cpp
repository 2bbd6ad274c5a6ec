// Portals: the direction from the name, a tap that sends the ghost out and
// asks for the next room once, the enigma that unlocks a portal, the checks
// of a carried object, the collider of a portal that cannot be crossed with
// one, and the presses whose crossing cannot start giving the room back.
#include "game/enigmas/PortalComponent.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <ostream>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "game/core/CharacterSoundComponent.h"
#include "game/interface/MenuComponent.h"
#include "game/player/CursorScript.h"
#include "game/player/MouseComponent.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/game/enigmas/EnigmaTestSupport.h"
#include "tests/game/player/PossessionTestSupport.h"

namespace {

using enigmatest::FakeMessageBox;

constexpr const char* kLock = "01_01_hall_E09";

struct PortalTest : enigmatest::EnigmaWorld {
    void SetUp() override {
        EnigmaWorld::SetUp();
        // The active portal is a static shared by all portals, so one left over from an earlier
        // test could block the presses of this one.
        PortalComponent::currentlyActive.reset();
    }
    void TearDown() override {
        // Cleared before the base class takes the room apart, so that it does not go on naming a
        // portal of a finished test.
        PortalComponent::currentlyActive.reset();
        EnigmaWorld::TearDown();
    }

    // A room with the ghost at the origin and one portal at (5, 0) whose
    // PortalComponent gets `fields` (JSON members, each followed by a comma).
    PortalComponent* enter(const std::string& name, const std::string& fields = "", bool withBox = true,
                           bool withGhost = true) {
        // Without the box a refusal has nowhere to speak. With it, the fake keeps each message in
        // `said`, where the tests read it.
        const std::string box = withBox ? R"({"type": "FakeMessageBox"}, )" : "";
        enterRoom("01_01_hall", R"({"objects": [{"name": ")" + name + R"(", "tag": "Portal", "position": [5, 0, 0],
            "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [1, 4]}, {"type": "MouseComponent"}, )" +
                                    box + R"({"type": "PortalComponent", )" + fields +
                                    R"( "nextLevel": "01_02_salon"}]}]})");
        // In the room, before the portal starts and looks for it.
        if (withGhost) addGhost();
        // The portal starts in this frame, which is when it looks up the ghost and reads whether
        // its enigma is saved.
        t.frames(1);
        go = t.find(name);
        return go ? go->getComponent<PortalComponent>() : nullptr;
    }
    // Raises the pointer event directly, without hit testing, so a press reaches the portal even
    // when its collider is off. Without an argument the press is on the portal's own object.
    void press(eng::GameObject* what = nullptr) { CursorScript::OnObjectPointerDownEvent.invoke(what ? what : go); }
    PortalComponent* portal() { return go->getComponent<PortalComponent>(); }
    FakeMessageBox* box() { return go->getComponent<FakeMessageBox>(); }
    eng::BoxCollider2D* collider() { return go->getComponent<eng::BoxCollider2D>(); }
    // The lock is a static list of callers and holds as long as at least one of them has not let
    // go.
    bool objectLockHeld() const { return !Utils::callersObject.empty(); }
    // Level changes the singleton carried out.
    int levelChanges() const {
        int n = 0;
        for (const auto& l : t.log.lines) n += l.text == "LoadFromUpdate -----";
        return n;
    }
    // An accepted press: the crossing under way.
    void expectAccepted() {
        // These three go together for the whole crossing: the portal remembers the press, the
        // room's objects are locked and the shared pointer names this portal. expectIdle() checks
        // that all three are undone.
        EXPECT_TRUE(portal()->firstClick);
        EXPECT_TRUE(objectLockHeld());
        EXPECT_EQ(PortalComponent::currentlyActive.get(), portal());
    }
    // A refused or called-off press: the portal idle, the room given back.
    void expectIdle() {
        EXPECT_FALSE(portal()->firstClick);
        EXPECT_FALSE(objectLockHeld()) << "the room's objects are not left locked";
        EXPECT_EQ(PortalComponent::currentlyActive.get(), nullptr);
        // A negative timer means that no exit is running; it is set to 0 when the ghost starts to
        // leave. This helper also reads the ghost, so it can't be used in a room without one.
        EXPECT_LT(portal()->timerGhostOutScreen, 0);
        EXPECT_FALSE(ghost->isTargetLocked);
    }

    // The ghost's voice, its passing-through clips playing what a sound
    // pack made for the test holds.
    CharacterSoundComponent* giveTheGhostAVoice() {
        const std::string wav = eng::test::makeWav(1, 22050, 16, 2205);
        voicePack.write("pack/bundles/Android", R"({"bundles": ["sounds"]})");
        voicePack.write("pack/bundles/sounds/Assets/sounds/Sounds FX/pass.wav", wav);
        voicePack.write("pack/bundles/sounds/Assets/sounds/Sounds FX/paper.wav", wav);
        std::string err;
        // A non-fatal check, because GoogleTest's fatal ones can't be used in a function that
        // returns a value.
        EXPECT_TRUE(eng::Assets::instance().openPack(voicePack / "pack", err)) << err;
        eng::GameObject* g = ghost->gameObject();
        g->addComponent<eng::AudioSource>();
        auto* voice = g->addComponent<CharacterSoundComponent>();
        // One clip in each list, so whatever way a clip is picked, the test knows which one to
        // expect.
        voice->passingThroughs = {"pass"};
        voice->passingThroughsPaper = {"paper"};
        return voice;
    }
    // The clip the ghost's voice plays, or "".
    std::string voicePlaying() {
        // A missing source, a silent one and one without a clip all give "", so a test can compare
        // the path without checking each case.
        auto* source = ghost->gameObject()->getComponent<eng::AudioSource>();
        return source && source->isPlaying() && source->clip ? source->clip->path : "";
    }

    eng::test::TempFolder voicePack;
    eng::GameObject* go = nullptr;
};

// --- direction

struct Direction {
    const char* name;
    bool mapPortal;
    int dir;
};
void PrintTo(const Direction& c, std::ostream* os) { *os << c.name; }
struct PortalDirection : PortalTest, ::testing::WithParamInterface<Direction> {};

TEST_P(PortalDirection, ComesFromTheNameAndSendsTheGhostOut) {
    const Direction& c = GetParam();
    EXPECT_EQ(PortalComponent::directionOf(c.name, c.mapPortal), c.dir);
    enter(c.name, c.mapPortal ? R"("mapPortal": true,)" : "");
    // The voice has to be there before the press, since a portal with a direction plays its clip
    // at once.
    giveTheGhostAVoice();
    press();
    expectAccepted();
    // The ghost is sent five units from the portal, which stands at (5, 0), along the exit vector
    // of the direction.
    const eng::Vec3 target = eng::Vec3{5, 0, 0} + PortalComponent::exitVector(c.dir) * 5;
    EXPECT_TRUE(ghost->isTargetLocked);
    EXPECT_NEAR((ghost->Target() - target).length(), 0, 1e-4);
    EXPECT_TRUE(possessor->unpossessDisabled) << "nothing is dropped on the way out";
    // Two ways to start. With a direction the ghost turns and leaves at once, and the timer begins
    // at 0. In place, it is first walked onto the portal with its own control disabled, so
    // direction, voice and timer all have to wait.
    if (c.dir == PortalComponent::kInPlace) {
        EXPECT_TRUE(ghost->disabled) << "walked onto the portal first";
        EXPECT_EQ(ghost->Dir(), 0);
        EXPECT_EQ(voicePlaying(), "") << "the voice waits for the walk";
    } else {
        EXPECT_EQ(ghost->Dir(), c.dir);
        EXPECT_EQ(portal()->timerGhostOutScreen, 0);
        EXPECT_TRUE(portal()->goNextLvl);
        // Direction 0, which comes from a map portal without a direction in its name, uses the
        // paper clip; the others use the ordinary one.
        EXPECT_EQ(voicePlaying(), c.dir == 0 ? "Assets/sounds/Sounds FX/paper.wav" : "Assets/sounds/Sounds FX/pass.wav");
    }
    // The assets are a singleton, so an open pack would stay there for the tests that follow.
    eng::Assets::instance().close();
    EXPECT_TRUE(std::isnan(gs->_positionGhost)) << "no arrival offset";
}

// Matching is by case and whole word order does not matter: "goDown" gives 4, but "left" and
// "stairs_down" give 5, the code for in place. "LeftDown" gives 2, so Left wins over Down. Without
// a direction a map portal gives 0 instead of 5, while "LeftMap" keeps its 2.
INSTANTIATE_TEST_SUITE_P(Names, PortalDirection,
                         ::testing::Values(Direction{"LeftDown", false, 2}, Direction{"01_01-Right", false, 1},
                                           Direction{"Top", false, 3}, Direction{"goDown", false, 4},
                                           Direction{"left", false, 5}, Direction{"stairs_down", false, 5},
                                           Direction{"Salon", true, 0}, Direction{"LeftMap", true, 2}),
                         [](const auto& info) {
                             std::string n = std::string(info.param.name) + (info.param.mapPortal ? "_map" : "");
                             // GoogleTest does not accept a hyphen in a test name, so
                             // "01_01-Right" becomes "01_01_Right".
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST_F(PortalTest, WithoutDirectionTheGhostWalksOntoThePortalAndShrinksThere) {
    enter("hole");
    press();
    // Taken after the press and before the next frame, so the difference is exactly one step of
    // the walk.
    const eng::Vec3 start = ghost->transform()->position();
    t.frames(1);
    const float step = (ghost->transform()->position() - start).length();
    EXPECT_NEAR(step, PortalComponent::kWalkStep, 1e-4) << "a step per frame";
    // Direction 5 marks the arrival. The limit of 200 frames ends the loop if the ghost never gets
    // there, and the check after it then fails instead of the test hanging.
    for (int i = 0; i < 200 && ghost->Dir() != 5; ++i) {
        EXPECT_LT(portal()->timerGhostOutScreen, 0) << "the exit waits for the walk";
        t.frames(1);
    }
    EXPECT_EQ(ghost->Dir(), 5);
    EXPECT_FALSE(ghost->disabled);
    // Arriving means coming within kWalkArrival of the portal, not landing exactly on it.
    EXPECT_LE((ghost->transform()->position().xy() - eng::Vec2{5, 0}).length(), PortalComponent::kWalkArrival);
    EXPECT_EQ(portal()->timerGhostOutScreen, 0);
}

// --- the level change

TEST_F(PortalTest, TheNextRoomIsAskedForOnceAfterASecondWhateverIsPressedMeanwhile) {
    enter("Right");
    auto* back = t.world.createObject("background")->addComponent<eng::SpriteRenderer>();
    // One renderer on the Background layer and one on Default, both listed in backgroundToChange,
    // show that the layer decides which of them is moved.
    back->setSortingLayerName("Background");
    auto* front = t.world.createObject("pillar")->addComponent<eng::SpriteRenderer>();
    front->setSortingLayerName("Default");
    portal()->changeBackgroundLayer = true;
    portal()->backgroundToChange = {back, front};

    press();
    expectAccepted();
    EXPECT_EQ(back->sortingLayerName(), "Foreground");
    EXPECT_EQ(front->sortingLayerName(), "Default") << "only background renderers move";
    press();  // during the exit
    // The exit lasts one second. At 0.98 s nothing has been asked for; the extra 0.1 s goes past
    // the limit, and the press after it must not start a second level change.
    t.runFor(0.98f);
    EXPECT_EQ(levelChanges(), 0);
    EXPECT_EQ(gs->NextLevelName(), "");
    t.runFor(0.1f);
    press();
    t.runFor(2);
    EXPECT_EQ(levelChanges(), 1);
    EXPECT_EQ(gs->NextLevelName(), "01_02_salon");
    EXPECT_EQ(gs->_fromPortal, "Right") << "the next room places the ghost at this portal's marker";
    // Back to a negative value, so the timer can't run out again and ask for the room once more.
    EXPECT_EQ(portal()->timerGhostOutScreen, -1);
}

// --- presses that do nothing

struct Ignored {
    const char* what;
    // Applied to the portal once the room has started, so each case adds a single obstacle to a
    // portal that would otherwise accept the press.
    std::function<void(PortalTest&)> arrange;
};
void PrintTo(const Ignored& c, std::ostream* os) { *os << c.what; }
struct IgnoredPress : PortalTest, ::testing::WithParamInterface<Ignored> {};

TEST_P(IgnoredPress, LeavesThePortalIdleAndSaysNothing) {
    // Unlocked explicitly, so that a refusal comes from the arranged obstacle.
    enter("Right", R"("isActive": true,)");
    GetParam().arrange(*this);
    press();
    expectIdle();
    EXPECT_TRUE(box()->said.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IgnoredPress,
    ::testing::Values(Ignored{"locked", [](PortalTest& t) { t.portal()->isActive = false; }},
                      Ignored{"too far", [](PortalTest& t) { t.portal()->isTooFar = true; }},
                      Ignored{"a bubble", [](PortalTest&) { eng::World::current()->createObject("b")->setTag("MessageBox"); }},
                      Ignored{"a cut-scene", [](PortalTest&) { CutSceneComponent::inCutscene = true; }}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST_F(PortalTest, AnOpenActionBarHoldsThePressUntilItCloses) {
    std::string err;
    // The pack is opened and a canvas created before the action bar is requested, so that the bar
    // has both when it is built.
    ASSERT_TRUE(eng::Assets::instance().openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", err)) << err;
    enter("Right");
    t.world.createObject("Canvas_UI")->addComponent<eng::Canvas>();
    MenuComponent* bar = MenuComponent::Instance();
    ASSERT_NE(bar, nullptr);
    bar->gameObject()->setActive(true);
    ASSERT_TRUE(MenuComponent::Active());
    press();
    expectIdle();
    // The same press goes through once the bar is closed, which shows that the earlier one left
    // nothing behind.
    bar->gameObject()->setActive(false);
    press();
    expectAccepted();
    // The objects go before the pack is closed, so none of them outlives the assets it uses.
    t.world.destroyAllObjects();
    eng::Assets::instance().close();
}

TEST_F(PortalTest, OnlyPressesOnItsOwnObjectCountAndAMapPortalIgnoresOpenBoxes) {
    enter("Left");
    press(t.world.createObject("elsewhere"));
    expectIdle();
    // The bubble would stop a press on an ordinary portal; mapPortal is what lets this one
    // through.
    portal()->mapPortal = true;
    t.world.createObject("bubble")->setTag("MessageBox");
    press();
    expectAccepted();
}

// --- unlocking

struct Unlock {
    const char* cursor;
    const char* name;  // after unlocking
};
void PrintTo(const Unlock& c, std::ostream* os) { *os << c.cursor; }
struct Unlocking : PortalTest, ::testing::WithParamInterface<Unlock> {};

TEST_P(Unlocking, TheEnigmaOpensThePortalAndItsCursorCanRenameIt) {
    const Unlock& c = GetParam();
    enter("stairs", std::string(R"("isActive": false, "canIPassWithObject": false, "enigmaBlockDoor": true, "enigmaName": ")") +
                        kLock + R"(", "cursorName": ")" + c.cursor + R"(",)");
    // Switched off by hand, so that finding it on after the unlocking proves the portal did it.
    collider()->setEnabled(false);
    press();
    EXPECT_FALSE(portal()->firstClick) << "locked";

    // No frame runs between the save and the checks: the portal reacts to the saved enigma at
    // once.
    save().UpdateEnigma(kLock);
    EXPECT_TRUE(portal()->isActive);
    EXPECT_TRUE(portal()->canIPassWithObject);
    EXPECT_TRUE(collider()->enabled());
    EXPECT_EQ(go->getComponent<MouseComponent>()->pointerName, c.cursor);
    // The new name matters beyond its looks, because the direction is read from it: "goDown"
    // leaves downwards and "goTop" upwards, whereas "stairs" keeps its name and is crossed in
    // place.
    EXPECT_EQ(go->name(), c.name);

    press();
    expectAccepted();
    // Long enough for the walk of five units and the second of exit that follows it.
    t.runFor(3);  // without a direction, the walk onto the portal comes first
    EXPECT_EQ(gs->_fromPortal, c.name) << "the next room receives the new name";
}

INSTANTIATE_TEST_SUITE_P(Cursors, Unlocking,
                         ::testing::Values(Unlock{"cursor_down", "goDown"}, Unlock{"cursor_top", "goTop"},
                                           Unlock{"cursor_action", "stairs"}),
                         [](const auto& info) { return std::string(info.param.cursor); });

TEST_F(PortalTest, APortalWhoseEnigmaIsSavedStartsUnlockedAndStopsListening) {
    save().UpdateEnigma(kLock);
    // The JSON says the portal is locked; the enigma already in the save overrides that when the
    // portal starts.
    enter("Top", std::string(R"("isActive": false, "enigmaName": ")") + kLock + R"(",)");
    EXPECT_TRUE(portal()->isActive);
    press();
    expectAccepted();
}

// --- carried objects

struct Carried {
    // One load and one set of portal fields, with the outcome: accepted or not, and the message
    // the box should have received.
    const char* what;
    const char* fields;
    const char* carried;  // "" for nothing
    bool withBox;
    bool accepted;
    const char* said;  // "" for nothing
};
void PrintTo(const Carried& c, std::ostream* os) { *os << c.what; }
struct CarriedObject : PortalTest, ::testing::WithParamInterface<Carried> {};

TEST_P(CarriedObject, IsLetThroughOrRefused) {
    const Carried& c = GetParam();
    enter("Right", c.fields, c.withBox);
    PosessibleComponent* carried = nullptr;
    if (*c.carried) {
        carried = carry(c.carried);
        // Sets the object's side of the link as well, so that object and possessor name each other
        // when the portal starts a drop.
        carried->setPossessor(possessor);
    }
    press();
    if (c.accepted) {
        expectAccepted();
    } else {
        expectIdle();
    }
    // Without a box there is nothing to read, and box() is null.
    if (c.withBox) {
        const std::vector<std::string> said = *c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{};
        EXPECT_EQ(box()->said, said);
    }
    if (carried) {
        // The drop follows unpossesObject alone. Even a refused press starts it, as the row
        // "excluded_dropped_still_refused" shows.
        EXPECT_EQ(carried->animUnPossess, portal()->unpossesObject) << "the drop begun";
    }
}

// A limit applies only to a ghost that carries something, and compares whole names: "lantern" in
// the list does not admit "lantern_old". Exclusion is tested before the drop can help, and an
// empty message id refuses without a word.
INSTANTIATE_TEST_SUITE_P(
    Cases, CarriedObject,
    ::testing::Values(
        Carried{"limit_nothing_carried", R"("limitToObjects": ["key"],)", "", true, true, ""},
        Carried{"limit_listed", R"("limitToObjects": ["key", "lantern"],)", "lantern", true, true, ""},
        Carried{"limit_not_listed", R"("limitToObjects": ["key"],)", "lantern", true, false, "toobig"},
        Carried{"limit_name_contains", R"("limitToObjects": ["lantern"],)", "lantern_old", true, false, "toobig"},
        Carried{"excluded", R"("excludeObjects": ["lantern"],)", "lantern", true, false, "excluded"},
        Carried{"excluded_silently", R"("excludeObjects": ["lantern"], "excludedItemMessageId": "",)", "lantern", true,
                false, ""},
        Carried{"excluded_dropped_still_refused", R"("excludeObjects": ["lantern"], "unpossesObject": true,)", "lantern",
                true, false, "excluded"},
        Carried{"dropped_and_let_through", R"("unpossesObject": true,)", "lantern", true, true, ""},
        Carried{"refused_without_a_box", R"("excludeObjects": ["lantern"],)", "lantern", false, false, ""},
        Carried{"limit_refused_without_a_box", R"("limitToObjects": ["key"],)", "lantern", false, false, ""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PortalTest, ARefusalIsNotSpokenOverABubbleOfAMapPortal) {
    enter("Salon", R"("mapPortal": true, "excludeObjects": ["lantern"],)");
    carry("lantern");
    // A map portal accepts a press in spite of the bubble, so the exclusion is still checked and
    // refuses; the bubble then keeps its message from being spoken.
    t.world.createObject("bubble")->setTag("MessageBox");
    press();
    expectIdle();
    EXPECT_TRUE(box()->said.empty());
}

TEST_F(PortalTest, APortalClosedToCarriedObjectsSwitchesOffTheFrameAfterAPickUpAndBackAfterTheDrop) {
    enter("Right", R"("canIPassWithObject": false,)");
    EXPECT_TRUE(collider()->enabled());
    PosessibleComponent* lantern = carry("lantern");
    // The portal notices the load in its own update, so the collider is still on until the next
    // frame.
    EXPECT_TRUE(collider()->enabled());
    t.frames(1);
    EXPECT_FALSE(collider()->enabled()) << "carrying, the ghost cannot even tap it";
    t.frames(2);
    EXPECT_FALSE(collider()->enabled());
    possessor->Unpossess();
    // Here no frame has run yet, so it can't be the portal that switched the collider on. The
    // frame after it shows that the portal does not switch it off again.
    EXPECT_TRUE(collider()->enabled()) << "the possessor switched it back on";
    t.frames(1);
    EXPECT_TRUE(collider()->enabled());

    // One that lets objects through stays on.
    portal()->canIPassWithObject = true;
    possessor->carry(lantern);
    t.frames(2);
    EXPECT_TRUE(collider()->enabled());
}

// --- crossings that cannot start

TEST_F(PortalTest, WithoutAGhostTheCrossingGivesTheRoomBackAndALaterPressGoesThrough) {
    enter("Right", "", true, false);
    press();
    // The checks of expectIdle() written out, leaving aside the ghost, which does not exist here.
    EXPECT_FALSE(portal()->firstClick);
    EXPECT_FALSE(objectLockHeld()) << "the room's objects are not left locked";
    EXPECT_EQ(PortalComponent::currentlyActive.get(), nullptr);
    EXPECT_LT(portal()->timerGhostOutScreen, 0);
    EXPECT_TRUE(t.log.contains("there is no ghost in the room; the crossing is called off"));

    addGhost();
    press();
    expectAccepted();
    // Just past the second that the exit lasts.
    t.runFor(1.1f);
    EXPECT_EQ(levelChanges(), 1);
}

TEST_F(PortalTest, ACrossingThatMeetsABubbleAtItsStartGivesTheRoomBack) {
    enter("Right");
    // Accepted as a press accepts it, then a bubble before the start.
    Utils::enableDisableObject(0, std::to_string(go->instanceId()));
    // Together with the lock above, this builds the state of an accepted press by hand. The lock
    // is taken under the portal's instance id, so that the portal's own release can undo it; under
    // another key it would stay held.
    portal()->firstClick = true;
    PortalComponent::currentlyActive = portal();
    eng::GameObject* bubble = t.world.createObject("bubble");
    bubble->setTag("MessageBox");
    portal()->HandleTransitionStart();
    expectIdle();
    EXPECT_TRUE(t.log.contains("a box or the action bar opened; the crossing is called off"));

    eng::destroy(bubble);
    // Lets the destroyed bubble leave the room, so the next press finds nothing in its way.
    t.frames(1);
    press();
    expectAccepted();
}

TEST_F(PortalTest, APortalWithoutALevelNameSaysSoAndStaysUsable) {
    enterRoom("01_01_hall", R"({"objects": [{"name": "Right", "tag": "Portal", "position": [5, 0, 0],
        "components": [{"type": "BoxCollider2D", "isTrigger": true}, {"type": "PortalComponent"}]}]})");
    addGhost();
    t.frames(1);
    go = t.find("Right");
    press();
    expectIdle();
    EXPECT_TRUE(t.log.contains("Portal must have a level name"));
    // Giving the name afterwards is enough: the failed press has released everything, and the
    // level name is read at the next press.
    portal()->nextLevel = "01_02_salon";
    press();
    expectAccepted();
}

// --- PortalBackgroundComponent

TEST_F(PortalTest, ABackgroundPortalSwitchesItsColliderOffWhenThePointerLeavesIt) {
    enterRoom("01_01_hall", R"({"objects": [{"name": "window", "tag": "Portal",
        "components": [{"type": "BoxCollider2D", "isTrigger": true}, {"type": "PortalBackgroundComponent", "nextLevel": "x"}]}]})");
    addGhost();
    t.frames(1);
    go = t.find("window");
    // An exit from some other object comes first, to show that the portal reacts only to its own.
    CursorScript::OnPointerExitEvent.invoke(t.world.createObject("other"));
    EXPECT_TRUE(collider()->enabled());
    CursorScript::OnPointerExitEvent.invoke(go);
    EXPECT_FALSE(collider()->enabled());
    // Looking for the base type finds the derived component, so code that searches for portals
    // sees this one too.
    EXPECT_NE(go->getComponent<PortalComponent>(), nullptr) << "a portal all the same";
}

// A portal that makes the ghost drop what it carries, with the real drop: it
// takes 50 frames whatever their length, the room change comes a second
// after the press. At any frame rate the object stays in the room left.
struct PortalDrop : possessiontest::PossessionWorld, ::testing::WithParamInterface<float> {};

TEST_P(PortalDrop, TheDroppedObjectStaysInTheRoomLeft) {
    // The frame length decides which ends first. At 0.02 s the 50 frames of the drop take 1 s, as
    // long as the exit; at 0.1 s they would take 5 s, so the room change comes after about ten
    // frames, in the middle of the drop.
    const float dt = GetParam();
    carryLantern();
    ASSERT_EQ(t.load(R"({"objects": [{"name": "doorRight", "tag": "Portal", "position": [9, -2, 0],
        "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [1, 4]},
                       {"type": "PortalComponent", "unpossesObject": true, "nextLevel": "01_02_salon"}]}]})"),
              0);
    t.frames(1);
    eng::GameObject* door = t.find("doorRight");
    CursorScript::OnObjectPointerDownEvent.invoke(door);
    ASSERT_TRUE(lantern->animUnPossess) << "the drop begun";
    // Frames are played one by one with the chosen length. The limit of 500 covers the second of
    // exit at each of the lengths and stops the loop if the change never comes.
    for (int i = 0; i < 500 && gs->NextLevelName() != "01_02_salon"; ++i) t.world.frame(dt);
    ASSERT_EQ(gs->NextLevelName(), "01_02_salon") << "the room change came";
    EXPECT_EQ(gs->_objectIdToTransfert, "") << "nothing goes through";
    // Both sides of the link must be cleared, even when the drop had no time to finish by itself.
    EXPECT_EQ(possessor->Possessed(), nullptr);
    EXPECT_EQ(lantern->Possessor(), nullptr);
    // "00_01_depart" is the room being left; the lantern's record has to be there, not in the next
    // room.
    const auto left = gs->GameDataManager()->GetObjectInLevel("00_01_depart");
    const bool saved = std::any_of(left.begin(), left.end(), [](const auto& r) { return r->objectId == "lantern"; });
    EXPECT_TRUE(saved) << "saved in the room left";
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, PortalDrop, ::testing::Values(0.02f, 0.03f, 0.04f, 0.1f),
                         [](const auto& info) { return std::to_string(int(info.param * 1000 + 0.5f)) + "ms"; });

}  // namespace
