// The demo pack's title scene as the game loads it: its bindings reach their
// operations, the panels switch, the text size shows in the preview bubble,
// and nothing is reported missing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/assets/Assets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameManager.h"
#include "game/interface/MainMenuController.h"
#include "game/interface/MenuController.h"
#include "game/interface/MessageBoxMenu.h"
#include "game/interface/Options.h"
#include "tests/game/interface/MenuTestSupport.h"

namespace {

struct DemoTitleTest : menutest::MenuWorld {
    MenuController* menu = nullptr;
    void SetUp() override {
        MenuWorld::SetUp();
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", err)) << err;
        GameManager::Instance()->Load("menu");
        for (int i = 0; i < 20 && t.world.activeScene().name != "menu"; ++i) t.frames(1);
        ASSERT_EQ(t.world.activeScene().name, "menu");
        t.frames(2);
        menu = t.find("_controller")->getComponent<MenuController>();
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override {
        MenuWorld::TearDown();
        eng::Assets::instance().close();
    }
    // Clicks a button of the title as the pointer would.
    void click(const std::string& path) {
        eng::GameObject* o = t.find("Canvas_UI/" + path);
        ASSERT_NE(o, nullptr) << path;
        o->getComponent<eng::Button>()->onClick.invoke();
        t.frames(2);
    }
    std::string panel() const { return menu->activePanel ? menu->activePanel->name() : "(none)"; }
    void loadTitle() {
        GameManager::Instance()->Load("menu");
        ASSERT_TRUE(runUntilScene("menu"));
        t.frames(2);
        menu = t.find("_controller")->getComponent<MenuController>();
    }
    // Runs until `name` is the active scene and its load is over.
    bool runUntilScene(const std::string& name, int frames = 400) {
        for (int i = 0; i < frames; ++i) {
            if (t.world.activeScene().name == name && !GameManager::Instance()->isSceneLoading) return true;
            t.frames(1);
        }
        return false;
    }
    // What the next start of the game knows: nothing but the files.
    void restart() {
        t.world.destroyAllObjects();
        Localization::reset();
        t.frames(1);
        loadTitle();
    }
    static std::string bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(DemoTitleTest, ItsButtonsLeadThroughThePanelsWithNothingMissing) {
    EXPECT_FALSE(t.find("Canvas_UI/PanelMenu/buttons/Continue")) << "no save, no Continue";
    EXPECT_EQ(panel(), "PanelMenu");
    struct Step {
        const char* button;
        const char* panel;
    };
    for (const Step& s : {Step{"PanelMenu/buttons/Options", "PanelOption"}, Step{"PanelOption/Sound", "PanelSound"},
                          Step{"PanelSound/Back", "PanelOption"}, Step{"PanelOption/Brightness", "PanelBrightness"},
                          Step{"PanelBrightness/back", "PanelOption"}, Step{"PanelOption/Controls", "PanelControlls"},
                          Step{"PanelControlls/Back", "PanelOption"}, Step{"PanelOption/Back", "PanelMenu"}}) {
        click(s.button);
        EXPECT_EQ(panel(), s.panel) << "after " << s.button;
    }
    for (auto& l : t.log.lines)
        EXPECT_LT(int(l.level), int(eng::LogLevel::Warning)) << l.text;
}

TEST_F(DemoTitleTest, TheTextSizeShowsInThePreviewBubble) {
    click("PanelMenu/buttons/Options");
    auto* font = t.find("Canvas_UI/PanelOption/TextSizeRow")->getComponent<FontController>();
    ASSERT_NE(font, nullptr);
    MessageBoxMenu* box = font->mbm.get();
    ASSERT_NE(box, nullptr);
    eng::GameObject* bubble = box->newCamBox.get();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->transform()->parent()->gameObject()->name(), "PanelResolution");
    eng::Text* label = bubble->transform()->find("Label")->gameObject()->getComponent<eng::Text>();
    EXPECT_EQ(label->fontSize(), 22);
    EXPECT_NE(label->text().find("little ghost"), std::string::npos) << label->text();
    font->barFont->setValue(0.5f);
    EXPECT_EQ(label->fontSize(), 16);
    // A change of language shows the line in the new one.
    Localization::setLanguage("French");
    t.frames(1);
    EXPECT_NE(label->text().find("petit fant"), std::string::npos) << label->text();
    EXPECT_EQ(label->fontSize(), 16);
    // It goes with the options panel.
    click("PanelOption/Back");
    EXPECT_FALSE(bubble->activeInHierarchy());
}

TEST_F(DemoTitleTest, TheLanguageSwitchRelabelsTheTitle) {
    auto* label = t.find("Canvas_UI/PanelMenu/buttons/Language/Text")->getComponent<eng::Text>();
    EXPECT_EQ(label->text(), "Language: English");
    click("PanelMenu/buttons/Language");
    EXPECT_EQ(label->text(), "Langue : fran\xC3\xA7" "ais");
    EXPECT_EQ(t.find("Canvas_UI/PanelMenu/buttons/NewGame/Text")->getComponent<eng::Text>()->text(), "Nouvelle partie");
}

// Both ways of choosing a language outlast the run: the title's button (on
// the main panel, which no return to it will write) and a room's pause-menu
// options (where no title menu is), and the title read at the next start
// does not put an older choice back.
TEST_F(DemoTitleTest, BothLanguageChoicesAreKeptAfterARestart) {
    click("PanelMenu/buttons/Language");
    ASSERT_EQ(Localization::language(), "French");
    restart();
    EXPECT_EQ(Localization::language(), "French") << "the title's button";

    // The pause menu's language button, as the rooms carry it.
    enterScene("01_01_hall", R"({"objects": [{"name": "Canvas_UI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Language", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
           {"type": "LanguageButton", "label": "Canvas_UI/Language/Text", "engText": "Language: English", "frText": "Langue"}],
         "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]}]})");
    t.find("Canvas_UI/Language")->getComponent<LanguageButton>()->ChangeLanguage();
    ASSERT_EQ(Localization::language(), "English");
    // Back to the title within the same run: it reads the file again.
    loadTitle();
    EXPECT_EQ(Localization::language(), "English");
    restart();
    EXPECT_EQ(Localization::language(), "English") << "the pause menu's button";
}

TEST_F(DemoTitleTest, ContinueIntoARoomThatCannotBeLoadedComesBackHereAndSaysSo) {
    const std::string path = folder.path() + "/" + GameDataManager::kSaveFileName;
    {
        GameDataManager gdm(GameDataManager::kSaveFileName, true);
        gdm.LoadGame();
        ASSERT_TRUE(gdm.SaveGame("01_07_nowhere"));
    }
    const std::string before = bytes(path);
    loadTitle();
    click("PanelMenu/buttons/Continue");
    ASSERT_TRUE(runUntilScene("SceneLoader"));
    ASSERT_TRUE(runUntilScene("menu")) << "through the loader and the way back";
    t.frames(3);
    menu = t.find("_controller")->getComponent<MenuController>();
    eng::GameObject* box = t.find("Canvas_UI/PanelMenu/errorPopup");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->activeInHierarchy());
    EXPECT_FALSE(t.find("Canvas_UI/PanelMenu/buttons"));
    const std::string said = t.find("Canvas_UI/PanelMenu/errorPopup/Message")->getComponent<eng::Text>()->text();
    EXPECT_NE(said.find("The room \"01_07_nowhere\" cannot be loaded."), std::string::npos) << said;
    EXPECT_EQ(bytes(path), before);

    click("PanelMenu/errorPopup/OK");
    EXPECT_FALSE(box->activeInHierarchy());
    ASSERT_NE(t.find("Canvas_UI/PanelMenu/buttons/Continue"), nullptr) << "the save is still there to continue";
    EXPECT_EQ(bytes(path), before);
}

}  // namespace
