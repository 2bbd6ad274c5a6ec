// Looks that follow enigmas: sprites replaced (and the ground they free),
// sorting layers swapped, tints of possessable objects, the kitchen's
// candles, and the zone that draws possessable objects behind the scenery.
#include <gtest/gtest.h>

#include "engine/render/Light2D.h"

#include <cmath>
#include <map>

#include "engine/path/PathFinder.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SortingLayers.h"
#include "game/enigmas/EnigmaLooks.h"
#include "game/player/PosessibleComponent.h"
#include "tests/game/enigmas/ReactorTestSupport.h"

namespace {

using Velmor::ReactorLinks;

// The candle tests also use this name for the object that carries the EnigmaComponent, so
// get<EnigmaComponent>(kFirst) finds the enigma in the room.
constexpr const char* kFirst = "00_01_depart_E01";
constexpr const char* kSecond = "00_01_depart_E02";

// The game is started before each test body, so solve() can come before enter(), as with a saved
// enigma, or after it, as a solve during the visit.
struct EnigmaLooksTest : reactortest::ReactorWorld {
    void SetUp() override {
        ReactorWorld::SetUp();
        startGame();
    }
};

// --- ChangeSpriteComponent

struct ChangeSpriteTest : EnigmaLooksTest {
    // A rug on the ground (layer 12, which the grid treats as an obstacle)
    // that stops blocking once the enigma is solved.
    void enterRoom() {
        // Obstacle mask 4096 is 1 << 12, the bit of the rug's layer 12. The 3 by 3 box centred on
        // (0.5, 0.5) covers -1 to 2 on both axes, so the node at its centre is blocked. The raw
        // string is cut in two to put the enigma's name in.
        enter(std::string(R"(
            {"name": "AStar", "components": [{"type": "PathFinder",
                "grid": {"center": [0, 0, 0], "width": 10, "depth": 10, "nodeSize": 1, "obstacleMask": 4096, "obstacleTest": 1}}]},
            {"name": "rug", "tag": "Ground", "layer": 12, "position": [0.5, 0.5, 0],
             "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [3, 3]},
                            {"type": "ChangeSpriteComponent", "enigmaName": ")") +
                  kFirst + R"("}]})",
              [this] {
                  // The sprite is made by hand in the callback, once the rug exists and before any
                  // frame runs. A room entered after the solve swaps the sprite in its first
                  // frame, so setting spriteOk later would be too late.
                  okSprite = std::make_shared<eng::Sprite>();
                  t.find("rug")->getComponent<ChangeSpriteComponent>()->spriteOk = okSprite;
              });
        // ASSERT_EQ leaves only this helper, not the test that called it: after a load error the
        // test body still runs on.
        ASSERT_EQ(loadErrors, 0);
    }
    // Asks the grid rather than the collider. The grid keeps the result of its last scan, so this
    // turns false only when the rug has stopped blocking and the grid has been scanned since.
    bool blocked() {
        auto& grid = get<eng::PathFinder>("AStar")->grid();
        return !grid.walkable(grid.nodeAt({0.5f, 0.5f}));
    }
    // The sprite change and the freed ground are checked together. With the collider off and the
    // rug on layer 0, whose bit is not in mask 4096, a new scan finds no obstacle at the rug's
    // centre.
    void expectChanged() {
        eng::GameObject* rug = t.find("rug");
        EXPECT_EQ(rug->getComponent<eng::SpriteRenderer>()->sprite, okSprite);
        EXPECT_FALSE(rug->getComponent<eng::BoxCollider2D>()->enabled());
        EXPECT_EQ(rug->layer(), 0);
        EXPECT_EQ(rug->tag(), "Untagged");
        EXPECT_FALSE(blocked()) << "the grid was scanned again";
    }
    // Made anew by each enterRoom() and compared by pointer, so the rug must show this very
    // sprite, not just some sprite.
    std::shared_ptr<eng::Sprite> okSprite;
};

