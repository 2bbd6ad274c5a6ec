/*
 * Drives the title menu: its panels, the confirm and error boxes, the start of a new or saved
 * game, the fade to the credits and the back key. Methods that open or close a box set a
 * transition flag, and update() applies one on its next run and clears all three. StartGame()
 * makes the level singleton, hands it the level name and loads "SceneLoader" from a routine, while
 * islevelChanging keeps the menu hidden until the fader is done. Focus goes through the
 * MainMenuController on "Canvas_UI". MenuAnimation separately feeds a waiting time to the
 * background's animator.
 */
#include "game/interface/MenuController.h"

#include <algorithm>
#include <filesystem>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/FaderComponent.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/Localization.h"
#include "game/core/SaveDataHandler.h"
#include "game/core/SaveFiles.h"
#include "game/interface/LoadingDataPopup.h"
#include "game/interface/MainMenuController.h"
#include "game/player/CursorScript.h"
#include "game/player/InputManager.h"

VELMOR_COMPONENT(MenuController, "MenuController", "Component") {
    c.field("optionsChanged", &MenuController::optionsChanged);
    c.field("buttonContinue", &MenuController::buttonContinue);
    c.field("buttons", &MenuController::buttons);
    c.field("popup", &MenuController::popup);
    c.field("errorPopup", &MenuController::errorPopup);
    c.field("panelMenu", &MenuController::panelMenu);
    c.field("panelOption", &MenuController::panelOption);
    c.field("panelBrightness", &MenuController::panelBrightness);
    c.field("panelAudio", &MenuController::panelAudio);
    c.field("panelControls", &MenuController::panelControls);
    c.field("fadeImg", &MenuController::fadeImg);
    c.method("RunNewGame", &MenuController::RunNewGame);
    c.method("StartNewGame", &MenuController::StartNewGame);
    c.method("LoadGame", &MenuController::LoadGame);
    c.method("CancelPopup", &MenuController::CancelPopup);
    c.method("ShowMenu", &MenuController::ShowMenu);
    c.method("ShowOption", &MenuController::ShowOption);
    c.method("ShowControls", &MenuController::ShowControls);
    c.method("ShowAudio", &MenuController::ShowAudio);
    c.method("ShowBrightness", &MenuController::ShowBrightness);
    c.method("ShowFirstBrightness", &MenuController::ShowFirstBrightness);
    c.method("ShowMenuAfterBright", &MenuController::ShowMenuAfterBright);
    c.method("ShowCredits", &MenuController::ShowCredits);
    c.method("ExitGame", &MenuController::ExitGame);
    c.method("SaveChanges", &MenuController::SaveChanges);
    c.method("resetPref", &MenuController::resetPref);
}

VELMOR_COMPONENT(MenuAnimation, "MenuAnimation", "Component") {
    c.field("anim", &MenuAnimation::anim);
    c.field("cpt", &MenuAnimation::cpt);
}

VELMOR_COMPONENT(MBoxScript, "MBoxScript", "Component") {}

namespace {

// A reference that is unset or whose object is gone is skipped, so a scene may lack any of these
// parts.
void setActive(const eng::Ref<eng::GameObject>& r, bool active) {
    if (eng::GameObject* o = r.get()) o->setActive(active);
}

void setChildActive(eng::GameObject* parent, const char* name, bool active) {
    if (!parent) return;
    if (eng::Transform* t = parent->transform()->find(name)) t->gameObject()->setActive(active);
}

}  // namespace

// Searched for on each call and null when the scene has no such canvas or controller; callers test
// the result.
MainMenuController* MenuController::screens() const {
    eng::GameObject* canvas = eng::find("Canvas_UI");
    return canvas ? canvas->getComponent<MainMenuController>() : nullptr;
}

// --- start

