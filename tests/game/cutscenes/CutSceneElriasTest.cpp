// The cave's scenes with Elrias: who speaks each row, the glide that ends
// with the ghost in place whatever the camera, the ghost riding the cave's
// animation object, the second scene's start on its exact enigma, and what
// each leaves behind once played.
#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/GameDataManager.h"
#include "game/cutscenes/CutSceneElrias.h"
#include "tests/game/cutscenes/DemonSceneSupport.h"

namespace {

using namespace demontest;
using Velmor::CutSceneElriasEnd;
using Velmor::CutSceneElriasStart;

// Puts the cave's actors into a DemonRoom: the object that carries the ghost, Elrias with his mesh
// on a child, and the collider that sets off the meeting. The tests add a scene, start it by that
// collider or by an enigma, let play() run it until isTrigger, and then compare what was heard
// with the scene's table. A further frame comes before the checks of what was given back.
struct Cave : DemonRoom {
    void SetUp() override {
        DemonRoom::SetUp();
        // Never handed to a scene, yet the ghost is expected to become its child, so its name
        // matters.
        carrier = t.world.createObject("elrimator");
        elrias = animatorObject("elrias");
        eng::GameObject* render = t.world.createObject("elriasRender");
        render->transform()->setParent(elrias->transform(), false);
        mesh = render->addComponent<eng::MeshRenderer>();
        // The alpha is low and the other channels all differ, so the played scene's change to
        // alpha 1 can be told from a change of the whole colour.
        mesh->color = {0.2f, 0.4f, 0.6f, 0.1f};
        sprite = t.world.createObject("ghostieSprite");
        sprite->setTag("PlayerSprite");
        spriteCollider = sprite->addComponent<eng::BoxCollider2D>();
    }
    // The first row heard with this key, or null. The pointer goes into the list, so use it once
    // no more lines are being added.
    const Spoken* said(const std::string& key) const {
        for (const Spoken& s : heard)
            if (s.key == key) return &s;
        return nullptr;
    }
    eng::GameObject* carrier = nullptr;
    eng::GameObject* elrias = nullptr;
    eng::GameObject* sprite = nullptr;
    eng::BoxCollider2D* spriteCollider = nullptr;
    eng::MeshRenderer* mesh = nullptr;
};

TEST(CaveTables, TheMeetingAndTheEndHaveTheirRows) {
    const auto meet = CutSceneElriasStart::MeetingTable();
    const auto end = CutSceneElriasEnd::EndTable();
    ASSERT_EQ(meet.size(), 15u);
    ASSERT_EQ(end.size(), 5u);
    EXPECT_EQ(linesOf(meet).size(), 13u);
    EXPECT_EQ(meet[8].NomEtat(), "ElriasTalk3");
    EXPECT_EQ(*meet[8].TriggerName(), "OkElrias4");
    EXPECT_EQ(*meet[8].Messages(), std::vector<std::string>{"02_11_caverne-cachee_Elrias8"});
    EXPECT_EQ(*meet[14].TriggerName(), "END");
    EXPECT_NE(end[0].NomEtat().find("Elrias"), std::string::npos);
    // A row may have neither trigger nor lines; both are null then and must be tested before they
    // are read.
    EXPECT_FALSE(end[2].TriggerName());
    EXPECT_FALSE(end[2].Messages());
    EXPECT_EQ(*end[3].Messages(), (std::vector<std::string>{"02_11_caverne-cachee_ElriasOK3",
                                                            "02_11_caverne-cachee_ElriasOK4"}));
}

TEST_F(Cave, TheMeetingRidesTheCaveObjectSpeaksByTheRuleAndGivesEverythingBack) {
    auto* s = scene<CutSceneElriasStart>("cave_meeting", CutSceneElriasStart::MeetingTable(), elrias);
    s->elriasPosition = {3, 2, 0};
    // The camera's goal lies far past the room's right edge: the ghost's
    // arrival ends the glide wherever the camera is.
    s->initPositionCam = {40, 0, -10};
    t.frames(2);
    // Called directly with the collider, so the start depends neither on the physics nor on where
    // the ghost stands.
    s->onTriggerEnter2D(spriteCollider);
    ASSERT_TRUE(s->go);
    EXPECT_EQ(ghost->transform()->parent(), carrier->transform());
    EXPECT_TRUE(bandsIn());
    for (int i = 0; i < 2000 && !s->isInitPosition; ++i) t.frames(1);
    ASSERT_TRUE(s->isInitPosition);
    EXPECT_FALSE(Utils::callersPlayer.empty()) << "control taken with the ghost in place";
    // The goal was x 40, but the camera is still at 10 or less when the glide ends.
    EXPECT_LE(camPos().x, 10.0f);
    play(boxes[0], [&] { return s->isTrigger; });
    ASSERT_TRUE(s->isTrigger);
    std::vector<std::string> keys;
    for (const Spoken& sp : heard) keys.push_back(sp.key);
    EXPECT_EQ(keys, linesOf(CutSceneElriasStart::MeetingTable()));
    // All four keys contain "Elrias", yet two of the lines are the ghost's: the speaker follows
    // from the row, not from the line's key.
    struct Case {
        const char* key;
        bool elrias;
    } cases[] = {{"02_11_caverne-cachee_Elrias8", true}, {"02_11_caverne-cachee_Elrias2", true},
                 {"02_11_caverne-cachee_Elrias7", false}, {"02_11_caverne-cachee_Elrias13", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const Spoken* sp = said(c.key);
        ASSERT_NE(sp, nullptr);
        ASSERT_TRUE(sp->at);
        EXPECT_EQ(sp->emotion, 0);
        if (c.elrias) {
            EXPECT_EQ(sp->tag, "Elrias");
            EXPECT_LT(dist(*sp->at, s->elriasPosition), 1e-4f);
        } else {
            EXPECT_EQ(sp->tag, "Player");
            // Elrias's lines must sit exactly at his given position. The ghost's get a wider
            // margin, since it only has to end its glide close to its place.
            EXPECT_LT(dist(*sp->at, s->initPosition), 0.15f);
        }
    }
    t.frames(1);
    EXPECT_EQ(ghost->transform()->parent(), nullptr);
    EXPECT_FALSE(bandsIn());
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_TRUE(Utils::callersScroll.empty());
    EXPECT_TRUE(Utils::callersObject.empty());
    EXPECT_TRUE(Utils::callersPortal.empty());
    EXPECT_NE(t.find("elrias"), nullptr) << "the meeting keeps Elrias";
}

TEST_F(Cave, TheEndStartsOnItsExactEnigmaDropsItsControllerAndTakesTheCaveObjectAway) {
    EnigmaComponent* e = t.world.createObject("cave_E02")->addComponent<EnigmaComponent>();
    // Tagged and named like it, but not exactly: never the end's enigma.
    eng::GameObject* near = t.world.createObject("cave_E02_bis");
    near->setTag("Enigma");
    EnigmaComponent* nearE = near->addComponent<EnigmaComponent>();
    auto* s = scene<CutSceneElriasEnd>("cave_end", CutSceneElriasEnd::EndTable(), elrias);
    s->enigmaPrereq = "cave_E02";
    t.frames(2);
    // The near match is solved first, while the real enigma is still unsolved; in the other order
    // a start could not be put down to the right one.
    nearE->activTrigg();
    t.frames(3);
    EXPECT_FALSE(s->go);
    e->activTrigg();
    t.frames(2);
    ASSERT_TRUE(s->go);
    EXPECT_EQ(ghost->transform()->parent(), carrier->transform());
    play(boxes[0], [&] { return s->isTrigger; });
    ASSERT_TRUE(s->isTrigger);
    // Counts lines, not rows: the five rows hold four lines, as one row has two and others have
    // none.
    EXPECT_EQ(boxes[0]->spoken.size(), 4u);
    EXPECT_EQ(boxes[0]->spoken[0].tag, "Elrias") << "\"SpeakElrias1\" is Elrias's";
    EXPECT_EQ(boxes[0]->spoken[2].tag, "Player");
    t.frames(1);
    EXPECT_EQ(t.find("elrias"), nullptr);
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_FALSE(CutSceneComponent::InCutscene());
}

// The name is saved before the first frame, when a scene finds out that it was played. The meeting
// must come before the end here, because the end takes Elrias away and his mesh with him.
TEST_F(Cave, PlayedScenesLeaveElriasOpaqueOrTakeHimAway) {
    gs->GameDataManager()->UpdateCutScene("cave_meeting");
    auto* s = scene<CutSceneElriasStart>("cave_meeting", CutSceneElriasStart::MeetingTable(), elrias);
    // Played, without an animation object: nothing to change.
    scene<CutSceneElriasStart>("cave_meeting_again", CutSceneElriasStart::MeetingTable(), nullptr);
    gs->GameDataManager()->UpdateCutScene("cave_meeting_again");
    t.frames(1);
    EXPECT_TRUE(s->isTrigger);
    EXPECT_FLOAT_EQ(mesh->color.a, 1);
    EXPECT_FLOAT_EQ(mesh->color.r, 0.2f) << "only the alpha";
    // Entering the trigger again must not restart a played scene.
    s->onTriggerEnter2D(spriteCollider);
    EXPECT_FALSE(s->go);

    gs->GameDataManager()->UpdateCutScene("cave_end");
    auto* end = scene<CutSceneElriasEnd>("cave_end", CutSceneElriasEnd::EndTable(), elrias);
    t.frames(1);
    EXPECT_TRUE(end->isTrigger);
    EXPECT_EQ(t.find("elrias"), nullptr);
}

}  // namespace
