// The screen controller: the gamepad focus and its selector, the click block
// and the stick wait, slider rows, the pointer's focus and press, the
// possession hint, and the toolkit's own keys.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/core/GameSingleton.h"
#include "game/core/Utils.h"
#include "game/interface/MainMenuController.h"
#include "tests/game/interface/MenuTestSupport.h"

namespace {

using Menu = MainMenuController::CurrentMenu;

// Four entries: two buttons, a slider row and a button that is off; a
// selector, a controls screen, and the possession hint.
const char* kScene = R"({"objects": [
  {"name": "Canvas_UI", "components": [{"type": "Canvas"},
     {"type": "MainMenuController", "_selector": "Canvas_UI/selector",
      "menu_buttons": ["Canvas_UI/New", "Canvas_UI/Options", "Canvas_UI/Sound", "Canvas_UI/Hidden", "Canvas_UI/Back"],
      "menuControls": "Canvas_UI/controls", "btnControlsBack": "Canvas_UI/controls/back"}],
   "children": [
    {"name": "New", "position": [0, 100, 0], "components": [{"type": "RectTransform", "sizeDelta": [200, 40]}, {"type": "Image"}, {"type": "Button"}],
     "children": [{"name": "label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "New game", "fontSize": 22}]}]},
    {"name": "Options", "position": [0, 50, 0], "components": [{"type": "RectTransform", "sizeDelta": [200, 40]}, {"type": "Image"}, {"type": "Button"}],
     "children": [{"name": "label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Options menu", "fontSize": 22}]}]},
    {"name": "Sound", "position": [0, 0, 0], "components": [{"type": "RectTransform", "sizeDelta": [200, 40]}, {"type": "Image"}, {"type": "Button"}],
     "children": [{"name": "Scrollbar", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Scrollbar"}]},
                  {"name": "label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Sound", "fontSize": 22}]}]},
    {"name": "Hidden", "active": false, "position": [0, -50, 0], "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Back", "position": [0, -100, 0], "components": [{"type": "RectTransform", "sizeDelta": [200, 40]}, {"type": "Image"}, {"type": "Button"}],
     "children": [{"name": "label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Back", "fontSize": 20}]}]},
    {"name": "selector", "components": [{"type": "RectTransform", "sizeDelta": [10, 10]}, {"type": "Image"}]},
    {"name": "controls", "active": false, "components": [{"type": "RectTransform"}],
     "children": [{"name": "back", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "possesibleUi", "active": false, "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"}],
     "children": [{"name": "glyph", "components": [{"type": "RectTransform"}]}]}
   ]}
]})";

// Every test loads the same canvas and picks the scene name itself, because the controller behaves
// differently in the title scene ("menu") than in a level. The fixture keeps raw pointers into the
// loaded scene, so they are only good until the next enter().
struct MainMenuTest : menutest::MenuWorld {
    MainMenuController* mmc = nullptr;
    std::vector<std::string> clicks;
    // May be called more than once in a test. The controller pointer is fetched again each time,
    // while the recorded clicks carry over from the scene before.
    void enter(const std::string& sceneName = "menu") {
        enterScene(sceneName, kScene);
        mmc = t.find("Canvas_UI")->getComponent<MainMenuController>();
        ASSERT_NE(mmc, nullptr);
        // Listeners go on the four active entries only, so a click on "Hidden" or on the controls
        // screen's back button would leave no record. Each lambda copies the pointer to a string
        // literal, which stays valid long after the loop has ended.
        for (const char* name : {"New", "Options", "Sound", "Back"})
            button(std::string("Canvas_UI/") + name)->onClick.addListener([this, name] { clicks.push_back(name); });
    }
    // A missing focus reads as "(none)", so a test can compare it like any name and does not touch
    // a null reference.
    std::string focused() const { return mmc->cur_selected ? mmc->cur_selected->name() : std::string("(none)"); }
    eng::GameObject* selector() { return mmc->_selector.get(); }
    bool selectorShown() { return mmc->_selector->activeSelf(); }
    // Counted frames until the title scene's first click block is over.
    void waitOutClickBlock() { t.frames(int(MainMenuController::kClickBlockFrames) + 2); }
};

