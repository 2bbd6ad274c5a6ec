// The base of the mini-games: fades, the exit cross, the back and menu keys.
#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

namespace {

class GameBaseTest : public minigametest::MiniGameWorld {
protected:
    // A bare game "game": a root sprite at `alpha`, one faded element with a
    // collider switched on after the fade-in, and an exit cross at `cross`
    // with a 1 x 1 box.
    MiniGameComponent* game(float alpha = 0, eng::Vec3 cross = {0, 0, 0}, bool replace = false) {
        const std::string json = R"({"objects": [{"name": "game", "tag": "MiniGame", "components": [
              {"type": "SpriteRenderer", "color": [0.2, 0.4, 0.6, )" +
                                 std::to_string(alpha) + R"(]},
              {"type": "MiniGameComponent", "elements": ["game/key"], "elementsBoxToActivate": ["game/key"],
               "replaceCross": )" + (replace ? "true" : "false") +
                                 R"(}],
             "children": [{"name": "key", "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 0]},
                             {"type": "BoxCollider2D", "enabled": false}]},
                          {"name": "exit", "position": [)" +
                                 std::to_string(cross.x) + "," + std::to_string(cross.y) + R"(, 0],
                           "components": [{"type": "BoxCollider2D", "size": [1, 1]}]}]}]})";
        EXPECT_EQ(t.load(json), 0) << json;
        t.frames(1);
        return t.find("game")->getComponent<MiniGameComponent>();
    }
    eng::SpriteRenderer* keyRenderer() { return t.find("game/key")->getComponent<eng::SpriteRenderer>(); }
};

TEST_F(GameBaseTest, TheFadeInGivesTheRootColourToEveryElementThenSwitchesTheirCollidersOn) {
    MiniGameComponent* g = game();
    EXPECT_TRUE(g->fadeIn);
    t.runFor(0.5f);
    const eng::Color c = keyRenderer()->color;
    EXPECT_NEAR(c.a, 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(c.r, 0.2f);  // only the alpha moves; the colour is the root's
    EXPECT_FALSE(t.find("game/key")->getComponent<eng::Collider2D>()->enabled());
    t.runFor(0.6f);
    EXPECT_FALSE(g->fadeIn);
    EXPECT_TRUE(t.find("game/key")->getComponent<eng::Collider2D>()->enabled());
}

TEST_F(GameBaseTest, OnlyAReleasedBackOrMenuKeyQuitsAndNotDuringAFadeOrWithAMessageOpen) {
    MiniGameComponent* g = game();
    key(InputManager::KeyName::ActionBottom, Key::KeyState::Released);  // still fading in
    EXPECT_FALSE(g->fadeOut);
    t.runFor(1.1f);
    key(InputManager::KeyName::ActionBottom, Key::KeyState::Pressed);
    EXPECT_FALSE(g->fadeOut);
    boxOn("speaker")->Display("", "01_01_hall_LookKeypad");
    t.frames(1);
    key(InputManager::KeyName::Menu, Key::KeyState::Released);
    EXPECT_FALSE(g->fadeOut);
    closeBoxes();
    key(InputManager::KeyName::Menu, Key::KeyState::Released);
    EXPECT_TRUE(g->fadeOut);
    t.runFor(1.2f);
    EXPECT_FALSE(t.find("game"));
}

TEST_F(GameBaseTest, OnePressThatClosesAMessageDoesNotAlsoQuitTheGame) {
    // The message's box may hear the press before the game does (a room
    // object's box) or after it (one made after the game).
    struct Case {
        InputManager::KeyName key;
        bool boxFirst;
    } cases[] = {{InputManager::KeyName::ActionBottom, true},
                 {InputManager::KeyName::ActionBottom, false},
                 {InputManager::KeyName::Menu, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(InputManager::keyNameText(c.key)) + (c.boxFirst ? ", box first" : ", game first"));
        MessageBoxComponent* box = c.boxFirst ? boxOn("speaker") : nullptr;
        t.frames(1);
        MiniGameComponent* g = game();
        if (!box) box = boxOn("speaker");
        t.runFor(1.1f);  // faded in
        box->Display("", "01_01_hall_LookKeypad");
        t.runFor(1.1f);  // the message may be closed
        key(c.key, Key::KeyState::Pressed);
        EXPECT_FALSE(box->BoxOn()) << "the press closed the message";
        key(c.key, Key::KeyState::Released);
        t.frames(1);
        EXPECT_FALSE(g->fadeOut) << "and only that";
        t.runFor(0.4f);  // past the menu key's hold-off
        key(c.key, Key::KeyState::Pressed);
        key(c.key, Key::KeyState::Released);
        EXPECT_TRUE(g->fadeOut) << "the next press quits";
        t.runFor(1.2f);
        EXPECT_FALSE(t.find("game"));
        eng::destroy(box->gameObject());
        t.frames(1);
    }
}

TEST_F(GameBaseTest, AQuitDuringTheFadeInStillFinishesTheGame) {
    MiniGameComponent* g = game();
    t.runFor(0.3f);
    g->quit();  // a control calling it by name does not look at the fade-in
    t.runFor(2.f);
    EXPECT_FALSE(t.find("game"));
}

TEST_F(GameBaseTest, TheCrossIsPulledInsideTheViewAtTheRightAndTopOnly) {
    // The camera shows x from -8.89 to 8.89 and y from -5 to 5.
    const float right = 5 * 16.f / 9.f;
    struct Case {
        eng::Vec3 at;
        eng::Vec3 expected;
    };
    for (const Case& c : {Case{{right - 0.5f + 0.3f, 0, 0}, {right - 0.5f + 0.3f - 0.4f, 0, 0}},
                          Case{{0, 4.5f + 0.3f, 0}, {0, 4.5f - 0.1f, 0}},
                          Case{{1, 1, 0}, {1, 1, 0}},
                          Case{{-right - 0.3f, -5.3f, 0}, {-right - 0.3f, -5.3f, 0}}}) {
        game(0, c.at, true);
        const eng::Vec3 p = t.find("game/exit")->transform()->position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.at.x << "," << c.at.y;
        eng::destroy(t.find("game"));
        t.frames(1);
    }
}

}  // namespace
