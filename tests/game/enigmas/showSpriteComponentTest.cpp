// The close-up picture: fade in on show(), codex, click to close and solve.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/enigmas/showSpriteComponent.h"
#include "tests/game/interface/BoxTestSupport.h"

namespace {

// One object carries the picture, its message box and its click collider, while "exit" stands for
// the rest of the room. The picture starts at opacity 0 with its own collider off.
class CloseUpTest : public boxtest::BoxWorld {
protected:
    void SetUp() override {
        BoxWorld::SetUp();
        ASSERT_EQ(t.load(R"({"objects": [
          {"name": "exit", "components": [{"type": "BoxCollider2D"}]},
          {"name": "paintingEnigma", "components": [{"type": "EnigmaComponent"}]},
          {"name": "closeUp", "components": [
            {"type": "SpriteRenderer", "color": [0.5, 0.6, 0.7, 0]},
            {"type": "BoxCollider2D", "enabled": false},
            {"type": "MessageBoxComponent", "idMessage": "01_01_hall_CloseUpPainting"},
            {"type": "showSpriteComponent", "imgName": "01_01_tableau", "enigmaName": "paintingEnigma",
             "idMessAfterClose": "01_01_hall_PaintingAfter"}]}]})"),
                  0);
        t.frames(1);
        go = t.find("closeUp");
        pic = go->getComponent<showSpriteComponent>();
        rend = go->getComponent<eng::SpriteRenderer>();
        box = go->getComponent<MessageBoxComponent>();
    }
    // Hands the event straight to the input manager; the tests read buttonDown and fadeOut right
    // afterwards, with no frame in between.
    static void key(Key::KeyState state) {
        Key k("ActionBottom_Android", InputManager::KeyName::ActionBottom);
        k.curState = state;
        InputManager::OnInputEvent(k);
    }
    void click() {
        key(Key::KeyState::Pressed);
        key(Key::KeyState::Released);
    }
    void closeBox() {
        // Lets the picture's own bubble go (it is tagged "MessageBox").
        box->destroyMessageBox();
        t.frames(1);
    }
    bool inCodex(const std::string& e) {
        const auto& c = level->GameDataManager()->Codex();
        return std::find(c.begin(), c.end(), e) != c.end();
    }

    eng::GameObject* go = nullptr;
    showSpriteComponent* pic = nullptr;
    eng::SpriteRenderer* rend = nullptr;
    MessageBoxComponent* box = nullptr;
};

TEST_F(CloseUpTest, ShowFadesInRecordsTheCodexAndAClickClosesAndSolves) {
    pic->show();
    // The exit's collider is off while the picture is up. It is back on as soon as the fade-out
    // starts, not when it ends.
    EXPECT_FALSE(t.find("exit")->getComponent<eng::Collider2D>()->enabled());
    t.runFor(0.5f);
    click();  // the release during the fade-in is ignored
    EXPECT_TRUE(pic->fadeIn);
    // 0.5 + 0.6 = 1.1 seconds, just past the one second fade. The earlier click fell halfway
    // through it, before the picture was ready.
    t.runFor(0.6f);
    EXPECT_TRUE(pic->isSpriteReady);
    EXPECT_TRUE(go->getComponent<eng::Collider2D>()->enabled());
    EXPECT_TRUE(inCodex("01_01_tableau"));
    EXPECT_TRUE(box->BoxOn());
    EXPECT_FLOAT_EQ(rend->color.r, 0.5f);

    // The press of the ignored click stays accepted; its release waits.
    EXPECT_TRUE(pic->buttonDown);
    pic->pointerUp(go);  // the look's bubble is open: refused
    EXPECT_FALSE(pic->fadeOut);
    closeBox();
    // buttonDown is still true from the ignored click, and a full new click closes the picture all
    // the same.
    click();
    EXPECT_TRUE(pic->fadeOut);
    EXPECT_TRUE(t.find("exit")->getComponent<eng::Collider2D>()->enabled());
    t.runFor(1.1f);
    EXPECT_FALSE(pic->fadeOut);
    EXPECT_TRUE(solved("paintingEnigma"));
    EXPECT_FALSE(go->getComponent<eng::Collider2D>()->enabled());
    EXPECT_EQ(textOf(box), "That lit window... I should go up there.");
}

TEST_F(CloseUpTest, ABackPressWhileThePictureIsHiddenDoesNothing) {
    // show() has not been called, so the key finds nothing to close, and neither the enigma nor
    // the message box may react.
    click();
    t.frames(2);
    EXPECT_FALSE(solved("paintingEnigma"));
    EXPECT_FALSE(pic->fadeOut);
    EXPECT_FALSE(box->BoxOn());
}

TEST_F(CloseUpTest, APressAcceptedBeforeABoxOpenedWaitsForALaterRelease) {
    pic->show();
    t.runFor(1.1f);
    closeBox();
    key(Key::KeyState::Pressed);
    EXPECT_TRUE(pic->buttonDown);
    // The box opens between press and release. That release is refused but buttonDown stays true,
    // so once the box is gone a lone release, without a new press, starts the fade-out.
    box->Display("", "01_01_hall_CloseUpPainting");
    key(Key::KeyState::Released);
    EXPECT_FALSE(pic->fadeOut);
    EXPECT_TRUE(pic->buttonDown);
    closeBox();
    key(Key::KeyState::Released);
    EXPECT_TRUE(pic->fadeOut);
}

}  // namespace