TEST_F(MainMenuTest, TheTitleSceneStartsOnItsMainPageWithTheClickBlocked) {
    enter();
    EXPECT_EQ(mmc->curMenu(), Menu::Main);
    EXPECT_TRUE(mmc->timeBlock);
    EXPECT_TRUE(t.log.contains("MAIN MENU STARTED!"));
    // Nothing is focused yet, so the selector still sits at its parking position and not on an
    // entry.
    EXPECT_EQ(selector()->transform()->position(), MainMenuController::kSelectorAway);
    // A level keeps no page until the level singleton gives one.
    enter("01_01_hall");
    EXPECT_EQ(mmc->curMenu(), Menu::None);
    EXPECT_FALSE(mmc->timeBlock);
}

TEST_F(MainMenuTest, AGamepadClickIsRefusedWithin25CountedFramesOfTheLast) {
    enter();
    useGamepad();
    EXPECT_EQ(focused(), "New") << "switching to the pad focuses the first active entry";
    // The pad already has "New" in focus here, so only the block of the freshly entered title
    // scene can be the reason that no click arrives.
    pad(eng::PadButton::A);
    EXPECT_TRUE(clicks.empty()) << "the title scene starts blocked";
    waitOutClickBlock();
    // The first of these two presses is accepted and starts the block anew, which is what refuses
    // the second. Both must follow each other without a wait, or the second would count as well.
    pad(eng::PadButton::A);
    pad(eng::PadButton::A);
    EXPECT_EQ(clicks, (std::vector<std::string>{"New"})) << "the second press came within the block";
    waitOutClickBlock();
    pad(eng::PadButton::A);
    // Four presses were made in all. The first fell in the scene's opening block and the third in
    // the block of the second, which leaves two clicks.
    EXPECT_EQ(clicks, (std::vector<std::string>{"New", "New"}));
}

TEST_F(MainMenuTest, TheStickMovesOneEntryThenWaits15FramesAndNeverWraps) {
    enter();
    useGamepad();
    ASSERT_EQ(focused(), "New");
    // The first step comes at once, without a wait. Only the repeats of a held stick are spaced
    // out.
    stick(0, -1);  // held down from here on
    EXPECT_EQ(focused(), "Options");
    t.frames(14);
    EXPECT_EQ(focused(), "Options") << "still waiting";
    // With the 14 frames before, this makes 16, just past the wait of 15, so exactly one more step
    // has been taken.
    t.frames(2);
    EXPECT_EQ(focused(), "Sound");
    t.frames(16);
    EXPECT_EQ(focused(), "Back") << "the inactive entry is skipped";
    // At about 16 frames a step, 40 frames leave room for two more moves. A list that wrapped
    // round would therefore have left "Back" by now.
    t.frames(40);
    EXPECT_EQ(focused(), "Back") << "no wrap to the first";
    // The stick must be let go first, or its downward repeats would work against the d-pad's
    // upward presses.
    stick(0, 0);
    // The d-pad walks back up, one entry a press, and stops at the top.
    for (const char* expected : {"Sound", "Options", "New", "New"}) {
        // The presses follow each other without a wait, so the stick's pause does not hold back
        // the d-pad. Going up skips the inactive entry too, and the fourth press finds "New"
        // already at the top.
        pad(eng::PadButton::DPadUp);
        EXPECT_EQ(focused(), expected);
    }
}

