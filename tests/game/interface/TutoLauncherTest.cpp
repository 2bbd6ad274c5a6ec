// The map tutorial's zone: shown once per saved game when the ghost's
// sprite enters it, recorded under its exact name, gone on later visits.
#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "game/core/GameManager.h"
#include "game/interface/DisplayTutoBox.h"
#include "game/interface/TutoLauncher.h"
#include "tests/game/interface/BoxTestSupport.h"

namespace {

struct TutoLauncherTest : boxtest::BoxWorld {
    void SetUp() override {
        BoxWorld::SetUp();
        tuto = canvas->gameObject()->addComponent<DisplayTutoBox>();
        tuto->tutoBox = GameManager::LoadCustomFile<eng::PrefabAsset>("common", "Assets/Prefabs/TutoBox.prefab");
        eng::GameObject* sprite = t.world.createObject("normal", ghost->transform());
        sprite->setTag("PlayerSprite");
        ghostSprite = sprite->addComponent<eng::BoxCollider2D>();
        eng::GameObject* other = t.world.createObject("crate");
        crate = other->addComponent<eng::BoxCollider2D>();
    }
    TutoLauncher* zone() {
        auto* l = t.world.createObject("tutoZone")->addComponent<TutoLauncher>();
        t.frames(1);
        return l;
    }
    int timesRecorded(const std::string& name) const {
        const auto& seen = level->GameDataManager()->CutScenes();
        return int(std::count(seen.begin(), seen.end(), name));
    }
    DisplayTutoBox* tuto = nullptr;
    eng::BoxCollider2D* ghostSprite = nullptr;
    eng::BoxCollider2D* crate = nullptr;
};

TEST_F(TutoLauncherTest, TheGhostEnteringShowsTheMapTutorialOnceAndTheZoneGoes) {
    // A name that merely contains the tutorial's does not count as played.
    level->GameDataManager()->UpdateCutScene("cutsceneTutoMapOld");
    TutoLauncher* launcher = zone();
    ASSERT_NE(t.find("tutoZone"), nullptr);
    launcher->onTriggerEnter2D(crate);
    EXPECT_FALSE(tuto->BoxOn());
    launcher->onTriggerEnter2D(ghostSprite);
    EXPECT_TRUE(tuto->BoxOn());
    EXPECT_EQ(tuto->currentTutoBox, "cutsceneTutoMap");
    EXPECT_FALSE(tuto->clickToClose);
    EXPECT_EQ(textOf(tuto), "The map shows the rooms you know. Open it from the menu to see where you are.");
    // (-3000, 3000): the canvas's upper-left corner.
    const eng::Vec3 at = tuto->newCamBox->transform()->localPosition();
    EXPECT_FLOAT_EQ(at.x, -canvasSize().x / 2);
    EXPECT_FLOAT_EQ(at.y + rectOf(tuto)->size().y, canvasSize().y / 2);
    launcher->onTriggerEnter2D(ghostSprite);
    EXPECT_EQ(timesRecorded("cutsceneTutoMap"), 1);
    t.frames(1);
    EXPECT_EQ(t.find("tutoZone"), nullptr);

    // The next visit of the room: the zone removes itself, even unread.
    tuto->CloseTuto("cutsceneTutoMap");
    zone();
    t.frames(1);
    EXPECT_EQ(t.find("tutoZone"), nullptr);
    EXPECT_FALSE(tuto->BoxOn());
}

}  // namespace
