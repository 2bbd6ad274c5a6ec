// The spawner: each template made once, its record written once into the
// saved game, nothing made twice on the next visit, and the object handed
// to the ghost when asked.
#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/EnigmaLooks.h"
#include "game/enigmas/SpawnObjectsWhenEnigmaTrigger.h"
#include "game/player/PosessibleComponent.h"
#include "tests/game/enigmas/ReactorTestSupport.h"

namespace {

// Writes down what possession is asked to do.
std::vector<std::string> possessionCalls;
// The overrides write text and do not call the base, so possession itself does not run and the
// list keeps the order of the requests. "drop" and "take" come from the direct calls, "fly to"
// from RunPosses().
struct RecordingPosessible : PosessibleComponent {
    void directUnpossess() override { possessionCalls.push_back("drop " + gameObject()->name()); }
    void directPossess() override {
        possessionCalls.push_back("take " + gameObject()->name() + " by " + Possessor()->gameObject()->name());
    }
    void RunPosses() override { possessionCalls.push_back("fly to " + gameObject()->name()); }
};

}  // namespace

VELMOR_COMPONENT(RecordingPosessible, "RecordingPosessible", "PosessibleComponent") {}

namespace {

constexpr const char* kPower = "00_01_depart_E01";

// Parses the JSON straight into a prefab in memory, without a content pack. The path matters
// because log messages quote it, as the sorting layer test checks.
std::shared_ptr<eng::PrefabAsset> makeTemplate(const std::string& name, const std::string& json) {
    auto p = std::make_shared<eng::PrefabAsset>();
    p->bundle = "common";
    p->path = "Assets/Prefabs/graphic/stuff/" + name + ".prefab";
    p->name = name;
    std::string err;
    EXPECT_TRUE(eng::parseSceneJson(json, name + ".prefab", p->root, err, true)) << err;
    return p;
}

struct SpawnerTest : reactortest::ReactorWorld {
    void SetUp() override {
        ReactorWorld::SetUp();
        startGame();
        lamp = makeTemplate("lamp", R"({"name": "lamp", "tag": "Posessible", "components": [
            {"type": "VelmorComponent", "objectId": "lamp", "prefabName": "lamp", "ISPOS": true},
            {"type": "RecordingPosessible"},
            {"type": "ChangeSpriteSortingLayer", "sprites": [{"sprite": "lamp/ObjSprite", "sortingLayer": "Foreground", "sortingOrder": 4}]}],
            "children": [{"name": "ObjSprite", "components": [{"type": "SpriteRenderer", "sortingLayerName": "Default"}]}]})");
        book = makeTemplate("book", R"({"name": "book", "components": [{"type": "VelmorComponent", "objectId": "book", "prefabName": "book"}]})");
    }

    // The spawner on "spawner" at (3, 1), with `fields` added.
    void enterRoom(const std::string& fields, const std::string& extra = {}) {
        // Both arguments are spliced in as text and must bring their own leading comma. The two
        // lists run in step: index 0 is the lamp at (-2, 0, 0), index 1 the book at (4, 2, 0).
        // prefabs takes asset pointers, so the callback fills it instead of the JSON.
        enter(std::string(R"({"name": "spawner", "position": [3, 1, 0], "components": [{"type": "SpawnObjectsWhenEnigmaTrigger",
                 "positions": [[-2, 0, 0], [4, 2, 0]])") +
                  fields + "}]}" + extra,
              [this] { spawner()->prefabs = {lamp, book}; });
        ASSERT_EQ(loadErrors, 0);
    }
    SpawnObjectsWhenEnigmaTrigger* spawner() { return get<SpawnObjectsWhenEnigmaTrigger>("spawner"); }
    std::string enigmas() { return std::string(R"(, "enigmas": [")") + kPower + "\"]"; }
    // Counts by template name over the whole save, whatever the room, and skips null entries. A
    // lookup by id would not show a duplicate.
    int records(const std::string& name) {
        int n = 0;
        const auto* save = game().GetSaveGameData();
        if (save->objects)
            for (const auto& e : *save->objects)
                if (e && e->obj && e->obj->prefabName == name) ++n;
        return n;
    }

    std::shared_ptr<eng::PrefabAsset> lamp, book;
};

TEST_F(SpawnerTest, TheObjectsComeWithTheEnigmaAndAreSavedOnce) {
    enterRoom(enigmas());
    t.frames(3);
    EXPECT_EQ(countNamed("lamp"), 0);
    EXPECT_EQ(records("lamp"), 0);

    solve(kPower);
    t.frames(1);
    ASSERT_EQ(countNamed("lamp"), 1) << "named exactly as the template";
    EXPECT_EQ(countNamed("book"), 1);
    // The positions are world coordinates: added to the spawner's own (3, 1, 0), the lamp would
    // stand at (1, 1, 0) instead.
    EXPECT_EQ(t.find("lamp")->transform()->position(), (eng::Vec3{-2, 0, 0}));
    EXPECT_EQ(t.find("book")->transform()->position(), (eng::Vec3{4, 2, 0}));
    const auto rec = game().getObject("lamp");
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->currentLevel, reactortest::kRoom);
    EXPECT_EQ(rec->originLevel, reactortest::kRoom);
    EXPECT_EQ(rec->objectId, "lamp");
    EXPECT_EQ(rec->isPossessible, "1");
    EXPECT_FLOAT_EQ(rec->position.x, -2);

    t.frames(5);
    EXPECT_EQ(countNamed("lamp"), 1);
    EXPECT_EQ(records("lamp"), 1);
    EXPECT_EQ(records("book"), 1);

    // The next visit: the room's set-up brings saved objects back; the
    // spawner makes nothing more, and the record stays single.
    enter(std::string(R"({"name": "spawner", "components": [{"type": "SpawnObjectsWhenEnigmaTrigger")") + enigmas() + "}]}",
          [this] { spawner()->prefabs = {lamp, book}; });
    // Either 0 or 1 restored lamps is accepted. The point is that five more frames, with the
    // enigma already solved, leave that number as it was.
    const int restored = countNamed("lamp");
    EXPECT_LE(restored, 1);
    t.frames(5);
    EXPECT_EQ(countNamed("lamp"), restored);
    EXPECT_LE(countNamed("book"), 1);
    EXPECT_EQ(records("lamp"), 1);
}

