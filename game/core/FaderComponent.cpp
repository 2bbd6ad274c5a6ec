/*
 * Moves the overlay's colour a step per call, towards clear or towards black. update runs
 * StartScene each frame while sceneStarting is set, whereas EndScene has to be called repeatedly
 * until it returns true. sceneStarting must be false by then, or update pulls the colour back
 * towards clear between those calls.
 */
#include "game/core/FaderComponent.h"

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

VELMOR_COMPONENT(FaderComponent, "FaderComponent", "Component") {
    c.field("fadeSpeed", &FaderComponent::fadeSpeed);
    c.field("sceneStarting", &FaderComponent::sceneStarting);
    c.method("FadeToBlack", &FaderComponent::FadeToBlack);
    c.method("FadeToClear", &FaderComponent::FadeToClear);
}

void FaderComponent::awake() {
    // The overlay always covers the whole output, so there is nothing to size.
    texture = gameObject()->getComponent<eng::ScreenOverlay>();
}

void FaderComponent::update() {
    if (sceneStarting) StartScene();
}

eng::ScreenOverlay* FaderComponent::overlay() {
    if (!texture) texture = gameObject()->getComponent<eng::ScreenOverlay>();
    return texture.get();
}

void FaderComponent::fadeTowards(eng::Color target) {
    eng::ScreenOverlay* overlay = this->overlay();
    if (!overlay) return;
    // At speed 1.5 a 0.02 s frame covers 0.03 of the way, taking alpha from 1 to 0.97. The clamp
    // makes a very long frame land on the target instead of passing it.
    overlay->color = eng::Color::lerp(overlay->color, target, eng::mathf::clamp01(fadeSpeed * eng::Time::deltaTime()));
}

void FaderComponent::FadeToClear() { fadeTowards({0, 0, 0, 0}); }
void FaderComponent::FadeToBlack() { fadeTowards({0, 0, 0, 1}); }

bool FaderComponent::StartScene() {
    FadeToClear();
    eng::ScreenOverlay* overlay = this->overlay();
    // Without an overlay there is nothing to wait for.
    if (overlay && overlay->color.a > 0.05f) return false;
    // The steps alone never quite reach zero, so at 0.05 or below the rest is dropped and the
    // overlay switched off.
    if (overlay) {
        overlay->color = {0, 0, 0, 0};
        overlay->setEnabled(false);
    }
    sceneStarting = false;
    return true;
}

bool FaderComponent::EndScene() {
    eng::ScreenOverlay* overlay = this->overlay();
    // True without an overlay, so a caller waiting for the dark is not held up.
    if (!overlay) return true;
    // StartScene left the overlay disabled.
    overlay->setEnabled(true);
    FadeToBlack();
    return overlay->color.a >= 0.5f;
}
