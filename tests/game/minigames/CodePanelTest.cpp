// The code panels on the demo's sacristy panel template and its ten wheel
// symbols 0 to 9.
#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "game/minigames/ActionCodeComponent.h"
#include "game/minigames/CombiComponent.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

namespace {

using minigametest::MiniGameWorld;

const char* kSymbols = R"("sacristy_panel", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9")";

class CodePanelTest : public MiniGameWorld {
protected:
    // A four-wheel lock on an enigma object `name` with a message box.
    template <typename T>
    T* lock(const std::string& name, const std::string& type, const std::string& fields) {
        const std::string json = R"({"objects": [{"name": ")" + name + R"(", "tag": "Enigma", "components": [
            {"type": "BoxCollider2D"}, {"type": "EnigmaComponent"}, {"type": "MessageBoxComponent"},
            {"type": ")" + type + R"(", "nbImage": 5, "nbCombi": 10, "nomPrefabPanneau": "SacristyPanel", )" +
                                 fields + "}]}]}";
        EXPECT_EQ(t.load(json), 0) << json;
        t.frames(1);
        return t.find(name)->getComponent<T>();
    }
    ActionCodeComponent* lock1842(const std::string& extra = "") {
        return lock<ActionCodeComponent>("02_07_SACRISTIE_E03", "ActionCodeComponent",
                                         R"("initCode": "0000", "code": "1842", "imgName": [)" +
                                             std::string(kSymbols) + "]" + extra);
    }
    // Opens the panel and runs its fade-in to the end.
    void open(ActionCodeComponentBase* p) {
        p->doIt();
        for (int i = 0; i < 200 && !p->textOn; ++i) t.frames(1);
        ASSERT_TRUE(p->textOn);
    }
    static CombiComponent* wheel(ActionCodeComponentBase* p, int k) {
        eng::GameObject* w = p->imgs.at(static_cast<size_t>(k) + 1).get();
        return w ? w->getComponent<CombiComponent>() : nullptr;
    }
    // A whole tap on wheel k as the cursor reports it: the press anywhere,
    // the press on the wheel, and a frame later the release.
    void tap(ActionCodeComponentBase* p, int k) {
        press();
        CursorScript::OnObjectPointerDownEvent(wheel(p, k)->gameObject());
        t.frames(1);
        release();
    }
    // The symbols the wheels show, as their picture names.
    static std::string shown(ActionCodeComponentBase* p) {
        std::string s;
        for (size_t i = 1; i < p->imgsRend.size(); ++i) {
            eng::SpriteRenderer* r = p->imgsRend[i].get();
            s += r && r->sprite ? r->sprite->name : "-";
        }
        return s;
    }
    void runClosed(ActionCodeComponentBase* p) {
        for (int i = 0; i < 200 && (p->fadeOut || p->imgs[0]); ++i) t.frames(1);
        t.frames(1);
        ASSERT_FALSE(p->imgs[0]);
    }
};