TEST_F(MainMenuTest, SliderRowsStepByATenthAPressAndByAFiftiethAFrameOfStick) {
    enter();
    useGamepad();
    eng::Scrollbar* bar = scrollbar("Canvas_UI/Sound/Scrollbar");
    // Starting from the middle leaves room for steps both ways, so no expected value is touched by
    // the ends of the bar's range.
    bar->setValue(0.5f);
    // Not a slider row: the d-pad leaves the bar alone.
    pad(eng::PadButton::DPadRight);
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);
    // Two presses lead from "New" over "Options" to "Sound", the one entry that has a Scrollbar as
    // a child.
    pad(eng::PadButton::DPadDown);
    pad(eng::PadButton::DPadDown);
    ASSERT_EQ(focused(), "Sound");
    t.frames(16);  // the d-pad's own stick wait
    // One press to the right takes 0.5 to 0.6. The two to the left that follow take it to 0.4, and
    // no wait is needed between them.
    pad(eng::PadButton::DPadRight);
    EXPECT_NEAR(bar->value(), 0.6f, 1e-5);
    pad(eng::PadButton::DPadLeft);
    pad(eng::PadButton::DPadLeft);
    EXPECT_NEAR(bar->value(), 0.4f, 1e-5);
    stick(1, 0);
    // Setting the stick already runs a frame, so these four make five steps of 0.02: 0.4 becomes
    // 0.5. The row answers in each frame and does not wait 15 frames as a move between entries
    // does.
    t.frames(4);
    EXPECT_NEAR(bar->value(), 0.4f + 5 * 0.02f, 1e-4) << "one step in each of five frames";
    stick(-1, 0);
    // Again one frame comes from setting the stick and one from here. Two steps back take 0.5 to
    // 0.46.
    t.frames(1);
    EXPECT_NEAR(bar->value(), 0.46f, 1e-4);
}

TEST_F(MainMenuTest, SwitchingDevicesFocusesOrClearsAndShowsOrHidesTheSelector) {
    enter();
    EXPECT_FALSE(selectorShown());
    // With the keyboard the toolkit's arrows start at the first entry.
    mmc->SelectDefault();
    key(eng::KeyCode::Down);
    // Two kinds of focus are kept apart here: the event system's selected object, which the arrow
    // keys move, and the controller's cur_selected. With the keyboard only the first is set, and
    // with the gamepad both name the same entry.
    EXPECT_EQ(eng::EventSystem::current()->currentSelectedGameObject(), t.find("Canvas_UI/New"));
    EXPECT_EQ(focused(), "(none)") << "the selector's focus is the gamepad's";
    useGamepad();
    t.frames(1);
    EXPECT_EQ(focused(), "New");
    EXPECT_TRUE(selectorShown());
    EXPECT_EQ(eng::EventSystem::current()->currentSelectedGameObject(), t.find("Canvas_UI/New"));
    // The selector lands on the entry at the end of the frame.
    EXPECT_EQ(selector()->transform()->position(), t.find("Canvas_UI/New")->transform()->position());
    // The tap lands on the screen as a pointer press, which makes the mouse the current device.
    // That change drops the gamepad's focus, and without a focus the selector has nothing to mark.
    tap({10, 10});
    EXPECT_EQ(manager->inputDevice(), InputManager::InputDevice::Mouse);
    EXPECT_EQ(focused(), "(none)");
    EXPECT_FALSE(selectorShown());
}

TEST_F(MainMenuTest, TheSelectorIsSizedFromTheEntrysText) {
    struct Case {
        int length, size;
        float width;
    };
    // The cases of 30 and 31 characters pin the edge where the width jumps from 70 to 105. The
    // case of 10 characters at size 20 is as narrow as 5 at size 22, which shows that the font
    // size counts besides the length.
    for (const Case& c : {Case{12, 22, 70}, Case{5, 22, 35}, Case{8, 22, 49}, Case{10, 20, 35}, Case{30, 22, 70},
                          Case{31, 22, 105}})
        EXPECT_FLOAT_EQ(MainMenuController::selectorWidth(c.length, c.size), c.width) << c.length << " at " << c.size;
    enter();
    useGamepad();
    pad(eng::PadButton::DPadDown);  // "Options menu": 12 characters at 22
    // The selector is fitted during the frame, so the new focus needs one more frame before its
    // size can be read.
    t.frames(1);
    auto* rt = selector()->getComponent<eng::RectTransform>();
    // The width of 70 is the one the table gives for 12 characters at 22. The scene made the
    // selector 10 by 10, so both numbers must come from the controller.
    EXPECT_EQ(rt->sizeDelta(), (eng::Vec2{70, 50}));
    EXPECT_EQ(mmc->font_size, 22);
}

