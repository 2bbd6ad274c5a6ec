/*
 * Tints one bar button by pointer state and turns a press on it into OnClick. onEnable hooks the
 * three cursor events, whose handlers ignore objects other than their own, and the pointer methods
 * then set the tint, the over flag and the parent menu's mouseOver, which
 * MenuComponent::CanOpenNew() reads.
 */
#include "game/interface/MenuButtonComponent.h"

#include "engine/scene/Registry.h"
#include "engine/ui/Image.h"
#include "game/interface/MenuComponent.h"
#include "game/player/CursorScript.h"

VELMOR_COMPONENT(MenuButtonComponent, "MenuButtonComponent", "Component") {
    c.field("disabledColor", &MenuButtonComponent::disabledColor);
    c.field("normalColor", &MenuButtonComponent::normalColor);
    c.field("selectedColor", &MenuButtonComponent::selectedColor);
    c.field("OnClick", &MenuButtonComponent::OnClick);
    c.field("parentMenu", &MenuButtonComponent::parentMenu);
}

void MenuButtonComponent::awake() {
    image = gameObject()->getComponent<eng::Image>();
    over = false;
}

void MenuButtonComponent::setInteractable(bool value) {
    _interactable = value;
    if (image) ChangeColor();
}

void MenuButtonComponent::ChangeColor() {
    eng::Image* img = image.get();
    if (!img) return;
    if (!_interactable) img->setColor(disabledColor);
    else img->setColor(over ? selectedColor : normalColor);
}

void MenuButtonComponent::onEnable() {
    ChangeColor();
    // The bar is switched on and off repeatedly; without this flag each opening would add
    // handlers, and one press would invoke OnClick several times.
    if (subscribed_) return;
    subscribed_ = true;
    CursorScript::OnPointerEnterEvent.add([this](eng::GameObject* o) { if (o == gameObject()) pointerEnter(); }, this);
    CursorScript::OnPointerExitEvent.add([this](eng::GameObject* o) { if (o == gameObject()) pointerExit(); }, this);
    CursorScript::OnObjectPointerDownEvent.add([this](eng::GameObject* o) { if (o == gameObject()) pointerDown(); }, this);
}

void MenuButtonComponent::onDestroy() {
    CursorScript::OnPointerEnterEvent.removeOwner(this);
    CursorScript::OnPointerExitEvent.removeOwner(this);
    CursorScript::OnObjectPointerDownEvent.removeOwner(this);
}

void MenuButtonComponent::pointerEnter() {
    over = true;
    // over is recorded before this check, so a button made interactable while the pointer rests on
    // it gets selectedColor from ChangeColor().
    if (!_interactable) return;
    if (image) image->setColor(selectedColor);
    if (MenuComponent* menu = parentMenu.get()) menu->mouseOver = this;
}

void MenuButtonComponent::pointerExit() {
    over = false;
    if (!_interactable) return;
    if (image) image->setColor(normalColor);
    // The next button's enter may arrive before this exit; clearing only our own entry keeps the
    // newer one.
    if (MenuComponent* menu = parentMenu.get(); menu && menu->mouseOver.get() == this) menu->mouseOver.reset();
}

void MenuButtonComponent::pointerDown() {
    if (!_interactable) return;
    // Cleared before the click runs, because the click may hide the bar and the next onEnable
    // would otherwise tint the button as selected.
    over = false;
    if (image) image->setColor(normalColor);
    OnClick.invoke();
}
