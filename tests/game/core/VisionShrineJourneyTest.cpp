// The demo's vision shrine as a player meets it: from a new game through the
// hall up to the storeroom, the shrine possessed, its description read and
// closed, the power granted and kept in the saved game, the shrine faded
// away; the sign only vision shows appears once the ghost carries something.
// The pause menu opened over its words or its description loses neither.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "engine/path/PathSystem.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/enigmas/EnigmaWatch.h"
#include "game/interface/DisplayTutoBox.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/InputManager.h"
#include "game/player/PosessibleVariants.h"
#include "tests/game/core/LevelTestSupport.h"

namespace {

// Built from a compile-time source path, so the demo content is found whatever directory the tests
// are started from.
const std::string kDemo = std::string(VELMOR_SOURCE_DIR) + "/content/demo";

// Plays the real demo content in the level world. The helpers use gs, which stays null until
// reachTheStoreroom sets it, so a test must call that first.
struct VisionShrineJourneyTest : leveltest::LevelWorld {
    void SetUp() override {
        LevelWorld::SetUp();
        // Whatever pack is open is closed before the demo is opened, so that rooms and objects are
        // looked up in the demo content.
        eng::Assets::instance().close();
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(kDemo, err)) << err;
    }
    // Returns void because the ASSERT macros can only be used in functions that do. The two frames
    // at the end let the new room's objects start before the caller looks at them.
    void walkThrough(const std::string& portal, const std::string& room) {
        gs->setPositionGhost(std::numeric_limits<float>::quiet_NaN());
        gs->OnPortalClick(portal, room);
        ASSERT_TRUE(runUntilScene(room, 200));
        t.frames(2);
    }
    // Tests the condition before each frame and gives up silently after max frames, so the caller
    // must assert the condition again afterwards. The condition may also act, as the tests do to
    // close bubbles while they wait.
    void runUntil(const std::function<bool()>& done, int max = 600) {
        for (int i = 0; i < max && !done(); ++i) t.frames(1);
    }
    // Looks the ghost up afresh at each call, so no pointer is kept across a change of room. It
    // gives null when nothing carries the tag, and the tests dereference it directly, so call it
    // only once a room is loaded.
    GhostieComponent* ghost() const {
        eng::GameObject* g = t.world.findWithTag("Player");
        return g ? g->getComponent<GhostieComponent>() : nullptr;
    }
    // From a new game up to the storeroom.
    void reachTheStoreroom() {
        gs = startGame(true, nullptr);
        // The loader scene goes on to the level named here, so the name has to be set before the
        // loader is opened.
        gs->setNextLevelName(GameDataManager::kFirstLevel);
        ASSERT_TRUE(loadScene("SceneLoader"));
        t.runFor(0.55f);
        ASSERT_TRUE(runUntilScene("00_01_depart"));
        t.runFor(1);
        walkThrough("Right", "01_01_hall");
        walkThrough("Top", "01_09_remise");
    }
    // The Menu key opens the pause menu, and closes it 2 s later.
    void pauseForTwoSeconds(const std::function<void()>& whilePaused) {
        // The same pressed key is sent twice, once to open the menu and once to close it. The
        // callback runs after two seconds of pause, so anything that wrongly went on behind the
        // menu has had time to show.
        Key k("", InputManager::KeyName::Menu);
        k.curState = Key::KeyState::Pressed;
        InputManager::OnInputEvent.invoke(k);
        ASSERT_TRUE(gs->isMenuOn);
        t.runFor(2);
        whilePaused();
        InputManager::OnInputEvent.invoke(k);
        // The interface still needs a moment after the key before UiIsOn can be expected to be
        // false.
        t.runFor(0.3f);
        ASSERT_FALSE(gs->UiIsOn());
    }

    eng::PathSystem paths{t.world};
    GameSingleton* gs = nullptr;
};

