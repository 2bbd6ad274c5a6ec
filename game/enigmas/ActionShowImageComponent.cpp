/*
 * Opens a full-screen document over the room, turns its pages and gives control back when it
 * closes. doIt checks the enigma and speaks any messages, initImg takes the locks and builds the
 * page, and update drives it through fade-in, fully shown and fade-out using fadeIn, textOn and
 * fadeOut. finishFadeOut removes the page and starts DelayEnableDisable, which releases the locks
 * and handles the enigma, late messages and tutorial. The page buttons hold no page state: they
 * ask the viewer which page it is on and call ChangePage or Close. A small companion component
 * replaces the viewer's page list once a given enigma is solved.
 */
#include "game/enigmas/ActionShowImageComponent.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/Localization.h"
#include "game/core/MusicSingleton.h"
#include "game/core/Utils.h"
#include "game/cutscenes/SubtitleController.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/BoxServices.h"
#include "game/interface/DisplayTutoBox.h"
#include "game/interface/MainMenuController.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/interface/MultiMessageBoxComponent.h"
#include "game/player/CursorScript.h"
#include "game/player/InputManager.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

namespace {
constexpr const char* kTemplateBundle = "common";
constexpr const char* kTemplatePath = "Assets/Prefabs/graphic/text/Text.prefab";
// Seconds that must pass after a turn before the next one is accepted, so that one press or a
// quick double press does not skip pages.
constexpr float kPageDelay = 0.25f;
constexpr float kReleaseDelay = 0.005f;

GameDataManager* saveOf(GameSingleton* gs) { return gs ? gs->GameDataManager() : nullptr; }
}  // namespace

VELMOR_COMPONENT(ActionShowImageComponent, "ActionShowImageComponent", "ActionComponent") {
    c.field("imgName", &ActionShowImageComponent::imgName);
    c.field("noEnigma", &ActionShowImageComponent::noEnigma);
    c.field("idMessageAfterAction", &ActionShowImageComponent::idMessageAfterAction);
    c.field("openSound", &ActionShowImageComponent::openSound);
    c.field("monoPage", &ActionShowImageComponent::monoPage);
    c.field("isLocalized", &ActionShowImageComponent::isLocalized);
    c.field("idsMessagesBeforeClick", &ActionShowImageComponent::idsMessagesBeforeClick);
    c.field("idsMessagesAfterClick", &ActionShowImageComponent::idsMessagesAfterClick);
    c.field("needObjectToSee", &ActionShowImageComponent::needObjectToSee);
    c.field("objectName", &ActionShowImageComponent::objectName);
    c.field("musicToPlay", &ActionShowImageComponent::musicToPlay);
    c.field("displayIdsAfterClick", &ActionShowImageComponent::displayIdsAfterClick);
    c.field("dontAddThisToTheCodex", &ActionShowImageComponent::dontAddThisToTheCodex);
    c.field("playTheMusicOnlyOnce", &ActionShowImageComponent::playTheMusicOnlyOnce);
    c.field("cutsceneTutoCodex", &ActionShowImageComponent::cutsceneTutoCodex);
    c.field("positionTuto", &ActionShowImageComponent::positionTuto);
    c.field("idTutoCodex", &ActionShowImageComponent::idTutoCodex);
    c.field("journalEnigma", &ActionShowImageComponent::journalEnigma);
    c.method("doIt", &ActionShowImageComponent::doIt);
    c.method("Close", &ActionShowImageComponent::Close);
}

VELMOR_COMPONENT(ChangePageButton, "ChangePageButton", "Component") {
    c.field("close", &ChangePageButton::close);
    c.field("next", &ChangePageButton::next);
    c.field("subtitle", &ChangePageButton::subtitle);
}

VELMOR_COMPONENT(ChangeSpriteToDisplayActionComponent, "ChangeSpriteToDisplayActionComponent", "Component") {
    c.field("enigma", &ChangeSpriteToDisplayActionComponent::enigma);
    c.field("imgToChange", &ChangeSpriteToDisplayActionComponent::imgToChange);
    c.field("asic", &ChangeSpriteToDisplayActionComponent::asic);
    c.method("AddPreviousPageToCodex", &ChangeSpriteToDisplayActionComponent::AddPreviousPageToCodex);
}

// --- the viewer

std::string ActionShowImageComponent::lockKey() const { return boxes::lockKey(*this); }

