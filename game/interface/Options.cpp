/*
 * Connects the option controls to the game's settings. On start, a control takes its stored value
 * and shows it without raising a change event; when the player changes it, the new value goes to
 * the settings record, the localization, the preferences or the screen. The record, language and
 * brightness controls then flag the title menu through raise(). Sliders hold a position that is
 * scaled to the real value on the way out and divided by the same factor on the way in, so both
 * directions must change together.
 */
#include "game/interface/Options.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Light2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/core/Localization.h"
#include "game/core/SaveDataHandler.h"
#include "game/interface/MenuController.h"
#include "game/interface/MessageBoxMenu.h"

VELMOR_COMPONENT(SetAudio, "SetAudio", "Component") {
    c.field("barSound", &SetAudio::barSound);
    c.field("barMusic", &SetAudio::barMusic);
    c.field("clipTest", &SetAudio::clipTest);
    c.method("SetSound", &SetAudio::SetSound);
    c.method("SetMusic", &SetAudio::SetMusic);
    c.method("DesactivateAmbiant", &SetAudio::DesactivateAmbiant);
}

VELMOR_COMPONENT(BrightnessController, "BrightnessController", "Component") {}

VELMOR_COMPONENT(BrightnessMenuController, "BrightnessMenuController", "Component") {
    c.field("scroll", &BrightnessMenuController::scroll);
    c.method("updateBright", &BrightnessMenuController::updateBright);
}

VELMOR_COMPONENT(SetLanguage, "SetLanguage", "Component") { c.method("Set", &SetLanguage::Set); }

VELMOR_COMPONENT(LanguageButton, "LanguageButton", "Component") {
    c.field("label", &LanguageButton::label);
    c.field("engText", &LanguageButton::engText);
    c.field("frText", &LanguageButton::frText);
    c.method("ChangeLanguage", &LanguageButton::ChangeLanguage);
}

VELMOR_COMPONENT(FontController, "FontController", "Component") {
    c.field("barFont", &FontController::barFont);
    c.field("mbm", &FontController::mbm);
    c.method("UpdateFont", &FontController::UpdateFont);
    c.method("Apply", &FontController::Apply);
}

VELMOR_COMPONENT(SetResolution, "SetResolution", "Component") {
    c.field("font", &SetResolution::font);
    c.method("SetRes", &SetResolution::SetRes);
    c.method("SetFullscreen", &SetResolution::SetFullscreen);
    c.method("Apply", &SetResolution::Apply);
}

VELMOR_COMPONENT(DropdownRenderer, "DropdownRenderer", "Component") {}
VELMOR_COMPONENT(SetInputFieldTexture, "SetInputFieldTexture", "Component") {}

namespace {

// Null when there is no save handler; callers then fall back to a default or skip the write.
GameSettings* record() {
    SaveDataHandler* h = SaveDataHandler::Instance();
    return h ? &h->gs : nullptr;
}

// Does nothing without a title menu, so the controls also work in scenes that have none.
void raise(const eng::Ref<MenuController>& title) {
    if (MenuController* m = title.get()) m->optionsChanged = true;
}

eng::AudioSource* sourceOn(const char* objectName) {
    eng::GameObject* o = eng::find(objectName);
    return o ? o->getComponent<eng::AudioSource>() : nullptr;
}

}  // namespace

// Controls look the menu up once, in start(), and keep the result, so a menu created later goes
// unnoticed by them.
MenuController* options::titleMenu() {
    eng::GameObject* o = eng::find("_controller");
    return o ? o->getComponent<MenuController>() : nullptr;
}

// --- sound and music

