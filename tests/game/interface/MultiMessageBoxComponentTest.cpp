// The sequence boxes: texts in turn with both locks held to the end, the
// press that completes a text before closing it, the one-text form, and the
// animated speakers' sequence.
#include <gtest/gtest.h>

#include "engine/skeletal/SkeletonAnimation.h"
#include "engine/skeletal/SkeletonSystem.h"
#include "game/interface/MultiMessageBoxComponent.h"
#include "tests/game/interface/BoxTestSupport.h"

namespace {

using boxtest::CountedAction;

// Each speaker's four animations; "idle_to_talk" and "talk_to_idle" take half a second.
const char* kSpeakerRig = R"({
  "bones": [{"name": "root"}],
  "animations": {"idle_to_talk": {"length": 0.5}, "talk": {"length": 0.4},
                 "talk_to_idle": {"length": 0.5}, "idle": {"length": 1}}
})";

// Puts a skeleton system into the box world, so that the speakers' animations advance with
// t.frames() and t.runFor(). A test builds a box with portrait() or with speakers, starts it with
// Display(), then alternates waiting and releasing or pressing, since a sequence moves on only as
// frames run.
struct SequenceTest : boxtest::BoxWorld {
    eng::SkeletonSystem skeletons{t.world};

    // Nothing is displayed yet, so the caller can still add components or set fields on the box
    // before its Display(). The order of the keys is the order of the bubbles.
    MultiMessageBoxComponent* portrait(std::vector<std::string> keys) {
        auto* box = boxOn<MultiMessageBoxComponent>("portrait", {-1, 1.5f, 0});
        box->idMess = std::move(keys);
        return box;
    }
    // Waits until the text is whole (0.5 alpha a second from 0), then releases.
    void readAndRelease() {
        // From alpha 0 a text takes 1 / 0.5 = 2 s to become whole. The extra 0.1 s makes sure that
        // the release closes the bubble instead of merely completing the text.
        t.runFor(2.1f);
        release();
    }
    eng::GameObject* speaker(const std::string& name, const std::string& tag) {
        std::string err;
        // Parsed on the first call and shared by every speaker after it. Later calls skip the
        // parsing, so err can only be filled by the first one.
        static std::shared_ptr<eng::SkeletonData> rig = eng::SkeletonData::fromText(kSpeakerRig, "speaker", err);
        EXPECT_TRUE(rig) << err;
        eng::GameObject* go = t.world.createObject(name);
        go->setTag(tag);
        auto* sk = go->addComponent<eng::SkeletonAnimation>();
        sk->setSkeletonData(rig);
        sk->loop = true;
        // Starting on a looping idle gives the box a state to leave, so a later "idle_to_talk" can
        // only come from Display().
        sk->state().setAnimation(0, "idle", true);
        return go;
    }
    static std::string playing(eng::GameObject* go) {
        return go->getComponent<eng::SkeletonAnimation>()->animationName();
    }
};

TEST_F(SequenceTest, ThreeTextsShowInTurnWhereTheGhostWasAndHoldBothLocksToTheEnd) {
    auto* box = portrait({"k1", "k2", "k3"});
    ghost->transform()->setPosition({1, 1, -4});
    box->Display();
    const std::string key = box->lockKey();
    EXPECT_EQ(playerLocks(key), 1);
    EXPECT_EQ(scrollLocks(key), 1);
    t.frames(1);
    // The ghost moves away once the first bubble is up. The three bubbles are still expected at
    // (72, 72), so the place is the one taken at the start and not read again for each text.
    ghost->transform()->setPosition({4, -2, -4});
    for (const char* k : {"k1", "k2", "k3"}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(textOf(box), k);
        const eng::Vec3 at = box->newCamBox->transform()->localPosition();
        EXPECT_NEAR(at.x, 72, 0.5f);
        EXPECT_NEAR(at.y, 72, 0.5f);
        EXPECT_EQ(bubbles(), 1);
        readAndRelease();
        // This holds after the third release too: closing a bubble does not end the sequence. The
        // locks go in the frames that follow, which is why they are checked here and again after
        // the loop.
        EXPECT_EQ(playerLocks(key), 1);
        EXPECT_EQ(scrollLocks(key), 1);
        t.frames(2);
    }
    EXPECT_EQ(bubbles(), 0);
    EXPECT_FALSE(box->goDisplay);
    EXPECT_EQ(playerLocks(key), 0);
    EXPECT_EQ(scrollLocks(key), 0);
}