// The rug is checked before and after the solve, so the changes can only come from the enigma and
// not from entering the room.
TEST_F(ChangeSpriteTest, ASolveDuringTheVisitFreesTheGround) {
    enterRoom();
    t.frames(2);
    eng::GameObject* rug = t.find("rug");
    EXPECT_EQ(rug->getComponent<eng::SpriteRenderer>()->sprite, nullptr);
    EXPECT_EQ(rug->tag(), "Ground");
    EXPECT_TRUE(blocked());

    solve(kFirst);
    t.frames(1);
    expectChanged();
    // The component is expected to be gone one frame after the change, not in the same frame. The
    // rug itself stays, so the pointer taken earlier still holds.
    t.frames(1);
    EXPECT_EQ(rug->getComponent<ChangeSpriteComponent>(), nullptr) << "it removed itself";
}

// Here the enigma is already saved when the room is made. One frame has to be enough, or the
// player would see the old sprite first.
TEST_F(ChangeSpriteTest, ARoomEnteredAfterTheSolveShowsTheNewSpriteFromTheStart) {
    solve(kFirst);
    enterRoom();
    t.frames(1);
    expectChanged();
}

TEST_F(ChangeSpriteTest, WithoutTheLevelHelperNothingChanges) {
    enterRoom();
    // The rename comes before the first frame, so a search for the helper by name fails from the
    // start. The solve that follows must then leave both the tag and the sprite as they were.
    t.find("LevelHelper")->setName("Elsewhere");
    solve(kFirst);
    t.frames(3);
    EXPECT_EQ(t.find("rug")->tag(), "Ground");
    EXPECT_EQ(t.find("rug")->getComponent<eng::SpriteRenderer>()->sprite, nullptr);
}

// --- ChangeSpriteSortingLayer and SwapLayerWithEnigma

