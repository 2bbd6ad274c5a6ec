// The hint overlay: which objects get a marker while the Hint key is held,
// the pool of markers, where markers go and how they follow, and the one
// controller that lives across scene loads.
#include <gtest/gtest.h>

#include <set>

#include "engine/physics/PhysicsSystem.h"
#include "game/effects/HightlightObjectController.h"
#include "game/player/InputManager.h"
#include "game/player/PosessibleComponent.h"
#include "tests/support/TestWorld.h"

namespace {

// The template's place, layer and order differ from what a used or parked marker gets. A marker
// still at (1, 2, 3) has therefore not been touched by the controller.
const char* kMarker = R"({"name": "marker", "position": [1, 2, 3],
    "components": [{"type": "SpriteRenderer", "sortingLayerName": "Default", "sortingOrder": 1}, {"type": "LinkTwoObjects"}]})";

// Drives the controller by raising key events directly, without input devices. The tests run one
// frame first so that the controller starts and fills its pool, then load a room with enter, then
// press and release.
class HintTest : public ::testing::Test {
protected:
    eng::test::TestWorld tw;
    // Declared after tw because it is built from tw's world, and so also destroyed before it.
    eng::PhysicsSystem physics{tw.world};
    HightlightObjectController* hint = nullptr;
    Key hintKey{"Hint_Android", InputManager::KeyName::Hint};

    void SetUp() override { hint = makeController(2); }

    // The pool size and the template are set after the component is added but before a frame has
    // run. The pool is made when the controller starts, so a caller needs tw.frames(1) before
    // looking at markers.
    HightlightObjectController* makeController(int pool) {
        auto* c = tw.world.createObject(HightlightObjectController::kObjectName)->addComponent<HightlightObjectController>();
        c->nbToCreate = pool;
        auto prefab = std::make_shared<eng::PrefabAsset>();
        std::string err;
        // An EXPECT, since the ASSERT macros return without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_TRUE(eng::parseSceneJson(kMarker, "marker.prefab", prefab->root, err, true)) << err;
        c->markerPrefab = prefab;
        return c;
    }

    // Loads the room made of `objects`; they start on the next frame.
    void enter(const std::string& objects) {
        // A failed ASSERT here leaves only this helper, and the calling test goes on with the old
        // room. Objects of the former room go with the load unless they are kept across scenes, as
        // the controller is.
        nlohmann::json doc;
        std::string err;
        ASSERT_TRUE(eng::parseSceneJson("{\"objects\": [" + objects + "]}", "room.scene", doc, err, false)) << err;
        tw.world.requestSceneChange(eng::SceneInfo{0, "01_02_salon", ""}, [doc](eng::World& w, const eng::SceneInfo&) {
            EXPECT_EQ(eng::buildScene(w, doc, "room.scene"), 0);
            return true;
        });
        tw.frames(2);
    }
    // The handlers run inside this call, which is why the tests can look at the markers straight
    // after a press without running a frame.
    void hintKeyTo(Key::KeyState s) {
        hintKey.curState = s;
        InputManager::OnInputEvent(hintKey);
    }
    void press() { hintKeyTo(Key::KeyState::Pressed); }
    void release() { hintKeyTo(Key::KeyState::Released); }

    // The index is not checked, so it must be below markers.size().
    eng::SpriteRenderer* spriteOf(size_t i) { return hint->markers[i]->getComponent<eng::SpriteRenderer>(); }
    // The names of the objects that shown markers mark.
    std::set<std::string> marked() {
        // The link is tested before the renderer because an unused marker can be visible, as the
        // template has it, and yet mark nothing. With a pool of 2 and one object "a", both
        // renderers are on but the result is just {"a"}. Being a set, it also merges two markers
        // on the same object, so tests that care about the number check index too.
        std::set<std::string> out;
        for (auto& m : hint->markers)
            if (auto* link = m->getComponent<LinkTwoObjects>()->link.get();
                link && m->getComponent<eng::SpriteRenderer>()->enabled())
                out.insert(link->name());
        return out;
    }
    // Builds the object as JSON text without escaping. The extra part goes right after the name
    // and must bring its own leading comma: name "a" with extra `, "active": false` gives {"name":
    // "a", "active": false, "components": [...]}.
    static std::string object(const std::string& name, const std::string& components, const std::string& extra = "") {
        return R"({"name": ")" + name + "\"" + extra + R"(, "components": [)" + components + "]}";
    }
};

