// The title menu: Continue only with a save, the confirmation box, starting
// a new or the saved game through the loader scene, the panels and the back
// key, when the settings file is written, and the fade to the credits.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/ui/Image.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/SaveDataHandler.h"
#include "game/core/Utils.h"
#include "game/cutscenes/CutSceneComponent.h"
#include "game/interface/MainMenuController.h"
#include "game/interface/MenuController.h"
#include "tests/game/interface/MenuTestSupport.h"

namespace {

// The path starts from the source folder given at build time, so the tests find their pack
// whatever folder they are run from.
const std::string kPack = std::string(VELMOR_SOURCE_DIR) + "/tests/fixtures/pack-level";

// The name is joined to its neighbours as adjacent string literals, so the argument must itself be
// a literal and not a variable. The result is a plain literal too, which is why the scene text
// below starts with a std::string: two literals cannot be added with a plus.
#define UI_BUTTON(name) \
    "{\"name\": \"" name "\", \"components\": [{\"type\": \"RectTransform\"}, {\"type\": \"Image\"}, {\"type\": \"Button\"}]}"

// A title scene with the objects the title menu relies on.
const std::string kTitle = std::string(R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"name": "Fader", "tag": "Fader", "components": [{"type": "ScreenOverlay", "color": [0, 0, 0, 0]}, {"type": "FaderComponent", "sceneStarting": false}]},
  {"name": "_controller", "components": [{"type": "MenuController",
     "buttonContinue": "Canvas_UI/PanelMenu/buttons/Continue", "buttons": "Canvas_UI/PanelMenu/buttons",
     "popup": "Canvas_UI/PanelMenu/popup", "errorPopup": "Canvas_UI/PanelMenu/errorPopup",
     "panelMenu": "Canvas_UI/PanelMenu", "panelOption": "Canvas_UI/PanelOption", "panelBrightness": "Canvas_UI/PanelBrightness",
     "panelAudio": "Canvas_UI/PanelSound", "panelControls": "Canvas_UI/PanelControlls", "fadeImg": "Canvas_UI/fade"}]},
  {"name": "Canvas_UI", "components": [{"type": "Canvas"}, {"type": "MainMenuController",
     "menu_buttons": ["Canvas_UI/PanelMenu/buttons/NewGame", "Canvas_UI/PanelMenu/buttons/Continue",
                      "Canvas_UI/PanelMenu/popup/Yes", "Canvas_UI/PanelOption/Back"]}],
   "children": [
    {"name": "PanelMenu", "children": [
      {"name": "buttons", "children": [)") + UI_BUTTON("NewGame") + "," + UI_BUTTON("Continue") + R"(]},
      {"name": "popup", "active": false, "children": [)" + UI_BUTTON("Yes") + "," + UI_BUTTON("No") + R"(]},
      {"name": "errorPopup", "active": false}]},
    {"name": "PanelOption", "active": false, "children": [)" + UI_BUTTON("Back") + R"(]},
    {"name": "PanelBrightness", "active": false, "children": [{"name": "continue"}, {"name": "back"}]},
    {"name": "PanelSound", "active": false},
    {"name": "PanelControlls", "active": false},
    {"name": "fade", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}]}
   ]}
]})";

