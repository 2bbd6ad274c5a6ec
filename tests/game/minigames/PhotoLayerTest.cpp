// The photo game, whose photo object stands for a room object through the
// photo's ratio and writes that object's saved record on every quit, and the
// layer game's sheet, kept in the saved game between openings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/scene/Transform.h"
#include "game/core/VelmorComponent.h"
#include "game/minigames/MiniGameCaveBehaviour.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

namespace {

using eng::Vec3;

constexpr const char* kSolvedWhenRight = "05_13_R-ruines_E40";
// Where the room's scene has the object, and where the template has it on the photo.
const Vec3 kRoomPlace{6.5f, -2.5f, -0.5f};
const Vec3 kPhotoPlace{1, -1, -6.3f};

struct PhotoTest : minigametest::MiniGameWorld {
    // The photo game, with the record name `name`.
    MiniGameCaveBehaviour* photo(const std::string& name = "ruinsPillar", const std::string& okKey = "01_01_hall_KeypadOk",
                                 const std::string& nokKey = "01_01_hall_LookPainting") {
        if (eng::GameObject* old = t.find("photo")) {
            eng::destroy(old);
            t.frames(1);
        }
        const std::string json = R"({"objects": [{"name": "photo", "tag": "MiniGame", "position": [0, 0, -6],
            "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 1]}, {"type": "MessageBoxComponent"},
              {"type": "MiniGameCaveBehaviour", "elements": ["photo/exit"], "objInPhoto": "photo/pillar",
               "initialObjectPos": [6.5, -2.5, -0.5], "objectName": ")" +
                                 name + R"(", "enigmaMessageAltern": ")" + kSolvedWhenRight +
                                 R"(", "idMessageEnigmaOk": ")" + okKey + R"(", "idMessageEnigmaNOk": ")" + nokKey +
                                 R"("}],
            "children": [{"name": "exit", "position": [4, 3, -0.2], "components": [{"type": "SpriteRenderer"}]},
                         {"name": "pillar", "position": [1, -1, -0.3], "components": [{"type": "SpriteRenderer"}]}]}]})";
        EXPECT_EQ(t.load(json), 0) << json;
        t.frames(1);
        return t.find("photo")->getComponent<MiniGameCaveBehaviour>();
    }
    eng::Transform* pillar() { return t.find("photo")->transform()->find("pillar"); }
    GameDataManager::ObjectRef record(const std::string& name) { return level->GameDataManager()->getObject(name); }
};

TEST_F(PhotoTest, WithNoRecordTheFirstQuitSavesTheObjectWhereTheRoomHasIt) {
    for (const std::string name : {"ruinsPillar", ""}) {
        MiniGameCaveBehaviour* game = photo(name);
        EXPECT_EQ(pillar()->position(), kPhotoPlace) << name;
        game->quit();
        EXPECT_TRUE(game->fadeOut);
        // The record is written under the name it is read back by; without
        // one, under the ruins' pillar's.
        const std::string id = name.empty() ? MiniGameCaveBehaviour::kDefaultObject : name;
        auto r = record(id);
        ASSERT_TRUE(r) << id;
        EXPECT_EQ(r->objectId, id);
        EXPECT_EQ(r->prefabName, id);
        EXPECT_EQ(r->isKinematic, "1");
        EXPECT_EQ(r->isPossessible, "1");
        EXPECT_EQ(r->currentLevel, "05_13_R-ruines");
        EXPECT_EQ(r->originLevel, "05_13_R-ruines");
        EXPECT_NEAR(r->position.x, kRoomPlace.x, 1e-4f);
        EXPECT_NEAR(r->position.y, kRoomPlace.y, 1e-4f);
        EXPECT_EQ(r->position.z, -0.5f);
        // Written as all zeros; a room load reads that as no turn at all.
        EXPECT_EQ(r->rotation.x, 0);
        EXPECT_EQ(r->rotation.w, 0);
        closeBoxes();
    }
}

TEST_F(PhotoTest, MovingThePhotoObjectMovesTheRoomObjectByTheRatioAndReopensThere) {
    // A record exactly at the room's place leaves the photo object as the template has it.
    photo()->quit();
    closeBoxes();
    record("ruinsPillar")->position = kRoomPlace;
    photo();
    EXPECT_EQ(pillar()->position(), kPhotoPlace);

    struct Case {
        float dx, dy;
    };
    Vec3 room = kRoomPlace;
    for (const Case& c : {Case{0.81625f, 0}, Case{-1.2f, 0.5f}, Case{0.1f, -0.3f}}) {
        const Vec3 from = pillar()->position();
        pillar()->setPosition({from.x + c.dx, from.y + c.dy, from.z});
        t.find("photo")->getComponent<MiniGameCaveBehaviour>()->quit();
        closeBoxes();
        room = {room.x + c.dx / 0.81625f, room.y + c.dy / 0.81625f, -0.5f};
        auto r = record("ruinsPillar");
        EXPECT_NEAR(r->position.x, room.x, 1e-4f) << c.dx;
        EXPECT_NEAR(r->position.y, room.y, 1e-4f) << c.dy;
        EXPECT_EQ(r->position.z, -0.5f);
        // Opened again, the photo object stands at the saved place.
        photo();
        EXPECT_NEAR(pillar()->position().x, from.x + c.dx, 1e-4f);
        EXPECT_NEAR(pillar()->position().y, from.y + c.dy, 1e-4f);
        EXPECT_EQ(pillar()->position().z, MiniGameCaveBehaviour::kPhotoZ);
    }
    EXPECT_EQ(level->GameDataManager()->GetObjectInLevel("05_13_R-ruines").size(), 1u);
}

