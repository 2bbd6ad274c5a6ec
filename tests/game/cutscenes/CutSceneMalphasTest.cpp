// The demon's dialogue scenes: the speaker rule, the walk and the glide
// before the lines (or alongside them), the clamp, the end that gives
// everything back, the zone starts with the ghost riding the scene's
// object, the pre-intro that leaves its bands in for the meeting it starts,
// and what a played scene does when its room is built.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider2D.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "game/core/GameDataManager.h"
#include "tests/game/cutscenes/DemonSceneSupport.h"

namespace {

using namespace demontest;
using Velmor::CutSceneMalphas;
using Velmor::CutsceneMalphasChurchComponent;
using Velmor::CutsceneMalphasDinerIntro;
using Velmor::CutsceneMalphasStatues;
using Velmor::CutsceneRedIvyComponent;

// Fixture for the demon's scenes, built on the shared room. Its helpers build the staircase
// meeting and look up a spoken line; the other scenes are built inside their own tests.
struct DemonScenes : DemonRoom {
    // Builds the meeting but does not start it: it waits for enigma E01, which a test solves
    // through startEnigma. Both settings are written before any frame runs, so the scene sees them
    // at its start. Each call replaces anim, so the field points at the newest animation object
    // only.
    CutSceneMalphas* staircase(bool directLaunch = false) {
        anim = animatorObject("AnimIntro");
        CutSceneMalphas* s = scene<CutSceneMalphas>("stair_intro", CutSceneMalphas::StaircaseTable(), anim);
        s->enigmaPrereq = "E01";
        s->directLaunch = directLaunch;
        return s;
    }
    // Finds the first line spoken under this key, or gives nullptr if it was not said. The pointer
    // leads into the box's own list, so use it before the box speaks again.
    const Spoken* said(RecordingBox* box, const std::string& key) {
        for (const Spoken& s : box->spoken)
            if (s.key == key) return &s;
        return nullptr;
    }
    eng::GameObject* anim = nullptr;
};

// Pins the shape of each table. The row count and the line count differ because a row may be
// silent or hold several messages: row 17 of the staircase alone gives three lines.
TEST(DemonSceneTables, EachClassHasItsRowsAndLines) {
    struct Case {
        const char* name;
        std::vector<CutSceneObject> rows;
        size_t count, lines;
        const char* first;
        const char* last;
    } cases[] = {
        {"staircase", CutSceneMalphas::StaircaseTable(), 23, 29, "Intro", "Malphas11"},
        {"tower", CutsceneMalphasChurchComponent::TowerTable(), 11, 10, "IntroChurch", "End"},
        {"pre-intro", CutsceneMalphasDinerIntro::PreIntroTable(), 3, 1, "Intro", "End"},
        {"statues", CutsceneMalphasStatues::StatuesTable(), 14, 11, "IntroStatue", "End"},
        {"red ivy", CutsceneRedIvyComponent::RedIvyTable(), 4, 1, "wait", "end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An assertion, not an expectation: front() and back() below need a table that has rows.
        ASSERT_EQ(c.rows.size(), c.count);
        EXPECT_EQ(linesOf(c.rows).size(), c.lines);
        EXPECT_EQ(c.rows.front().NomEtat(), c.first);
        EXPECT_EQ(c.rows.back().NomEtat(), c.last);
        EXPECT_EQ(c.rows.back().TriggerName(), std::optional<std::string>("END"));
    }
    // Indexes count from zero, so stairs[17] is the eighteenth row. Inserting a row earlier in the
    // table shifts these checks.
    const auto stairs = CutSceneMalphas::StaircaseTable();
    EXPECT_EQ(*stairs[17].Messages(),
              (std::vector<std::string>{"01_05_cage-escalier_IntroMalphas18", "01_05_cage-escalier_IntroMalphas18.1",
                                        "01_05_cage-escalier_IntroMalphas18.2"}));
    EXPECT_EQ(stairs[19].NomEtat(), "MalphasLaugh10");
    EXPECT_EQ(*stairs[19].TriggerName(), "OkMalphas10");
    // A row may have no trigger at all, which is an empty optional and not an empty string. Test
    // it before dereferencing it.
    EXPECT_FALSE(stairs[20].TriggerName());
    EXPECT_EQ(*CutsceneMalphasDinerIntro::PreIntroTable()[1].Messages(),
              std::vector<std::string>{"01_05_cage-escalier_PreIntroMalphas01"});
    EXPECT_EQ(*CutsceneRedIvyComponent::RedIvyTable()[0].TriggerName(), "go");
    EXPECT_EQ(*CutsceneRedIvyComponent::RedIvyTable()[2].Messages(),
              std::vector<std::string>{"04_09_caverne_ivy-left_(after-puzzle)_cutscene"});
}

// Plays the whole meeting: what holds the start, who speaks each line and from where, and what
// must be released at the end.
TEST_F(DemonScenes, TheStaircaseMeetingSpeaksByTheRuleAndGivesEverythingBack) {
    CutSceneMalphas* s = staircase();
    t.frames(3);
    EXPECT_FALSE(s->go) << "the enigma is not solved";
    startEnigma->activTrigg();
    // The enigma is already solved here, so the tagged object is the only thing left that can hold
    // the start. Creating it before any frame runs matters: the scene would otherwise begin first.
    eng::GameObject* other = t.world.createObject("a bubble");
    other->setTag("MessageBox");
    t.frames(3);
    EXPECT_FALSE(s->go) << "a bubble holds the start";
    eng::destroy(other);
    t.frames(2);
    ASSERT_TRUE(s->go);
    EXPECT_TRUE(CutSceneComponent::InCutscene());
    EXPECT_TRUE(bandsIn());
    EXPECT_FALSE(Utils::callersScroll.empty());
    EXPECT_FALSE(Utils::callersObject.empty());

    play(boxes[0], [&] { return s->isTrigger; });
    // play() also returns when its frame limit runs out, so its return does not prove that the
    // scene ended.
    ASSERT_TRUE(s->isTrigger);
    const RecordingBox* box = boxes[0];
    std::vector<std::string> keys;
    for (const Spoken& sp : box->spoken) keys.push_back(sp.key);
    // Comparing the complete lists catches a line that is missing, repeated or out of order, which
    // a count would not.
    EXPECT_EQ(keys, linesOf(CutSceneMalphas::StaircaseTable())) << "every line once, in order";

    const std::string p = "01_05_cage-escalier_IntroMalphas";
    // A sample of the lines with the expected speaker and emotion. For example, the key ending in
    // 8.1 must come from the demon with emotion 1, and the one ending in 9 from the ghost with
    // emotion 0.
    struct Case {
        std::string key;
        bool demon;
        int emotion;
    } cases[] = {{p + "8", true, 1}, {p + "8.1", true, 1}, {p + "20", true, 1}, {p + "2", true, 0},
                 {p + "23", true, 0}, {p + "9", false, 0}, {p + "21", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const Spoken* sp = said(boxes[0], c.key);
        ASSERT_NE(sp, nullptr);
        EXPECT_TRUE(sp->cutscene);
        EXPECT_EQ(sp->emotion, c.emotion);
        // The position is optional, and both branches below dereference it.
        ASSERT_TRUE(sp->at);
        if (c.demon) {
            EXPECT_EQ(sp->tag, "Malphas");
            EXPECT_LT(dist(*sp->at, dialogPosition()), 1e-4f);
        } else {
            EXPECT_EQ(sp->tag, "Player");
            // The tolerance is wider than the demon's 1e-4 because this line is placed at the
            // ghost, which walks to its place and stops close to it, while the demon's lines use
            // one fixed point.
            EXPECT_LT(dist(*sp->at, s->initPosition), 0.15f) << "at the ghost, in its place";
        }
    }

    t.frames(1);
    EXPECT_FALSE(CutSceneComponent::InCutscene());
    EXPECT_FALSE(bandsIn());
    // Each list holds the keys of those who asked for a lock, so a single key left behind would
    // keep the lock on after the scene. All four must be empty, not just shorter.
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_TRUE(Utils::callersScroll.empty());
    EXPECT_TRUE(Utils::callersObject.empty());
    EXPECT_TRUE(Utils::callersPortal.empty());
    EXPECT_FALSE(possessor->unpossessDisabled);
    EXPECT_EQ(t.find("AnimIntro"), nullptr) << "the scene's animation object goes";
    const auto& played = gs->GameDataManager()->CutScenes();
    EXPECT_NE(std::find(played.begin(), played.end(), "stair_intro"), played.end());
}

TEST_F(DemonScenes, AMeetingThatHasNoAnimatorToPlayItEndsSaysSoOnceAndStaysUnplayed) {
    // A content fault must not erase the scene from the saved game.
    struct Case {
        const char* name;
        bool animator;  // an animator without a controller stands in no state either
    } cases[] = {{"stair_no_animator", false}, {"stair_no_controller", true}};
    std::vector<CutSceneMalphas*> scenes;
    for (const Case& c : cases) {
        eng::GameObject* a = t.world.createObject(std::string(c.name) + "_anim");
        if (c.animator) a->addComponent<eng::Animator>();
        CutSceneMalphas* s = scene<CutSceneMalphas>(c.name, CutSceneMalphas::StaircaseTable(), a);
        s->enigmaPrereq = "E01";
        // Direct launch takes the walk out of the test, so the missing animator is what the scene
        // runs into. Both scenes wait for the same enigma and run side by side.
        s->directLaunch = true;
        if (c.animator) s->animCutScene = nullptr;
        scenes.push_back(s);
    }
    startEnigma->activTrigg();
    // Both scenes must end by themselves within 600 frames. The limit turns a scene that hangs
    // into a failed check instead of an endless loop.
    for (int i = 0; i < 600 && !(scenes[0]->isTrigger && scenes[1]->isTrigger); ++i) t.frames(1);
    t.frames(1);
    for (size_t i = 0; i < scenes.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(scenes[i]->isTrigger) << "the scene ended";
        EXPECT_TRUE(boxes[i]->spoken.empty());
        // Counts the log lines that hold the quoted scene name followed by the message; each match
        // adds one. A total of 1 means that the fault is reported, and not again on every frame.
        // The animator without a controller must give the same message.
        int said = 0;
        for (const auto& l : t.log.lines)
            said += l.text.find(std::string("\"") + cases[i].name + "\": no animator") != std::string::npos;
        EXPECT_EQ(said, 1);
    }
    EXPECT_TRUE(gs->GameDataManager()->CutScenes().empty()) << "recorded as played";
    EXPECT_FALSE(CutSceneComponent::InCutscene());
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_TRUE(Utils::callersScroll.empty());
    EXPECT_TRUE(Utils::callersObject.empty());
    EXPECT_TRUE(Utils::callersPortal.empty());
}

// Runs the same meeting twice and measures, at the moment of the first line, how far the camera
// and the ghost are from their goals. Walking first, both are within 0.05; launched directly, the
// line comes while the camera is still on its way.
TEST_F(DemonScenes, NothingIsSaidBeforeTheGhostAndTheCameraAreInPlaceUnlessLaunchedDirectly) {
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "directLaunch" : "walk first");
        CutSceneMalphas* s = staircase(direct);
        startEnigma->activTrigg();
        // Both are put away from their goals before the first frame; starting in place, the two
        // modes could not be told apart.
        cam->transform()->setPosition({-1, 0, -10});
        ghost->transform()->setPosition({-6, -1, -4});
        // The first row is silent: the first line comes with the first demon row.
        play(boxes.back(), [&] { return !boxes.back()->spoken.empty(); }, 2000, 1000);
        ASSERT_FALSE(boxes.back()->spoken.empty());
        const float dCam = dist(camPos(), s->initPositionCam);
        const float dGhost = dist(ghost->transform()->position(), s->initPosition);
        if (direct) {
            EXPECT_FALSE(s->isInitPosition);
            EXPECT_GT(dCam, 0.05f) << "the camera still glides";
        } else {
            EXPECT_TRUE(s->isInitPosition);
            EXPECT_LT(dCam, 0.05f);
            EXPECT_LT(dGhost, 0.05f);
        }
        // The next test case gets a fresh scene.
        eng::destroy(s->gameObject());
        // The bubble is removed too, since one still open would hold the next start.
        eng::destroy(boxes.back()->bubble.get());
        // The callers and the cutscene state are static and outlive the destroyed scene, so they
        // are cleared by hand. The enigma needs both steps, its trigger and its saved record, or
        // the second round would begin already solved. The last frame lets the destruction finish.
        Utils::resetCaller();
        CutSceneComponent::Reset();
        startEnigma->trigger = false;
        gs->GameDataManager()->DeleteEnigma("stair_E01");
        t.frames(1);
    }
}

// Through a portal the ghost is held for half a second before its first
// step; a meeting whose enigma is solved as the room opens waits for it, so
// the ghost's start cannot take back the place the scene gave it.
TEST_F(DemonScenes, TheMeetingWaitsForAGhostJustThroughADoor) {
    // A disabled ghost component plays the part of the ghost held at the door. At 0.02 s a frame,
    // the 25 frames below make the half second.
    ghostie->setEnabled(false);
    CutSceneMalphas* s = staircase();
    startEnigma->activTrigg();
    t.frames(25);
    EXPECT_FALSE(s->go);
    ghostie->setEnabled(true);
    t.frames(1);
    EXPECT_TRUE(s->go);
    play(boxes.back(), [&] { return !boxes.back()->spoken.empty(); }, 2000, 1000);
    ASSERT_FALSE(boxes.back()->spoken.empty());
    EXPECT_LT(dist(ghost->transform()->position(), s->initPosition), 0.05f);
}

// The half width of the view is 5 * 16 / 9, about 8.89, and the wall stands at 10, so the camera
// can go no further than x = 1.11. A goal of 6 would never be reached and the scene would wait for
// good; the goal is therefore changed to where the camera stopped.
TEST_F(DemonScenes, AGoalPastTheWallIsRewrittenAndTheGlideStillEnds) {
    CutSceneMalphas* s = staircase();
    s->initPositionCam = {6, 0, -10};  // the view would show 4.9 units past the right wall
    s->speed = 2;
    startEnigma->activTrigg();
    play(boxes[0], [&] { return s->isInitPosition; }, 2000, 1000);
    ASSERT_TRUE(s->isInitPosition);
    const float halfWidth = 5 * 16.0f / 9.0f;
    EXPECT_FLOAT_EQ(s->initPositionCam.x, camPos().x) << "the goal's x became the camera's";
    EXPECT_LE(camPos().x + halfWidth, 10.0f);
    EXPECT_GT(camPos().x + halfWidth, 9.5f) << "stopped near the wall";
    EXPECT_FLOAT_EQ(s->initPositionCam.y, 0);
}

TEST_F(DemonScenes, TheTowerStartsOnTheGhostsSpriteAndCarriesTheGhostWhileItWalks) {
    eng::GameObject* carrier = animatorObject(CutSceneMalphas::kSceneAnimator);
    // The carrier stands away from the origin, so a walk that confused local and world positions
    // would leave the ghost off its goal.
    carrier->transform()->setPosition({3, 2, 0});
    auto* s = scene<CutsceneMalphasChurchComponent>("tower_scene", CutsceneMalphasChurchComponent::TowerTable(),
                                                    carrier);
    t.frames(2);
    eng::GameObject* stranger = t.world.createObject("lantern");
    auto* strangerBox = stranger->addComponent<eng::BoxCollider2D>();
    s->onTriggerEnter2D(strangerBox);
    EXPECT_FALSE(s->go) << "only the ghost's sprite starts it";
    eng::GameObject* sprite = t.world.createObject("normal");
    sprite->setTag("PlayerSprite");
    auto* spriteBox = sprite->addComponent<eng::BoxCollider2D>();
    s->onTriggerEnter2D(spriteBox);
    ASSERT_TRUE(s->go);
    EXPECT_EQ(ghost->transform()->parent(), carrier->transform());
    EXPECT_TRUE(bandsIn());
    play(boxes[0], [&] { return s->isInitPosition; }, 2000, 1000);
    ASSERT_TRUE(s->isInitPosition);
    EXPECT_LT(dist(ghost->transform()->position(), s->initPosition), 0.05f) << "the ghost walked while carried";
    // The control lock waits for the ghost to be right on its target.
    for (int i = 0; i < 200 && !ghostie->disabled; ++i) t.frames(1);
    EXPECT_TRUE(ghostie->disabled);
    EXPECT_TRUE(possessor->unpossessDisabled);

    play(boxes[0], [&] { return s->isTrigger; });
    ASSERT_TRUE(s->isTrigger);
    EXPECT_EQ(boxes[0]->spoken.size(), 10u);
    EXPECT_EQ(ghost->transform()->parent(), nullptr);
    // Letting go of the carrier must keep the ghost's place in the world; with the carrier at (3,
    // 2, 0), keeping the local position instead would make it jump.
    EXPECT_LT(dist(ghost->transform()->position(), s->initPosition), 0.25f) << "left where it stood";
    EXPECT_FALSE(ghostie->disabled);
}

TEST_F(DemonScenes, ThePreIntroLeavesItsBandsForTheMeetingItStarts) {
    animatorObject(CutSceneMalphas::kSceneAnimator);
    eng::GameObject* preAnim = animatorObject("AnimPreIntro");
    auto* pre = scene<CutsceneMalphasDinerIntro>("stair_PreIntro", CutsceneMalphasDinerIntro::PreIntroTable(), preAnim);
    auto* zone = pre->gameObject()->addComponent<eng::BoxCollider2D>();
    zone->setTrigger(true);
    // The link between the two scenes: the pre-intro solves the very enigma that the meeting waits
    // for. The meeting is created second, so its box is boxes[1].
    pre->enigmaToActivate = startEnigma;
    CutSceneMalphas* meeting = staircase();
    t.frames(2);

    eng::GameObject* sprite = t.world.createObject("normal");
    sprite->setTag("PlayerSprite");
    pre->onTriggerEnter2D(sprite->addComponent<eng::BoxCollider2D>());
    ASSERT_TRUE(pre->go);
    // The zone is switched off at the start, so the sprite cannot set the scene off again.
    EXPECT_FALSE(zone->enabled());
    EXPECT_EQ(ghost->transform()->parent()->gameObject()->name(), CutSceneMalphas::kSceneAnimator);
    EXPECT_FALSE(ghostie->Astar);
    EXPECT_EQ(ghostie->distArret, 0);

    // The scene destroys itself, so the raw pointer cannot be used after the play. The Ref turns
    // false once the object is gone, and the key is copied while the scene still exists.
    eng::Ref<CutsceneMalphasDinerIntro> preRef = pre;
    const std::string preKey = pre->sceneKey();
    play(boxes[0], [&] { return !preRef || preRef->isTrigger; }, 1000);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].key, "01_05_cage-escalier_PreIntroMalphas01");
    EXPECT_EQ(heard[0].tag, "Player");
    EXPECT_TRUE(startEnigma->trigger) << "its enigma is solved";
    EXPECT_TRUE(CutSceneComponent::InCutscene()) << "the bands stay in";
    EXPECT_TRUE(bandsIn());
    EXPECT_EQ(ghost->transform()->parent(), nullptr);
    // Only the pre-intro's own key is counted. The lists need not be empty, since another scene
    // may hold locks of its own.
    for (const auto* held : {&Utils::callersObject, &Utils::callersPortal, &Utils::callersPlayer, &Utils::callersScroll})
        EXPECT_EQ(std::count(held->begin(), held->end(), preKey), 0) << "it gave back what it took";
    t.frames(1);
    EXPECT_FALSE(preRef) << "it destroys itself";
    EXPECT_NE(t.find("AnimPreIntro"), nullptr);

    t.frames(1);
    ASSERT_TRUE(meeting->go) << "the meeting starts on the solved enigma";
    play(boxes[1], [&] { return meeting->isTrigger; });
    ASSERT_TRUE(meeting->isTrigger);
    t.frames(1);
    EXPECT_FALSE(CutSceneComponent::InCutscene()) << "the meeting's end takes the bands out";
    EXPECT_FALSE(bandsIn());
    const auto& played = gs->GameDataManager()->CutScenes();
    EXPECT_EQ(played, (std::vector<std::string>{"stair_PreIntro", "stair_intro"}));
}