TEST_F(SpawnerTest, AnEmptyListSpawnsOnTheFirstFrameAtTheSpawnerWhenAsked) {
    // With no enigmas listed there is nothing to wait for. The flag puts both objects at the
    // spawner's own (3, 1, 0), and the positions list is ignored.
    enterRoom(R"(, "UseGameObjectPositions": true)");
    t.frames(1);
    ASSERT_EQ(countNamed("lamp"), 1);
    EXPECT_EQ(t.find("lamp")->transform()->position(), (eng::Vec3{3, 1, 0}));
    EXPECT_EQ(t.find("book")->transform()->position(), (eng::Vec3{3, 1, 0}));
}

TEST_F(SpawnerTest, AnObjectOfThatNameOrASavedRecordStandsInTheWay) {
    // Two different obstacles: the book is held back by a record that lies in another room, the
    // lamp by a live object of the same name that has no record.
    auto rec = std::make_shared<Velmor::BaseObjectData>();
    rec->objectId = "book";
    rec->prefabName = "book";
    rec->currentLevel = "01_01_hall";
    game().UpdateObjects({rec});
    enterRoom("", R"(, {"name": "lamp"})");
    t.frames(3);
    EXPECT_EQ(countNamed("lamp"), 1) << "the room's own lamp";
    // The template's lamp carries a VelmorComponent, so null here proves that the one found is the
    // room's plain object.
    EXPECT_EQ(t.find("lamp")->getComponent<VelmorComponent>(), nullptr);
    EXPECT_EQ(countNamed("book"), 0) << "saved elsewhere";
    EXPECT_EQ(records("lamp"), 0);
}

TEST_F(SpawnerTest, SortingLayersCanBeSwappedOnEachNewObject) {
    enterRoom(R"(, "swapSortingLayer": true)");
    t.frames(1);
    // The template's sprite starts on "Default"; its ChangeSpriteSortingLayer names Foreground and
    // order 4. The book has no such component and gives a log line instead.
    auto* sprite = t.find("lamp")->transform()->find("ObjSprite")->gameObject()->getComponent<eng::SpriteRenderer>();
    EXPECT_EQ(sprite->sortingLayerName(), "Foreground");
    EXPECT_EQ(sprite->sortingOrder, 4);
    EXPECT_TRUE(t.log.contains("\"Assets/Prefabs/graphic/stuff/book.prefab\" has no ChangeSpriteSortingLayer"));
}

TEST_F(SpawnerTest, TheGhostTakesTheNewObjectAndDropsWhatItCarriedAtOnce) {
    std::vector<std::string>& calls = possessionCalls;
    calls.clear();

    reactortest::CarryingPossessor* possessor = nullptr;
    enter(R"({"name": "crate", "components": [{"type": "RecordingPosessible"}]},
             {"name": "spawner", "components": [{"type": "SpawnObjectsWhenEnigmaTrigger", "positions": [[-2, 0, 0], [4, 2, 0]],
                 "launchPossesObjectAtIndex": 0}]})",
          [&] {
              // The templates, the possessor and the crate it carries must all be in place before
              // the first frame, because that is when the spawner acts.
              spawner()->prefabs = {lamp, book};
              possessor = t.find("ghostie")->addComponent<reactortest::CarryingPossessor>();
              possessor->carry(get<PosessibleComponent>("crate"));
          });
    t.frames(1);
    // The crate is let go before the lamp is taken, both through the direct calls and without a
    // flight. The ghost is placed where the lamp was made, and the index falls back to -1.
    EXPECT_EQ(calls, (std::vector<std::string>{"drop crate", "take lamp by ghostie"}));
    EXPECT_EQ(t.find("ghostie")->transform()->position(), (eng::Vec3{-2, 0, 0}));
    EXPECT_EQ(spawner()->launchPossesObjectAtIndex, -1);
}

TEST_F(SpawnerTest, AFreeGhostFliesToTheNewObject) {
    std::vector<std::string>& calls = possessionCalls;
    calls.clear();
    enterRoom(R"(, "launchPossesObjectAtIndex": 0)");
    // The ghost carries nothing, so no drop is recorded, and the flight is asked for once although
    // two frames run.
    t.frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"fly to lamp"}));
}

TEST_F(SpawnerTest, AnObjectThatCannotBePossessedIsOnlyMade) {
    // Index 1 is the book, whose template has no possessable component. It is still spawned; just
    // the hand-over is refused, with a log line.
    enterRoom(R"(, "launchPossesObjectAtIndex": 1)");
    t.frames(1);
    EXPECT_EQ(countNamed("book"), 1);
    EXPECT_TRUE(t.log.contains("\"book\" cannot be handed to the ghost (it is not possessable)"));
}

}  // namespace
