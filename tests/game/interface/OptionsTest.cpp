// The option controls: what each shows from the settings record, what it
// stores when moved, when it raises the title menu's flag, and the language
// and resolution drop-downs.
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Light2D.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/core/SaveDataHandler.h"
#include "game/interface/MenuController.h"
#include "game/interface/Options.h"
#include "tests/game/interface/MenuTestSupport.h"

namespace {

// Builds the JSON of one scrollbar whose value changes call a method on the object at path owner.
// The pieces join as adjacent string literals, so the arguments must be literals and not
// variables. BAR("sound", "SetSound", "Canvas_UI/PanelSound") makes a bar that calls SetSound on
// the sound panel.
#define BAR(name, method, owner)                                                                                   \
    "{\"name\": \"" name "\", \"components\": [{\"type\": \"RectTransform\"}, {\"type\": \"Image\"}, {\"type\": "  \
    "\"Scrollbar\", \"onValueChanged\": [{\"target\": \"" owner "\", \"method\": \"" method "\"}]}]}"

// Every option on its own hidden panel; the title menu on "_controller".
const std::string kOptions = std::string(R"({"objects": [
  {"name": "_controller", "components": [{"type": "MenuController"}]},
  {"name": "SoundManager", "components": [{"type": "AudioSource", "playOnAwake": false}]},
  {"name": "Ambiant", "components": [{"type": "AudioSource", "playOnAwake": false}]},
  {"name": "Canvas_UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "PanelSound", "active": false, "components": [{"type": "RectTransform"},
       {"type": "SetAudio", "barSound": "Canvas_UI/PanelSound/sound", "barMusic": "Canvas_UI/PanelSound/music"}],
     "children": [)") + BAR("sound", "SetSound", "Canvas_UI/PanelSound") + "," +
                            BAR("music", "SetMusic", "Canvas_UI/PanelSound") + R"(]},
    {"name": "PanelBrightness", "active": false, "components": [{"type": "RectTransform"},
       {"type": "Light2D", "lightType": 0, "intensity": 0},
       {"type": "BrightnessMenuController", "scroll": "Canvas_UI/PanelBrightness/bright"}],
     "children": [)" + BAR("bright", "updateBright", "Canvas_UI/PanelBrightness") + R"(]},
    {"name": "PanelLanguage", "active": false, "components": [{"type": "RectTransform"}], "children": [
      {"name": "languages", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Dropdown",
         "onValueChanged": [{"target": "Canvas_UI/PanelLanguage/languages", "method": "Set"}]}, {"type": "SetLanguage"}],
       "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
      {"name": "toggleLanguage", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
         {"type": "LanguageButton", "label": "Canvas_UI/PanelLanguage/toggleLanguage/label", "engText": "Language: English", "frText": "Langue : français"}],
       "children": [{"name": "label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]},
    {"name": "PanelScreen", "active": false, "components": [{"type": "RectTransform"},
       {"type": "SetResolution", "font": "Canvas_UI/PanelScreen/size"}],
     "children": [
      {"name": "resolutions", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Dropdown"}],
       "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
      {"name": "windowed", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Toggle"}]},
      {"name": "size", "components": [{"type": "RectTransform"}, {"type": "FontController", "barFont": "Canvas_UI/PanelScreen/size/bar"}],
       "children": [)" + BAR("bar", "UpdateFont", "Canvas_UI/PanelScreen/size") + R"(]}]}
  ]}
]})";

// Runs the real option components on a small scene. A test calls enter() to store settings and
// load the scene, then open() to activate one panel, then moves its controls. Results are read
// from gs(), the live record, and from menu->optionsChanged.
struct OptionsTest : menutest::MenuWorld {
    MenuController* menu = nullptr;
    void SetUp() override {
        MenuWorld::SetUp();
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(std::string(VELMOR_SOURCE_DIR) + "/tests/fixtures/pack-lang", err))
            << err;
    }
    void TearDown() override {
        MenuWorld::TearDown();
        // The asset pack belongs to a process-wide instance, so it has to be closed here or later
        // tests would still find it open.
        eng::Assets::instance().close();
    }
    // The settings as a stored record had them, then the scene.
    void enter(float sound, float music, float brightness = 0, const char* language = "English") {
        GameSettings gs = GameSettings::fromStream(sound, music, brightness, std::string(language));
        // The record must be on disk before the scene is entered, so that the controls start from
        // these values and not from those of an earlier test.
        ASSERT_TRUE(saveGameSettingsFile(gs));
        enterScene("menu", kOptions);
        menu = t.find("_controller")->getComponent<MenuController>();
        ASSERT_NE(menu, nullptr);
        // Loading must leave the flag down. Otherwise a test that later finds it raised would
        // prove nothing about the control it moved.
        ASSERT_FALSE(menu->optionsChanged);
    }
    eng::GameObject* open(const std::string& panel) {
        eng::GameObject* p = t.find("Canvas_UI")->transform()->find(panel)->gameObject();
        p->setActive(true);
        // The panels are inactive in the scene, so their controls first wake here. The frame lets
        // them fill their bars from the record before a test reads them.
        t.frames(1);
        return p;
    }
    // A reference, so each call sees what the controls have stored since the last one.
    GameSettings& gs() { return SaveDataHandler::Instance()->gs; }
};

TEST_F(OptionsTest, TheVolumeSlidersShowTheStoredVolumesAndStoreTheirOwn) {
    struct Case {
        float sound, music;
        // The bar shows the stored volume divided by its range, held to 1: sound 0.375 / 0.75 =
        // 0.5 and music 0.25 / 0.5 = 0.5, while a stored 1 gives 1.33 and 2, both shown as 1. The
        // defaults appear as 0.5 and 0.7. A stored 0 is a real volume and does not fall back to
        // them.
        float soundBar, musicBar;
    };
    // -1 stands for the defaults; a stored 1 is past the sound slider's end.
    for (const Case& c : {Case{0.375f, 0.25f, 0.5f, 0.5f}, Case{-1, -1, 0.5f, 0.7f}, Case{1, 1, 1, 1}, Case{0, 0, 0, 0}}) {
        enter(c.sound, c.music);
        open("PanelSound");
        EXPECT_NEAR(scrollbar("Canvas_UI/PanelSound/sound")->value(), c.soundBar, 1e-5) << c.sound;
        EXPECT_NEAR(scrollbar("Canvas_UI/PanelSound/music")->value(), c.musicBar, 1e-5) << c.music;
        EXPECT_FALSE(menu->optionsChanged) << "showing is no change";
        // For the -1 case this means the default is shown but not written: the record still says
        // that no volume was chosen.
        EXPECT_FLOAT_EQ(gs().sound(), c.sound) << "the record keeps what it had";
    }
    // Moved: sound = bar x 0.75, music = bar x 0.5.
    scrollbar("Canvas_UI/PanelSound/sound")->setValue(1);
    EXPECT_FLOAT_EQ(gs().sound(), 0.75f);
    EXPECT_TRUE(menu->optionsChanged);
    scrollbar("Canvas_UI/PanelSound/music")->setValue(0.5f);
    EXPECT_FLOAT_EQ(gs().music(), 0.25f);
}

TEST_F(OptionsTest, TheExamplesPlayAtTheSlidersVolumes) {
    enter(0.375f, -1);
    auto* ambiant = t.find("Ambiant")->getComponent<eng::AudioSource>();
    auto* music = t.find("SoundManager")->getComponent<eng::AudioSource>();
    // The ambient source needs a clip from the start, because the sample is only played in place
    // of one that is there. The last part of the test removes it to show this.
    ambiant->clip = eng::AudioClip::fromSamples(std::vector<int16_t>(200, 0), "ambiance");
    eng::GameObject* panel = open("PanelSound");
    auto* audio = panel->getComponent<SetAudio>();
    audio->clipTest = eng::AudioClip::fromSamples(std::vector<int16_t>(200, 0), "sample");
    // The default music bar of 0.7 x 0.5 = 0.35, although the record holds -1.
    EXPECT_FLOAT_EQ(music->volume, 0.35f) << "the default music until the slider moves";
    EXPECT_FLOAT_EQ(ambiant->volume, 0.375f);
    scrollbar("Canvas_UI/PanelSound/sound")->setValue(0.8f);
    EXPECT_EQ(ambiant->clip, audio->clipTest);
    EXPECT_TRUE(ambiant->isPlaying());
    // 0.8 x 0.75 = 0.6: the sample plays at the volume being stored, not at the bar's own value.
    EXPECT_FLOAT_EQ(ambiant->volume, 0.6f);
    audio->DesactivateAmbiant();
    EXPECT_FALSE(ambiant->clip);
    scrollbar("Canvas_UI/PanelSound/sound")->setValue(0.4f);
    EXPECT_FALSE(ambiant->isPlaying()) << "no clip, no sample";
    EXPECT_FLOAT_EQ(gs().sound(), 0.3f) << "the record still follows";
}

TEST_F(OptionsTest, ASliderMovedWhileItsPanelIsHiddenStoresNothing) {
    enter(0.375f, 0.25f);
    eng::GameObject* panel = open("PanelSound");
    panel->setActive(false);
    // Accepted, this would store 1 x 0.75 = 0.75. The bar still notifies its panel, so it is the
    // handler that has to refuse while the panel is hidden. SetMusic() is called directly for the
    // same check.
    panel->getComponent<SetAudio>()->barSound->setValue(1);
    panel->getComponent<SetAudio>()->SetMusic();
    EXPECT_FLOAT_EQ(gs().sound(), 0.375f);
    EXPECT_FLOAT_EQ(gs().music(), 0.25f);
    EXPECT_FALSE(menu->optionsChanged);
}

TEST_F(OptionsTest, BrightnessIsTheSliderTimes12AndLightsTheLight) {
    enter(1, 1, 0.3f);
    eng::GameObject* panel = open("PanelBrightness");
    auto* light = panel->getComponent<eng::Light2D>();
    eng::Scrollbar* bar = scrollbar("Canvas_UI/PanelBrightness/bright");
    EXPECT_FLOAT_EQ(light->intensity, 0.3f);
    // 0.3 / 1.2 = 0.25, the reverse of what a move stores.
    EXPECT_NEAR(bar->value(), 0.25f, 1e-6);
    // Idle frames must not raise the flag, even though the controller follows its slider frame by
    // frame.
    t.frames(2);
    EXPECT_FALSE(menu->optionsChanged);
    // No event is sent, so the new value can only reach the record through the controller reading
    // the slider during the next frame: 0.5 x 1.2 = 0.6.
    bar->setValueWithoutNotify(0.5f);
    t.frames(1);
    EXPECT_FLOAT_EQ(gs().brightness, 0.6f);
    EXPECT_FLOAT_EQ(light->intensity, 0.6f);
    EXPECT_TRUE(menu->optionsChanged);
    auto* bmc = panel->getComponent<BrightnessMenuController>();
    // Repeated calls work from the slider and not from the stored brightness, so the result stays
    // 0.6 instead of growing to 0.72.
    bmc->updateBright();
    bmc->updateBright();
    EXPECT_FLOAT_EQ(gs().brightness, 0.6f);
    // Any scene's light takes the stored brightness.
    auto* room = t.world.createObject("roomLight");
    auto* l = room->addComponent<eng::Light2D>();
    room->addComponent<BrightnessController>();
    t.frames(1);
    EXPECT_FLOAT_EQ(l->intensity, 0.6f);
}

TEST_F(OptionsTest, TheLanguageButtonSwitchesAndItsLabelFollows) {
    enter(1, 1);
    eng::GameObject* panel = open("PanelLanguage");
    auto* button = panel->transform()->find("toggleLanguage")->gameObject()->getComponent<LanguageButton>();
    EXPECT_EQ(button->label->text(), "Language: English");
    // Language, label and record all change within the call; no frame is run before the checks.
    button->ChangeLanguage();
    EXPECT_EQ(Localization::language(), "French");
    EXPECT_EQ(button->label->text(), "Langue : français");
    EXPECT_EQ(gs().language, "French");
    button->ChangeLanguage();
    EXPECT_EQ(Localization::language(), "English");
    EXPECT_TRUE(menu->optionsChanged);
    // Hidden while the language changes elsewhere, it shows the new one.
    panel->setActive(false);
    Localization::setLanguage("French");
    panel->setActive(true);
    // Read straight after the activation with no frame between, so the label is refreshed as the
    // button is enabled.
    EXPECT_EQ(button->label->text(), "Langue : français");
}

TEST_F(OptionsTest, TheLanguageListOpensOnTheLanguageInUseAndAChoiceIsWritten) {
    enter(1, 1, 0, "French");
    ASSERT_EQ(Localization::language(), "French");
    eng::GameObject* panel = open("PanelLanguage");
    auto* d = panel->transform()->find("languages")->gameObject()->getComponent<eng::Dropdown>();
    ASSERT_EQ(d->options.size(), 2u);
    // Index 0 is French and index 1 is English in both languages; only the wording is translated.
    // The index can therefore be used to pick the language whatever the list currently reads.
    EXPECT_EQ(d->options[0].text, "Français");
    EXPECT_EQ(d->options[1].text, "Anglais");
    EXPECT_EQ(d->value(), 0) << "a French player sees French";
    // Filling the list and selecting the current entry must not act as a choice. If it did, merely
    // opening the panel could change the player's language.
    EXPECT_EQ(Localization::language(), "French") << "and stays French";
    EXPECT_FALSE(menu->optionsChanged);
    // Goes through onValueChanged to Set, which changes the language and rewrites the entries, so
    // "Français" becomes "French" and the caption follows.
    d->setValue(1);
    EXPECT_EQ(Localization::language(), "English");
    EXPECT_EQ(gs().language, "English");
    EXPECT_EQ(d->options[0].text, "French");
    EXPECT_EQ(d->captionText->text(), "English");
    EXPECT_TRUE(menu->optionsChanged) << "the choice reaches the settings file";
    menu->ShowMenu();
    // The file held French when the scene was entered. Reading it into a fresh record shows that
    // the choice is on disk by the time the menu is back, not just in memory.
    GameSettings read;
    ASSERT_EQ(loadGameSettingsFile(read), SettingsFileStatus::Loaded);
    EXPECT_EQ(read.language, "English");
}

TEST_F(OptionsTest, TheTextSizeFollowsTheSlider) {
    struct Case {
        float slider;
        // The size is 10 + slider x 12 with the fraction dropped: 0.5 gives 16, and 0.99 gives
        // 21.88, so 21. The step at 1/12 must give 11 and not slip to 10 through float rounding.
        int size;
    };
    for (const Case& c : {Case{0, 10}, Case{0.5f, 16}, Case{1, 22}, Case{1.0f / 12, 11}, Case{0.99f, 21}})
        EXPECT_EQ(FontController::fontSizeFor(c.slider), c.size) << c.slider;
    enter(1, 1);
    eng::GameObject* panel = open("PanelScreen");
    auto* font = panel->transform()->find("size")->gameObject()->getComponent<FontController>();
    EXPECT_EQ(font->currentFontSize, 22);
    EXPECT_FLOAT_EQ(font->barFont->value(), 1);
    font->barFont->setValue(0.5f);
    EXPECT_EQ(font->currentFontSize, 16);
}

TEST_F(OptionsTest, ResolutionsFromTheScreenAreKeptFrom640By480AndApplied) {
    // A size needs both sides large enough: 320x240 fails on both, and 800x400 fails on its height
    // alone.
    eng::Screen::setResolutions({{320, 240, 60}, {640, 480, 60}, {1280, 720, 60}, {1920, 1080, 60}, {800, 400, 60}});
    eng::Screen::setSize(1280, 720);
    enter(1, 1);
    eng::GameObject* panel = open("PanelScreen");
    auto* res = panel->getComponent<SetResolution>();
    auto* d = res->dropdown.get();
    ASSERT_NE(d, nullptr);
    std::vector<std::string> labels;
    for (auto& o : d->options) labels.push_back(o.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"640x480", "1280x720", "1920x1080"}));
    EXPECT_EQ(d->value(), 1) << "the current size";
    // An index into the kept entries, not into the screen's list, where 1280x720 sits at 2.
    EXPECT_EQ(res->resolutionIdx, 1);
    EXPECT_FALSE(res->toggle->isOn());
    d->setValue(2);
    // The scene gives this drop-down no onValueChanged target, so the test calls SetRes() itself
    // to take up the new value. The screen changes only with Apply().
    res->SetRes();
    EXPECT_EQ(d->captionText->text(), "1920x1080");
    res->Apply();
    EXPECT_EQ(eng::Screen::width(), 1920);
    EXPECT_TRUE(eng::Screen::fullScreen()) << "the toggle is off: full screen";
    res->toggle->setIsOn(true);
    d->setValue(0);
    res->SetRes();
    res->Apply();
    EXPECT_EQ(eng::Screen::width(), 640);
    EXPECT_FALSE(eng::Screen::fullScreen());
    // The preview is redrawn 0.1 s later.
    auto* font = panel->transform()->find("size")->gameObject()->getComponent<FontController>();
    // Set without an event, so the font size can only follow through the delayed redraw that
    // Apply() started. 0.14 s is just past the 0.1 s delay, and a slider at 0 gives size 10.
    font->barFont->setValueWithoutNotify(0);
    t.runFor(0.14f);
    EXPECT_EQ(font->currentFontSize, 10);
}