std::string ActionShowImageComponent::bookLanguage() {
    // The language comes from the settings file, which the user may edit:
    // only the two languages of the game name a bundle.
    const std::string& l = Localization::language();
    // The comparison is exact: "french" in lower case also gives English.
    return l == "French" ? "French" : "English";
}

// For example, the name "letter" in French gives the bundle "books/french" and the path
// "Assets/Books/French/letter_French.png": the folder and suffix keep their capital, the bundle
// name does not. An empty name gives null without a warning, a page missing from the bundle gives
// null with one.
std::shared_ptr<eng::Sprite> ActionShowImageComponent::pageSprite(const std::string& name) const {
    if (name.empty()) return nullptr;
    std::string bundle, path;
    if (isLocalized) {
        const std::string l = bookLanguage();
        std::string lower = l;
        // The character is taken as unsigned char because std::tolower is undefined for negative
        // values, which a plain char can hold.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
        bundle = "books/" + lower;
        path = "Assets/Books/" + l + "/" + name + "_" + l + ".png";
    } else {
        bundle = "books/other";
        path = "Assets/Books/Other/" + name + ".png";
    }
    // Only pictures the bundle lists are loaded: a page name from a scene
    // never becomes a file of its own.
    if (!eng::Assets::instance().hasAsset(bundle, path)) {
        eng::logWarning("ActionShowImageComponent on \"", gameObject()->path(), "\": no page picture ", path, " in \"",
                        bundle, "\"");
        return nullptr;
    }
    return GameManager::LoadCustomFile<eng::Sprite>(bundle, path);
}

void ActionShowImageComponent::start() {
    ActionComponent::start();
    if (eng::GameObject* p = eng::findWithTag("Player")) {
        player = p;
        // A possessor that is already set is kept; the player's is only a default.
        if (!possessor) possessor = p->getComponent<PossessorComponent>();
    }
    if (eng::GameObject* helper = eng::find("LevelHelper")) gameSingleton = helper->getComponent<GameSingleton>();
    messageComponent = gameObject()->getComponent<MessageBoxComponent>();
    multiMessageBox = gameObject()->getComponent<MultiMessageBoxComponent>();
    // Without this flag a second start would register a second handler, and one key release would
    // reach onKey twice.
    if (!subscribed_) {
        InputManager::OnInputEvent.add([this](Key& k) { onKey(k); }, this);
        subscribed_ = true;
    }
}

void ActionShowImageComponent::onDestroy() {
    // The handler captures this, so it must leave the static event before the object is gone.
    InputManager::OnInputEvent.removeOwner(this);
    // A viewer that goes away while open gives its locks back.
    if (img) {
        // img is set from initImg until finishFadeOut, so it stands for an open viewer here. The
        // calls undo those of initImg and of the first fade step, under the same lock key.
        enableDisable(1);
        Utils::enableDisableScrolling(false, lockKey());
        Utils::enableDisablePlayerControl(false, lockKey());
        if (PossessorComponent* p = possessor.get()) p->unpossessDisabled = false;
    }
}

void ActionShowImageComponent::recordCodex() {
    if (dontAddThisToTheCodex) return;
    GameSingleton* gs = gameSingleton.get();
    // The cached singleton is filled by start; the lookup covers an empty reference, for instance
    // when the action runs before that.
    if (!gs)
        if (eng::GameObject* helper = eng::find("LevelHelper")) gs = helper->getComponent<GameSingleton>();
    if (GameDataManager* save = saveOf(gs)) save->UpdateCodex(imgName);
}

void ActionShowImageComponent::doIt() {
    MessageBoxSpeaker* box = messageBoxOf(gameObject());
    // A blocked action speaks its message at most; it raises no event, records nothing and opens
    // nothing.
    if (actionBlocked) {
        if (!idMessage.empty()) speak(box, message, idMessage);
        return;
    }
    // The event and the codex entry come before the enigma is checked, so they also happen on an
    // attempt that verifTrigg turns down below.
    doit_event.invoke();
    recordCodex();
    if (!noEnigma) {
        EnigmaComponent* enigma = gameObject()->getComponent<EnigmaComponent>();
        if (!enigma || !box) {
            warnOnce("the viewer needs an EnigmaComponent and a message box (or noEnigma)");
            return;
        }
        // When the check fails, idMessage serves as the refusal and no page opens. With noEnigma
        // set the same text is spoken as an introduction instead, and the page follows it.
        if (!enigma->verifTrigg()) {
            speak(box, message, idMessage);
            return;
        }
        // These messages belong to the time before the enigma is solved; once its trigger is set,
        // opening the document again goes straight to the page.
        if (!enigma->trigger) {
            if (!idMessagePrecTriggOk.empty()) speak(box, "", idMessagePrecTriggOk);
            if (!idsMessagesBeforeClick.empty())
                if (MultiMessageBoxComponent* multi = multiMessageBox.get()) {
                    multi->idMess = idsMessagesBeforeClick;
                    multi->Display();
                }
        }
    } else if (!idMessage.empty()) {
        speak(box, message, idMessage);
    }
    // The page is created right away, while a message may still be showing. It stays transparent
    // until then, because update does not start the fade while boxBusy is true.
    initImg();
}

