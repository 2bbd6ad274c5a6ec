// The demo pack's passages: every portal leads to a room with the arrival
// marker of its name, and its refusals are written in both languages; in the
// hall, the keypad's enigma takes the bricked-up passage down and opens the
// way up to the storeroom, and the barrier before the staircase holds the
// ghost until the lantern is carried into it, the staircase itself opening
// with the storeroom's enigma.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationSystem.h"
#include "engine/assets/Assets.h"
#include "engine/scene/SceneLoader.h"
#include "engine/path/PathFinder.h"
#include "engine/path/PathSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/core/GameManager.h"
#include "game/core/Localization.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/BarrierComponent.h"
#include "game/enigmas/PortalComponent.h"
#include "game/player/CursorScript.h"
#include "tests/game/enigmas/EnigmaTestSupport.h"

namespace {

const std::string kDemo = std::string(VELMOR_SOURCE_DIR) + "/content/demo";

nlohmann::json readScene(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

TEST(DemoPassages, EveryPortalLeadsToARoomWithTheMarkerOfItsName) {
    // Room name -> its scene's objects, for every room scene of the pack.
    std::map<std::string, nlohmann::json> rooms;
    for (const auto& e : std::filesystem::recursive_directory_iterator(kDemo + "/bundles/scenes"))
        if (e.path().extension() == ".scene" && e.path().stem().string().rfind("0", 0) == 0)
            rooms[e.path().stem().string()] = readScene(e.path())["objects"];
    ASSERT_GE(rooms.size(), 4u);
    std::set<std::string> entered;
    for (const auto& [room, objects] : rooms)
        for (const auto& o : objects)
            for (const auto& c : o.value("components", nlohmann::json::array())) {
                if (c.value("type", "") != "PortalComponent") continue;
                const std::string name = o["name"];
                SCOPED_TRACE(room + " / " + name);
                EXPECT_EQ(o.value("tag", ""), "Portal");
                const std::string next = c.value("nextLevel", "");
                ASSERT_TRUE(rooms.count(next)) << "leads to \"" << next << "\"";
                entered.insert(next);
                // An unlock may rename it after its cursor.
                std::string arrival = name;
                const std::string cursor = c.value("cursorName", "");
                if (cursor.find("down") != std::string::npos) arrival = "goDown";
                else if (cursor.find("top") != std::string::npos) arrival = "goTop";
                const std::string marker = room + "-" + arrival;
                bool found = false;
                for (const auto& m : rooms[next]) found |= m.value("name", "") == marker;
                EXPECT_TRUE(found) << "no marker \"" << marker << "\" in " << next;
            }
    // Every room but the first is the way into by some door.
    for (const auto& [room, objects] : rooms)
        if (room != "00_01_depart") EXPECT_TRUE(entered.count(room)) << "no portal leads into " << room;
}

TEST(DemoPassages, ThePortalsRefusalsAreWrittenInEnglishAndFrench) {
    std::string err;
    ASSERT_TRUE(eng::Assets::instance().openPack(kDemo, err)) << err;
    const PortalComponent defaults;
    std::vector<std::string> english;
    for (const char* language : {"English", "French"}) {
        SCOPED_TRACE(language);
        Localization::setLanguage(language);
        for (const std::string& key : {defaults.incorrectItemMessageId, defaults.excludedItemMessageId}) {
            const auto line = Localization::GetTextFromKey(key);
            EXPECT_NE(line.Second, key);
            if (english.size() < 2)
                english.push_back(line.Second);
            else
                EXPECT_NE(line.Second, english[key == defaults.incorrectItemMessageId ? 0 : 1]) << "translated";
        }
    }
    Localization::reset();
    eng::Assets::instance().close();
}

struct HallTest : ::testing::Test {
    void SetUp() override {
        previousFolder_ = savefs::dataFolder();
        savefs::setDataFolder(data.path());
        Utils::resetCaller();
        CutSceneComponent::Reset();
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(kDemo, err)) << err;
        gs = t.world.createObject("LevelHelper")->addComponent<GameSingleton>();
        gs->LoadGame(GameDataManager::kSaveFileName, true);
    }
    void TearDown() override {
        Utils::resetCaller();
        CutSceneComponent::Reset();
        t.world.destroyAllObjects();
        eng::Assets::instance().close();
        savefs::setDataFolder(previousFolder_);
    }
    void enter(const std::string& room) {
        gs->setNextLevelName(room);
        GameManager::Instance()->Load(room);
        runUntilScene(room);
        t.runFor(1);
    }
    void runUntilScene(const std::string& room) {
        for (int i = 0; i < 400 && t.world.activeScene().name != room; ++i) t.frames(1);
        ASSERT_EQ(t.world.activeScene().name, room);
        t.frames(2);
    }
    PortalComponent* portal(const char* name) { return t.find(name)->getComponent<PortalComponent>(); }
    void tap(const char* name) { CursorScript::OnObjectPointerDownEvent.invoke(t.find(name)); }
    bool freeGhostBlockedAt(eng::Vec2 p) {
        auto& grid = t.find("AStar")->getComponent<eng::PathFinder>()->grid();
        return !grid.walkable(grid.nodeAt(p));
    }

    eng::test::TempFolder data;
    eng::test::TestWorld t;
    eng::PhysicsSystem physics{t.world};
    eng::PathSystem paths{t.world};
    eng::AnimationSystem animation{t.world};
    GameSingleton* gs = nullptr;

private:
    std::string previousFolder_;
};

TEST_F(HallTest, TheKeypadsEnigmaTakesTheWallDownAndOpensTheWayUpToTheStoreroom) {
    enter("01_01_hall");
    ASSERT_NE(t.find("hallWall"), nullptr);
    EXPECT_TRUE(freeGhostBlockedAt({12.25f, -1.25f}));
    tap("Top");
    EXPECT_FALSE(portal("Top")->firstClick) << "behind the wall";

    // Solved as the keypad solves it, through the room's enigma object.
    t.find("01_01_hall_E01")->getComponent<EnigmaComponent>()->activTrigg();
    t.frames(2);
    EXPECT_EQ(t.find("hallWall"), nullptr);
    EXPECT_FALSE(freeGhostBlockedAt({12.25f, -1.25f}));
    EXPECT_TRUE(portal("Top")->isActive);
    EXPECT_TRUE(portal("Top")->canIPassWithObject) << "things may be carried up and down";

    tap("Top");
    EXPECT_TRUE(portal("Top")->firstClick);
    runUntilScene("01_09_remise");
    ASSERT_NE(gs->StartPoint(), nullptr);
    EXPECT_EQ(gs->StartPoint()->name(), "01_01_hall-Top");

    // Back down, the wall stays down.
    t.runFor(1);
    tap("Down");
    runUntilScene("01_01_hall");
    EXPECT_EQ(gs->StartPoint()->name(), "01_09_remise-Down");
    EXPECT_EQ(t.find("hallWall"), nullptr);
    EXPECT_TRUE(portal("Top")->isActive);
}

// The barrier is the clue that the lantern is wanted: it shows from
// anywhere in the hall, not only within a few steps of the staircase door.
TEST_F(HallTest, TheBarrierIsDrawnFromTheFarEndOfTheHall) {
    enter("01_01_hall");
    eng::GameObject* ghost = t.world.findWithTag("Player");
    ASSERT_NE(ghost, nullptr);
    auto* barrier = t.find("hallBarrier")->getComponent<eng::SpriteRenderer>();
    ASSERT_NE(barrier, nullptr);
    ghost->transform()->setPosition({-17, -1, ghost->transform()->position().z});
    t.runFor(1);
    // It pulses, and never fades out of sight.
    float faintest = 1;
    for (int i = 0; i < 250; ++i) {
        t.frames(1);
        faintest = std::min(faintest, barrier->color.a);
    }
    EXPECT_GT(faintest, 0.25f) << "seen from the departure room's door, 35 units away";
    EXPECT_TRUE(barrier->enabled());
}

TEST_F(HallTest, TheBarrierHoldsTheGhostUntilTheLanternIsCarriedInAndTheStaircaseOpensWithItsEnigma) {
    enter("01_01_hall");
    ASSERT_NE(t.find("hallBarrier"), nullptr);
    EXPECT_TRUE(freeGhostBlockedAt({17.25f, -1.25f}));
    EXPECT_FALSE(portal("Right")->isActive) << "locked";

    // The ghost takes a lantern (a stand-in body with its glow) and carries
    // it into the barrier.
    eng::GameObject* ghost = t.world.findWithTag("Player");
    auto* possessor = ghost->getComponent<PossessorComponent>();
    auto* lamp = t.world.createObject("lantern");
    lamp->transform()->setPosition({14, -1, 0});
    lamp->addComponent<eng::Rigidbody2D>()->setBodyType(eng::RigidbodyType2D::Kinematic);
    lamp->addComponent<eng::CircleCollider2D>()->setTrigger(true);
    lamp->addComponent<VelmorComponent>()->objectId = "lantern";
    ASSERT_TRUE(possessor->Possess(lamp->addComponent<PosessibleComponent>()));
    t.frames(2);
    lamp->transform()->setPosition({16.6f, -1, 0});
    t.frames(2);
    EXPECT_TRUE(Velmor::isSolved(*gs->GameDataManager(), "01_01_hall_E02")) << "the barrier's enigma";
    possessor->Unpossess();
    for (int i = 0; i < 300 && t.find("hallBarrier"); ++i) t.frames(1);
    EXPECT_EQ(t.find("hallBarrier"), nullptr) << "faded out and gone";
    EXPECT_FALSE(freeGhostBlockedAt({17.25f, -1.25f}));

    // The staircase opens once the storeroom's word and the nexus are both
    // solved, not on the word alone.
    tap("Right");
    EXPECT_FALSE(portal("Right")->firstClick);
    gs->GameDataManager()->UpdateEnigma("01_09_remise_E02");
    t.frames(1);
    EXPECT_FALSE(portal("Right")->isActive) << "the nexus is not complete yet";
    gs->GameDataManager()->UpdateEnigma("01_11_NEXUS_E01");
    t.frames(1);
    EXPECT_TRUE(portal("Right")->isActive);
    // The demon's first meeting, which holds the portals while it plays, is over.
    gs->GameDataManager()->UpdateCutScene("01_05_cage-escalier_IntroMalphas");
    tap("Right");
    EXPECT_TRUE(portal("Right")->firstClick);
    runUntilScene("01_05_cage-escalier");
    EXPECT_EQ(gs->StartPoint()->name(), "01_01_hall-Right");

    // Coming back, the barrier is gone for good.
    t.runFor(1);
    tap("Left");
    runUntilScene("01_01_hall");
    EXPECT_EQ(gs->StartPoint()->name(), "01_05_cage-escalier-Left");
    EXPECT_EQ(t.find("hallBarrier"), nullptr);
    EXPECT_TRUE(portal("Right")->isActive);
}

TEST_F(HallTest, TheLanternsGlowBreaksTheBarrierWhenTheGhostCarriesItIn) {
    // The keypad's wall is down, as on the road.
    gs->GameDataManager()->UpdateEnigma("01_01_hall_E01");
    enter("01_01_hall");
    ASSERT_NE(t.find("hallBarrier"), nullptr);
    // The real lantern, on the floor short of the barrier, possessed as a
    // tap on its Possess button does; then the ghost is sent into the
    // barrier and goes as far as the grid lets it.
    auto prefab = GameManager::LoadCustomFile<eng::PrefabAsset>("common", "Assets/Prefabs/graphic/stuff/lantern.prefab");
    ASSERT_NE(prefab, nullptr);
    eng::GameObject* lamp = eng::instantiate(*prefab);
    lamp->setName("lantern");
    lamp->transform()->setPosition({14, -3.5f, 0});
    t.runFor(1);
    auto* lantern = lamp->getComponent<PosessibleComponent>();
    lantern->RunPosses();
    auto* possessor = t.world.findWithTag("Player")->getComponent<PossessorComponent>();
    for (int i = 0; i < 300 && (possessor->Possessed() != lantern || lantern->animPossess); ++i) t.frames(1);
    ASSERT_EQ(possessor->Possessed(), lantern);
    t.runFor(0.5f);
    EXPECT_FALSE(Velmor::isSolved(*gs->GameDataManager(), "01_01_hall_E02")) << "not yet in";
    auto* ghost = t.world.findWithTag("Player")->getComponent<GhostieComponent>();
    ghost->isTargetLocked = true;
    ghost->setTarget({18.4f, -1, -4});
    for (int i = 0; i < 500 && !Velmor::isSolved(*gs->GameDataManager(), "01_01_hall_E02"); ++i) t.frames(1);
    EXPECT_TRUE(Velmor::isSolved(*gs->GameDataManager(), "01_01_hall_E02"));
    EXPECT_LT(t.world.findWithTag("Player")->transform()->position().x, 16.9f) << "the ghost itself stays out";
    EXPECT_FALSE(freeGhostBlockedAt({17.25f, -1.25f}));
}

}  // namespace
