#pragma once
// Components that put table texts on scene texts, and one that places its
// object per language.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "game/player/InputManager.h"

namespace eng {
class Text;
}

namespace Velmor {

// Beside a UI text whose content is a table key: shows the key's text, and
// follows changes of the language.
class LocalizationUITranslator : public eng::Component {
public:
    std::string key;
    std::string language;

    // Shows the table text of `text` as stored (no escapes applied).
    void LoadLocalizedText(const std::string& text);

    void start() override;
    void update() override;

private:
    eng::Text* uiText() const;
};

}  // namespace Velmor

// A hint that reads differently on a gamepad and on a touch screen.
class PossesibleUILocalization : public eng::Component {
public:
    std::string gamepadTranslationKey;
    std::string touchTranslationKey;

    void InitLocalizedText(InputManager::InputDevice dev);

    void start() override;
    void onDestroy() override;
};

// Places its object, and sizes its box collider, for the current language
// (one entry per language index: French 0, English 1).
class ChangeTransformWithLocalization : public eng::Component {
public:
    std::vector<eng::Vec3> positions;
    std::vector<eng::Vec3> scales;
    std::vector<eng::Vec2> colliderSizes;

    void start() override;
};