TEST_F(OptionsTest, OnlySmallResolutionsLeaveNothingToChoose) {
    // 600x480 is high enough but too narrow, so no entry is left.
    eng::Screen::setResolutions({{320, 240, 60}, {600, 480, 60}});
    enter(1, 1);
    auto* res = open("PanelScreen")->getComponent<SetResolution>();
    EXPECT_TRUE(res->dropdown->options.empty());
    // With an empty list there is no entry behind the selected index. Both calls must do nothing,
    // and the screen keeps its width of 1280.
    res->SetRes();
    res->Apply();
    EXPECT_EQ(eng::Screen::width(), 1280);
}

TEST(OptionsWithoutTitleMenu, TheRecordIsWrittenAndNoFlagIsRaised) {
    eng::test::TestWorld t;
    eng::test::TempFolder folder;
    const std::string previous = savefs::dataFolder();
    // This test has no fixture, so it points the save folder at a temporary one itself, before the
    // scene is loaded, to keep the settings of the machine out of it.
    savefs::setDataFolder(folder.path());
    ASSERT_EQ(t.load(R"({"objects": [{"name": "b", "components": [{"type": "Scrollbar"},
        {"type": "BrightnessMenuController", "scroll": "b"}]}]})"),
              0);
    t.frames(1);
    auto* bmc = t.find("b")->getComponent<BrightnessMenuController>();
    bmc->scroll->setValue(1);
    // The scrollbar here has no event target, so the controller is called directly. With no title
    // menu to flag, it must still store 1 x 1.2 = 1.2.
    bmc->updateBright();
    EXPECT_FLOAT_EQ(SaveDataHandler::Instance()->gs.brightness, 1.2f);
    EXPECT_FALSE(bmc->_controller);
    savefs::setDataFolder(previous);
}

}  // namespace