void MenuController::start() {
    eng::logInfo("THAT DATA PATH ", savefs::dataFolder());
    if (SaveDataHandler* h = SaveDataHandler::Instance()) h->LoadGameSettings();
    Localization::InitLocalization();

    activePanel = panelMenu;
    ShowMenu();

    starting = false;
    fader = eng::findWithTag("Fader");

    setActive(buttons, true);
    setActive(popup, false);
    setActive(errorPopup, false);
    // Cleared before the load-error check below, whose own flag has to last until the first
    // update().
    transitionToPopup = transitionToErrorPopup = transitionToMenu = false;

    // A room that could not be loaded sent the player back here.
    if (GameSingleton* game = GameSingleton::Instance(); game && !game->failedRoom.empty())
        ShowLoadError(game->failedRoom);

    // The ghost and the level singleton of a game the player just left do
    // not survive into the title menu.
    if (eng::GameObject* player = eng::findWithTag("Player")) eng::destroy(player);
    // Has to come after failedRoom is read: StartGame() puts GameSingleton on an object of this
    // name, and destroying it takes the room's name along.
    if (eng::GameObject* helper = eng::find("LevelHelper")) eng::destroy(helper);

    // Checked once here. The result hides the continue button and later decides whether
    // RunNewGame() asks before starting.
    saveExists = std::filesystem::exists(savefs::dataFolder() + "/" + GameDataManager::kSaveFileName);
    if (!saveExists) setActive(buttonContinue, false);

    if (CursorScript* cursor = CursorScript::Instance()) cursor->SetCursorImage("cursor_normal");
    if (MainMenuController* mmc = screens()) mmc->SelectDefault();
    InputManager::OnInputEvent.add([this](Key& k) { OnInput(k); }, this);
}

void MenuController::onDestroy() {
    InputManager::OnInputEvent.removeOwner(this);
    // The loader scene may replace the title before the routine's frame has
    // passed; the notice must not stay up over the scenes that follow.
    if (popupShown_)
        if (LoadingDataPopup* p = LoadingDataPopup::Instance()) p->Hide();
}

// --- a new game or the saved one

void MenuController::RunNewGame() {
    if (Transition()) return;
    // With no save there is nothing to lose, so the confirm box is skipped.
    if (!saveExists) {
        StartNewGame();
        return;
    }
    setActive(popup, true);
    // The box is already on; the flag makes the next update() hide the buttons behind it.
    transitionToPopup = true;
    if (MainMenuController* mmc = screens()) mmc->hideSelector = true;
    startRoutine(focusPopup(), "focusPopup");
}

// Two frame ends are needed. The selector is allowed back at the first, but the buttons may still
// be active then; by the second, update() has swapped them for the box, so SelectDefault() lands
// on an entry of the box.
eng::Routine MenuController::focusPopup() {
    co_await eng::endOfFrame();
    if (MainMenuController* mmc = screens()) mmc->hideSelector = false;
    co_await eng::endOfFrame();
    if (MainMenuController* mmc = screens()) mmc->SelectDefault();
}

void MenuController::StartNewGame() {
    // A running credits fade ends by loading another scene, so no game may start during it.
    if (Transition() || isFading) return;
    if (MainMenuController* mmc = screens()) mmc->hideSelector = true;
    StartGame(true);
}

void MenuController::LoadGame() {
    if (Transition() || isFading) return;
    StartGame(false);
}

void MenuController::StartGame(bool newGame) {
    // A second click would otherwise create another "LevelHelper" and load again.
    if (starting) return;
    starting = true;
    eng::GameObject* helper = gameObject()->world()->createObject("LevelHelper");
    helper->addComponent<GameSingleton>();
    GameSingleton* game = GameSingleton::Instance();
    if (!game) {
        eng::logError("MenuController: the level singleton could not be made; the game does not start");
        return;
    }
    currentLevel = game->LoadGame(GameDataManager::kSaveFileName, newGame);
    // A new game and a save that yields no level name both begin at "SoundDisclaimer"; otherwise
    // the level named by the save is next.
    if (newGame || currentLevel.empty()) {
        currentLevel = "SoundDisclaimer";
        game->setNextLevelName(currentLevel);
    } else {
        game->setNextLevelName(currentLevel);
    }
    startRoutine(load(), "load");
    // From here update() hides the buttons and boxes and steps the fader.
    islevelChanging = true;
}

eng::Routine MenuController::load() {
    if (LoadingDataPopup* p = LoadingDataPopup::Instance()) {
        p->PlayHalf("Loading...", "Chargement...");
        popupShown_ = true;
    }
    // The loader is the game's own: without it no game can start.
    GameManager::Instance()->LoadRequired("SceneLoader");
    eng::logInfo("HIDE!!!!!!!!!!!!!!!!!!!!!!!0");
    co_await eng::nextFrame();
    if (LoadingDataPopup* p = LoadingDataPopup::Instance()) p->Hide();
    // Cleared once the notice is hidden here, so onDestroy() does not hide one that other code
    // shows later.
    popupShown_ = false;
}

