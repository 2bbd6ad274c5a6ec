// Sorting set-ups, a renderer that follows a sprite, the statue of two rooms,
// a tinted skeleton, the falling stones and the object that opens with its
// action bar.
#include <gtest/gtest.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "engine/skeletal/SkeletonSystem.h"
#include "game/effects/SortingComponents.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/MouseComponent.h"
#include "tests/support/TestWorld.h"

namespace {

// Builds small scenes from JSON, so that the components get their fields and references the way
// they would from a scene file.
class SortingTest : public ::testing::Test {
protected:
    eng::test::TestWorld tw;

    // Makes `objects` the scene named `room`; they start on the next frame.
    void enter(const std::string& room, const std::string& objects) {
        nlohmann::json doc;
        std::string err;
        ASSERT_TRUE(eng::parseSceneJson("{\"objects\": [" + objects + "]}", room + ".scene", doc, err, false)) << err;
        // The change is only requested here and carried out by the frame below. The lambda
        // therefore takes its own copies of the document and the name.
        tw.world.requestSceneChange(eng::SceneInfo{0, room, ""}, [doc, room](eng::World& w, const eng::SceneInfo&) {
            EXPECT_EQ(eng::buildScene(w, doc, room + ".scene"), 0);
            return true;
        });
        tw.frames(1);
    }
    template <typename T>
    T* get(const std::string& name) {
        // Gives null for a missing object, so checks that use the result directly rely on the name
        // being in the scene just entered.
        eng::GameObject* go = tw.find(name);
        return go ? go->getComponent<T>() : nullptr;
    }
};

TEST_F(SortingTest, FixedSetUpsAndAnimationEventsPlaceMeshRenderers) {
    enter("01_02_salon", R"(
        {"name": "cloth", "components": [{"type": "MeshRenderer"},
            {"type": "MeshRendererLayerController", "sortingLayerName": "Foreground", "sortingOrder": 7}]},
        {"name": "curtain", "components": [{"type": "MeshRenderer"},
            {"type": "AnimatorChangeLayerMesh", "mesh": "curtain"}]})");
    auto* cloth = get<eng::MeshRenderer>("cloth");
    // enter has run the one frame that builds the scene, but the components start in the next.
    // Until then the renderer has its own default layer.
    EXPECT_EQ(cloth->sortingLayerName(), "Default") << "not before it starts";
    tw.frames(1);
    EXPECT_EQ(cloth->sortingLayerName(), "Foreground");
    EXPECT_EQ(cloth->sortingOrder, 7);

    eng::GameObject* curtain = tw.find("curtain");
    // Layer and order arrive as two separate messages, one value each, and both take effect at
    // once: no frame runs before the checks.
    curtain->sendMessage("changeLayerMesh", eng::Value("Character"));
    curtain->sendMessage("changeLayerOrderMesh", eng::Value(3));
    EXPECT_EQ(get<eng::MeshRenderer>("curtain")->sortingLayerName(), "Character");
    EXPECT_EQ(get<eng::MeshRenderer>("curtain")->sortingOrder, 3);
}

TEST_F(SortingTest, ARigRendererSortsTheSkeletonsMesh) {
    eng::SkeletonSystem skeletons{tw.world};
    enter("01_02_salon", R"({"name": "cat", "components": [{"type": "SkeletonAnimation"},
        {"type": "RigRenderer", "sortingLayerName": "Character", "sortingOrder": 12}]})");
    std::string err;
    auto data = eng::SkeletonData::fromText(R"({"bones": [{"name": "root"}], "slots": []})", "cat.skeleton", err);
    ASSERT_TRUE(data) << err;
    // The data is set after the scene is built but before the frame in which RigRenderer starts,
    // so the skeleton's mesh is there to be sorted. A rig without slots is enough, since only the
    // renderer's layer and order are looked at.
    get<eng::SkeletonAnimation>("cat")->setSkeletonData(data);
    tw.frames(1);
    eng::MeshRenderer* mesh = get<eng::SkeletonAnimation>("cat")->meshRenderer();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->sortingLayerName(), "Character");
    EXPECT_EQ(mesh->sortingOrder, 12);
}