// An interactive object as the rooms have them: its hover component and its
// description box.
constexpr const char* kMouse = R"({"type": "MouseComponent"}, {"type": "MessageBoxComponent"})";
// The offset moves the collider's centre away from the object's position, so a test can tell which
// of the two a marker was placed on.
constexpr const char* kBox = R"({"type": "BoxCollider2D", "size": [1, 1], "offset": [0.5, 0.25]})";

// Three objects against a pool of two force one extra marker. The positions differ but play no
// part in the checks.
TEST_F(HintTest, ThePoolGrowsByOneForEachExtraObjectAndIsKept) {
    tw.frames(1);
    ASSERT_EQ(hint->markers.size(), 2u);
    EXPECT_TRUE(spriteOf(0)->enabled()) << "as the template has it, until first used";
    enter(object("a", std::string(kMouse) + "," + kBox, R"(, "position": [1, 1, 0])") + "," +
          object("b", std::string(kMouse) + "," + kBox, R"(, "position": [2, 1, 0])") + "," +
          object("c", std::string(kMouse) + "," + kBox, R"(, "position": [3, 1, 0])"));

    press();
    EXPECT_TRUE(hint->isDisplayed);
    // index counts the markers in use. It goes back to 0 on release, and so the next press hands
    // out the same markers from the front instead of making new ones.
    EXPECT_EQ(hint->index, 3);
    ASSERT_EQ(hint->markers.size(), 3u);
    // A marker made on demand must hang under the controller like a part of it, not lie loose in
    // the room.
    EXPECT_EQ(hint->markers[2]->transform()->parent(), hint->transform());
    EXPECT_EQ(marked(), (std::set<std::string>{"a", "b", "c"}));
    release();
    EXPECT_EQ(hint->index, 0);
    // Released markers are both switched off and moved to the parking place, the one added late
    // included.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(spriteOf(i)->enabled());
        EXPECT_EQ(hint->markers[i]->transform()->position(), HightlightObjectController::kParking);
    }
    press();
    EXPECT_EQ(hint->markers.size(), 3u) << "kept for later presses";
    EXPECT_EQ(marked().size(), 3u);
}

// Both calls must be ignored according to isDisplayed. Otherwise the release would park markers
// that were never used, and the second press would give "a" another marker and bring index to 2.
TEST_F(HintTest, ASecondPressAndAStrayReleaseChangeNothing) {
    tw.frames(1);
    enter(object("a", std::string(kMouse) + "," + kBox));
    release();
    EXPECT_FALSE(hint->isDisplayed);
    EXPECT_TRUE(spriteOf(0)->enabled()) << "nothing hidden";
    EXPECT_EQ(hint->markers[0]->transform()->position(), eng::Vec3(1, 2, 3));
    press();
    press();
    EXPECT_EQ(hint->index, 1);
    EXPECT_EQ(hint->markers.size(), 2u);
    EXPECT_TRUE(spriteOf(0)->enabled());
    EXPECT_EQ(spriteOf(1)->enabled(), true) << "the unused one keeps the template's state";
}

