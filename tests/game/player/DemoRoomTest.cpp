// The demo pack's departure room as a player meets it: the cursor set from
// the bundle "cursors", the ghost made from its template in "common", the
// room's grid and furniture.
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/path/PathSystem.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "game/core/GameManager.h"
#include "game/player/GhostieComponent.h"
#include "tests/game/player/PlayerTestSupport.h"

namespace {

using playertest::screenOf;

const std::string kDemo = std::string(VELMOR_SOURCE_DIR) + "/content/demo";

struct DemoRoomTest : playertest::PlayerWorld {
    void SetUp() override {
        PlayerWorld::SetUp();
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(kDemo, err)) << err;
        GameManager::Instance()->Initialize();
        auto r = eng::Assets::instance().loadSceneFromBundle("scenes/00/00_01_depart", "00_01_depart");
        ASSERT_FALSE(r->failed()) << r->error;
        t.frames(5);
        ASSERT_EQ(t.world.activeScene().name, "00_01_depart");
        cursor = CursorScript::Instance();
        ASSERT_NE(cursor, nullptr);
        auto prefab = GameManager::LoadCustomFile<eng::PrefabAsset>("common", "Assets/Prefabs/graphic/ghostie.prefab");
        ASSERT_NE(prefab, nullptr);
        eng::GameObject* go = eng::instantiate(*prefab);
        go->setName("ghostie");
        go->transform()->setPosition({0, 0, -4});
        ghost = go->getComponent<GhostieComponent>();
        ASSERT_NE(ghost, nullptr);
        t.frames(1);
    }
    void TearDown() override {
        eng::Assets::instance().close();
        PlayerWorld::TearDown();
    }
    eng::Vec3 at() const { return ghost->transform()->position(); }

    eng::PathSystem paths{t.world};
    CursorScript* cursor = nullptr;
    GhostieComponent* ghost = nullptr;
};

TEST_F(DemoRoomTest, TheCursorShowsThePicturesOfTheCursorSet) {
    auto* sprite = cursor->gameObject()->getComponent<eng::SpriteRenderer>();
    for (const char* name : {"Cursor_Question", "cursor_action", "CURSOR_NORMAL"}) {
        cursor->SetCursorImage(name);
        ASSERT_NE(sprite->sprite, nullptr);
        std::string lower = name;
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(sprite->sprite->name, lower);
    }
    cursor->SetCursorImage("cursor_gone");
    EXPECT_TRUE(t.log.contains("Cursor 'cursor_gone' not found!"));
    EXPECT_EQ(sprite->sprite->name, "cursor_normal");
}

TEST_F(DemoRoomTest, TheGhostFloatsAroundTheWardrobeAfterATapAndLeavesThroughTheRightEdge) {
    auto* wardrobe = t.find("wardrobe")->getComponent<eng::BoxCollider2D>();
    ASSERT_NE(wardrobe, nullptr);
    // The camera shows the room's middle: a tap right of the wardrobe, short
    // of the door (a tap on the door is one on its portal).
    frameWith([](eng::InputDevices& d) { d.touchDown(1, screenOf(6.2f, -1)); });
    frameWith([](eng::InputDevices& d) { d.touchUp(1, screenOf(6.2f, -1)); });
    int inside = 0;
    float top = 0;
    for (int i = 0; i < 500; ++i) {
        t.frames(1);
        inside += wardrobe->overlapPoint(at().xy());
        top = std::max(top, at().y);
    }
    EXPECT_EQ(inside, 0);
    EXPECT_GT(top, 2) << "over the wardrobe's top";
    EXPECT_LT((at().xy() - eng::Vec2{6.2f, -1}).length(), 0.5f);

    // A portal to the right sends it off.
    ghost->setDir(1);
    for (int i = 0; i < 200 && at().x < 12.5f; ++i) t.frames(1);
    EXPECT_GT(at().x, 12.5f) << "past the room's right edge";
}

}  // namespace
