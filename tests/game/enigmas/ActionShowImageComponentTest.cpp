// The document viewer on the demo pack's letter pictures and page template.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/GameManager.h"
#include "game/cutscenes/SubtitleController.h"
#include "game/enigmas/ActionShowImageComponent.h"
#include "game/interface/DisplayTutoBox.h"
#include "game/interface/MainMenuController.h"
#include "game/interface/MultiMessageBoxComponent.h"
#include "tests/game/interface/BoxTestSupport.h"

namespace {

// Gives each test a canvas with the menu and the tutorial box, and builds a letter whose viewer
// can be opened and closed to the end within a bounded number of frames.
class ViewerTest : public boxtest::BoxWorld {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the canvas used below comes from it.
        BoxWorld::SetUp();
        menu = canvas->gameObject()->addComponent<MainMenuController>();
        tuto = canvas->gameObject()->addComponent<DisplayTutoBox>();
        // The tutorial box gets its prefab by hand, because the component is added here in code
        // and not loaded with a scene.
        tuto->tutoBox = GameManager::LoadCustomFile<eng::PrefabAsset>("common", "Assets/Prefabs/TutoBox.prefab");
    }

    // The letter: two pages, an enigma, a message box (a multi-message box
    // when `multi`), plus `extra` fields of the viewer.
    ActionShowImageComponent* letter(const std::string& extra = "", const std::string& enigma = "{}",
                                     bool multi = false) {
        const std::string box = multi ? R"({"type": "MultiMessageBoxComponent", "idMess": []})"
                                      : R"({"type": "MessageBoxComponent"})";
        // `enigma` is a bare run of fields without braces, such as "nomsTriggerPrereq": [...]; the
        // default "{}" only stands for none. `extra` follows the picture list directly, so it must
        // begin with a comma.
        const std::string json = R"({"objects": [{"name": "letter", "components": [
            {"type": "AudioSource", "playOnAwake": false},
            {"type": "EnigmaComponent")" +
                                 (enigma == "{}" ? std::string() : ", " + enigma) + R"(},
            {"type": "ActionShowImageComponent", "imgName": ["00_lettre_01", "00_lettre_02"])" +
                                 extra + R"(}, )" + box + "]}]}";
        EXPECT_EQ(t.load(json), 0) << json;
        // One frame lets the new components start before a test calls them.
        t.frames(1);
        return t.find("letter")->getComponent<ActionShowImageComponent>();
    }
    // Opens the viewer and runs until its page is fully shown.
    void openFully(ActionShowImageComponent* v) {
        v->doIt();
        // The bound makes a page that never shows fail instead of hanging. A failed ASSERT leaves
        // only this helper, so the calling test still runs on.
        for (int i = 0; i < 200 && !v->textOn; ++i) t.frames(1);
        ASSERT_TRUE(v->textOn);
    }
    // Runs until the page object is gone.
    void closeFully(ActionShowImageComponent* v) {
        // The reference to the page reads as false once its object is destroyed, which ends the
        // loop.
        for (int i = 0; i < 200 && v->img; ++i) t.frames(1);
        ASSERT_FALSE(v->img);
    }
    std::string pageName(ActionShowImageComponent* v) {
        eng::SpriteRenderer* r = v->imgRend.get();
        // Gives a plain word when there is no renderer or sprite, so a missing page shows as a
        // failed comparison and not as a crash.
        return r && r->sprite ? r->sprite->name : std::string("<none>");
    }
    bool inCodex(const std::string& entry) {
        const auto& c = level->GameDataManager()->Codex();
        return std::find(c.begin(), c.end(), entry) != c.end();
    }

    MainMenuController* menu = nullptr;
    DisplayTutoBox* tuto = nullptr;
};

TEST_F(ViewerTest, DoItRecordsTheCodexBeforeTheEnigmaRefusesToOpen) {
    ActionShowImageComponent* v = letter(R"(, "idMessage": "00_01_depart_LookLetter")",
                                         R"("nomsTriggerPrereq": ["never_solved"])");
    // No frame runs before the checks, so the codex entries are made within doIt() itself. The
    // required enigma is never solved, so the box speaks and no page object is made.
    v->doIt();
    EXPECT_TRUE(inCodex("00_lettre_01"));
    EXPECT_TRUE(inCodex("00_lettre_02"));
    EXPECT_FALSE(v->img);
    EXPECT_TRUE(v->messageComponent->BoxOn());

    // Same call with the flag set and nothing to refuse the opening: the viewer may open, but its
    // page stays out of the codex.
    ActionShowImageComponent* hidden = letter(R"(, "dontAddThisToTheCodex": true, "imgName": ["secret"])");
    hidden->doIt();
    EXPECT_FALSE(inCodex("secret"));
}

