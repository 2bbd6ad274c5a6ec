// The drag-and-drop games, played with the real devices through the
// pointer hub: pieces that trail the pointer and snap onto their spots, the
// winning rules, and the sacristy's shelf whose books swap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Transform.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/minigames/DragNDropComponent.h"
#include "game/minigames/MiniGameDragNDropComponent.h"
#include "game/minigames/SwitchBooks.h"
#include "game/player/CursorScript.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

namespace {

using eng::InputDevices;
using eng::Vec2;
using eng::Vec3;
using playertest::screenOf;

// The launcher and every board carry this same id, which is what links a won board to the enigma
// that the launcher solves.
constexpr const char* kEnigma = "02_07_SACRISTIE_E05";

// A piece: a kinematic body, a trigger, a sprite, the component.
std::string piece(const std::string& name, Vec2 at, const std::string& fields = "",
                  const std::string& type = "DragNDropComponent") {
    // The position is local: under a board at z -6 the -1 here gives a world depth of -7. Pass
    // fields without a leading comma, as it is added here when there is something to add.
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + ", " + std::to_string(at.y) +
           R"(, -1], "components": [{"type": "SpriteRenderer", "sortingOrder": 10},
              {"type": "Rigidbody2D", "bodyType": 1}, {"type": "BoxCollider2D", "isTrigger": true, "size": [0.8, 0.8]},
              {"type": ")" + type + R"(")" + (fields.empty() ? "" : ", " + fields) + "}]}";
}
// The name is part of the rule, not just a label: a piece fits when its own name occurs inside the
// spot's name. The spot lies half a unit behind the pieces, with a trigger of the same size as
// theirs.
std::string spot(const std::string& name, Vec2 at) {
    return R"({"name": ")" + name + R"(", "tag": "MiniGameLocation", "position": [)" + std::to_string(at.x) + ", " +
           std::to_string(at.y) + R"(, -0.5], "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [0.8, 0.8]}]})";
}

