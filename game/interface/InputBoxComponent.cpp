#include "game/interface/InputBoxComponent.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LetterKeys.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/GameSingleton.h"
#include "game/enigmas/ActionAskForInputComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/CursorScript.h"
#include "game/player/GhostieComponent.h"
#include "game/player/InputManager.h"
#include "game/player/MouseComponent.h"

VELMOR_COMPONENT(InputBoxComponent, "InputBoxComponent", "Component") {
    c.field("boxOn", &InputBoxComponent::boxOn);
    c.field("blockMessage", &InputBoxComponent::blockMessage);
    c.field("close", &InputBoxComponent::close);
    c.field("idWrongInput", &InputBoxComponent::idWrongInput);
    c.field("xMess", &InputBoxComponent::xMess);
    c.field("yMess", &InputBoxComponent::yMess);
    c.field("positionMessageBox", &InputBoxComponent::positionMessageBox);
    c.method("HideMessage", &InputBoxComponent::HideMessage);
    c.method("DisplayWrongInputMessage", &InputBoxComponent::DisplayWrongInputMessage);
    c.method("DelayDisplayMessage", &InputBoxComponent::DelayDisplayMessage);
}

VELMOR_COMPONENT(InstantMessageComponent, "InstantMessageComponent", "Component") {}

namespace {

// Where the player pointed: the game's cursor, which a tap, a click, the
// stick and the keys all move. The system's mouse pointer stays wherever it
// was on a touch screen or with a pad, so it is only the fallback.
eng::Vec2 pointerOnScreen() {
    CursorScript* cursor = CursorScript::Instance();
    eng::Camera* cam = eng::Camera::main();
    if (!cursor || !cam) return eng::Input::mousePosition();
    const eng::Vec3 s = cam->worldToScreenPoint(cursor->transform()->position());
    return {s.x, s.y};
}

eng::Routine showHintLater(InputBoxComponent* box) {
    co_await eng::wait(0.05f);
    box->DisplayWrongInputMessage();
}

}  // namespace

// --- opening

eng::Vec2 InputBoxComponent::placeAt(eng::Vec2 pointer, eng::Vec2 size, eng::Vec2 canvas) {
    return MessageBoxComponent::clampInCanvas(pointer, size, canvas);
}

eng::Vec2 InputBoxComponent::placeAt(eng::Vec2 pointer, eng::Vec2 size, eng::Vec2 below, eng::Vec2 canvas) {
    if (below.x <= 0 || below.y <= 0) return placeAt(pointer, size, canvas);
    const eng::Vec2 whole{std::max(size.x, below.x), size.y + below.y};
    const eng::Vec2 corner = placeAt({pointer.x, pointer.y - below.y}, whole, canvas);
    return {corner.x, corner.y + below.y};
}