// Loading the title is left to each test, because the menu looks for a save when it starts. A test
// that wants one has to write it before calling enterTitle().
struct TitleMenuTest : menutest::MenuWorld {
    MenuController* menu = nullptr;
    void SetUp() override {
        // The base set-up goes first, as the fixture's own steps build on it. The callers and the
        // cut scene state are static, so they are reset before and after each test to keep one
        // from affecting the next.
        MenuWorld::SetUp();
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(kPack, err)) << err;
        Utils::resetCaller();
        CutSceneComponent::Reset();
    }
    void TearDown() override {
        // The world goes before the pack is closed and the statics are reset, so nothing in it can
        // still use them or fill them again.
        MenuWorld::TearDown();
        Utils::resetCaller();
        CutSceneComponent::Reset();
        eng::Assets::instance().close();
    }
    void enterTitle() {
        enterScene("menu", kTitle);
        menu = t.find("_controller")->getComponent<MenuController>();
        ASSERT_NE(menu, nullptr);
    }
    void writeSave(const std::string& level) {
        // A separate manager writes the file and is gone when the helper returns, so the menu
        // under test can only learn of the save from the disk.
        GameDataManager gdm(GameDataManager::kSaveFileName, true);
        gdm.LoadGame();
        ASSERT_TRUE(gdm.SaveGame(level));
    }
    // The path is relative to the canvas. An object counts as shown only if all its parents are
    // active too, and a path that does not exist reads as not shown, so a typing error in a path
    // would let an EXPECT_FALSE pass.
    bool shown(const std::string& path) {
        eng::GameObject* o = t.find("Canvas_UI");
        eng::Transform* tr = o ? o->transform()->find(path) : nullptr;
        return tr && tr->gameObject()->activeInHierarchy();
    }
    // Runs until `name` is the active scene (false after `frames`).
    bool runUntilScene(const std::string& name, int frames = 200) {
        // The name is checked before each frame, so no frame is spent if the scene is already
        // there. The check after the loop covers a change made in the very last frame.
        for (int i = 0; i < frames; ++i) {
            if (t.world.activeScene().name == name) return true;
            t.frames(1);
        }
        return t.world.activeScene().name == name;
    }
    // Counts over the whole log of the test, so the number only grows. The tests compare running
    // totals and not the writes since their last look.
    int settingsWrites() {
        int n = 0;
        for (auto& l : t.log.lines)
            if (l.text.find("SAVING GAME SETTINGS!") != std::string::npos) ++n;
        return n;
    }
    // The wait afterwards is longer than the tenth of a second for which a key press blocks the
    // back key, so calls can follow each other and each one acts.
    void back(InputManager::KeyName k = InputManager::KeyName::ActionBottom) {
        announce(k, true);
        t.runFor(0.12f);
    }
};

TEST_F(TitleMenuTest, WithoutASaveContinueIsHiddenAndNewGameGoesStraightOn) {
    enterTitle();
    EXPECT_FALSE(menu->saveExists);
    EXPECT_FALSE(shown("PanelMenu/buttons/Continue"));
    EXPECT_TRUE(shown("PanelMenu/buttons/NewGame"));
    EXPECT_TRUE(t.log.contains("THAT DATA PATH " + folder.path()));
    // There is no save to lose, so the confirmation box is skipped and the game starts within this
    // call.
    menu->RunNewGame();
    EXPECT_FALSE(shown("PanelMenu/popup"));
    ASSERT_NE(GameSingleton::Instance(), nullptr);
    EXPECT_EQ(GameSingleton::Instance()->NextLevelName(), "SoundDisclaimer");
    EXPECT_EQ(menu->currentLevel, "SoundDisclaimer");
    EXPECT_TRUE(menu->islevelChanging);
    t.frames(1);
    EXPECT_FALSE(shown("PanelMenu/buttons")) << "the buttons go while the fader darkens";
    // The loader comes first and the next level's name waits in the singleton. That is why the
    // singleton has to survive the change of scene.
    ASSERT_TRUE(runUntilScene("SceneLoader"));
    EXPECT_TRUE(t.find("LevelHelper")) << "the level singleton is kept across the load";
}

