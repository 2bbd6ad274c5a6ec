#pragma once
// A world for the menu screens: devices fed frame by frame by the test (a
// gamepad among them), the input manager, the UI system, a 1280 x 720
// screen, a fresh data folder, and the game's static events and language
// cleared before and after.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiSystem.h"
#include "game/core/Localization.h"
#include "game/core/SaveFiles.h"
#include "game/player/CursorScript.h"
#include "game/player/InputManager.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace menutest {

// Device events the test queues for the start of the next frame.
class Hands final : public eng::InputBackend {
public:
    void next(std::function<void(eng::InputDevices&)> f) { queued_.push_back(std::move(f)); }
    void poll(eng::InputDevices& d, eng::World&) override {
        auto now = std::move(queued_);
        queued_.clear();
        for (auto& f : now) f(d);
    }

private:
    std::vector<std::function<void(eng::InputDevices&)>> queued_;
};

class MenuWorld : public ::testing::Test {
protected:
    void SetUp() override {
        previousFolder_ = savefs::dataFolder();
        savefs::setDataFolder(folder.path());
        eng::Screen::setSize(1280, 720);
        clearStatics();
        hands = input.addBackend(std::make_unique<Hands>());
        ui = eng::installUi(t.world, nullptr);
        manager = InputManager::Instance();
        t.frames(1);
    }
    void TearDown() override {
        t.world.destroyAllObjects();
        ui.reset();
        clearStatics();
        eng::Screen::reset();
        savefs::setDataFolder(previousFolder_);
    }
    static void clearStatics() {
        InputManager::OnInputEvent.clear();
        InputManager::OnInputChangeEvent.clear();
        CursorScript::OnPointerOverEvent.clear();
        CursorScript::OnObjectPointerDownEvent.clear();
        CursorScript::OnPointerDownEvent.clear();
        CursorScript::OnPointerUpEvent.clear();
        Localization::reset();
    }

    // Replaces the scene by one built from JSON text, named `name`, and runs
    // the frame that loads it (the new objects start in it).
    void enterScene(const std::string& name, const std::string& json) {
        nlohmann::json doc;
        std::string err;
        ASSERT_TRUE(eng::parseSceneJson(json, name + ".scene", doc, err, false)) << err;
        t.world.requestSceneChange(eng::SceneInfo{0, name, ""}, [doc](eng::World& w, const eng::SceneInfo& s) {
            return eng::buildScene(w, doc, s.name + ".scene") == 0;
        });
        t.frames(2);
    }

    void frameWith(const std::function<void(eng::InputDevices&)>& f) {
        hands->next(f);
        t.frames(1);
    }
    // A pad connects and its Back button is pressed and let go: the game
    // takes it for a gamepad player.
    void useGamepad() {
        frameWith([this](eng::InputDevices& d) { padSlot = d.padConnect("Test pad"); });
        frameWith([this](eng::InputDevices& d) { d.padButtonEvent(padSlot, eng::PadButton::LeftStick, true); });
        frameWith([this](eng::InputDevices& d) { d.padButtonEvent(padSlot, eng::PadButton::LeftStick, false); });
        ASSERT_EQ(manager->inputDevice(), InputManager::InputDevice::Gamepad);
    }
    // A pad button pressed in one frame and let go in the next.
    void pad(eng::PadButton b) {
        frameWith([this, b](eng::InputDevices& d) { d.padButtonEvent(padSlot, b, true); });
        frameWith([this, b](eng::InputDevices& d) { d.padButtonEvent(padSlot, b, false); });
    }
    void stick(float x, float y) {
        frameWith([this, x, y](eng::InputDevices& d) {
            d.padAxisEvent(padSlot, eng::PadAxis::LeftX, x);
            d.padAxisEvent(padSlot, eng::PadAxis::LeftY, y);
        });
    }
    // A tap of the mouse (the first touch) at a screen point.
    void tap(eng::Vec2 at) {
        frameWith([at](eng::InputDevices& d) {
            d.mouseMoveEvent(at);
            d.mouseButtonEvent(0, true);
        });
        frameWith([](eng::InputDevices& d) { d.mouseButtonEvent(0, false); });
    }
    void key(eng::KeyCode k) {
        frameWith([k](eng::InputDevices& d) { d.keyEvent(k, true); });
        frameWith([k](eng::InputDevices& d) { d.keyEvent(k, false); });
    }
    // Raises a key of the input manager as it would (press or release).
    void announce(InputManager::KeyName k, bool pressed) {
        Key& key = manager->key(k);
        key.curState = pressed ? Key::KeyState::Pressed : Key::KeyState::Released;
        InputManager::OnInputEvent(key);
    }

    eng::Button* button(const std::string& path) {
        eng::GameObject* o = t.find(path);
        return o ? o->getComponent<eng::Button>() : nullptr;
    }
    eng::Scrollbar* scrollbar(const std::string& path) {
        eng::GameObject* o = t.find(path);
        return o ? o->getComponent<eng::Scrollbar>() : nullptr;
    }

    eng::test::TempFolder folder;
    eng::test::TestWorld t;
    eng::InputSystem input{t.world};
    std::unique_ptr<eng::UiSystem> ui;
    Hands* hands = nullptr;
    InputManager* manager = nullptr;
    int padSlot = 0;

private:
    std::string previousFolder_;
};

}  // namespace menutest