void InputBoxComponent::Display(ActionAskForInputComponent* asking) {
    action = asking;
    close = false;
    eng::GameObject* canvas = eng::find("Canvas_UI");
    if (!canvas) {
        eng::logWarning("InputBoxComponent: no \"Canvas_UI\" to open the input box of \"", gameObject()->path(), "\" on");
        return;
    }
    auto prefab = GameManager::LoadCustomFile<eng::PrefabAsset>(kTemplateBundle, kTemplatePath);
    if (!prefab) {
        eng::logError("InputBoxComponent: the input box template ", kTemplatePath, " is missing from \"", kTemplateBundle,
                      "\"");
        return;
    }
    // A second opening replaces the box rather than leaving one behind.
    if (eng::InputField* field = input.get()) field->onValueChanged.removeAllListeners();
    if (eng::GameObject* old = newCamBox.get()) eng::destroy(old);
    if (GameSingleton* gs = GameSingleton::Instance()) gs->disableHUD = true;
    eng::GameObject* box = eng::instantiate(*prefab, canvas->transform());
    box->setName("InputBox");
    box->transform()->setLocalScale({1, 1, 1});
    newCamBox = box;

    input = box->getComponentInChildren<eng::InputField>(true);
    if (eng::InputField* field = input.get()) {
        field->gameObject()->setActive(true);
        field->activateInputField();
        field->onValueChanged.addListener([this](std::string text) { onTextChanged(text); });
    } else {
        eng::logWarning("InputBoxComponent: the input box template has no text field");
    }
    keys = box->getComponentInChildren<eng::LetterKeys>(true);
    eng::Vec2 below{};
    if (eng::LetterKeys* k = keys.get()) {
        if (!k->field) k->field = input;
        // The panel hides itself where the platform's keyboard comes up.
        if (!eng::ScreenKeyboard::supported()) {
            below = k->panelSize();
            if (eng::RectTransform* kr = eng::rectOf(k->transform())) below.y -= kr->anchoredPosition().y;
        }
    }

    // Placed in canvas units, so that the box opens under the pointer and
    // stays inside the canvas whatever the camera's size.
    eng::Transform* t = box->transform();
    if (eng::RectTransform* rect = eng::rectOf(t)) {
        const eng::Vec2 size{float(xMess), float(yMess)};
        rect->setSizeWithCurrentAnchors(0, size.x);
        rect->setSizeWithCurrentAnchors(1, size.y);
        if (eng::RectTransform* canvasRect = eng::rectOf(canvas->transform())) {
            const eng::Vec2 pointer = canvasRect->screenToLocal(pointerOnScreen());
            const eng::Vec2 corner = placeAt(pointer, size, below, canvasRect->size());
            t->setLocalPosition({corner.x, corner.y, 0});
        }
    }
    t->setAsFirstSibling();

    boxOn = true;
    label_.reset();
    if (eng::Transform* l = t->find("Label")) label_ = l->gameObject()->getComponent<eng::Text>();
    if (eng::Text* l = label()) l->setEnabled(false);
    timer = 0;
    mNextAction = 0;
    setGhostDisabled(true);
}

void InputBoxComponent::onTextChanged(const std::string& text) {
    // Only the answer check sees what the player typed.
    if (ActionAskForInputComponent* a = action.get()) a->checkInput(text);
}

void InputBoxComponent::setGhostDisabled(bool disabled) {
    if (eng::GameObject* player = eng::findWithTag("Player"))
        if (auto* ghost = player->getComponent<GhostieComponent>()) ghost->disabled = disabled;
}

// --- closing

void InputBoxComponent::closeBox() {
    setGhostDisabled(false);
    // The field lives on until the end of the frame: what it still raises
    // must not reach a closed box.
    if (eng::InputField* field = input.get()) field->onValueChanged.removeAllListeners();
    if (eng::GameObject* box = newCamBox.get()) eng::destroy(box);
    newCamBox.reset();
    input.reset();
    keys.reset();
    label_.reset();
    if (GameSingleton* gs = GameSingleton::Instance()) gs->disableHUD = false;
    boxOn = false;
    HideMessage();
}

// --- every frame

eng::Text* InputBoxComponent::label() const { return newCamBox ? label_.get() : nullptr; }

void InputBoxComponent::update() {
    if (newCamBox) {
        if (close) {
            // The box is gone: nothing below concerns it any more.
            close = false;
            closeBox();
            return;
        }
        const float dt = eng::Time::deltaTime();
        if (timer > kLabelDelay && boxOn)
            if (eng::Text* l = label()) l->setEnabled(true);
        timer += dt;
        mNextAction += dt;
        if (eng::Text* l = label()) {
            eng::Color c = l->color();
            if (c.a < 1) l->setColor({c.r, c.g, c.b, std::min(1.0f, c.a + kFadeRate * dt)});
        }
    }
    if (boxOn && eng::Input::getKeyUp(eng::KeyCode::Return) && !blockMessage) {
        if (MessageIsDisplay)
            HideMessage();
        else
            DisplayWrongInputMessage();
        // Return ended the field's edit; the player goes on typing.
        if (eng::InputField* field = input.get()) field->activateInputField();
    }
}

// --- cancelling

void InputBoxComponent::start() {
    if (!messagebox) messagebox = gameObject()->getComponent<MessageBoxComponent>();
    InputManager::OnInputEvent.add([this](Key& k) { onKey(k); }, this);
}