TEST_F(TitleMenuTest, WithASaveNewGameAsksFirstAndTheBackKeyClosesTheBox) {
    writeSave("01_01_hall");
    enterTitle();
    useGamepad();
    EXPECT_TRUE(menu->saveExists);
    EXPECT_TRUE(shown("PanelMenu/buttons/Continue"));
    menu->RunNewGame();
    EXPECT_EQ(GameSingleton::Instance(), nullptr) << "nothing starts before the answer";
    EXPECT_TRUE(menu->Transition());
    // The swap between the buttons and the box takes a few frames, during which Transition() is
    // true. The panels can be checked only after it.
    t.frames(3);
    EXPECT_TRUE(shown("PanelMenu/popup"));
    EXPECT_FALSE(shown("PanelMenu/buttons"));
    auto* mmc = t.find("Canvas_UI")->getComponent<MainMenuController>();
    // The entries are searched in the controller's order. "NewGame" and "Continue" are hidden
    // along with their parent, which makes "Yes" the first active one.
    EXPECT_EQ(mmc->cur_selected->name(), "Yes") << "the gamepad lands on the box";
    for (auto k : {InputManager::KeyName::Menu, InputManager::KeyName::ActionBottom}) {
        // In the first round the box is still open from above and this call changes nothing that
        // the checks can see. In the second round it opens the box again after the back key closed
        // it.
        menu->RunNewGame();
        t.frames(3);
        ASSERT_TRUE(shown("PanelMenu/popup"));
        back(k);
        EXPECT_FALSE(shown("PanelMenu/popup"));
        EXPECT_TRUE(shown("PanelMenu/buttons"));
        EXPECT_EQ(mmc->cur_selected->name(), "NewGame");
    }
    // Confirmed, the new game replaces the save.
    menu->RunNewGame();
    t.frames(3);
    menu->StartNewGame();
    EXPECT_EQ(GameSingleton::Instance()->NextLevelName(), "SoundDisclaimer");
}

TEST_F(TitleMenuTest, ContinueLoadsTheSavedLevelThroughTheLoader) {
    writeSave("01_01_hall");
    enterTitle();
    menu->LoadGame();
    // Only the first start counts. A second LoadGame() would make another singleton, and
    // StartNewGame() would replace the saved level with the opening scene.
    menu->LoadGame();
    menu->StartNewGame();
    t.frames(1);
    EXPECT_EQ(t.world.findObjectsOfType<GameSingleton>().size(), 1u) << "a second start does nothing";
    EXPECT_EQ(GameSingleton::Instance()->NextLevelName(), "01_01_hall");
    // Both scenes are awaited in turn, which proves the order: the loader first and then the level
    // named in the save.
    ASSERT_TRUE(runUntilScene("SceneLoader"));
    ASSERT_TRUE(runUntilScene("01_01_hall"));
}

TEST_F(TitleMenuTest, ASaveThatNamesNoLevelContinuesInTheFirstRoom) {
    // The saved game reads an empty level as the first room, and its
    // progress goes with it: no disclaimer, no new record.
    writeSave("");
    enterTitle();
    menu->LoadGame();
    EXPECT_EQ(GameSingleton::Instance()->NextLevelName(), "00_01_depart");
}

TEST_F(TitleMenuTest, ASaveRemovedAfterTheStartMakesContinueANewGame) {
    // The saved game then names no level at all: a new game.
    writeSave("01_01_hall");
    enterTitle();
    // The file must go after the title has started, so that the menu still believes in a save. The
    // result shows that LoadGame() reads the disk again when it is pressed.
    std::filesystem::remove(folder / GameDataManager::kSaveFileName);
    menu->LoadGame();
    EXPECT_EQ(GameSingleton::Instance()->NextLevelName(), "SoundDisclaimer");
}

TEST_F(TitleMenuTest, WhatALeftGameLeftBehindGoes) {
    t.world.createObject("LevelHelper")->addComponent<GameSingleton>();
    eng::GameObject* ghost = t.world.createObject("ghostie");
    ghost->setTag("Player");
    // Without this mark the change of scene would destroy the ghost by itself, and the test would
    // not show that the title cleans up.
    eng::dontDestroyOnLoad(ghost);
    ASSERT_NE(GameSingleton::Instance(), nullptr);
    enterTitle();
    // The objects are gone by the end of the title's first frame, so they are looked for only
    // after it.
    t.frames(1);
    EXPECT_EQ(GameSingleton::Instance(), nullptr);
    EXPECT_FALSE(t.world.findWithTag("Player"));
}

