/*
 * Adjusts layout from component callbacks: the picture text and the narrow-screen scale are
 * applied once at start, while the canvas reference is written again every frame.
 */
#include "game/core/LayoutComponents.h"

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

VELMOR_COMPONENT(RichTextQuad, "RichTextQuad", "Component") { c.field("materials", &RichTextQuad::materials); }
VELMOR_COMPONENT(AssetRatioController, "AssetRatioController", "Component") {}
VELMOR_COMPONENT(ChangeCanvasScaler, "ChangeCanvasScaler", "Component") { c.field("hajt", &ChangeCanvasScaler::hajt); }

void RichTextQuad::start() {
    eng::Text* text = gameObject()->getComponent<eng::Text>();
    if (!text) {
        eng::logWarning("RichTextQuad on \"", gameObject()->path(), "\": no text beside it");
        return;
    }
    eng::logInfo(text->quadMaterials().size());
    text->setQuadMaterials(materials);
    text->setText(kText);
    eng::logInfo(text->quadMaterials().size());
}

void AssetRatioController::start() {
    // Guards the division below against a screen without height.
    if (eng::Screen::height() <= 0) return;
    const float ratio = float(eng::Screen::width()) / float(eng::Screen::height());
    // A 1024 x 768 screen has ratio 1.333, giving a scale of 0.833; at 1.6 or wider the scale is
    // left alone.
    if (ratio < DEFAULT_RATIO) transform()->setLocalScale({ratio / DEFAULT_RATIO, ratio / DEFAULT_RATIO, 1});
}

void ChangeCanvasScaler::awake() { eng::logInfo("CZY JEST ŹLE? ", eng::Screen::height()); }

void ChangeCanvasScaler::update() {
    // Any other reference resolution set on the scaler lasts only until the next update.
    if (auto* scaler = gameObject()->getComponent<eng::CanvasScaler>()) scaler->referenceResolution = {800, hajt};
}