TEST_F(ViewerTest, PagesFadeInTurnAfterAQuarterSecondAndCloseWhenTurnedPastEitherEnd) {
    ActionShowImageComponent* v = letter();
    openFully(v);
    // The sprite's name is the page name from imgName with the language added to it.
    EXPECT_EQ(pageName(v), "00_lettre_01_English");
    EXPECT_EQ(menu->curMenu(), MainMenuController::CurrentMenu::Book);
    // Exactly one lock is held under the viewer's key, to be matched by one release on closing.
    EXPECT_EQ(playerLocks(v->lockKey()), 1);
    EXPECT_TRUE(v->IsFirstPage());

    v->ChangePage(true);
    EXPECT_EQ(pageName(v), "00_lettre_02_English");
    EXPECT_TRUE(v->IsLastPage());
    v->ChangePage(false);  // within 0.25 s of the last turn: ignored
    EXPECT_EQ(v->indiceCour, 1);
    // 0.3 s is just over the 0.25 s during which a second turn is ignored.
    t.runFor(0.3f);
    v->ChangePage(true);  // past the last page
    EXPECT_TRUE(v->fadeOut);
    // The page stops counting as shown as soon as the fade starts, before its object is gone.
    EXPECT_FALSE(v->textOn);

    // Reopened, it starts on the first page; back from there closes too.
    closeFully(v);
    // The closing routine still has a short wait after the page is gone; these frames let it
    // finish before the viewer is opened again.
    t.frames(2);
    openFully(v);
    EXPECT_EQ(v->indiceCour, 0);
    t.runFor(0.3f);
    v->ChangePage(false);
    EXPECT_TRUE(v->fadeOut);
}

TEST_F(ViewerTest, TheEnigmaIsSolvedJustAfterTheFadeOutAndTheCodexTutorialShowsOnce) {
    ActionShowImageComponent* v = letter();
    openFully(v);
    v->Close();
    closeFully(v);
    // closeFully() stops on the very frame the page disappears, so the enigma is still unsolved
    // here and one more frame solves it.
    EXPECT_FALSE(solved("letter"));  // the routine waits its 0.005 s
    EXPECT_EQ(menu->curMenu(), MainMenuController::CurrentMenu::None);
    t.frames(1);
    EXPECT_TRUE(solved("letter"));
    EXPECT_EQ(playerLocks(v->lockKey()), 0);
    EXPECT_EQ(scrollLocks(v->lockKey()), 0);
    EXPECT_FALSE(possessor->unpossessDisabled);
    EXPECT_EQ(tuto->currentTutoBox, "cutsceneTutoCodex");
    // This is a reference to the live list, so the count at the end of the test also sees what the
    // second closing might add.
    const auto& played = level->GameDataManager()->CutScenes();
    EXPECT_EQ(std::count(played.begin(), played.end(), "cutsceneTutoCodex"), 1);

    // Cleared by hand, so that a second showing of the tutorial would be seen as a name set again.
    tuto->currentTutoBox.clear();
    openFully(v);
    v->Close();
    closeFully(v);
    t.frames(2);
    EXPECT_TRUE(tuto->currentTutoBox.empty());
    EXPECT_EQ(std::count(played.begin(), played.end(), "cutsceneTutoCodex"), 1);
}

// The letter's pages carry subtitles; whichever way the viewer closes, the
// subtitle (on the canvas, not on the page) leaves with the page.
TEST_F(ViewerTest, TheSubtitleGoesWithThePageByTheBackKeyTheCrossOrATurnPastTheEnd) {
    ActionShowImageComponent* v = letter();
    // One letter is opened three times in a row, so each round also needs the round before to have
    // closed cleanly. The trace names the way that failed.
    for (const char* way : {"back key", "cross", "turn past the end"}) {
        SCOPED_TRACE(way);
        openFully(v);
        t.frames(2);
        auto* sub = v->img->getComponent<Velmor::SubtitleController>();
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(sub->subtitles) << "the page's subtitle is up";
        // The controller sits on the page and goes with it, so the subtitle's own object is held
        // here by a reference that turns false when it is destroyed.
        eng::Ref<eng::GameObject> box(sub->subtitles.get());
        if (std::string(way) == "back key") {
            // The viewer reacts to the key being let go, so the event is sent with the Released
            // state and no press before it.
            Key k("ActionBottom_Android", InputManager::KeyName::ActionBottom);
            k.curState = Key::KeyState::Released;
            InputManager::OnInputEvent(k);
        } else if (std::string(way) == "cross") {
            eng::Transform* cross = v->img->transform()->find("Close");
            ASSERT_NE(cross, nullptr);
            cross->gameObject()->getComponent<ChangePageButton>()->press();
        } else {
            // The viewer has just opened on its first page, so once the quarter second is over,
            // turning back is already past the end.
            t.runFor(0.3f);
            v->ChangePage(false);
        }
        EXPECT_TRUE(v->fadeOut);
        // Checked after one frame and before closeFully(), while the page is still fading; later
        // the check could not tell the two apart.
        t.frames(1);
        EXPECT_FALSE(box) << "the subtitle is gone as the page starts to fade";
        closeFully(v);
        t.frames(2);
    }
}