// A marker needs an active object with an enabled MouseComponent, an enabled box, circle or
// polygon collider and something to offer. That can be a description, an action or being carried,
// as long as it is not disabled; activeMenu set to false is enough too.
TEST_F(HintTest, OnlyObjectsThatOfferSomethingAreMarked) {
    tw.frames(1);
    const std::string box = kBox;
    const std::string look = R"({"type": "MessageBoxComponent"})";
    const std::string mouse = R"({"type": "MouseComponent"})";
    const std::string offered[] = {
        object("lookable", mouse + "," + box + "," + look),
        object("circle", mouse + "," + look + R"(, {"type": "CircleCollider2D", "radius": 0.5})"),
        object("polygon", mouse + "," + look + R"(, {"type": "PolygonCollider2D"})"),
        object("usable", mouse + "," + box + R"(, {"type": "ActionComponent"})"),
        object("carriable", mouse + "," + box + R"(, {"type": "PosessibleComponent"})"),
        object("noMenu", R"({"type": "MouseComponent", "activeMenu": false}, )" + box +
                             R"(, {"type": "MessageBoxComponent", "messageBoxDisabled": true})"),
    };
    // Each of these differs from "lookable" in one point, except "nothingLeft", which has the
    // three kinds of offer with each of them disabled. A failure thus names the condition that
    // broke.
    const std::string skipped[] = {
        object("bare", mouse + "," + box),
        object("portal", mouse + "," + box + "," + look + R"(, {"type": "PortalComponent"})"),
        object("hidden", R"({"type": "MouseComponent", "disableMarker": true}, )" + box + "," + look),
        object("inactive", mouse + "," + box + "," + look, R"(, "active": false)"),
        object("noCollider", mouse + "," + look),
        object("edgeOnly", mouse + "," + look + R"(, {"type": "EdgeCollider2D"})"),
        object("offCollider", mouse + "," + look + R"(, {"type": "BoxCollider2D", "enabled": false})"),
        object("offMouse", R"({"type": "MouseComponent", "enabled": false}, )" + box + "," + look),
        object("nothingLeft", mouse + "," + box + R"(, {"type": "MessageBoxComponent", "messageBoxDisabled": true},
            {"type": "ActionComponent", "actionDisabled": true}, {"type": "PosessibleComponent", "possesDisabled": true})"),
    };
    // The first loop leaves out the comma before the first object. The second can always write
    // one, since by then the text is not empty.
    std::string all;
    for (const auto& o : offered) all += (all.empty() ? "" : ",") + o;
    for (const auto& o : skipped) all += "," + o;
    enter(all);

    // The six marked objects also outgrow the pool of two, so this press creates markers as it
    // goes.
    press();
    EXPECT_EQ(marked(), (std::set<std::string>{"lookable", "circle", "polygon", "usable", "carriable", "noMenu"}));
}

// The three objects cover three ways of placing a marker: a box with an offset, a circle with an
// offset, and a polygon, for which the object's own position is used.
TEST_F(HintTest, MarkersSitOnTheColliderAndTakeTheObjectsMarkerLayer) {
    tw.frames(1);
    enter(object("box", std::string(kMouse) + "," + kBox + R"(, {"type": "MarkerRenderer", "layerName": "Character", "layerOrder": 4})",
                 R"(, "position": [2, 3, 1])") +
          "," + object("round", std::string(kMouse) + R"(, {"type": "CircleCollider2D", "offset": [0, -1]})", R"(, "position": [-2, 1, 0])") +
          "," + object("shape", std::string(kMouse) + R"(, {"type": "PolygonCollider2D"})", R"(, "position": [5, 5, 2])"));
    press();
    ASSERT_EQ(hint->markers.size(), 3u);
    // The return type is written out because the lambda returns both a pointer and nullptr, which
    // would not deduce to one type. Links are followed untested, which holds here as three objects
    // use up the three markers.
    auto markerOf = [&](const std::string& name) -> eng::GameObject* {
        for (auto& m : hint->markers)
            if (m->getComponent<LinkTwoObjects>()->link->name() == name) return m.get();
        return nullptr;
    };
    // (2, 3) plus the offset (0.5, 0.25) gives (2.5, 3.25). The depth becomes -8 whatever the
    // object's own is, here 1. For the circle, (-2, 1) plus (0, -1) gives (-2, 0).
    EXPECT_EQ(markerOf("box")->transform()->position(), eng::Vec3(2.5f, 3.25f, -8));
    EXPECT_EQ(markerOf("round")->transform()->position(), eng::Vec3(-2, 0, -8));
    EXPECT_EQ(markerOf("shape")->transform()->position(), eng::Vec3(5, 5, 2)) << "the object's own place, z included";
    auto* boxSprite = markerOf("box")->getComponent<eng::SpriteRenderer>();
    EXPECT_EQ(boxSprite->sortingLayerName(), "Character");
    EXPECT_EQ(boxSprite->sortingOrder, 4);
    auto* roundSprite = markerOf("round")->getComponent<eng::SpriteRenderer>();
    // Without a MarkerRenderer the marker goes to Foreground at order 9. It does not keep the
    // Default layer and order 1 of the template.
    EXPECT_EQ(roundSprite->sortingLayerName(), "Foreground");
    EXPECT_EQ(roundSprite->sortingOrder, 9);
}