void SetAudio::start() {
    GameSettings* gs = record();
    float sound = gs ? gs->sound() : -1;
    float music = gs ? gs->music() : -1;
    MusicExample = sourceOn("SoundManager");
    AmbiantExample = sourceOn("Ambiant");
    // The default is used for display and playback but not written to the record, which keeps -1
    // until the slider is moved.
    if (sound == -1) {
        eng::logInfo("DEFAULT SOUND!");
        sound = defaultSound;
    }
    if (music == -1) music = defaultMusic;
    // Shown without raising the sliders' events: showing is no change.
    if (eng::Scrollbar* b = barSound.get()) b->setValueWithoutNotify(sound / MaxAudio / 1.5f);
    if (eng::Scrollbar* b = barMusic.get()) b->setValueWithoutNotify(music / MaxAudio);
    // The volume is computed back from the slider, so what is heard matches what is shown; without
    // a slider the source keeps its own volume.
    if (eng::AudioSource* a = AmbiantExample.get(); a && barSound) a->volume = barSound->value() * MaxAudio * 1.5f;
    if (eng::AudioSource* m = MusicExample.get(); m && barMusic) m->volume = barMusic->value() * MaxAudio;
    _controller = options::titleMenu();
}

void SetAudio::SetSound() {
    // A change event that arrives while the panel is hidden must not start the sample or alter the
    // record.
    if (!gameObject()->activeInHierarchy() || !barSound) return;
    const float volume = barSound->value() * MaxAudio * 1.5f;
    // A source whose clip was removed by DesactivateAmbiant() stays silent here, yet the volume is
    // still recorded below.
    if (eng::AudioSource* a = AmbiantExample.get(); a && a->clip) {
        if (clipTest) a->clip = clipTest;
        if (!a->isPlaying()) a->play();
        a->volume = volume;
    }
    eng::logInfo("SET SOUND!:", volume);
    if (GameSettings* gs = record()) gs->sound(volume);
    raise(_controller);
}

void SetAudio::SetMusic() {
    if (!gameObject()->activeInHierarchy() || !barMusic) return;
    const float volume = barMusic->value() * MaxAudio;
    if (eng::AudioSource* m = MusicExample.get()) m->volume = volume;
    if (GameSettings* gs = record()) gs->music(volume);
    raise(_controller);
}

void SetAudio::DesactivateAmbiant() {
    if (eng::AudioSource* a = AmbiantExample.get()) {
        a->stop();
        // Stopping alone would let the next SetSound() play the sample again; without a clip it
        // skips playback.
        a->clip.reset();
    }
}

// --- brightness

void BrightnessController::start() {
    GameSettings* gs = record();
    // Without a record the light keeps the intensity it was given in the scene.
    if (auto* l = gameObject()->getComponent<eng::Light2D>(); l && gs) l->intensity = gs->brightness;
}

eng::Light2D* BrightnessMenuController::light() const { return gameObject()->getComponent<eng::Light2D>(); }

void BrightnessMenuController::start() {
    GameSettings* gs = record();
    const float b = gs ? gs->brightness : 0;
    if (eng::Light2D* l = light()) l->intensity = b;
    if (eng::Scrollbar* s = scroll.get()) {
        // A stored brightness of 0.6 puts the slider at 0.6 / 1.2 = 0.5.
        s->setValueWithoutNotify(b / BrightnessController::brightMax);
        // Read back from the slider rather than computed, so that update() does not take an
        // adjustment made by the slider itself for a change by the player.
        lastValue = s->value();
    }
    _controller = options::titleMenu();
}

// Polls the slider instead of waiting for an event, and acts only on frames where its value
// differs from lastValue.
void BrightnessMenuController::update() {
    eng::Scrollbar* s = scroll.get();
    if (!s || s->value() == lastValue) return;
    brightnessLevel = s->value();
    const float b = brightnessLevel * BrightnessController::brightMax;
    if (eng::Light2D* l = light()) l->intensity = b;
    if (GameSettings* gs = record()) gs->brightness = b;
    lastValue = s->value();
    raise(_controller);
}

// Writes the record at once but leaves the light and lastValue alone, so update() still sees the
// change and adjusts the light.
void BrightnessMenuController::updateBright() {
    eng::Scrollbar* s = scroll.get();
    if (!s) return;
    if (GameSettings* gs = record()) gs->brightness = s->value() * BrightnessController::brightMax;
    raise(_controller);
}

// --- language