// Plays the games through simulated device events, so a drag passes through the input manager and
// the cursor before it reaches a piece.
struct DragTest : minigametest::MiniGameWorld {
    void SetUp() override {
        MiniGameWorld::SetUp();
        ASSERT_EQ(t.load(R"({"objects": [{"name": "Cursor", "position": [0, 4, -1],
            "components": [{"type": "SpriteRenderer"}, {"type": "CursorScript"}]}]})"),
                  0);
        cursor = t.find("Cursor")->getComponent<CursorScript>();
        // This launcher is not opened in these tests. The boards are loaded from scene text
        // instead, and the launcher is there to receive their win.
        l = launcher(kEnigma, "none");
        t.frames(1);
    }

    // A game board at the origin: a play area 8 x 6 holding `pieces` and
    // `spots`; its elements are `elements` (paths under the board) and the
    // exit, last.
    MiniGameDragNDropComponent* board(const std::vector<std::string>& pieces, const std::vector<std::string>& spots,
                                      const std::vector<std::string>& elements, const std::string& fields = "") {
        // The old board is destroyed and a frame is run before the new one is loaded, so that
        // later lookups by the name "board" cannot return the old one.
        if (eng::GameObject* old = t.find("board")) {
            eng::destroy(old);
            t.frames(1);
        }
        // Each board is a new game: the last one's win is forgotten.
        l->miniGameOk = false;
        // Skipped under keepWin, for the test that reopens a game whose enigma is already solved.
        if (!keepWin) l->gameObject()->getComponent<EnigmaComponent>()->trigger = false;
        std::string children;
        // Only pieces leave out the first comma. A spot always puts one in front of itself, so a
        // board with spots needs at least one piece or the JSON is broken.
        for (const auto& p : pieces) children += (children.empty() ? "" : ",") + p;
        for (const auto& s : spots) children += "," + s;
        std::string list;
        // Each path ends in a comma because the exit is written after the last of them.
        for (const auto& e : elements) list += "\"board/area/" + e + "\", ";
        const std::string json = R"({"objects": [{"name": "board", "tag": "MiniGame", "position": [0, 0, -6],
            "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 1]},
              {"type": "MiniGameDragNDropComponent", "enigmaName": ")" +
                                 std::string(kEnigma) + R"(", "elements": [)" + list + R"("board/exit"])" +
                                 (fields.empty() ? "" : ", " + fields) + R"(}],
            "children": [{"name": "exit", "position": [4, 3, -0.2], "components": [{"type": "SpriteRenderer"}]},
                         {"name": "area", "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [8, 6]}],
                          "children": [)" + children +
                                 "]}]}]}";
        EXPECT_EQ(t.load(json), 0) << json;
        t.frames(2);
        return t.find("board")->getComponent<MiniGameDragNDropComponent>();
    }
    // Gives null for a name that is not under the play area. The callers use the result unchecked,
    // so they must pass a piece that is on the board.
    DragNDropComponent* pieceNamed(const std::string& name) {
        eng::Transform* tr = t.find("board")->transform()->find("area/" + name);
        return tr ? tr->gameObject()->getComponent<DragNDropComponent>() : nullptr;
    }
    Vec3 where(const std::string& name) { return pieceNamed(name)->transform()->position(); }

    // A finger's drag: down at `from`, slid to `to` over ten frames, held
    // there `hold` frames while the piece catches up, lifted.
    void touchDrag(Vec2 from, Vec2 to, int hold = 30) {
        frameWith([=](InputDevices& d) { d.touchDown(1, screenOf(from.x, from.y)); });
        for (int i = 1; i <= 10; ++i) {
            // At i = 10 the factor is 1, so the finger ends exactly on the target before the hold
            // begins.
            const Vec2 p = Vec2::lerp(from, to, float(i) / 10);
            frameWith([=](InputDevices& d) { d.touchMove(1, screenOf(p.x, p.y)); });
        }
        // The piece trails the finger, so lifting without this wait would drop it short of the
        // target.
        t.frames(hold);
        frameWith([=](InputDevices& d) { d.touchUp(1, screenOf(to.x, to.y)); });
        t.frames(2);
    }
    // Down and up fall in neighbouring frames, which keeps the press short enough to count as a
    // click and not as a drag.
    void tapAt(Vec2 at) {
        frameWith([=](InputDevices& d) { d.touchDown(1, screenOf(at.x, at.y)); });
        frameWith([=](InputDevices& d) { d.touchUp(1, screenOf(at.x, at.y)); });
        t.frames(2);
    }

    CursorScript* cursor = nullptr;
    ActionStartMiniGame* l = nullptr;
    bool keepWin = false;
};

TEST_F(DragTest, TheDragRules) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        std::vector<std::string> spots;
        Vec2 from, to;
        const char* piece;
        // In world space, with the board's depth included.
        Vec3 endsAt;
        bool placed;
    };
    // Drops meant to snap land 0.1 off the spot's centre, five times the tolerance used below, so
    // resting at 2 and staying at 2.1 cannot be confused. The play area is 8 wide and reaches x =
    // 4, which puts the drop at 4.5 outside it. For the occupied spot, red2 already rests at (2,
    // 1) and names that spot as its correctLocation.
    const std::vector<Case> cases = {
        {"a spot fits every piece whose name it holds",
         {piece("red", {-3, -2})}, {spot("spot_redder", {2, 1})}, {-3, -2}, {2.1f, 1.1f}, "red", {2, 1, -7}, true},
        {"a piece whose name is not in the spot's stays where it is let go",
         {piece("redder", {-3, -2})}, {spot("spot_red", {2, 1})}, {-3, -2}, {2.1f, 1.1f}, "redder", {2.1f, 1.1f, -7}, false},
        {"let go outside the play area, it goes home",
         {piece("red", {-3, -2})}, {spot("spot_red", {2, 1})}, {-3, -2}, {4.5f, 1}, "red", {-3, -2, -7}, false},
        {"a spot another piece holds sends it home",
         {piece("red", {-3, -2}, R"("disableTooObjectInTheSameSpot": true, "movables": ["board/area/red", "board/area/red2"])"),
          piece("red2", {2, 1}, R"("correctLocation": "board/area/spot_red", "disableTooObjectInTheSameSpot": true)")},
         {spot("spot_red", {2, 1}), spot("spot_red_b", {-1, 1})}, {-3, -2}, {2, 1}, "red", {-3, -2, -7}, false},
        {"a multi-location piece rests on a wrong spot and does not count",
         {piece("key", {-3, -2}, R"("realCorrectLocation": "board/area/key_real", "dontDisableDrapNDrop": true)",
                "DragNDropMultiLocationComponent")},
         {spot("key_real", {2, 1}), spot("key_decoy", {-1, 1})}, {-3, -2}, {-0.9f, 1.1f}, "key", {-1, 1, -7}, false},
        {"and on its real spot it counts",
         {piece("key", {-3, -2}, R"("realCorrectLocation": "board/area/key_real", "dontDisableDrapNDrop": true)",
                "DragNDropMultiLocationComponent")},
         {spot("key_real", {2, 1}), spot("key_decoy", {-1, 1})}, {-3, -2}, {2.1f, 0.9f}, "key", {2, 1, -7}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names;
        // Only the dragged piece is listed as an element; any other piece on the board is there as
        // an obstacle.
        board(c.pieces, c.spots, {c.piece});
        touchDrag(c.from, c.to);
        const Vec3 p = where(c.piece);
        EXPECT_NEAR(p.x, c.endsAt.x, 0.02f);
        EXPECT_NEAR(p.y, c.endsAt.y, 0.02f);
        // The expected -7 is the board's -6 plus the piece's own -1. It holds whether the piece
        // snapped, stayed or went home.
        EXPECT_NEAR(p.z, c.endsAt.z, 1e-4f) << "a piece keeps its depth";
        EXPECT_EQ(pieceNamed(c.piece)->isOk, c.placed);
    }
}

