/*
 * Drives the game's singleton through whole level changes: starting through the loader, leaving a
 * room with a save and a fade, arriving by a portal, the ways to menu and credits, and rooms that
 * fail to load. Later parts open the in-game screens and step the camera's scrolling by hand. The
 * usual path is startGame(), setNextLevelName(), then a scene load, whose loaded event sets the
 * room up. Player, portal, object and scroll locks live in static lists of Utils, so many tests
 * check that they are empty again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "engine/render/Camera.h"
#include "engine/render/ScreenOverlay.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/FaderComponent.h"
#include "game/core/LevelInfo.h"
#include "game/core/VelmorComponent.h"
#include "game/effects/BlackBands.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/JournalController.h"
#include "game/interface/JournalTabs.h"
#include "game/interface/LoadingDataPopup.h"
#include "game/interface/MainMenuController.h"
#include "game/player/GhostieComponent.h"
#include "game/player/CursorScript.h"
#include "game/player/InputManager.h"
#include "game/effects/ParticleSplashController.h"
#include "engine/ui/Button.h"
#include "game/player/PosessibleComponent.h"
#include "tests/game/core/LevelTestSupport.h"

namespace {

using leveltest::CarryingPossessor;

// As a ghost offset this means that none was set: the ghost then stands on the marker's own
// position.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Compares the axes one by one, so a failure shows which of them is off; the label is printed with
// it.
void expectNear(eng::Vec3 got, eng::Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3) << what;
}

struct GameSingletonTest : leveltest::LevelWorld {
    eng::GameObject* ghost() { return t.world.findWithTag("Player"); }
    // Where the room set-up put the ghost, before it starts to float after
    // its target: read in the loaded event, after the singleton's handler.
    eng::Vec3 placed{NAN, NAN, NAN};
    // Call it after startGame() and before the load. Listeners run in the order they were added,
    // so this one then reads the position the singleton has just set.
    void watchPlacement() {
        t.world.sceneLoaded.add([this](const eng::SceneInfo&) {
            if (eng::GameObject* g = ghost()) placed = g->transform()->position();
        });
    }
    eng::Vec3 cameraPos() { return eng::Camera::main()->transform()->position(); }
    // A started game standing in the hall, its fade-in over.
    GameSingleton* inHall() {
        GameSingleton* gs = startGame(true);
        // The name has to be set before the load: a room that is entered with no next level is not
        // set up at all.
        gs->setNextLevelName("01_01_hall");
        EXPECT_TRUE(loadScene("01_01_hall"));
        // The overlay keeps about e^(-1.5 t) of its black and goes off at 0.05, which takes close
        // to 2 s, so 2.5 s leave some room.
        t.runFor(2.5f);
        return gs;
    }
};

// One way to start a game. The level LoadGame() answers and the room entered are separate, because
// for a new game they differ: the record says 00_01_depart while the menu goes to 01_01_hall.
struct GameStart {
    bool newGame;
    const char* returned;  // what LoadGame answers
    const char* room;      // what the title menu then sets as the next level
};
struct StartingAGame : GameSingletonTest, ::testing::WithParamInterface<GameStart> {};

// Follows the full way in: the game is started, the title's choice is set as next level, and the
// loader scene reads it and loads the room. The loader's wait is checked from both sides, with
// nothing logged at 0.45 s and the load logged by 0.55 s. On arrival the room is recorded once,
// and for a saved game its solved enigma is already triggered.
TEST_P(StartingAGame, GoesThroughTheLoaderToTheRoomItNames) {
    const GameStart& c = GetParam();
    if (!c.newGame) writeSave("01_02_salon", {"01_02_salon_E01"});
    std::string level;
    GameSingleton* gs = startGame(c.newGame, &level);
    EXPECT_EQ(level, c.returned);
    EXPECT_TRUE(t.log.contains(std::string("RESULT: ") + c.returned));
    EXPECT_TRUE(gs->gameObject()->persistent());
    gs->setNextLevelName(c.room);

    watchPlacement();
    ASSERT_TRUE(loadScene("SceneLoader"));
    EXPECT_TRUE(t.log.contains("SceneLoader!!!"));
    t.runFor(0.45f);
    EXPECT_FALSE(t.log.contains("LOADING SCENE: ")) << "the loader waits 0.5 s";
    t.runFor(0.1f);
    EXPECT_TRUE(t.log.contains(std::string("LOADING SCENE: ") + c.room));
    ASSERT_TRUE(runUntilScene(c.room));

    EXPECT_EQ(GameSingleton::Instance(), gs);
    EXPECT_EQ(gs->CurrentLevelName(), c.room);
    ASSERT_NE(ghost(), nullptr);
    EXPECT_EQ(ghost()->name(), "ghostie");
    expectNear(placed, {0, 0, -4}, "entered without a portal: the ghost at the camera");
    const auto& rooms = gs->GameDataManager()->rooms;
    EXPECT_EQ(std::count(rooms.begin(), rooms.end(), c.room), 1);
    if (!c.newGame)
        EXPECT_TRUE(t.find("01_02_salon_E01")->getComponent<EnigmaComponent>()->trigger)
            << "the saved game's enigmas were read";
}

INSTANTIATE_TEST_SUITE_P(NewAndSaved, StartingAGame,
                         ::testing::Values(GameStart{true, "00_01_depart", "01_01_hall"},
                                           GameStart{false, "01_02_salon", "01_02_salon"}));

struct TheLoaderWithout : GameSingletonTest, ::testing::WithParamInterface<const char*> {};

// With no usable next level the loader chooses "menu" itself and writes that back to the
// singleton. An empty name and "menu" itself take the same path, and both bring up the loading
// text at once, before the usual half second has passed.
TEST_P(TheLoaderWithout, ALevelLoadsTheMenuAndShowsTheLoadingText) {
    auto* popup = t.world.createObject("loadingDataCanvas")->addComponent<LoadingDataPopup>();
    GameSingleton* gs = startGame(true);
    gs->setNextLevelName(GetParam());
    ASSERT_TRUE(loadScene("SceneLoader"));
    EXPECT_EQ(gs->NextLevelName(), "menu");
    EXPECT_TRUE(t.log.contains("SHOW LOADING POPUP"));
    EXPECT_TRUE(popup->canCount);
    EXPECT_EQ(popup->maxTimer, 40) << "the level-loading form of the text";
    t.runFor(0.55f);
    EXPECT_TRUE(t.log.contains("LOADING SCENE: menu"));
    EXPECT_TRUE(runUntilScene("menu"));
}

INSTANTIATE_TEST_SUITE_P(EmptyOrMenu, TheLoaderWithout, ::testing::Values("", "menu"));

// The newcomer does not take over: Instance() stays the first singleton throughout, and the
// newcomer is gone after a frame. The load is therefore asked of Instance(), which replaces its
// data manager with one for the new saved game.
TEST_F(GameSingletonTest, ASecondLevelHelperRemovesItselfAndTheFirstTakesTheNewSavedGame) {
    GameSingleton* first = startGame(true);
    t.frames(1);
    ::GameDataManager* before = first->GameDataManager();
    auto* second = t.world.createObject("LevelHelper")->addComponent<GameSingleton>();
    eng::Ref<GameSingleton> rsecond(second);
    EXPECT_EQ(GameSingleton::Instance(), first);
    GameSingleton::Instance()->LoadGame(GameDataManager::kSaveFileName, true);
    t.frames(1);
    EXPECT_FALSE(rsecond);
    EXPECT_EQ(GameSingleton::Instance(), first);
    EXPECT_NE(first->GameDataManager(), before);
}

// Pins the order of a level change. The bands are detached and the carried object's level is
// changed first, then the save is written, and the fade and the load come last. The save has to
// hold the new level before the screen darkens, since the old room's objects are gone once the
// load is done.
TEST_F(GameSingletonTest, ALevelChangeSavesThenFadesAndLoadsWhenTheScreenIsHalfDark) {
    GameSingleton* gs = inHall();
    // A carried lamp, side bands under the camera.
    auto* lamp = t.world.createObject("lamp");
    lamp->transform()->setPosition({5, 2, 0});
    lamp->addComponent<PosessibleComponent>();
    auto* lampId = lamp->addComponent<VelmorComponent>();
    lampId->objectId = lampId->prefabName = "lamp";
    ghost()->addComponent<CarryingPossessor>()->carry(lamp->getComponent<PosessibleComponent>());
    auto* bands = t.world.createObject("bands", eng::Camera::main()->transform())->addComponent<Velmor::BlackBands>();
    auto* overlay = t.world.findWithTag("Fader")->getComponent<eng::ScreenOverlay>();
    ASSERT_FALSE(overlay->enabled()) << "the room has faded in";
    // Two locks are taken under different keys: the singleton's own on the player and a foreign
    // one on the objects. Releasing the first must not touch the second, which stays until the
    // load.
    Utils::enableDisablePlayerControl(true, gs->lockKey());
    Utils::enableDisableObject(0, "menu");
    CutSceneComponent::inCutscene = false;

    gs->GoToLevel("01_02_salon");

    EXPECT_EQ(bands->transform()->parent(), nullptr) << "the bands are detached first";
    EXPECT_EQ(lampId->currentLevel, "01_02_salon");
    EXPECT_EQ(gs->_objectIdToTransfert, "lamp");
    EXPECT_TRUE(gs->islevelChanging);
    EXPECT_EQ(Utils::callersPlayer.size(), 0u) << "the singleton's own player lock is released";
    EXPECT_EQ(Utils::callersObject.size(), 1u) << "other locks wait for the load";
    {
        Velmor::SaveGameData s = readSave();
        EXPECT_EQ(s.curLevel, "01_02_salon") << "written before the fade starts";
        const auto* vase = savedObject(s, "vase");
        ASSERT_NE(vase, nullptr);
        EXPECT_EQ(vase->currentLevel, "01_01_hall");
        EXPECT_EQ(vase->originLevel, "01_01_hall");
        EXPECT_FLOAT_EQ(vase->position.x, 2) << "a local position under \"Stuff\"";
        const auto* saved = savedObject(s, "lamp");
        ASSERT_NE(saved, nullptr);
        // The lamp's record names the new room as its current level and the hall as its origin.
        // The vase is left behind, so both of its levels name the hall.
        EXPECT_EQ(saved->currentLevel, "01_02_salon") << "the carried object's record moves with the ghost";
        EXPECT_EQ(saved->originLevel, "01_01_hall");
    }

    // The load is asked for in the first frame in which the fade reaches half
    // black: the alpha is read as the singleton reads it, at each request.
    // The scene may go in the same frame, so the alpha is taken before each
    // frame and the step the fade takes in it worked out.
    float alphaBefore = -1;
    int loadFrame = -1;
    // Counts the log lines already looked at, so the inner loop reads just the new ones and ties
    // the message to the frame that wrote it.
    size_t seen = 0;
    for (int i = 0; i < 60 && loadFrame < 0; ++i) {
        alphaBefore = overlay->color.a;
        t.frames(1);
        for (; seen < t.log.lines.size(); ++seen)
            if (t.log.lines[seen].text == "LoadFromUpdate -----") loadFrame = i;
    }
    EXPECT_GT(loadFrame, 5) << "the fade takes its time";
    EXPECT_LT(alphaBefore, 0.5f) << "not yet half dark before the frame of the load";
    // A step of the fade closes 1.5 x dt of the gap to black. With a frame of 0.02 s, for example,
    // 0.488 becomes 0.488 + 0.512 x 0.03, about 0.503, which is the first value past one half.
    EXPECT_GE(alphaBefore + (1 - alphaBefore) * 1.5f * t.dt(), 0.5f) << "half dark in it";
    EXPECT_TRUE(Utils::callersObject.empty()) << "every lock is cleared just before the load";
    EXPECT_TRUE(Utils::objectsToEnable.empty());
    ASSERT_TRUE(runUntilScene("01_02_salon"));
    EXPECT_EQ(gs->CurrentLevelName(), "01_02_salon");
}

// A zone scene the ghost floats into on its way out takes the player's
// control while the room fades; the level change empties its lock, and the
// cursor it made deaf to the room answers the next room's objects again.
TEST_F(GameSingletonTest, APlayerLockTakenDuringTheFadeOutLeavesTheNextRoomsCursorLive) {
    GameSingleton* gs = inHall();
    auto* cursor = t.world.createObject("Cursor")->addComponent<CursorScript>();
    t.frames(1);
    gs->GoToLevel("01_02_salon");
    t.frames(2);
    // The lock is taken two frames into the fade, after the level change released the player and
    // before the load clears the lists. That clearing has to wake the cursor too, not just empty
    // the list.
    Utils::enableDisablePlayerControl(true, "whisper");
    ASSERT_TRUE(cursor->blockWhenUI);
    ASSERT_TRUE(runUntilScene("01_02_salon"));
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_FALSE(cursor->blockWhenUI) << "taps reach the objects of the new room";
}

TEST_F(GameSingletonTest, ALevelChangeToNoLevelIsRefusedAndTheSaveKeepsItsRoom) {
    GameSingleton* gs = inHall();
    // Goes to the salon first, so that the save names a room that the refused change could spoil.
    gs->GoToLevel("01_02_salon", true);
    ASSERT_TRUE(runUntilScene("01_02_salon"));
    t.runFor(2.5f);
    // An empty target is refused before anything is saved. Had it been written, the save would
    // name no room to continue in.
    gs->OnPortalClick("Right", "");
    EXPECT_TRUE(t.log.contains("a level change names no level"));
    EXPECT_FALSE(gs->islevelChanging);
    EXPECT_EQ(readSave().curLevel, "01_02_salon");
    t.runFor(1);
    EXPECT_EQ(t.world.activeScene().name, "01_02_salon");
}

TEST_F(GameSingletonTest, WithoutFadeTheLevelLoadsAtOnce) {
    GameSingleton* gs = inHall();
    auto* overlay = t.world.findWithTag("Fader")->getComponent<eng::ScreenOverlay>();
    Utils::enableDisableScrolling(true, "cutscene");
    CutSceneComponent::inCutscene = true;
    gs->disableHUD = true;

    // The second argument skips the fade, so the scroll lock, the cut-scene flag and the hidden
    // HUD are all reset within this call. The save is asked for before the cut-scene flag is
    // cleared, and that is why no file appears.
    gs->GoToLevel("01_02_salon", true);

    EXPECT_FALSE(gs->islevelChanging);
    EXPECT_TRUE(t.log.contains("GoToLevel"));
    EXPECT_TRUE(GameManager::Instance()->isSceneLoading) << "the load was asked for in this call";
    EXPECT_FALSE(gs->disableScrolling);
    EXPECT_TRUE(Utils::callersScroll.empty());
    EXPECT_FALSE(CutSceneComponent::InCutscene());
    EXPECT_FALSE(gs->disableHUD);
    EXPECT_FALSE(overlay->enabled()) << "no fade";
    EXPECT_FALSE(saveExists()) << "a cut-scene was running when the save was asked for";
    ASSERT_TRUE(runUntilScene("01_02_salon"));
}

// One portal and what is expected after it: the offset given to the ghost, the places of camera
// and ghost, and whether the salon has a marker for that portal.
struct Arrival {
    const char* portal;
    float positionGhost;
    eng::Vec3 camera;
    eng::Vec3 ghost;
    bool marker;
};
struct ArrivingThrough : GameSingletonTest, ::testing::WithParamInterface<Arrival> {};

// The marker's name is made of the room left and the portal, such as 01_01_hall-Right. It gives
// the camera its place, held inside the room's bounds, and the ghost its own spot, to which the
// offset is added. The portal name is used up by the arrival, so a later load without a portal
// does not find it.
TEST_P(ArrivingThrough, APortalUsesTheMarkerOfTheRoomLeftAndThePortalAndOffsetsAlongItsAxis) {
    const Arrival& c = GetParam();
    GameSingleton* gs = inHall();
    gs->setPositionGhost(c.positionGhost);
    watchPlacement();
    gs->OnPortalClick(c.portal, "01_02_salon");
    ASSERT_TRUE(runUntilScene("01_02_salon", 80));

    expectNear(cameraPos(), c.camera, "camera");
    ASSERT_NE(ghost(), nullptr);
    expectNear(placed, c.ghost, "ghost");
    EXPECT_TRUE(gs->_fromPortal.empty());
    auto* gc = ghost()->getComponent<GhostieComponent>();
    // Without a marker there is no start point to hold anything, so the ghost's component is
    // enabled from the start.
    if (!c.marker) {
        EXPECT_EQ(gs->StartPoint(), nullptr);
        EXPECT_TRUE(gc->enabled());
        return;
    }
    ASSERT_NE(gs->StartPoint(), nullptr);
    EXPECT_EQ(gs->StartPoint()->name(), std::string("01_01_hall-") + c.portal);
    expectNear(gs->StartPoint()->transform()->position(), c.camera, "the marker holds the camera");
    EXPECT_FALSE(gc->enabled());
    EXPECT_TRUE(gs->disableRefreshCursor);
    // Whatever moves the camera in the first half second, it goes back.
    t.frames(1);
    // Pushes the camera away by hand. One frame later it must be back on the marker, and after
    // half a second the hold ends, the ghost is enabled and the cursor refreshes again.
    eng::Camera::main()->transform()->setPosition({-3, -3, -10});
    t.frames(1);
    expectNear(cameraPos(), c.camera, "held by the marker");
    t.runFor(0.5f);
    EXPECT_TRUE(gc->enabled());
    EXPECT_FALSE(gs->disableRefreshCursor);
}

// The salon is 40 by 20 (-10..30, -5..15), the view 16/9 x 5 wide each side of
// its centre and 5 high; its scale for the ghost is 2.
INSTANTIATE_TEST_SUITE_P(
    Portals, ArrivingThrough,
    ::testing::Values(
        // The marker near the right edge: the view's right edge on camMaxX.
        Arrival{"Right", kNaN, {30 - 5 * 16.0f / 9, 0, -10}, {27, 1, -4}, true},
        Arrival{"Right", 1.5f, {30 - 5 * 16.0f / 9, 0, -10}, {27, 1 + 2 * 1.5f, -4}, true},
        Arrival{"Top", 1.5f, {0, 10, -10}, {0 + 2 * 1.5f, 12, -4}, true},
        // No marker of that name: the new ghost stays at the camera.
        Arrival{"Nowhere", 1.5f, {0, 0, -10}, {0, 0, -10}, false}));

TEST_F(GameSingletonTest, InARoomNarrowerThanTheViewTheArrivalCameraIsCentredOnZero) {
    GameSingleton* gs = inHall();
    // Sets the portal by hand, as a click would; with the hall as current level the marker looked
    // for is 01_01_hall-Left.
    gs->_fromPortal = "Left";
    gs->setNextLevelName("02_01_cellar");
    enterScene("02_01_cellar", R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "position": [5, 5, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
        {"name": "_controller", "components": [{"type": "LevelInfo", "noFog": true}]},
        {"name": "bottomLeft", "position": [-3, -2, 0]},
        {"name": "topRight", "position": [5, 4, 0]},
        {"name": "01_01_hall-Left", "position": [1, 1, 0], "children": [{"name": "ghostiePosition", "position": [0, 0, -4]}]}
    ]})");
    // The room is 8 by 6 and the view 10 high and wider still, so no camera place keeps the view
    // inside. The camera goes to 0, 0, which is neither the marker at 1, 1 nor where it stood at
    // 5, 5, and keeps its depth.
    expectNear(cameraPos(), {0, 0, -10}, "narrower than the view both ways");
    EXPECT_TRUE(gs->disableHorizontalScroll);
    EXPECT_TRUE(gs->disableVerticalScroll);
}

// Scrolling along an axis is off unless the room is larger than the view there. A room of exactly
// 20 by 10 scrolls neither way, 20.5 wide scrolls sideways, and 11 high scrolls up and down. The
// limit itself counts as no scrolling.
TEST_F(GameSingletonTest, TheRoomsMarkersGiveTheBoundsAndItsSizeTheScrollFlagsAndMargins) {
    eng::Screen::setSize(1000, 500);  // aspect 2: with a size of 5 the view is 20 by 10
    GameSingleton* gs = startGame(true);
    struct Case {
        const char* name;
        float right, top;  // topRight; bottomLeft is (-10, -5)
        bool horizontalOff, verticalOff;
    } cases[] = {
        {"03_01_exact", 10, 5, true, true},
        {"03_02_wide", 10.5f, 5, false, true},
        {"03_03_tall", 10, 6, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gs->setNextLevelName(c.name);
        enterScene(c.name, std::string(R"({"objects": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
            {"name": "_controller", "components": [{"type": "LevelInfo", "noFog": true}]},
            {"name": "bottomLeft", "position": [-10, -5, 0]},
            {"name": "topRight", "position": [)") + std::to_string(c.right) + ", " + std::to_string(c.top) + R"(, 0]}]})");
        EXPECT_DOUBLE_EQ(gs->CamMinX(), -10);
        EXPECT_DOUBLE_EQ(gs->CamMinY(), -5);
        EXPECT_DOUBLE_EQ(gs->CamMaxX(), c.right);
        EXPECT_DOUBLE_EQ(gs->CamMaxY(), c.top);
        EXPECT_EQ(gs->disableHorizontalScroll, c.horizontalOff);
        EXPECT_EQ(gs->disableVerticalScroll, c.verticalOff);
    }
    // The margins are a tenth of the screen on each side: 100 and 900 of 1000 across, 50 and 450
    // of 500 up.
    EXPECT_DOUBLE_EQ(gs->minLeft, 100);
    EXPECT_DOUBLE_EQ(gs->maxRight, 900);
    EXPECT_DOUBLE_EQ(gs->minDown, 50);
    EXPECT_DOUBLE_EQ(gs->maxTop, 450);

    // Without "topRight" the bounds of the room before stay.
    gs->setNextLevelName("03_04_half");
    enterScene("03_04_half", R"({"objects": [
        {"name": "_controller", "components": [{"type": "LevelInfo", "noFog": true}]},
        {"name": "bottomLeft", "position": [-40, -40, 0]}]})");
    // Both corners are needed. With one missing, even the corner that is there is not used: -10
    // stays although the scene has -40, and 6 is still the top of the tall room.
    EXPECT_DOUBLE_EQ(gs->CamMinX(), -10);
    EXPECT_DOUBLE_EQ(gs->CamMaxY(), 6);
    EXPECT_EQ(gs->CurrentLevelName(), "03_04_half");
}

TEST_F(GameSingletonTest, ScenesThatAreNoRoomsAreLeftAlone) {
    GameSingleton* gs = startGame(true);
    struct Case {
        const char* scene;
        const char* next;
        bool controller;
    } cases[] = {
        {"Credit", "x", true},       // the credits are skipped whatever they hold
        {"menu", "menu", false},     // no "_controller"
        {"menu", "menu", true},      // the title's own "_controller", back from the credits
        {"04_01_room", "", true},    // no next level set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        gs->setNextLevelName(c.next);
        // Set by hand to a known room before each load, so the check shows that the scene left it
        // alone.
        gs->_currentLevelName = "01_01_hall";
        enterScene(c.scene, std::string(R"({"objects": [)") +
                                (c.controller ? R"({"name": "_controller", "components": [{"type": "LevelInfo"}]})" : "") + "]}");
        EXPECT_EQ(gs->CurrentLevelName(), "01_01_hall");
        EXPECT_EQ(t.world.findWithTag("Player"), nullptr) << "no ghost is made";
    }
}

TEST_F(GameSingletonTest, TheRoomsSolvedEnigmasShowSolvedAndSolvedEnigmasGrantPowersEverywhere) {
    // The save holds the salon's first enigma, one from another room and two that give the ghost a
    // power. The salon must show its own first enigma as solved and the second as open, and the
    // ghost gets two powers but not the third.
    writeSave("01_02_salon", {"01_02_salon_E01", "01_01_hall_E01", GhostieComponent::ENIGMA_NAME_VISION,
                              GhostieComponent::ENIGMA_NAME_PASSER});
    GameSingleton* gs = startGame(false);
    gs->setNextLevelName("01_02_salon");
    ASSERT_TRUE(loadScene("01_02_salon"));
    EXPECT_TRUE(t.find("01_02_salon_E01")->getComponent<EnigmaComponent>()->trigger);
    EXPECT_FALSE(t.find("01_02_salon_E02")->getComponent<EnigmaComponent>()->trigger);
    auto* g = gs->Ghost();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->vision);
    EXPECT_TRUE(g->passer);
    EXPECT_FALSE(g->strongSoul);

    // Back in the hall: its own enigma shows solved, the powers come again,
    // and each room is recorded once however often it is entered.
    gs->setNextLevelName("01_01_hall");
    ASSERT_TRUE(loadScene("01_01_hall"));
    gs->setNextLevelName("01_02_salon");
    ASSERT_TRUE(loadScene("01_02_salon"));
    gs->setNextLevelName("01_01_hall");
    ASSERT_TRUE(loadScene("01_01_hall"));
    EXPECT_TRUE(t.find("01_01_hall_E01")->getComponent<EnigmaComponent>()->trigger);
    EXPECT_TRUE(gs->Ghost()->vision);
    const auto& rooms = gs->GameDataManager()->rooms;
    EXPECT_EQ(rooms, (std::vector<std::string>{"01_02_salon", "01_01_hall"}));
}

TEST_F(GameSingletonTest, FogIsHiddenShownOrBroughtByTheRoomsSetting) {
    GameSingleton* gs = startGame(true);
    struct Case {
        bool fogInScene;
        bool noFog;
        bool expectFog;       // an object tagged "Fog" afterwards
        bool expectVisible;   // and its renderer on
    } cases[] = {
        {true, true, true, false},
        {true, false, true, true},
        {false, false, true, true},  // the fog template
        {false, true, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(n));
        std::string name = "05_0" + std::to_string(++n) + "_fog";
        gs->setNextLevelName(name);
        std::string objs = std::string(R"({"name": "_controller", "components": [{"type": "LevelInfo", "noFog": )") +
                           (c.noFog ? "true" : "false") + "}]}";
        // The renderer starts in the opposite of the expected state: on where the fog must be
        // hidden, off where it must show. A room set-up that did nothing would fail both of these
        // cases.
        if (c.fogInScene)
            objs += R"(, {"name": "mist", "tag": "Fog", "components": [{"type": "SpriteRenderer", "enabled": )" +
                    std::string(c.noFog ? "true" : "false") + "}]}";
        enterScene(name, "{\"objects\": [" + objs + "]}");
        eng::GameObject* fog = t.world.findWithTag("Fog");
        ASSERT_EQ(fog != nullptr, c.expectFog);
        if (fog) EXPECT_EQ(fog->getComponent<eng::SpriteRenderer>()->enabled(), c.expectVisible);
    }
}

TEST_F(GameSingletonTest, TheWayToTheCreditsSavesOnceAndQuittingThereSavesTheLastRoom) {
    GameSingleton* gs = inHall();
    t.log.clear();
    // The second call comes while the first is still fading and must do nothing, so one write is
    // logged. The save keeps the hall as its level, because the credits are not a room to continue
    // in.
    gs->goToCredit();
    gs->goToCredit();
    EXPECT_EQ(logCount("WRITE ++++++++++++++++++++++++++++++++"), 1);
    EXPECT_EQ(gs->NextLevelName(), "Credit");
    EXPECT_EQ(readSave().curLevel, "01_01_hall");
    ASSERT_TRUE(runUntilScene("Credit", 80));
    EXPECT_FALSE(gs->goingToCredit) << "the load clears the guard";
    EXPECT_EQ(gs->CurrentLevelName(), "01_01_hall");

    // Overwrites the save with another name, so that finding the hall in it afterwards proves that
    // quitting wrote the file.
    writeSave("somewhere else");
    t.world.applicationQuit();
    EXPECT_EQ(readSave().curLevel, "01_01_hall");
}

TEST_F(GameSingletonTest, BackToTheMenuSavesHidesThePauseMenuAndGoesThroughReload) {
    GameSingleton* gs = inHall();
    auto* panel = t.world.createObject("PanelMenu");
    // The panel is made by the test and given to the singleton directly, since the hall's own
    // canvas need not bring one. Leaving must both switch it off and move it out of view.
    gs->menu = panel;
    auto* screens = t.find("Canvas_UI")->getComponent<MainMenuController>();
    screens->CurMenu = MainMenuController::CurrentMenu::Main;

    gs->goToMenu();
    EXPECT_EQ(screens->curMenu(), MainMenuController::CurrentMenu::None);
    EXPECT_EQ(gs->NextLevelName(), "Reload");
    EXPECT_TRUE(gs->islevelChanging);
    EXPECT_FALSE(panel->activeSelf());
    expectNear(panel->transform()->localPosition(), {3225, 156, 0}, "parked");
    EXPECT_EQ(readSave().curLevel, "01_01_hall");
    // The room's objects are saved on this way out as well, not just the level name.
    EXPECT_NE(savedObject(readSave(), "vase"), nullptr);
    ASSERT_TRUE(runUntilScene("Reload", 80));
    EXPECT_EQ(gs->CurrentLevelName(), "01_01_hall");
}

// No game was started, so there is no data manager and quitting must not create a file, which
// would later look like a game to continue.
TEST_F(GameSingletonTest, QuittingWithoutASavedGameWritesNothing) {
    t.world.createObject("LevelHelper")->addComponent<GameSingleton>();
    t.frames(1);
    t.world.applicationQuit();
    EXPECT_FALSE(saveExists());
}

// No room has been entered yet, so there is no current level to save. The level read from the file
// has to survive instead of being replaced by an empty name.
TEST_F(GameSingletonTest, QuittingBeforeTheFirstRoomKeepsTheSavedLevel) {
    writeSave("01_02_salon");
    startGame(false);
    t.frames(1);
    t.world.applicationQuit();
    EXPECT_EQ(readSave().curLevel, "01_02_salon");
}

TEST_F(GameSingletonTest, ARoomStartedByItselfReadsThePlayersSave) {
    writeSave("01_01_hall", {"01_01_hall_E01"});
    // The scene brings its own singleton with a start level, and nothing calls startGame() or sets
    // a next level first. The singleton reads the save itself, once, and then sets the room up as
    // after a normal load.
    enterScene("01_01_hall", R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
        {"name": "LevelHelper", "components": [{"type": "GameSingleton", "startLevelName": "01_01_hall"}]},
        {"name": "_controller", "components": [{"type": "LevelInfo", "noFog": true}]},
        {"name": "01_01_hall_E01", "tag": "Enigma", "components": [{"type": "EnigmaComponent"}]}
    ]})");
    t.frames(1);
    GameSingleton* gs = GameSingleton::Instance();
    ASSERT_NE(gs, nullptr);
    EXPECT_EQ(gs->CurrentLevelName(), "01_01_hall");
    ASSERT_NE(gs->GameDataManager(), nullptr);
    EXPECT_EQ(gs->GameDataManager()->LastLoadStatus(), GameDataManager::LoadStatus::Loaded);
    EXPECT_TRUE(t.find("01_01_hall_E01")->getComponent<EnigmaComponent>()->trigger);
    EXPECT_EQ(logCount("RESULT: 01_01_hall"), 1);
    EXPECT_NE(t.world.findWithTag("Player"), nullptr);
}

// --- rooms that cannot be loaded, and keys where there is no room

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(GameSingletonTest, ContinueIntoARoomThatCannotBeLoadedGoesBackAndLeavesTheSaveAsItWas) {
    writeSave("01_07_nowhere");
    const std::string path = dir + "/" + GameDataManager::kSaveFileName;
    const std::string before = fileBytes(path);
    // Two attempts show that the way back leaves a state from which Continue can be chosen again,
    // and that the same failure is not logged a second time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // What Continue does (a second start hands the first singleton the save).
        startGame(false);
        GameSingleton* gs = GameSingleton::Instance();
        gs->setNextLevelName("01_07_nowhere");
        ASSERT_TRUE(loadScene("SceneLoader"));
        t.runFor(0.55f);
        ASSERT_TRUE(runUntilScene("Reload", 60)) << "the way back to the title";
        EXPECT_EQ(gs->failedRoom, "01_07_nowhere");
        EXPECT_NE(gs->failedRoomReason.find("no bundle"), std::string::npos) << gs->failedRoomReason;
        // Dropping the data manager is what protects the file: the quit right after this has
        // nothing to write with, so the bytes stay the same.
        EXPECT_EQ(gs->GameDataManager(), nullptr) << "nothing of this game writes the save";
        t.world.applicationQuit();
        EXPECT_EQ(fileBytes(path), before);
    }
    int said = 0;
    for (const auto& l : t.log.lines)
        if (l.level == eng::LogLevel::Error && l.text.find("\"01_07_nowhere\" failed") != std::string::npos) ++said;
    EXPECT_EQ(said, 1) << "the same failure is logged once";
}

TEST_F(GameSingletonTest, ADoorIntoARoomThatCannotBeLoadedKeepsTheGhostInTheRoomItLeft) {
    GameSingleton* gs = inHall();
    // The handle tells whether the very same loaded scene is still there; the name alone would
    // also match a hall that had been loaded again.
    const int hall = t.world.activeScene().handle;
    gs->GoToLevel("01_07_nowhere", false);
    EXPECT_EQ(readSave().curLevel, "01_07_nowhere") << "saved before the fade, as any level change";
    t.runFor(2.5f);
    EXPECT_EQ(t.world.activeScene().handle, hall);
    EXPECT_EQ(gs->failedRoom, "01_07_nowhere");
    EXPECT_FALSE(gs->islevelChanging);
    // The change had already written the room that fails, so the way back has to save again.
    // Otherwise Continue would lead into the missing room.
    EXPECT_EQ(readSave().curLevel, "01_01_hall");
    EXPECT_NE(savedObject(readSave(), "vase"), nullptr) << "with the room's objects";
    auto* fader = t.world.findWithTag("Fader")->getComponent<FaderComponent>();
    EXPECT_FALSE(fader->sceneStarting) << "the room has faded in again";
    EXPECT_TRUE(Utils::callersPlayer.empty());
}

// The loader has no canvas and so no pause menu to open. The key must not set the menu flag or
// take a lock here, since no screen would be there to release it and the player would be stuck in
// the first room.
TEST_F(GameSingletonTest, TheMenuKeyInTheLoaderLeavesNothingBehind) {
    GameSingleton* gs = startGame(true);
    gs->setNextLevelName("01_01_hall");
    ASSERT_TRUE(loadScene("SceneLoader"));
    Key key("", InputManager::KeyName::Menu);
    key.curState = Key::KeyState::Pressed;
    InputManager::OnInputEvent.invoke(key);
    EXPECT_FALSE(gs->isMenuOn);
    EXPECT_FALSE(gs->UiIsOn());
    EXPECT_FALSE(gs->menu);
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_TRUE(Utils::callersScroll.empty());
    EXPECT_TRUE(Utils::callersPortal.empty());
    EXPECT_TRUE(Utils::callersObject.empty());
    t.runFor(0.55f);
    ASSERT_TRUE(runUntilScene("01_01_hall"));
    EXPECT_FALSE(gs->isMenuOn);
    EXPECT_TRUE(Utils::callersPlayer.empty()) << "the ghost is free in the first room";
}

// Both requests for the credits are dropped, the one during the fade and the one after Reload is
// active. The first would otherwise replace the target of the change already under way.
TEST_F(GameSingletonTest, BackToTheTitleChosenBeforeTheCreditsAreAskedForWins) {
    GameSingleton* gs = inHall();
    gs->goToMenu();
    gs->goToCredit();  // the final scene's routine, once its music has faded
    EXPECT_EQ(gs->NextLevelName(), "Reload");
    ASSERT_TRUE(runUntilScene("Reload", 80));
    gs->goToCredit();  // or after the load was asked for
    t.frames(5);
    EXPECT_EQ(t.world.activeScene().name, "Reload");
    EXPECT_EQ(gs->NextLevelName(), "Reload");
}

TEST(GameSingletonFrames, AMenuKeyHoldOffEndsAfterFifteenMoreFramesWhateverTheFrameRate) {
    for (float dt : {0.01f, 0.05f}) {
        SCOPED_TRACE(dt);
        eng::test::TestWorld w(dt);
        auto* gs = w.world.createObject("LevelHelper")->addComponent<GameSingleton>();
        w.frames(1);
        gs->startEscTimer = true;
        // At these frame times 15 frames last 0.15 s and 0.75 s, and the hold-off must still be on
        // in both. It ends in the 16th frame, where the counter also goes back to 0 for the next
        // use.
        w.frames(15);
        EXPECT_TRUE(gs->startEscTimer);
        w.frames(1);
        EXPECT_FALSE(gs->startEscTimer);
        EXPECT_EQ(gs->escTimer, 0);
    }
}

}  // namespace

namespace {

// The demo pack's departure room keeps the room contract.
TEST_F(GameSingletonTest, TheDemoDepartureIsARoomTheLoaderLeadsTo) {
    eng::Assets::instance().close();
    std::string err;
    ASSERT_TRUE(eng::Assets::instance().openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", err)) << err;
    GameSingleton* gs = startGame(true);
    gs->setNextLevelName("00_01_depart");
    ASSERT_TRUE(loadScene("SceneLoader"));
    t.runFor(0.55f);
    ASSERT_TRUE(runUntilScene("00_01_depart"));
    EXPECT_EQ(gs->CurrentLevelName(), "00_01_depart");
    EXPECT_NE(gs->info, nullptr);
    EXPECT_NE(gs->menuControll, nullptr);
    EXPECT_DOUBLE_EQ(gs->CamMinX(), -12);
    EXPECT_DOUBLE_EQ(gs->CamMaxX(), 12);
    EXPECT_DOUBLE_EQ(gs->CamMinY(), -5);
    EXPECT_DOUBLE_EQ(gs->CamMaxY(), 5);
    auto* fader = t.world.findWithTag("Fader")->getComponent<FaderComponent>();
    ASSERT_NE(fader, nullptr);
    t.runFor(2.5f);
    EXPECT_FALSE(fader->sceneStarting) << "the room fades in";

    // Coming back from the facade through its left portal.
    gs->_currentLevelName = "00_03_facade";
    // The room is loaded from itself here, so its name does not change and the new handle is the
    // sign that the load is done.
    const int before = t.world.activeScene().handle;
    gs->OnPortalClick("Left", "00_01_depart");
    for (int i = 0; i < 80 && t.world.activeScene().handle == before; ++i) t.frames(1);
    ASSERT_NE(t.world.activeScene().handle, before);
    ASSERT_NE(gs->StartPoint(), nullptr);
    EXPECT_EQ(gs->StartPoint()->name(), "00_03_facade-Left");
}

}  // namespace

// --- the in-game screens and the camera's scrolling

namespace {

// A room twice as wide as the view (size 5 on 1280 x 720: 17.8 by 10),
// with the screens' panels, the HUD's pause and journal buttons and the
// cursor. The journal panel carries its screen, with no zones or tabs.
const char* kScreensRoom = R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
    {"name": "_controller", "components": [{"type": "LevelInfo", "noFog": true}]},
    {"name": "bottomLeft", "position": [-8.9, -5, 0]},
    {"name": "topRight", "position": [26.7, 5, 0]},
    {"name": "Cursor", "components": [{"type": "CursorScript"}]},
    {"name": "Canvas_UI", "components": [{"type": "MainMenuController"}], "children": [
        {"name": "HUD", "children": [{"name": "HUD_Pause", "components": [{"type": "Button"}]},
                                     {"name": "HUD_Journal", "components": [{"type": "Button"}]},
                                     {"name": "HUD_Codex", "components": [{"type": "Button"}]},
                                     {"name": "HUD_Map", "components": [{"type": "Button"}]}]},
        {"name": "PanelMenu", "children": [
            {"name": "Resume", "components": [{"type": "Button"}]},
            {"name": "Journal", "components": [{"type": "Button"}]},
            {"name": "Codex", "components": [{"type": "Button"}]},
            {"name": "Map", "components": [{"type": "Button"}]},
            {"name": "Options", "components": [{"type": "Button"}]},
            {"name": "PanelOptions", "active": false}]},
        {"name": "Panel - journal", "position": [3000, 3000, 0],
         "components": [{"type": "JournalController"}, {"type": "JournalMenuController"}],
         "children": [{"name": "CloseScreen", "components": [{"type": "Button"}]}]},
        {"name": "Panel - codex", "position": [3000, 3000, 0]}]}
]})";

// Sends a key press through the same event the input manager uses, so what is tested includes the
// singleton's own listening and not just its methods.
void press(InputManager::KeyName k) {
    Key key("", k);
    key.curState = Key::KeyState::Pressed;
    InputManager::OnInputEvent.invoke(key);
}

}  // namespace

// One journal thread, revealed by "hall_keypad".
const char* kJournalDoc = R"({"hall_keypad": [{"zone": "01", "enigma": "manor", "step": 1, "main": true, "maxStep": 2}]})";

// Puts a started game into the gallery with its screens wired up. The journal's data is static and
// would pass from test to test, so it is reset before it is loaded and again at the end.
struct InGameScreens : GameSingletonTest {
    GameSingleton* gs = nullptr;
    void SetUp() override {
        GameSingletonTest::SetUp();
        JournalController::ResetStatics();
        JournalController::Load(kJournalDoc);
        gs = startGame(true);
        gs->setNextLevelName("04_01_gallery");
        enterScene("04_01_gallery", kScreensRoom);
        t.runFor(0.6f);  // the first move's and the arrival's hold-offs are over
    }
    void TearDown() override {
        GameSingletonTest::TearDown();
        JournalController::ResetStatics();
    }
    JournalController* journal() { return panel("Panel - journal")->getComponent<JournalController>(); }
    MainMenuController::CurrentMenu page() { return t.find("Canvas_UI")->getComponent<MainMenuController>()->curMenu(); }
    eng::GameObject* panel(const char* name) { return t.find("Canvas_UI")->transform()->find(name)->gameObject(); }
    // True while any player, portal or object lock is held. The scroll lock is not part of it and
    // is checked through disableScrolling.
    bool locked() const { return !Utils::callersPlayer.empty() || !Utils::callersPortal.empty() || !Utils::callersObject.empty(); }
    eng::Button* button(const char* path) {
        return t.find("Canvas_UI")->transform()->find(path)->gameObject()->getComponent<eng::Button>();
    }
};

TEST_F(InGameScreens, TheMenuKeyOpensAndClosesThePauseMenuWithItsHoldOff) {
    press(InputManager::KeyName::Menu);
    EXPECT_TRUE(gs->isMenuOn);
    EXPECT_TRUE(gs->UiIsOn());
    EXPECT_EQ(page(), MainMenuController::CurrentMenu::Main);
    EXPECT_TRUE(panel("PanelMenu")->activeSelf());
    EXPECT_TRUE(locked());
    EXPECT_TRUE(gs->disableScrolling);
    // The buttons as the saved game allows: nothing in the journal or the
    // codex, no map yet.
    EXPECT_FALSE(button("PanelMenu/Journal")->interactable());
    EXPECT_FALSE(button("PanelMenu/Codex")->interactable());
    EXPECT_FALSE(button("PanelMenu/Map")->interactable());

    press(InputManager::KeyName::Menu);  // within 15 frames: ignored
    EXPECT_TRUE(gs->isMenuOn);
    // One frame more than the 16 after which the hold-off has ended, so the next press counts.
    t.frames(17);
    press(InputManager::KeyName::Menu);
    EXPECT_FALSE(gs->isMenuOn);
    EXPECT_EQ(page(), MainMenuController::CurrentMenu::None);
    EXPECT_FALSE(panel("PanelMenu")->activeSelf());
    EXPECT_FALSE(locked());
    EXPECT_FALSE(gs->disableScrolling);

    // The HUD's button and the menu's Resume do the same.
    t.frames(17);
    button("HUD/HUD_Pause")->press();
    EXPECT_TRUE(gs->isMenuOn);
    button("PanelMenu/Resume")->press();
    EXPECT_FALSE(gs->isMenuOn);
    EXPECT_FALSE(locked());
}

TEST_F(InGameScreens, NoPauseWhileAMiniGameOrAPictureIsUp) {
    // The two tags mark things that lie over the room. While an object with either of them exists,
    // the menu key must neither open the menu nor leave a lock behind.
    for (const char* tag : {"MiniGame", "ImageText"}) {
        SCOPED_TRACE(tag);
        eng::GameObject* up = t.world.createObject("up");
        up->setTag(tag);
        t.frames(17);
        press(InputManager::KeyName::Menu);
        EXPECT_FALSE(gs->isMenuOn);
        // A refused press must take no lock, since no menu would be there to give it back.
        EXPECT_FALSE(locked());
        eng::destroy(up);
        t.frames(1);
    }
}

TEST_F(InGameScreens, TheControlsSheetTakesThePauseMenusPlace) {
    press(InputManager::KeyName::Menu);
    ASSERT_TRUE(gs->isMenuOn);
    // The sheet takes over the locks: the pause menu goes, yet the player stays locked until
    // hideControls(). UiIsOn() turns false shortly after although the sheet is up, so page() is
    // what tells that it is showing.
    gs->showControls();
    EXPECT_FALSE(gs->isMenuOn);
    EXPECT_FALSE(panel("PanelMenu")->activeSelf());
    EXPECT_EQ(page(), MainMenuController::CurrentMenu::Controls);
    EXPECT_TRUE(locked());
    t.runFor(0.2f);
    EXPECT_FALSE(gs->UiIsOn());
    gs->hideControls();
    EXPECT_EQ(page(), MainMenuController::CurrentMenu::None);
    EXPECT_FALSE(gs->isMenuOn);
    EXPECT_FALSE(locked());
}

TEST_F(InGameScreens, NoCodexJournalOrMapOpensOverAMiniGame) {
    // Each has something to show.
    gs->GameDataManager()->UpdateEnigma("hall_keypad");
    gs->GameDataManager()->UpdateCodex("codex_manor");
    gs->GameDataManager()->UpdateEnigma("00_03_facade_E01-T-");
    t.frames(1);
    eng::GameObject* game = t.world.createObject("keypad");
    game->setTag("MiniGame");
    struct Case {
        const char* way;
        std::function<void()> ask;
    } cases[] = {
        {"d-pad up", [] { press(InputManager::KeyName::DPad_UP); }},
        {"d-pad down", [] { press(InputManager::KeyName::DPad_Down); }},
        {"d-pad left", [] { press(InputManager::KeyName::DPad_Left); }},
        {"the HUD's codex", [this] { button("HUD/HUD_Codex")->press(); }},
        {"the HUD's journal", [this] { button("HUD/HUD_Journal")->press(); }},
        {"the HUD's map", [this] { button("HUD/HUD_Map")->press(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // Lets any hold-off run out before each try, so that a refusal comes from the mini-game
        // and not from the key before.
        t.frames(17);
        c.ask();
        t.frames(1);
        EXPECT_FALSE(gs->UiIsOn());
        EXPECT_EQ(page(), MainMenuController::CurrentMenu::None);
        EXPECT_FALSE(locked());
    }
    // Once the game is over they open again.
    eng::destroy(game);
    t.frames(17);
    // The same key that was refused now opens the codex, which shows that the refusals left
    // nothing blocked.
    press(InputManager::KeyName::DPad_UP);
    EXPECT_TRUE(gs->isCodexOn);
}

TEST_F(InGameScreens, AJournalOpenedFromThePauseMenuReplacesItAndTheMenuKeyClosesIt) {
    gs->GameDataManager()->UpdateEnigma("hall_keypad");
    press(InputManager::KeyName::Menu);
    t.runFor(0.2f);
    button("PanelMenu/Journal")->press();
    eng::GameObject* journal = panel("Panel - journal");
    EXPECT_EQ(page(), MainMenuController::CurrentMenu::Journal);
    // The tag marks the open panel as a box, the same tag that freezes the camera in the scrolling
    // tests. It has to be taken off on closing, or the room would stay frozen.
    EXPECT_EQ(journal->tag(), "MessageBox");
    expectNear(journal->transform()->localPosition(), {0, 0, 0}, "in view");
    EXPECT_TRUE(this->journal()->displayed) << "the screen was told it opened";
    EXPECT_FALSE(panel("PanelMenu")->activeSelf());
    t.runFor(0.2f);
    EXPECT_TRUE(gs->isCodexOn);
    EXPECT_FALSE(gs->isMenuOn) << "0.1 s later only the panel flag remains";

    // Marks entries as read, so that closing has something to save; the flag is cleared and the
    // file appears.
    gs->GameDataManager()->journalChanged = true;
    press(InputManager::KeyName::Menu);
    // Sent away at once; later frames the screen keeps it further off.
    EXPECT_NEAR(journal->transform()->localPosition().x, 3000, 1e-3);
    t.runFor(0.2f);
    EXPECT_FALSE(gs->UiIsOn());
    EXPECT_EQ(page(), MainMenuController::CurrentMenu::None);
    EXPECT_EQ(journal->tag(), "Untagged");
    EXPECT_FALSE(this->journal()->displayed) << "the screen was told it closed";
    EXPECT_FALSE(locked());
    EXPECT_FALSE(gs->GameDataManager()->journalChanged) << "the read entries were saved";
    EXPECT_TRUE(saveExists());
}

// The back key goes back as on the title: the options, then the menu.
TEST_F(InGameScreens, TheBackKeyClosesThePauseMenusOptionsThenTheMenu) {
    press(InputManager::KeyName::ActionBottom);
    EXPECT_FALSE(gs->UiIsOn()) << "nothing open: nothing to go back from";
    press(InputManager::KeyName::Menu);
    t.runFor(0.4f);
    button("PanelMenu/Options")->press();
    eng::GameObject* options = panel("PanelMenu/PanelOptions");
    EXPECT_TRUE(options->activeSelf());
    // The same key is pressed twice and closes one layer each time: first the options, with the
    // menu still on, and then the menu and its locks.
    press(InputManager::KeyName::ActionBottom);
    EXPECT_FALSE(options->activeSelf());
    EXPECT_TRUE(gs->isMenuOn) << "the menu stays";
    press(InputManager::KeyName::ActionBottom);
    EXPECT_FALSE(gs->isMenuOn);
    EXPECT_EQ(page(), MainMenuController::CurrentMenu::None);
    EXPECT_FALSE(locked());
}

// A click or a tap on the journal's cross does what the menu key does.
TEST_F(InGameScreens, TheJournalsCrossClosesIt) {
    gs->GameDataManager()->UpdateEnigma("hall_keypad");
    t.frames(1);
    button("HUD/HUD_Journal")->press();
    EXPECT_EQ(page(), MainMenuController::CurrentMenu::Journal);
    // Lets the opening finish before the cross is pressed; the page flag is set a little after the
    // panel comes into view.
    t.runFor(0.2f);
    button("Panel - journal/CloseScreen")->press();
    t.runFor(0.2f);
    EXPECT_FALSE(gs->UiIsOn());
    EXPECT_EQ(page(), MainMenuController::CurrentMenu::None);
    EXPECT_FALSE(journal()->displayed);
    EXPECT_FALSE(locked());
}

TEST_F(InGameScreens, TheJournalOpensOnlyWithAnEntryAndItsHudButtonIsGreyUntilThen) {
    eng::Button* hud = button("HUD/HUD_Journal");
    EXPECT_FALSE(hud->interactable());
    press(InputManager::KeyName::DPad_Down);
    EXPECT_FALSE(gs->isCodexOn) << "an empty journal does not open";
    EXPECT_EQ(page(), MainMenuController::CurrentMenu::None);

    // Solving an enigma is not enough: this one has no thread in the journal's data, so the button
    // stays grey. "hall_keypad" has one and turns it on a frame later.
    gs->GameDataManager()->UpdateEnigma("some_door");  // no journal data
    t.frames(1);
    EXPECT_FALSE(hud->interactable());
    gs->GameDataManager()->UpdateEnigma("hall_keypad");
    t.frames(1);
    EXPECT_TRUE(hud->interactable());

    // The default selection waits 0.1 s; a tab left over from a zone shown
    // earlier is taken then, and the list is emptied on closing.
    eng::GameObject* tab = t.world.createObject("tab");
    tab->addComponent<eng::Button>();
    auto* menu = panel("Panel - journal")->getComponent<JournalMenuController>();
    menu->AddButton(tab);
    hud->press();
    EXPECT_TRUE(gs->isCodexOn);
    EXPECT_EQ(page(), MainMenuController::CurrentMenu::Journal);
    EXPECT_TRUE(journal()->displayed);
    // Nothing is selected in the call that opens the journal. 0.15 s later the 0.1 s delay has
    // passed and the first tab in the list is taken.
    EXPECT_EQ(menu->curButton.get(), nullptr);
    t.runFor(0.15f);
    EXPECT_EQ(menu->curButton.get(), tab) << "the first entry is selected after a delay";

    t.runFor(0.1f);
    gs->HideCodex();
    EXPECT_FALSE(journal()->displayed);
    EXPECT_TRUE(menu->buttons.empty());
    t.runFor(0.2f);
    EXPECT_FALSE(gs->UiIsOn());
}

// The keys ask the saved game at the moment they are pressed: the codex opens as soon as it has
// one entry, and the map once the facade's enigma is solved, with no frame needed in between. The
// refused presses start no hold-off that would swallow the next one.
TEST_F(InGameScreens, TheCodexKeyOpensOnlyWithEntriesAndTheMapOnlyAfterTheFacade) {
    press(InputManager::KeyName::DPad_UP);
    EXPECT_FALSE(gs->isCodexOn) << "an empty codex does not open";
    gs->GameDataManager()->UpdateCodex("codex_manor");
    press(InputManager::KeyName::DPad_UP);
    EXPECT_TRUE(gs->isCodexOn);
    EXPECT_EQ(page(), MainMenuController::CurrentMenu::Codex);
    t.runFor(0.2f);
    gs->HideCodex();
    t.runFor(0.2f);
    EXPECT_FALSE(gs->UiIsOn());

    press(InputManager::KeyName::DPad_Left);
    EXPECT_FALSE(gs->isMapOn);
    gs->GameDataManager()->UpdateEnigma("00_03_facade_E01-T-");
    press(InputManager::KeyName::DPad_Left);
    EXPECT_TRUE(gs->isMapOn);
    EXPECT_EQ(page(), MainMenuController::CurrentMenu::Map);
    EXPECT_TRUE(locked());
    t.frames(17);
    press(InputManager::KeyName::Menu);
    t.runFor(0.2f);
    EXPECT_FALSE(gs->isMapOn);
    EXPECT_FALSE(locked());
}

// Works on the gallery with the camera stepped by hand, so that one call to Scroll() can be
// measured by itself without running a frame.
struct Scrolling : InGameScreens {
    eng::Camera* cam() { return eng::Camera::main(); }
    // Puts the cursor and the ghost at screen points and runs one scroll step.
    eng::Vec3 step(eng::Vec2 cursor, eng::Vec2 ghostAt) {
        // Screen points are turned into world points with the camera as it stands now. They have
        // to be set anew for each step, because the camera's last move has shifted them on the
        // screen.
        CursorScript::Instance()->transform()->setPosition(cam()->screenToWorldPoint({cursor.x, cursor.y, 10}));
        ghost()->transform()->setPosition(cam()->screenToWorldPoint({ghostAt.x, ghostAt.y, 10}));
        const eng::Vec3 before = cam()->transform()->position();
        // The two rays are the lower left and upper right corners of the view, from which the
        // scroll works out how far the view reaches.
        gs->Scroll(cam()->viewportPointToRay({0, 0, 0}), cam()->viewportPointToRay({1, 1, 0}));
        return cam()->transform()->position() - before;
    }
};

TEST_F(Scrolling, TheBandsAndTheGhostChooseTheStep) {
    ASSERT_NE(CursorScript::Instance(), nullptr);
    ASSERT_NE(ghost(), nullptr);
    ASSERT_FALSE(gs->disableHorizontalScroll);
    ASSERT_TRUE(gs->disableVerticalScroll);
    struct Case {
        const char* what;
        eng::Vec2 cursor, ghost;
        float camX, dx;
    } cases[] = {
        {"right band, ghost inside", {1250, 360}, {640, 360}, 0, 0.2f * 0.2f},
        {"right band, ghost in the left fifth", {1250, 360}, {200, 360}, 0, 0},
        {"no band", {640, 360}, {640, 360}, 0, 0},
        {"left band, a hair from the left bound: k of what is left", {20, 360}, {640, 360}, 0, -0.2f * (8.9f - 8.8889f)},
        {"left band, the view past the left bound: pulled in by k of the overhang", {20, 360}, {640, 360}, -0.1f, 0.2f * (0.1f + 8.8889f - 8.9f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cam()->transform()->setPosition({c.camX, 0, -10});
        EXPECT_NEAR(step(c.cursor, c.ghost).x, c.dx, 1e-4);
    }
    // Fast at the border, slow inside.
    step({1250, 360}, {640, 360});
    EXPECT_FLOAT_EQ(gs->speedMod, 1.0f);
    step({640, 360}, {640, 360});
    EXPECT_FLOAT_EQ(gs->speedMod, 0.2f);
    // The cursor's speed is set by the same step that slows the camera when no band is touched.
    EXPECT_FLOAT_EQ(CursorScript::Instance()->cursor_speed, 1.8f);
}

TEST_F(Scrolling, TheViewStopsAtTheRightBoundAndComesBack) {
    const double viewHalf = 5.0 * 1280 / 720;
    // The camera has about 17.8 to travel. At the 0.04 a step seen in the table above that is some
    // 445 steps, so 2000 are plenty, and the bound is checked after each one.
    for (int i = 0; i < 2000; ++i) {
        step({1250, 360}, {640, 360});
        ASSERT_LE(cam()->transform()->position().x + viewHalf, gs->CamMaxX() + 1e-3);
    }
    EXPECT_NEAR(cam()->transform()->position().x + viewHalf, gs->CamMaxX(), 1e-2) << "the right edge was reached";
    for (int i = 0; i < 2000; ++i) {
        step({20, 360}, {640, 360});
        ASSERT_GE(cam()->transform()->position().x - viewHalf, gs->CamMinX() - 1e-3);
    }
    EXPECT_NEAR(cam()->transform()->position().x - viewHalf, gs->CamMinX(), 1e-2) << "and back to the left";
}

TEST_F(Scrolling, AnOpenBoxFreezesTheCameraAndTheCursorSpeed) {
    // A value the scroll does not set itself, so finding 7 afterwards shows that the speed was
    // left alone.
    CursorScript::Instance()->cursor_speed = 7;
    eng::GameObject* box = t.world.createObject("box");
    box->setTag("MessageBox");
    EXPECT_NEAR(step({1250, 360}, {640, 360}).x, 0, 1e-6);
    EXPECT_FLOAT_EQ(CursorScript::Instance()->cursor_speed, 7);
}

TEST_F(Scrolling, AReboundPullsTheViewInOnlyInARoomMuchWiderThanIt) {
    const eng::Vec3 bl{-9, -5, 0}, tr{9, 5, 0};  // an 18-wide view
    struct Case {
        double width;
        float dx;
    } cases[] = {{18 * 1.05, 0}, {18 * 1.15, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        cam()->transform()->setPosition({0, 0, -10});
        // The view overhangs the room's left bound by 0.2.
        gs->ReboundCamera(bl, tr, -8.8, -5, -8.8 + c.width, 5);
        EXPECT_NEAR(cam()->transform()->position().x, c.dx, 1e-4);
    }
    gs->disableHorizontalScroll = true;
    cam()->transform()->setPosition({0, 0, -10});
    // With the right bound at 30 the room is 38.8 wide, more than enough for a rebound, so the
    // flag alone keeps the camera still.
    gs->ReboundCamera(bl, tr, -8.8, -5, 30, 5);
    EXPECT_NEAR(cam()->transform()->position().x, 0, 1e-6) << "no horizontal rebound without horizontal scrolling";
}

TEST_F(Scrolling, ParallaxLayersFollowOnlyHalfASecondAfterAnArrival) {
    eng::GameObject* layer = t.world.createObject("layer");
    auto* p = layer->addComponent<ParallaxComponent>();
    p->speed = 1;
    p->altHorizontale = 1;
    gs->parallaxingObjects = {eng::Ref<eng::GameObject>(layer)};
    const eng::Vec3 start = layer->transform()->position();
    // The timer stands for the time since the arrival, set by hand here: 0.2 is inside the half
    // second in which the layers wait and 1 is past it. The camera moves in the first step, so the
    // layer's stillness is not just a matter of nothing happening.
    gs->timer = 0.2f;
    cam()->transform()->setPosition({0, 0, -10});
    EXPECT_GT(step({1250, 360}, {640, 360}).x, 0) << "the camera moves";
    expectNear(layer->transform()->position(), start, "the layer waits");
    gs->timer = 1;
    step({1250, 360}, {640, 360});
    EXPECT_NE(layer->transform()->position().x, start.x);
}