TEST_F(CodePanelTest, TappedTo1842ItIsSolvedAtTheLastReleaseAndGivesTheRoomBack) {
    camera->transform()->setPosition({12.5f, -0.5f, -10});
    ActionCodeComponent* p = lock1842(R"(, "idMessageAfterAction": "01_01_hall_PianoAfter")");
    const std::string key = p->lockKey();
    p->doIt();
    // Fading in: the locks but the portal's, no HUD, and the panel at the
    // camera's centre at its template's depth, with wheels on their places.
    EXPECT_EQ(playerLocks(key), 1);
    EXPECT_EQ(objectLocks(key), 1);
    EXPECT_EQ(scrollLocks(key), 1);
    EXPECT_EQ(portalLocks(key), 0);
    EXPECT_TRUE(possessor->unpossessDisabled);
    EXPECT_TRUE(level->disableHUD);
    eng::GameObject* panel = p->imgs[0].get();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->name(), "sacristy_panel");
    EXPECT_TRUE(panel->compareTag("MiniGame"));
    EXPECT_FLOAT_EQ(panel->transform()->position().x, 12.5f);
    EXPECT_FLOAT_EQ(panel->transform()->position().y, -0.5f);
    EXPECT_FLOAT_EQ(panel->transform()->position().z, -6.f);
    EXPECT_EQ(wheel(p, 3)->gameObject()->name(), "combi_3");
    EXPECT_FLOAT_EQ(wheel(p, 3)->transform()->position().x, 12.5f + 2.25f);
    EXPECT_EQ(shown(p), "0000");
    t.frames(2);
    // Each wheel was given a collider fitted to its picture (1.2 x 1.6).
    auto* poly = wheel(p, 0)->gameObject()->getComponent<eng::PolygonCollider2D>();
    ASSERT_NE(poly, nullptr);
    EXPECT_FLOAT_EQ(poly->points()[2].x, 0.6f);
    EXPECT_FLOAT_EQ(poly->points()[2].y, 0.8f);
    open(p);
    EXPECT_EQ(portalLocks(key), 1);

    const int taps[] = {1, 8, 4, 2};
    for (int k = 0; k < 4; ++k)
        for (int n = 0; n < taps[k]; ++n) {
            const bool last = k == 3 && n == taps[k] - 1;
            if (last) {
                // The last press itself is judged before it turns the wheel.
                press();
                CursorScript::OnObjectPointerDownEvent(wheel(p, k)->gameObject());
                EXPECT_EQ(shown(p), "1842");
                EXPECT_FALSE(solved("02_07_SACRISTIE_E03"));
                t.frames(1);
                release();
            } else {
                tap(p, k);
            }
        }
    EXPECT_TRUE(solved("02_07_SACRISTIE_E03"));
    EXPECT_TRUE(p->fadeOut);
    EXPECT_FALSE(p->Active());
    EXPECT_FALSE(level->disableHUD);
    // Taps while it fades do nothing.
    tap(p, 0);
    EXPECT_EQ(shown(p), "1842");
    runClosed(p);
    EXPECT_EQ(playerLocks(key) + objectLocks(key) + scrollLocks(key) + portalLocks(key), 0);
    EXPECT_FALSE(possessor->unpossessDisabled);
    EXPECT_EQ(bubbles(), 1);  // the message after the action
    EXPECT_FALSE(p->gameObject()->getComponent<eng::BoxCollider2D>()->enabled());
}

TEST_F(CodePanelTest, TheFirstVariantReopensWhereItWasLeftTheSecondAtItsStart) {
    ActionCodeComponent* p = lock1842();
    open(p);
    tap(p, 0);
    for (int n = 0; n < 8; ++n) tap(p, 1);
    EXPECT_EQ(shown(p), "1800");
    backKey();
    EXPECT_TRUE(p->fadeOut);
    runClosed(p);
    EXPECT_EQ(p->initCode, "1800");
    EXPECT_FALSE(solved("02_07_SACRISTIE_E03"));
    // Closed, the back and menu keys do nothing to it.
    backKey();
    key(InputManager::KeyName::Menu, Key::KeyState::Pressed);
    EXPECT_FALSE(p->fadeOut);
    open(p);
    EXPECT_EQ(shown(p), "1800");
    EXPECT_EQ(wheel(p, 1)->index, 8);

    auto* p2 = lock<ActionCodeComponent2>("02_07_SACRISTIE_E04", "ActionCodeComponent2",
                                          R"("initCode": ["3", "3", "3", "3"], "code": ["4", "3", "3", "3"],
                                             "imgName": ["0", "1", "2", "3", "4", "5", "6", "7", "8", "9"])");
    p->quit();
    runClosed(p);
    open(p2);
    EXPECT_EQ(shown(p2), "3333");
    EXPECT_EQ(wheel(p2, 0)->imgs.size(), 10u);
    // Its wheels' index stays the template's (0): a first tap shows "1".
    tap(p2, 1);
    EXPECT_EQ(shown(p2), "3133");
    // Its cross closes it as the keys do.
    CursorScript::OnObjectPointerDownEvent(p2->imgs[0]->transform()->find("exit")->gameObject());
    EXPECT_TRUE(p2->fadeOut);
    runClosed(p2);
    open(p2);
    EXPECT_EQ(shown(p2), "3333");
}

