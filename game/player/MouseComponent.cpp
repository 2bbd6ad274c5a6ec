/*
 * Turns the cursor's events and the gamepad keys into hovering, the action bar and possession for
 * one object. A cursor event carries the object it concerns, so the pointer handlers first compare
 * it with their own. Hovering sets _selected, and refreshCursor derives the picture from it
 * together with IsEnabled and the collider. A tap goes through objectPointerDown to openMenu,
 * which places the shared bar and sets its buttons for this object. The gamepad skips the bar:
 * onKey acts directly on the hovered object. Subscriptions are made in start and undone in
 * onDestroy.
 */
#include "game/player/MouseComponent.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameSingleton.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/ActionComponent.h"
#include "game/interface/MainMenuController.h"
#include "game/interface/MenuButtonComponent.h"
#include "game/interface/MenuComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/CursorScript.h"
#include "game/player/InputManager.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

// The strings are the names under which scene data and sendMessage reach these members, so a
// changed string cuts off whoever still uses the old one.
VELMOR_COMPONENT(MouseComponent, "MouseComponent", "Component") {
    c.field("snapPosition", &MouseComponent::snapPosition);
    c.field("pointerName", &MouseComponent::pointerName);
    c.field("activeMenu", &MouseComponent::activeMenu);
    c.field("disableMarker", &MouseComponent::disableMarker);
    c.method("CloseMenu", &MouseComponent::CloseMenu);
    c.method("OpenActionMenu", &MouseComponent::OpenActionMenu);
    c.method("OpenActionMenuFake", &MouseComponent::OpenActionMenuFake);
}

namespace {

// GameSingleton comes first; the bare CursorScript is the fallback and is given no tint, so color
// is lost there. With neither present nothing happens.
void showHoverCursor(const std::string& name, eng::Color color) {
    if (GameSingleton* gs = GameSingleton::Instance()) gs->PointerMouseEnter(name, color);
    else if (CursorScript* cursor = CursorScript::Instance()) cursor->SetCursorImage(name);
}

void showNormalCursor() {
    if (GameSingleton* gs = GameSingleton::Instance()) gs->PointerMouseExit();
    else if (CursorScript* cursor = CursorScript::Instance()) cursor->SetCursorImage("cursor_normal");
}

// No menu screen (journal, codex, map...) is open over the room.
bool noMenuScreen() {
    // A missing canvas or menu controller counts as no open screen, so the gamepad keys still work
    // in a scene without the interface.
    eng::GameObject* canvas = eng::find("Canvas_UI");
    if (!canvas) return true;
    auto* menu = canvas->getComponent<MainMenuController>();
    return !menu || menu->curMenu() == MainMenuController::CurrentMenu::None;
}

}  // namespace

// Leaves _selected as it is: an object switched off under the cursor shows the normal cursor, and
// gets its hover picture back as soon as it is switched on again.
void MouseComponent::setIsEnabled(bool value) {
    if (value == IsEnabled) return;
    IsEnabled = value;
    refreshCursor();
}

void MouseComponent::setSelected(bool value) {
    if (value == _selected) return;
    _selected = value;
    refreshCursor();
}

// Looked up again as long as none is held, so a collider added after start is still found.
eng::Collider2D* MouseComponent::collider() {
    if (!coll) coll = gameObject()->getComponent<eng::Collider2D>();
    return coll.get();
}

// An object without a collider counts as usable; a disabled collider hides the hover picture just
// as IsEnabled does.
void MouseComponent::refreshCursor() {
    eng::Collider2D* c = collider();
    if (!_selected || !IsEnabled || (c && !c->enabled())) showNormalCursor();
    else showHoverCursor(pointerName, color);
}

void MouseComponent::start() {
    player = eng::findWithTag("Player");
    color = eng::Color::white();
    _selected = false;
    refreshCursor();
    collider();
    // The events are static and outlive the component, so a second start must not subscribe again:
    // one tap would then be handled twice.
    if (subscribed_) return;
    subscribed_ = true;
    CursorScript::OnPointerEnterEvent.add([this](eng::GameObject* o) { pointerEnter(o); }, this);
    CursorScript::OnPointerExitEvent.add([this](eng::GameObject* o) { pointerExit(o); }, this);
    CursorScript::OnObjectPointerDownEvent.add([this](eng::GameObject* o) { objectPointerDown(o); }, this);
    CursorScript::OnPointerDownEvent.add([] {}, this);
    InputManager::OnInputEvent.add([this](Key& k) { onKey(k); }, this);
}

