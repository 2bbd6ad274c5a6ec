/*
 * Runs the single action bar: makes it on demand, opens it for the object given to
 * setSelectedObject(), and turns a button click or gamepad key into a look, an action or a
 * possession. open() restarts the click timer, disables the ghost and starts the watch routine;
 * CloseAction() undoes this and tells the object's MouseComponent. The click methods close the bar
 * first and act afterwards, which works because CloseAction() itself leaves _selectedObject alone.
 */
#include "game/interface/MenuComponent.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "game/core/GameManager.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/ActionComponent.h"
#include "game/interface/MainMenuController.h"
#include "game/interface/MenuButtonComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/CursorScript.h"
#include "game/player/GhostieComponent.h"
#include "game/player/InputManager.h"
#include "game/player/MouseComponent.h"
#include "game/player/PosessibleComponent.h"

VELMOR_COMPONENT(MenuComponent, "MenuComponent", "Component") {
    c.field("btnAction", &MenuComponent::btnAction);
    c.field("btnLook", &MenuComponent::btnLook);
    c.field("btnPosses", &MenuComponent::btnPosses);
    c.field("BufferClick", &MenuComponent::BufferClick);
    c.method("OpenAction", &MenuComponent::OpenAction);
    c.method("OpenActionFake", &MenuComponent::OpenActionFake);
    c.method("CloseAction", &MenuComponent::CloseAction);
    c.method("LookClick", &MenuComponent::LookClick);
    c.method("ActionClick", &MenuComponent::ActionClick);
    c.method("PossesClick", &MenuComponent::PossesClick);
    c.method("GamePadLook", &MenuComponent::GamePadLook);
}

namespace {

// Looked up by tag on each call, so no pointer is kept to a player that may be gone. Null when
// there is no such player or it has no GhostieComponent.
GhostieComponent* ghost() {
    eng::GameObject* player = eng::findWithTag("Player");
    return player ? player->getComponent<GhostieComponent>() : nullptr;
}

}  // namespace

MenuComponent* MenuComponent::Instance() {
    if (MenuComponent* m = instance.get()) return m;
    eng::logInfo("CREATE MENU!");
    eng::GameObject* canvas = eng::find("Canvas_UI");
    if (!canvas) {
        eng::logWarning("MenuComponent: no \"Canvas_UI\" to put the action bar under");
        return nullptr;
    }
    // The bar is placed at the cursor's world point and its buttons are
    // picked there: only a canvas in front of the room's camera shares that
    // world. On an overlay (whose world is the screen's pixels) it lands in
    // a corner, away from the cursor, and closes as soon as it opens.
    if (auto* c = canvas->getComponent<eng::Canvas>(); c && c->effectiveMode() == eng::RenderMode::ScreenSpaceOverlay)
        eng::logWarning("MenuComponent: \"", canvas->path(), "\" is a screen overlay; the action bar needs a canvas "
                        "in front of the room's camera (a world camera) and closes at once here");
    auto prefab = GameManager::LoadCustomFile<eng::PrefabAsset>(kTemplateBundle, kTemplatePath);
    // A failure leaves instance empty, so each later call tries again and logs again.
    if (!prefab) {
        eng::logError("MenuComponent: the action bar template ", kTemplatePath, " is missing from \"", kTemplateBundle, "\"");
        return nullptr;
    }
    eng::GameObject* bar = eng::instantiate(*prefab, canvas->transform());
    auto* menu = bar->getComponent<MenuComponent>();
    if (!menu) {
        eng::logError("MenuComponent: the action bar template has no MenuComponent");
        // Without this, each failed call would leave another stray bar under the canvas.
        eng::destroy(bar);
        return nullptr;
    }
    instance = menu;
    bar->setActive(false);
    return menu;
}

bool MenuComponent::Active() {
    MenuComponent* m = instance.get();
    return m && m->gameObject()->activeInHierarchy();
}

bool MenuComponent::CanOpenNew() {
    MenuComponent* m = instance.get();
    // A press on one of the bar's own buttons must not open a bar for something behind it. A
    // hidden bar does not block, even if mouseOver is still set from its last use.
    return !(m && m->gameObject()->activeInHierarchy() && m->mouseOver);
}

void MenuComponent::setSelectedObject(MouseComponent* m) { _selectedObject = m; }

void MenuComponent::OpenAction() { open(false); }
void MenuComponent::OpenActionFake() { open(true); }

void MenuComponent::open(bool fake) {
    eng::logInfo("OPEN ACTION!");
    // Back to zero, so that the press that opened the bar does not also click a button appearing
    // under the pointer.
    timer = 0;
    gameObject()->setActive(true);
    // The opener has to place the bar before update() next runs: the distance there is taken in x
    // and y, and a y of 10000 is far past kCloseDistance.
    if (fake) transform()->setPosition({0, 10000, 10000});
    // A button left over from the last opening would make CanOpenNew() false with the pointer
    // elsewhere.
    mouseOver.reset();
    if (GhostieComponent* g = ghost()) g->disabled = true;
    // Stopped first, so reopening an open bar leaves one watch running and not two.
    stopRoutine("watch");
    startRoutine(watch(), "watch");
}