TEST_F(CodePanelTest, TenTapsWrapAndAQuickPressIsNotJudged) {
    ActionCodeComponent* p = lock1842();
    open(p);
    for (int n = 0; n < 10; ++n) tap(p, 2);
    EXPECT_EQ(shown(p), "0000");
    EXPECT_EQ(wheel(p, 2)->index, 0);

    // The wheels at the code, and a press within 0.25 s of the opening:
    // only its release reads them.
    tap(p, 0);
    for (int n = 0; n < 8; ++n) tap(p, 1);
    for (int n = 0; n < 4; ++n) tap(p, 2);
    for (int n = 0; n < 2; ++n) wheel(p, 3)->next();
    p->timer = 0.1f;
    press();
    EXPECT_FALSE(solved("02_07_SACRISTIE_E03"));
    release();
    EXPECT_TRUE(solved("02_07_SACRISTIE_E03"));
}

TEST_F(CodePanelTest, AWheelPositionThatIsNotADigitReadsAsTheFirstSymbol) {
    // Symbol 0 is a picture not named by its digit: closing stores its name
    // into initCode, and the next opening must still build every wheel.
    ActionCodeComponent* p = lock<ActionCodeComponent>(
        "02_07_SACRISTIE_E05", "ActionCodeComponent",
        R"("initCode": "0000", "code": "1111", "imgName": ["sacristy_panel", "sacristy_panel", "1", "2"], "nbCombi": 3)");
    open(p);
    press();
    release();
    backKey();
    runClosed(p);
    EXPECT_EQ(p->initCode, "sacristy_panelsacristy_panelsacristy_panelsacristy_panel");
    t.log.clear();
    open(p);
    EXPECT_EQ(shown(p), "sacristy_panelsacristy_panelsacristy_panelsacristy_panel");
    EXPECT_TRUE(t.log.contains("is not a digit; it reads as 0"));
    tap(p, 0);
    EXPECT_EQ(wheel(p, 0)->index, 1);

    struct Case {
        const char* initCode;
        const char* shown;
    };
    // Too short, a digit past the symbols, a sign: each such wheel starts at 0.
    for (const Case& c : {Case{"1", "1sacristy_panelsacristy_panelsacristy_panel"},
                          Case{"2912", "2sacristy_panel12"}, Case{"1-21", "1sacristy_panel21"}}) {
        p->quit();
        runClosed(p);
        p->initCode = c.initCode;
        open(p);
        EXPECT_EQ(shown(p), c.shown) << c.initCode;
    }
}

TEST_F(CodePanelTest, UnmetPrerequisitesOpenNothingAndAMissingTemplateGivesTheRoomBack) {
    ActionCodeComponent* p = lock1842();
    p->enigma->nomsTriggerPrereq = {"02_07_SACRISTIE_E01"};
    p->doIt();
    EXPECT_TRUE(p->imgs.empty());
    EXPECT_EQ(playerLocks(p->lockKey()), 0);
    closeBoxes();

    p->enigma->nomsTriggerPrereq.clear();
    p->nomPrefabPanneau = "NoSuchPanel";
    p->doIt();
    for (int i = 0; i < 5; ++i) t.frames(1);
    EXPECT_EQ(playerLocks(p->lockKey()) + objectLocks(p->lockKey()) + scrollLocks(p->lockKey()), 0);
    EXPECT_FALSE(possessor->unpossessDisabled);
    EXPECT_FALSE(level->disableHUD);
}

}  // namespace
