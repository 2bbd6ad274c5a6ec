// The message box: which text the look picks, the bubble's skin, size and
// place, its voice and fade, the player's lock, and closing with its
// consequences.
#include <gtest/gtest.h>

#include "engine/platform/Preferences.h"
#include "engine/ui/Scrollbar.h"
#include "game/core/GameManager.h"
#include "game/interface/DisplayTutoBox.h"
#include "game/interface/MessageBoxSpeaker.h"
#include "game/interface/Options.h"
#include "tests/game/interface/BoxTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using boxtest::CountedAction;

// Gives the tests that need a world the shared setup of BoxWorld. The size and clamping tests
// further down are plain TESTs, since they call static functions on numbers alone.
struct MessageBoxTest : boxtest::BoxWorld {};

// --- the look's text choice

struct LookCase {
    const char* what;
    // Runs on a fresh box whose idMessage is already "look_default", just before Display, so a row
    // sets only what should change that choice.
    std::function<void(MessageBoxComponent&)> arrange;
    // An empty string also means that the object's action is expected to run once.
    std::string shown;  // the key the bubble shows ("" for no bubble)
};

// Every row builds its own box, looks at it once and compares the text shown. The rows share
// enigma names and one saved game, so the end of the loop has to undo what a row solved or
// carried.
TEST_F(MessageBoxTest, TheLookPicksItsTextInItsOrder) {
    const std::vector<LookCase> cases = {
        {"the default text", [](MessageBoxComponent&) {}, "look_default"},
        {"text before possession, its enigma empty: always",
         [this](MessageBoxComponent& b) {
             // enigmaBlockPossession stays empty here, so nothing can end this text: it wins even
             // though E1 is solved and "look_after" would otherwise be picked.
             b.textBeforePossesEnabled = "look_before";
             b.enigmaName = "E1";
             b.idMessageAfterEnigma = "look_after";
             solve("E1");
         },
         "look_before"},
        {"text before possession, its enigma solved: the usual choice",
         [this](MessageBoxComponent& b) {
             b.textBeforePossesEnabled = "look_before";
             // With E9 solved the text before possession no longer applies. No other text is set
             // on the box, so the choice falls through to idMessage.
             b.enigmaBlockPossession = "E9";
             solve("E9");
         },
         "look_default"},
        {"the enigma's saved id", [this](MessageBoxComponent& b) {
             b.enigmaName = "E1";
             b.idMessageAfterEnigma = "look_after";
             solve("E1");
         },
         "look_after"},
        {"an enigma named but not solved, even with its trigger set",
         [](MessageBoxComponent& b) {
             // A name in enigmaName makes the saved game decide. E1 is not solved, so the trigger
             // of the object's own enigma does not count; the next row leaves the name empty, and
             // there the same trigger is enough.
             b.enigmaName = "E1";
             b.findEnigmaNameGO = true;
             b.idMessageAfterEnigma = "look_after";
             b.gameObject()->addComponent<EnigmaComponent>()->trigger = true;
         },
         "look_default"},
        {"the own enigma's trigger", [](MessageBoxComponent& b) {
             b.idMessageAfterEnigma = "look_after";
             b.gameObject()->addComponent<EnigmaComponent>()->trigger = true;
         },
         "look_after"},
        {"the enigma object's trigger", [this](MessageBoxComponent& b) {
             b.idMessageAfterEnigma = "look_after";
             auto* other = t.world.createObject("enigma");
             other->addComponent<EnigmaComponent>()->trigger = true;
             // The trigger sits on another object and the box has no enigma of its own, so the
             // text can only come through this reference.
             b.enigmaGameObj = other;
         },
         "look_after"},
        {"two alternatives solved: the last", [this](MessageBoxComponent& b) {
             // The two lists are paired by index. A1 and A2 are solved and A3 is not, so the last
             // solved one is index 1, which gives "look_alt2".
             b.enigmas = {"A1", "A2", "A3"};
             b.idMessAlternatif = {"look_alt1", "look_alt2", "look_alt3"};
             solve("A1");
             solve("A2");
         },
         "look_alt2"},
        {"the carried object over the alternatives", [this](MessageBoxComponent& b) {
             b.enigmas = {"A1"};
             b.idMessAlternatif = {"look_alt1"};
             // The carried object is matched by its name: "lantern" is index 1, hence
             // "look_lantern". A1 is solved as well and would give "look_alt1" if the carried
             // object did not come first.
             b.objectsToPosses = {"key", "lantern"};
             b.idMessAlternatifObjects = {"look_key", "look_lantern"};
             solve("A1");
             possessor->carry(t.world.createObject("lantern")->addComponent<PosessibleComponent>());
         },
         "look_lantern"},
        {"an object carried that is not listed", [this](MessageBoxComponent& b) {
             b.objectsToPosses = {"key"};
             b.idMessAlternatifObjects = {"look_key"};
             possessor->carry(t.world.createObject("lantern")->addComponent<PosessibleComponent>());
         },
         "look_default"},
        {"launching the action shows nothing", [](MessageBoxComponent& b) {
             b.messageBoxLaunchAction = true;
             b.gameObject()->addComponent<CountedAction>();
         },
         ""},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* box = boxOn("thing");
        box->idMessage = "look_default";
        c.arrange(*box);
        box->Display();
        // A key missing from the table shows as itself.
        EXPECT_EQ(textOf(box), c.shown.empty() ? "<no bubble>" : c.shown);
        // Rows without an action skip this check. Where there is one, the count shows that Display
        // ran it exactly once in place of opening a bubble.
        if (auto* action = box->gameObject()->getComponent<CountedAction>()) {
            EXPECT_EQ(action->runs, c.shown.empty() ? 1 : 0);
        }
        // Closed quietly and with empty hands before the object goes, so that neither an open
        // bubble nor a carried lantern reaches the next row. The frame then lets the destruction
        // finish before another "thing" is made.
        box->DestroyMessageBoxQuiet();
        possessor->carry(nullptr);
        eng::destroy(box->gameObject());
        t.frames(1);
        // Loading the save again drops the enigmas this row solved. Without it E1, solved in the
        // second and fourth rows, would still be solved in the fifth, which expects it unsolved.
        level->LoadGame(GameDataManager::kSaveFileName, true);
    }
}

