// The cabinet's three-speaker scenes: who speaks each row, the first
// meeting's start (a fresh solve, or the saved id without an enigma object),
// the bodies changed by the animation events, the second meeting's wait,
// the sigil scene held by an open mini-game, and three scenes on one object
// recorded apart and never running at once.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/skeletal/SkeletonAnimation.h"
#include "game/core/GameDataManager.h"
#include "game/cutscenes/CutSceneHaborim.h"
#include "tests/game/cutscenes/DemonSceneSupport.h"

namespace {

using namespace demontest;
using Velmor::cutSceneHaborim1Controller;
using Velmor::CutsceneHaborim2Controller;
using Velmor::CutsceneHaborymSigilComponent;

// Puts one object in a DemonRoom to hold the recording box, the Animator and the scenes, with
// three bodies beside it. The scenes share that object, so they also share the key of their locks
// and are told apart only by cutsceneName. The tests add scenes with add(), solve or save an
// enigma to start them, and let play() run each until isTrigger; what was said ends up in heard.
struct Cabinet : DemonRoom {
    void SetUp() override {
        DemonRoom::SetUp();
        holder = t.world.createObject("haborym");
        box = holder->addComponent<RecordingBox>();
        box->heard = &heard;
        animator = holder->addComponent<eng::Animator>();
        // Each body has its own place and its own tag, so a line's position and tag both tell who
        // spoke it. The last field says which fixture member receives the component.
        struct Body {
            const char* name;
            eng::Vec3 at;
            eng::SkeletonAnimation** out;
        } bodies[] = {{"cat", {1, 0, 0}, &cat}, {"snake", {3, 0, 0}, &snake}, {"woman", {5, 1, 0}, &woman}};
        for (const Body& b : bodies) {
            eng::GameObject* o = t.world.createObject(b.name);
            o->setTag(std::string("Haborym") + b.name);
            o->transform()->setPosition(b.at);
            *b.out = o->addComponent<eng::SkeletonAnimation>();
        }
    }
    template <class T>
    T* add(const std::string& name, const std::vector<CutSceneObject>& rows, const std::string& prereq,
           bool enabled = true) {
        // No frame runs inside this helper, so all the fields below are filled before the scene's
        // first frame. A scene added with enabled false waits for something else to switch it on.
        T* s = holder->addComponent<T>();
        s->setEnabled(enabled);
        s->cat = cat;
        s->snake = snake;
        s->woman = woman;
        // Without rows the scene has no controller. That will do for tests in which it never has
        // to play.
        if (!rows.empty()) s->animCutScene = controllerFor(rows);
        s->animatorObject = holder;
        s->initPosition = {-2, -1.5f, -4};
        s->initPositionCam = {0.5f, 0, -10};
        s->enigmaPrereq = prereq;
        s->cutsceneName = name;
        return s;
    }
    EnigmaComponent* enigmaObject(const std::string& name) {
        eng::GameObject* e = t.world.createObject(name);
        e->setTag("Enigma");
        return e->addComponent<EnigmaComponent>();
    }
    const Spoken* said(const std::string& key) const {
        for (const Spoken& s : heard)
            if (s.key == key) return &s;
        return nullptr;
    }
    // Looks for the whole name in the running game's list. The scenes' own check is looser: a
    // saved name that merely contains theirs is enough.
    bool playedAs(const std::string& name) const {
        const auto& p = gs->GameDataManager()->CutScenes();
        return std::find(p.begin(), p.end(), name) != p.end();
    }
    eng::GameObject* holder = nullptr;
    RecordingBox* box = nullptr;
    eng::Animator* animator = nullptr;
    eng::SkeletonAnimation *cat = nullptr, *snake = nullptr, *woman = nullptr;
};

// Exposes the speaker rule.
struct RuleProbe : cutSceneHaborim1Controller {
    using cutSceneHaborim1Controller::speakerOf;
};

// Of the 51 rows of the first meeting, one alone holds three of the 23 lines, so at least 30 rows
// say nothing and only move the animation along. A row without a trigger has a null trigger name,
// as "Snake1Start" does.
TEST(HaborymTables, EachSceneHasItsTurns) {
    const auto first = cutSceneHaborim1Controller::FirstMeetingTable();
    const auto second = CutsceneHaborim2Controller::SecondMeetingTable();
    const auto sigil = CutsceneHaborymSigilComponent::SigilTable();
    ASSERT_EQ(first.size(), 51u);
    ASSERT_EQ(second.size(), 18u);
    ASSERT_EQ(sigil.size(), 6u);
    EXPECT_EQ(first[1].NomEtat(), "Snake1Start");
    EXPECT_FALSE(first[1].TriggerName());
    EXPECT_EQ(first[2].NomEtat(), "Snake1Speak");
    EXPECT_EQ(*first[2].TriggerName(), "okSnake1");
    EXPECT_EQ(*first[2].Messages(), std::vector<std::string>{"01_38_cabinet-of-curiosities_Haborym1.1-snake"});
    EXPECT_EQ(first[39].NomEtat(), "All2Speak");
    EXPECT_EQ(first[48].NomEtat(), "Snake5Speak");
    EXPECT_EQ(*first[48].Messages(), std::vector<std::string>{"01_38_cabinet-of-curiosities_Haborym12.2-snake"});
    EXPECT_EQ(first[50].NomEtat(), "Text5");
    EXPECT_EQ(*first[50].TriggerName(), "END");
    EXPECT_EQ(first[50].Messages()->size(), 3u);
    EXPECT_EQ(linesOf(first).size(), 23u);
    EXPECT_EQ(*second[10].Messages(),
              std::vector<std::string>{"01_38_cabinet-of-curiosities_cutscene_if(switchused)_Haborym2"});
    EXPECT_EQ(*second[17].TriggerName(), "END");
    EXPECT_EQ(*sigil[1].TriggerName(), "okText1");
    EXPECT_EQ(*sigil[3].Messages(),
              std::vector<std::string>{"01_38_cabinet-of-curiosities_minigameOk_Haborym2-all_cutscene"});
}

// The bodies are tried in a fixed order and not by their place in the name: "SnakeCatSpeak" gives
// the cat although Snake comes first. "All" is spoken by the woman, and a state that names no body
// gives null, which makes the line the player's.
TEST_F(Cabinet, TheSpeakerIsTheFirstBodyTheStateNames) {
    auto* probe = holder->addComponent<RuleProbe>();
    probe->cat = cat;
    probe->snake = snake;
    probe->woman = woman;
    struct Case {
        const char* state;
        eng::SkeletonAnimation* body;
    } cases[] = {{"Cat1Speak", cat},     {"Snake2Speak", snake}, {"Woman3Speak", woman}, {"All2Speak", woman},
                 {"SnakeCatSpeak", cat}, {"Text1", nullptr},     {"Awake", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(probe->speakerOf(c.state), c.body);
    }
}

// Follows the first meeting from its enigma to its end, then the second, which waits disabled on
// the same object. The first one's end has to record its name, save an enigma id, release the
// locks and enable the second.
TEST_F(Cabinet, TheFirstMeetingSpeaksThroughTheBodiesAndHandsOverToTheSecond) {
    EnigmaComponent* e = enigmaObject("01_38_E01");
    auto* first = add<cutSceneHaborim1Controller>("cabinet_haborym1", cutSceneHaborim1Controller::FirstMeetingTable(),
                                                  "01_38_E01");
    auto* second = add<CutsceneHaborim2Controller>(
        "cabinet_haborym2", CutsceneHaborim2Controller::SecondMeetingTable(), "01_38_E02", false);
    t.frames(3);
    EXPECT_FALSE(first->go);
    e->activTrigg();
    // Made after the solve but before the next frame, so the scene never gets a frame in which it
    // could start. The solve is not lost meanwhile: once the bar is gone, the scene starts.
    eng::GameObject* bar = t.world.createObject("bar");
    bar->setTag("ActionBar");
    t.frames(3);
    EXPECT_FALSE(first->go) << "the action bar holds the start";
    eng::destroy(bar);
    t.frames(2);
    ASSERT_TRUE(first->go);
    EXPECT_TRUE(bandsIn());
    play(box, [&] { return first->isTrigger; });
    ASSERT_TRUE(first->isTrigger);
    std::vector<std::string> keys;
    for (const Spoken& s : heard) keys.push_back(s.key);
    // Every line is heard once and in the table's order, so a skipped or repeated row would show
    // here.
    EXPECT_EQ(keys, linesOf(cutSceneHaborim1Controller::FirstMeetingTable()));

    const std::string p = "01_38_cabinet-of-curiosities_";
    // The lines marked "all" come from the woman's place. A null body stands for the player, whose
    // line only has to be near the scene's initPosition.
    struct Case {
        std::string key;
        eng::SkeletonAnimation* body;
    } cases[] = {{p + "Haborym1.1-snake", snake}, {p + "Haborym1.2-cat", cat}, {p + "Haborym1.3-woman", woman},
                 {p + "Haborym8.2-all", woman},   {p + "Haborym12.1-all", woman}, {p + "Haborym3", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const Spoken* s = said(c.key);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->at);
        EXPECT_EQ(s->emotion, 0);
        if (c.body) {
            EXPECT_EQ(s->tag, c.body->gameObject()->tag());
            EXPECT_LT(dist(*s->at, c.body->gameObject()->transform()->position()), 1e-4f);
        } else {
            EXPECT_EQ(s->tag, "Player");
            EXPECT_LT(dist(*s->at, first->initPosition), 0.15f);
        }
    }
    t.frames(1);
    EXPECT_TRUE(playedAs("cabinet_haborym1")) << "recorded under its own name, not the object's";
    EXPECT_FALSE(playedAs("haborym"));
    const auto& solved = gs->GameDataManager()->Enigmas();
    // The test never adds this id itself; it comes from the end of the meeting, and the capitals
    // are part of it.
    EXPECT_NE(std::find(solved.begin(), solved.end(), "01_38_CABINET-OF-CURIOSITIES-J-"), solved.end());
    EXPECT_FALSE(CutSceneComponent::InCutscene());
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_TRUE(Utils::callersScroll.empty());
    EXPECT_TRUE(Utils::callersObject.empty());
    EXPECT_TRUE(Utils::callersPortal.empty());
    EXPECT_TRUE(second->enabled()) << "the second meeting is active once the first is played";

    // The second meeting's id is saved with no enigma object: it starts,
    // but only two seconds after it was enabled.
    gs->GameDataManager()->UpdateEnigma("01_38_E02");
    t.frames(90);  // 1.8 s
    EXPECT_FALSE(second->go);
    // At 0.02 s a frame, 105 frames make 2.1 s, just past the two seconds. The first check, at 1.8
    // s, leaves some room for the frame in which the scene was enabled.
    t.frames(15);
    EXPECT_TRUE(second->go);
}

// When the enigma's object exists, only a fresh solve starts the scene, even if the id is saved as
// well; otherwise each return to the room would start it again. When there is no such object, the
// saved id is enough.
TEST_F(Cabinet, ARestoredSolveDoesNotStartTheMeetingAnAbsentEnigmaWithItsIdSavedDoes) {
    EnigmaComponent* e = enigmaObject("01_38_E01");
    e->trigger = true;  // restored from the save: firstActivation stays clear
    gs->GameDataManager()->UpdateEnigma("01_38_E01");
    auto* restored = add<cutSceneHaborim1Controller>("cabinet_a", cutSceneHaborim1Controller::FirstMeetingTable(),
                                                     "01_38_E01");
    gs->GameDataManager()->UpdateEnigma("01_38_E09");
    // A separate object with its own Animator. It gets no table, because only the start is looked
    // at.
    eng::GameObject* other = t.world.createObject("other");
    auto* absent = other->addComponent<cutSceneHaborim1Controller>();
    absent->enigmaPrereq = "01_38_E09";
    absent->cutsceneName = "cabinet_b";
    absent->animatorObject = other;
    other->addComponent<eng::Animator>();
    t.frames(3);
    EXPECT_FALSE(restored->go);
    EXPECT_TRUE(absent->go);
}

TEST_F(Cabinet, TheLoopTurnsOnOnlyForOneAndTheTimeScaleFollows) {
    auto* s = add<cutSceneHaborim1Controller>("cabinet_a", {}, "none");
    struct Case {
        // The handlers take an int, and only 1 turns the loop on. Treating the number as a bool
        // would turn it on for 2 as well.
        void (cutSceneHaborim1Controller::*loop)(int);
        void (cutSceneHaborim1Controller::*scale)(float);
        eng::SkeletonAnimation* body;
    } cases[] = {{&cutSceneHaborim1Controller::changeLoopCat, &cutSceneHaborim1Controller::changeTimeScaleCat, cat},
                 {&cutSceneHaborim1Controller::changeLoopSnake, &cutSceneHaborim1Controller::changeTimeScaleSnake,
                  snake},
                 {&cutSceneHaborim1Controller::changeLoopWoman, &cutSceneHaborim1Controller::changeTimeScaleWoman,
                  woman}};
    // The loop is switched on again before each value that must switch it off, so that a handler
    // which did nothing would be noticed.
    for (const Case& c : cases) {
        (s->*c.loop)(1);
        EXPECT_TRUE(c.body->loop);
        (s->*c.loop)(2);
        EXPECT_FALSE(c.body->loop) << "2 is not 1";
        (s->*c.loop)(1);
        (s->*c.loop)(0);
        EXPECT_FALSE(c.body->loop);
        (s->*c.scale)(0.5f);
        EXPECT_FLOAT_EQ(c.body->timeScale, 0.5f);
    }
    // The animator's events reach them by name.
    EXPECT_TRUE(s->call("changeLoopSnake", eng::Value(1)));
    EXPECT_TRUE(snake->loop);
    EXPECT_TRUE(s->call("changeLoopSnake", eng::Value(2)));
    EXPECT_FALSE(snake->loop);
}

// The sigil's enigma is solved first, but two things hold the scene back in turn: the open
// mini-game, then the meeting that has started in the meantime. The solve has to survive both
// waits.
TEST_F(Cabinet, TheSigilSceneWaitsForTheMiniGameToCloseAndNeverRunsBesideAnother) {
    EnigmaComponent* meet = enigmaObject("01_38_E01");
    EnigmaComponent* sigilEnigma = enigmaObject("01_38_E05");
    auto* first = add<cutSceneHaborim1Controller>("cabinet_haborym1", cutSceneHaborim1Controller::FirstMeetingTable(),
                                                  "01_38_E01");
    auto* sigil = add<CutsceneHaborymSigilComponent>("cabinet_sigil", CutsceneHaborymSigilComponent::SigilTable(),
                                                     "01_38_E05");
    // The tag alone stands for an open mini-game, and destroying the object closes it.
    eng::GameObject* game = t.world.createObject("game");
    game->setTag("MiniGame");
    sigilEnigma->activTrigg();
    t.frames(3);
    EXPECT_FALSE(sigil->go) << "the mini-game is still open";
    meet->activTrigg();
    t.frames(2);
    ASSERT_TRUE(first->go);
    eng::destroy(game);
    t.frames(3);
    EXPECT_FALSE(sigil->go) << "the meeting runs under the same key";
    play(box, [&] { return first->isTrigger; });
    ASSERT_TRUE(first->isTrigger);
    // The frames let the meeting finish its clean-up before the sigil scene takes its locks. Taken
    // earlier under the same key, they would go when the meeting releases its own.
    t.frames(2);
    EXPECT_TRUE(sigil->go) << "its turn once the meeting has ended";
    EXPECT_TRUE(bandsIn());
    EXPECT_FALSE(Utils::callersScroll.empty()) << "its own locks, not released by the meeting's end";
    play(box, [&] { return sigil->isTrigger; });
    ASSERT_TRUE(sigil->isTrigger);
    t.frames(1);
    EXPECT_TRUE(playedAs("cabinet_haborym1"));
    EXPECT_TRUE(playedAs("cabinet_sigil"));
    EXPECT_TRUE(Utils::callersScroll.empty());
}

// Because a saved name counts when it contains the scene's own, no scene's name may be part of
// another's: "cabinet_haborym" would pass for played as soon as "cabinet_haborym1" was saved.
TEST_F(Cabinet, APlayedSceneIsKnownByASavedNameThatHoldsItsOwnAndEnablesTheSecond) {
    gs->GameDataManager()->UpdateCutScene("x_cabinet_sigil_y");
    auto* sigil = add<CutsceneHaborymSigilComponent>("cabinet_sigil", {}, "none");
    auto* first = add<cutSceneHaborim1Controller>("cabinet_haborym1", {}, "none");
    auto* second = add<CutsceneHaborim2Controller>("cabinet_haborym2", {}, "none", false);
    t.frames(1);
    EXPECT_TRUE(sigil->isTrigger);
    EXPECT_FALSE(first->isTrigger);
    // The first meeting has not been played here, so the second can be enabled without the first
    // one's end.
    EXPECT_TRUE(second->enabled());
}

}  // namespace