void ActionShowImageComponent::enableDisable(int mode) {
    Utils::enableDisableObject(mode, lockKey());
    Utils::enableDisablePortal(mode, lockKey());
}

// Sets up a fresh viewing: music, locks, first page, centring and the fade state. Closing leaves
// indiceCour where it was, even out of range after a turn past an end, so the reset to 0 here is
// what makes the next opening start at the first page.
void ActionShowImageComponent::initImg() {
    if (!musicToPlay.empty()) {
        EnigmaComponent* enigma = gameObject()->getComponent<EnigmaComponent>();
        const bool solved = enigma && enigma->trigger;
        // With playTheMusicOnlyOnce the music still plays at every opening until the enigma is
        // solved. Without an EnigmaComponent solved stays false, so the flag has no effect.
        if (!(playTheMusicOnlyOnce && solved))
            if (eng::GameObject* sm = eng::find("SoundManager"))
                if (auto* music = sm->getComponent<Velmor::MusicSingleton>()) music->playEventMusic(musicToPlay);
    }
    if (PossessorComponent* p = possessor.get()) p->unpossessDisabled = true;
    enableDisable(0);
    Utils::enableDisableScrolling(true, lockKey());
    indiceCour = 0;
    // A viewer opened again while its page still shows reuses nothing.
    if (eng::GameObject* old = img.get()) eng::destroy(old);
    img = nullptr;
    auto prefab = GameManager::LoadCustomFile<eng::PrefabAsset>(kTemplateBundle, kTemplatePath);
    if (!prefab) {
        eng::logError("ActionShowImageComponent: the page template ", kTemplatePath, " is missing from \"",
                      kTemplateBundle, "\"");
        return;
    }
    eng::GameObject* page = eng::instantiate(*prefab);
    img = page;
    imgRend = page->getComponent<eng::SpriteRenderer>();
    // An empty page list must not be indexed, so it gives a page without a picture.
    if (eng::SpriteRenderer* r = imgRend.get()) r->sprite = imgName.empty() ? nullptr : pageSprite(imgName[0]);
    if (eng::GameObject* cam = eng::find("Main Camera")) {
        const eng::Vec3 c = cam->transform()->position();
        const eng::Vec3 own = page->transform()->position();
        // The page is centred on the camera in x and y only; it keeps the z of the template, and
        // with it its depth in the scene.
        page->transform()->setPosition({c.x, c.y, own.z});
    }
    fadeIn = true;
    fadeOut = false;
    textOn = false;
    // The renderers belong to one page instance, so the list is rebuilt for each opening. It may
    // contain imgRend itself, which stepFade skips when copying.
    allRenderers.clear();
    for (eng::SpriteRenderer* r : page->getComponentsInChildren<eng::SpriteRenderer>(true)) allRenderers.emplace_back(r);
    timer = 0;
    // The buttons are created with the page and get their viewer here. Until asic is set, press
    // and update do nothing for them.
    for (ChangePageButton* b : page->getComponentsInChildren<ChangePageButton>(true)) b->asic = this;
}

bool ActionShowImageComponent::boxBusy() const {
    if (const MessageBoxComponent* box = messageComponent.get(); box && box->BoxOn()) return true;
    if (const MultiMessageBoxComponent* multi = multiMessageBox.get(); multi && multi->goDisplay) return true;
    return false;
}

// The deltas are frame times in seconds, so a full fade lasts about one second. Alpha is not
// clamped: 0.95 plus a step of 0.1 gives 1.05, which is why the callers test for >= 1 and <= 0
// rather than for equality.
float ActionShowImageComponent::stepFade(float delta) {
    eng::SpriteRenderer* rend = imgRend.get();
    // Without a main renderer the end value is returned at once, so the fade finishes in one step
    // instead of never ending.
    if (!rend) return delta > 0 ? 1.f : 0.f;
    rend->color.a += delta;
    for (auto& r : allRenderers)
        if (eng::SpriteRenderer* other = r.get(); other && other != rend) other->color = rend->color;
    return rend->color.a;
}

