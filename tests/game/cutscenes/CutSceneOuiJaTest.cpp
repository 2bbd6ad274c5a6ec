// The ouija scene over its board: when it starts, what it switches off
// while it runs, and the second it waits before the board reads letters
// again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Transform.h"
#include "game/cutscenes/CutSceneOuiJa.h"
#include "game/minigames/Ouija.h"
#include "game/minigames/ouijaController.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

namespace {

using Velmor::CutSceneOuiJa;

// Both tests share one board: the cross, the letter detector, the animator object and the scene
// sit under the same parent, and the pointers below are found by their path from it. The cross
// starts at alpha 0.99, just short of fully shown, so the scene cannot start until a test sets
// alpha to 1 itself.
struct OuijaSceneTest : minigametest::MiniGameWorld {
    void SetUp() override {
        MiniGameWorld::SetUp();
        ASSERT_EQ(t.load(R"({"objects": [{"name": "board", "position": [0, 0, -6], "children": [
            {"name": "exit", "position": [4, 3, 0], "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 0.99]},
                                                                {"type": "BoxCollider2D"}]},
            {"name": "ouija", "components": [{"type": "ouijaController", "pause": 0.1}],
             "children": [{"name": "ColliderOuiJa", "components": [{"type": "OuiJaDetectLetter"}]}]},
            {"name": "AnimCutSceneOuija", "components": [{"type": "Animator"}]},
            {"name": "03_06_grenier_ouija", "components": [{"type": "MessageBoxComponent"},
              {"type": "CutSceneOuiJa", "animatorObject": "board/AnimCutSceneOuija",
               "animCutScene": {"bundle": "common", "path": "Assets/Anims/minigame/ouija.controller"}}]}]}]})"),
                  0);
        t.frames(1);
        scene = t.find("board")->transform()->find("03_06_grenier_ouija")->gameObject()->getComponent<CutSceneOuiJa>();
        detector = t.find("board")->transform()->find("ouija/ColliderOuiJa")->gameObject()->getComponent<OuiJaDetectLetter>();
        exit = t.find("board")->transform()->find("exit")->gameObject();
    }
    // Each lock keeps a list of its callers, so four empty lists mean that nobody holds the
    // scroll, the player, the portals or the objects.
    bool noLocks() const {
        return Utils::callersScroll.empty() && Utils::callersPlayer.empty() && Utils::callersPortal.empty() &&
               Utils::callersObject.empty();
    }

    CutSceneOuiJa* scene = nullptr;
    OuiJaDetectLetter* detector = nullptr;
    eng::GameObject* exit = nullptr;
};

TEST_F(OuijaSceneTest, ItStartsOnceTheCrossIsWhollyShownAndNoBubbleIsOpenAndTakesNoLock) {
    EXPECT_TRUE(detector->disable) << "the board reads no letters before the scene";
    t.frames(10);
    EXPECT_FALSE(scene->go) << "alpha 0.99";

    // With the cross fully shown, the open bubble is the one condition left that holds the scene
    // back.
    exit->getComponent<eng::SpriteRenderer>()->color.a = 1;
    boxOn("talker")->Display("", "01_01_hall_LookKeypad");
    t.frames(5);
    EXPECT_FALSE(scene->go) << "a bubble is open";
    closeBoxes();
    t.frames(1);
    EXPECT_TRUE(scene->go);
    EXPECT_TRUE(CutSceneComponent::InCutscene());
    EXPECT_FALSE(exit->getComponent<eng::Collider2D>()->enabled()) << "the cross cannot be pressed meanwhile";
    EXPECT_TRUE(detector->disable);
    t.frames(5);
    // The frames in between give the running scene time to ask for a lock, which it must not do.
    EXPECT_TRUE(noLocks());
}

TEST_F(OuijaSceneTest, ItsEndGivesTheCrossBackAtOnceAndTheLettersASecondLater) {
    exit->getComponent<eng::SpriteRenderer>()->color.a = 1;
    t.frames(3);
    ASSERT_TRUE(scene->go);
    // Past its last row.
    scene->indiceEtatCour = int(scene->states.size());
    // The row index equals the number of rows, so this frame finds nothing left to play and goes
    // straight to the ending, without waiting for a clip.
    t.frames(1);
    EXPECT_TRUE(scene->isTrigger);
    EXPECT_TRUE(exit->getComponent<eng::Collider2D>()->enabled());
    EXPECT_FALSE(CutSceneComponent::InCutscene());
    const auto& played = level->GameDataManager()->CutScenes();
    EXPECT_NE(std::find(played.begin(), played.end(), "03_06_grenier_ouija"), played.end());
    // The two runs close in on the one second delay: after 0.9 s the detector is still off, after
    // 1.1 s it is on again. The single frame above adds a little to both sums.
    t.runFor(0.9f);
    EXPECT_TRUE(detector->disable);
    t.runFor(0.2f);
    EXPECT_FALSE(detector->disable);
    EXPECT_TRUE(noLocks());
}

}  // namespace