// A sequence bubble answers the first release once its second of waiting is
// over: with the demo's bubble its text is whole by then, and the release
// closes it. A text still fading (a fainter start) is completed first.
TEST_F(SequenceTest, OnceTheWaitIsOverAReleaseClosesAndOneOnATextStillFadingCompletesItFirst) {
    auto* box = portrait({"k1"});
    box->Display();
    t.frames(1);
    ASSERT_TRUE(box->BoxOn());
    // 0.9 s falls inside the second of waiting, so this release is ignored. The 0.2 s below brings
    // the total to about 1.1 s, just past it.
    t.runFor(0.9f);
    release();
    EXPECT_TRUE(box->BoxOn()) << "within the wait";
    t.runFor(0.2f);
    EXPECT_FLOAT_EQ(labelOf(box)->color().a, 1) << "whole when the wait ends";
    release();
    EXPECT_FALSE(box->BoxOn()) << "one release closes it";
    t.frames(3);
    ASSERT_FALSE(box->goDisplay);

    // The same box can be displayed again once goDisplay has fallen back to false.
    box->Display();
    t.frames(1);
    EXPECT_TRUE(voice->isPlaying());
    eng::Color faint = labelOf(box)->color();
    // Forcing alpha to 0 leaves the text unfinished after the wait: 1.2 s x 0.5 = 0.6. The first
    // release then has to complete it, and only the next one closes the bubble.
    faint.a = 0;
    labelOf(box)->setColor(faint);
    t.runFor(1.2f);
    ASSERT_LT(labelOf(box)->color().a, 1);
    release();
    EXPECT_FLOAT_EQ(labelOf(box)->color().a, 1);
    EXPECT_TRUE(ghostVoice->fadeOut) << "the voice fades out with the text whole";
    EXPECT_TRUE(box->BoxOn());
    // A press alone does not close a sequence bubble; its release does.
    press();
    EXPECT_TRUE(box->BoxOn());
    release();
    EXPECT_FALSE(box->BoxOn());
}

TEST_F(SequenceTest, SpeakingThroughTheObjectShowsOneBubbleThenTheSequencesEnd) {
    struct Case {
        const char* what;
        bool refuses;
    };
    for (Case c : {Case{"possessable", false}, Case{"refusing possession", true}}) {
        SCOPED_TRACE(c.what);
        // These keys must stay unseen: Display("", "one") shows the text it is given and ignores
        // the list.
        auto* box = portrait({"never1", "never2"});
        auto* enigma = box->gameObject()->addComponent<EnigmaComponent>();
        auto* saved = box->gameObject()->addComponent<VelmorComponent>();
        // The refusing object runs through the same ending. Only the possession is held back,
        // while the enigma still triggers and the locks still go.
        box->gameObject()->addComponent<PosessibleComponent>()->possesDisabled = c.refuses;
        auto* action = box->gameObject()->addComponent<CountedAction>();
        box->isLookingTriggEnigma = true;
        box->isLookingToObjEnablePossession = true;
        box->isLookingToObjEnableAction = true;

        box->Display("", "one");
        EXPECT_EQ(textOf(box), "one");
        EXPECT_EQ(playerLocks(box->lockKey()), 1);
        EXPECT_EQ(scrollLocks(box->lockKey()), 1);
        readAndRelease();
        EXPECT_FALSE(action->actionDisabled);
        // The release has closed the bubble, but the enigma waits for the end of the sequence,
        // which comes in the two frames below. Checking on both sides of them pins down that
        // order.
        EXPECT_FALSE(enigma->trigger);
        t.frames(2);
        EXPECT_EQ(bubbles(), 0);
        EXPECT_TRUE(Utils::callersPlayer.empty());
        EXPECT_TRUE(Utils::callersScroll.empty());
        EXPECT_TRUE(enigma->trigger);
        EXPECT_EQ(saved->isPossessible(), !c.refuses);
        // The next case builds its own "portrait", so this one is destroyed, given a frame to go,
        // and the saved game loaded again. Otherwise the second case could start from the
        // possession recorded by the first.
        eng::destroy(box->gameObject());
        t.frames(1);
        level->LoadGame(GameDataManager::kSaveFileName, true);
    }
}

TEST_F(SequenceTest, AnEmptySequenceEndsAtOnceAndAnEmptyTextIsPassedOver) {
    auto* box = portrait({});
    box->Display();
    // Display() takes the locks before it knows that there is nothing to show. The next frame
    // finds the list finished and must give them back.
    EXPECT_EQ(playerLocks(box->lockKey()), 1);
    t.frames(1);
    EXPECT_FALSE(box->goDisplay);
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_TRUE(Utils::callersScroll.empty());

    // A key left empty in the list must not keep the player locked for ever.
    box->idMess = {"k1", "", "k3"};
    box->Display();
    t.frames(1);
    readAndRelease();
    // One frame more than between two ordinary texts, because the empty key has to be passed over
    // before "k3" appears.
    t.frames(3);
    EXPECT_EQ(textOf(box), "k3");
    readAndRelease();
    t.frames(2);
    EXPECT_FALSE(box->goDisplay);
    EXPECT_TRUE(Utils::callersPlayer.empty());
}

