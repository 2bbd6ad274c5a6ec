#pragma once
// A world for the player's input: devices fed frame by frame by the test, the
// input manager, 2D physics, a 1280 x 720 screen with a camera that shows
// 10 units from bottom to top, and a fresh data folder for the settings the
// input manager makes sure of.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "game/core/SaveFiles.h"
#include "game/interface/CodexZoomComponent.h"
#include "game/player/CursorScript.h"
#include "game/player/InputManager.h"
#include "game/player/PossessorComponent.h"
#include "tests/support/TestWorld.h"

namespace playertest {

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

// A possessor whose carried object a test chooses.
struct CarryingPossessor : PossessorComponent {
    void carry(PosessibleComponent* p) { possessed = p; }
};

// What a subscriber heard, as text: "ActionRight+" for a press, "Hint-" for
// a release.
inline std::string keyText(const Key& k) {
    return std::string(InputManager::keyNameText(k.keyName)) + (k.curState == Key::KeyState::Pressed ? "+" : "-");
}

// 1280 x 720 pixels over 10 units of height: 72 pixels a unit, the screen's
// centre at the world's origin.
inline eng::Vec2 screenOf(float x, float y) { return {640 + x * 72, 360 + y * 72}; }

class PlayerWorld : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/velmor-player-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        previousFolder_ = savefs::dataFolder();
        savefs::setDataFolder(dir_);
        eng::Screen::setSize(1280, 720);
        clearStatics();
        hands = input.addBackend(std::make_unique<Hands>());
        auto* cam = t.world.createObject("Main Camera");
        cam->setTag("MainCamera");
        cam->transform()->setPosition({0, 0, -10});
        cam->addComponent<eng::Camera>()->orthographicSize = 5;
        manager = InputManager::Instance();
        listener = t.world.createObject("listener");
        eng::dontDestroyOnLoad(listener);
        InputManager::OnInputEvent.add([this](Key& k) { heard.push_back(keyText(k)); }, listener);
        InputManager::OnInputChangeEvent.add(
            [this](InputManager::InputDevice d) { devices.push_back(d == InputManager::InputDevice::Gamepad ? "Gamepad" : "Mouse"); },
            listener);
        t.frames(1);
        heard.clear();
    }
    void TearDown() override {
        clearStatics();
        eng::Screen::reset();
        savefs::setDataFolder(previousFolder_);
        std::filesystem::remove_all(dir_);
    }
    static void clearStatics() {
        InputManager::mapFlag = false;
        InputManager::OnInputEvent.clear();
        InputManager::OnInputChangeEvent.clear();
        CursorScript::OnPointerDownEvent.clear();
        CursorScript::OnObjectPointerDownEvent.clear();
        CursorScript::OnPointerUpEvent.clear();
        CursorScript::OnObjectPointerUpEvent.clear();
        CursorScript::OnObjectPointerDragEvent.clear();
        CursorScript::OnPointerEnterEvent.clear();
        CursorScript::OnPointerExitEvent.clear();
        CursorScript::OnPointerOverEvent.clear();
        CodexZoomComponent::scaleMulitplier = 1;
        CodexZoomComponent::dragPos = {};
        eng::Time::setTimeScale(1);
    }

    // Queues `f` for the next frame and runs it.
    void frameWith(const std::function<void(eng::InputDevices&)>& f) {
        hands->next(f);
        t.frames(1);
    }
    std::vector<std::string> take() { return std::exchange(heard, {}); }

    eng::test::TestWorld t;
    eng::InputSystem input{t.world};
    eng::PhysicsSystem physics{t.world};
    Hands* hands = nullptr;
    InputManager* manager = nullptr;
    eng::GameObject* listener = nullptr;
    std::vector<std::string> heard;
    std::vector<std::string> devices;

private:
    std::string dir_;
    std::string previousFolder_;
};

}  // namespace playertest
