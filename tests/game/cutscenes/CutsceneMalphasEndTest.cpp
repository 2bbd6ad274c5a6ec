// The final scene: the ending chosen once from the saved game (good first),
// its table, controller and achievement; the end that keeps the bands and
// the object locks; the music's three-second fade before the credits (and
// no fade at all with the music set to silence); the credits asked for once
// with the save written, also when the scene is not to be saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioSource.h"
#include "engine/path/PathSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/core/VelmorComponent.h"
#include "game/player/PosessibleComponent.h"
#include "engine/render/ScreenOverlay.h"
#include "game/core/FaderComponent.h"
#include "engine/assets/Assets.h"
#include "game/core/GameDataManager.h"
#include "game/core/Localization.h"
#include "game/core/MusicSingleton.h"
#include "game/core/SaveDataHandler.h"
#include "game/cutscenes/CutsceneMalphasEnd.h"
#include "tests/game/cutscenes/DemonSceneSupport.h"
#include "tests/support/LocalServices.h"

namespace {

using namespace demontest;
using Velmor::CutsceneMalphasEnd;
using Velmor::MusicSingleton;

// The scene starts with the good ending's controller and achievement in its main fields and the
// bad ending's in separate ones. A test can therefore tell which ending was chosen by comparing
// animCutScene with the saved pointers good and bad.
struct FinalScene : DemonRoom {
    void SetUp() override {
        DemonRoom::SetUp();
        // The way to the credits fades out first, so the room stays a while.
        eng::GameObject* fader = t.world.createObject("Fader");
        fader->setTag("Fader");
        fader->addComponent<eng::ScreenOverlay>();
        fader->addComponent<FaderComponent>();
        carrier = animatorObject(Velmor::CutSceneMalphas::kSceneAnimator);
        end = scene<CutsceneMalphasEnd>("crypt_end", CutsceneMalphasEnd::GoodTable(), carrier);
        // Kept now because choosing the bad ending puts the other controller in animCutScene.
        good = end->animCutScene;
        bad = controllerFor(CutsceneMalphasEnd::BadTable());
        end->animCutSceneBad = bad;
        end->enigmaPrereq = "good_E";
        end->enigmaPrereqBad = "bad_E";
        end->unlockAchievement = true;
        end->achievementUnlocked = Achievement::Epilogue;
        end->badEndingAchievement = Achievement::Banish;
    }
    // This only records the enigma in the game data. The scene reacts when frames run, so the
    // tests advance time before they look at it.
    void solve(const std::string& id) { gs->GameDataManager()->UpdateEnigma(id); }
    // Reads the file on disk rather than the game's memory, so a test proves that the save was
    // really written. Binary mode keeps the bytes unchanged for the parser.
    Velmor::SaveGameData readSave() const {
        std::ifstream in(dir + "/" + GameDataManager::kSaveFileName, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return Velmor::readSaveGameData(bytes);
    }
    // Both the list and each of its entries can be null, so each is tested before it is
    // dereferenced. A save without a list counts as not holding the scene.
    static bool lists(const Velmor::SaveGameData& s, const std::string& name) {
        return s.cutscenes && std::any_of(s.cutscenes->begin(), s.cutscenes->end(),
                                          [&](const Velmor::Text& e) { return e && *e == name; });
    }
    // Plays the scene through to the start of the fade.
    void playThrough() {
        // play also returns when its frame limit runs out, hence the assertion after it. That
        // assertion leaves only this helper, and the calling test goes on.
        play(boxes[0], [&] { return end->isTrigger; });
        ASSERT_TRUE(end->isTrigger);
    }

    eng::test::LocalServices services{t.world};
    eng::GameObject* carrier = nullptr;
    CutsceneMalphasEnd* end = nullptr;
    std::shared_ptr<eng::AnimatorController> good, bad;
};

// linesOf flattens the messages, so its count need not match the rows: row 13 of the good table
// alone gives four lines, and 21 rows give 23 lines in all.
TEST(FinalSceneTables, BothEndingsHaveTheirRows) {
    const auto badRows = CutsceneMalphasEnd::BadTable();
    const auto goodRows = CutsceneMalphasEnd::GoodTable();
    ASSERT_EQ(badRows.size(), 24u);
    ASSERT_EQ(goodRows.size(), 21u);
    EXPECT_EQ(linesOf(badRows).size(), 24u);
    EXPECT_EQ(linesOf(goodRows).size(), 23u);
    EXPECT_EQ(badRows[15].NomEtat(), "MalphasLaugh8");
    EXPECT_EQ(*badRows[15].Messages(), std::vector<std::string>{"06_03_crypt_cutscene_if(badending)_Malphas18"});
    // Without a trigger name, row 22 passes to row 23 when its clip ends. Row 23 is marked END and
    // so gets no transition from controllerFor.
    EXPECT_FALSE(badRows[22].TriggerName());
    EXPECT_EQ(*badRows[23].TriggerName(), "END");
    EXPECT_EQ(goodRows[15].NomEtat(), "outro");
    EXPECT_EQ(goodRows[13].Messages()->size(), 4u);
    EXPECT_EQ(goodRows[20].NomEtat(), "end");
}

// All the cases share one world, so the end of the loop has to undo everything that a started
// scene leaves behind.
TEST_F(FinalScene, TheEndingIsChosenOnceGoodFirst) {
    // Until an ending is chosen the scene has no states, so rows is 0 in the cases that must not
    // start. The fourth case solves the bad enigma first and still expects the good ending. The
    // last one uses an id that merely begins with good_E, which must not match.
    struct Case {
        std::vector<std::string> solved;
        bool starts;
        size_t rows;
        bool badController;
        Achievement achievement;
    } cases[] = {
        {{}, false, 0, false, Achievement::Epilogue},
        {{"good_E"}, true, 21, false, Achievement::Epilogue},
        {{"bad_E"}, true, 24, true, Achievement::Banish},
        {{"bad_E", "good_E"}, true, 21, false, Achievement::Epilogue},
        {{"good_E_not"}, false, 0, false, Achievement::Epilogue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.solved.empty() ? "none" : c.solved.back());
        // Every id of the case is solved before a frame runs, so the scene meets them together and
        // the order of solving cannot decide.
        for (const std::string& id : c.solved) solve(id);
        t.frames(3);
        EXPECT_EQ(end->go, c.starts);
        EXPECT_EQ(end->states.size(), c.rows);
        EXPECT_EQ(end->achievementUnlocked, c.achievement);
        if (c.starts) {
            EXPECT_EQ(end->animCutScene, c.badController ? bad : good);
            // Starting the scene hangs the ghost under the carrier, which is why the ghost is
            // detached again before the next case.
            EXPECT_EQ(ghost->transform()->parent(), carrier->transform());
            EXPECT_TRUE(CutSceneComponent::InCutscene());
            // Solving the other one now changes nothing.
            solve(c.badController ? "good_E" : "bad_E");
            t.frames(2);
            EXPECT_EQ(end->states.size(), c.rows);
        }
        // A fresh scene for the next case.
        for (const char* id : {"good_E", "bad_E", "good_E_not"}) gs->GameDataManager()->DeleteEnigma(id);
        eng::destroy(end->gameObject());
        ghost->transform()->setParent(nullptr, true);
        // The locks and the cutscene flag are static and outlive the scene object. Left alone,
        // they would carry over into the next case. The frame that follows lets the destruction go
        // through before another crypt_end is created.
        Utils::resetCaller();
        CutSceneComponent::Reset();
        t.frames(1);
        end = scene<CutsceneMalphasEnd>("crypt_end", CutsceneMalphasEnd::GoodTable(), carrier);
        // scene() builds a new controller each time, so the pointer to compare with must be
        // renewed. The bad controller belongs to the fixture and is used again.
        good = end->animCutScene;
        end->animCutSceneBad = bad;
        end->enigmaPrereq = "good_E";
        end->enigmaPrereqBad = "bad_E";
        end->achievementUnlocked = Achievement::Epilogue;
        end->badEndingAchievement = Achievement::Banish;
        // scene() appends its box, so the first entry belongs to the scene just destroyed.
        // Dropping it removes a stale pointer and makes boxes[0] the current box.
        boxes.erase(boxes.begin());
    }
}

TEST_F(FinalScene, TheBadEndingPlaysItsLinesThenTheCreditsFollowWithTheSaveWritten) {
    solve("bad_E");
    t.frames(1);
    ASSERT_TRUE(end->go);
    // With 1000 frames of reading time the first bubble stays open, and play stops as soon as one
    // line is recorded. The checks below thus see the scene at its very first line, and
    // playThrough then closes that bubble.
    play(boxes[0], [&] { return !boxes[0]->spoken.empty(); }, 2000, 1000);
    EXPECT_TRUE(end->isInitPosition) << "nothing is said before the ghost is in place";
    EXPECT_EQ(boxes[0]->spoken[0].key, "06_03_crypt_cutscene_if(badending)_Malphas1");
    EXPECT_EQ(boxes[0]->spoken[0].tag, "Malphas");
    playThrough();
    std::vector<std::string> keys;
    for (const Spoken& s : boxes[0]->spoken) keys.push_back(s.key);
    // Comparing the whole list shows that each line is spoken in table order, with none skipped or
    // repeated.
    EXPECT_EQ(keys, linesOf(CutsceneMalphasEnd::BadTable()));
    auto laugh = std::find_if(boxes[0]->spoken.begin(), boxes[0]->spoken.end(),
                              [](const Spoken& s) { return s.key == "06_03_crypt_cutscene_if(badending)_Malphas18"; });
    // Fatal on purpose, since the next line dereferences the iterator.
    ASSERT_NE(laugh, boxes[0]->spoken.end());
    EXPECT_EQ(laugh->emotion, 1);

    // The dialogue is over: control back, the flag down, the rest kept for the credits.
    EXPECT_FALSE(CutSceneComponent::InCutscene());
    // Each list names those who hold a lock, so an empty list means that the player or the
    // scrolling is free again.
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_TRUE(Utils::callersScroll.empty());
    EXPECT_FALSE(Utils::callersObject.empty());
    EXPECT_FALSE(Utils::callersPortal.empty());
    EXPECT_TRUE(bandsIn());
    EXPECT_EQ(ghost->transform()->parent(), nullptr);
    EXPECT_FALSE(possessor->unpossessDisabled);

    // No music player: straight to the credits.
    t.frames(2);
    EXPECT_EQ(services.prefs.getString("Banish"), "PLACEHOLDER_ACH_01") << "the bad ending's achievement";
    // The bad ending's achievement must replace the default one, not come in addition to it.
    EXPECT_FALSE(services.prefs.hasKey("Epilogue"));
    EXPECT_TRUE(gs->goingToCredit);
    EXPECT_EQ(gs->NextLevelName(), "Credit");
    EXPECT_TRUE(lists(readSave(), "crypt_end")) << "the save on the way to the credits holds the scene";
    // The credits are already asked for at this point, but the room has not been left, so the
    // scene and its carrier must still exist.
    EXPECT_NE(t.find("crypt_end"), nullptr);
    EXPECT_NE(t.find(Velmor::CutSceneMalphas::kSceneAnimator), nullptr);
}

// With dontSave the scene's name must stay out of both the game data and the file, while the
// credits and the achievement come as usual.
TEST_F(FinalScene, NotSavedTheSceneStillLeadsToTheCredits) {
    end->dontSave = true;
    solve("good_E");
    playThrough();
    t.frames(2);
    EXPECT_TRUE(gs->goingToCredit);
    EXPECT_TRUE(gs->GameDataManager()->CutScenes().empty());
    EXPECT_FALSE(lists(readSave(), "crypt_end"));
    EXPECT_EQ(services.prefs.getString("Epilogue"), "PLACEHOLDER_ACH_13");
}

// Adds a music player to the room. These tests start GoToCredit directly instead of playing the
// dialogue, so only the fade is timed.
struct FinalSceneMusic : FinalScene {
    void SetUp() override {
        FinalScene::SetUp();
        // These flags are static, so a fade left over from another test would otherwise still
        // count here.
        MusicSingleton::fadeIn = MusicSingleton::fadeOut = false;
        eng::GameObject* sm = t.world.createObject("SoundManager");
        source = sm->addComponent<eng::AudioSource>();
        music = sm->addComponent<MusicSingleton>();
        music->noMusic = true;
        // The room's fade-in is over before the scene's end.
        t.runFor(2);
        ASSERT_EQ(MusicSingleton::Instance(), music);
    }
    // Frames from the start of the fade until the credits are asked for.
    int fadeFrames(int maxFrames = 400) {
        // Counting starts at 1, so credits asked for in the first frame give 1. If they never come
        // the result is -1, which fails the callers' lower bounds. The default limit of 400 frames
        // is 8 s at 0.02 s a frame.
        end->startRoutine(end->GoToCredit(), "GoToCredit");
        for (int i = 1; i <= maxFrames; ++i) {
            t.frames(1);
            if (gs->goingToCredit) return i;
        }
        return -1;
    }
    eng::AudioSource* source = nullptr;
    MusicSingleton* music = nullptr;
};

TEST_F(FinalSceneMusic, TheMusicFadesOverThreeSecondsThenStopsAtItsVolume) {
    const float m = MusicSingleton::MusicVolume();
    ASSERT_GT(m, 0);
    // The source starts at the full music volume, so the fade covers its whole range.
    source->volume = m;
    source->play();
    const int frames = fadeFrames();
    // 3 / 0.02 gives 150 frames. The bounds leave a little room for the routine's first and last
    // steps.
    EXPECT_GE(frames, 148);  // 3 s at 0.02 s a frame
    EXPECT_LE(frames, 153);
    EXPECT_FALSE(source->isPlaying());
    // The volume is back at its setting once the source has stopped, not left at the zero that the
    // fade reached.
    EXPECT_FLOAT_EQ(source->volume, m);
    EXPECT_EQ(gs->NextLevelName(), "Credit");
}

TEST_F(FinalSceneMusic, MusicSetToSilenceGoesStraightToTheCredits) {
    SaveDataHandler::Instance()->gs.music(0);
    // The new setting reaches MusicVolume through this call, and the assertion below makes sure it
    // did before the fade is timed.
    music->ApplyVolumeSettings();
    ASSERT_EQ(MusicSingleton::MusicVolume(), 0);
    source->volume = 0.3f;  // whatever the source holds, the fade's unit is zero
    source->play();
    const int frames = fadeFrames();
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 2);
    EXPECT_FALSE(source->isPlaying());
    // The source ends at the setting, 0, and not at the 0.3 it held before the fade. The previous
    // test cannot tell these apart, because there both are the same value.
    EXPECT_EQ(source->volume, 0);
}

TEST_F(FinalSceneMusic, TheCreditsAreAskedForOnce) {
    source->volume = 0;
    EXPECT_GE(fadeFrames(), 1);
    // A marker: if the second GoToCredit did its work again, it would overwrite this name with
    // Credit.
    gs->setNextLevelName("somewhere");
    end->startRoutine(end->GoToCredit(), "GoToCredit");
    t.frames(3);
    EXPECT_EQ(gs->NextLevelName(), "somewhere") << "a second call does nothing";
}

}  // namespace