TEST_F(TitleMenuTest, TheBackKeyLeadsFromSubPanelsToOptionsAndFromOptionsToTheMain) {
    enterTitle();
    struct Case {
        const char* open;  // the operation, as the scene binds it
        const char* from;
        const char* to;
    };
    // On the main panel the back key has nowhere to go, so the first case expects to stay there.
    // The three sub-panels lead to the options and not straight to the main panel.
    for (const Case& c : {Case{"ShowMenu", "PanelMenu", "PanelMenu"}, Case{"ShowOption", "PanelOption", "PanelMenu"},
                          Case{"ShowAudio", "PanelSound", "PanelOption"},
                          Case{"ShowBrightness", "PanelBrightness", "PanelOption"},
                          Case{"ShowControls", "PanelControlls", "PanelOption"}}) {
        // The operation is called by its name, as a button in the scene does it, so a name that is
        // not registered fails here.
        ASSERT_TRUE(menu->call(c.open));
        ASSERT_EQ(menu->activePanel->name(), c.from);
        back();
        EXPECT_EQ(menu->activePanel->name(), c.to) << "back from " << c.from;
        // Exactly one panel is shown.
        int panels = 0;
        for (const char* p : {"PanelMenu", "PanelOption", "PanelBrightness", "PanelSound", "PanelControlls"})
            panels += shown(p) ? 1 : 0;
        EXPECT_EQ(panels, 1);
    }
}

TEST_F(TitleMenuTest, TheBackKeyIsIgnoredWithinATenthOfASecondOfAnyKey) {
    enterTitle();
    menu->ShowAudio();
    // Two back presses 0.05 s apart: only the first acts.
    announce(InputManager::KeyName::ActionBottom, true);
    EXPECT_EQ(menu->activePanel->name(), "PanelOption");
    t.runFor(0.04f);
    announce(InputManager::KeyName::ActionBottom, true);
    // Had the second press acted, it would have led from the options to the main panel. Staying
    // here is the proof that it was ignored.
    EXPECT_EQ(menu->activePanel->name(), "PanelOption");
    t.runFor(0.2f);
    // The release of another key starts the block too.
    menu->ShowAudio();
    // The d-pad has no task of its own on this panel, and its release still starts the block. That
    // is why the Menu press 0.04 s later does nothing, while the one after 0.16 s further down
    // leads back.
    announce(InputManager::KeyName::DPad_UP, false);
    t.runFor(0.04f);
    announce(InputManager::KeyName::Menu, true);
    EXPECT_EQ(menu->activePanel->name(), "PanelSound");
    t.runFor(0.2f);
    announce(InputManager::KeyName::DPad_UP, false);
    t.runFor(0.16f);
    announce(InputManager::KeyName::Menu, true);
    EXPECT_EQ(menu->activePanel->name(), "PanelOption");
}

TEST_F(TitleMenuTest, TheSettingsAreWrittenOnlyOnArrivalAtTheMainPanelAfterAChange) {
    enterTitle();
    const int atStart = settingsWrites();
    EXPECT_EQ(atStart, 0);
    menu->ShowOption();
    menu->ShowAudio();
    SaveDataHandler::Instance()->gs.music(0.2f);
    // The flag decides about the write, not the value itself. Further down it is set without any
    // setting being changed, and the file is written all the same.
    menu->optionsChanged = true;
    menu->ShowOption();
    // The options panel is only a stop on the way, so the change stays pending until the main
    // panel is reached.
    EXPECT_EQ(settingsWrites(), 0);
    menu->ShowMenu();
    EXPECT_EQ(settingsWrites(), 1);
    EXPECT_FALSE(menu->optionsChanged);
    EXPECT_TRUE(std::filesystem::exists(folder / GameSettings::kFileName));
    menu->ShowOption();
    menu->ShowMenu();
    EXPECT_EQ(settingsWrites(), 1) << "nothing changed";
    // The first brightness set-up ends without writing; the next return does.
    menu->ShowFirstBrightness();
    // During the first set-up there is no panel to go back to, so only "continue" is offered.
    // Opened from the options, the same panel swaps the two buttons.
    EXPECT_FALSE(shown("PanelBrightness/back"));
    EXPECT_TRUE(shown("PanelBrightness/continue"));
    menu->optionsChanged = true;
    menu->ShowMenuAfterBright();
    EXPECT_EQ(menu->activePanel->name(), "PanelMenu");
    EXPECT_EQ(settingsWrites(), 1);
    // The flag survives this way to the main panel, so the change is not lost: the next ShowMenu()
    // writes it and brings the total to two.
    EXPECT_TRUE(menu->optionsChanged);
    menu->ShowBrightness();
    EXPECT_TRUE(shown("PanelBrightness/back"));
    EXPECT_FALSE(shown("PanelBrightness/continue"));
    menu->ShowMenu();
    EXPECT_EQ(settingsWrites(), 2);
}