// No frame runs between Display and the checks, so the enigmas must be triggered and saved within
// the call itself. Each is saved under the name of its object: "thing" for the box's own, "J1" for
// the journal's.
TEST_F(MessageBoxTest, TheLookSolvesItsEnigmasRightAfterTheBubbleOpens) {
    auto* box = boxOn("thing");
    box->idMessage = "look_default";
    auto* own = box->gameObject()->addComponent<EnigmaComponent>();
    auto* journal = t.world.createObject("J1")->addComponent<EnigmaComponent>();
    box->isLookingTriggEnigma = true;
    box->journalEnigma = journal;
    box->Display();
    EXPECT_TRUE(box->BoxOn());
    EXPECT_TRUE(own->trigger);
    EXPECT_TRUE(solved("thing"));
    EXPECT_TRUE(journal->trigger);
    EXPECT_TRUE(solved("J1"));

    // No enigma in the scene, and a journal step blocked by another one.
    auto* quiet = boxOn("quiet");
    quiet->idMessage = "look_default";
    auto* quietOwn = quiet->gameObject()->addComponent<EnigmaComponent>();
    auto* step = t.world.createObject("J2")->addComponent<EnigmaComponent>();
    quiet->isLookingTriggEnigma = true;
    // Two separate brakes: noEnigmaInScene holds back the box's own enigma, and the solved "other"
    // holds back the journal step. Neither stops the bubble from opening.
    quiet->noEnigmaInScene = true;
    quiet->journalEnigma = step;
    quiet->dontTriggerEnigmaIfOtherIsTriggered = "other";
    solve("other");
    quiet->Display();
    EXPECT_TRUE(quiet->BoxOn());
    EXPECT_FALSE(quietOwn->trigger);
    EXPECT_FALSE(step->trigger);
}

// --- the bubble