TEST_F(DemonScenes, TheRedIvyIsTheGhostsAloneAndBeginsOnceTheGhostIsThere) {
    eng::GameObject* ivyAnim = animatorObject("AnimIvy");
    auto* s = scene<CutsceneRedIvyComponent>("ivy_scene", CutsceneRedIvyComponent::RedIvyTable(), ivyAnim);
    s->enigmaPrereq = "E01";
    s->initPositionCam = {40, 0, -10};  // far past the wall: no clamp, and the camera is not waited for
    startEnigma->activTrigg();
    play(boxes[0], [&] { return s->isTrigger; });
    ASSERT_TRUE(s->isTrigger);
    ASSERT_EQ(boxes[0]->spoken.size(), 1u);
    EXPECT_EQ(boxes[0]->spoken[0].tag, "Player");
    // Past 10 the camera's centre is beyond the wall, so no clamp was applied; below 39 it has not
    // reached its goal of 40, so the scene ended without waiting for it.
    EXPECT_GT(camPos().x, 10) << "the glide went past the bounds";
    EXPECT_LT(camPos().x, 39);
    EXPECT_NE(t.find("AnimIvy"), nullptr) << "its animation object stays";
    t.frames(1);
    EXPECT_FALSE(CutSceneComponent::InCutscene());
}

