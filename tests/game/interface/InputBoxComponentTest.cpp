// The input box: opening under the pointer inside the canvas, the ghost and
// the shortcuts held while it is open, typed text checked on every change and
// a right answer closing it 0.25 s later, cancelling after one second, the
// hint on Return; the letter keys where the platform has no keyboard of its
// own (typing without cancelling the box); and instant messages on a tap.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LetterKeys.h"
#include "engine/ui/RectTransform.h"
#include "game/enigmas/ActionAskForInputComponent.h"
#include "game/interface/InputBoxComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/MouseComponent.h"
#include "tests/game/interface/BoxTestSupport.h"

namespace {

struct InputBoxTest : boxtest::BoxWorld {
    void SetUp() override {
        eng::ScreenKeyboard::reset();
        BoxWorld::SetUp();
        ghostie = ghost->addComponent<GhostieComponent>();
        door = t.world.createObject("door");
        door->addComponent<MessageBoxComponent>();
        enigma = door->addComponent<EnigmaComponent>();
        box = door->addComponent<InputBoxComponent>();
        box->idWrongInput = "look_hint";
        asking = door->addComponent<ActionAskForInputComponent>();
        asking->correctInput = "LUMEN";
        t.frames(1);
    }

    void pointerAt(eng::Vec2 screen) {
        frameWith([screen](eng::InputDevices& d) { d.mouseMoveEvent(screen); });
    }
    void open(eng::Vec2 screen = {640, 360}) {
        pointerAt(screen);
        asking->doIt();
    }
    void type(const std::string& text) {
        frameWith([text](eng::InputDevices& d) { d.textEvent(text); });
    }
    void returnKey() {
        frameWith([](eng::InputDevices& d) { d.keyEvent(eng::KeyCode::Return, true); });
        frameWith([](eng::InputDevices& d) { d.keyEvent(eng::KeyCode::Return, false); });
    }
    static void tapKey() {
        Key k("ActionRight_Android", InputManager::KeyName::ActionRight);
        k.curState = Key::KeyState::Pressed;
        InputManager::OnInputEvent(k);
    }
    void TearDown() override {
        BoxWorld::TearDown();
        eng::ScreenKeyboard::reset();
    }
    eng::Vec2 boxCorner() const { return box->newCamBox->transform()->localPosition().xy(); }
    // The screen point of a letter key's centre ("" the back-space key).
    eng::Vec2 keyAt(const std::string& letter) const {
        eng::LetterKey* k = box->keys ? box->keys->key(letter) : nullptr;
        EXPECT_TRUE(k) << letter;
        if (!k) return {};
        eng::RectTransform* r = eng::rectOf(k->transform());
        return r->localToScreen(r->rect().center());
    }
    void click(eng::Vec2 screen) {
        frameWith([screen](eng::InputDevices& d) { d.mouseMoveEvent(screen); });
        frameWith([](eng::InputDevices& d) { d.mouseButtonEvent(0, true); });
        frameWith([](eng::InputDevices& d) { d.mouseButtonEvent(0, false); });
    }
    bool held() const { return ghostie->disabled && level->disableHUD; }