void MenuController::CancelPopup() {
    if (Transition()) return;
    // The buttons come back at once, so they are active when focusAfterFrame() sets the focus. The
    // flag leaves closing the box to update(), which turns off both boxes, so this serves either
    // one.
    setActive(buttons, true);
    transitionToMenu = true;
    startRoutine(focusAfterFrame(), "focusAfterFrame");
}

namespace {

// A room's name as the box shows it: it comes from the save, where one
// flipped bit makes any byte of it; only printable ASCII is shown, and not
// more than a line of it.
std::string shownName(const std::string& name) {
    constexpr size_t kMost = 48;
    std::string out;
    for (unsigned char c : name) {
        // Tested before adding, so a name of exactly 48 characters is shown whole; a 49th turns
        // into "..." and the result is never longer than 51.
        if (out.size() == kMost) {
            out += "...";
            break;
        }
        out += (c >= 0x20 && c < 0x7f) ? char(c) : '?';
    }
    return out;
}

}  // namespace

void MenuController::ShowLoadError(const std::string& room) {
    eng::GameObject* box = errorPopup.get();
    if (!box) {
        eng::logWarning("MenuController: no error box to say that the room \"", room, "\" cannot be loaded");
        return;
    }
    std::string text = Velmor::TextUtils::GetLocalization("menu_room_error");
    // The 3 is the length of "{0}". Only the first mark is replaced, and a translation without one
    // is shown as it is.
    if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, shownName(room));
    if (eng::Transform* t = box->transform()->find("Message"))
        if (auto* label = t->gameObject()->getComponent<eng::Text>()) label->setText(text);
    box->setActive(true);
    transitionToErrorPopup = true;
    if (MainMenuController* mmc = screens()) mmc->hideSelector = true;
    startRoutine(focusPopup(), "focusPopup");
}

eng::Routine MenuController::focusAfterFrame() {
    co_await eng::endOfFrame();
    if (MainMenuController* mmc = screens()) mmc->SelectDefault();
}

// --- panels

void MenuController::switchTo(eng::GameObject* panel) {
    // Off before on: when the open panel is passed again, as start() does with panelMenu, it ends
    // up shown. The other order would leave it hidden. A null panel closes the current one and
    // opens nothing.
    if (eng::GameObject* current = activePanel.get()) current->setActive(false);
    activePanel = panel;
    if (panel) panel->setActive(true);
    if (MainMenuController* mmc = screens()) mmc->SelectDefault();
}

void MenuController::ShowMenu() {
    switchTo(panelMenu.get());
    // Settings are written on the return to the main panel, and only when something changed.
    // Without a handler the flag stays set, so the next ShowMenu() tries again.
    if (SaveDataHandler* h = SaveDataHandler::existing(); h && optionsChanged) {
        h->SaveGameSettings();
        optionsChanged = false;
    }
}

void MenuController::ShowOption() { switchTo(panelOption.get()); }

void MenuController::ShowControls() { switchTo(panelControls.get()); }

void MenuController::ShowAudio() {
    // Without this check a missing audio panel would close the current panel and leave the screen
    // empty.
    if (!activePanel || !panelAudio) return;
    switchTo(panelAudio.get());
}

void MenuController::ShowBrightness() {
    // One panel serves both the options and the first set-up, which differ in the button that
    // leads out. The children are switched before switchTo(), because it sets the focus at once
    // and should find the right button active.
    setChildActive(panelBrightness.get(), "continue", false);
    setChildActive(panelBrightness.get(), "back", true);
    switchTo(panelBrightness.get());
}

void MenuController::ShowFirstBrightness() {
    setChildActive(panelBrightness.get(), "back", false);
    setChildActive(panelBrightness.get(), "continue", true);
    switchTo(panelBrightness.get());
}

void MenuController::ShowMenuAfterBright() {
    setChildActive(panelBrightness.get(), "back", true);
    // The first set-up ends without writing: a changed brightness is written
    // at the next return to the main panel.
    switchTo(panelMenu.get());
}

// --- the credits