TEST_F(SequenceTest, ClosingEveryBoxOfTheRoomLeavesTheLocksToTheSequence) {
    auto* box = portrait({"k1", "k2"});
    box->Display();
    t.frames(1);
    // Both ways of closing remove the bubble only. If they dropped the locks as well, the player
    // could walk off while "k2" is still to come.
    box->destroyMessageBox();
    box->DestroyMessageBoxQuiet();
    EXPECT_EQ(playerLocks(box->lockKey()), 1);
    EXPECT_EQ(scrollLocks(box->lockKey()), 1);
    t.frames(2);
    EXPECT_EQ(textOf(box), "k2");
    EXPECT_TRUE(box->goDisplay);
}

TEST_F(SequenceTest, TheLookOfASequenceSolvesItsJournalStepAtTheStart) {
    auto* box = portrait({"k1"});
    auto* journal = t.world.createObject("J1")->addComponent<EnigmaComponent>();
    box->journalEnigma = journal;
    box->textBeforePossesEnabled = "never";  // the look's own text choice does not apply
    box->Display();
    // Checked before any frame has run: the journal step is solved inside Display() itself, not
    // when the bubble appears or closes.
    EXPECT_TRUE(journal->trigger);
    t.frames(1);
    EXPECT_EQ(textOf(box), "k1");
}

// --- the animated sequence

TEST_F(SequenceTest, SpeakersGoFromIdleToTalkBeforeTheFirstBubbleAndBackToAFrozenIdle) {
    eng::GameObject* first = speaker("lady", "Lady");
    eng::GameObject* second = speaker("lord", "Untagged");
    auto* ladyVoice = first->addComponent<CharacterSoundComponent>();
    // Only the first speaker gets a voice component, and it borrows the ghost's speeches. The
    // second has none, and the sequence must run all the same.
    ladyVoice->speachs = ghostVoice->speachs;
    auto* box = boxOn<MultiMessageBoxHaborimComponent>("portraits");
    box->idMess = {"k1", "k2"};
    box->speakers = {first, second};

    // The second round starts from the frozen idle that the first one leaves. It shows that
    // Display() sets the speakers moving again and does not add a second completion handler.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        box->Display();
        EXPECT_EQ(playing(first), "idle_to_talk");
        EXPECT_EQ(playing(second), "idle_to_talk");
        // 0.4 s is still inside the half second of "idle_to_talk", so no bubble may exist. After
        // 0.2 s more the transition is over and both speakers talk.
        t.runFor(0.4f);
        EXPECT_EQ(bubbles(), 0);
        t.runFor(0.2f);
        EXPECT_EQ(playing(first), "talk");
        EXPECT_EQ(playing(second), "talk");
        t.frames(1);
        EXPECT_EQ(textOf(box), "k1");
        EXPECT_EQ(box->lastSpeaker.get(), ladyVoice);
        EXPECT_EQ(playerLocks(box->lockKey()), 1);
        EXPECT_EQ(scrollLocks(box->lockKey()), 1);
        // Its bubbles close on a press, not on a release.
        t.runFor(2.1f);
        release();
        EXPECT_TRUE(box->BoxOn());
        press();
        EXPECT_FALSE(box->BoxOn());
        t.frames(2);
        EXPECT_EQ(textOf(box), "k2");
        t.runFor(2.1f);
        press();
        t.frames(2);
        EXPECT_FALSE(box->goDisplay);
        EXPECT_TRUE(Utils::callersPlayer.empty());
        // The locks are already free here: the player does not wait for the speakers to settle.
        // The 0.6 s below covers the half second of "talk_to_idle".
        EXPECT_EQ(playing(first), "talk_to_idle");
        t.runFor(0.6f);
        EXPECT_EQ(playing(first), "idle");
        EXPECT_EQ(playing(second), "idle");
        // A time scale of 0 holds the idle still. Left at 0 in the next round, "idle_to_talk"
        // would never finish and no bubble would come.
        EXPECT_FLOAT_EQ(first->getComponent<eng::SkeletonAnimation>()->timeScale, 0);
        // One handler on the first speaker, however many sequences ran.
        EXPECT_EQ(first->getComponent<eng::SkeletonAnimation>()->state().complete.count(), 1u);
    }
}

TEST_F(SequenceTest, AnAnimatedSequenceWithoutSpeakersNeverStarts) {
    auto* box = boxOn<MultiMessageBoxHaborimComponent>("portraits");
    box->idMess = {"k1"};
    box->Display();
    // A full second is twice the length of "idle_to_talk", so a late start would show up. The
    // locks must stay free too, since no bubble would ever come to release them.
    t.runFor(1);
    EXPECT_EQ(bubbles(), 0);
    EXPECT_FALSE(box->goDisplay);
    EXPECT_TRUE(Utils::callersPlayer.empty());
}

}  // namespace
