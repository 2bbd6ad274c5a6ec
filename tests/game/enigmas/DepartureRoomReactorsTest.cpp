// The demo pack's departure room as a player meets its enigma reactors: the
// wall mirror shows the moonlit garden and a silver key appears on the
// table, with its hint marker, once the room's enigma is solved, whether
// during the visit or on a later one.
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/path/PathSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/GameManager.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/EnigmaLooks.h"
#include "game/enigmas/EnigmaMarkers.h"
#include "game/enigmas/EnigmaReactors.h"
#include "game/player/MouseComponent.h"
#include "tests/game/enigmas/ReactorTestSupport.h"

namespace {

const std::string kDemo = std::string(VELMOR_SOURCE_DIR) + "/content/demo";
constexpr const char* kDoor = "00_01_depart_E01";

struct DepartureRoomReactorsTest : reactortest::ReactorWorld {
    void SetUp() override {
        ReactorWorld::SetUp();
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(kDemo, err)) << err;
        startGame();
    }
    void TearDown() override {
        eng::Assets::instance().close();
        ReactorWorld::TearDown();
    }
    void enterDeparture() {
        GameSingleton::Instance()->setNextLevelName(reactortest::kRoom);
        auto r = eng::Assets::instance().loadSceneFromBundle("scenes/00/00_01_depart", reactortest::kRoom);
        ASSERT_FALSE(r->failed()) << r->error;
        for (int i = 0; i < 5 && t.world.activeScene().name != reactortest::kRoom; ++i) t.frames(1);
        ASSERT_EQ(t.world.activeScene().name, reactortest::kRoom);
        t.frames(1);
    }
    eng::GameObject* key() {
        for (eng::GameObject* go : t.world.rootObjects())
            if (go->name() == "silverKey") return go;
        return nullptr;
    }
    std::string mirrorPicture() { return get<eng::SpriteRenderer>("mirror")->sprite->name; }

    eng::PathSystem paths{t.world};
};

TEST_F(DepartureRoomReactorsTest, TheMirrorAndTheKeyFollowTheRoomsEnigma) {
    enterDeparture();
    EXPECT_EQ(t.log.count(eng::LogLevel::Error), 0) << "the room and its reactors load cleanly";
    ASSERT_NE(key(), nullptr);
    EXPECT_FALSE(key()->activeSelf());
    EXPECT_TRUE(key()->getComponent<MouseComponent>()->disableMarker);
    EXPECT_EQ(mirrorPicture(), "mirror_dark");

    // Solved the way the lantern solves it, through the door's own enigma.
    get<EnigmaComponent>(kDoor)->activTrigg();
    t.frames(1);
    EXPECT_TRUE(key()->activeSelf());
    EXPECT_FALSE(key()->getComponent<MouseComponent>()->disableMarker) << "the Hint key now marks it";
    EXPECT_EQ(mirrorPicture(), "mirror_moon");
}

TEST_F(DepartureRoomReactorsTest, ALaterVisitShowsThemFromTheStart) {
    game().UpdateEnigma(kDoor);
    enterDeparture();
    ASSERT_NE(key(), nullptr);
    EXPECT_TRUE(key()->activeSelf());
    EXPECT_FALSE(key()->getComponent<MouseComponent>()->disableMarker);
    EXPECT_EQ(mirrorPicture(), "mirror_moon");
}

}  // namespace
