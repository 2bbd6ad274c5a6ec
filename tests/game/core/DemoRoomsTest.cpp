// The demo pack's chapter-1 rooms reached from a started game: through the
// loader, and through each of their ways in, with the ghost where the room
// puts it, the camera inside the room and nothing wrong in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/path/PathSystem.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Light2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/LevelInfo.h"
#include "game/core/SaveDataHandler.h"
#include "game/effects/HightlightObjectController.h"
#include "game/player/CursorScript.h"
#include "tests/game/core/LevelTestSupport.h"

namespace {

struct Arrival {
    const char* from;    // the room left
    const char* portal;  // the portal crossed there
    eng::Vec2 ghost;     // where the ghost comes in
};

struct Room {
    const char* name;
    eng::Vec2 bottomLeft, topRight;
    std::vector<Arrival> arrivals;
};

// Named after the room left and its portal, as the level flow looks them up.
const Room kRooms[] = {
    {"01_01_hall",
     {-20, -5},
     {20, 5},
     {{"00_01_depart", "Right", {-16.7f, -1}}, {"01_09_remise", "Down", {12.5f, -1}}, {"01_05_cage-escalier", "Left", {16.3f, -1}}}},
    {"01_09_remise", {-9, -5}, {9, 5}, {{"01_01_hall", "Top", {0, -2.5f}}}},
    {"01_05_cage-escalier", {-10, -5}, {10, 5}, {{"01_01_hall", "Right", {-6.8f, -1}}}},
};

void PrintTo(const Room& room, std::ostream* os) { *os << room.name; }

std::string roomName(const ::testing::TestParamInfo<Room>& info) {
    std::string n = info.param.name;
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
}

struct DemoRooms : leveltest::LevelWorld, ::testing::WithParamInterface<Room> {
    void SetUp() override {
        LevelWorld::SetUp();
        eng::Assets::instance().close();
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", err)) << err;
    }
    // A new game started and gone through the loader to the room.
    GameSingleton* enterRoom(const Room& room) {
        GameSingleton* gs = startGame(true);
        // Where the room set-up put the ghost, before it floats off: read in
        // the loaded event, after the singleton's handler.
        t.world.sceneLoaded.add([this](const eng::SceneInfo&) {
            if (eng::GameObject* g = t.world.findWithTag("Player")) placed = g->transform()->position();
            if (eng::Camera* c = eng::Camera::main()) placedCamera = c->transform()->position();
        });
        gs->setNextLevelName(room.name);
        EXPECT_TRUE(loadScene("SceneLoader"));
        t.runFor(0.55f);
        EXPECT_TRUE(runUntilScene(room.name));
        return gs;
    }
    // Lines the log should never show in a room that loads cleanly.
    std::vector<std::string> problems() const {
        std::vector<std::string> out;
        for (const auto& l : t.log.lines)
            if (l.level == eng::LogLevel::Warning || l.level == eng::LogLevel::Error) out.push_back(l.text);
        return out;
    }
    void expectCameraInside(const Room& room, const std::string& what) {
        eng::Camera* cam = eng::Camera::main();
        ASSERT_NE(cam, nullptr);
        const eng::Vec3 c = cam->transform()->position();
        const float h = cam->orthographicSize, w = h * cam->aspect();
        EXPECT_GE(c.x - w, room.bottomLeft.x - 1e-3f) << what;
        EXPECT_LE(c.x + w, room.topRight.x + 1e-3f) << what;
        EXPECT_GE(c.y - h, room.bottomLeft.y - 1e-3f) << what;
        EXPECT_LE(c.y + h, room.topRight.y + 1e-3f) << what;
    }

    eng::PathSystem paths{t.world};
    eng::Vec3 placed{NAN, NAN, NAN};
    eng::Vec3 placedCamera{NAN, NAN, NAN};
};

TEST_P(DemoRooms, TheLoaderLeadsToTheRoomWithItsBoundsBackgroundAndGhost) {
    const Room& room = GetParam();
    GameSingleton* gs = enterRoom(room);
    ASSERT_EQ(t.world.activeScene().name, room.name);
    EXPECT_EQ(gs->CurrentLevelName(), room.name);
    EXPECT_NE(gs->info, nullptr);
    EXPECT_DOUBLE_EQ(gs->CamMinX(), room.bottomLeft.x);
    EXPECT_DOUBLE_EQ(gs->CamMaxX(), room.topRight.x);
    EXPECT_DOUBLE_EQ(gs->CamMinY(), room.bottomLeft.y);
    EXPECT_DOUBLE_EQ(gs->CamMaxY(), room.topRight.y);
    // Wider than a 16:9 screen, so nothing shows past the walls: the camera
    // scrolls sideways (in the hall over two screens), not up and down.
    EXPECT_FALSE(gs->disableHorizontalScroll);
    EXPECT_TRUE(gs->disableVerticalScroll);
    const auto& rooms = gs->GameDataManager()->rooms;
    EXPECT_NE(std::find(rooms.begin(), rooms.end(), room.name), rooms.end()) << "the room is recorded as visited";

    // With no portal crossed the ghost comes in where the camera looks (a
    // room's opening scene may glide the camera away at once).
    ASSERT_NE(t.world.findWithTag("Player"), nullptr);
    const eng::Vec3 cam = placedCamera;
    EXPECT_FLOAT_EQ(placed.x, cam.x);
    EXPECT_FLOAT_EQ(placed.y, cam.y);
    EXPECT_FLOAT_EQ(placed.z, -4);

    // The background covers the room exactly.
    eng::GameObject* background = t.find("background");
    ASSERT_NE(background, nullptr);
    auto* sprite = background->getComponent<eng::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->sprite, nullptr);
    const eng::Bounds b = sprite->bounds();
    EXPECT_NEAR(b.min().x, room.bottomLeft.x, 1e-3);
    EXPECT_NEAR(b.max().x, room.topRight.x, 1e-3);
    EXPECT_NEAR(b.min().y, room.bottomLeft.y, 1e-3);
    EXPECT_NEAR(b.max().y, room.topRight.y, 1e-3);