void SetLanguage::start() {
    // The order matters: entry i of the drop-down, LANGUAGE[i] and myKeys[i] must be the same
    // language, since Set() goes from the entry's index straight to myKeys.
    LANGUAGE = {{"French", "menu_language1"}, {"English", "menu_language2"}};
    myKeys.clear();
    for (const auto& [name, key] : LANGUAGE) myKeys.push_back(name);
    dropdown = gameObject()->getComponent<eng::Dropdown>();
    _controller = options::titleMenu();
    eng::Dropdown* d = dropdown.get();
    if (!d) {
        eng::logWarning("SetLanguage on \"", gameObject()->path(), "\": no drop-down");
        return;
    }
    relabel();
    // The list opens on the language in use; choosing it is not a change.
    const auto it = std::find(myKeys.begin(), myKeys.end(), Localization::language());
    // A language that is not in the list selects the last entry, here index 1, English.
    d->setValueWithoutNotify(it == myKeys.end() ? int(myKeys.size()) - 1 : int(it - myKeys.begin()));
}

void SetLanguage::relabel() {
    eng::Dropdown* d = dropdown.get();
    if (!d) return;
    d->options.resize(LANGUAGE.size());
    for (size_t i = 0; i < LANGUAGE.size(); ++i) d->options[i].text = Localization::GetTextFromKey(LANGUAGE[i].second).Second;
    d->refreshShownValue();
}

void SetLanguage::Set() {
    eng::Dropdown* d = dropdown.get();
    // An index outside myKeys leaves the language as it is.
    if (!d || d->value() < 0 || d->value() >= int(myKeys.size())) return;
    Localization::setLanguage(myKeys[size_t(d->value())]);
    // The labels are themselves translated, so they have to be fetched again after the switch.
    relabel();
    // The choice reaches the settings file with the next return to the main panel.
    raise(_controller);
}

void LanguageButton::start() {
    setLabel();
    _controller = options::titleMenu();
}

void LanguageButton::onEnable() {
    // Before start() has run there is nothing to refresh, as start() sets the label itself.
    if (started()) setLabel();
}

void LanguageButton::setLabel() {
    // Any language other than English shows frText, and ChangeLanguage() likewise turns any other
    // language into English.
    if (eng::Text* t = label.get()) t->setText(Localization::language() == "English" ? engText : frText);
}

void LanguageButton::ChangeLanguage() {
    Localization::setLanguage(Localization::language() == "English" ? "French" : "English");
    setLabel();
    raise(_controller);
}

// --- text size

int FontController::fontSizeFor(float slider) {
    const float steps = float(MAX_FONT_SIZE - MIN_FONT_SIZE);
    // A hair added so that a slider on a step's mark is that step.
    const int size = int(std::floor(slider * steps + 1e-4f)) + MIN_FONT_SIZE;
    return std::clamp(size, MIN_FONT_SIZE, MAX_FONT_SIZE);
}

// A stored 30 is returned as 22 and a stored 4 as 10. The store itself is not corrected here, so
// the warning comes back on each call until UpdateFont() saves a valid size.
int FontController::chosenFontSize() {
    const eng::Preferences* prefs = eng::Preferences::current();
    if (!prefs || !prefs->hasKey(kSizeKey)) return DEFAULT_FONT_SIZE;
    const int size = prefs->getInt(kSizeKey, DEFAULT_FONT_SIZE);
    if (size >= MIN_FONT_SIZE && size <= MAX_FONT_SIZE) return size;
    eng::logWarning("FontController: the stored text size ", size, " is not between ", MIN_FONT_SIZE, " and ",
                    MAX_FONT_SIZE, "; ", std::clamp(size, MIN_FONT_SIZE, MAX_FONT_SIZE), " is used");
    return std::clamp(size, MIN_FONT_SIZE, MAX_FONT_SIZE);
}

void FontController::start() {
    step = 1.0f / float(MAX_FONT_SIZE - MIN_FONT_SIZE);
    currentFontSize = chosenFontSize();
    // The inverse of fontSizeFor(): size 16 puts the slider at 6 / 12 = 0.5.
    if (eng::Scrollbar* b = barFont.get()) b->setValueWithoutNotify(step * float(currentFontSize - MIN_FONT_SIZE));
    showPreview();
}

