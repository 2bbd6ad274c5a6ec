/*
 * Shows a tutorial panel, fills its texts from the localization table and hides it again on a
 * press. Display() switches the panel on and sets the title and labels. While the panel is active,
 * update() advances two clocks and brings the title in, and onPress() reads one of them to refuse
 * presses that come too early. The press handler is registered with this object as its owner, so
 * onDestroy() can take it off by that owner.
 */
#include "game/interface/tutoBoxComponent.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Text.h"
#include "game/core/Localization.h"
#include "game/player/CursorScript.h"

VELMOR_COMPONENT(tutoBoxComponent, "tutoBoxComponent", "Component") {
    c.field("idTitle", &tutoBoxComponent::idTitle);
    c.field("idsLabels", &tutoBoxComponent::idsLabels);
    c.field("newCamBox", &tutoBoxComponent::newCamBox);
    c.method("Display", &tutoBoxComponent::Display);
}

namespace {

// Null both when the child is missing and when it carries no Text, so callers test a single
// result.
eng::Text* childText(eng::GameObject* panel, const std::string& name) {
    eng::Transform* t = panel->transform()->find(name);
    return t ? t->gameObject()->getComponent<eng::Text>() : nullptr;
}

}  // namespace

// Found on first use and then kept, because update() asks for it on every frame.
eng::Text* tutoBoxComponent::title() {
    if (!title_ && newCamBox) title_ = childText(newCamBox.get(), "Title");
    return title_.get();
}

void tutoBoxComponent::Display() {
    eng::GameObject* panel = newCamBox.get();
    if (!panel) {
        eng::logWarning("tutoBoxComponent: \"", gameObject()->path(), "\" has no panel to open");
        return;
    }
    panel->setActive(true);
    boxOn = true;
    if (!idTitle.empty()) {
        if (eng::Text* t = title())
            t->setText(Velmor::TextUtils::GetLocalization(idTitle));
        else
            eng::logWarning("tutoBoxComponent: the panel of \"", gameObject()->path(), "\" has no \"Title\" text");
    }
    // Label children count from 1: idsLabels[0] goes to "Label1". A missing label is logged and
    // the others are still filled.
    for (size_t i = 0; i < idsLabels.size(); ++i) {
        const std::string name = "Label" + std::to_string(i + 1);
        if (eng::Text* t = childText(panel, name))
            t->setText(Velmor::TextUtils::GetLocalization(idsLabels[i]));
        else
            eng::logWarning("tutoBoxComponent: the panel of \"", gameObject()->path(), "\" has no \"", name, "\" text");
    }
    timer = 0;
}

void tutoBoxComponent::update() {
    eng::GameObject* panel = newCamBox.get();
    if (!panel || !panel->activeInHierarchy()) return;
    const float dt = eng::Time::deltaTime();
    mNextAction += dt;
    eng::Text* t = title();
    // timer is raised after this test, so the first update after Display() still sees 0 and leaves
    // the title as it is.
    if (timer > 0.0125f && boxOn && t) t->setEnabled(true);
    timer += dt;
    if (t) {
        eng::Color c = t->color();
        // Alpha gains 2 per second, half a second from clear to opaque, and is capped at 1.
        if (c.a < 1) t->setColor({c.r, c.g, c.b, std::min(1.0f, c.a + 2 * dt)});
    }
}

void tutoBoxComponent::start() { CursorScript::OnPointerDownEvent.add([this] { onPress(); }, this); }

void tutoBoxComponent::onPress() {
    eng::GameObject* panel = newCamBox.get();
    if (mNextAction > kCloseDelay && panel && boxOn) {
        panel->setActive(false);
        boxOn = false;
        // Starting again from zero makes the next opening wait out the full delay too.
        mNextAction = 0;
    }
}

void tutoBoxComponent::onDestroy() { CursorScript::OnPointerDownEvent.removeOwner(this); }