// One press serves two purposes, told apart by its length. The test goes from click to drag to
// placement on the same tile, so each step starts from the angle and position left by the one
// before.
TEST_F(DragTest, AShortClickTurnsATurnablePieceWhereAHeldPressDragsIt) {
    board({piece("tile", {-3, -2}, R"("clickRotateObject": true)")}, {spot("spot_tile", {2, 1})}, {"tile"});
    eng::Transform* tile = pieceNamed("tile")->transform();
    tapAt({-3, -2});
    EXPECT_NEAR(tile->eulerAngles().z, 90, 1e-3);
    EXPECT_NEAR(tile->position().x, -3, 1e-4) << "a click does not move it";
    tapAt({-3, -2});
    EXPECT_NEAR(tile->eulerAngles().z, 180, 1e-3);

    // There is no spot at the origin, so the tile rests there unplaced and keeps the 180 degrees
    // from the two clicks.
    touchDrag({-3, -2}, {0, 0});
    EXPECT_NEAR(tile->eulerAngles().z, 180, 1e-3) << "a held press does not turn it";
    EXPECT_NEAR(tile->position().x, 0, 0.02f);
    touchDrag({0, 0}, {2, 1});
    EXPECT_TRUE(pieceNamed("tile")->isOk);
    // Snapping also resets the angle, from 180 back to 0.
    EXPECT_NEAR(tile->eulerAngles().z, 0, 1e-3) << "placed, it lies straight";
    EXPECT_EQ(tile->gameObject()->getComponent<eng::Rigidbody2D>(), nullptr) << "and is no longer dragged";
    // A full drag starting on the placed tile; with its body gone it has to stay at x = 2.
    touchDrag({2, 1}, {-2, -1});
    EXPECT_NEAR(tile->position().x, 2, 1e-4);
}

TEST_F(DragTest, APieceLetGoBeforeItCaughtUpWithTheFingerIsStillPutDown) {
    board({piece("red", {-3, -2})}, {spot("spot_red", {2, 1})}, {"red"});
    // With no hold, the finger lifts in the frame after it reaches the target, while the piece is
    // still on its way.
    touchDrag({-3, -2}, {2, 1}, 0);
    EXPECT_FALSE(pieceNamed("red")->mouseDown);
    EXPECT_TRUE(pieceNamed("red")->mouseIsUp);
    // Picked up again where it stopped, it goes on.
    const Vec3 p = where("red");
    // The second drag has to start from the piece's real position, because it stopped somewhere
    // short of (2, 1) and a touch there would miss it.
    touchDrag({p.x, p.y}, {2, 1});
    EXPECT_TRUE(pieceNamed("red")->isOk);
}

