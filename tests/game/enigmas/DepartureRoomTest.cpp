// The departure room of the demo pack, entered from a started game as the
// title menu will enter it: the door's enigma solved by the lantern's touch,
// the door opening (and open again on a later visit), the wardrobe, the
// table and the portrait, the saved game the next level change writes, and
// the lantern carried through the open door's portal into the hall.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/path/PathFinder.h"
#include "engine/path/PathSystem.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/GameManager.h"
#include "game/core/SaveFormat.h"
#include "game/core/Localization.h"
#include "game/enigmas/GabrielsWardrobe.h"
#include "game/enigmas/DoorComponent.h"
#include "game/enigmas/GatedActions.h"
#include "game/enigmas/PortalComponent.h"
#include "game/player/CursorScript.h"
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
    // The door leaf: its look, layer and animator, under the door's enigma.
    eng::GameObject* leaf() { return t.find(kDoor)->transform()->find("door")->gameObject(); }
    std::string leafPicture() {
        auto* r = leaf()->getComponent<eng::SpriteRenderer>();
        return r->sprite ? r->sprite->name : "";
    }
    PortalComponent* portal() { return t.find("Right")->getComponent<PortalComponent>(); }
    // Whether a carrying ghost's paths cross the closed door's node.
    bool doorBlocksCarrying() {
        auto* finder = t.find("AStar")->getComponent<eng::PathFinder>();
        auto& grid = finder->grid();
        const uint32_t mask = grid.obstacleMask;
        grid.obstacleMask = PossessorComponent::kCarryingObstacleMask;
        finder->scan();
        const bool blocked = !grid.walkable(grid.nodeAt({8.25f, -2}));
        grid.obstacleMask = mask;
        finder->scan();
        return blocked;
    }
    // Flings the stand-in lantern onto the door until its enigma is solved.
    void openTheDoorWithTheLantern() {
        eng::GameObject* lamp = lantern();
        lamp->getComponent<eng::Rigidbody2D>()->setVelocity({8, 0.5f});
        for (int i = 0; i < 200 && !door()->trigger; ++i) t.frames(1);
        ASSERT_TRUE(door()->trigger) << "the lantern's glow reached the door";
        EXPECT_LT(lamp->transform()->position().x, 9.5f);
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
    EXPECT_EQ(leafPicture(), "door_closed");
    EXPECT_EQ(leaf()->layer(), DoorComponent::kClosedLayer);
    EXPECT_FALSE(portal()->canIPassWithObject) << "nothing is carried through a closed door";
    EXPECT_TRUE(doorBlocksCarrying());
    // The lantern floats across the room onto the door.
    openTheDoorWithTheLantern();
    EXPECT_FALSE(t.find(kDoor)->getComponent<eng::Collider2D>()->enabled());

    // The door opens, and its creak follows a moment later.
    auto* anim = leaf()->getComponent<eng::Animator>();
    t.runFor(0.5f);
    EXPECT_EQ(anim->currentStateName(), "opened");
    EXPECT_EQ(leafPicture(), "door_open");
    EXPECT_EQ(leaf()->layer(), DoorComponent::kOpenLayer);
    EXPECT_FALSE(doorBlocksCarrying());
    EXPECT_TRUE(portal()->canIPassWithObject);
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
    // The door comes back open, without its animation.
    EXPECT_EQ(leafPicture(), "door_open");
    EXPECT_FALSE(leaf()->getComponent<eng::Animator>()->hasController());
    EXPECT_EQ(leaf()->layer(), DoorComponent::kOpenLayer);
    EXPECT_FALSE(doorBlocksCarrying());
    EXPECT_TRUE(portal()->canIPassWithObject);
    EXPECT_TRUE(t.find("wardrobe")->getComponent<GabrielsWardrobe>()->open);
    EXPECT_TRUE(shown("wardrobe", "inside"));
    EXPECT_FALSE(t.find(kDoor)->getComponent<eng::AudioSource>()->isPlaying()) << "an old solve opens nothing anew";
}

TEST_F(DepartureRoomTest, TheLanternOpensTheDoorAndIsCarriedThroughThePortalIntoTheHall) {
    enterDeparture(true);
    PosessibleComponent* carried = nullptr;
    for (auto* p : t.world.findObjectsOfType<PosessibleComponent>())
        if (p->gameObject()->name() == "lantern") carried = p;
    ASSERT_NE(carried, nullptr) << "the room's own lantern";
    auto* possessor = t.world.findWithTag("Player")->getComponent<PossessorComponent>();
    auto* portalBox = t.find("Right")->getComponent<eng::BoxCollider2D>();

    // Carried while the door is closed, the lantern cannot be taken out.
    carried->RunPosses();
    for (int i = 0; i < 300 && (possessor->Possessed() != carried || carried->animPossess); ++i) t.frames(1);
    ASSERT_EQ(possessor->Possessed(), carried);
    t.frames(1);
    EXPECT_FALSE(portalBox->enabled()) << "a closed door: no tap on the portal while carrying";

    openTheDoorWithTheLantern();
    t.frames(1);
    EXPECT_TRUE(portal()->canIPassWithObject);
    EXPECT_TRUE(portalBox->enabled());

    // The tap on the portal: the ghost floats out to the right.
    CursorScript::OnObjectPointerDownEvent.invoke(t.find("Right"));
    EXPECT_TRUE(portal()->firstClick);
    EXPECT_EQ(PortalComponent::currentlyActive.get(), portal());
    EXPECT_TRUE(possessor->unpossessDisabled);
    // The ghost's passing voice, once the voice it was speaking has faded.
    auto* voice = t.world.findWithTag("Player")->getComponent<eng::AudioSource>();
    const std::string passing = "Assets/sounds/Sounds FX/Voices/ghost_pass_01.wav";
    for (int i = 0; i < 40 && !(voice->clip && voice->clip->path == passing); ++i) t.frames(1);
    ASSERT_TRUE(voice->clip);
    EXPECT_EQ(voice->clip->path, passing);
    for (int i = 0; i < 400 && t.world.activeScene().name != "01_01_hall"; ++i) t.frames(1);
    ASSERT_EQ(t.world.activeScene().name, "01_01_hall");
    t.frames(2);

    GameSingleton* gs = GameSingleton::Instance();
    ASSERT_NE(gs->StartPoint(), nullptr);
    EXPECT_EQ(gs->StartPoint()->name(), "00_01_depart-Right");
    EXPECT_EQ(gs->CurrentLevelName(), "01_01_hall");
    EXPECT_EQ(PortalComponent::currentlyActive.get(), nullptr) << "cleared on the level load";
    const Velmor::SaveGameData s = readSave();
    EXPECT_EQ(s.curLevel, "01_01_hall");
    EXPECT_TRUE(lists(s, kDoor));
    possessor = t.world.findWithTag("Player")->getComponent<PossessorComponent>();
    ASSERT_NE(possessor->Possessed(), nullptr) << "the lantern came along";
    EXPECT_EQ(possessor->Possessed()->gameObject()->name(), "lantern");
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