    GhostieComponent* ghostie = nullptr;
    eng::GameObject* door = nullptr;
    EnigmaComponent* enigma = nullptr;
    InputBoxComponent* box = nullptr;
    ActionAskForInputComponent* asking = nullptr;
};

TEST_F(InputBoxTest, ARightAnswerInLowerCaseClosesTheBoxAQuarterSecondLater) {
    open();
    ASSERT_TRUE(box->BoxOn());
    ASSERT_TRUE(box->newCamBox);
    EXPECT_EQ(box->newCamBox->name(), "InputBox");
    EXPECT_EQ(box->newCamBox->transform()->parent(), canvas->transform());
    EXPECT_TRUE(held());
    ASSERT_TRUE(box->input);
    EXPECT_TRUE(box->input->isFocused());

    type("lum");
    EXPECT_EQ(box->input->text(), "lum");
    EXPECT_FALSE(box->blockMessage);
    type("en");
    EXPECT_TRUE(box->blockMessage);
    EXPECT_FALSE(enigma->trigger);
    t.runFor(0.2f);
    EXPECT_TRUE(box->BoxOn());
    EXPECT_FALSE(enigma->trigger);
    t.runFor(0.1f);
    EXPECT_TRUE(enigma->trigger);
    EXPECT_TRUE(solved("door"));
    EXPECT_FALSE(box->BoxOn());
    EXPECT_FALSE(box->newCamBox);
    EXPECT_FALSE(held());
    t.frames(1);
    EXPECT_FALSE(t.world.find("Canvas_UI/InputBox"));
}

TEST_F(InputBoxTest, CancellingWaitsOneSecondAndSolvesNothing) {
    for (auto cancel : {&InputBoxTest::tapKey, &boxtest::BoxWorld::backKey}) {
        open();
        t.runFor(0.5f);
        cancel();
        EXPECT_TRUE(box->BoxOn());
        t.runFor(0.6f);
        cancel();
        EXPECT_FALSE(box->BoxOn());
        EXPECT_FALSE(held());
        EXPECT_FALSE(enigma->trigger);
        t.frames(1);
    }
    // A wrong word leaves the box open, and says nothing by itself.
    open();
    type("lumes");
    t.runFor(1);
    EXPECT_TRUE(box->BoxOn());
    EXPECT_FALSE(box->blockMessage);
    EXPECT_EQ(bubbles(), 0);
}

TEST_F(InputBoxTest, ReturnTogglesTheHintUntilTheAnswerIsRight) {
    open();
    returnKey();
    EXPECT_TRUE(box->MessageIsDisplay);
    auto* speaker = door->getComponent<MessageBoxComponent>();
    ASSERT_TRUE(speaker->newCamBox);
    EXPECT_EQ(textOf(speaker), "look_hint");
    // At the hint's place, held by no lock.
    EXPECT_EQ(playerLocks(speaker->lockKey()), 0);
    returnKey();
    EXPECT_FALSE(box->MessageIsDisplay);
    EXPECT_FALSE(speaker->newCamBox);
    // Return ended the field's edit; typing goes on.
    EXPECT_TRUE(box->input->isFocused());
    returnKey();
    EXPECT_TRUE(box->MessageIsDisplay);
    // After the first second the keyboard's Return and Backspace still
    // edit: they do not cancel the box.
    t.runFor(1.1f);
    type("LUMENS");
    frameWith([](eng::InputDevices& d) { d.keyEvent(eng::KeyCode::Backspace, true); });
    frameWith([](eng::InputDevices& d) { d.keyEvent(eng::KeyCode::Backspace, false); });
    EXPECT_TRUE(box->BoxOn());
    EXPECT_EQ(box->input->text(), "LUMEN");
    returnKey();
    EXPECT_TRUE(box->MessageIsDisplay);
    t.runFor(0.3f);
    // Closing takes the hint away.
    EXPECT_FALSE(box->BoxOn());
    EXPECT_FALSE(box->MessageIsDisplay);
    EXPECT_FALSE(speaker->newCamBox);
}

TEST_F(InputBoxTest, TheBoxOpensAtThePointerAndStaysInsideTheCanvas) {
    // The box alone, where the platform's keyboard comes up.
    eng::ScreenKeyboard::pretendSupported(true);
    const eng::Vec2 size{200, 50};
    const eng::Vec2 canvasSz = canvasSize();
    struct Case {
        const char* what;
        eng::Vec2 screen;
        eng::Vec2 corner;  // in canvas units from the centre
    };
    const Case cases[] = {
        {"near the left: at the pointer", {40, 360}, {40 - 640, 0}},
        {"at the centre", {640, 360}, {0, 0}},
        {"near the right: moved left", {1270, 360}, {640 - size.x, 0}},
        {"near the top right corner: moved left and down", {1270, 715}, {640 - size.x, 360 - size.y}},
    };
    ASSERT_EQ(canvasSz, (eng::Vec2{1280, 720}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.screen);
        EXPECT_NEAR(boxCorner().x, c.corner.x, 0.5f);
        EXPECT_NEAR(boxCorner().y, c.corner.y, 0.5f);
        EXPECT_EQ(eng::rectOf(box->newCamBox->transform())->size(), size);
        box->close = true;
        t.frames(1);
    }
    EXPECT_EQ(InputBoxComponent::placeAt({-700, -400}, size, canvasSz), (eng::Vec2{-640, -360}));
    // A panel hanging below: the box moves up, or left for a wider panel.
    const eng::Vec2 below{300, 100};
    EXPECT_EQ(InputBoxComponent::placeAt({0, 0}, size, below, canvasSz), (eng::Vec2{0, 0}));
    EXPECT_EQ(InputBoxComponent::placeAt({-700, -400}, size, below, canvasSz), (eng::Vec2{-640, -260}));
    EXPECT_EQ(InputBoxComponent::placeAt({600, 0}, size, below, canvasSz), (eng::Vec2{340, 0}));
}

// A tap moves the game's cursor and the pad pushes it, but neither moves
// the system's mouse pointer: the box opens under the cursor.
TEST_F(InputBoxTest, TheBoxOpensUnderTheGamesCursorWhereverTheMousePointerIs) {
    eng::ScreenKeyboard::pretendSupported(true);
    auto* cursor = t.world.createObject("Cursor")->addComponent<CursorScript>();
    t.frames(1);
    const eng::Vec3 w = camera->screenToWorldPoint({1000, 380, 0});
    cursor->transform()->setPosition({w.x, w.y, -1});
    open({40, 100});
    EXPECT_NEAR(boxCorner().x, 1000 - 640, 0.5f);
    EXPECT_NEAR(boxCorner().y, 380 - 360, 0.5f);
}

TEST_F(InputBoxTest, TheLetterKeysTypeTheAnswerWithoutCancellingTheBox) {
    open({640, 600});
    ASSERT_TRUE(box->keys);
    EXPECT_TRUE(box->keys->gameObject()->activeInHierarchy());
    t.frames(1);
    ASSERT_EQ(box->keys->keys().size(), 27u);
    // The panel hangs under the field, both inside the canvas.
    const eng::Vec2 top = keyAt("A");
    EXPECT_LT(top.y, 600);
    EXPECT_GT(keyAt("Z").y, 0);
    t.runFor(1.1f);
    // A tap on a key (after the first second) types; one beside the panel still cancels.
    for (const char* l : {"L", "U", "X", ""}) click(keyAt(l));
    EXPECT_TRUE(box->BoxOn());
    EXPECT_EQ(box->input->text(), "LU");
    EXPECT_TRUE(box->input->isFocused());
    for (const char* l : {"M", "E"}) click(keyAt(l));
    EXPECT_EQ(box->input->text(), "LUME");
    EXPECT_FALSE(box->blockMessage);
    click(keyAt("N"));
    EXPECT_TRUE(box->blockMessage);
    t.runFor(0.3f);
    EXPECT_TRUE(solved("door"));
    EXPECT_FALSE(box->BoxOn());
    EXPECT_EQ(eng::LetterKeys::shownCount(), 0);

    open({640, 600});
    t.frames(1);
    t.runFor(1.1f);
    click({100, 100});
    EXPECT_FALSE(box->BoxOn());
}

TEST_F(InputBoxTest, ThePadsAOnAKeyTypesItsBAndTheBackKeyCancel) {
    open();
    t.frames(1);
    t.runFor(1.1f);
    ASSERT_TRUE(box->keys);
    // With the keys the pad's A never cancels, even before it reached them.
    int pad = -1;
    frameWith([&pad](eng::InputDevices& d) {
        pad = d.padConnect("Test pad");
        d.padButtonEvent(pad, eng::PadButton::A, true);
    });
    frameWith([&pad](eng::InputDevices& d) { d.padButtonEvent(pad, eng::PadButton::A, false); });
    EXPECT_TRUE(box->BoxOn());
    eng::LetterKey* k = box->keys->key("L");
    ASSERT_TRUE(k);
    k->select();
    // What the pad's A raises: the toolkit's submit and the game's tap key.
    eng::BaseEventData d;
    k->onSubmit(d);
    tapKey();
    EXPECT_TRUE(box->BoxOn());
    EXPECT_EQ(box->input->text(), "L");
    backKey();
    EXPECT_FALSE(box->BoxOn());
}

TEST_F(InputBoxTest, NoLetterKeysWhereThePlatformHasItsKeyboard) {
    eng::ScreenKeyboard::pretendSupported(true);
    open();
    t.frames(1);
    ASSERT_TRUE(box->keys);
    EXPECT_FALSE(box->keys->gameObject()->activeSelf());
    EXPECT_EQ(eng::LetterKeys::shownCount(), 0);
    EXPECT_EQ(eng::ScreenKeyboard::openRequests(), 1);
}

TEST_F(InputBoxTest, ABoxClosedInItsFrameIsLeftAlone) {
    open();
    t.runFor(0.5f);
    box->close = true;
    t.frames(1);
    EXPECT_FALSE(box->BoxOn());
    EXPECT_FALSE(box->close);
    // The time of a closed box does not run on, and a new box starts afresh.
    const float waited = box->mNextAction;
    t.runFor(0.5f);
    EXPECT_FLOAT_EQ(box->mNextAction, waited);
    open();
    EXPECT_FLOAT_EQ(box->mNextAction, 0);
    EXPECT_FALSE(box->close);
    EXPECT_TRUE(box->input->text().empty());
}

// --- instant messages

struct InstantMessageTest : boxtest::BoxWorld {
    void SetUp() override {
        BoxWorld::SetUp();
        sign = t.world.createObject("sign");
        mouse = sign->addComponent<MouseComponent>();
        // A sign that speaks on a tap opens no action bar.
        mouse->activeMenu = false;
        look = sign->addComponent<MessageBoxComponent>();
        look->idMessage = "look_default";
        instant = sign->addComponent<InstantMessageComponent>();
        other = t.world.createObject("other");
        t.frames(1);
    }
    void down(eng::GameObject* go) { CursorScript::OnObjectPointerDownEvent(go); }
    void up(eng::GameObject* go) { CursorScript::OnObjectPointerUpEvent(go); }