void ActionShowImageComponent::setCurMenu(bool book) {
    if (eng::GameObject* canvas = eng::find("Canvas_UI"))
        if (auto* menu = canvas->getComponent<MainMenuController>())
            menu->setCurMenu(book ? MainMenuController::CurrentMenu::Book : MainMenuController::CurrentMenu::None);
}

void ActionShowImageComponent::playOpenSound(bool mp3Fallback) {
    // openSound takes precedence; soundPath is the fallback, and it is also the sound that
    // playPageSound uses for turns.
    const std::string& name = openSound.empty() ? soundPath : openSound;
    if (name.empty()) return;
    std::shared_ptr<eng::AudioClip> clip;
    // With mp3Fallback the search is left to loadSound; otherwise just a .wav listed in the
    // "sounds" bundle is accepted.
    if (mp3Fallback) {
        clip = loadSound(name);
    } else if (eng::Assets::instance().hasAsset("sounds", "Assets/sounds/" + name + ".wav")) {
        clip = GameManager::LoadCustomFile<eng::AudioClip>("sounds", "Assets/sounds/" + name + ".wav");
    }
    eng::AudioSource* source = Audio();
    if (!clip || !source) return;
    source->clip = clip;
    source->loop = false;
    source->play();
}

void ActionShowImageComponent::playPageSound() {
    if (soundPath.empty()) return;
    const std::string path = "Assets/sounds/" + soundPath + ".wav";
    if (!eng::Assets::instance().hasAsset("sounds", path)) return;
    auto clip = GameManager::LoadCustomFile<eng::AudioClip>("sounds", path);
    eng::AudioSource* source = Audio();
    if (!clip || !source) return;
    source->clip = clip;
    source->loop = false;
    source->play();
}

// Clearing img makes update return early from now on, so the fade cannot finish twice. The locks
// are still held at this point: the closing message is spoken first, and the routine releases them
// after its delay.
void ActionShowImageComponent::finishFadeOut() {
    if (eng::GameObject* page = img.get()) eng::destroy(page);
    img = nullptr;
    imgRend = nullptr;
    allRenderers.clear();
    if (!idMessageAfterAction.empty()) speak(messageBoxOf(gameObject()), message, idMessageAfterAction);
    startRoutine(DelayEnableDisable(), "DelayEnableDisable");
    fadeOut = false;
    if (EnigmaComponent* j = journalEnigma.get()) j->activTrigg();
}

void ActionShowImageComponent::update() {
    if (needObjectToSee) {
        const PossessorComponent* p = possessor.get();
        const PosessibleComponent* carried = p ? p->Possessed() : nullptr;
        // The match is on part of the name, so an objectName of "Lens" accepts a carried "Lens
        // (1)". An empty objectName is found in any name, so carrying anything at all is then
        // enough. The test runs every frame, whether or not the viewer is open.
        actionDisabled = !(carried && carried->gameObject()->name().find(objectName) != std::string::npos);
    }
    // A message that is open holds everything below it, both the fades and the page-turn timer.
    if (!img || boxBusy()) return;
    const float dt = eng::Time::deltaTime();
    if (fadeIn) {
        // Alpha 0 marks the first step of the fade-in, which relies on the template starting
        // transparent. Player control is taken here and not in initImg, so this viewer does not
        // lock it while an opening message is still being shown.
        if (eng::SpriteRenderer* r = imgRend.get(); !r || r->color.a == 0.f) {
            Utils::enableDisablePlayerControl(true, lockKey());
            if (PossessorComponent* p = possessor.get()) p->unpossessDisabled = true;
            Utils::enableDisableScrolling(true, lockKey());
            playOpenSound(true);
        }
        if (stepFade(dt) >= 1.f) {
            // From here on Close and ChangePage are accepted; both refuse while textOn is false.
            textOn = true;
            fadeIn = false;
            setCurMenu(true);
        }
    } else if (fadeOut) {
        if (stepFade(-dt) <= 0.f) {
            finishFadeOut();
            setCurMenu(false);
        }
    }
    // The timer also runs during the fade-in, so after a normal fade of about a second the first
    // turn is accepted at once.
    timer += dt;
}