TEST_F(MainMenuTest, OtherScreensHideTheSelectorAndStopTheClickBlock) {
    enter();
    useGamepad();
    t.frames(1);
    ASSERT_TRUE(selectorShown());
    mmc->setCurMenu(Menu::Journal);
    // Only a few frames have passed since the scene was entered, so the block is still on and its
    // counter stands somewhere below the limit.
    const float counted = mmc->blockCounter;
    // This is longer than the block of 25 frames, so a counter that kept running would have ended
    // it. The exact comparison of the two floats holds because the counter is not touched at all
    // on another page.
    t.frames(40);
    EXPECT_FALSE(selectorShown());
    EXPECT_TRUE(mmc->timeBlock);
    EXPECT_EQ(mmc->blockCounter, counted);
    // The title menu's confirmation box hides it as well.
    mmc->setCurMenu(Menu::Main);
    mmc->hideSelector = true;
    t.frames(1);
    EXPECT_FALSE(selectorShown());
    // The page is still the main one, so clearing the flag alone brings the selector back a frame
    // later.
    mmc->hideSelector = false;
    t.frames(1);
    EXPECT_TRUE(selectorShown());
}

TEST_F(MainMenuTest, ThePossessionHintShowsOnlyInPlayAndFadesOver198Frames) {
    enter("01_01_hall");
    // The hint starts inactive, so it is reached through its parent's transform and kept for the
    // whole test.
    eng::GameObject* hint = t.find("Canvas_UI")->transform()->find("possesibleUi")->gameObject();
    mmc->setCurMenu(Menu::Main);
    mmc->ShowPossesibleUI(true);
    EXPECT_FALSE(hint->activeSelf()) << "a menu is open";
    mmc->setCurMenu(Menu::None);
    // The call made while the menu was open is not remembered. Closing the menu does not show the
    // hint, so it has to be asked for again.
    mmc->ShowPossesibleUI(true);
    ASSERT_TRUE(hint->activeSelf());
    auto* group = hint->getComponent<eng::CanvasGroup>();
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_FALSE(hint->transform()->child(0)->gameObject()->activeSelf()) << "no pad glyph by touch";
    int frames = 0;
    // The limit of 400 ends the loop even if the hint never finished its fade, and the count below
    // then fails instead of the test hanging.
    while (mmc->showPossUI && frames < 400) {
        t.frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 198);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    // On a change of device the glyph follows.
    useGamepad();
    // The glyph is switched although the hint has already faded out, so the change of device alone
    // decides it and not a new call to show the hint.
    EXPECT_TRUE(hint->transform()->child(0)->gameObject()->activeSelf());
}

TEST_F(MainMenuTest, TheControlsScreenNeedsARunningGame) {
    enter();
    mmc->ShowControls();
    // No GameSingleton exists in this scene, so the request is dropped and the screen stays
    // inactive. Closing a screen that never opened must not change the page either.
    EXPECT_FALSE(t.find("Canvas_UI/controls"));
    mmc->HideControls();
    EXPECT_EQ(mmc->curMenu(), Menu::Main);
}

TEST_F(MainMenuTest, InAGameTheControlsScreenOpensOverThePlayAndClosesOnTheBackKey) {
    enter("01_01_hall");
    // The caller lists are static and outlive a test. They are emptied here so that the counts
    // below start from zero, and again at the end so that the next test finds nothing left in
    // them.
    Utils::resetCaller();
    auto* helper = t.world.createObject("LevelHelper");
    // This object is what makes the scene a running game. Without it ShowControls does nothing, as
    // the test before shows.
    helper->addComponent<GameSingleton>();
    useGamepad();
    mmc->ShowControls();
    eng::GameObject* screen = mmc->menuControls.get();
    ASSERT_TRUE(screen->activeSelf());
    EXPECT_EQ(screen->transform()->localPosition(), (eng::Vec3{0, 0, -15}));
    EXPECT_EQ(mmc->curMenu(), Menu::Controls);
    EXPECT_EQ(focused(), "back");
    // While the screen is open it holds one entry in each of these lists. Closing has to take them
    // out again, or they would stay behind after the screen is gone.
    EXPECT_EQ(Utils::callersPlayer.size(), 1u);
    EXPECT_EQ(Utils::callersPortal.size(), 1u);
    t.frames(1);
    EXPECT_TRUE(selectorShown()) << "the selector runs on the controls screen";
    pad(eng::PadButton::B);
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_EQ(mmc->curMenu(), Menu::None);
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_TRUE(Utils::callersScroll.empty());
    Utils::resetCaller();
}