TEST(MessageBoxSize, WidthAndHeightFollowThePreferredSize) {
    struct Case {
        float preferred, expected;
    };
    // The width is 1.1 times the preferred one, kept between 250 and 300: 200 gives 220 and is
    // raised to 250, 250 gives 275, and 400 gives 440 and is cut to 300.
    for (Case c : {Case{200, 250}, Case{250, 275}, Case{400, 300}}) {
        EXPECT_FLOAT_EQ(MessageBoxComponent::bubbleSize(c.preferred, 0, 250, 80, 300).x, c.expected) << c.preferred;
    }
    // The height is the preferred one plus 26, and at least 80: 40 gives 66 and is raised to 80,
    // while 70 gives 96.
    for (Case c : {Case{40, 80}, Case{70, 96}}) {
        EXPECT_FLOAT_EQ(MessageBoxComponent::bubbleSize(100, c.preferred, 250, 80, 300).y, c.expected) << c.preferred;
    }
    // The tutorial boxes' limit.
    EXPECT_FLOAT_EQ(MessageBoxComponent::bubbleSize(300, 0, 250, 80, 400).x, 330);
    // 1.1 times 500 is 550, over the limit of 400. The 330 above would have been cut under the
    // bubbles' limit of 300.
    EXPECT_FLOAT_EQ(MessageBoxComponent::bubbleSize(500, 0, 250, 80, 400).x, 400);
}

// Places are measured from the middle of the canvas and name the box's lower-left corner. So x may
// run from -640 to 640 - 250 = 390, and y from -360 to 360 - 80 = 280; the right and upper limits
// leave room for the box itself.
TEST(MessageBoxSize, ABoxIsKeptInsideTheCanvasOnEveryEdge) {
    const eng::Vec2 canvas{1280, 720}, size{250, 80};
    struct Case {
        const char* what;
        eng::Vec2 corner, expected;
    };
    const std::vector<Case> cases = {
        {"inside", {10, 20}, {10, 20}},
        {"far right", {5000, 0}, {640 - 250, 0}},
        {"half out on the right", {500, 0}, {640 - 250, 0}},
        {"far left", {-5000, 0}, {-640, 0}},
        {"half out on the left", {-700, 0}, {-640, 0}},
        {"far up", {0, 5000}, {0, 360 - 80}},
        {"half out at the bottom", {0, -400}, {0, -360}},
        {"the upper-left corner", {-3000, 3000}, {-640, 280}},
    };
    for (const Case& c : cases) {
        const eng::Vec2 got = MessageBoxComponent::clampInCanvas(c.corner, size, canvas);
        EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.what;
    }
}

TEST_F(MessageBoxTest, TheBubbleTakesTheSpeakersSkinAndFitsItsText) {
    auto* box = boxOn("thing");
    // "E" speaks this one; its text is long enough to wrap.
    box->Display("", "00_01_depart_LookPortrait2");
    ASSERT_TRUE(box->BoxOn());
    eng::GameObject* bubble = box->newCamBox.get();
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->compareTag("MessageBox"));
    EXPECT_EQ(bubble->transform()->parent(), canvas->transform());
    // The bubble has to be the canvas's first child, ahead of whatever else hangs there.
    EXPECT_EQ(canvas->transform()->child(0), bubble->transform());
    EXPECT_EQ(bubble->getComponent<eng::Image>()->sprite(), GlobalSettings::Instance()->elriasTextBox);
    eng::Text* label = labelOf(box);
    EXPECT_EQ(label->fontSize(), MessageBoxComponent::DEFAULT_FONT_SIZE);
    EXPECT_EQ(label->text(), "Little ghost, this house forgets nothing. Neither do I.");
    const eng::Vec2 size = rectOf(box)->size();
    const float pw = label->preferredWidth();
    // The lower limit of 250 is left out because this text is long enough to pass it. A much
    // shorter line under this key would make the expectation wrong.
    EXPECT_FLOAT_EQ(size.x, std::min(1.1f * pw, 300.0f));
    // The height is measured at the label's own width, not the bubble's, because that is the width
    // the text wraps at.
    EXPECT_FLOAT_EQ(size.y, std::max(80.0f, label->preferredHeightFor(eng::rectOf(label)->rect().width) + 26));
    // The text fits the width it wraps at.
    EXPECT_LE(label->preferredHeightFor(eng::rectOf(label)->rect().width) + 26, size.y + 0.01f);

    // A key the table lacks shows itself with the skin of "A"; a short text
    // keeps the smallest size.
    box->Display("", "no_such_key");
    EXPECT_EQ(textOf(box), "no_such_key");
    EXPECT_EQ(box->newCamBox->getComponent<eng::Image>()->sprite(), GlobalSettings::Instance()->abigailTextBox);
    EXPECT_FLOAT_EQ(rectOf(box)->size().x, 250);
    EXPECT_FLOAT_EQ(rectOf(box)->size().y, 80);
}

