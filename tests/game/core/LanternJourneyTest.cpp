// The demo's lantern as a player carries it: possessed in the departure room,
// carried through the portal into the hall and dropped there; after a quit,
// Continue finds it where it was left and the departure room's copy gone.
// The portal's own click and the title menu come later: the walk is driven
// from a started game.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/path/PathSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/core/VelmorComponent.h"
#include "game/player/CursorScript.h"
#include "game/player/PosessibleComponent.h"
#include "tests/game/core/LevelTestSupport.h"

namespace {

const std::string kDemo = std::string(VELMOR_SOURCE_DIR) + "/content/demo";

struct LanternJourneyTest : leveltest::LevelWorld {
    void SetUp() override {
        LevelWorld::SetUp();
        eng::Assets::instance().close();
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(kDemo, err)) << err;
    }
    // What the title menu does for New game or Continue, then the loader.
    void play(bool newGame, const std::string& expectedRoom) {
        std::string level;
        gs = startGame(newGame, &level);
        // The journey starts once the opening scene is over.
        if (newGame) gs->GameDataManager()->UpdateCutScene("00_01_depart_intro");
        gs->setNextLevelName(newGame ? GameDataManager::kFirstLevel : level);
        ASSERT_TRUE(loadScene("SceneLoader"));
        t.runFor(0.55f);
        ASSERT_TRUE(runUntilScene(expectedRoom));
        t.runFor(1);
    }
    void walkThrough(const std::string& portal, const std::string& room) {
        gs->setPositionGhost(std::numeric_limits<float>::quiet_NaN());
        gs->OnPortalClick(portal, room);
        ASSERT_TRUE(runUntilScene(room, 200));
        t.frames(2);
    }
    std::vector<PosessibleComponent*> lanterns() const {
        std::vector<PosessibleComponent*> out;
        for (auto* p : t.world.findObjectsOfType<PosessibleComponent>())
            if (p->gameObject()->name() == "lantern" && !p->gameObject()->destroying()) out.push_back(p);
        return out;
    }
    PossessorComponent* possessor() const {
        eng::GameObject* ghost = t.world.findWithTag("Player");
        return ghost ? ghost->getComponent<PossessorComponent>() : nullptr;
    }
    void runUntil(const std::function<bool()>& done, int max = 400) {
        for (int i = 0; i < max && !done(); ++i) t.frames(1);
    }

    eng::PathSystem paths{t.world};
    GameSingleton* gs = nullptr;
};

TEST_F(LanternJourneyTest, TheLanternCarriedIntoTheHallStaysThereThroughAContinue) {
    play(true, "00_01_depart");
    ASSERT_EQ(lanterns().size(), 1u);
    PosessibleComponent* lantern = lanterns()[0];
    EXPECT_NEAR(lantern->transform()->position().y, -2.33f, 0.05f) << "standing on the table";

    lantern->RunPosses();
    runUntil([&] { return !lantern->animPossess && !lantern->finAnimPossess; });
    ASSERT_EQ(possessor()->Possessed(), lantern);

    walkThrough("Right", "01_01_hall");
    {
        Velmor::SaveGameData s = readSave();
        EXPECT_EQ(s.curLevel, "01_01_hall");
        const auto* saved = savedObject(s, "lantern");
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->originLevel, "00_01_depart");
        EXPECT_EQ(saved->currentLevel, "01_01_hall");
    }
    ASSERT_EQ(lanterns().size(), 1u) << "made in the hall from its template";
    lantern = lanterns()[0];
    EXPECT_EQ(possessor()->Possessed(), lantern) << "still carried";
    EXPECT_EQ(lantern->transform()->parent(), t.find("Stuff")->transform());

    // Carried to the hall's middle and dropped: it falls onto the tiles.
    ASSERT_NE(CursorScript::Instance(), nullptr);
    CursorScript::Instance()->transform()->setPosition({2, 1, -1});
    t.runFor(2);
    lantern->RemovePossessor();
    runUntil([&] { return lantern->Possessor() == nullptr; });
    t.runFor(2);
    const eng::Vec3 left = lantern->transform()->position();
    EXPECT_NEAR(left.y, -4.25f + 0.415f, 0.05f) << "resting on the floor";
    EXPECT_FALSE(lantern->gameObject()->getComponent<eng::Rigidbody2D>()->isKinematic());

    // Quit, then Continue.
    t.world.applicationQuit();
    {
        Velmor::SaveGameData s = readSave();
        EXPECT_EQ(s.curLevel, "01_01_hall");
        const auto* saved = savedObject(s, "lantern");
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->currentLevel, "01_01_hall");
        EXPECT_EQ(saved->isPossessible, "1");
        EXPECT_NEAR(saved->position.x, left.x, 1e-4);
        EXPECT_NEAR(saved->position.y, left.y, 1e-4);
    }
    t.world.destroyAllObjects();
    t.frames(1);
    ASSERT_EQ(GameSingleton::Instance(), nullptr);

    play(false, "01_01_hall");
    ASSERT_EQ(lanterns().size(), 1u);
    lantern = lanterns()[0];
    EXPECT_EQ(lantern->Possessor(), nullptr);
    EXPECT_NEAR(lantern->transform()->position().x, left.x, 0.05f);
    EXPECT_NEAR(lantern->transform()->position().y, left.y, 0.05f);

    // The departure room's own lantern has gone with it.
    walkThrough("Left", "00_01_depart");
    EXPECT_TRUE(lanterns().empty());
}

}  // namespace