TEST_F(ViewerTest, AnOpenMessageBoxHoldsThePageInvisibleAndTheTimerStill) {
    // Unlike idMessage, which speaks on a refusal, this message comes up together with the page.
    ActionShowImageComponent* v = letter(R"(, "idMessagePrecTriggOk": "00_01_depart_LookLetter")");
    v->doIt();
    ASSERT_TRUE(v->img);
    ASSERT_TRUE(v->messageComponent->BoxOn());
    t.runFor(0.5f);
    // Exact zeros are right here: while the box is open nothing at all may be added to the alpha
    // or to the timer.
    EXPECT_EQ(v->imgRend->color.a, 0.f);
    EXPECT_EQ(v->timer, 0.f);
    EXPECT_FALSE(v->textOn);
}

TEST_F(ViewerTest, AfterClickMessagesSpeakOnlyOnTheClosingThatSolved) {
    ActionShowImageComponent* v =
        letter(R"(, "idsMessagesAfterClick": ["00_01_depart_letter_after"])", "{}", /*multi=*/true);
    // letter() gives this box an empty idMess, so the message found in it after closing was put
    // there by the viewer.
    auto* multi = t.find("letter")->getComponent<MultiMessageBoxComponent>();
    openFully(v);
    v->Close();
    closeFully(v);
    t.frames(1);
    EXPECT_TRUE(multi->goDisplay);
    EXPECT_EQ(multi->idMess, std::vector<std::string>{"00_01_depart_letter_after"});

    // Clicks through the messages: the wait lets the text run, and the release before the press
    // makes it count as a new one. The bound stops a box that never ends.
    for (int i = 0; i < 2000 && multi->goDisplay; ++i) {
        t.runFor(0.5f);
        release();
        press();
        release();
    }
    ASSERT_FALSE(multi->goDisplay);
    // The enigma is solved by now, so this closing solves nothing and the box must stay silent.
    openFully(v);
    v->Close();
    closeFully(v);
    t.frames(1);
    EXPECT_FALSE(multi->goDisplay);
}

TEST_F(ViewerTest, OnlyTheGamesTwoLanguagesNameABookBundle) {
    ActionShowImageComponent* v = letter();
    Localization::setLanguage("French");
    EXPECT_EQ(ActionShowImageComponent::bookLanguage(), "French");
    EXPECT_EQ(v->pageSprite("00_lettre_01")->name, "00_lettre_01_French");
    // A path, a language the game does not have and an empty name all fall back to English, both
    // for the bundle and for the page name.
    for (const char* outside : {"../../common", "German", ""}) {
        // Clears the language left by the round before, so that each value is judged by itself.
        Localization::reset();
        Localization::setLanguage(outside);
        EXPECT_EQ(ActionShowImageComponent::bookLanguage(), "English") << outside;
        auto s = v->pageSprite("00_lettre_01");
        ASSERT_NE(s, nullptr) << outside;
        EXPECT_EQ(s->name, "00_lettre_01_English");
    }
    // Page names resolve through the bundle only.
    EXPECT_EQ(v->pageSprite("../french/00_lettre_01"), nullptr);
}

TEST_F(ViewerTest, TheSwapComponentReplacesThePagesOnceItsEnigmaIsSolved) {
    ActionShowImageComponent* v = letter();
    // The enigma is solved before the swap component exists, and its fields are filled in before
    // the first frame, on which it acts.
    solve("swap_enigma");
    auto* swap = t.world.createObject("swap")->addComponent<ChangeSpriteToDisplayActionComponent>();
    swap->enigma = "swap_enigma";
    swap->imgToChange = {"00_lettre_02"};
    swap->asic = v;
    t.frames(1);
    EXPECT_EQ(v->imgName, std::vector<std::string>{"00_lettre_02"});
    EXPECT_TRUE(v->dontAddThisToTheCodex);
    // The viewer was never opened in this test, so the old first page can have reached the codex
    // only through this call.
    swap->AddPreviousPageToCodex();
    EXPECT_TRUE(inCodex("00_lettre_01"));
}

}  // namespace
