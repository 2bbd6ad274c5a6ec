#pragma once
// The option controls of the title menu's panels: sound and music volume,
// brightness, language, text size and screen resolution. Each reads the
// settings record (SaveDataHandler::Instance()->gs) when it starts, writes
// the record when the player changes it, and raises optionsChanged on the
// title menu found on "_controller" (when there is one), which writes the
// settings file on the way back to the main panel. Setting up a control at
// its start changes nothing and raises nothing.
//
// BrightnessController applies the stored brightness to the light on its
// object in any scene: it is the intensity of a global light added to the
// room's own, 0 (no change) to 1.2.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Component.h"

namespace eng {
class AudioClip;
class AudioSource;
class Dropdown;
class Light2D;
class Scrollbar;
class Text;
class Toggle;
}  // namespace eng
class MenuController;
class MessageBoxMenu;

namespace options {
// The title menu on "_controller", or null.
MenuController* titleMenu();
}  // namespace options

// The volume sliders: sound 0 to 0.75, music 0 to 0.5; -1 stored means the default.
class SetAudio : public eng::Component {
public:
    static constexpr float MaxAudio = 0.5f;
    static constexpr float defaultSound = 0.375f;
    static constexpr float defaultMusic = 0.35f;

    eng::Ref<eng::Scrollbar> barSound;
    eng::Ref<eng::Scrollbar> barMusic;
    eng::Ref<eng::AudioSource> MusicExample;
    eng::Ref<eng::AudioSource> AmbiantExample;
    std::shared_ptr<eng::AudioClip> clipTest;
    eng::Ref<MenuController> _controller;

    // The slider's value into the record and the sample (only while shown).
    void SetSound();
    void SetMusic();
    // Silences the sound sample.
    void DesactivateAmbiant();

    void start() override;

private:
    void raiseChanged();
};

class BrightnessController : public eng::Component {
public:
    static constexpr float brightMax = 1.2f;
    void start() override;
};

// The brightness slider: the stored brightness is its position x 1.2.
class BrightnessMenuController : public eng::Component {
public:
    eng::Ref<eng::Scrollbar> scroll;
    float lastValue = 0;
    float brightnessLevel = 0;
    eng::Ref<MenuController> _controller;

    void updateBright();

    void start() override;
    void update() override;

private:
    eng::Light2D* light() const;
};

// The language drop-down: entry i is the language myKeys[i], labelled in
// the current language.
class SetLanguage : public eng::Component {
public:
    // Language name and the text key of its label, in entry order.
    static inline std::vector<std::pair<std::string, std::string>> LANGUAGE;
    eng::Ref<eng::Dropdown> dropdown;
    std::vector<std::string> myKeys;
    eng::Ref<MenuController> _controller;

    // Switches to the language of the chosen entry.
    void Set();

    void start() override;

private:
    void relabel();
};

// A button that switches between English and French.
class LanguageButton : public eng::Component {
public:
    eng::Ref<eng::Text> label;
    std::string engText;
    std::string frText;
    eng::Ref<MenuController> _controller;

    void ChangeLanguage();

    void start() override;
    // Shown again, it reads the language in use (another control may have
    // changed it meanwhile).
    void onEnable() override;

private:
    void setLabel();
};

// The text-size slider and its preview: 10 to 22 in twelve steps. The size
// chosen is the one of the game's bubbles, kept in the preferences store
// (the settings file's layout has no room for it), so a restart keeps it.
class FontController : public eng::Component {
public:
    static constexpr int MIN_FONT_SIZE = 10;
    static constexpr int MAX_FONT_SIZE = 22;
    static constexpr int DEFAULT_FONT_SIZE = 22;
    // The preferences key of the chosen size.
    static constexpr const char* kSizeKey = "TextSize";

    // The chosen size: DEFAULT_FONT_SIZE until one is chosen or without a
    // preferences store; a stored size out of range is brought into it.
    static int chosenFontSize();

    eng::Ref<eng::Scrollbar> barFont;
    // The preview box.
    eng::Ref<MessageBoxMenu> mbm;
    float step = 1.0f / float(MAX_FONT_SIZE - MIN_FONT_SIZE);
    int currentFontSize = DEFAULT_FONT_SIZE;

    // The sample line of the preview and where it shows.
    static constexpr const char* kPreviewKey = "01_05_cage-escalier_IntroMalphas23";
    static constexpr eng::Vec3 kPreviewPosition{1.383f, -0.524f, 0};

    // The size for a slider position (0 to 1).
    static int fontSizeFor(float slider);

    void UpdateFont();
    void Apply() {}

    void start() override;
    // The sample line follows a change of language.
    void update() override;

private:
    // Shows the sample line at the chosen size.
    void showPreview();
    std::string previewLanguage_;
};

// The resolution drop-down (the display's resolutions from 640 x 480 up)
// and the windowed toggle.
class SetResolution : public eng::Component {
public:
    static constexpr int MIN_WIDTH = 640;
    static constexpr int MIN_HEIGHT = 480;

    eng::Ref<FontController> font;
    eng::Ref<eng::Dropdown> dropdown;
    eng::Ref<eng::Toggle> toggle;
    bool fullscreen = false;
    int resolutionIdx = 0;
    std::vector<eng::Resolution> Resolutions;

    void SetRes();
    void SetFullscreen();
    // Sets the screen to the chosen resolution.
    void Apply();

    void start() override;

private:
    eng::Routine delayUpdateFont();
};

// Puts the canvas of its object on the sorting layer "Camera".
class DropdownRenderer : public eng::Component {
public:
    void start() override;
};

class SetInputFieldTexture : public eng::Component {};
