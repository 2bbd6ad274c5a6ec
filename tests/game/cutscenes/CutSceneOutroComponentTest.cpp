// The hub's outro: it solves its enigma itself once it can, has the ghost
// let go of what it carries once, plays on the ghost with a skeleton driver
// over its rigs, and leaves nothing of itself on the ghost.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/skeletal/SkeletonAnimation.h"
#include "game/core/GameDataManager.h"
#include "game/cutscenes/CutSceneOutroComponent.h"
#include "game/effects/RigManager.h"
#include "game/player/PosessibleComponent.h"
#include "tests/game/cutscenes/DemonSceneSupport.h"

namespace {

using namespace demontest;
using Velmor::CutSceneOutroComponent;

// A carried object that only counts how often it is told to let go; the
// ghost lets go only when `obeys`.
struct CountingCarried : PosessibleComponent {
    int released = 0;
    bool obeys = true;
    leveltest::CarryingPossessor* carrier = nullptr;
    // The life cycle is emptied so that the base class's own possession code does not run and
    // change the state behind the test's back.
    void awake() override {}
    void start() override {}
    void update() override {}
    void onDestroy() override {}
    // The scene asks the carried object, not the ghost, to let go. Counting comes before the
    // `obeys` check, so a request that had no effect is still seen; carry(nullptr) is what really
    // empties the ghost's hands.
    void RemovePossessor(bool) override {
        ++released;
        if (obeys) carrier->carry(nullptr);
    }
};

// Adds to the demon room a ghost of its own, an enigma that cannot be solved yet and two skeleton
// rigs. The inherited `ghost` and `ghostie` are pointed at the new ghost, so the tests below mean
// that one.
struct Outro : DemonRoom {
    void SetUp() override {
        DemonRoom::SetUp();
        // A ghost whose carried object the test chooses, in place of the room's.
        ghost->setTag("Untagged");
        // The room's ghost has just lost its Player tag, so a lookup by that tag finds this one
        // and not the old one.
        ghost = t.world.createObject("ghostie2");
        ghost->setTag("Player");
        ghost->transform()->setPosition({-6, -1, -4});
        ghostie = ghost->addComponent<GhostieComponent>();
        carrier = ghost->addComponent<leveltest::CarryingPossessor>();
        eng::GameObject* e = t.world.createObject("01_11_NEXUS_E01");
        e->setTag("Enigma");
        enigma = e->addComponent<EnigmaComponent>();
        // E01 depends on E00, so a test decides when the outro can solve E01 by recording E00 in
        // the game data.
        enigma->nomsTriggerPrereq = {"01_11_NEXUS_E00"};
        for (int i = 0; i < 2; ++i)
            rigs.push_back(t.world.createObject("rig" + std::to_string(i))->addComponent<eng::SkeletonAnimation>());
    }
    // The default prerequisite is only the end of the object's name 01_11_NEXUS_E01, so a match on
    // part of the name has to find it. No frame runs in here, so all fields are set before the
    // scene's first one.
    CutSceneOutroComponent* outro(const std::string& prereq = "NEXUS_E01") {
        eng::GameObject* go = t.world.createObject("nexus_outro");
        boxes.push_back(go->addComponent<RecordingBox>());
        boxes.back()->heard = &heard;
        auto* s = go->addComponent<CutSceneOutroComponent>();
        s->animCutScene = controllerFor(CutSceneOutroComponent::OutroTable());
        s->initPosition = {-2, -1.5f, -4};
        s->enigmaPrereq = prereq;
        for (auto* r : rigs) s->rigs.push_back(r);
        return s;
    }
    // The link goes both ways: the ghost must know what it carries, and the object needs its
    // carrier to be able to free itself in RemovePossessor.
    CountingCarried* carried() {
        auto* c = t.world.createObject("relic")->addComponent<CountingCarried>();
        c->carrier = carrier;
        carrier->carry(c);
        return c;
    }
    leveltest::CarryingPossessor* carrier = nullptr;
    EnigmaComponent* enigma = nullptr;
    std::vector<eng::SkeletonAnimation*> rigs;
};

TEST(OutroTable, FourLinesBetweenTheAnimations) {
    const auto rows = CutSceneOutroComponent::OutroTable();
    // Seven rows but four lines: linesOf gathers only the rows with text. The last two are a row
    // without a trigger and the one whose trigger is END.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(linesOf(rows), (std::vector<std::string>{"01_11_NEXUS_outro1", "01_11_NEXUS_outro2",
                                                       "01_11_NEXUS_outro3", "01_11_NEXUS_outro4"}));
    EXPECT_EQ(rows[5].NomEtat(), "sound");
    EXPECT_FALSE(rows[5].TriggerName());
    EXPECT_EQ(*rows[6].TriggerName(), "END");
}