void FontController::UpdateFont() {
    // Without a slider the current size is kept, and is still stored and previewed.
    if (eng::Scrollbar* b = barFont.get()) currentFontSize = fontSizeFor(b->value());
    if (eng::Preferences* prefs = eng::Preferences::current()) prefs->setInt(kSizeKey, currentFontSize);
    showPreview();
}

void FontController::showPreview() {
    // Noted even when there is no preview box; otherwise update() would call this again on every
    // frame after a language change.
    previewLanguage_ = Localization::language();
    if (MessageBoxMenu* box = mbm.get()) box->Display("toto", kPreviewKey, kPreviewPosition, currentFontSize);
}

void FontController::update() {
    if (previewLanguage_ != Localization::language()) showPreview();
}

// --- resolution

void SetResolution::start() {
    dropdown = gameObject()->getComponentInChildren<eng::Dropdown>();
    toggle = gameObject()->getComponentInChildren<eng::Toggle>();
    if (eng::Toggle* t = toggle.get()) t->setIsOnWithoutNotify(false);
    const int width = eng::Screen::width(), height = eng::Screen::height();
    Resolutions.clear();
    // Smaller modes are dropped before the labels are built, so that entry i of the drop-down
    // stays Resolutions[i].
    for (const eng::Resolution& r : eng::Screen::resolutions())
        if (r.width >= MIN_WIDTH && r.height >= MIN_HEIGHT) Resolutions.push_back(r);
    eng::Dropdown* d = dropdown.get();
    if (!d) {
        eng::logWarning("SetResolution on \"", gameObject()->path(), "\": no drop-down");
        return;
    }
    d->clearOptions();
    std::vector<std::string> labels;
    int current = -1;
    for (size_t i = 0; i < Resolutions.size(); ++i) {
        labels.push_back(std::to_string(Resolutions[i].width) + "x" + std::to_string(Resolutions[i].height));
        // The search goes on after a match, so if a size is listed more than once, the last one is
        // selected.
        if (Resolutions[i].width == width && Resolutions[i].height == height) current = int(i);
    }
    d->addOptions(labels);
    if (current >= 0) d->setValueWithoutNotify(current);
    // Called directly because the selection above raises no event; it brings resolutionIdx and the
    // label in line with the drop-down.
    SetRes();
}

void SetResolution::SetRes() {
    eng::Dropdown* d = dropdown.get();
    if (!d || Resolutions.empty()) return;
    // Keeps the index inside the list: with three resolutions, 5 becomes 2 and -1 becomes 0.
    resolutionIdx = std::clamp(d->value(), 0, int(Resolutions.size()) - 1);
    const eng::Resolution& r = Resolutions[size_t(resolutionIdx)];
    if (eng::Transform* l = d->transform()->find("Label"))
        if (auto* t = l->gameObject()->getComponent<eng::Text>())
            t->setText(std::to_string(r.width) + "x" + std::to_string(r.height));
}

void SetResolution::SetFullscreen() {
    // The toggle reads "windowed": on, full screen is off.
    if (eng::Toggle* t = toggle.get()) fullscreen = !t->isOn();
}

void SetResolution::Apply() {
    SetFullscreen();
    // Also catches an empty list, where index 0 is already out of range.
    if (resolutionIdx < 0 || resolutionIdx >= int(Resolutions.size())) return;
    const eng::Resolution& r = Resolutions[size_t(resolutionIdx)];
    eng::Screen::setResolution(r.width, r.height, fullscreen, r.refreshRate);
    // Any update still waiting is cancelled first, so applying twice in quick succession leaves
    // one pending and restarts its delay.
    stopRoutine("delayUpdateFont");
    startRoutine(delayUpdateFont(), "delayUpdateFont");
    if (FontController* f = font.get()) f->Apply();
}

eng::Routine SetResolution::delayUpdateFont() {
    co_await eng::wait(0.1f);
    // The reference is read after the wait, so a font control that has gone meanwhile is skipped.
    // UpdateFont() stores the size again and redraws the preview.
    if (FontController* f = font.get()) f->UpdateFont();
    co_await eng::nextFrame();
}

// --- drop-down lists

void DropdownRenderer::start() {
    if (auto* c = gameObject()->getComponent<eng::Canvas>()) c->setSortingLayerName("Camera");
}