TEST_F(MessageBoxTest, TheBubbleShowsAtTheGhostAGivenPlaceOrTheFixedPlace) {
    auto* box = boxOn("thing", {3, 2, 0});
    // 720 units over 10 give 72 canvas units for each world unit, with the camera's middle at the
    // canvas's middle: the ghost at (-2, -1) puts the corner at (-144, -72).
    const auto cornerAt = [&](eng::Vec2 world) {
        // The canvas maps the camera's view (10 units high) onto 720 units.
        return eng::Vec2{world.x * 72, world.y * 72};
    };
    ghost->transform()->setPosition({-2, -1, -4});
    box->Display("", "k");
    eng::Vec3 at = box->newCamBox->transform()->localPosition();
    EXPECT_NEAR(at.x, cornerAt({-2, -1}).x, 0.5f);
    EXPECT_NEAR(at.y, cornerAt({-2, -1}).y, 0.5f);
    EXPECT_FLOAT_EQ(at.z, 0);

    // A place passed to Display wins over the ghost, which still stands at (-2, -1). The depth of
    // 5 does not move the corner.
    box->Display("", "k", eng::Vec3{1, 1, 5});
    at = box->newCamBox->transform()->localPosition();
    EXPECT_NEAR(at.x, 72, 0.5f);
    EXPECT_NEAR(at.y, 72, 0.5f);

    box->fixTextPlace = true;
    box->positionPlaceText = {-1, 2, 0};
    box->Display("", "k");
    at = box->newCamBox->transform()->localPosition();
    EXPECT_NEAR(at.x, -72, 0.5f);
    EXPECT_NEAR(at.y, 144, 0.5f);

    // The look at the box's own object; and far to the right, the bubble's
    // right edge lies on the canvas's.
    box->fixTextPlace = false;
    // The fixed place is switched off first, so that the object's own position, (3, 2), decides:
    // the corner lands at (216, 144).
    box->TextPlaceAtParentPosition = true;
    box->idMessage = "k";
    box->Display();
    at = box->newCamBox->transform()->localPosition();
    EXPECT_NEAR(at.x, 3 * 72, 0.5f);
    EXPECT_NEAR(at.y, 2 * 72, 0.5f);
    // The given place wins although TextPlaceAtParentPosition is still set. 100 world units would
    // be 7200 on the canvas, so the corner is pulled back until the right edge meets the canvas's.
    box->Display("", "k", eng::Vec3{100, 0, 0});
    at = box->newCamBox->transform()->localPosition();
    EXPECT_NEAR(at.x + rectOf(box)->size().x, canvasSize().x / 2, 0.01f);
}

TEST_F(MessageBoxTest, TheTextShowsAfterItsDelayAndFadesIn) {
    auto* box = boxOn("thing");
    box->Display("", "k");
    eng::Text* label = labelOf(box);
    EXPECT_FALSE(label->enabled());
    // The demo's bubble starts its text at half strength, so that even a
    // sequence's slower fade is whole when the bubble may close.
    EXPECT_FLOAT_EQ(label->color().a, 0.5f);
    t.frames(1);
    EXPECT_FALSE(label->enabled());  // 0.02 s had not passed when this frame began
    t.frames(1);
    EXPECT_TRUE(label->enabled());
    EXPECT_NEAR(label->color().a, 0.58f, 1e-4f);
    // One frame of fading took the strength from 0.5 to 0.58. At that pace the remaining 0.42
    // needs six frames, so thirty are ample, and the value must stop at 1.
    t.frames(30);
    EXPECT_FLOAT_EQ(label->color().a, 1);
}