TEST_F(TitleMenuTest, TheCreditsFadeIn34StepsAndASecondPressIsIgnored) {
    enterTitle();
    menu->ShowCredits();
    // The second press comes before any frame has run, when the fade has been asked for but has
    // not yet made a step.
    menu->ShowCredits();
    auto* img = menu->fadeImg.get();
    ASSERT_TRUE(img->gameObject()->activeSelf());
    int steps = 0;
    // The limit of 100 ends the loop if the credits never load. The scene check below then fails
    // instead of the test running on.
    while (t.world.activeScene().name == "menu" && steps < 100) {
        t.frames(1);
        ++steps;
    }
    EXPECT_EQ(t.world.activeScene().name, "Credit");
    // The lower bound makes sure that the fade runs to its end before the load. The upper one
    // leaves three frames for the start and for the change of scene.
    EXPECT_GE(steps, 34);
    EXPECT_LE(steps, 37) << "34 steps, then the load";
}

TEST_F(TitleMenuTest, NoGameStartsWhileTheCreditsFade) {
    enterTitle();
    menu->ShowCredits();
    // Both ways into a game are tried, since each could create the singleton and set a second
    // change of scene against the one to the credits.
    menu->StartNewGame();
    menu->LoadGame();
    EXPECT_EQ(GameSingleton::Instance(), nullptr);
}

TEST(MenuAnimation, TheWaitFeedsTheBackgroundsCounterAndTheBackgroundResetsIt) {
    eng::test::TestWorld t;
    // Made after the world it works on, so it is also destroyed before it.
    eng::AnimationSystem animation(t.world);
    std::string err;
    // Waiting until "cpt" passes 0.5, then the background plays for a second.
    auto controller = eng::AnimatorController::fromText(R"({
      "parameters": [{"name": "cpt", "type": "float"}],
      "layers": [{"name": "Base Layer", "states": [
        {"name": "Waiting", "transitions": [{"to": "MenuBackground", "conditions": [{"param": "cpt", "op": "greater", "value": 0.5}]}]},
        {"name": "MenuBackground", "transitions": [{"to": "Waiting", "exitTime": 1}]}]}]})",
                                                        "title.controller", err);
    ASSERT_TRUE(controller) << err;
    auto* go = t.world.createObject("background");
    auto* anim = go->addComponent<eng::Animator>();
    anim->setController(controller);
    auto* ma = go->addComponent<MenuAnimation>();
    // The link is set before the first frame, so the counter reaches the animator from the start.
    ma->anim = anim;
    // After 0.3 s the counter is still below 0.5 and the state keeps waiting. The tolerance covers
    // time being counted in whole frames.
    t.runFor(0.3f);
    EXPECT_NEAR(ma->cpt, 0.3f, 0.03f);
    EXPECT_FLOAT_EQ(anim->getFloat("cpt"), ma->cpt);
    // This makes 0.7 s in all. The threshold was passed at about 0.5 s, so the background has
    // played for only some 0.2 s of its second and cannot have gone back to waiting yet.
    t.runFor(0.4f);
    EXPECT_EQ(anim->currentStateName(), "MenuBackground");
    EXPECT_FLOAT_EQ(ma->cpt, 0);
    // The animator's own parameter has to be zero as well. If it stayed above 0.5, the return to
    // "Waiting" would lead straight back to the background.
    EXPECT_FLOAT_EQ(anim->getFloat("cpt"), 0);
}

}  // namespace