namespace {

// The demo's staircase plays the meeting and both endings: every line is
// there in both languages, with the speaker letter that picks the bubble of
// the one the rule makes speak it.
TEST(StaircaseTexts, EveryLineExistsInBothLanguagesWithItsSpeakersLetter) {
    std::string err;
    ASSERT_TRUE(eng::Assets::instance().openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", err)) << err;
    for (const char* language : {"English", "French"}) {
        SCOPED_TRACE(language);
        // Localization is shared by the whole process, so each language starts from a reset state.
        Localization::reset();
        Localization::setLanguage(language);
        for (const auto& rows : {Velmor::CutSceneMalphas::StaircaseTable(), CutsceneMalphasEnd::GoodTable(),
                                 CutsceneMalphasEnd::BadTable(), Velmor::CutsceneMalphasDinerIntro::PreIntroTable()})
            for (const CutSceneObject& r : rows) {
                // A row may carry no messages, and then there is nothing to look up.
                if (!r.Messages()) continue;
                // The expected letter comes from the state's name: MalphasLaugh8 contains Malphas
                // and gives M, while a name without it, such as outro, gives A.
                const char speaker = r.NomEtat().find("Malphas") != std::string::npos ? 'M' : 'A';
                for (const std::string& key : *r.Messages()) {
                    const auto entry = Localization::GetTextFromKey(key);
                    // A text equal to its own key is taken as a missing line.
                    EXPECT_NE(entry.Second, key) << "no line for " << key;
                    EXPECT_EQ(entry.First, speaker) << key;
                }
            }
    }
    // Both singletons outlive this test, so the language and the pack are released for the tests
    // that follow.
    Localization::reset();
    eng::Assets::instance().close();
}

}  // namespace

namespace {

// The demo's staircase, entered with its meeting over: the meeting's enigma
// lets the endings' own enigmas be solved, and the final scene takes the
// good ending only when the ghost came in carrying the lantern.
struct StaircaseEnding : leveltest::LevelWorld {
    void SetUp() override {
        LevelWorld::SetUp();
        // The pack is switched before any scene is loaded, so the rooms come from the demo's
        // content.
        eng::Assets::instance().close();
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", err)) << err;
    }
    // The meeting is marked as seen before the room loads, so the room is entered with it already
    // over. The result is null when the room has no ending scene, which the caller has to check.
    CutsceneMalphasEnd* enter(bool withLantern) {
        GameSingleton* gs = startGame(true);
        gs->GameDataManager()->UpdateCutScene("01_05_cage-escalier_IntroMalphas");
        gs->setNextLevelName("01_05_cage-escalier");
        EXPECT_TRUE(loadScene("SceneLoader"));
        t.runFor(0.55f);
        EXPECT_TRUE(runUntilScene("01_05_cage-escalier"));
        t.frames(2);
        if (withLantern) {
            eng::GameObject* ghost = t.world.findWithTag("Player");
            eng::GameObject* lamp = t.world.createObject("lantern");
            lamp->addComponent<eng::Rigidbody2D>();
            lamp->addComponent<eng::CircleCollider2D>()->setTrigger(true);
            lamp->addComponent<VelmorComponent>()->objectId = "lantern";
            // The lantern is made by hand in the room and possessed at once, which stands for a
            // ghost arriving with it. PosessibleComponent is added last, when the body, the
            // collider and the object id are already in place.
            EXPECT_TRUE(ghost->getComponent<PossessorComponent>()->Possess(lamp->addComponent<PosessibleComponent>()));
        }
        // Gives the room time to react to what the ghost holds before the caller solves the
        // meeting's enigma.
        t.runFor(1);
        eng::GameObject* go = t.find("01_05_cage-escalier_EndMalphas");
        return go ? go->getComponent<CutsceneMalphasEnd>() : nullptr;
    }
    eng::PathSystem paths{t.world};
    eng::AnimationSystem animation{t.world};
};

TEST_F(StaircaseEnding, TheLanternBroughtChoosesTheGoodEnding) {
    for (bool lantern : {false, true}) {
        SCOPED_TRACE(lantern ? "with the lantern" : "empty-handed");
        CutsceneMalphasEnd* end = enter(lantern);
        ASSERT_NE(end, nullptr);
        EXPECT_FALSE(end->go) << "nothing starts before the meeting's enigma";
        GameSingleton::Instance()->GameDataManager()->UpdateEnigma("01_05_cage-escalier_E04");
        t.frames(3);
        ASSERT_TRUE(end->go);
        // The number of states tells which table was taken: 21 rows for the good ending, 24 for
        // the bad one.
        EXPECT_EQ(end->states.size(), lantern ? 21u : 24u);
        // Choosing the bad ending makes both fields point to the same controller. With the good
        // one they stay different.
        EXPECT_EQ(end->animCutScene == end->animCutSceneBad, !lantern);
        // The next pass starts a new game in the same world, so the old singleton, every object
        // and the static locks have to go first.
        eng::destroy(GameSingleton::Instance()->gameObject());
        t.world.destroyAllObjects();
        Utils::resetCaller();
        CutSceneComponent::Reset();
        t.frames(1);
    }
}

}  // namespace