void InputBoxComponent::onKey(Key& key) {
    const bool cancelKey =
        key.keyName == InputManager::KeyName::ActionBottom || key.keyName == InputManager::KeyName::ActionRight;
    // On a keyboard the two keys are Backspace and Return, which edit the
    // text and toggle the hint: they are the player's typing, not a cancel.
    if (input && (eng::Input::getKeyDown(eng::KeyCode::Backspace) || eng::Input::getKeyDown(eng::KeyCode::Return)))
        return;
    if (cancelKey && key.curState == Key::KeyState::Pressed && mNextAction > kCancelDelay && newCamBox && boxOn &&
        !typesOnKeys(key))
        closeBox();
}

bool InputBoxComponent::typesOnKeys(const Key& key) const {
    const eng::LetterKeys* k = keys.get();
    if (!k || key.keyName != InputManager::KeyName::ActionRight || !k->gameObject()->activeInHierarchy()) return false;
    // With the keys the pad's A types (or goes to them); B cancels.
    if (eng::Input::getPadButtonDown(eng::PadButton::A)) return true;
    // A selected key takes the submit.
    if (eng::EventSystem* es = eng::EventSystem::current())
        if (eng::GameObject* sel = es->currentSelectedGameObject())
            if (sel->transform()->isChildOf(k->transform())) return true;
    // A tap anywhere on the panel, between its keys too, is the panel's.
    const eng::RectTransform* r = eng::rectOf(k->transform());
    return r && r->rect().contains(r->screenToLocal({key.cursorPos.x, key.cursorPos.y}));
}

void InputBoxComponent::onDestroy() {
    InputManager::OnInputEvent.removeOwner(this);
    // Going away with the box open gives the ghost and the shortcuts back.
    if (newCamBox) closeBox();
}

// --- the hint

void InputBoxComponent::DisplayWrongInputMessage() {
    MessageIsDisplay = true;
    if (MessageBoxComponent* box = messagebox.get())
        box->Display("", idWrongInput, positionMessageBox, "Player", 0, true);
    else
        eng::logWarning("InputBoxComponent: \"", gameObject()->path(), "\" has no message box to show its hint");
}

void InputBoxComponent::HideMessage() {
    MessageIsDisplay = false;
    if (MessageBoxComponent* box = messagebox.get()) box->destroyMessageBox();
}

void InputBoxComponent::DelayDisplayMessage() { startRoutine(showHintLater(this), "DelayDisplayMessage"); }

// --- instant messages

void InstantMessageComponent::start() {
    mouseComponent = gameObject()->getComponent<MouseComponent>();
    CursorScript::OnObjectPointerDownEvent.add([this](eng::GameObject* go) { onDown(go); }, this);
    CursorScript::OnObjectPointerUpEvent.add([this](eng::GameObject* go) { onUp(go); }, this);
    InputManager::OnInputEvent.add([this](Key& k) { onKey(k); }, this);
}

void InstantMessageComponent::onDestroy() {
    CursorScript::OnObjectPointerDownEvent.removeOwner(this);
    CursorScript::OnObjectPointerUpEvent.removeOwner(this);
    InputManager::OnInputEvent.removeOwner(this);
}

bool InstantMessageComponent::mayShow() const {
    const MouseComponent* mouse = mouseComponent.get();
    return !eng::findWithTag("ActionBar") && !eng::findWithTag("MessageBox") && mouse && mouse->isEnabled();
}

void InstantMessageComponent::onDown(eng::GameObject* go) {
    if (go == gameObject() && mayShow()) buttonDown = true;
}

void InstantMessageComponent::onUp(eng::GameObject* go) {
    // A press that was let go elsewhere does not wait for a later release here.
    if (go != gameObject()) {
        buttonDown = false;
        return;
    }
    if (!mayShow() || !buttonDown) return;
    buttonDown = false;
    if (auto* box = gameObject()->getComponent<MessageBoxComponent>()) box->Display();
}

void InstantMessageComponent::onKey(Key& key) {
    if (key.keyName != InputManager::KeyName::ActionBottom || key.curState != Key::KeyState::Pressed) return;
    if (auto* box = gameObject()->getComponent<MessageBoxComponent>()) box->destroyMessageBox();
}
