// The departure room of the demo pack, entered from a started game as the
// title menu will enter it: the door's enigma solved by the lantern's touch,
// the door opening, the wardrobe, the table and the portrait, and the saved
// game the next level change writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/path/PathSystem.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/core/GameManager.h"
#include "game/core/SaveFormat.h"
#include "game/core/Localization.h"
#include "game/enigmas/GabrielsWardrobe.h"
#include "game/enigmas/GatedActions.h"
#include "tests/game/enigmas/EnigmaTestSupport.h"

namespace {

const std::string kDemo = std::string(VELMOR_SOURCE_DIR) + "/content/demo";
constexpr const char* kDoor = "00_01_depart_E01";

struct DepartureRoomTest : ::testing::Test {
    void SetUp() override {
        previousFolder_ = savefs::dataFolder();
        savefs::setDataFolder(data.path());
        Utils::resetCaller();
        CutSceneComponent::Reset();
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(kDemo, err)) << err;
    }
    void TearDown() override {
        Utils::resetCaller();
        CutSceneComponent::Reset();
        t.world.destroyAllObjects();
        eng::Assets::instance().close();
        savefs::setDataFolder(previousFolder_);
    }

    // What the title menu does for New game or Continue, then the room.
    GameSingleton* enterDeparture(bool newGame) {
        auto* gs = t.world.createObject("LevelHelper")->addComponent<GameSingleton>();
        const std::string level = gs->LoadGame(GameDataManager::kSaveFileName, newGame);
        // The room as it is once the opening scene is over.
        if (newGame) gs->GameDataManager()->UpdateCutScene("00_01_depart_intro");
        gs->setNextLevelName(level.empty() ? GameDataManager::kFirstLevel : level);
        GameManager::Instance()->Load(gs->NextLevelName());
        for (int i = 0; i < 30 && t.world.activeScene().name != "00_01_depart"; ++i) t.frames(1);
        EXPECT_EQ(t.world.activeScene().name, "00_01_depart");
        t.frames(2);
        return gs;
    }
    // Stands in for the possessable lantern: a body whose "Glow" child is on
    // the glow layer of a free object.
    eng::GameObject* lantern() {
        auto* go = t.world.createObject("lantern");
        go->transform()->setPosition({-8, -3, 0});
        go->addComponent<eng::Rigidbody2D>()->setBodyType(eng::RigidbodyType2D::Kinematic);
        auto* glow = t.world.createObject("Glow", go->transform());
        glow->setLayer(EnigmaComponent::kGlowLayer);
        glow->addComponent<eng::CircleCollider2D>()->setTrigger(true);
        return go;
    }
    EnigmaComponent* door() { return t.find(kDoor)->getComponent<EnigmaComponent>(); }
    // Shown or not: the child `name` of `object`.
    bool shown(const std::string& object, const char* name) {
        eng::Transform* c = t.find(object)->transform()->find(name);
        return c && c->gameObject()->activeSelf();
    }
    Velmor::SaveGameData readSave() const {
        std::ifstream in(data / GameDataManager::kSaveFileName, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return Velmor::readSaveGameData(bytes);
    }
    static bool lists(const Velmor::SaveGameData& s, const std::string& id) {
        if (!s.enigmas) return false;
        return std::any_of(s.enigmas->begin(), s.enigmas->end(), [&](const Velmor::Text& e) { return e && *e == id; });
    }

    eng::test::TempFolder data;
    eng::test::TestWorld t;
    eng::PhysicsSystem physics{t.world};
    eng::PathSystem paths{t.world};
    eng::AnimationSystem animation{t.world};

private:
    std::string previousFolder_;
};

TEST_F(DepartureRoomTest, TheLanternOpensTheDoorAndTheNextSaveListsItsEnigma) {
    GameSingleton* gs = enterDeparture(true);
    ASSERT_FALSE(door()->trigger);
    eng::GameObject* lamp = lantern();
    // The lantern floats across the room onto the door.
    lamp->getComponent<eng::Rigidbody2D>()->setVelocity({8, 0.5f});
    for (int i = 0; i < 200 && !door()->trigger; ++i) t.frames(1);
    ASSERT_TRUE(door()->trigger) << "the lantern's glow reached the door";
    EXPECT_LT(lamp->transform()->position().x, 9.5f);
    EXPECT_FALSE(t.find(kDoor)->getComponent<eng::Collider2D>()->enabled());

    // The door opens a moment later, with its creak.
    auto* anim = t.find(kDoor)->getComponent<eng::Animator>();
    t.runFor(0.5f);
    EXPECT_EQ(anim->currentStateName(), "opened");
    EXPECT_TRUE(shown(kDoor, "doorOpen"));
    EXPECT_FALSE(shown(kDoor, "doorClosed"));
    auto* creak = t.find(kDoor)->getComponent<eng::AudioSource>();
    ASSERT_TRUE(creak->clip);
    EXPECT_EQ(creak->clip->path, "Assets/sounds/Sounds FX/door_creak.wav");

    // The wardrobe opened, the table searched.
    t.find("wardrobe")->getComponent<GabrielsWardrobe>()->doIt();
    t.find("table")->getComponent<ActionComponent>()->doIt();
    EXPECT_TRUE(t.find("table")->getComponent<eng::AudioSource>()->isPlaying());
    t.runFor(0.2f);
    EXPECT_TRUE(shown("wardrobe", "inside"));

    gs->GoToLevel("01_01_hall", true);
    const Velmor::SaveGameData s = readSave();
    EXPECT_TRUE(lists(s, kDoor));
    EXPECT_TRUE(lists(s, "00_01_depart_armoire"));
    EXPECT_EQ(s.curLevel, "01_01_hall");
}

TEST_F(DepartureRoomTest, ContinuingFindsTheDoorSolvedAndTheWardrobeOpen) {
    {
        GameDataManager gdm(GameDataManager::kSaveFileName, true);
        gdm.LoadGame();
        gdm.UpdateEnigma(kDoor);
        gdm.UpdateEnigma("00_01_depart_armoire");
        ASSERT_TRUE(gdm.SaveGame("00_01_depart"));
    }
    enterDeparture(false);
    EXPECT_TRUE(door()->trigger);
    EXPECT_FALSE(door()->firstActivation);
    EXPECT_FALSE(t.find(kDoor)->getComponent<eng::Collider2D>()->enabled());
    t.runFor(0.2f);
    EXPECT_TRUE(t.find("wardrobe")->getComponent<GabrielsWardrobe>()->open);
    EXPECT_TRUE(shown("wardrobe", "inside"));
    EXPECT_FALSE(t.find(kDoor)->getComponent<eng::AudioSource>()->isPlaying()) << "an old solve opens nothing anew";
}

TEST_F(DepartureRoomTest, TheRoomsActionTextsExistInEnglishAndFrench) {
    const char* keys[] = {"00_01_depart_table_drawer", "00_01_depart_portrait_dark", "00_01_depart_portrait_lit"};
    std::vector<std::string> english;
    for (const char* language : {"English", "French"}) {
        SCOPED_TRACE(language);
        Localization::setLanguage(language);
        for (size_t i = 0; i < std::size(keys); ++i) {
            const auto pair = Localization::GetTextFromKey(keys[i]);
            EXPECT_NE(pair.Second, keys[i]);
            EXPECT_EQ(pair.First, 'A');
            if (english.size() < std::size(keys))
                english.push_back(pair.Second);
            else
                EXPECT_NE(pair.Second, english[i]) << "translated";
        }
    }
    Localization::reset();
}

}  // namespace