void MouseComponent::onDestroy() {
    // After this the object hears no pointerExit, so a hover picture still shown has to be taken
    // back here.
    if (_selected) {
        _selected = false;
        showNormalCursor();
    }
    stopRoutine("checkCursor");
    CursorScript::OnPointerEnterEvent.removeOwner(this);
    CursorScript::OnPointerExitEvent.removeOwner(this);
    CursorScript::OnObjectPointerDownEvent.removeOwner(this);
    CursorScript::OnPointerDownEvent.removeOwner(this);
    InputManager::OnInputEvent.removeOwner(this);
}

// Runs until pointerExit or onDestroy stops it by name. It catches changes that bypass the
// setters, such as a collider switched off or the pointerName that
// PosessibleComponent::TestEnigmaPrereq writes, within about kCursorRefresh seconds.
eng::Routine MouseComponent::checkCursor() {
    for (;;) {
        refreshCursor();
        co_await eng::wait(kCursorRefresh);
    }
}

void MouseComponent::pointerEnter(eng::GameObject* obj) {
    if (obj != gameObject()) return;
    setSelected(true);
    startRoutine(checkCursor(), "checkCursor");
}

void MouseComponent::pointerExit(eng::GameObject* obj) {
    if (obj != gameObject()) return;
    setSelected(false);
    stopRoutine("checkCursor");
}

void MouseComponent::objectPointerDown(eng::GameObject* obj) {
    if (obj != gameObject()) return;
    eng::Collider2D* c = collider();
    if (!IsEnabled || (c && !c->enabled())) return;
    MenuComponent* menu = MenuComponent::Instance();
    if (!menu) return;
    // The bar already belongs to this object, so a second tap leaves it alone. Until curObj
    // changes, no tap here reopens the bar.
    if (menu->curObj.get() == gameObject()) {
        eng::logInfo("THIS");
        return;
    }
    if (eng::findWithTag("MessageBox") || !MenuComponent::CanOpenNew() || !activeMenu) return;
    menu->curObj = gameObject();
    OpenActionMenu();
}

void MouseComponent::OpenActionMenu() { openMenu(false); }
void MouseComponent::OpenActionMenuFake() { openMenu(true); }

