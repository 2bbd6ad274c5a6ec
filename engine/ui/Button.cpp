/*
 * Turns a pointer click, a submit or a call to press() into one onClick event; onSubmit() repeats
 * the test of press() so that a refused submit shows no pressed flash either.
 */
#include "engine/ui/Button.h"

#include "engine/scene/Registry.h"

namespace eng {

void Button::press() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    onClick.invoke();
}

void Button::onPointerClick(PointerEventData&) { press(); }

void Button::onSubmit(BaseEventData&) {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    press();
    flashPressed();
}

struct ButtonFields {
    static void describe(ClassBuilder<Button>& c) { c.field("onClick", &Button::onClick); }
};

VELMOR_COMPONENT(Button, "Button", "Selectable") {
    ButtonFields::describe(c);
    c.method("Press", &Button::press);
}

}  // namespace eng
