// The text scenes set in the room: the zone scene from the ghost's sprite to
// its end, which gives back everything it took; `dontSave` scenes that play
// on every visit; the nexus scenes that wait for the exact scene they depend
// on, for their enigma and for any banded scene, and then hold the ghost for
// a second; the scene on possessing one named object, which hands the object
// its teleport; and the easter egg on its own animator.
#include <gtest/gtest.h>

#include "engine/scene/Registry.h"
#include "game/cutscenes/CutSceneStatic.h"
#include "tests/game/cutscenes/TextSceneSupport.h"

namespace {

using namespace scenetest;
using Velmor::CutSceneEasterEgg;
using Velmor::CutSceneNexusObjects;
using Velmor::CutSceneObjectSon;
using Velmor::CutSceneStatic;

// The default lines of a scene. What was spoken is compared with this list, order included.
const std::vector<std::string> kLines = {"nexus_line1", "nexus_line2"};

// Until the teleport of the passages is in the build, a component under its
// name stands in for it.
struct TeleportStandIn : eng::Component {};

eng::Component* addTeleport(eng::GameObject* go) {
    if (!eng::Registry::instance().find(CutSceneObjectSon::kTeleport))
        eng::ClassRegistrar<TeleportStandIn>(CutSceneObjectSon::kTeleport, "Component", nullptr);
    eng::Component* c = go->addComponent(CutSceneObjectSon::kTeleport);
    if (c) c->setEnabled(false);
    return c;
}

struct TextScenes : TextRoom {
    template <class T>
    T* textScene(const std::string& name, const std::vector<std::string>& lines = kLines) {
        // The lines go in twice from the same list, into the table and into the scene's own texts,
        // so the rows and the words cannot disagree.
        T* s = scene<T>(name, CutSceneStatic::TextTable(lines));
        s->texts = lines;
        return s;
    }
    // The scene ran to its end and gave back everything it took.
    void expectEndedCleanly(CutSceneStatic* s) {
        // The tests that play a scene through run one more frame after isTrigger is set before
        // they call this, which leaves time for the animator's removal from the ghost.
        EXPECT_TRUE(s->isTrigger);
        EXPECT_TRUE(noLocks());
        EXPECT_FALSE(possessor->unpossessDisabled);
        EXPECT_FALSE(CutSceneComponent::InCutscene());
        EXPECT_FALSE(bandsIn());
        EXPECT_EQ(ghostAnimator(), nullptr) << "the scene's animator leaves the ghost";
    }
};

TEST_F(TextScenes, AZoneSceneStartsOnTheGhostsSpriteShowsItsLinesAndGivesEverythingBack) {
    CutSceneStatic* s = textScene<CutSceneStatic>("nexus_zone");
    t.frames(2);
    // The trigger callback is called by hand in place of a physics step, so the test can choose
    // which collider is in the zone.
    s->onTriggerStay2D(otherCollider);
    t.frames(2);
    EXPECT_FALSE(s->go) << "only the ghost's sprite starts it";

    // No frame runs between this call and the checks, so the scene has to start and take its locks
    // inside the callback itself.
    s->onTriggerStay2D(sprite);
    ASSERT_TRUE(s->go);
    EXPECT_FALSE(Utils::callersPlayer.empty());
    EXPECT_FALSE(Utils::callersObject.empty());
    EXPECT_TRUE(Utils::callersScroll.empty()) << "no scroll lock";
    EXPECT_FALSE(bandsIn()) << "no bands";
    EXPECT_TRUE(possessor->unpossessDisabled);
    ASSERT_NE(ghostAnimator(), nullptr);
    t.frames(2);
    EXPECT_TRUE(ghostAnimator()->currentState(0).is("Text"));

    // Taken before the lines are shown, so a scene that walked the ghost somewhere would show up
    // as a distance in the loop below.
    const eng::Vec3 before = ghost->transform()->position();
    play(boxes[0], [&] { return s->isTrigger; });
    EXPECT_EQ(keys(boxes[0]), kLines);
    for (const Spoken& sp : boxes[0]->spoken) {
        EXPECT_TRUE(sp.cutscene);
        EXPECT_EQ(sp.tag, "Player");
        ASSERT_TRUE(sp.at);
        EXPECT_LT(demontest::dist(*sp.at, before), 0.01f) << "at the ghost, which was sent nowhere";
    }
    t.frames(1);
    expectEndedCleanly(s);
    EXPECT_TRUE(recorded("nexus_zone"));
    EXPECT_FALSE(s->gameObject()->getComponent<eng::Collider2D>()->enabled()) << "the zone is off";
    // Called although the zone's collider is off: the scene must refuse by itself and not rely on
    // the contact no longer being reported.
    s->onTriggerStay2D(sprite);
    t.frames(2);
    EXPECT_TRUE(noLocks()) << "it does not start again";
    EXPECT_EQ(boxes[0]->spoken.size(), kLines.size());
}

TEST_F(TextScenes, FixedBubblePositionsAndTheOldEnigmaField) {
    CutSceneStatic* s = textScene<CutSceneStatic>("nexus_fixed", {"nexus_line1"});
    s->fixMessageBoxPosition = true;
    s->messageBoxPosition = {3, 2, 0};
    s->enableEngima = "nexus_E01";
    t.frames(1);
    // Starts the scene without a zone contact. The line still belongs to the object tagged Player,
    // but its bubble stands at the fixed point instead of at the ghost.
    s->Trigger();
    play(boxes[0], [&] { return s->isTrigger; });
    ASSERT_EQ(boxes[0]->spoken.size(), 1u);
    EXPECT_EQ(boxes[0]->spoken[0].tag, "Player");
    EXPECT_LT(demontest::dist(*boxes[0]->spoken[0].at, {3, 2, 0}), 1e-5f);
    const auto& solved = gs->GameDataManager()->Enigmas();
    EXPECT_NE(std::find(solved.begin(), solved.end(), "nexus_E01"), solved.end());
    // The old field still solves its enigma, and the warning comes once for the whole scene.
    EXPECT_EQ(logCount("Deprecated attribute, use CutSceneComponent.JournalEnigma"), 1);
}

TEST_F(TextScenes, DontSavePlaysOnEveryVisitAndASavedSceneOnlyOnce) {
    for (bool dontSave : {false, true}) {
        SCOPED_TRACE(dontSave ? "dontSave" : "saved");
        const std::string name = dontSave ? "nexus_whisper" : "nexus_once";
        int played = 0;
        // Two visits for each setting. A saved scene is recorded on the first and refuses the
        // second, which makes 1 play; dontSave leaves no record, so both visits play and the count
        // is 2.
        for (int visit = 0; visit < 2; ++visit) {
            // Each visit builds the room's scene object afresh.
            CutSceneStatic* s = textScene<CutSceneStatic>(name, {"nexus_line1"});
            s->dontSave = dontSave;
            t.frames(1);
            s->onTriggerStay2D(sprite);
            if (s->go) {
                ++played;
                // Each visit's scene brings its own box, so the current one is the last in the
                // list and not boxes[0].
                play(boxes.back(), [&] { return s->isTrigger; });
                t.frames(1);
                expectEndedCleanly(s);
            }
            // Checked on both visits: the record of a saved scene must also survive the visit on
            // which it does not play.
            EXPECT_EQ(recorded(name), !dontSave);
            eng::destroy(s->gameObject());
            t.frames(1);
        }
        EXPECT_EQ(played, dontSave ? 2 : 1);
    }
}

TEST_F(TextScenes, AnEnigmaOrALongerPlayedNameKeepsASceneFromStarting) {
    // The two scenes are refused at different moments. This enigma is solved before the first
    // frame, so byEnigma counts itself as ended right away. The record that stops byName appears
    // only after its first frame, so the played list has to be looked at again when the ghost
    // touches the zone.
    gs->GameDataManager()->UpdateEnigma("nexus_E02");
    CutSceneStatic* byEnigma = textScene<CutSceneStatic>("nexus_quiet");
    byEnigma->EnigmaDisableCutscene = "nexus_E02";
    CutSceneStatic* byName = textScene<CutSceneStatic>("nexus_late");
    t.frames(1);
    EXPECT_TRUE(byEnigma->isTrigger);
    EXPECT_FALSE(byEnigma->gameObject()->getComponent<eng::Collider2D>()->enabled());
    // Recorded while the room is open, under a name that holds this one's.
    gs->GameDataManager()->UpdateCutScene("nexus_late_again");
    t.frames(1);
    byName->onTriggerStay2D(sprite);
    byEnigma->onTriggerStay2D(sprite);
    EXPECT_FALSE(byName->go);
    EXPECT_FALSE(byEnigma->go);
    EXPECT_TRUE(noLocks());
}

TEST_F(TextScenes, ANexusSceneWaitsForTheExactSceneItDependsOnThenHoldsTheGhostForASecond) {
    // What the played list holds, around the name of the scene depended on.
    struct Case {
        const char* before;
        const char* after;
        // `before` and `after` wrap the name of the first scene: the second case lists
        // nexus_first1_extra, the third puts a word in front of nexus_first2. Both entries contain
        // the name, yet only the fourth, which equals it, may let the second scene start.
        bool listed, starts;
    } cases[] = {{"", "", false, false}, {"", "_extra", true, false}, {"the ", "", true, false}, {"", "", true, true}};
    int n = 0;
    for (const Case& c : cases) {
        // The number keeps the cases apart, since the played list lasts through the whole test and
        // an entry from one case must not count for the next.
        const std::string firstName = "nexus_first" + std::to_string(n);
        const std::string secondName = "nexus_second" + std::to_string(n++);
        SCOPED_TRACE(c.listed ? std::string(c.before) + firstName + c.after : "nothing played");
        if (c.listed) gs->GameDataManager()->UpdateCutScene(c.before + firstName + c.after);
        CutSceneNexusObjects* first = textScene<CutSceneNexusObjects>(firstName);
        CutSceneNexusObjects* second = textScene<CutSceneNexusObjects>(secondName);
        second->dependsOn = first;
        // The scene depended on stays put: its own start is not the point here.
        first->requireEnigma = "never";
        t.frames(1);
        // One frame is enough for CanBeTriggered to give its answer; aboutToTrigger is read two
        // frames later, once the scene has had time to act on it.
        EXPECT_EQ(second->CanBeTriggered(), c.starts);
        t.frames(2);
        EXPECT_EQ(second->aboutToTrigger, c.starts);
        // A reference and not a copy, so each search below sees the holders of that moment.
        const auto& holders = Utils::callersPlayer;
        if (c.starts) {
            EXPECT_FALSE(second->go) << "not at once";
            EXPECT_NE(std::find(holders.begin(), holders.end(), secondName), holders.end())
                << "the ghost held under the scene's name";
            // The hold ends after a time and not at a fixed frame, so the loop waits for `go` and
            // gives up after 60 frames.
            for (int i = 0; i < 60 && !second->go; ++i) t.frames(1);
            EXPECT_TRUE(second->go);
            // The hold must be given back as the scene starts, or the ghost would stay held under
            // this name after the end.
            EXPECT_EQ(std::find(holders.begin(), holders.end(), secondName), holders.end());
            play(boxes.back(), [&] { return second->isTrigger; });
            EXPECT_EQ(keys(boxes.back()), kLines);
            EXPECT_TRUE(recorded(secondName));
        } else {
            EXPECT_TRUE(noLocks());
        }
        // Both scenes go before the next case, because one that is still waiting could start later
        // and disturb it.
        eng::destroy(first->gameObject());
        eng::destroy(second->gameObject());
        t.frames(1);
    }
}

TEST_F(TextScenes, ANexusSceneWaitsForItsEnigmaAndForAnyBandedSceneToEnd) {
    CutSceneNexusObjects* s = textScene<CutSceneNexusObjects>("nexus_welcome");
    s->requireEnigma = "nexus_E03";
    t.frames(3);
    EXPECT_FALSE(s->aboutToTrigger) << "the enigma is not solved";
    gs->GameDataManager()->UpdateEnigma("nexus_E03");
    // Another scene runs with its bands.
    CutSceneComponent::inCutscene = true;
    // The enigma is solved by now, so the flag alone holds the scene back. It is static and shared
    // by the cut-scenes, so the test has to lower it again itself.
    t.frames(5);
    EXPECT_FALSE(s->aboutToTrigger);
    EXPECT_FALSE(s->go);
    CutSceneComponent::inCutscene = false;
    t.frames(1);
    // With dependsOn left unset there is no one second hold, and one frame leads straight to `go`.
    EXPECT_TRUE(s->go) << "without a scene to depend on, at once";
    play(boxes[0], [&] { return s->isTrigger; });
    EXPECT_TRUE(recorded("nexus_welcome"));
}

TEST_F(TextScenes, TheObjectSceneStartsOnlyOnItsObjectAlwaysRecordsAndHandsOverTheTeleport) {
    CutSceneObjectSon* s = textScene<CutSceneObjectSon>("nexus_son");
    s->objectSonName = "nexus_vase";
    s->dontSave = true;
    PosessibleComponent* vase = object("nexus_vase");
    eng::Component* teleport = addTeleport(vase->gameObject());
    ASSERT_NE(teleport, nullptr);
    t.frames(1);
    // One name is longer, one is shorter and one differs in its first capital, so a comparison by
    // part of the name or without regard to case would let one of them through.
    for (const char* other : {"nexus_vase2", "nexus_vas", "Nexus_vase"}) {
        SCOPED_TRACE(other);
        possessor->carry(object(other));
        t.frames(3);
        EXPECT_FALSE(s->go);
    }
    possessor->carry(vase);
    // The two flags are stages of taking an object. Pointers to them let one loop raise and drop
    // each in turn, and the scene must wait through both.
    for (bool* phase : {&vase->animPossess, &vase->finAnimPossess}) {
        *phase = true;
        t.frames(2);
        EXPECT_FALSE(s->go) << "not before the ghost holds it";
        *phase = false;
    }
    t.frames(1);
    ASSERT_TRUE(s->go);
    EXPECT_TRUE(CutSceneComponent::InCutscene());
    EXPECT_TRUE(bandsIn());
    EXPECT_TRUE(possessor->unpossessDisabled);
    play(boxes[0], [&] { return s->isTrigger; });
    t.frames(1);
    EXPECT_EQ(keys(boxes[0]), kLines);
    expectEndedCleanly(s);
    EXPECT_TRUE(recorded("nexus_son")) << "recorded whatever dontSave says";
    EXPECT_TRUE(teleport->enabled());
    EXPECT_EQ(s->objectSonPossessible.get(), vase);

    // The next visit: played, so carrying the object again starts nothing.
    CutSceneObjectSon* again = textScene<CutSceneObjectSon>("nexus_son");
    // The test has not taken the vase from the ghost, so the record of the first visit is what has
    // to keep this scene still.
    again->objectSonName = "nexus_vase";
    t.frames(3);
    EXPECT_FALSE(again->go);
}

TEST_F(TextScenes, TheEasterEggPlaysOnItsOwnAnimatorAndSwitchesItselfOff) {
    CutSceneEasterEgg* s = scene<CutSceneEasterEgg>("nexus_egg", CutSceneEasterEgg::EasterEggTable());
    // Added before the scene's first frame. The pointer is kept so that the end can be shown to
    // leave this very animator in place and not a new one.
    auto* own = s->gameObject()->addComponent<eng::Animator>();
    t.frames(1);
    s->onTriggerStay2D(sprite);
    ASSERT_TRUE(s->go);
    EXPECT_FALSE(Utils::callersScroll.empty()) << "it holds the scrolling";
    EXPECT_EQ(ghostAnimator(), nullptr) << "the ghost gets no animator";
    // This scene ends by switching its own object off, so the loop watches activeSelf and not
    // isTrigger.
    for (int i = 0; i < 200 && s->gameObject()->activeSelf(); ++i) t.frames(1);
    EXPECT_FALSE(s->gameObject()->activeSelf());
    EXPECT_TRUE(noLocks());
    EXPECT_TRUE(recorded("nexus_egg"));
    EXPECT_TRUE(boxes[0]->spoken.empty());
    EXPECT_EQ(s->gameObject()->getComponent<eng::Animator>(), own) << "its animator stays";
}

TEST_F(TextScenes, ASceneWithNoAnimatorToPlaySaysSoEndsAndGivesEverythingBack) {
    // A text scene puts its animator on the ghost, so without a ghost there is nothing to play on.
    // The frame that follows completes the removal before the scene is made.
    eng::destroy(ghost);
    t.frames(1);
    CutSceneStatic* s = textScene<CutSceneStatic>("nexus_ghostless");
    t.frames(1);
    s->Trigger();
    EXPECT_EQ(logCount("Missing animator: cut-scene \"nexus_ghostless\""), 1);
    // The scene must still reach its end instead of hanging, or its locks would never come back.
    // Only the record is withheld, so a later visit can try again.
    for (int i = 0; i < 10 && !s->isTrigger; ++i) t.frames(1);
    EXPECT_TRUE(s->isTrigger);
    EXPECT_TRUE(noLocks());
    EXPECT_FALSE(recorded("nexus_ghostless")) << "a content fault leaves it unplayed";
}

}  // namespace

namespace {

// A ghost that comes through a door lands in the zone, and the room's first
// physics step tells of it before the scene has started and built its table.
TEST_F(TextScenes, AZoneAtADoorWaitsForItsSceneToStartAndThenPlaysEveryLine) {
    CutSceneStatic* s = textScene<CutSceneStatic>("nexus_door");
    // No frame has run since the scene was made, so it has no table yet. A start at this point
    // would find no rows and end without a line, so the contact has to be ignored.
    s->onTriggerStay2D(sprite);
    EXPECT_FALSE(s->go) << "not before its start";
    t.frames(1);
    // A stay callback comes again for as long as the ghost stands in the zone, so ignoring the
    // early contact loses nothing: this next one starts the scene.
    s->onTriggerStay2D(sprite);
    ASSERT_TRUE(s->go);
    play(boxes[0], [&] { return s->isTrigger; });
    EXPECT_EQ(keys(boxes[0]), kLines);
    EXPECT_TRUE(recorded("nexus_door"));
}

}  // namespace