TEST_F(SortingTest, UpdateSortingLayerKeepsOneStepInFrontOfItsSprite) {
    enter("01_02_salon", R"(
        {"name": "body", "components": [{"type": "SpriteRenderer", "sortingLayerName": "Character", "sortingOrder": 4}]},
        {"name": "shadow", "components": [{"type": "SpriteRenderer", "sortingLayerName": "Background"},
            {"type": "UpdateSortingLayer", "sprite": "body"}]})");
    tw.frames(1);
    auto* shadow = get<eng::SpriteRenderer>("shadow");
    EXPECT_EQ(shadow->sortingLayerName(), "Character");
    // One more than the body's 4. The shadow's own "Background" is replaced by the body's layer as
    // well.
    EXPECT_EQ(shadow->sortingOrder, 5);
    auto* body = get<eng::SpriteRenderer>("body");
    // Changing the body after the start shows that the values are copied again as frames pass. A
    // negative order follows the same rule: -2 + 1 = -1.
    body->setSortingLayerName("Foreground");
    body->sortingOrder = -2;
    tw.frames(1);
    EXPECT_EQ(shadow->sortingLayerName(), "Foreground");
    EXPECT_EQ(shadow->sortingOrder, -1);
}

TEST_F(SortingTest, TheStatueIsBehindOnlyInsideItsRoomsWindow) {
    struct Case {
        const char* room;
        float x, y;
        int order;
    };
    // Order 0 is expected only strictly inside a window that depends on the room. In the gallery,
    // x = -4 with y = -0.5 is inside, while the edges x = -5, x = -3.5, y = -1 and y = 0 already
    // give 6. The last two rows put each room's inside position into the other room, where it must
    // not count.
    const Case cases[] = {
        {"01_06_galerie", -4, -0.5f, 0}, {"01_06_galerie", -4, 0, 6},      {"01_06_galerie", -3.5f, -0.5f, 6},
        {"01_06_galerie", -5, -0.5f, 6}, {"01_06_galerie", -4, -1, 6},     {"01_07_bureau", 1, -0.5f, 0},
        {"01_07_bureau", 2.5f, -0.5f, 6}, {"01_07_bureau", -4, -0.5f, 6}, {"01_06_galerie", 1, -0.5f, 6},
    };
    for (const Case& c : cases) {
        enter(c.room, R"({"name": "plinth", "children": [{"name": "statue",
            "components": [{"type": "SpriteRenderer", "sortingLayerName": "Background"}, {"type": "forStatue"}]}]})");
        // The parent is moved, not the statue, because the window is about where the plinth
        // stands. It happens before the statue's first update, so no earlier position plays a
        // part.
        tw.find("plinth")->transform()->setPosition({c.x, c.y, 0});
        tw.frames(2);
        EXPECT_EQ(get<eng::SpriteRenderer>("statue")->sortingOrder, c.order) << c.room << " at " << c.x << ", " << c.y;
    }
}

TEST_F(SortingTest, ElsewhereTheStatueKeepsTheOrderOfItsLayer) {
    for (const char* layer : {"Background", "Character"}) {
        // The plinth stands at a point that lies inside the gallery's window, so only the room's
        // name can make the difference. The order 3 from the scene survives on neither layer:
        // "Background" gives 6 and "Character" 0.
        enter("02_03_crypte", std::string(R"({"name": "plinth", "position": [-4, -0.5, 0], "children": [{"name": "statue",
            "components": [{"type": "SpriteRenderer", "sortingOrder": 3, "sortingLayerName": ")") +
                                  layer + R"("}, {"type": "forStatue"}]}]})");
        tw.frames(3);
        EXPECT_EQ(get<eng::SpriteRenderer>("statue")->sortingOrder, std::string(layer) == "Background" ? 6 : 0) << layer;
    }
}

TEST_F(SortingTest, ChangeRigTintColoursEverySlot) {
    eng::SkeletonSystem skeletons{tw.world};
    std::string err;
    // Slot "a" has a colour of its own, so equality with the tint shows that the tint replaces a
    // slot's colour and is not multiplied with it.
    auto data = eng::SkeletonData::fromText(R"({"bones": [{"name": "root"}],
        "slots": [{"name": "a", "bone": "root", "color": [0.2, 0.2, 0.2, 0.5]}, {"name": "b", "bone": "root"}]})",
                                            "bug.skeleton", err);
    ASSERT_TRUE(data) << err;
    // The first form gives no colour and falls back on the component's default. The loop compares
    // with the component's own field, so that default need not be repeated here.
    for (const char* tint : {R"({"type": "ChangeRigTint"})", R"({"type": "ChangeRigTint", "color": [1, 0.5, 0, 1]})"}) {
        enter("01_02_salon", std::string(R"({"name": "bug", "components": [{"type": "SkeletonAnimation"}, )") + tint + "]}");
        auto* sk = get<eng::SkeletonAnimation>("bug");
        sk->setSkeletonData(data);
        tw.frames(1);
        const eng::Color want = get<Velmor::ChangeRigTint>("bug")->color;
        for (const eng::Slot& s : sk->skeleton()->slots()) EXPECT_EQ(s.color, want) << tint << " " << s.name();
    }
    // The scene of the second round is still loaded, so this checks that the colour written in the
    // JSON is the one that was used.
    EXPECT_EQ(get<Velmor::ChangeRigTint>("bug")->color, eng::Color(1, 0.5f, 0, 1));
}

