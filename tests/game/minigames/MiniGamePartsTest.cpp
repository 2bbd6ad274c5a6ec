// The small parts of the mini-game templates.
#include <gtest/gtest.h>

#include "engine/scene/Registry.h"
#include "game/enigmas/showSpriteComponent.h"
#include "game/minigames/MiniGameParts.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

namespace {

// Loads small JSON scenes, sends keys straight to the input manager and reads back the state of
// the mini-game helper components. Two tests follow a back key through a binding that reaches a
// method by class and method name, either directly or through an event. The others refresh a
// sprite that depends on language and enigma, and check when a back key may start the quit fade.
// The component declared here counts the calls that reach it, so each route leaves a distinct
// number.
struct Target : eng::Component {
    int closes = 0;
    void Close() { ++closes; }
    void hidden() { closes += 100; }
};

}  // namespace

// Close is exposed by name and hidden is left out. A call that reached hidden anyway would add
// 100, which cannot be mistaken for a Close.
VELMOR_COMPONENT(Target, "MiniGamePartsTarget", "Component") { c.method("Close", &Target::Close); }

namespace {

class PartsTest : public minigametest::MiniGameWorld {
protected:
    // A failed ASSERT returns from this helper alone; the calling test goes on.
    void load(const std::string& json) {
        ASSERT_EQ(t.load(json), 0) << json;
        t.frames(1);
    }
};

TEST_F(PartsTest, TheBackKeyBindingCallsOnlyAMethodTheNamedClassExposes) {
    // Four bindings hear the same key. One is complete; the others have an unexposed method, a
    // class the target does not carry, or an object that is not in the scene.
    load(R"({"objects": [{"name": "target", "components": [{"type": "MiniGamePartsTarget"}]},
        {"name": "calls", "components": [{"type": "MiniGameInput", "className": "MiniGamePartsTarget", "funcName": "Close", "objName": "target"}]},
        {"name": "hiddenCall", "components": [{"type": "MiniGameInput", "className": "MiniGamePartsTarget", "funcName": "hidden", "objName": "target"}]},
        {"name": "wrongClass", "components": [{"type": "MiniGameInput", "className": "SpriteRenderer", "funcName": "Close", "objName": "target"}]},
        {"name": "noTarget", "components": [{"type": "MiniGameInput", "className": "MiniGamePartsTarget", "funcName": "Close", "objName": "nobody"}]}]})");
    auto* target = t.find("target")->getComponent<Target>();
    key(InputManager::KeyName::ActionBottom, Key::KeyState::Released);
    EXPECT_EQ(target->closes, 0);  // only a press counts
    key(InputManager::KeyName::ActionBottom, Key::KeyState::Pressed);
    // Exactly 1 means a single binding got through: the wrong class would make it 2, the unexposed
    // method 101.
    EXPECT_EQ(target->closes, 1);
}

TEST_F(PartsTest, ABoundCloseEventTakesThePlaceOfTheCall) {
    // The name fields and the event both lead to Close, so running both routes would count 2.
    load(R"({"objects": [{"name": "target", "components": [{"type": "MiniGamePartsTarget"}]},
        {"name": "calls", "components": [{"type": "MiniGameInput", "className": "MiniGamePartsTarget", "funcName": "Close", "objName": "target",
          "closeEvent": [{"target": "target", "component": "MiniGamePartsTarget", "method": "Close"}]}]}]})");
    auto* input = t.find("calls")->getComponent<MiniGameInput>();
    int heard = 0;
    // A listener added at run time is heard beside the one bound in the JSON.
    input->closeEvent.addListener([&] { ++heard; });
    key(InputManager::KeyName::ActionBottom, Key::KeyState::Pressed);
    EXPECT_EQ(t.find("target")->getComponent<Target>()->closes, 1);  // once, through the event
    EXPECT_EQ(heard, 1);
}

TEST_F(PartsTest, LocalizedSpritesFollowTheLanguageAndTheEnigma) {
    load(R"({"objects": [{"name": "sign", "components": [
          {"type": "SpriteRenderer", "sprite": {"bundle": "common", "path": "Assets/Sprites/minigame/key_9_off.png"}},
          {"type": "MiniGameLocalisationOnOffComponent",
           "spriteLanguage": [{"bundle": "common", "path": "Assets/Sprites/minigame/key_1_on.png"}, {"bundle": "common", "path": "Assets/Sprites/minigame/key_2_on.png"}],
           "spriteOffLanguage": [{"bundle": "common", "path": "Assets/Sprites/minigame/key_1_off.png"}, {"bundle": "common", "path": "Assets/Sprites/minigame/key_2_off.png"}],
           "enigmaName": "signLit"}]}]})");
    auto* r = t.find("sign")->getComponent<eng::SpriteRenderer>();
    auto* loc = t.find("sign")->getComponent<MiniGameLocalisationOnOffComponent>();
    // The sign has already left key_9_off: first language, enigma unsolved, so the first "off"
    // sprite.
    EXPECT_EQ(r->sprite->name, "key_1_off");
    Localization::setLanguage("French");
    solve("signLit");
    loc->SetSprite();
    EXPECT_EQ(r->sprite->name, "key_2_on");
    Localization::reset();
    // Emptied first, so that any sprite assigned without a language would show.
    r->sprite = nullptr;
    loc->SetSprite();
    EXPECT_EQ(miniGameLocalisationComponent::languageIndex(), -1);
    EXPECT_EQ(r->sprite, nullptr);  // no language: the template's sprite stays
}

TEST_F(PartsTest, TheBoxQuitsOnAPressedBackKeyUnlessItsPictureIsShown) {
    load(R"({"objects": [{"name": "picture", "components": [{"type": "SpriteRenderer"}, {"type": "showSpriteComponent"}]},
        {"name": "game", "tag": "MiniGame", "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 1]},
          {"type": "MiniGameComponent"}, {"type": "MiniGameBox", "pic": "picture"}]}]})");
    // The root starts at alpha 1, so the fade-in is over within these few frames instead of about
    // a second.
    t.frames(2);
    auto* game = t.find("game")->getComponent<MiniGameComponent>();
    ASSERT_FALSE(game->fadeIn);
    t.find("picture")->getComponent<showSpriteComponent>()->isSpriteReady = true;
    // The base game quits on a release, so a quit on this press comes from the box.
    key(InputManager::KeyName::ActionBottom, Key::KeyState::Pressed);
    EXPECT_FALSE(game->fadeOut);
    t.find("picture")->getComponent<showSpriteComponent>()->isSpriteReady = false;
    key(InputManager::KeyName::ActionBottom, Key::KeyState::Pressed);
    EXPECT_TRUE(game->fadeOut);
}

}  // namespace