    // A floor from wall to wall inside the room: what is let go falls onto
    // it rather than out of the room.
    bool floored = false;
    for (eng::GameObject* g : t.world.findGameObjectsWithTag("Ground"))
        if (auto* c = g->getComponent<eng::Collider2D>(); c && !c->isTrigger()) {
            const eng::Rect r = c->bounds();
            floored = floored || (r.xMin() <= room.bottomLeft.x && r.xMax() >= room.topRight.x &&
                                  r.yMax() > room.bottomLeft.y && r.yMax() < room.bottomLeft.y + 1.5f);
        }
    EXPECT_TRUE(floored) << "no floor across the room";
    eng::GameObject* hints = t.find(HightlightObjectController::kObjectName);
    EXPECT_TRUE(hints && hints->getComponent<HightlightObjectController>()) << "no hint markers on the Hint key";

    t.runFor(2.5f);
    expectCameraInside(room, "after the fade-in");
    EXPECT_EQ(problems(), std::vector<std::string>{});
}

TEST_P(DemoRooms, EachWayInPlacesTheGhostAtItsMarker) {
    const Room& room = GetParam();
    GameSingleton* gs = enterRoom(room);
    ASSERT_EQ(t.world.activeScene().name, room.name);
    for (const Arrival& a : room.arrivals) {
        const std::string marker = std::string(a.from) + "-" + a.portal;
        // As a portal of the room left would do it.
        gs->_currentLevelName = a.from;
        const int before = t.world.activeScene().handle;
        gs->OnPortalClick(a.portal, room.name);
        for (int i = 0; i < 120 && t.world.activeScene().handle == before; ++i) t.frames(1);
        ASSERT_NE(t.world.activeScene().handle, before) << marker;
        ASSERT_NE(gs->StartPoint(), nullptr) << marker;
        EXPECT_EQ(gs->StartPoint()->name(), marker);
        EXPECT_NEAR(placed.x, a.ghost.x, 1e-3) << marker;
        EXPECT_NEAR(placed.y, a.ghost.y, 1e-3) << marker;
        EXPECT_NEAR(placed.z, -4, 1e-3) << marker;
        EXPECT_TRUE(placed.x > room.bottomLeft.x && placed.x < room.topRight.x && placed.y > room.bottomLeft.y &&
                    placed.y < room.topRight.y)
            << marker << ": the ghost comes in inside the room";
        expectCameraInside(room, marker);
        EXPECT_EQ(gs->CurrentLevelName(), room.name);
        t.runFor(2.5f);
    }
    EXPECT_EQ(problems(), std::vector<std::string>{});
}

// The brightness chosen on the title is a global light added to the room's.
TEST_P(DemoRooms, TheStoredBrightnessLightsTheRoom) {
    SaveDataHandler::Instance()->gs.brightness = 0.6f;
    enterRoom(GetParam());
    const eng::Vec3 light = eng::Light2D::globalLight(t.world);
    EXPECT_NEAR(light.x, 1.6f, 1e-5f);
    EXPECT_NEAR(light.z, 1.6f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Chapter1, DemoRooms, ::testing::ValuesIn(kRooms), roomName);

struct DemoHall : DemoRooms {
    // Holds the cursor at a screen point for `seconds`; the view's left and
    // right edges in world units are checked against the hall every frame.
    void holdCursor(eng::Vec2 at, float seconds, float& left, float& right) {
        eng::Camera* cam = eng::Camera::main();
        const float w = cam->orthographicSize * cam->aspect();
        for (int i = 0; i < int(seconds / t.dt()); ++i) {
            CursorScript::Instance()->transform()->setPosition(cam->screenToWorldPoint({at.x, at.y, 10}));
            t.frames(1);
            left = cam->transform()->position().x - w;
            right = cam->transform()->position().x + w;
            ASSERT_GE(left, -20 - 1e-3f);
            ASSERT_LE(right, 20 + 1e-3f);
        }
    }
};

// The hall is two screens wide: the cursor held at the right edge scrolls
// the view to the room's right wall and no further, and at the left edge back.
TEST_F(DemoHall, ScrollsToItsRightEdgeAndBack) {
    enterRoom(kRooms[0]);
    t.runFor(2.5f);
    ASSERT_NE(CursorScript::Instance(), nullptr);
    float left = 0, right = 0;
    holdCursor({1270, 360}, 12, left, right);
    EXPECT_NEAR(right, 20, 0.05) << "the right wall was reached";
    holdCursor({10, 360}, 14, left, right);
    EXPECT_NEAR(left, -20, 0.05) << "and the left one";
}

}  // namespace