void MenuController::ShowCredits() {
    eng::Image* img = fadeImg.get();
    // The fade routine is what loads the credits, so without an image they do not open. isFading
    // also refuses a second click.
    if (!img || isFading) return;
    img->gameObject()->setActive(true);
    img->setEnabled(true);
    img->setColor({0, 0, 0, 0});
    isFading = true;
    startRoutine(fadeToCredits(), "fadeToCredits");
}

eng::Routine MenuController::fadeToCredits() {
    fadeAlpha = 0;
    while (true) {
        // Capped so the last step lands on exactly 1, which the exit test relies on: a step of 0.3
        // would give 0.3, 0.6, 0.9 and then 1 instead of 1.2.
        fadeAlpha = std::min(1.0f, fadeAlpha + kCreditFadeStep);
        if (eng::Image* img = fadeImg.get()) img->setColor({0, 0, 0, fadeAlpha});
        co_await eng::wait(0.001f);
        // Tested after the wait, so the fully black image is up for a moment before the scene
        // changes. The test uses fadeAlpha alone, so the credits load even if the image is gone.
        if (fadeAlpha >= 1) break;
    }
    GameManager::Instance()->Load("Credit");
}

// --- every frame

void MenuController::update() {
    // The order is a priority: if several flags are set in one frame, going back to the menu wins
    // over the confirm box, and that over the error box. The losers are dropped, not kept for
    // later.
    if (transitionToMenu) {
        setActive(buttons, true);
        setActive(popup, false);
        setActive(errorPopup, false);
        transitionToPopup = transitionToErrorPopup = transitionToMenu = false;
    } else if (transitionToPopup) {
        setActive(buttons, false);
        setActive(popup, true);
        setActive(errorPopup, false);
        transitionToPopup = transitionToErrorPopup = transitionToMenu = false;
    } else if (transitionToErrorPopup) {
        setActive(buttons, false);
        setActive(popup, false);
        setActive(errorPopup, true);
        transitionToPopup = transitionToErrorPopup = transitionToMenu = false;
    }

    // Comes after the transitions, so buttons or a box they have just switched on are hidden again
    // in the same frame.
    if (islevelChanging) {
        setActive(buttons, false);
        setActive(popup, false);
        setActive(errorPopup, false);
        // EndScene() is called each frame until it returns true. Without a fader the flag stays
        // set and the menu stays hidden.
        if (eng::GameObject* f = fader.get())
            if (auto* fc = f->getComponent<FaderComponent>(); fc && fc->EndScene()) islevelChanging = false;
    }
}

// --- the back key

void MenuController::OnInput(Key& key) {
    if (blockBackBtn) return;
    // Set before the key is looked at, so any key event starts the block, and further ones are
    // ignored until unblockBack() ends.
    blockBackBtn = true;
    startRoutine(unblockBack(), "unblockBack");
    using K = InputManager::KeyName;
    if (key.curState != Key::KeyState::Pressed || (key.keyName != K::ActionBottom && key.keyName != K::Menu)) return;
    // An open drop-down list closes on the back key by itself.
    if (MainMenuController::listHasKeys()) return;
    if (eng::GameObject* p = popup.get(); p && p->activeSelf()) CancelPopup();
    if (eng::GameObject* p = errorPopup.get(); p && p->activeSelf()) CancelPopup();
    eng::GameObject* panel = activePanel.get();
    if (!panel) return;
    // Panels are told apart by object name, so these strings, "PanelControlls" included, must
    // match the scene exactly. The options lead back to the main panel through ShowMenu(), which
    // also saves changes; the three sub-panels lead back to the options. Any other panel ignores
    // the key.
    const std::string& name = panel->name();
    if (name == "PanelOption") ShowMenu();
    else if (name == "PanelBrightness" || name == "PanelSound" || name == "PanelControlls") ShowOption();
}

eng::Routine MenuController::unblockBack() {
    co_await eng::wait(kBackBlockSeconds);
    blockBackBtn = false;
}

// --- the title background

void MenuAnimation::update() {
    eng::Animator* a = anim.get();
    if (!a) return;
    const eng::AnimatorStateInfo s = a->currentState(0);
    // Our controllers name states without their layer; either form is taken.
    if (s.is("Waiting") || s.is("Base Layer.Waiting")) {
        cpt += eng::Time::deltaTime();
        a->setFloat("cpt", cpt);
    } else if (s.is("MenuBackground") || s.is("Base Layer.MenuBackground")) {
        cpt = 0;
        a->setFloat("cpt", cpt);
    }
}
