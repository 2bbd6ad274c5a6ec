/*
 * Clicks, the submit key and code all change the state through set, which stores the new value,
 * starts the graphic's fade and only then raises the event. The registered field points straight
 * at isOn_, so engineEnabled brings the graphic in line at once.
 */
#include "engine/ui/Toggle.h"

#include "engine/scene/Registry.h"
#include "engine/ui/Graphic.h"

namespace eng {

void Toggle::engineEnabled() {
    Selectable::engineEnabled();
    showGraphic(true);
}

void Toggle::showGraphic(bool instant) {
    if (Graphic* g = graphic.get()) g->crossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::set(bool on, bool notify) {
    // Setting the present value again does nothing, so a listener that writes back the value it
    // was given ends here.
    if (on == isOn_) return;
    isOn_ = on;
    showGraphic(!isActiveAndEnabled());
    if (notify) onValueChanged.invoke(isOn_);
}

void Toggle::setIsOn(bool on) { set(on, true); }
void Toggle::setIsOnWithoutNotify(bool on) { set(on, false); }

void Toggle::onPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    setIsOn(!isOn_);
}

void Toggle::onSubmit(BaseEventData&) {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    setIsOn(!isOn_);
    flashPressed();
}

struct ToggleFields {
    static void describe(ClassBuilder<Toggle>& c) {
        c.field("isOn", &Toggle::isOn_);
        c.field("graphic", &Toggle::graphic);
        c.field("onValueChanged", &Toggle::onValueChanged);
    }
};

VELMOR_COMPONENT(Toggle, "Toggle", "Selectable") { ToggleFields::describe(c); }

}  // namespace eng
