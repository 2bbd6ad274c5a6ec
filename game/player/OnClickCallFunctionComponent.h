#pragma once
// Wires a clickable object, or a gamepad key, to a method of another object
// from the scene alone: press and release call `functionName` on the object
// named `objName`, provided it carries a component of class `className`.
// Only methods that components register with the registry can be reached.
// The click waits while the action bar or a message box is shown (unless
// doNotDisableTheClick), and in deferred mode until the object's own message
// has been read.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/interface/MainMenuController.h"
#include "game/player/InputManager.h"

namespace eng {
class AudioSource;
}

class OnClickCallFunctionComponent : public eng::Component {
public:
    std::string functionName;
    std::string className;
    std::string objName;
    bool buttonDown = false;
    // The call is made by the late update after the release, once the gate is open.
    bool doNotWaitSecondClick = false;
    bool playSoundOnClick = false;
    // Works while the action bar or a message box is shown.
    bool doNotDisableTheClick = false;
    bool mouseUp = false;
    // The last text seen in the open message box.
    std::string lastmsgId;
    eng::Ref<eng::AudioSource> audioSource;
    bool useGamepadKey = false;
    InputManager::KeyName gamepadKey = InputManager::KeyName::ActionTop;
    MainMenuController::CurrentMenu menuRestriction = MainMenuController::CurrentMenu::None;
    eng::Ref<MainMenuController> menuController;

    void press();
    void release();

    void start() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    bool gateOpen() const;
    void call();
    void onKey(Key& key);
    bool subscribed_ = false;
};
