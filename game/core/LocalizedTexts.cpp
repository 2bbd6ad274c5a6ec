/*
 * Fills scene texts from the language table and places objects by language. The translator
 * compares its stored language with the current one each frame and reloads on a difference; the
 * device hint reacts to input events instead and passes its key to a translator on the same
 * object. Placement is done once, at start.
 */
#include "game/core/LocalizedTexts.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Text.h"
#include "game/core/Localization.h"

VELMOR_COMPONENT(Velmor::LocalizationUITranslator, "LocalizationUITranslator", "Component") {
    c.field("key", &Velmor::LocalizationUITranslator::key);
    c.method("LoadLocalizedText", &Velmor::LocalizationUITranslator::LoadLocalizedText);
}
VELMOR_COMPONENT(PossesibleUILocalization, "PossesibleUILocalization", "Component") {
    c.field("gamepadTranslationKey", &PossesibleUILocalization::gamepadTranslationKey);
    c.field("touchTranslationKey", &PossesibleUILocalization::touchTranslationKey);
}
VELMOR_COMPONENT(ChangeTransformWithLocalization, "ChangeTransformWithLocalization", "Component") {
    c.field("positions", &ChangeTransformWithLocalization::positions);
    c.field("scales", &ChangeTransformWithLocalization::scales);
    c.field("colliderSizes", &ChangeTransformWithLocalization::colliderSizes);
}

namespace Velmor {

eng::Text* LocalizationUITranslator::uiText() const { return gameObject()->getComponent<eng::Text>(); }

void LocalizationUITranslator::start() {
    eng::Text* t = uiText();
    if (!t) return;
    // The key is read from the text before the translation overwrites it, and replaces any `key`
    // set in the scene.
    key = t->text();
    language = Localization::language();
    t->setText(TextUtils::GetLocalization(key));
}

void LocalizationUITranslator::update() {
    if (language != Localization::language()) LoadLocalizedText(key);
}

void LocalizationUITranslator::LoadLocalizedText(const std::string& text) {
    if (eng::Text* t = uiText()) t->setText(Localization::GetTextFromKey(text).Second);
    // Recorded even without a text component, so update() does not reload every frame.
    language = Localization::language();
}

}  // namespace Velmor

void PossesibleUILocalization::start() {
    // The handler captures `this`, so onDestroy() must remove it by the same owner.
    InputManager::OnInputChangeEvent.add([this](InputManager::InputDevice d) { InitLocalizedText(d); }, this);
    // Shows the right hint at once, before any event arrives.
    InitLocalizedText(InputManager::Instance()->inputDevice());
}

void PossesibleUILocalization::onDestroy() { InputManager::OnInputChangeEvent.removeOwner(this); }

void PossesibleUILocalization::InitLocalizedText(InputManager::InputDevice dev) {
    // Every device other than the gamepad gets the touch text.
    const std::string& k = dev == InputManager::InputDevice::Gamepad ? gamepadTranslationKey : touchTranslationKey;
    // Without a translator beside it, the text shows the key itself.
    if (auto* t = gameObject()->getComponent<eng::Text>()) t->setText(k);
    if (auto* tr = gameObject()->getComponent<Velmor::LocalizationUITranslator>()) tr->LoadLocalizedText(k);
}

// The index in LANGUAGES selects the entry of each list. A language not listed there changes
// nothing.
void ChangeTransformWithLocalization::start() {
    const std::string& lang = Localization::language();
    for (size_t i = 0; i < Localization::LANGUAGES.size(); ++i) {
        if (Localization::LANGUAGES[i] != lang) continue;
        // Scenes give one entry per language; a short list leaves that part as it is.
        if (i < positions.size()) transform()->setLocalPosition(positions[i]);
        if (i < scales.size()) transform()->setLocalScale(scales[i]);
        if (auto* box = gameObject()->getComponent<eng::BoxCollider2D>(); box && i < colliderSizes.size())
            box->setSize(colliderSizes[i]);
        return;
    }
}
