/*
 * Plays the outro video and leads back to the menu, and counts key releases for the hidden way in.
 * StartCredits clears the scene, subscribes to input and starts the player; update then watches
 * the playing time and the keys. The natural end goes through ReturnAfter and a skip through
 * StopVideo or OnInput, and these paths meet in ReturnToMenu. Clearing video is what stops update
 * from doing any further work.
 */
#include "game/interface/CreditController.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/VideoPlayer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Image.h"
#include "game/core/GameManager.h"
#include "game/core/GameSingleton.h"
#include "game/player/CursorScript.h"
#include "game/player/GhostieComponent.h"
#include "game/player/InputManager.h"

VELMOR_COMPONENT(CreditController, "CreditController", "Component") {
    c.field("RenderTextureTarget", &CreditController::RenderTextureTarget);
    c.field("blackFade", &CreditController::blackFade);
    c.method("StopVideo", &CreditController::StopVideo);
    // FadeOut is a coroutine, so the registered name is bound to the wrapper that starts it as a
    // routine.
    c.method("FadeOut", &CreditController::startFadeOut);
    c.method("OnMovieEvent", &CreditController::OnMovieEvent);
}
VELMOR_COMPONENT(TestCredits, "TestCredits", "Component") {}
VELMOR_COMPONENT(DrawController, "DrawController", "Component") {
    c.field("creditController", &DrawController::creditController);
    c.method("drawEnding", &DrawController::drawEnding);
    c.method("wetEnding", &DrawController::wetEnding);
}

namespace {
// The persistent music player's object. The credits reach it by name through
// its registered methods, so they need nothing of it when there is none.
constexpr const char* kMusicObject = "SoundManager";
}  // namespace

// --- the credits

void CreditController::ReturnToMenu() {
    // The level name is set before the load, so it is already in place when "Reload" begins.
    if (GameSingleton* game = GameSingleton::Instance()) game->setNextLevelName("menu");
    GameManager::Instance()->Load("Reload");
}

void CreditController::start() { startRoutine(StartCredits(), "Start"); }

eng::Routine CreditController::StartCredits() {
    if (eng::GameObject* music = eng::find(kMusicObject))
        music->sendMessage("playMusic", eng::Value(std::string(kMusic)), false);

    eng::World* world = gameObject()->world();
    if (auto* ghost = world->findObjectOfType<GhostieComponent>()) eng::destroy(ghost);
    if (eng::GameObject* player = eng::findWithTag("Player")) eng::destroy(player);

    InputManager::OnInputEvent.add([this](Key& k) { OnInput(k); }, this);
    if (CursorScript* cursor = CursorScript::Instance()) cursor->SetCursorActive(false);

    // kMovieName begins with a slash, so the two strings join without a separator.
    MoviePath = eng::streamingAssetsPath() + kMovieName;
    eng::GameObject* surface = RenderTextureTarget ? RenderTextureTarget->gameObject() : nullptr;
    // Without a target or a player, video stays null: the error is logged and update returns at
    // once, while OnInput can still lead back.
    video = surface ? surface->getComponent<eng::VideoPlayer>() : nullptr;
    eng::logInfo(MoviePath);
    if (eng::VideoPlayer* v = video.get()) {
        v->url = MoviePath;
        v->play();
    } else {
        eng::logError("CreditController: no video player on the object of RenderTextureTarget");
    }
    co_await eng::endOfFrame();
}

void CreditController::update() {
    eng::VideoPlayer* v = video.get();
    if (!v) return;
    // A frame rate of 0 means nothing could be read: a video with no frames.
    videoTime = v->frameRate() > 0 ? double(v->frameCount()) / double(v->frameRate()) : 0.0;
    eng::logDebug("Credits video: time ", v->time(), ", frame rate ", v->frameRate(), ", frames ", v->frameCount(),
                  ", length ", videoTime);

    // Counted before the key test below, so the update that lifts the block, the 51st, can already
    // accept a key.
    if (canBlock) {
        blockTimer += 1;
        if (blockTimer > kBlockFrames) canBlock = false;
    }
    // The end is near: the way back starts once, however many frames follow.
    if (!endReturnStarted_ && v->time() >= videoTime - 1 && v->time() > 2) {
        endReturnStarted_ = true;
        startRoutine(ReturnAfter(kEndDelay), "ReturnAfter");
    }
    if (eng::Input::anyKey() && !canBlock) StopVideo();
}

eng::Routine CreditController::ReturnAfter(float seconds) {
    co_await eng::wait(seconds);
    ReturnToMenu();
}

void CreditController::StopVideo() {
    eng::VideoPlayer* v = video.get();
    if (!v) return;
    // A video that already ended, or never could play, still lets the
    // player leave: else, once the key handler was spent, a short or
    // unreadable video would keep them in the credits for good.
    if (v->isPlaying()) v->stop();
    // Cleared before leaving, so a second call finds no player and does not load the scene again.
    video = nullptr;
    eng::logInfo("Stopping the video");
    ReturnToMenu();
}

void CreditController::OnInput(Key& key) {
    // Events during the block are dropped before transitToMenu is set, so they do not use up the
    // handler.
    if (transitToMenu || canBlock) return;
    transitToMenu = true;
    if (key.curState == Key::KeyState::Pressed &&
        (key.keyName == InputManager::KeyName::ActionBottom || key.keyName == InputManager::KeyName::Menu))
        ReturnToMenu();
}

eng::Routine CreditController::FadeOut() {
    eng::Image* cover = blackFade.get();
    if (!cover) co_return;
    // The cover is looked up again after every wait, since it may be destroyed meanwhile. From
    // full opacity, steps of 0.02 take about 45 rounds to reach 0.1, a little under a second;
    // disabling the image then removes the faint rest.
    while (blackFade && blackFade->color().a > 0.1f) {
        eng::Color c = blackFade->color();
        c.a -= 0.02f;
        blackFade->setColor(c);
        eng::logDebug("Something");
        co_await eng::wait(0.02f);
    }
    if (eng::Image* c = blackFade.get()) c->setEnabled(false);
}

void CreditController::onDestroy() { InputManager::OnInputEvent.removeOwner(this); }

// --- the hidden shortcut

void TestCredits::start() { InputManager::OnInputEvent.add([this](Key& k) { OnInput(k); }, this); }

void TestCredits::onDestroy() { InputManager::OnInputEvent.removeOwner(this); }

// Releases are counted rather than presses, so holding the key counts once. The sixth release
// brings testCounter above 5 and loads the credits.
void TestCredits::OnInput(Key& key) {
    if (key.keyName != InputManager::KeyName::Menu || key.curState != Key::KeyState::Released) return;
    testCounter += 1;
    canDropTest = true;
    if (testCounter > 5) GameManager::Instance()->Load("Credit");
}

void TestCredits::update() {
    if (!canDropTest) return;
    testDropCounter += 1;
    // The window runs from the first release and later ones do not extend it; the 71st update
    // clears the whole series.
    if (testDropCounter > 70) {
        testDropCounter = 0;
        testCounter = 0;
        canDropTest = false;
        return;
    }
    // The counter is a float, so the cast makes the label read ":3" instead of a string of
    // decimals.
    eng::Gui::label({20, 20, 200, 50}, ":" + std::to_string(int(testCounter)));
}