TEST_F(DragTest, TouchMouseAndPadEachDragAPieceAndTheWinSolvesTheEnigmaAtOnce) {
    // Each piece starts three units straight below its own spot, so every device has to make the
    // same upward move.
    auto* game = board({piece("a", {-3, -2}), piece("b", {-1, -2}), piece("c", {1, -2})},
                       {spot("spot_a", {-3, 1}), spot("spot_b", {-1, 1}), spot("spot_c", {1, 1})}, {"a", "b", "c"});
    touchDrag({-3, -2}, {-3, 1});
    EXPECT_TRUE(pieceNamed("a")->isOk) << "by touch";

    // The mouse: a held left button drags the cursor with it.
    frameWith([](InputDevices& d) { d.mouseMoveEvent(screenOf(-1, -2)); });
    frameWith([](InputDevices& d) { d.mouseButtonEvent(0, true); });
    // Ten steps of 0.3 take the pointer from y = -2 to y = 1.
    for (int i = 1; i <= 10; ++i)
        frameWith([=](InputDevices& d) { d.mouseMoveEvent(screenOf(-1, -2 + 0.3f * float(i))); });
    t.frames(30);
    frameWith([](InputDevices& d) { d.mouseButtonEvent(0, false); });
    t.frames(2);
    EXPECT_TRUE(pieceNamed("b")->isOk) << "by mouse";
    // Two of three pieces are placed, which must not be enough for a win.
    EXPECT_FALSE(game->isOk);
    EXPECT_FALSE(solved(kEnigma));

    // The pad: the stick brings the cursor onto the piece, A held while the
    // stick pushes it up, A let go.
    int pad = -1;
    frameWith([&pad](InputDevices& d) { pad = d.padConnect("Test pad"); });
    // A short nudge of the stick makes the pad the active device. It may also shift the cursor, so
    // the cursor is put on the piece only afterwards.
    frameWith([&](InputDevices& d) { d.padAxisEvent(pad, eng::PadAxis::LeftX, 0.5f); });
    frameWith([&](InputDevices& d) { d.padAxisEvent(pad, eng::PadAxis::LeftX, 0); });
    ASSERT_EQ(manager->inputDevice(), InputManager::InputDevice::Gamepad);
    cursor->transform()->setPosition({1, -2, -1});
    frameWith([&](InputDevices& d) { d.padButtonEvent(pad, eng::PadButton::A, true); });
    frameWith([&](InputDevices& d) { d.padAxisEvent(pad, eng::PadAxis::LeftY, 1); });
    // Runs until the cursor reaches the spot's height. The cap of 200 frames keeps a stuck cursor
    // from hanging the test; the placement check then fails instead.
    for (int i = 0; i < 200 && cursor->transform()->position().y < 1; ++i) t.frames(1);
    frameWith([&](InputDevices& d) { d.padAxisEvent(pad, eng::PadAxis::LeftY, 0); });
    // The stick is at rest and A is still held, which gives the trailing piece time to reach the
    // cursor before it is let go.
    t.frames(30);
    frameWith([&](InputDevices& d) { d.padButtonEvent(pad, eng::PadButton::A, false); });
    t.frames(2);
    EXPECT_TRUE(pieceNamed("c")->isOk) << "by pad";
    EXPECT_TRUE(game->isOk);
    // The win passes along a chain: the last piece's isOk makes the game's isOk true, the game
    // sets the launcher's miniGameOk, and the launcher solves the enigma.
    EXPECT_TRUE(l->miniGameOk);
    EXPECT_TRUE(solved(kEnigma)) << "the launcher solves its enigma at once, with the game still open";
    EXPECT_NE(t.find("board"), nullptr);
}