TEST_F(MainMenuTest, ThePointerFocusesByNameAndClicksOnlyOnTheMainPage) {
    enter();
    CursorScript::OnPointerOverEvent(t.find("Canvas_UI/Options"));
    EXPECT_EQ(focused(), "Options");
    CursorScript::OnPointerOverEvent(nullptr);
    EXPECT_EQ(focused(), "Options") << "nothing hovered changes nothing";
    CursorScript::OnObjectPointerDownEvent(t.find("Canvas_UI/Back"));
    // The title scene's click block is still on at this point, yet the click arrives: the block
    // holds back the gamepad's presses and not the pointer's.
    EXPECT_EQ(clicks, (std::vector<std::string>{"Back"}));
    mmc->setCurMenu(Menu::Journal);
    CursorScript::OnObjectPointerDownEvent(t.find("Canvas_UI/Back"));
    EXPECT_EQ(clicks.size(), 1u);
    // Only a gamepad's presses click through the focus.
    mmc->setCurMenu(Menu::Main);
    // The block has to be over first. Otherwise it could be the reason for the missing click, and
    // the test would say nothing about the device.
    waitOutClickBlock();
    announce(InputManager::KeyName::ActionRight, true);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(MainMenuTest, TheHoverLeavesAFieldBeingTypedInItsFocus) {
    enter();
    // The box is not among the controller's entries, so only the event system knows it as
    // selected.
    auto* box = t.world.createObject("InputBox", t.find("Canvas_UI")->transform());
    box->addComponent<eng::RectTransform>();
    box->addComponent<eng::Image>();
    auto* field = box->addComponent<eng::InputField>();
    t.frames(1);
    field->activateInputField();
    ASSERT_TRUE(field->isFocused());
    // Without the check for typing this hover would move the selection to "Options" and take the
    // field's focus in the middle of a word.
    CursorScript::OnPointerOverEvent(t.find("Canvas_UI/Options"));
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(eng::EventSystem::current()->currentSelectedGameObject(), box);
    // Once it is done with, the hover focuses by name again.
    field->deactivateInputField();
    CursorScript::OnPointerOverEvent(t.find("Canvas_UI/Options"));
    EXPECT_EQ(focused(), "Options");
}

TEST_F(MainMenuTest, WithAGamepadTheToolkitsKeysAreOffUnlessADropDownListIsOpen) {
    enter();
    eng::EventSystem* es = eng::EventSystem::current();
    t.frames(1);
    EXPECT_TRUE(es->sendNavigationEvents) << "keyboard and mouse keep the toolkit's keys";
    useGamepad();
    t.frames(1);
    EXPECT_FALSE(es->sendNavigationEvents);
    // A list that opens takes the keys, and the selector leaves them alone.
    auto* list = t.world.createObject("Dropdown", t.find("Canvas_UI")->transform());
    list->addComponent<eng::RectTransform>();
    auto* dd = list->addComponent<eng::Dropdown>();
    dd->addOptions(std::vector<std::string>{"a", "b"});
    // The list is built from a template, so it needs an object with an item under it that carries
    // a Toggle. All of it must be in place before show() is called.
    auto* tpl = t.world.createObject("Template", list->transform());
    tpl->addComponent<eng::RectTransform>();
    auto* item = t.world.createObject("Item", tpl->transform());
    item->addComponent<eng::RectTransform>();
    item->addComponent<eng::Toggle>();
    dd->itemTemplate = tpl->getComponent<eng::RectTransform>();
    dd->show();
    ASSERT_TRUE(dd->isExpanded());
    t.frames(1);
    EXPECT_TRUE(es->sendNavigationEvents);
    // The name is taken just before the press, so the check holds whichever entry has the focus at
    // that moment.
    const std::string before = focused();
    pad(eng::PadButton::DPadDown);
    EXPECT_EQ(focused(), before);
    dd->hide();
    // The keys are given back in the controller's own frame step, after the list has closed, so
    // the flag cannot be read right after hide().
    t.frames(2);
    EXPECT_FALSE(es->sendNavigationEvents);
}

}  // namespace