void ActionShowImageComponent::Close() {
    // One closing at a time: clearing textOn below also stops page turns during the fade-out and
    // makes a second Close return here.
    if (!textOn || fadeIn || fadeOut) return;
    textOn = false;
    fadeOut = true;
    // The subtitle lives on the canvas, not on the page: however the viewer
    // closes (the cross, the back key, a turn past either end), it goes with
    // the page rather than staying over the room.
    if (eng::GameObject* page = img.get())
        for (Velmor::SubtitleController* s : page->getComponentsInChildren<Velmor::SubtitleController>(true))
            s->DestroySubtitles();
}

void ActionShowImageComponent::onKey(Key& key) {
    // The viewer closes on the release of a key, while the page buttons react to the press.
    if (key.curState != Key::KeyState::Released) return;
    if (key.keyName != InputManager::KeyName::ActionBottom && key.keyName != InputManager::KeyName::Menu) return;
    // While other interface is on, the key is left to it and the document stays open.
    if (boxes::uiIsOn()) return;
    Close();
}

// With two pages, a turn forward from index 1 gives 2, which is outside 0 to 1, so the viewer
// closes; a turn back from index 0 gives -1 and closes it too. The timer must be strictly above
// kPageDelay, and it restarts on a successful turn.
void ActionShowImageComponent::ChangePage(bool next) {
    if (timer <= kPageDelay || !textOn) return;
    playPageSound();
    indiceCour += next ? 1 : -1;
    if (indiceCour >= 0 && indiceCour < static_cast<int>(imgName.size())) {
        timer = 0;
        if (eng::SpriteRenderer* r = imgRend.get()) r->sprite = pageSprite(imgName[indiceCour]);
    } else {
        Close();
    }
}

eng::Routine ActionShowImageComponent::DelayEnableDisable() {
    co_await eng::wait(kReleaseDelay);
    // Releases what initImg and the first fade step took. The key must be the same one, as each
    // lock is held under it.
    enableDisable(1);
    Utils::enableDisableScrolling(false, lockKey());
    Utils::enableDisablePlayerControl(false, lockKey());
    if (PossessorComponent* p = possessor.get()) p->unpossessDisabled = false;
    MultiMessageBoxComponent* multi = multiMessageBox.get();
    if (EnigmaComponent* enigma = gameObject()->getComponent<EnigmaComponent>()) {
        if (!noEnigma) enigma->activTrigg();
        // firstActivation is cleared here, so these messages are not repeated at a later closing
        // while it stays false. They are spoken with noEnigma too, as long as the object has an
        // EnigmaComponent; noEnigma merely keeps the enigma from being solved.
        if (enigma->firstActivation && !idsMessagesAfterClick.empty() && multi) {
            enigma->firstActivation = false;
            multi->idMess = idsMessagesAfterClick;
            multi->Display();
        }
    } else if (displayIdsAfterClick && !idsMessagesAfterClick.empty() && multi) {
        multi->idMess = idsMessagesAfterClick;
        multi->Display();
    }
    GameSingleton* gs = gameSingleton.get();
    if (GameDataManager* save = saveOf(gs)) {
        const auto& played = save->CutScenes();
        // The save's list of cutscenes decides whether the tutorial is due. Recording the id
        // afterwards keeps it from coming back, also for other viewers that use the same
        // cutsceneTutoCodex.
        if (std::find(played.begin(), played.end(), cutsceneTutoCodex) == played.end()) {
            if (eng::GameObject* canvas = eng::find("Canvas_UI"))
                if (auto* tuto = canvas->getComponent<DisplayTutoBox>())
                    tuto->Display("", idTutoCodex, positionTuto, cutsceneTutoCodex, false, false);
            save->UpdateCutScene(cutsceneTutoCodex);
        }
    }
}

// --- the page buttons

Velmor::SubtitleController* ChangePageButton::subtitles() {
    // Looked up among the parents on first use and then cached; an empty result is searched for
    // again on the next call.
    if (!subtitle) subtitle = gameObject()->getComponentInParent<Velmor::SubtitleController>();
    return subtitle.get();
}

void ChangePageButton::start() {
    active = true;
    sprite = gameObject()->getComponent<eng::SpriteRenderer>();
    // Both events are shared by all listeners, so every button hears every press and filters it in
    // its own handler.
    CursorScript::OnObjectPointerDownEvent.add([this](eng::GameObject* go) { onPointerDown(go); }, this);
    InputManager::OnInputEvent.add([this](Key& k) { onKey(k); }, this);
}

