/*
 * Plays touches, keys and pad input to a cursor in a small room and compares the events it raises,
 * in their order. The fixture loads the room, subscribes to the static events of CursorScript and
 * notes each as a few words, such as "down vase". A test feeds input or moves the cursor, runs
 * frames and takes the list, which empties it; what a preparing step raised must be taken before
 * the next check. A second fixture starts in pad play for the pull towards interactive objects.
 * The closing tests cover cancelled touches, Return, on-screen letter keys and W, A, S, D.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/assets/Assets.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LetterKeys.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"
#include "game/interface/MenuButtonComponent.h"
#include "game/player/CursorScript.h"
#include "game/player/InputManager.h"
#include "game/player/MouseComponent.h"
#include "game/player/PosessibleComponent.h"
#include "tests/game/player/PlayerTestSupport.h"

namespace {

using playertest::PlayerWorld;
using playertest::screenOf;
using Strings = std::vector<std::string>;
using eng::InputDevices;
using eng::Vec2;
using eng::Vec3;

// The room of these tests: a table with a vase standing in front of it, a
// lamp far left, two chairs of one name, an interface button at z -5 and a
// panel between the interface and the room at z -5.5.
constexpr const char* kRoom = R"({"objects": [
  {"name": "Cursor", "position": [0, 3, -1], "components": [{"type": "SpriteRenderer"}, {"type": "CursorScript"}]},
  {"name": "table", "position": [2, 0, 0], "components": [{"type": "BoxCollider2D", "size": [2, 2]}]},
  {"name": "vase", "position": [2.5, 0, -1], "components": [{"type": "BoxCollider2D", "size": [1, 1]}]},
  {"name": "lamp", "position": [-3, 0, 0], "components": [{"type": "BoxCollider2D", "size": [1, 1]}]},
  {"name": "chair", "position": [-3, -3, 0], "components": [{"type": "BoxCollider2D", "size": [1, 1]}]},
  {"name": "chair", "position": [-2, -3, 0], "components": [{"type": "BoxCollider2D", "size": [1, 1]}]},
  {"name": "button", "position": [3, -3, -5], "components": [{"type": "BoxCollider2D", "size": [1, 1]}]},
  {"name": "panel", "position": [3, 3, -5.5], "components": [{"type": "BoxCollider2D", "size": [1, 1]}]}
]})";

// The base set-up runs first because the room is loaded into the world it prepares. The two chairs
// share a name on purpose, and the vase covers only part of the table, so both can be pointed at.
struct CursorScriptTest : PlayerWorld {
    void SetUp() override {
        PlayerWorld::SetUp();
        ASSERT_EQ(t.load(kRoom), 0);
        cursor = t.find("Cursor")->getComponent<CursorScript>();
        // An event may carry no object, as the hover does over an empty spot; that is noted as
        // "-".
        auto name = [](eng::GameObject* o) { return std::string(o ? o->name() : "-"); };
        CursorScript::OnPointerDownEvent.add([this] { events.push_back("down"); }, listener);
        CursorScript::OnPointerUpEvent.add([this] { events.push_back("up"); }, listener);
        // `name` is a local of SetUp and the handlers run long after it returns, so they hold a
        // copy of it.
        CursorScript::OnObjectPointerDownEvent.add([=, this](eng::GameObject* o) { events.push_back("down " + name(o)); }, listener);
        CursorScript::OnObjectPointerUpEvent.add([=, this](eng::GameObject* o) { events.push_back("up " + name(o)); }, listener);
        CursorScript::OnObjectPointerDragEvent.add([=, this](eng::GameObject* o) { events.push_back("drag " + name(o)); }, listener);
        CursorScript::OnPointerEnterEvent.add([=, this](eng::GameObject* o) { events.push_back("enter " + name(o)); }, listener);
        CursorScript::OnPointerExitEvent.add([=, this](eng::GameObject* o) { events.push_back("exit " + name(o)); }, listener);
        CursorScript::OnPointerOverEvent.add([=, this](eng::GameObject* o) { events.push_back("over " + name(o)); }, listener);
        // The first frame starts the cursor and may raise a hover event of its own. It is dropped
        // so that each test begins with an empty list.
        t.frames(1);
        events.clear();
    }
    // Puts the cursor there and runs a frame.
    Strings hoverAt(float x, float y) {
        // Moves the object itself, with no device event, so no press and no change of input device
        // mixes into the hover events.
        cursor->transform()->setPosition({x, y, -1});
        t.frames(1);
        return take();
    }
    // Returns what was heard since the last call and leaves the list empty, so one expectation
    // never sees the events of an earlier step.
    Strings take() { return std::exchange(events, {}); }
    Vec3 at() const { return cursor->transform()->position(); }

    CursorScript* cursor = nullptr;
    Strings events;
};

TEST_F(CursorScriptTest, ATapOnAnEmptySpotRaisesOnlyThePointerEvents) {
    // Press and release come in separate frames. In each, the pointer event is raised before the
    // hover is worked out, hence "down" before "over -".
    frameWith([](InputDevices& d) { d.touchDown(1, screenOf(0, 4)); });
    frameWith([](InputDevices& d) { d.touchUp(1, screenOf(0, 4)); });
    EXPECT_EQ(take(), (Strings{"down", "over -", "up", "over -"}));
    // A touch takes the cursor to the finger at once, without a glide.
    EXPECT_NEAR(at().x, 0, 1e-4);
    EXPECT_NEAR(at().y, 4, 1e-4);
}

TEST_F(CursorScriptTest, APressOnTheNearestObjectDragsFromItsEighthFrameUntilTheRelease) {
    frameWith([](InputDevices& d) { d.touchDown(1, screenOf(2.5f, 0)); });
    // The vase stands in front of the table: the pick finds it first.
    EXPECT_EQ(take(), (Strings{"down", "down vase", "enter vase", "over vase"}));
    EXPECT_TRUE(cursor->checkDrag);
    // The press was the first frame held. Six more make seven, still without a drag, and the next
    // one is the eighth.
    t.frames(6);
    EXPECT_TRUE(take().empty()) << "seven frames held: no drag yet";
    t.frames(1);
    EXPECT_EQ(take(), Strings{"drag vase"});
    // The finger slides off the vase onto the table: the drag keeps the vase.
    frameWith([](InputDevices& d) { d.touchMove(1, screenOf(1.5f, 0)); });
    // The drag is raised before the hover changes, and it stays with the object that was pressed.
    // The hover follows the finger on its own.
    EXPECT_EQ(take(), (Strings{"drag vase", "exit vase", "enter table", "over table"}));
    frameWith([](InputDevices& d) { d.touchUp(1, screenOf(1.5f, 0)); });
    // The release goes to what is under the finger now, the table, and not to the vase that was
    // dragged.
    EXPECT_EQ(take(), (Strings{"up", "up table"}));
    t.frames(3);
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(cursor->canDrag);
    EXPECT_EQ(cursor->dragObj.get(), t.find("vase")) << "kept after the release";
}

TEST_F(CursorScriptTest, HoverEntersExitsAndIsOverOnlyWhenItChanges) {
    EXPECT_EQ(hoverAt(0, 4), Strings{"over -"});
    EXPECT_EQ(hoverAt(0, 4), Strings{"over -"}) << "every frame while nothing is hovered";
    // The table reaches from x 1 to 3 and the vase from 2 to 3, so 1.5 and 1.4 are on the table
    // alone and 2.5 is on both.
    EXPECT_EQ(hoverAt(1.5f, 0), (Strings{"enter table", "over table"}));
    EXPECT_TRUE(hoverAt(1.4f, 0.2f).empty()) << "still the table";
    EXPECT_EQ(hoverAt(2.5f, 0), (Strings{"exit table", "enter vase", "over vase"}));
    EXPECT_EQ(hoverAt(-3, 0), (Strings{"exit vase", "enter lamp", "over lamp"}));
    EXPECT_EQ(hoverAt(0, 4), (Strings{"exit lamp", "over -"}));
    // The hover compares names, not objects. Both chairs are called "chair", so going from one to
    // the other raises neither an exit nor an enter.
    EXPECT_EQ(hoverAt(-3, -3), (Strings{"enter chair", "over chair"}));
    EXPECT_TRUE(hoverAt(-2, -3).empty()) << "another object of the same name is not noticed";
}

TEST_F(CursorScriptTest, AnObjectDestroyedUnderTheCursorIsNeverAnnouncedAgain) {
    hoverAt(-3, 0);
    eng::destroy(t.find("lamp"));
    t.frames(1);
    // Whatever the frame of the destruction raised is dropped here; the test is about the moves
    // after it.
    take();
    EXPECT_EQ(hoverAt(0, 4), Strings{"over -"}) << "no exit for an object that is gone";
    EXPECT_EQ(hoverAt(1.5f, 0), (Strings{"enter table", "over table"}));
}

TEST_F(CursorScriptTest, OnlyTheInterfaceAnswersWhileTheCursorIsLimitedToIt) {
    // From here on a press in the room is still heard as "down", but it reaches no room object and
    // starts no drag.
    cursor->SetCursorInteractOnlyWithUI(true);
    // A room object at z 0: the press is heard, the object is not, and the
    // hover says nothing at all while the cursor stays over it.
    frameWith([](InputDevices& d) { d.touchDown(1, screenOf(-3, 0)); });
    EXPECT_EQ(take(), Strings{"down"});
    t.frames(3);
    EXPECT_TRUE(take().empty());
    frameWith([](InputDevices& d) { d.touchUp(1, screenOf(-3, 0)); });
    EXPECT_EQ(take(), Strings{"up"});
    EXPECT_FALSE(cursor->checkDrag);

    // The interface at z -5 works as always.
    frameWith([](InputDevices& d) { d.touchDown(1, screenOf(3, -3)); });
    EXPECT_EQ(take(), (Strings{"down", "down button", "enter button", "over button"}));
    frameWith([](InputDevices& d) { d.touchUp(1, screenOf(3, -3)); });
    take();

    // z -5.5 answers a real press but not an emulated one.
    frameWith([](InputDevices& d) { d.touchDown(1, screenOf(3, 3)); });
    // The button is left only now, because the cursor stayed on it after the release. The press on
    // the panel is announced before that change of hover.
    EXPECT_EQ(take(), (Strings{"down", "down panel", "exit button", "enter panel", "over panel"}));
    frameWith([](InputDevices& d) { d.touchUp(1, screenOf(3, 3)); });
    take();
    // With nothing it may press, the emulated press returns the cursor's own object and still
    // raises "down". The cursor stands over the panel at z -5.5, which this path leaves out while
    // the limit is on.
    EXPECT_EQ(cursor->EmulatePointerPress(), cursor->gameObject());
    EXPECT_EQ(take(), Strings{"down"});
    cursor->SetCursorInteractOnlyWithUI(false);
    // With the limit lifted, the same spot gives the panel.
    EXPECT_EQ(cursor->EmulatePointerPress(), t.find("panel"));
    EXPECT_EQ(take(), (Strings{"down", "down panel"}));
    EXPECT_FALSE(cursor->checkDrag) << "an emulated press starts no drag";
}

TEST_F(CursorScriptTest, AnOpenActionBarsButtonTakesThePressBeforeAnObjectInFrontOfIt) {
    // An object let go by the ghost stays at its depth, in front of the bar
    // opened over it.
    auto* dropped = t.world.createObject("dropped");
    // At z -4 this object is nearer than the button at z -0.014, so a pick by depth alone would
    // give it the press.
    dropped->transform()->setPosition({-3, 0, -4});
    dropped->addComponent<eng::BoxCollider2D>()->setSize({1, 1});
    auto* bar = t.world.createObject("ActionBar");
    auto* button = t.world.createObject("Posses", bar->transform());
    button->transform()->setPosition({-3, 0, -0.014f});
    button->addComponent<eng::BoxCollider2D>()->setSize({0.5f, 0.5f});
    int clicks = 0;
    button->addComponent<MenuButtonComponent>()->OnClick.addListener([&] { ++clicks; });
    t.frames(1);
    take();

    frameWith([](InputDevices& d) { d.touchDown(1, screenOf(-3, 0)); });
    frameWith([](InputDevices& d) { d.touchUp(1, screenOf(-3, 0)); });
    EXPECT_EQ(clicks, 1);
    // Entry 0 is the plain "down" of the pointer; entry 1 names the object that took the press.
    EXPECT_EQ(take().at(1), "down Posses");

    // Closed, the bar leaves the press to the room.
    bar->setActive(false);
    frameWith([](InputDevices& d) { d.touchDown(1, screenOf(-3, 0)); });
    frameWith([](InputDevices& d) { d.touchUp(1, screenOf(-3, 0)); });
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(take().at(1), "down dropped");
}

TEST_F(CursorScriptTest, TheGlowOfACarriedObjectLeavesThePressToWhatIsBehindIt) {
    // Carried, at the ghost's depth over the lamp: only its glow is in play.
    auto* carried = t.world.createObject("carried");
    carried->transform()->setPosition({-3, 0, -4});
    // The carried object has no collider itself. Its glow is the only thing at z -4 that could be
    // hit in front of the lamp at z 0.
    auto* glow = t.world.createObject("Glow", carried->transform());
    glow->addComponent<eng::Rigidbody2D>()->setBodyType(eng::RigidbodyType2D::Kinematic);
    glow->addComponent<eng::CircleCollider2D>()->setTrigger(true);
    // The layer alone decides whether the glow is passed over: position and collider stay the same
    // for the second half of the test.
    glow->setLayer(PosessibleComponent::kGlowLayerCarried);
    t.frames(1);
    take();
    frameWith([](InputDevices& d) { d.touchDown(1, screenOf(-3, 0)); });
    EXPECT_EQ(take().at(1), "down lamp");
    frameWith([](InputDevices& d) { d.touchUp(1, screenOf(-3, 0)); });
    take();
    // Let go, the same glow is the object's again and takes the press.
    glow->setLayer(PosessibleComponent::kGlowLayerFree);
    frameWith([](InputDevices& d) { d.touchDown(1, screenOf(-3, 0)); });
    EXPECT_EQ(take().at(1), "down Glow");
    frameWith([](InputDevices& d) { d.touchUp(1, screenOf(-3, 0)); });
}

TEST_F(CursorScriptTest, AnInactiveCursorIgnoresKeysAndRaisesNothing) {
    // Inactive hides the picture and silences the events, but the position is still updated.
    cursor->SetCursorActive(false);
    EXPECT_FALSE(t.find("Cursor")->getComponent<eng::SpriteRenderer>()->enabled());
    frameWith([](InputDevices& d) { d.touchDown(1, screenOf(-3, 0)); });
    frameWith([](InputDevices& d) { d.touchUp(1, screenOf(-3, 0)); });
    EXPECT_TRUE(take().empty());
    EXPECT_NEAR(at().x, -3, 1e-4) << "it still follows the finger";
    cursor->SetCursorActive(true);
    EXPECT_TRUE(t.log.contains("SET CURSOR ACTIVE!"));
    t.frames(1);
    // The hover over the lamp was not recorded while the cursor was inactive. It is therefore
    // announced as new in the first active frame, though the cursor has not moved.
    EXPECT_EQ(take(), (Strings{"enter lamp", "over lamp"}));
}

TEST_F(CursorScriptTest, TheStickMovesTheCursorWhichNeverLeavesTheScreen) {
    int pad = -1;
    frameWith([&pad](InputDevices& d) {
        // The number the pad gets on connecting is kept outside the lambda, because the later axis
        // event must name the same pad.
        pad = d.padConnect("Test pad");
        d.padAxisEvent(pad, eng::PadAxis::LeftX, 1);
    });
    ASSERT_EQ(manager->inputDevice(), InputManager::InputDevice::Gamepad);
    // Measured after the frame that brought the input, so that the next frame holds exactly one
    // full step: 1.6 / 30, about 0.053 units.
    const float x0 = at().x;
    t.frames(1);
    EXPECT_NEAR(at().x - x0, 1.6f / 30, 1e-4) << "cursor_speed over axisMod per physics step";
    EXPECT_FLOAT_EQ(at().z, -1);
    // 300 steps would cover about 16 units, well past the edge, so the limit is sure to be
    // reached. It lies at 0.49 of the width, about 8.71, a little inside the screen.
    t.frames(300);
    // 16:9 at 10 units high: the screen ends 8.89 units right of the centre.
    EXPECT_NEAR(at().x, 0.49f * 10 * 16 / 9, 1e-3);

    // A light push still moves at least 0.01 of an axis.
    frameWith([&](InputDevices& d) { d.padAxisEvent(pad, eng::PadAxis::LeftX, -0.201f); });
    const float x1 = at().x;
    t.frames(1);
    EXPECT_NEAR(at().x - x1, -1.6f * 0.01f, 1e-4);
}

// Starts in pad play, which the pull needs, with the cursor at (0, 3) over an empty spot. The
// distances in these tests are counted from there.
struct CursorMagnetTest : CursorScriptTest {
    void SetUp() override {
        CursorScriptTest::SetUp();
        manager->EmulateGamepad();
        cursor->transform()->setPosition({0, 3, -1});
        t.frames(1);
    }
    // The MouseComponent is what makes an object a target for the pull. No collider is added, so a
    // test that needs one adds it.
    MouseComponent* interactive(const char* name, Vec3 p) {
        auto* go = t.world.createObject(name);
        go->transform()->setPosition(p);
        return go->addComponent<MouseComponent>();
    }
    // Tab stands for the right bumper. It is down for one frame only, so a pull seen after this
    // call goes on without the key being held.
    void pressBumperR() {
        frameWith([](InputDevices& d) { d.keyEvent(eng::KeyCode::Tab, true); });
        frameWith([](InputDevices& d) { d.keyEvent(eng::KeyCode::Tab, false); });
    }
};

TEST_F(CursorMagnetTest, TheRightBumperPullsTheCursorOntoTheNearestInteractiveObject) {
    // All three are within one unit: 0.95, 0.9 and 0.1 away. The nearest has its marker disabled
    // and is passed over, which leaves the knob just ahead of "far".
    interactive("far", {0, 3.95f, 0});
    auto* knob = interactive("knob", {0.9f, 3, 0});
    interactive("hidden", {0.1f, 3, 0})->disableMarker = true;
    pressBumperR();
    EXPECT_TRUE(cursor->canMagnet);
    EXPECT_EQ(cursor->magnetObj.get(), knob->gameObject());
    // The pull takes several frames; 60 are enough for 0.9 units. On arrival canMagnet drops by
    // itself.
    t.frames(60);
    EXPECT_FALSE(cursor->canMagnet);
    EXPECT_NEAR(at().x, 0.9f, 1e-5);
    EXPECT_NEAR(at().y, 3, 1e-5);
}

TEST_F(CursorMagnetTest, ASnapPositionIsWhereThePullEnds) {
    auto* knob = interactive("knob", {0.5f, 3, 0});
    auto* snap = t.world.createObject("snap");
    // Straight below the knob, so the final y tells the two apart: 2.2 for the snap position and 3
    // for the knob.
    snap->transform()->setPosition({0.5f, 2.2f, 0});
    knob->snapPosition = snap;
    pressBumperR();
    t.frames(60);
    EXPECT_NEAR(at().x, 0.5f, 1e-5);
    EXPECT_NEAR(at().y, 2.2f, 1e-5);
}

TEST_F(CursorMagnetTest, NothingWithinOneUnitOrAnOffColliderMovesNothing) {
    // 1.05 is just out of reach. The other is only 0.3 away but its collider is switched off,
    // which rules it out, while an object with no collider at all can be a target.
    interactive("far", {1.05f, 3, 0});
    auto* off = interactive("off", {0.3f, 3, 0});
    off->gameObject()->addComponent<eng::BoxCollider2D>()->setEnabled(false);
    pressBumperR();
    t.frames(10);
    EXPECT_FALSE(cursor->canMagnet);
    EXPECT_FLOAT_EQ(at().x, 0);
    EXPECT_FLOAT_EQ(at().y, 3);
}

TEST_F(CursorMagnetTest, TheStickOrTheMouseStopsThePullAtOnce) {
    interactive("knob", {0.9f, 3, 0});
    pressBumperR();
    // The pull is under way but not finished, so there is still something to interrupt.
    t.frames(2);
    int pad = -1;
    frameWith([&pad](InputDevices& d) {
        pad = d.padConnect("Test pad");
        d.padAxisEvent(pad, eng::PadAxis::LeftY, -1);
    });
    t.frames(1);  // the cursor reads the stick in its physics step
    EXPECT_FALSE(cursor->canMagnet);
    EXPECT_FALSE(cursor->magnetObj);
    // The knob lies to the right at the cursor's height. A pull still running would change x,
    // whereas the stick pushed down changes only y.
    const float x = at().x;
    t.frames(5);
    EXPECT_FLOAT_EQ(at().x, x) << "the stick moves it down only";

    // The stick has to be back at zero before the bumper is pressed again, or it would stop the
    // new pull as well.
    frameWith([&](InputDevices& d) { d.padAxisEvent(pad, eng::PadAxis::LeftY, 0); });
    pressBumperR();
    ASSERT_TRUE(cursor->canMagnet);
    // A change of input device ends the pull inside the call; no frame is needed.
    manager->setInputDevice(InputManager::InputDevice::Mouse);
    EXPECT_FALSE(cursor->canMagnet);
}

TEST_F(CursorMagnetTest, TheMagnetNeedsAGamepadAndARoom) {
    interactive("knob", {0.9f, 3, 0});
    // The knob is as near as in the tests where it is pulled to, and the key is the same. Only the
    // input device differs.
    manager->setInputDevice(InputManager::InputDevice::Mouse);
    pressBumperR();
    EXPECT_FALSE(cursor->canMagnet);
}

TEST_F(CursorScriptTest, InTheTitleMenuTheCursorIsHiddenButStillPoints) {
    // Looked up before the scene changes. The cursor outlives the room, so both this pointer and
    // `cursor` can still be used in the menu.
    auto* sprite = t.find("Cursor")->getComponent<eng::SpriteRenderer>();
    t.world.requestSceneChange(eng::SceneInfo{0, "menu", ""}, [](eng::World& w, const eng::SceneInfo&) {
        nlohmann::json doc = nlohmann::json::parse(R"({"objects": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
            {"name": "New game", "position": [0, 0, -6], "components": [{"type": "BoxCollider2D"}]}]})");
        return eng::buildScene(w, doc, "menu.scene") == 0;
    });
    // The request is only noted when made; the new scene is built during this frame.
    t.frames(1);
    EXPECT_TRUE(t.log.contains("+++++++++++"));
    // Unlike SetCursorActive(false), the menu switches off the picture alone: isActive stays true
    // and presses are still announced.
    EXPECT_FALSE(sprite->enabled());
    EXPECT_TRUE(cursor->isActive);
    take();
    frameWith([](InputDevices& d) { d.touchDown(1, screenOf(0, 0)); });
    EXPECT_EQ(take(), (Strings{"down", "down New game", "enter New game", "over New game"}));
}

TEST_F(CursorScriptTest, ACursorThatStartsBeforeTheCursorSetTakesItWhenItArrives) {
    GameManager* gm = GameManager::Instance();
    // The test needs a start without a cursor set. Were one already loaded, the later arrival
    // would prove nothing.
    ASSERT_EQ(gm->cursorContainer, nullptr) << "no pack: the preload found no cursor set";
    cursor->SetCursorImage("cursor_question");
    EXPECT_TRUE(t.log.contains("Cursor 'cursor_question' not found!"));

    auto picture = [](const char* name) {
        auto s = std::make_shared<eng::Sprite>();
        s->name = name;
        return s;
    };
    auto set = std::make_shared<ScriptableContainer>();
    // The text in the middle checks that places are kept: it leaves slot 1 empty, and the third
    // entry does not move up into it.
    set->container = {picture("cursor_normal"), std::make_shared<eng::TextAsset>(), picture("cursor_question")};
    gm->cursorContainer = set;
    // The cursor is not told about the set. It looks for it again in its own frame and fills its
    // images then.
    t.frames(1);
    ASSERT_NE(cursor->images[0], nullptr);
    EXPECT_EQ(cursor->images[0]->name, "cursor_normal");
    EXPECT_EQ(cursor->images[1], nullptr) << "an entry that is not a picture leaves its slot empty";
    // Upper case on purpose: the picture is found by name without regard to case.
    cursor->SetCursorImage("CURSOR_QUESTION");
    EXPECT_EQ(t.find("Cursor")->getComponent<eng::SpriteRenderer>()->sprite->name, "cursor_question");
}

TEST_F(CursorScriptTest, ASecondCursorRemovesItself) {
    auto* other = t.world.createObject("Cursor2");
    // The check happens in the next frame, when the second cursor starts. The whole object goes,
    // not just the component, and the first stays the instance.
    other->addComponent<CursorScript>();
    t.frames(1);
    EXPECT_TRUE(t.log.contains("CursorScript.Another instance found! Deleting duplicate..."));
    EXPECT_EQ(CursorScript::Instance(), cursor);
    EXPECT_EQ(t.find("Cursor2"), nullptr);
}

}  // namespace

namespace {

// The platform cancels a touch (and every touch, on a loss of focus) without
// a release: the drag it started ends there, and nothing is clicked.
TEST_F(CursorScriptTest, ACancelledTouchEndsItsDragWithoutAClick) {
    // Both ways of cancelling run in one world, so the second pass also shows that a new press can
    // drag after a cancelled one.
    for (bool everyTouch : {false, true}) {
        SCOPED_TRACE(everyTouch ? "focus lost" : "touch cancelled");
        frameWith([](InputDevices& d) { d.touchDown(1, screenOf(2.5f, 0)); });
        // One more frame than the drag needs after the press, so it is certainly running when the
        // touch is cancelled.
        t.frames(8);
        ASSERT_TRUE(cursor->canDrag);
        take();
        frameWith([=](InputDevices& d) {
            if (everyTouch) d.cancelAllTouches();
            else d.touchCancel(1);
        });
        t.frames(20);
        const Strings after = take();
        for (const std::string& e : after) {
            // rfind from position 0 can match only at the very start, so this tests the first word
            // of the event. Hover events are still allowed.
            EXPECT_NE(e.rfind("drag", 0), 0u) << e;
            EXPECT_NE(e.rfind("up", 0), 0u) << e;
        }
        EXPECT_FALSE(cursor->canDrag);
        EXPECT_FALSE(cursor->checkDrag);
    }
}

// Return stands for a tap: it taps where the mouse pointer is, whatever
// the last touch was.
TEST_F(CursorScriptTest, ReturnTapsAtTheMousePointer) {
    // Leaves the last touch on the lamp, while the mouse then goes to the vase. A tap at the wrong
    // one of the two would name the lamp.
    frameWith([](InputDevices& d) { d.touchDown(1, screenOf(-3, 0)); });
    frameWith([](InputDevices& d) { d.touchUp(1, screenOf(-3, 0)); });
    frameWith([](InputDevices& d) { d.mouseMoveEvent(screenOf(2.5f, 0)); });
    take();
    // The key is followed like a finger: going down presses, and letting go, some frames later,
    // releases.
    frameWith([](InputDevices& d) { d.keyEvent(eng::KeyCode::Return, true); });
    Strings e = take();
    EXPECT_NE(std::find(e.begin(), e.end(), "down vase"), e.end()) << ::testing::PrintToString(e);
    EXPECT_NEAR(at().x, 2.5f, 1e-3);
    EXPECT_NEAR(at().y, 0, 1e-3);
    frameWith([](InputDevices& d) { d.keyEvent(eng::KeyCode::Return, false); });
    e = take();
    EXPECT_NE(std::find(e.begin(), e.end(), "up vase"), e.end()) << ::testing::PrintToString(e);
}

}  // namespace

namespace {

TEST_F(CursorScriptTest, WhileLetterKeysAreShownATapOnThemPressesNothingInTheRoom) {
    eng::ScreenKeyboard::reset();
    auto ui = eng::installUi(t.world, nullptr);
    eng::GameObject* c = t.world.createObject("Canvas");
    c->addComponent<eng::Canvas>();
    // Letter keys over the lamp, typing into a field elsewhere.
    eng::GameObject* f = t.world.createObject("Field", c->transform());
    f->addComponent<eng::RectTransform>()->setSizeDelta({100, 30});
    auto* field = f->addComponent<eng::InputField>();
    eng::GameObject* p = t.world.createObject("Keys", c->transform());
    auto* r = p->addComponent<eng::RectTransform>();
    // Anchored to the lower left corner of the screen and held by its own upper left corner, which
    // is put 100 left of the lamp and 60 above it. The panel reaches right and down from there,
    // over the lamp.
    r->setAnchors({0, 0}, {0, 0});
    r->setPivot({0, 1});
    const Vec2 lamp = screenOf(-3, 0);
    r->setAnchoredPosition({lamp.x - 100, lamp.y + 60});
    p->addComponent<eng::Image>();
    p->addComponent<eng::LetterKeys>()->field = field;
    t.frames(1);
    ASSERT_EQ(eng::LetterKeys::shownCount(), 1);
    take();
    frameWith([&](InputDevices& d) { d.touchDown(1, lamp); });
    frameWith([&](InputDevices& d) { d.touchUp(1, lamp); });
    // The cursor goes over the lamp, but neither presses nor lets go of it.
    const Strings onKeys = take();
    // Single events are counted rather than the whole list compared, because the plain pointer and
    // hover events are still raised.
    EXPECT_EQ(std::count(onKeys.begin(), onKeys.end(), "down lamp"), 0);
    EXPECT_EQ(std::count(onKeys.begin(), onKeys.end(), "up lamp"), 0);
    EXPECT_NE(std::find(onKeys.begin(), onKeys.end(), "over lamp"), onKeys.end());
    // Beside the panel the room answers as always.
    frameWith([](InputDevices& d) { d.touchDown(1, screenOf(2.5f, 0)); });
    frameWith([](InputDevices& d) { d.touchUp(1, screenOf(2.5f, 0)); });
    const Strings heard = take();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "down vase"), heard.end());
    // The count of shown letter keys is shared by the class, so the panel is taken away and the
    // count checked to be back at 0.
    eng::destroy(p);
    t.frames(1);
    EXPECT_EQ(eng::LetterKeys::shownCount(), 0);
}

// The arrows are the d-pad's; W, A, S, D are the keyboard's stick. Pushing
// it puts the game in pad play, as the stick does, so the keyboard alone
// then plays as a pad does; a click gives the game back to the mouse.
TEST_F(CursorScriptTest, WASDMoveTheCursorAsTheStickDoesAndSwitchToPadPlay) {
    // One key for each direction, with the axis it must give at full strength, the same value as a
    // stick pushed all the way.
    struct Case {
        eng::KeyCode key;
        Vec2 axis;
    } cases[] = {{eng::KeyCode::D, {1, 0}}, {eng::KeyCode::A, {-1, 0}}, {eng::KeyCode::W, {0, 1}}, {eng::KeyCode::S, {0, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(eng::keyName(c.key)));
        frameWith([&](InputDevices& d) { d.keyEvent(c.key, true); });
        EXPECT_EQ(manager->axis, c.axis);
        EXPECT_EQ(manager->inputDevice(), InputManager::InputDevice::Gamepad);
        // Taken after the frame that switched to pad play, so the next frame holds one whole step
        // of 1.6 / 30 along the key's axis and none across it.
        const Vec3 before = at();
        t.frames(1);
        EXPECT_NEAR(at().x - before.x, c.axis.x * 1.6f / 30, 1e-4);
        EXPECT_NEAR(at().y - before.y, c.axis.y * 1.6f / 30, 1e-4);
        frameWith([&](InputDevices& d) { d.keyEvent(c.key, false); });
        EXPECT_EQ(manager->axis, (Vec2{}));
        // A click on an empty spot gives the game back to the mouse.
        frameWith([](InputDevices& d) { d.touchDown(1, screenOf(0, 4)); });
        frameWith([](InputDevices& d) { d.touchUp(1, screenOf(0, 4)); });
        EXPECT_EQ(manager->inputDevice(), InputManager::InputDevice::Mouse);
    }
    // Four keys, each with one switch to the pad and one back. A key held for a second frame adds
    // no further entry.
    EXPECT_EQ(devices, (Strings{"Gamepad", "Mouse", "Gamepad", "Mouse", "Gamepad", "Mouse", "Gamepad", "Mouse"}));
}

// A word typed into a field is the field's: its W neither pushes the cursor
// nor switches the game to pad play.
TEST_F(CursorScriptTest, AFocusedTextFieldKeepsWASDFromTheCursor) {
    auto ui = eng::installUi(t.world, nullptr);
    eng::GameObject* c = t.world.createObject("Canvas");
    c->addComponent<eng::Canvas>();
    eng::GameObject* f = t.world.createObject("Field", c->transform());
    f->addComponent<eng::RectTransform>()->setSizeDelta({100, 30});
    auto* field = f->addComponent<eng::InputField>();
    t.frames(1);
    // The focus is there after the next frame, not at once. Without it W would move the cursor, so
    // the test stops if it is missing.
    field->activateInputField();
    t.frames(1);
    ASSERT_TRUE(field->isFocused());
    const Vec3 before = at();
    frameWith([](InputDevices& d) { d.keyEvent(eng::KeyCode::W, true); });
    // W stays down through these frames and on past the end of the focus.
    t.frames(3);
    EXPECT_EQ(manager->axis, (Vec2{}));
    EXPECT_EQ(at(), before);
    EXPECT_EQ(manager->inputDevice(), InputManager::InputDevice::Mouse);
    // W is still held when the field lets go. The axis follows the key's state and not the moment
    // of the press, so it turns to (0, 1) without a new press.
    field->deactivateInputField();
    t.frames(1);
    EXPECT_EQ(manager->axis, (Vec2{0, 1})) << "the field let go of the keyboard";
    frameWith([](InputDevices& d) { d.keyEvent(eng::KeyCode::W, false); });
}

}  // namespace