void MouseComponent::openMenu(bool fake) {
    MenuComponent* menu = MenuComponent::Instance();
    if (!menu) return;
    eng::GameObject* bar = menu->gameObject();
    newCamBox = bar;
    if (fake) menu->OpenActionFake();
    else menu->OpenAction();

    // The bar at the cursor, a little inside the camera's pixel half-size.
    eng::Vec3 at = CursorScript::Instance() ? CursorScript::Instance()->transform()->position() : transform()->position();
    if (eng::Camera* cam = eng::Camera::main()) {
        const int w = cam->pixelWidth() / 2, h = cam->pixelHeight() / 2;
        if (at.x + 50 > float(w)) at.x += 50 - float(w);
        else if (at.x < -float(w)) at.x += float(w);
        if (at.y + 50 > float(h)) at.y += 50 - float(h);
        else if (at.y < -float(h)) at.y += float(h);
    }
    if (auto* rect = bar->getComponent<eng::RectTransform>()) rect->bind();
    bar->transform()->setPosition({at.x, at.y, 0});
    bar->transform()->setLocalScale({kBarScale, kBarScale, 1});

    // Kept whole inside the interface canvas.
    eng::GameObject* canvas = eng::find("Canvas_UI");
    auto* canvasRect = canvas ? canvas->getComponent<eng::RectTransform>() : nullptr;
    auto* image = bar->getComponent<eng::Image>();
    if (canvasRect && image) {
        eng::Vec3 p = bar->transform()->localPosition();
        const eng::Rect r = canvasRect->rect();
        // The bar's own scale counts: the whole picture as drawn stays inside.
        const eng::Vec3 k = bar->transform()->localScale();
        // The clamp measures from the canvas centre and lets the bar extend half its size to both
        // sides, so the scale must be set before it. With a canvas 1920 wide and a picture of 200
        // drawn at scale 2.5, pw is 500; p.x = 900 would reach 1150, past 960, so it becomes 960 -
        // 250 = 710.
        const float pw = image->preferredWidth() * k.x, ph = image->preferredHeight() * k.y;
        if (p.x + pw / 2 > r.width / 2) p.x = r.width / 2 - pw / 2;
        else if (p.x - pw / 2 < -r.width / 2) p.x = -r.width / 2 + pw / 2;
        if (p.y + ph / 2 > r.height / 2) p.y = r.height / 2 - ph / 2;
        else if (p.y - ph / 2 < -r.height / 2) p.y = -r.height / 2 + ph / 2;
        bar->transform()->setLocalPosition({p.x, p.y, 0});
    }

    menu->setSelectedObject(this);

    eng::GameObject* obj = gameObject();
    // The buttons are told apart by their object names, and other names are left as they are. The
    // bar is shared, so states set for the previous object must be overwritten at each opening.
    for (MenuButtonComponent* button : bar->getComponentsInChildren<MenuButtonComponent>(true)) {
        const std::string& name = button->gameObject()->name();
        if (name == "Posses") {
            auto* pos = obj->getComponent<PosessibleComponent>();
            auto* velmor = obj->getComponent<VelmorComponent>();
            eng::GameObject* ghost = eng::findWithTag("Player");
            auto* possessor = ghost ? ghost->getComponent<PossessorComponent>() : nullptr;
            PosessibleComponent* carried = possessor ? possessor->Possessed() : nullptr;
            // True with empty hands or when the carried object bears this object's name, which
            // keeps the button usable on the object carried: RunPosses then lets go of it.
            const bool free = !carried || carried->gameObject()->name() == obj->name();
            button->setInteractable(pos && !pos->possesDisabled && (!velmor || velmor->ISPOS) && free);
        } else if (name == "Action") {
            auto* action = obj->getComponent<ActionComponent>();
            button->setInteractable(action && !action->actionDisabled);
        } else if (name == "Look") {
            auto* box = obj->getComponent<MessageBoxComponent>();
            button->setInteractable(box && !box->messageBoxDisabled);
        }
    }
    setMenuOpen(true);
}

void MouseComponent::onKey(Key& key) {
    if (key.curState != Key::KeyState::Pressed) return;
    InputManager* input = InputManager::Instance();
    if (!input || input->inputDevice() != InputManager::InputDevice::Gamepad) return;
    if (!_selected || !noMenuScreen()) return;
    eng::GameObject* obj = gameObject();
    if (key.keyName == InputManager::KeyName::ActionLeft) {
        // Open message boxes close first, even when the possession below then comes to nothing.
        for (MessageBoxComponent* box : obj->world()->findObjectsOfType<MessageBoxComponent>()) box->DestroyMessageBoxQuiet();
        eng::GameObject* ghost = eng::findWithTag("Player");
        if (!ghost) return;
        if (auto* possessor = ghost->getComponent<PossessorComponent>(); possessor && possessor->isPossesing) return;
        eng::logInfo("TRY TO POSSES!");
        auto* pos = obj->getComponent<PosessibleComponent>();
        if (!pos) return;
        eng::logInfo("TRY TO POSSES! POSSES != NULL");
        // RemovePossessor returns at once without a possessor, so a free object with
        // possesDisabled stays as it is.
        if (pos->Possessor() || pos->possesDisabled) {
            eng::logInfo("REMOVE POSESSOR");
            pos->RemovePossessor();
        } else {
            eng::logInfo("RUN POSESS");
            pos->RunPosses();
        }
    } else if (key.keyName == InputManager::KeyName::ActionTop) {
        if (eng::findWithTag("ImageText")) return;
        auto* box = obj->getComponent<MessageBoxComponent>();
        if (!box || box->messageBoxDisabled) return;
        if (box->newCamBox) box->DestroyMessageBoxQuiet();
        eng::logInfo("DISPLAY");
        box->Display();
    }
}