void ChangePageButton::onDestroy() {
    // The page and its buttons are destroyed at each closing while the static events live on; a
    // handler left behind would call into a dead button.
    CursorScript::OnObjectPointerDownEvent.removeOwner(this);
    InputManager::OnInputEvent.removeOwner(this);
}

void ChangePageButton::update() {
    if (close) return;
    ActionShowImageComponent* viewer = asic.get();
    if (!viewer) return;
    // With three pages the previous button is inactive at index 0 and the next button at index 2;
    // a single page is both first and last, so neither can be used.
    active = next ? !viewer->IsLastPage() : !viewer->IsFirstPage();
    // Disabling the renderer just hides the button. The object still receives events, and it is
    // the active flag that stops a press.
    if (eng::SpriteRenderer* r = sprite.get()) r->setEnabled(active);
}

// The shared path for the pointer and for the gamepad's ActionRight. A close button ignores
// active, which update does not maintain for it.
void ChangePageButton::press() {
    ActionShowImageComponent* viewer = asic.get();
    if (!viewer) return;
    if (close) {
        viewer->Close();
        if (Velmor::SubtitleController* s = subtitles()) s->DestroySubtitles();
    } else if (active) {
        viewer->ChangePage(next);
        if (Velmor::SubtitleController* s = subtitles()) s->InitSubtitles();
    }
}

void ChangePageButton::onPointerDown(eng::GameObject* go) {
    if (go != gameObject()) return;
    // Gamepad presses are handled in onKey, so pointer events are ignored while that device is in
    // use.
    if (InputManager* im = InputManager::Instance(); im && im->inputDevice() == InputManager::InputDevice::Gamepad)
        return;
    press();
}

void ChangePageButton::onKey(Key& key) {
    if (key.curState != Key::KeyState::Pressed) return;
    InputManager* im = InputManager::Instance();
    if (!im || im->inputDevice() != InputManager::InputDevice::Gamepad) return;
    const std::string& name = gameObject()->name();
    switch (key.keyName) {
        case InputManager::KeyName::ActionRight:
            if (CursorScript* cursor = CursorScript::Instance())
                if (cursor->EmulatePointerPress() == gameObject()) press();
            break;
        case InputManager::KeyName::DPad_Left:
            // The d-pad needs no pointer: the button is picked by its object name, with case, so
            // renaming it in the template breaks the shortcut. The direction comes from the key,
            // not from the button's next flag.
            if (name.find("Left") != std::string::npos) {
                if (close) press();
                else if (active) {
                    if (asic) asic->ChangePage(false);
                    if (Velmor::SubtitleController* s = subtitles()) s->InitSubtitles();
                }
            }
            break;
        case InputManager::KeyName::DPad_Right:
            if (name.find("Right") != std::string::npos) {
                if (close) press();
                else if (active) {
                    if (asic) asic->ChangePage(true);
                    if (Velmor::SubtitleController* s = subtitles()) s->InitSubtitles();
                }
            }
            break;
        default:
            break;
    }
}

// --- the page swap

void ChangeSpriteToDisplayActionComponent::check() {
    // The swap happens once. A second run would store the new pages in previousImages and lose the
    // old ones.
    if (imagesHasChanged || !boxes::isSolved(enigma)) return;
    ActionShowImageComponent* viewer = asic.get();
    if (!viewer) return;
    previousImages = viewer->imgName;
    // A viewer that is already open keeps its current picture, since imgName is read again at the
    // next turn or opening.
    viewer->imgName = imgToChange;
    viewer->dontAddThisToTheCodex = true;
    imagesHasChanged = true;
}

// The check at start covers an enigma already solved by then; update polls for one solved later.
void ChangeSpriteToDisplayActionComponent::start() { check(); }
void ChangeSpriteToDisplayActionComponent::update() { check(); }

void ChangeSpriteToDisplayActionComponent::AddPreviousPageToCodex() {
    if (!boxes::isSolved(enigma)) return;
    // previousImages is filled by check, so this records the old pages once the swap has taken
    // place. It writes to the save directly, so the viewer's dontAddThisToTheCodex does not hold
    // it back.
    if (GameSingleton* gs = GameSingleton::Instance())
        if (GameDataManager* save = gs->GameDataManager()) save->UpdateCodex(previousImages);
}