struct SortingTest : EnigmaLooksTest {
    // Two sprites, each with a kept-aside layer and order.
    std::string sprites(const std::string& type, const std::string& extra = {}) {
        // Each layer and order differs from the others, so a mix-up between the two sprites, or a
        // swap of only one of the two values, shows up. The extra text goes right after the
        // sprites array and must begin with a comma.
        return R"({"name": "a", "components": [{"type": "SpriteRenderer", "sortingLayerName": "Default", "sortingOrder": 3}]},
                  {"name": "b", "components": [{"type": "SpriteRenderer", "sortingLayerName": "Character", "sortingOrder": -1}]},
                  {"name": "swap", "components": [{"type": ")" +
               type + R"(", "sprites": [{"sprite": "a", "sortingLayer": "Background", "sortingOrder": 7},
                                         {"sprite": "b", "sortingLayer": "Foreground", "sortingOrder": 2}])" +
               extra + "}]}";
    }
    // Layer and order are read as one pair, because a swap has to move both together.
    std::pair<std::string, int> layerOf(const char* name) {
        auto* r = get<eng::SpriteRenderer>(name);
        return {r->sortingLayerName(), r->sortingOrder};
    }
    void expectScene() {
        EXPECT_EQ(layerOf("a"), (std::pair<std::string, int>{"Default", 3}));
        EXPECT_EQ(layerOf("b"), (std::pair<std::string, int>{"Character", -1}));
    }
    void expectKept() {
        EXPECT_EQ(layerOf("a"), (std::pair<std::string, int>{"Background", 7}));
        EXPECT_EQ(layerOf("b"), (std::pair<std::string, int>{"Foreground", 2}));
    }
    // Starts with a comma because sprites() puts it after an existing field.
    std::string enigmas() { return std::string(R"(, "firstEnigma": ")") + kFirst + R"(", "secondEnigma": ")" + kSecond + "\""; }
};

TEST_F(SortingTest, ASecondSwapGivesBackTheFirstState) {
    enter(sprites("ChangeSpriteSortingLayer"));
    ASSERT_EQ(loadErrors, 0);
    t.frames(1);
    auto* swap = get<ChangeSpriteSortingLayer>("swap");
    swap->SwapSortingLayer();
    expectKept();
    // The swap is an exchange: what the sprite had goes into the component's entry. Entry 0 now
    // holds "Default" and entry 1 holds order -1, which is how a second call can bring the first
    // state back without another copy.
    EXPECT_EQ(swap->sprites[0].sortingLayer, "Default");
    EXPECT_EQ(swap->sprites[1].sortingOrder, -1);
    EXPECT_TRUE(t.find("swap")->sendMessage("SwapSortingLayer")) << "scenes may bind it";
    expectScene();
}

// The component swaps once for each enigma: scene to kept at the first, kept to scene at the
// second. The frames in between check that the state holds while nothing new is solved.
TEST_F(SortingTest, TheKeptLayersHoldFromTheFirstEnigmaUntilTheSecond) {
    enter(sprites("SwapLayerWithEnigma", enigmas()));
    ASSERT_EQ(loadErrors, 0);
    t.frames(2);
    expectScene();
    solve(kFirst);
    t.frames(1);
    expectKept();
    t.frames(2);
    expectKept();
    solve(kSecond);
    t.frames(1);
    expectScene();
    t.frames(2);
    expectScene();

    // A room entered after the second keeps the scene's layers for good.
    enter(sprites("SwapLayerWithEnigma", enigmas()));
    // Both enigmas are saved by now, so there is nothing left to swap, and within two frames the
    // component has removed itself.
    t.frames(2);
    expectScene();
    EXPECT_EQ(get<SwapLayerWithEnigma>("swap"), nullptr);
}

TEST_F(SortingTest, BothEnigmasAtOnceLeaveTheScenesLayers) {
    enter(sprites("SwapLayerWithEnigma", enigmas()));
    t.frames(2);
    // A chain solves both before any frame sees the first alone: the
    // sprites are already as they are to be after the second.
    solve(kFirst);
    solve(kSecond);
    t.frames(2);
    expectScene();
    // The component counts its second swap as done although the sprites never moved. It is still
    // on its object here, unlike in a room entered after both enigmas.
    EXPECT_TRUE(get<SwapLayerWithEnigma>("swap")->secondSwap);
}

// --- ChangeObjectColorComponent

struct ColorTest : EnigmaLooksTest {
    // Must equal newColor in the room's text below, since the tests compare the sprites with it.
    const eng::Color grey{0.4f, 0.4f, 0.4f, 1};
    void enterRoom() {
        // Two tagged objects let one keep the tint while the other is recoloured. The untagged
        // painting shows that the tag, and not just having a sprite, decides what is tinted.
        enter(std::string(R"(
            {"name": "lantern", "tag": "Posessible", "children": [
                {"name": "ObjSprite", "tag": "Posessible", "components": [{"type": "SpriteRenderer"}]}]},
            {"name": "crate", "tag": "Posessible", "children": [
                {"name": "ObjSprite", "tag": "Posessible", "components": [{"type": "SpriteRenderer"}]}]},
            {"name": "painting", "components": [{"type": "SpriteRenderer"}]},
            {"name": "tint", "components": [{"type": "ChangeObjectColorComponent", "newColor": [0.4, 0.4, 0.4, 1], "enigmaChangeColor": ")") +
              kFirst + "\"}]}");
        ASSERT_EQ(loadErrors, 0);
    }
    // Both objects have a child called ObjSprite, so the search starts from the parent; the
    // child's name alone would not say which one is meant.
    eng::SpriteRenderer* sprite(const char* object) {
        return t.find(object)->transform()->find("ObjSprite")->gameObject()->getComponent<eng::SpriteRenderer>();
    }
};

TEST_F(ColorTest, PossessableSpritesKeepTheTintUntilTheEnigmaAndOtherColoursStay) {
    enterRoom();
    t.frames(1);
    EXPECT_EQ(sprite("lantern")->color, grey);
    EXPECT_EQ(sprite("crate")->color, grey);
    EXPECT_EQ(get<eng::SpriteRenderer>("painting")->color, eng::Color::white()) << "not possessable";

    sprite("lantern")->color = eng::Color::white();
    t.frames(1);
    EXPECT_EQ(sprite("lantern")->color, grey) << "tinted again every frame while unsolved";

    // When the solve is noticed the lantern still has the tint and goes back to white. The crate
    // is red by then, no longer the tint colour, so its colour is kept.
    solve(kFirst);
    const eng::Color red{1, 0, 0, 1};
    sprite("crate")->color = red;
    t.frames(1);
    EXPECT_EQ(sprite("lantern")->color, eng::Color::white());
    EXPECT_EQ(sprite("crate")->color, red) << "recoloured by other code: kept";
}

// --- CandleKitchenComponent

struct CandleTest : EnigmaLooksTest {
    // Colours the fake particle systems keep.
    std::map<std::string, eng::Color> colours;
    // A link is a getter and a setter on one entry of the map. The key is captured by value
    // because the link is used long after this call has returned.
    Velmor::ColourLink link(const std::string& key) {
        return {[this, key] { return colours[key]; }, [this, key](eng::Color c) { colours[key] = c; }};
    }
    void enterRoom() {
        // Reset for each room. The target red is 0.5: "hot" starts above it at 1 and has to fade,
        // "cold" starts below it at 0.2 and must not be raised.
        colours = {{"hot", {1, 0.8f, 0.5f, 1}}, {"cold", {0.2f, 0.8f, 0.5f, 1}}};
        // Set before enter(), so the hook is in place when the component asks for the flames. The
        // name check proves that the object given as "lights" is the one handed over.
        ReactorLinks::flameColours() = [this](eng::GameObject& root) {
            EXPECT_EQ(root.name(), "candles");
            return std::vector<Velmor::ColourLink>{link("hot"), link("cold")};
        };
        enter(std::string(R"(
            {"name": "candles"},
            {"name": "moonlight", "components": [{"type": "Light2D", "lightType": 0, "color": [0.9, 0.9, 1, 1]}]},
            {"name": "drawing", "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 0]}]},
            {"name": ")") +
              kFirst + R"(", "components": [{"type": "EnigmaComponent"},
                {"type": "CandleKitchenComponent", "lights": "candles", "Name": "drawing", "color": [0.5, 0.6, 0.7, 1]}]})");
        ASSERT_EQ(loadErrors, 0);
    }
    EnigmaComponent* enigma() { return get<EnigmaComponent>(kFirst); }
    eng::Color moon() { return get<eng::Light2D>("moonlight")->color; }
};

TEST_F(CandleTest, TheLightAndFlamesLoseRedAndTheDrawingComesIntoView) {
    enterRoom();
    t.frames(5);
    EXPECT_FLOAT_EQ(colours["hot"].r, 1) << "nothing before the solve";
    EXPECT_FLOAT_EQ(get<eng::SpriteRenderer>("drawing")->color.a, 0);

    // The flag is set straight on the room's EnigmaComponent, so the fade starts from that object
    // and not from a saved enigma.
    enigma()->trigger = true;
    t.runFor(0.4f);
    // 0.4 s at 0.5 a second is 0.2: the flame goes from 1 to 0.8, the moonlight from 0.9 to 0.7,
    // and the drawing's alpha from 0 to 0.2. The tolerance of 0.011 allows for one frame of 0.02
    // s, a step of 0.01.
    EXPECT_NEAR(colours["hot"].r, 0.8f, 0.011f) << "0.5 a second";
    EXPECT_FLOAT_EQ(colours["cold"].r, 0.2f) << "a flame already below the target red is left alone";
    EXPECT_NEAR(moon().r, 0.7f, 0.011f);
    EXPECT_NEAR(get<eng::SpriteRenderer>("drawing")->color.a, 0.2f, 0.011f);

    t.runFor(2);
    // After 2.4 s an unchecked fade would stand at 1 - 1.2 = -0.2. The red stops at the first step
    // that reaches 0.5, which may pass it by one step of 0.01, hence a range and not an exact
    // value.
    EXPECT_LE(colours["hot"].r, 0.5f);
    EXPECT_GT(colours["hot"].r, 0.48f);
    EXPECT_LE(moon().r, 0.5f);
    EXPECT_TRUE(get<CandleKitchenComponent>(kFirst)->isRightColor);
    const float moonRed = moon().r;
    EXPECT_EQ(get<eng::SpriteRenderer>("drawing")->color, eng::Color::white()) << "opaque, not beyond";
    t.runFor(1);
    EXPECT_FLOAT_EQ(moon().r, moonRed) << "the light stops once it has its colour";
}

TEST_F(CandleTest, ARoomEnteredAfterTheSolveSetsTheLightAtOnce) {
    solve(kFirst);
    enterRoom();
    t.frames(1);
    // With the enigma saved there is no fade for the light: the whole target colour is there after
    // one frame, green and blue included.
    EXPECT_EQ(moon(), (eng::Color{0.5f, 0.6f, 0.7f, 1}));
    EXPECT_TRUE(get<CandleKitchenComponent>(kFirst)->isRightColor);
    EXPECT_LT(colours["hot"].r, 1) << "the flames fade again";
}

// --- ColliderBoxComponent

TEST_F(EnigmaLooksTest, APossessableObjectInTheNicheIsDrawnBehind) {
    // The niche covers -1 to 1 on both axes. The vase starts outside at x = 5, the stone inside.
    // The vase's collider is on ObjSprite, while its PosessibleComponent is on the parent and Glow
    // has no collider, so Glow can only be reached through the vase.
    enter(R"(
        {"name": "niche", "position": [0, 0, 0],
         "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [2, 2]}, {"type": "ColliderBoxComponent"}]},
        {"name": "vase", "tag": "Posessible", "position": [5, 0, 0],
         "components": [{"type": "Rigidbody2D", "bodyType": 1}, {"type": "PosessibleComponent"}],
         "children": [{"name": "ObjSprite", "components": [{"type": "SpriteRenderer", "sortingLayerName": "Foreground"},
                                                         {"type": "BoxCollider2D", "size": [0.5, 0.5]}]},
                      {"name": "Glow", "components": [{"type": "SpriteRenderer", "sortingLayerName": "Foreground"}]}]},
        {"name": "stone", "position": [0, 0, 0],
         "components": [{"type": "Rigidbody2D", "bodyType": 1}],
         "children": [{"name": "rock", "components": [{"type": "SpriteRenderer", "sortingLayerName": "Foreground"},
                                                     {"type": "BoxCollider2D", "size": [0.5, 0.5]}]}]})");
    ASSERT_EQ(loadErrors, 0);
    eng::GameObject* vase = t.find("vase");
    auto layer = [&](const char* child) {
        return vase->transform()->find(child)->gameObject()->getComponent<eng::SpriteRenderer>()->sortingLayerName();
    };
    auto* possessable = vase->getComponent<PosessibleComponent>();
    t.frames(3);
    EXPECT_FALSE(possessable->disablePutGlowInFront);
    // The stone has been inside the niche since entry, so its unchanged layer comes from not being
    // possessable and not from a missed contact.
    EXPECT_EQ(t.find("stone")->transform()->find("rock")->gameObject()->getComponent<eng::SpriteRenderer>()->sortingLayerName(),
              "Foreground")
        << "not possessable: left alone";

    // Moved by hand, then given three frames for the physics to notice the new overlap. The move
    // back out below works the same way.
    vase->transform()->setPosition({0, 0, 0});
    t.frames(3);
    EXPECT_EQ(layer("ObjSprite"), "Background");
    EXPECT_EQ(layer("Glow"), "Background");
    EXPECT_TRUE(possessable->disablePutGlowInFront) << "else the free object brings its glow to the front again";

    vase->transform()->setPosition({5, 0, 0});
    t.frames(3);
    // Leaving undoes all that entering did: both sprites return to their layer and the flag is
    // cleared, so the glow can come to the front again.
    EXPECT_EQ(layer("ObjSprite"), "Foreground");
    EXPECT_EQ(layer("Glow"), "Foreground");
    EXPECT_FALSE(possessable->disablePutGlowInFront);
}

}  // namespace