TEST_F(SortingTest, TheStonesFallThenAreThrownOut) {
    eng::AnimationSystem animation{tw.world};
    enter("04_02_malphas", R"(
        {"name": "controller", "components": [{"type": "MalphasStonesController", "stones": "stones", "littleStones": "little"}]},
        {"name": "stones", "active": false, "components": [{"type": "Animator"}]},
        {"name": "little", "active": false})");
    std::string err;
    auto c = eng::AnimatorController::fromText(R"({"parameters": [{"name": "eject", "type": "trigger"}],
        "layers": [{"name": "Base", "defaultState": "still", "states": [{"name": "still",
            "transitions": [{"to": "thrown", "conditions": [{"param": "eject", "op": "trigger"}]}]}, {"name": "thrown"}]}]})",
                                               "stones.controller", err);
    ASSERT_TRUE(c) << err;
    eng::GameObject* controller = tw.find("controller");
    // Both groups start inactive, so the stones are reached through the controller's own
    // reference, and their Animator gets its states before "fall" switches them on.
    auto* stones = controller->getComponent<MalphasStonesController>()->stones.get();
    stones->getComponent<eng::Animator>()->setController(c);
    controller->sendMessage("fall");
    EXPECT_TRUE(stones->activeSelf());
    EXPECT_TRUE(controller->getComponent<MalphasStonesController>()->littleStones->activeSelf());
    // The freshly activated Animator gets a frame in its default state before the trigger arrives;
    // the two frames after "eject" let it take the transition to "thrown".
    tw.frames(1);
    controller->sendMessage("eject");
    tw.frames(2);
    EXPECT_EQ(stones->getComponent<eng::Animator>()->currentStateName(), "thrown");
}

TEST_F(SortingTest, TheObjectOpensWithItsBarAndStaysOpenWhileItsBoxIsShown) {
    eng::AnimationSystem animation{tw.world};
    enter("01_02_salon", R"({"name": "chest", "components": [{"type": "Animator"}, {"type": "MouseComponent"},
        {"type": "MessageBoxComponent"}, {"type": "OpenStuffLookComponent"}]})");
    std::string err;
    // One state and no transitions: the component's work is read from the two parameters alone,
    // with no animation to influence them.
    auto c = eng::AnimatorController::fromText(R"({"parameters": [{"name": "open", "type": "bool"}, {"name": "close", "type": "bool"}],
        "layers": [{"name": "Base", "defaultState": "shut", "states": [{"name": "shut"}]}]})",
                                               "chest.controller", err);
    ASSERT_TRUE(c) << err;
    auto* anim = get<eng::Animator>("chest");
    anim->setController(c);
    auto* mouse = get<MouseComponent>("chest");
    auto* box = get<MessageBoxComponent>("chest");
    // Reads both parameters as a pair, open first, since the component must keep them opposite in
    // every situation below.
    auto bools = [&] { return std::make_pair(anim->getBool("open"), anim->getBool("close")); };
    using P = std::pair<bool, bool>;

    tw.frames(1);
    EXPECT_EQ(bools(), P(false, true)) << "neither bar nor box: closed";
    mouse->setMenuOpen(true);
    tw.frames(1);
    EXPECT_EQ(bools(), P(true, false));
    box->boxOn = true;
    tw.frames(1);
    EXPECT_EQ(bools(), P(true, false)) << "the bar wins over the box";
    mouse->setMenuOpen(false);
    // Several frames, because the state has to hold for as long as the box is shown and not just
    // in the frame the bar closes.
    tw.frames(3);
    EXPECT_EQ(bools(), P(true, false)) << "the box keeps it open";
    box->boxOn = false;
    tw.frames(1);
    EXPECT_EQ(bools(), P(false, true));
    // While closed, a shown box keeps it closed too.
    box->boxOn = true;
    tw.frames(1);
    EXPECT_EQ(bools(), P(false, true));
}

}  // namespace
