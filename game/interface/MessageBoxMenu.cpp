/*
 * Keeps one bubble in newCamBox and lays it out again on each call, reusing the base class's
 * layout. The bubble is measured and clamped under "Canvas_UI" first and handed to
 * "PanelResolution" afterwards. This display leaves boxOn unset, so the inherited press handler
 * does not close the preview.
 */
#include "game/interface/MessageBoxMenu.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"

VELMOR_COMPONENT(MessageBoxMenu, "MessageBoxMenu", "MessageBoxComponent") {}

void MessageBoxMenu::Display(const std::string&, const std::string& id, std::optional<eng::Vec3> position,
                             int fontSize) {
    if (id.empty()) return;
    eng::GameObject* canvas = eng::find("Canvas_UI");
    if (!canvas) {
        eng::logWarning("MessageBoxMenu: no \"Canvas_UI\" to show the preview on");
        return;
    }
    eng::GameObject* bubble = newCamBox.get();
    if (!bubble) {
        auto prefab = GameManager::LoadCustomFile<eng::PrefabAsset>(kTemplateBundle, kTemplatePath);
        if (!prefab) {
            eng::logError("MessageBoxMenu: the bubble template ", kTemplatePath, " is missing from \"", kTemplateBundle,
                          "\"");
            return;
        }
        bubble = eng::instantiate(*prefab, canvas->transform());
        newCamBox = bubble;
    }
    eng::Transform* label = bubble->transform()->find("Label");
    eng::Text* text = label ? label->gameObject()->getComponent<eng::Text>() : nullptr;
    // Must be set before raiseLabelAlpha below, which finds the label through it.
    pDialogMessage = text;
    // After an earlier call the bubble sits under the panel. It has to return to the canvas,
    // because keepInCanvas takes its limits from the parent.
    bubble->transform()->setParent(canvas->transform(), true);
    bubble->transform()->setLocalScale({1, 1, 1});
    if (text) text->setFontSize(fontSize);

    layoutBubble(bubble, text, id, anchorFor(position), kMaxWidth);
    // A preview shows its text whole at once: it never fades in.
    if (text) {
        text->setEnabled(true);
        raiseLabelAlpha(1);
    }

    // Without the panel the preview stays on the canvas.
    if (eng::GameObject* panel = eng::find("PanelResolution")) {
        bubble->transform()->setParent(panel->transform(), true);
        bubble->transform()->setAsFirstSibling();
    } else {
        eng::logWarning("MessageBoxMenu: no \"PanelResolution\" to put the preview in");
    }
}