TEST_F(HintTest, AMarkerFollowsItsObjectAndFadesWithItsCollider) {
    tw.frames(1);
    enter(object("cat", std::string(kMouse) + "," + kBox, R"(, "position": [1, 1, 0])"));
    press();
    eng::GameObject* cat = tw.find("cat");
    eng::GameObject* marker = hint->markers[0].get();
    // The marker catches up on the next frame, with the collider's offset still applied: (4, -2)
    // plus (0.5, 0.25) is (4.5, -1.75).
    cat->transform()->setPosition({4, -2, 0});
    tw.frames(1);
    EXPECT_EQ(marker->transform()->position(), eng::Vec3(4.5f, -1.75f, -8));
    EXPECT_EQ(spriteOf(0)->color, eng::Color::white());

    // A collider that goes off while the key is held makes the marker transparent through its
    // colour. It stays assigned, so it can come back when the collider does, without a new press.
    cat->getComponent<eng::BoxCollider2D>()->setEnabled(false);
    tw.frames(1);
    EXPECT_EQ(spriteOf(0)->color, eng::Color::clear());
    cat->getComponent<eng::BoxCollider2D>()->setEnabled(true);
    tw.frames(1);
    EXPECT_EQ(spriteOf(0)->color, eng::Color::white());

    // The link to the cat empties once it is destroyed. The marker must then be left alone for the
    // rest of the press rather than follow a missing object.
    eng::destroy(cat);
    tw.frames(2);
    EXPECT_EQ(marker->transform()->position(), eng::Vec3(4.5f, -1.75f, -8)) << "stays where it was";
}

TEST_F(HintTest, ALoadHidesTheMarkersAndTheHeldKeyNeedsANewPress) {
    tw.frames(1);
    enter(object("a", std::string(kMouse) + "," + kBox));
    press();
    ASSERT_TRUE(spriteOf(0)->enabled());
    // The room changes while the key is still down, so the controller has to hide and park its
    // markers by itself, without a release event.
    enter(object("b", std::string(kMouse) + "," + kBox) + "," + object("c", std::string(kMouse) + "," + kBox));
    EXPECT_FALSE(hint->isDisplayed);
    EXPECT_EQ(hint->index, 0);
    EXPECT_FALSE(spriteOf(0)->enabled());
    EXPECT_EQ(hint->markers[0]->transform()->position(), HightlightObjectController::kParking);
    EXPECT_NE(tw.find(HightlightObjectController::kObjectName), nullptr) << "kept across the load";
    // This release belongs to the press before the load. As the load already cleared isDisplayed,
    // it counts as a stray one and must not disturb the next press.
    release();
    EXPECT_EQ(marked().size(), 0u);
    press();
    EXPECT_EQ(marked(), (std::set<std::string>{"b", "c"}));
}

TEST_F(HintTest, TheFirstControllerStaysAndALaterCopyGoes) {
    tw.frames(1);
    // Taken after the first frame, so that the controller's own handler is part of the count.
    const size_t handlers = InputManager::OnInputEvent.count();
    // The next room brings its own controller, with the same name.
    enter(object(HightlightObjectController::kObjectName, R"({"type": "HightlightObjectController", "nbToCreate": 5})") + "," +
          object("a", std::string(R"({"type": "MouseComponent"}, {"type": "ActionComponent"}, )") + kBox));
    EXPECT_EQ(HightlightObjectController::Instance(), hint);
    // Counts the components on the root objects, because a lookup by name would return one object
    // even if two controllers were left.
    int controllers = 0;
    for (eng::GameObject* go : tw.world.rootObjects())
        if (go->getComponent<HightlightObjectController>()) ++controllers;
    EXPECT_EQ(controllers, 1);
    // The newcomer left no key handler behind; the new object's hover has one.
    EXPECT_EQ(InputManager::OnInputEvent.count(), handlers + 1);
    press();
    EXPECT_EQ(hint->markers.size(), 2u);
    EXPECT_EQ(marked().size(), 1u);

    // The count was one above the start because of the hover of "a", and losing the controller's
    // handler brings it back to that number. From here on hint points to a destroyed component and
    // must not be used.
    eng::destroy(hint->gameObject());
    tw.frames(1);
    EXPECT_EQ(InputManager::OnInputEvent.count(), handlers) << "its handler goes with it";
    EXPECT_EQ(HightlightObjectController::Instance(), nullptr);
}

}  // namespace