TEST_F(Outro, TheCarriedObjectIsLetGoOnceAndNothingIsLeftOnTheGhost) {
    CutSceneOutroComponent* s = outro();
    CountingCarried* relic = carried();
    // A relic that ignores the request keeps the ghost's hands full, which separates asking from
    // starting. If the scene asked again in each frame, the count would climb above 1 during the
    // wait.
    relic->obeys = false;
    t.frames(3);
    EXPECT_FALSE(enigma->trigger) << "its prerequisite is not met";
    gs->GameDataManager()->UpdateEnigma("01_11_NEXUS_E00");
    // A bubble is open: the let-go waits for it, the enigma does not.
    eng::GameObject* bubble = t.world.createObject("bubble");
    // The tag alone makes this object count as an open bubble; it needs no box component.
    bubble->setTag("MessageBox");
    t.frames(1);
    EXPECT_TRUE(enigma->trigger) << "solved in the frame its prerequisite is met";
    t.frames(2);
    EXPECT_EQ(relic->released, 0);
    eng::destroy(bubble);
    t.frames(5);
    EXPECT_EQ(relic->released, 1) << "told once, however long it keeps carrying";
    EXPECT_FALSE(s->go);
    relic->obeys = true;
    // The test empties the hands itself without going through RemovePossessor, so the count must
    // still be 1 when the scene starts in the next frame.
    carrier->carry(nullptr);
    t.frames(1);
    ASSERT_TRUE(s->go);
    EXPECT_EQ(relic->released, 1);
    EXPECT_NE(ghost->getComponent<eng::Animator>(), nullptr);
    auto* driver = ghost->getComponent<MultipleRigManager>();
    ASSERT_NE(driver, nullptr);
    ASSERT_EQ(driver->Rigs.size(), 2u);
    EXPECT_EQ(driver->Rigs[1].get(), rigs[1]);
    EXPECT_TRUE(bandsIn());

    play(boxes[0], [&] { return s->isTrigger; });
    ASSERT_TRUE(s->isTrigger);
    EXPECT_EQ(boxes[0]->spoken.size(), 4u);
    for (const Spoken& sp : boxes[0]->spoken) EXPECT_EQ(sp.tag, "Player");
    // The animator and the skeleton driver are looked for one frame after the scene flags its end,
    // which leaves time for their removal from the ghost.
    t.frames(1);
    EXPECT_EQ(ghost->getComponent<eng::Animator>(), nullptr);
    EXPECT_EQ(ghost->getComponent<MultipleRigManager>(), nullptr);
    EXPECT_FALSE(carrier->unpossessDisabled) << "the ghost can let go again";
    EXPECT_FALSE(bandsIn());
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_TRUE(Utils::callersScroll.empty());
    EXPECT_TRUE(Utils::callersObject.empty());
    EXPECT_TRUE(Utils::callersPortal.empty());
    const auto& played = gs->GameDataManager()->CutScenes();
    EXPECT_NE(std::find(played.begin(), played.end(), "nexus_outro"), played.end());
}

TEST_F(Outro, WithoutItsEnigmaObjectTheOutroSaysSoAndWaits) {
    CutSceneOutroComponent* s = outro("NO_SUCH_ENIGMA");
    // With E00 recorded, the missing enigma object is the one reason left for not starting.
    gs->GameDataManager()->UpdateEnigma("01_11_NEXUS_E00");
    t.frames(5);
    EXPECT_FALSE(s->go);
    int said = 0;
    // A match adds 1, since true counts as 1. After five frames the sum must still be 1, so the
    // message is not repeated in each frame.
    for (const auto& l : t.log.lines) said += l.text.find("the outro cannot start") != std::string::npos;
    EXPECT_EQ(said, 1);
}

TEST_F(Outro, APlayedOutroDoesNothing) {
    // Recorded before the scene object exists, so the scene finds itself played at its first
    // frame. The prerequisite and a carried relic are supplied as well; otherwise the scene would
    // stay idle for another reason and the test would prove nothing.
    gs->GameDataManager()->UpdateCutScene("nexus_outro");
    gs->GameDataManager()->UpdateEnigma("01_11_NEXUS_E00");
    CutSceneOutroComponent* s = outro();
    CountingCarried* relic = carried();
    t.frames(5);
    EXPECT_TRUE(s->isTrigger);
    EXPECT_FALSE(s->go);
    EXPECT_EQ(relic->released, 0);
    EXPECT_EQ(ghost->getComponent<MultipleRigManager>(), nullptr);
}

}  // namespace