TEST_F(DragTest, TheWinningRules) {
    struct Case {
        const char* what;
        std::string fields;
        std::vector<bool> placed;
        bool won;
    };
    // An ordinary board needs every element placed. The cabinet wants exactly the pattern placed,
    // placed, placed, not placed in element order, so filling the fourth place spoils it.
    const std::vector<Case> cases = {
        {"every piece placed", "", {true, true, true, true}, true},
        {"one piece left", "", {true, false, true, true}, false},
        {"the cabinet: its first three placed and the fourth not", R"("isCabinet": true)", {true, true, true, false}, true},
        {"the cabinet: a fourth piece placed too", R"("isCabinet": true)", {true, true, true, true}, false},
        {"the cabinet: one of the first three missing", R"("isCabinet": true)", {true, false, true, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* game = board({piece("p0", {-3, -2}), piece("p1", {-1, -2}), piece("p2", {1, -2}), piece("p3", {3, -2})}, {},
                           {"p0", "p1", "p2", "p3"}, c.fields);
        // The flags are set by hand and the board has no spots, so this tests the winning rule
        // apart from any dragging. The frame that follows lets the game read them.
        for (int i = 0; i < 4; ++i) pieceNamed("p" + std::to_string(i))->isOk = c.placed[size_t(i)];
        t.frames(1);
        EXPECT_EQ(game->isOk, c.won);
        if (c.won) {
            // Taking a piece back after the win must not undo it, since the game keeps its own
            // isOk.
            pieceNamed("p0")->isOk = false;
            t.frames(1);
            EXPECT_TRUE(game->isOk) << "once won, it stays won";
        }
    }
}

TEST_F(DragTest, ReopenedOnceSolvedItShowsEveryPieceOnItsSpot) {
    solve(kEnigma);
    l->gameObject()->getComponent<EnigmaComponent>()->trigger = true;
    // Has to be set before the board is built, because board() would otherwise clear the trigger
    // that marks the enigma as solved.
    keepWin = true;
    // No drag happens here, so each piece must be told its spot through correctLocation to have
    // somewhere to go.
    auto* game = board({piece("a", {-3, -2}, R"("correctLocation": "board/area/spot_a")"),
                        piece("b", {-1, -2}, R"("correctLocation": "board/area/spot_b")")},
                       {spot("spot_a", {-3, 1}), spot("spot_b", {-1, 1})}, {"a", "b"});
    EXPECT_TRUE(game->isOk);
    // The piece was loaded at y = -2, so standing at 1 shows that the game moved it there by
    // itself.
    EXPECT_NEAR(where("a").y, 1, 1e-4);
    EXPECT_NEAR(where("b").x, -1, 1e-4);
    EXPECT_TRUE(pieceNamed("a")->disableDragNDrop);
}

TEST_F(DragTest, TheBackKeyQuitsAsSoonAsItIsPressed) {
    auto* game = board({piece("a", {-3, -2})}, {}, {"a"});
    // Cleared by hand so that the opening fade plays no part in what the key does.
    game->fadeIn = false;
    key(InputManager::KeyName::ActionBottom, Key::KeyState::Pressed);
    EXPECT_TRUE(game->fadeOut);
}

// --- the shelf

struct ShelfTest : DragTest {
    // Three books on a shelf; the spots are named so that the solved order
    // is blue, red, green while the shelf holds red, blue, green.
    void SetUp() override {
        // The base set-up must come first: it makes the world, the cursor and the launcher that
        // board() relies on.
        DragTest::SetUp();
        std::string books;
        const char* names[] = {"red", "blue", "green"};
        for (int i = 0; i < 3; ++i) {
            const std::string n = names[i];
            // The x runs -2, 0, 2 for i = 0, 1, 2. Every book ends with a comma, which is correct
            // only because the spots are appended right after the last one.
            books += R"({"name": ")" + n + R"(", "position": [)" + std::to_string(i * 2 - 2) + R"(, 0, -1],
                "components": [{"type": "SpriteRenderer", "sortingOrder": 5}, {"type": "Rigidbody2D", "bodyType": 1},
                  {"type": "BoxCollider2D", "isTrigger": true, "size": [0.4, 0.4]},
                  {"type": "SacristieBookComponent"}]},)";
        }
        books += spot("place_blue", {-2, 0}) + "," + spot("place_red", {0, 0}) + "," + spot("place_green", {2, 0});
        // Books and spots go in together as a single ready-made piece string, so the list of spots
        // stays empty. The element list still names the three books one by one.
        game = board({books}, {}, {"red", "blue", "green"}, R"("isSacristie": true)");
        shelf = t.find("board")->transform()->find("area")->gameObject()->addComponent<SwitchBooks>();
        // The books report their picks to the shelf, which is only added after loading, so each
        // one is given its pointer here before frames are run.
        for (const char* n : names) book(n)->switchBook = shelf;
        t.frames(2);
    }
    SacristieBookComponent* book(const std::string& n) {
        return t.find("board")->transform()->find("area/" + n)->gameObject()->getComponent<SacristieBookComponent>();
    }
    // Local to the play area, which sits at the origin in x and y, so these values match the world
    // points that are tapped.
    Vec3 at(const std::string& n) { return book(n)->transform()->localPosition(); }
    // Waits until no book is picked and none is on its way down. If the 300 frames run out it
    // returns without a word, and the position checks after it fail.
    void runSwap() {
        for (int i = 0; i < 300 && (shelf->firstItem || shelf->firstGoDown); ++i) t.frames(1);
    }

    MiniGameDragNDropComponent* game = nullptr;
    SwitchBooks* shelf = nullptr;
};