// The options' text size is the bubbles' own, and it is still theirs after
// a restart: it lives in the preferences store of the data folder.
TEST_F(MessageBoxTest, TheChosenTextSizeReachesTheBubblesAndOutlivesARestart) {
    eng::test::TempFolder data;
    const std::string file = data.path() + "/" + eng::Preferences::kFileName;
    // Clears the global store pointer on every way out of the test, a failed ASSERT's early return
    // included, so later tests do not find a store that belonged to this one.
    struct Restore {
        ~Restore() { eng::Preferences::setCurrent(nullptr); }
    } restore;
    auto prefs = std::make_unique<eng::Preferences>(file);
    // The folder is new and holds no file yet, so a missing file has to count as a successful
    // load.
    ASSERT_TRUE(prefs->load());
    eng::Preferences::setCurrent(prefs.get());

    auto* box = boxOn("thing");
    box->Display("", "k");
    EXPECT_EQ(labelOf(box)->fontSize(), 22) << "nothing chosen yet";
    box->DestroyMessageBoxQuiet();

    // The options' slider, half-way: size 16.
    ASSERT_EQ(t.load(R"({"objects": [{"name": "size", "components": [{"type": "FontController", "barFont": "size/bar"}],
        "children": [{"name": "bar", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "Scrollbar", "onValueChanged": [{"target": "size", "method": "UpdateFont"}]}]}]}]})"),
              0);
    t.frames(1);
    auto* font = t.find("size")->getComponent<FontController>();
    // Moving the bar raises onValueChanged, which the scene text wires to UpdateFont. That call
    // sets the size and writes it to the current preferences.
    font->barFont->setValue(0.5f);
    EXPECT_EQ(font->currentFontSize, 16);
    // The new size is only in memory until save() writes the file. The restart below reads the
    // file, so the save has to come first.
    EXPECT_TRUE(prefs->pending());
    ASSERT_TRUE(prefs->save());  // as the game does at the end of a frame, and at quit

    // A restart: a new store read from the file, a new box.
    eng::Preferences::setCurrent(nullptr);
    prefs = std::make_unique<eng::Preferences>(file);
    ASSERT_TRUE(prefs->load());
    eng::Preferences::setCurrent(prefs.get());
    EXPECT_EQ(FontController::chosenFontSize(), 16);
    auto* other = boxOn("other");
    other->Display("", "k");
    EXPECT_EQ(labelOf(other)->fontSize(), 16);
    auto* tuto = canvas->gameObject()->addComponent<DisplayTutoBox>();
    tuto->tutoBox = GameManager::LoadCustomFile<eng::PrefabAsset>("common", "Assets/Prefabs/TutoBox.prefab");
    tuto->Display("", "tuto_map1", eng::Vec3{0, 0, 0}, "cutsceneTutoMap");
    EXPECT_EQ(labelOf(tuto)->fontSize(), 16) << "the tutorials too";
    // The slider shows the stored size when the options open again.
    ASSERT_EQ(t.load(R"({"objects": [{"name": "size2", "components": [{"type": "FontController", "barFont": "size2/bar"}],
        "children": [{"name": "bar", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Scrollbar"}]}]}]})"),
              0);
    t.frames(1);
    // Nothing moves this bar: the controller reads the stored 16 when it starts and sets the bar
    // to the matching 0.5.
    EXPECT_FLOAT_EQ(t.find("size2")->getComponent<FontController>()->barFont->value(), 0.5f);

    // A stored size the slider could not give is brought into its range.
    prefs->setInt(FontController::kSizeKey, 90);
    EXPECT_EQ(FontController::chosenFontSize(), 22);
    // Text under a key that should hold a number is not an error; the size falls back to 22.
    prefs->setString(FontController::kSizeKey, "big");
    EXPECT_EQ(FontController::chosenFontSize(), 22);
}

TEST_F(MessageBoxTest, TheSpeakerTalksWhenTheBubbleOpens) {
    auto* box = boxOn("thing");
    box->Display("", "k");
    EXPECT_TRUE(voice->isPlaying());
    EXPECT_EQ(box->lastSpeaker.get(), ghostVoice);
    // Stopped by hand so that the silence checked below is the second bubble's doing and not the
    // end of the first one's sound.
    voice->stop();
    // A speaker without a voice gives a silent bubble.
    box->Display("", "k", std::nullopt, "Nobody");
    EXPECT_TRUE(box->BoxOn());
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_EQ(box->lastSpeaker.get(), nullptr);
}

// --- locks and closing

TEST_F(MessageBoxTest, ABubbleClosesOnlyAfterOneSecondAndWithoutAScreenOpen) {
    auto* box = boxOn("thing");
    box->Display("", "k");
    EXPECT_EQ(playerLocks(box->lockKey()), 1);
    t.runFor(0.9f);
    press();
    EXPECT_TRUE(box->BoxOn());
    t.runFor(0.2f);
    // 1.1 s have passed by now, so only the open map can refuse the press and the back key. The
    // same press closes the bubble once the map is off.
    level->isMapOn = true;
    press();
    backKey();
    EXPECT_TRUE(box->BoxOn());
    level->isMapOn = false;
    press();
    EXPECT_FALSE(box->BoxOn());
    EXPECT_EQ(playerLocks(box->lockKey()), 0);
    // The box counts as closed and the lock is gone at once, but the bubble's object leaves the
    // canvas only with the next frame.
    t.frames(1);
    EXPECT_EQ(bubbles(), 0);

    // The back key closes as the tap does.
    box->Display("", "k");
    t.runFor(1.1f);
    backKey();
    EXPECT_FALSE(box->BoxOn());
}

TEST_F(MessageBoxTest, DisplayingAgainReplacesTheBubbleAndKeepsOneLock) {
    auto* box = boxOn("thing");
    box->Display("", "first");
    eng::GameObject* first = box->newCamBox.get();
    box->Display("", "second");
    // The replaced bubble is removed during this frame; counting before it could still find two.
    t.frames(1);
    EXPECT_EQ(bubbles(), 1);
    EXPECT_NE(box->newCamBox.get(), first);
    EXPECT_EQ(textOf(box), "second");
    EXPECT_EQ(playerLocks(box->lockKey()), 1);
    // An empty key shows nothing and leaves the bubble as it is.
    box->Display("", "");
    EXPECT_EQ(textOf(box), "second");
    // Closing gives the control back at once.
    box->destroyMessageBox();
    EXPECT_TRUE(Utils::callersPlayer.empty());
}

TEST_F(MessageBoxTest, ACutSceneBubbleHoldsNoLockAndFreesTheOneBeforeIt) {
    auto* box = boxOn("thing");
    // The last argument marks a cut-scene line. The box opens as usual but takes no lock on the
    // player.
    box->Display("", "k", std::nullopt, "Player", 0, true);
    EXPECT_TRUE(box->BoxOn());
    EXPECT_TRUE(Utils::callersPlayer.empty());
    box->destroyMessageBox();
    EXPECT_TRUE(Utils::callersPlayer.empty());

    // A cut-scene line over a look of the same box: the look's lock goes,
    // else nothing would ever release it.
    box->Display("", "look");
    EXPECT_EQ(playerLocks(box->lockKey()), 1);
    box->Display("", "line", std::nullopt, "Player", 0, true);
    EXPECT_TRUE(Utils::callersPlayer.empty());
    // Past the one second a bubble must stay, so the press closes it. Closing must not bring back
    // the lock that the look had held.
    t.runFor(1.1f);
    press();
    EXPECT_FALSE(box->BoxOn());
    EXPECT_TRUE(Utils::callersPlayer.empty());
}

TEST_F(MessageBoxTest, ClosingMakesTheActionUsableAndTheObjectPossessable) {
    auto* box = boxOn("lantern");
    auto* action = box->gameObject()->addComponent<CountedAction>();
    auto* saved = box->gameObject()->addComponent<VelmorComponent>();
    box->isLookingToObjEnableAction = true;
    box->isLookingToObjEnablePossession = true;

    struct Case {
        const char* what;
        bool quiet, tooFar;
        std::string blockedBy;
        bool solved;
        bool action, possessable;
    };
    // A normal close enables both the action and possession, a quiet one the action alone, and
    // going too far neither. An unsolved blocking enigma holds back possession only. The two B1
    // rows must keep this order, because nothing unsolves B1 between rows.
    const std::vector<Case> cases = {
        {"closed", false, false, "", false, true, true},
        {"closed quietly", true, false, "", false, true, false},
        {"the ghost went too far", false, true, "", false, false, false},
        {"its blocking enigma unsolved", false, false, "B1", false, true, false},
        {"its blocking enigma solved", false, false, "B1", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One box serves all rows, so both results are set back here; otherwise a row could pass
        // on what an earlier close had enabled.
        action->actionDisabled = true;
        saved->ISPOS = false;
        box->enigmaBlockPossession = c.blockedBy;
        if (c.solved) solve(c.blockedBy);
        box->Display("", "k");
        // Set after Display, as when the ghost walks off from an open bubble. Closing clears the
        // flag again, so it does not carry over to the next bubble.
        box->setIsTooFar(c.tooFar);
        if (c.quiet)
            box->DestroyMessageBoxQuiet();
        else
            box->destroyMessageBox();
        EXPECT_EQ(!action->actionDisabled, c.action);
        EXPECT_EQ(saved->isPossessible(), c.possessable);
        EXPECT_FALSE(box->isTooFar);
        EXPECT_TRUE(Utils::callersPlayer.empty());
    }
}

// The action bar's keys close every box of the room: a box that shows
// nothing must not make its object possessable or touch the locks.
TEST_F(MessageBoxTest, ClosingABoxThatShowsNothingChangesNothing) {
    auto* box = boxOn("lantern");
    auto* action = box->gameObject()->addComponent<CountedAction>();
    auto* saved = box->gameObject()->addComponent<VelmorComponent>();
    box->isLookingToObjEnableAction = true;
    box->isLookingToObjEnablePossession = true;
    // A second box holds the only lock, which shows that closing a silent box does not release a
    // lock taken by another.
    auto* other = boxOn("table");
    other->Display("", "k");
    ASSERT_EQ(playerLocks(other->lockKey()), 1);

    box->destroyMessageBox();
    box->DestroyMessageBoxQuiet();
    EXPECT_FALSE(saved->isPossessible());
    EXPECT_TRUE(action->actionDisabled);
    EXPECT_EQ(playerLocks(other->lockKey()), 1);
    EXPECT_EQ(Utils::callersPlayer.size(), 1u);
}

TEST_F(MessageBoxTest, ABoxDestroyedWithItsBubbleOpenTakesItAndItsLockAway) {
    auto* box = boxOn("thing");
    box->Display("", "k");
    // Destroyed without being closed first, so the box itself must remove its bubble and give back
    // its lock as it goes.
    eng::destroy(box->gameObject());
    t.frames(2);
    EXPECT_EQ(bubbles(), 0);
    EXPECT_TRUE(Utils::callersPlayer.empty());
    press();  // its handlers are gone
}

TEST_F(MessageBoxTest, TheLookWithoutAGameSkipsTheSavedAlternatives) {
    auto* box = boxOn("thing");
    box->idMessage = "look_default";
    box->enigmas = {"A1"};
    box->idMessAlternatif = {"look_alt1"};
    box->enigmaName = "E1";
    box->idMessageAfterEnigma = "look_after";
    // Both are solved while the game still exists, and with it they would change the text. Once
    // the game object is gone neither can be looked up, and the look must fall back to idMessage
    // without failing.
    solve("A1");
    solve("E1");
    eng::destroy(level->gameObject());
    t.frames(1);
    ASSERT_EQ(GameSingleton::Instance(), nullptr);
    box->Display();
    EXPECT_EQ(textOf(box), "look_default");
}

TEST_F(MessageBoxTest, ActionsSpeakThroughTheBoxAndReactorsSeeItOpen) {
    auto* box = boxOn("thing");
    MessageBoxSpeaker* speaker = messageBoxOf(box->gameObject());
    // The speaker is an interface of the box itself, not a helper object, so what is said through
    // it shows in the box's own bubble.
    ASSERT_EQ(speaker, static_cast<MessageBoxSpeaker*>(box));
    speaker->speak("", "00_01_depart_LookTable");
    EXPECT_EQ(textOf(box), "A bare oak table. Someone left in a hurry: the dust keeps the shape of a letter.");
    EXPECT_TRUE(box->BoxOn());
    box->destroyMessageBox();
    EXPECT_FALSE(box->BoxOn());
    speaker->setMessageBoxDisabled(true);
    EXPECT_TRUE(box->messageBoxDisabled);

    // A box launching the object's action runs it rather than speaking.
    auto* action = box->gameObject()->addComponent<CountedAction>();
    // messageBoxDisabled is still true from the check above, and the action runs all the same.
    box->messageBoxLaunchAction = true;
    box->Display();
    EXPECT_EQ(action->runs, 1);
    EXPECT_FALSE(box->BoxOn());
}

}  // namespace