TEST_F(DemonScenes, APlayedSceneCleansUpWhenItsRoomIsBuilt) {
    // The saved names are not equal to the scene names, they only contain them: "stair_intro_x"
    // still marks "stair_intro" as played. A scene name that is part of another's would therefore
    // count as played with it.
    for (const char* name : {"tower_scene_done", "ivy_scene.", "stair_PreIntro2", "stair_intro_x"})
        gs->GameDataManager()->UpdateCutScene(name);
    eng::GameObject* carrier = animatorObject(CutSceneMalphas::kSceneAnimator);
    auto* tower = scene<CutsceneMalphasChurchComponent>("tower_scene", CutsceneMalphasChurchComponent::TowerTable(),
                                                        carrier);
    eng::GameObject* ivyAnim = animatorObject("AnimIvy");
    auto* ivy = scene<CutsceneRedIvyComponent>("ivy_scene", CutsceneRedIvyComponent::RedIvyTable(), ivyAnim);
    ivy->gameObject()->addComponent<eng::SkeletonAnimation>();
    auto* pre = scene<CutsceneMalphasDinerIntro>("stair_PreIntro", CutsceneMalphasDinerIntro::PreIntroTable(),
                                                 animatorObject("AnimPreIntro"));
    (void)pre;
    CutSceneMalphas* meeting = staircase();
    // With the enigma solved, only the saved record can keep the meeting from starting.
    startEnigma->activTrigg();
    t.frames(3);
    EXPECT_TRUE(tower->isTrigger);
    EXPECT_TRUE(t.log.contains("IS TRIGGER!"));
    // Each class tidies up in its own way: the tower switches off its animation object, the ivy
    // disables itself and its animator, the pre-intro's object is gone, and the meeting is just
    // marked as triggered.
    EXPECT_FALSE(carrier->activeSelf()) << "the tower's animation object is switched off";
    EXPECT_FALSE(ivy->enabled());
    EXPECT_FALSE(ivyAnim->getComponent<eng::Animator>()->enabled());
    EXPECT_EQ(t.find("stair_PreIntro"), nullptr);
    EXPECT_TRUE(meeting->isTrigger);
    EXPECT_FALSE(meeting->go) << "a played meeting does not start on its solved enigma";
    EXPECT_FALSE(CutSceneComponent::InCutscene());
    EXPECT_TRUE(boxes.back()->spoken.empty());
}

}  // namespace