eng::Routine MenuComponent::watch() {
    for (;;) {
        co_await eng::wait(kWatchPeriod);
        if (!gameObject()->activeInHierarchy()) co_return;
        // The object went (destroyed, or its scene unloaded) with its bar open.
        MouseComponent* m = _selectedObject.get();
        if (!m) {
            CloseAction();
            co_return;
        }
    }
}

void MenuComponent::CloseAction() {
    eng::logInfo("CLOSE ACTION!");
    curObj.reset();
    // Done whether or not the object still exists, so a bar whose object was destroyed still
    // clears the ghost's disabled flag.
    if (GhostieComponent* g = ghost()) g->disabled = false;
    if (MouseComponent* m = _selectedObject.get()) m->CloseMenu();
    stopRoutine("watch");
    gameObject()->setActive(false);
}

void MenuComponent::update() {
    // Stops growing once it is no longer below BufferClick: with frames of 0.016 s and the default
    // 0.1, it goes from 0.096 to 0.112 and stays there.
    if (timer < BufferClick) timer += eng::Time::deltaTime();
    CursorScript* cursor = CursorScript::Instance();
    if (!cursor) return;
    // Depth is ignored. A cursor 1.0 to the right and 0.4 up is about 1.08 away, which is past
    // 1.05 and closes the bar.
    const float d = eng::Vec2::distance(cursor->transform()->position().xy(), transform()->position().xy());
    if (d >= kCloseDistance) CloseAction();
}

void MenuComponent::look() {
    CloseAction();
    MouseComponent* m = _selectedObject.get();
    if (!m) return;
    if (auto* box = m->gameObject()->getComponent<MessageBoxComponent>()) box->Display();
}

void MenuComponent::LookClick() {
    if (timer > BufferClick) look();
}

void MenuComponent::GamePadLook() { look(); }

void MenuComponent::ActionClick() {
    if (timer <= BufferClick) return;
    CloseAction();
    MouseComponent* m = _selectedObject.get();
    if (!m) return;
    eng::GameObject* obj = m->gameObject();
    if (auto* action = obj->getComponent<ActionComponent>()) {
        action->doIt();
        // The action may have taken the object away.
        if (!_selectedObject) return;
        // Reached only for an object with an ActionComponent, after its action has run.
        if (auto* velmor = obj->getComponent<VelmorComponent>()) velmor->setIsPossessible(true);
    }
}

void MenuComponent::PossesClick() {
    if (timer <= BufferClick) return;
    CloseAction();
    MouseComponent* m = _selectedObject.get();
    if (!m) return;
    if (auto* p = m->gameObject()->getComponent<PosessibleComponent>()) {
        // One button toggles: an object without a possessor gets one, an object with one loses it.
        if (!p->Possessor()) p->RunPosses();
        else p->RemovePossessor();
    }
}

void MenuComponent::onEnable() {
    if (subscribed_) return;
    subscribed_ = true;
    // The handler stays registered while the bar is hidden, which is why onKey() tests
    // activeSelf() first.
    InputManager::OnInputEvent.add([this](Key& key) { onKey(key); }, this);
}

void MenuComponent::onDestroy() {
    InputManager::OnInputEvent.removeOwner(this);
    // Another bar may already have taken the slot; only our own entry is cleared.
    if (instance.get() == this) instance.reset();
}

void MenuComponent::onKey(Key& key) {
    if (!gameObject()->activeSelf()) return;
    InputManager* input = InputManager::Instance();
    if (!input || input->inputDevice() != InputManager::InputDevice::Gamepad) return;
    // While a screen is open the pad's keys belong to it, so the bar ignores them. Without a
    // canvas the key is logged about and still handled.
    if (eng::GameObject* canvas = eng::find("Canvas_UI")) {
        if (auto* menu = canvas->getComponent<MainMenuController>();
            menu && menu->curMenu() != MainMenuController::CurrentMenu::None)
            return;
    } else {
        eng::logInfo("GO IS NULL ++++++++++++++++++++++++++++++++++++");
    }
    // The click methods called below still apply the BufferClick delay, so a key that arrives
    // right after opening does nothing.
    if (key.curState == Key::KeyState::Released) return;
    switch (key.keyName) {
        case InputManager::KeyName::ActionLeft:
            // Message boxes are removed even when the possess button is missing or not
            // interactable.
            for (MessageBoxComponent* box : gameObject()->world()->findObjectsOfType<MessageBoxComponent>())
                box->destroyMessageBox();
            if (btnPosses && btnPosses->interactable()) PossesClick();
            break;
        case InputManager::KeyName::ActionRight:
            if (btnAction && btnAction->interactable()) ActionClick();
            break;
        case InputManager::KeyName::ActionTop:
            if (btnLook && btnLook->interactable()) LookClick();
            break;
        default:
            break;
    }
}