TEST_F(PhotoTest, TheClosingMessageFollowsItsEnigma) {
    struct Case {
        bool solvedFirst;
        std::string ok, nok;
        int bubbles;
    };
    for (const Case& c : {Case{false, "01_01_hall_KeypadOk", "01_01_hall_LookPainting", 1},
                          Case{true, "01_01_hall_KeypadOk", "01_01_hall_LookPainting", 1},
                          Case{true, "", "01_01_hall_LookPainting", 0}}) {
        if (c.solvedFirst) solve(kSolvedWhenRight);
        MiniGameCaveBehaviour* game = photo("ruinsPillar", c.ok, c.nok);
        // Quit leaves at once, even over a message already up.
        game->quit();
        EXPECT_TRUE(game->fadeOut);
        EXPECT_EQ(bubbles(), c.bubbles) << c.ok;
        if (c.bubbles) {
            const auto* box = t.find("photo")->getComponent<MessageBoxComponent>();
            EXPECT_NE(textOf(box).find(c.solvedFirst ? "Seven, four, two" : "A small painting"), std::string::npos)
                << textOf(box);
        }
        closeBoxes();
    }
}

struct LayerTest : minigametest::MiniGameWorld {
    // The layer game: the sheet under a play area, with its identity `id`.
    eng::Transform* sheet(const std::string& id = "ruinsSheet") {
        const std::string json = R"({"objects": [{"name": "layers", "position": [0, 0, -6], "children": [
            {"name": "area", "position": [1, 0, 0], "children": [{"name": "sheet", "position": [0.5, 0.5, -0.3],
              "components": [{"type": "VelmorComponent", "objectId": ")" +
                                 id + R"(", "prefabName": ")" + id + R"(", "originLevel": "miniGameCalque",
               "currentLevel": "miniGameCalque_kept", "disableSecurityTwin": true}, {"type": "LayerComponent"}]}]}]}]})";
        EXPECT_EQ(t.load(json), 0) << json;
        t.frames(1);
        return t.find("layers/area/sheet")->transform();
    }
    void close() {
        eng::destroy(t.find("layers"));
        t.frames(1);
    }
};

TEST_F(LayerTest, TheSheetReopensWhereAndAsTurnedAsItWasLeft) {
    eng::Transform* s = sheet();
    EXPECT_EQ(s->localPosition(), (Vec3{0.5f, 0.5f, -0.3f}));
    s->setLocalPosition({-1.25f, 0.75f, -0.3f});
    s->setLocalRotation(eng::Quat::euler({0, 0, 90}));
    close();
    auto recs = level->GameDataManager()->GetObjectFromLevel("miniGameCalque");
    ASSERT_EQ(recs.size(), 1u);
    s = sheet();
    EXPECT_EQ(s->localPosition(), (Vec3{-1.25f, 0.75f, -0.3f}));
    EXPECT_NEAR(s->localRotation().z, eng::Quat::euler({0, 0, 90}).z, 1e-5f);
    EXPECT_NEAR(s->localRotation().w, eng::Quat::euler({0, 0, 90}).w, 1e-5f);
    // Closed again: still one record, replaced.
    s->setLocalPosition({2, -1, -0.3f});
    close();
    recs = level->GameDataManager()->GetObjectFromLevel("miniGameCalque");
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(Vec3(recs[0]->position), (Vec3{2, -1, -0.3f}));

    // A record of all zeros (as written by hand or by older content) turns nothing.
    recs[0]->rotation = Velmor::MyQuaternion(0, 0, 0, 0);
    s = sheet();
    EXPECT_EQ(s->localRotation(), eng::Quat::identity());
}

TEST_F(LayerTest, ASheetThatCouldNotBeFoundAgainIsNotSaved) {
    sheet("");
    close();
    EXPECT_TRUE(level->GameDataManager()->GetObjectFromLevel("miniGameCalque").empty());
    EXPECT_TRUE(t.log.contains("LayerComponent"));
}

}  // namespace