    eng::GameObject* sign = nullptr;
    eng::GameObject* other = nullptr;
    MouseComponent* mouse = nullptr;
    MessageBoxComponent* look = nullptr;
    InstantMessageComponent* instant = nullptr;
};

TEST_F(InstantMessageTest, APressAndAReleaseOnTheObjectShowItsLook) {
    down(sign);
    up(sign);
    EXPECT_EQ(textOf(look), "look_default");
    // The back key closes it at once.
    backKey();
    EXPECT_FALSE(look->BoxOn());
}

TEST_F(InstantMessageTest, TapsThatMustNotSpeak) {
    struct Case {
        const char* what;
        std::function<void()> arrange, tap;
    };
    eng::GameObject* bar = nullptr;
    MessageBoxComponent* speaking = nullptr;
    const std::vector<Case> cases = {
        {"the action bar is open", [&] { bar = t.world.createObject("bar"); bar->setTag("ActionBar"); },
         [&] { down(sign); up(sign); }},
        {"another bubble is open",
         [&] { speaking = boxOn("speaker"); speaking->Display("", "look_other"); },
         [&] { down(sign); up(sign); }},
        {"a press elsewhere released on it", [] {}, [&] { down(other); up(sign); }},
        {"a press on it let go elsewhere, then a release on it", [] {}, [&] { down(sign); up(other); up(sign); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        c.tap();
        EXPECT_FALSE(look->BoxOn());
        if (bar) eng::destroy(bar);
        if (speaking) speaking->DestroyMessageBoxQuiet();
        bar = nullptr;
        speaking = nullptr;
        instant->buttonDown = false;
        t.frames(1);
    }
}

}  // namespace