TEST_F(ShelfTest, TheSameBookTwiceGoesBackAndTwoBooksSwapTheirPlaces) {
    // Green starts on place_green at x = 2, while red stands on place_blue and blue on place_red,
    // so one swap of those two solves the shelf.
    EXPECT_TRUE(book("green")->isOk);
    EXPECT_FALSE(book("red")->isOk);
    EXPECT_FALSE(game->isOk);

    tapAt({-2, 0});
    EXPECT_EQ(shelf->firstItem.get(), book("red")->gameObject());
    t.frames(40);
    EXPECT_NEAR(at("red").y, 1, 1e-4) << "risen by one";
    // The tap follows the book up to y = 1. Its trigger reaches only 0.2 from the centre, so a tap
    // at the old height would miss it.
    tapAt({-2, 1});
    runSwap();
    EXPECT_NEAR(at("red").y, 0, 1e-4) << "picked again, it is back";
    EXPECT_NEAR(at("red").x, -2, 1e-4);

    tapAt({-2, 0});
    // Just three frames, far fewer than the 40 given above for the rise, so the second pick comes
    // soon after the first.
    t.frames(3);
    tapAt({0, 0});
    EXPECT_TRUE(shelf->launchSwitch);
    // Neither book counts as placed while the swap is running.
    EXPECT_FALSE(book("red")->isOk);
    EXPECT_FALSE(book("blue")->isOk);
    // Picks during the swap are ignored.
    tapAt({2, 0});
    EXPECT_NE(shelf->firstItem.get(), book("green")->gameObject());
    EXPECT_NE(shelf->secondItem.get(), book("green")->gameObject());
    runSwap();
    EXPECT_FALSE(shelf->launchSwitch);
    // Red now has blue's old x of 0 and blue has red's -2, each back at shelf height, and green
    // has not moved.
    EXPECT_NEAR(at("red").x, 0, 1e-4);
    EXPECT_NEAR(at("red").y, 0, 1e-4);
    EXPECT_NEAR(at("blue").x, -2, 1e-4);
    EXPECT_NEAR(at("green").x, 2, 1e-4);
    // The books must first find themselves on their new spots, and then the game must see all
    // three placed, before the win can reach the enigma.
    t.frames(2);
    EXPECT_TRUE(book("red")->isOk);
    EXPECT_TRUE(book("blue")->isOk);
    EXPECT_TRUE(game->isOk);
    EXPECT_TRUE(solved(kEnigma));
}

}  // namespace