TEST_F(VisionShrineJourneyTest, TheShrineGrantsVisionAndTheSavedGameKeepsIt) {
    reachTheStoreroom();

    eng::GameObject* shrineObject = t.find("visionShrine");
    ASSERT_NE(shrineObject, nullptr);
    auto* shrine = shrineObject->getComponent<PosessiblePowerComponent>();
    ASSERT_NE(shrine, nullptr);
    auto* motes = shrineObject->getComponentInChildren<eng::ParticleSystem>();
    ASSERT_NE(motes, nullptr);
    // Gives the emitter time to produce particles before they are counted.
    t.runFor(1);
    EXPECT_GT(motes->particleCount(), 0) << "the shrine glitters";

    shrine->RunPosses();
    // The shrine speaks first; the player closes its bubble.
    t.frames(2);
    EXPECT_FALSE(t.world.findGameObjectsWithTag("MessageBox").empty()) << "the shrine's message";
    auto* look = shrineObject->getComponent<MessageBoxComponent>();
    ASSERT_NE(look, nullptr);
    // Closes any open bubble on every pass, so the wait does not depend on how many the shrine
    // opens before its description.
    runUntil([&] {
        if (look->BoxOn()) look->destroyMessageBox();
        return shrine->DescriptionShown();
    });
    ASSERT_TRUE(shrine->DescriptionShown()) << "the ghost reached the shrine and its description opened";
    // Time passing with the description open must grant nothing; the power comes from closing it.
    t.runFor(0.5f);
    EXPECT_FALSE(ghost()->vision) << "not before the description closes";
    // Closing the description.
    t.find("Canvas_UI")->getComponent<DisplayTutoBox>()->CloseTuto(PosessiblePowerComponent::kTutoPower);
    t.frames(2);
    EXPECT_TRUE(ghost()->vision);
    EXPECT_TRUE(Velmor::isSolved(*gs->GameDataManager(), GhostieComponent::ENIGMA_NAME_VISION));
    EXPECT_FALSE(motes->loop) << "the motes stop coming";
    // Once the shrine has faded its object is destroyed, so shrine, motes and look must not be
    // used below this wait.
    t.runFor(3.2f);
    EXPECT_EQ(t.find("visionShrine"), nullptr) << "faded away";

    // The save is read back after quitting, so the check is on what was written and not on the
    // manager's live list.
    t.world.applicationQuit();
    Velmor::SaveGameData s = readSave();
    ASSERT_TRUE(s.enigmas);
    bool kept = false;
    for (const Velmor::Text& e : *s.enigmas) kept = kept || e == std::string(GhostieComponent::ENIGMA_NAME_VISION);
    EXPECT_TRUE(kept) << "the saved game holds the power's enigma";
}

TEST_F(VisionShrineJourneyTest, ThePauseMenuOverTheWordsOrTheDescriptionLosesNeither) {
    reachTheStoreroom();
    auto* shrine = t.find("visionShrine")->getComponent<PosessiblePowerComponent>();
    auto* words = t.find("visionShrine")->getComponent<MessageBoxComponent>();
    auto* tuto = t.find("Canvas_UI")->getComponent<DisplayTutoBox>();
    ASSERT_NE(tuto, nullptr);
    t.runFor(1);
    shrine->RunPosses();
    t.frames(2);
    ASSERT_TRUE(words->BoxOn()) << "the shrine's words";
    // The menu closes the bubble, but that must not count as the player having read it: the
    // description stays back, and the words return after the pause.
    pauseForTwoSeconds([&] {
        EXPECT_FALSE(words->BoxOn()) << "the menu closed them";
        EXPECT_FALSE(shrine->DescriptionShown()) << "the shrine waits behind the menu";
    });
    t.frames(2);
    EXPECT_TRUE(words->BoxOn()) << "the words come again";

    runUntil([&] {
        if (words->BoxOn()) words->destroyMessageBox();
        return shrine->DescriptionShown();
    });
    ASSERT_TRUE(shrine->DescriptionShown());
    t.frames(2);
    ASSERT_TRUE(tuto->BoxOn());
    // The same rule for the description: if a close by the menu counted as the player's, vision
    // would be granted during the pause.
    pauseForTwoSeconds([&] {
        EXPECT_FALSE(tuto->BoxOn()) << "the menu closed the description";
        EXPECT_FALSE(ghost()->vision) << "not granted behind the menu";
    });
    t.frames(2);
    // Checks which box is open as well, since another tutorial box would also make BoxOn true.
    EXPECT_TRUE(tuto->BoxOn() && tuto->currentTutoBox == PosessiblePowerComponent::kTutoPower)
        << "the description shows again";
    // A whole second with the description back on screen still grants nothing; only the CloseTuto
    // below does.
    t.runFor(1);
    EXPECT_FALSE(ghost()->vision);
    tuto->CloseTuto(PosessiblePowerComponent::kTutoPower);
    t.frames(2);
    EXPECT_TRUE(ghost()->vision) << "granted once the player closed it";
}

}  // namespace
