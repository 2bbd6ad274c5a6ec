/*
 * Keeps a small press and release state and, when a click is complete, sends the configured method
 * name to the target object. Cursor events and the gamepad key both end in press and release. In
 * direct mode release makes the call itself; in deferred mode it merely sets mouseUp, and
 * lateUpdate makes the call once the gate is open and the object's own message has been seen.
 * lateUpdate also remembers the text of the open box for that test.
 */
#include "game/player/OnClickCallFunctionComponent.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/core/Localization.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/CursorScript.h"

VELMOR_COMPONENT(OnClickCallFunctionComponent, "OnClickCallFunctionComponent", "Component") {
    c.field("functionName", &OnClickCallFunctionComponent::functionName);
    c.field("className", &OnClickCallFunctionComponent::className);
    c.field("objName", &OnClickCallFunctionComponent::objName);
    c.field("doNotWaitSecondClick", &OnClickCallFunctionComponent::doNotWaitSecondClick);
    c.field("playSoundOnClick", &OnClickCallFunctionComponent::playSoundOnClick);
    c.field("doNotDisableTheClick", &OnClickCallFunctionComponent::doNotDisableTheClick);
    c.field("useGamepadKey", &OnClickCallFunctionComponent::useGamepadKey);
    c.field("gamepadKey", &OnClickCallFunctionComponent::gamepadKey);
    c.field("menuRestriction", &OnClickCallFunctionComponent::menuRestriction);
}

void OnClickCallFunctionComponent::start() {
    if (eng::GameObject* canvas = eng::find("Canvas_UI")) menuController = canvas->getComponent<MainMenuController>();
    audioSource = gameObject()->getComponent<eng::AudioSource>();
    if (subscribed_) return;
    subscribed_ = true;
    CursorScript::OnObjectPointerDownEvent.add([this](eng::GameObject* o) { if (o == gameObject()) press(); }, this);
    CursorScript::OnObjectPointerUpEvent.add([this](eng::GameObject* o) { if (o == gameObject()) release(); }, this);
    InputManager::OnInputEvent.add([this](Key& k) { onKey(k); }, this);
}

void OnClickCallFunctionComponent::onDestroy() {
    CursorScript::OnObjectPointerDownEvent.removeOwner(this);
    CursorScript::OnObjectPointerUpEvent.removeOwner(this);
    InputManager::OnInputEvent.removeOwner(this);
}

bool OnClickCallFunctionComponent::gateOpen() const {
    // Looked up by tag, so a bar or box opened for another object closes the gate too.
    return doNotDisableTheClick || (!eng::findWithTag("ActionBar") && !eng::findWithTag("MessageBox"));
}

// Through the registry only: a name from the scene reaches nothing but the
// methods components expose.
void OnClickCallFunctionComponent::call() {
    eng::GameObject* target = eng::find(objName);
    // className is just a condition: the message goes to the object, not to that one component. A
    // missing target or class ends the call silently.
    if (!target || !target->getComponent(className)) return;
    target->sendMessage(functionName, {}, false);
}

void OnClickCallFunctionComponent::onKey(Key& key) {
    if (!useGamepadKey || key.keyName != gamepadKey) return;
    // Without a menu controller the restriction does not apply, and the key works in whatever
    // screen is open.
    if (MainMenuController* menu = menuController.get(); menu && menu->curMenu() != menuRestriction) return;
    if (key.curState == Key::KeyState::Released) release();
    else press();
}

void OnClickCallFunctionComponent::press() {
    if (!gateOpen()) return;
    buttonDown = true;
    // Clearing mouseUp also withdraws a deferred call still waiting, until the next release.
    mouseUp = false;
}

void OnClickCallFunctionComponent::release() {
    if (gateOpen() && !doNotWaitSecondClick && buttonDown) {
        buttonDown = false;
        call();
    }
    mouseUp = true;
    // The sound belongs to the release, so it plays even when the gate held the call back.
    if (playSoundOnClick)
        if (eng::AudioSource* a = audioSource.get()) a->play();
}

void OnClickCallFunctionComponent::lateUpdate() {
    if (gateOpen() && doNotWaitSecondClick && mouseUp) {
        auto* box = gameObject()->getComponent<MessageBoxComponent>();
        bool read = !box || box->idMessage.empty();
        if (!read) {
            // Compared with the text as the box shows it, after the same text
            // rules, so that texts with line breaks or quotes still match.
            std::string shown;
            char speaker = 'A';
            Velmor::TextUtils::GetLocalizationData(box->idMessage, shown, speaker);
            // Example with doNotDisableTheClick off and a message reading "Hello": the first
            // release sets mouseUp, but lastmsgId is still empty, so nothing is called. While the
            // box is open the branch below stores "Hello"; when it closes the gate opens, the
            // texts match and the call follows without another click.
            read = lastmsgId == shown;
        }
        if (read) {
            buttonDown = false;
            mouseUp = false;
            call();
        }
    } else if (eng::GameObject* open = eng::findWithTag("MessageBox")) {
        if (auto* text = open->getComponentInChildren<eng::Text>()) lastmsgId = text->text();
    }
}
