#pragma once
// The title menu, on the title scene's object "_controller": it loads the
// settings and the language, clears away what a finished game left behind,
// offers Continue only when a saved game exists, asks before a new game
// replaces a save, starts the game by making the persistent level singleton,
// switches between the title panels (exactly one shown at a time), writes the
// settings file when the player comes back to the main panel after changing
// an option, and fades to the credits. The title scene binds its buttons to
// the operations below; the back key (ActionBottom or Menu) leads from the
// options to the main panel and from the sub-panels to the options.
//
// MenuAnimation drives the animated title background; MBoxScript is a
// component without behaviour that scenes may carry.
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class Animator;
class Image;
}  // namespace eng
class Key;
class MainMenuController;

class MenuController : public eng::Component {
public:
    // Raised by the option controls whenever they change the settings record.
    bool optionsChanged = false;
    eng::Ref<eng::GameObject> buttonContinue;
    eng::Ref<eng::GameObject> buttons;
    eng::Ref<eng::GameObject> popup;
    eng::Ref<eng::GameObject> errorPopup;
    eng::Ref<eng::GameObject> panelMenu;
    eng::Ref<eng::GameObject> panelOption;
    eng::Ref<eng::GameObject> panelBrightness;
    eng::Ref<eng::GameObject> panelAudio;
    eng::Ref<eng::GameObject> panelControls;
    eng::Ref<eng::GameObject> activePanel;
    std::string currentLevel;
    bool islevelChanging = false;
    bool saveExists = false;
    bool transitionToPopup = false;
    bool transitionToErrorPopup = false;
    bool transitionToMenu = false;
    eng::Ref<eng::GameObject> fader;
    bool starting = false;
    bool blockBackBtn = false;
    eng::Ref<eng::Image> fadeImg;
    float fadeAlpha = 0;
    bool isFading = false;

    // The back key is ignored for this long after any key event.
    static constexpr float kBackBlockSeconds = 0.1f;
    // The fade to the credits: alpha added each step.
    static constexpr float kCreditFadeStep = 0.03f;

    // True while a switch of the visible group waits for the next frame.
    bool Transition() const { return transitionToPopup || transitionToErrorPopup || transitionToMenu; }
    // The main panel is the one shown (a change made there has no return
    // to it to be written at).
    bool onMainPanel() const { return activePanel && activePanel.get() == panelMenu.get(); }
    // Shows the error box, its child "Message" saying that `room` cannot be
    // loaded, in place of the main buttons; its button (CancelPopup) or the
    // back key closes it.
    void ShowLoadError(const std::string& room);

    void RunNewGame();
    void StartNewGame();
    void LoadGame();
    void CancelPopup();
    void ShowMenu();
    void ShowOption();
    void ShowControls();
    void ShowAudio();
    void ShowBrightness();
    void ShowFirstBrightness();
    void ShowMenuAfterBright();
    void ShowCredits();
    void ExitGame() {}
    void SaveChanges() {}
    void resetPref() {}

    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void StartGame(bool newGame);
    // Hides the current panel and shows `panel` in its place, then gives the
    // gamepad focus to its first entry.
    void switchTo(eng::GameObject* panel);
    void OnInput(Key& key);
    MainMenuController* screens() const;
    eng::Routine load();
    eng::Routine unblockBack();
    eng::Routine focusPopup();
    eng::Routine focusAfterFrame();
    eng::Routine fadeToCredits();

    bool popupShown_ = false;  // the loading notice waits for its Hide
};

// The title background's animator: the time spent waiting feeds its "cpt".
class MenuAnimation : public eng::Component {
public:
    eng::Ref<eng::Animator> anim;
    float cpt = 0;

    void update() override;
};

class MBoxScript : public eng::Component {};
