/*
 * Carries the player through the scenes around the game proper: the data file check, the logos,
 * the sound disclaimer and the return to the menu. Each component belongs to one such scene, waits
 * or animates by update or by a routine, and ends by requesting the next scene. The two data file
 * components load through loadBuiltInOrFail, which ends the run on failure, while the others go
 * through GameManager. Components that listen to input register themselves as owner and must
 * unregister in onDestroy, since their handlers capture this.
 */
#include "game/core/StartupScenes.h"

#include <array>
#include <stdexcept>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/platform/ExpansionFiles.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/GameSingleton.h"
#include "game/interface/LoadingDataPopup.h"
#include "game/player/CursorScript.h"
#include "game/effects/ParticleSplashController.h"
#include "game/player/InputManager.h"

VELMOR_COMPONENT(AndroidSplitLoadFirstScene, "AndroidSplitLoadFirstScene", "Component") {
    c.field("nextScene", &AndroidSplitLoadFirstScene::nextScene);
    c.method("StartApp", &AndroidSplitLoadFirstScene::StartApp);
}
VELMOR_COMPONENT(DownloadObbExample, "DownloadObbExample", "Component") {}
VELMOR_COMPONENT(ReloadGame, "ReloadGame", "Component") {}
VELMOR_COMPONENT(Velmor::DisclaimerFade, "DisclaimerFade", "Component") {}
VELMOR_COMPONENT(SplashScreenController, "SplashScreenController", "Component") {
    c.field("logos", &SplashScreenController::logos)
        .field("nextScene", &SplashScreenController::nextScene)
        .field("time", &SplashScreenController::time)
        .field("particleLeft", &SplashScreenController::particleLeft)
        .field("particleRight", &SplashScreenController::particleRight)
        .field("timerStart", &SplashScreenController::timerStart)
        .field("index", &SplashScreenController::index)
        .field("showLogo", &SplashScreenController::showLogo)
        .field("ttc", &SplashScreenController::ttc);
}

// --- first scene

void AndroidSplitLoadFirstScene::update() {
    // Polled each frame: the start goes ahead as soon as the data path contains the main expansion
    // file's name, and until then only the log line repeats.
    if (eng::ExpansionFiles::dataPath().find(eng::ExpansionFiles::kMainFileName) != std::string::npos) {
        eng::logInfo("dobrze");
        StartApp();
    } else {
        eng::logInfo("trza instalowac");
    }
}

namespace {
// The start-up walk has no one to wait for: a scene of it that cannot be
// loaded ends the run.
void loadBuiltInOrFail(const std::string& scene) {
    auto request = eng::Assets::instance().loadScene(scene);
    if (request->failed())
        if (eng::World* w = eng::World::current())
            w->failRun("the scene \"" + scene + "\" cannot be loaded: " + request->error);
}
}  // namespace

void AndroidSplitLoadFirstScene::StartApp() {
    // Once requested, the scene change is under way; asking again each frame
    // would only repeat the log.
    if (eng::World::current()->sceneChangePending()) return;
    loadBuiltInOrFail(nextScene);
}

void DownloadObbExample::start() {
    // The store's game service is our local one: the app made it active
    // already, so there is nothing to configure here.
    eng::logInfo(std::string(74, 'A'));
    startRoutine(CheckAndGo(), "CheckAndGo");
}

void DownloadObbExample::CheckObb() {
    // Makes a repeated call harmless after a completed check. The flag is set at the very end, so
    // the exception for a missing folder leaves it false and the next attempt starts from the top.
    if (obbChecked) return;
    std::optional<std::string> folder = eng::ExpansionFiles::folder();
    eng::logError("Expansion path is ", folder.value_or(""));
    if (!folder) throw std::runtime_error("External storage is not available!");
    std::optional<std::string> main = eng::ExpansionFiles::mainFile();
    if (main) {
        // Shortens the logged path when it begins with the folder: with "/obb/game" and
        // "/obb/game/main.obb" it shows "/main.obb". Calling rfind with position 0 tests the
        // beginning only. A path elsewhere is shown whole.
        std::string shown = main->rfind(*folder, 0) == 0 ? main->substr(folder->size()) : *main;
        eng::logInfo("Main = ...", shown);
    } else {
        eng::logInfo("Main = ... NOT AVAILABLE");
        eng::ExpansionFiles::requestDownload();
    }
    obbChecked = true;
}

eng::Routine DownloadObbExample::CheckAndGo() {
    eng::logInfo("OBB check");
    for (;;) {
        // The message is carried out of the handler because a coroutine can't co_await inside a
        // catch block. An empty text means that the check went through.
        std::string error;
        try {
            CheckObb();
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (error.empty()) break;
        eng::logWarning(error);
        // Tries again every 3 seconds without limit, so storage that becomes available later is
        // still picked up.
        co_await eng::wait(3.0f);
        eng::logWarning("Restarting download request");
    }
    co_await eng::wait(0.5f);
    // The time scale is global and outlives the scene, so it is put back to normal speed before
    // the next one loads.
    eng::Time::setTimeScale(1);
    loadBuiltInOrFail("_bundleInitializator");
}

// --- splash

void SplashScreenController::start() {
    ttl = time;
    openParticles();
    InputManager::Instance();
    InputManager::OnInputEvent.add([this](Key& k) { OnInput(k); }, this);
    GameManager::Instance()->Initialize();
}

void SplashScreenController::onDestroy() { InputManager::OnInputEvent.removeOwner(this); }

void SplashScreenController::OnInput(Key& key) {
    // Reacts to the release, not the press, and leaves the splash at once whatever logo is
    // showing.
    if (key.keyName == InputManager::KeyName::ActionRight && key.curState == Key::KeyState::Released) GoToNextScene();
}

void SplashScreenController::GoToNextScene() {
    // Both the key and update can ask for the next scene, and update may ask on several frames
    // while the load is under way. Only the first request counts.
    if (goingToNextScene) return;
    goingToNextScene = true;
    GameManager::Instance()->LoadRequired(nextScene);
}

void SplashScreenController::openParticles() {
    if (auto* p = particleLeft.get()) p->openParticle();
    if (auto* p = particleRight.get()) p->openParticle();
}

void SplashScreenController::closeParticles() {
    if (auto* p = particleLeft.get()) p->closeParticle();
    if (auto* p = particleRight.get()) p->closeParticle();
}

// A missing logo or renderer reads as fully transparent, and setAlpha ignores it in the same way.
float SplashScreenController::alphaOf(eng::GameObject* logo) {
    auto* r = logo ? logo->getComponent<eng::SpriteRenderer>() : nullptr;
    return r ? r->color.a : 0.0f;
}

void SplashScreenController::setAlpha(eng::GameObject* logo, float a) {
    if (auto* r = logo ? logo->getComponent<eng::SpriteRenderer>() : nullptr) r->color.a = a;
}

// Takes one step of a sequence per frame. After the initial delay of timerStart seconds, each logo
// fades in at 1 alpha per second, holds for time seconds and fades out over ttc seconds. After the
// last one the background goes to black. The order of the branches matters: the delay holds back
// everything else, and showLogo separates the fade in from the hold.
void SplashScreenController::update() {
    const float dt = eng::Time::deltaTime();
    const int count = int(logos.size());
    if (t < timerStart) {
        t += dt;
    } else if (fadeToBlack) {
        eng::Camera* cam = eng::Camera::main();
        if (!cam) {
            // Nothing to fade: go on rather than wait forever.
            GoToNextScene();
            return;
        }
        eng::Color& bg = cam->backgroundColor;
        bg.r -= 0.5f * dt;
        bg.g -= 0.5f * dt;
        bg.b -= 0.5f * dt;
        // Red alone decides the end, as the three channels fall at the same 0.5 per second. A red
        // of 0.4 takes 0.8 s, even if green or blue is still above 0 then.
        if (bg.r <= 0) GoToNextScene();
    } else if (index < count && showLogo) {
        eng::GameObject* logo = logos[size_t(index)].get();
        float a = std::min(1.0f, alphaOf(logo) + dt);
        setAlpha(logo, a);
        if (a >= 1 || !logo) {
            // Starts the hold from its full length, since the previous logo left ttl below zero.
            ttl = time;
            showLogo = false;
        }
    } else if (index < count) {
        ttl -= dt;
        // The countdown runs on below zero, and FadeOutStep uses that negative part as the time
        // spent fading.
        if (ttl < 0) FadeOutStep();
    }
}

void SplashScreenController::FadeOutStep() {
    // Runs on every frame of the fade out, so closeParticle has to bear repeated calls.
    closeParticles();
    eng::GameObject* logo = logos[size_t(index)].get();
    if (!logo) return;
    // Here ttl is negative. With ttc = 2, a ttl of -0.5 gives alpha 0.75, and -2 gives 0, which
    // ends this logo.
    float a = (ttc + ttl) / ttc;
    if (a > 0) {
        setAlpha(logo, a);
        return;
    }
    ++index;
    if (index < int(logos.size())) {
        // The pointer still means the logo that just finished, although index has moved on. Its
        // last drawn alpha was a little above 0, so it is cleared before the next one appears.
        setAlpha(logo, 0);
        showLogo = true;
        openParticles();
    } else {
        fadeToBlack = true;
    }
}

// --- sound disclaimer

namespace Velmor {

void DisclaimerFade::start() {
    skip = false;
    text = gameObject()->getComponent<eng::Text>();
    startRoutine(Fade(), "Fade");
    CursorScript::OnPointerDownEvent.add([this] { skip = true; }, this);
    InputManager::OnInputEvent.add(
        [this](Key& k) {
            if (k.keyName == InputManager::KeyName::ActionBottom || k.keyName == InputManager::KeyName::ActionRight)
                skip = true;
        },
        this);
}

void DisclaimerFade::onDestroy() {
    CursorScript::OnPointerDownEvent.removeOwner(this);
    InputManager::OnInputEvent.removeOwner(this);
}

// Fades in for 1 s, holds for up to 8 s and fades out for 1 s. The skip flag is read only by the
// hold, so both fades run in full. A press during the fade in is remembered and drops the hold
// altogether.
eng::Routine DisclaimerFade::Fade() {
    const eng::Color clear{1, 1, 1, 0}, white{1, 1, 1, 1};
    // Looks the text up on each call, because it may be gone after any of the waits.
    auto setColor = [this](eng::Color c) {
        if (eng::Text* t = text.get()) t->setColor(c);
    };
    for (float t = 0; t <= 1.0f; t += eng::Time::deltaTime()) {
        setColor(eng::Color::lerp(clear, white, t));
        co_await eng::nextFrame();
    }
    for (float t = 0; !skip && t <= 8.0f; t += eng::Time::deltaTime()) co_await eng::nextFrame();
    for (float t = 0; t <= 1.0f; t += eng::Time::deltaTime()) {
        setColor(eng::Color::lerp(white, clear, t));
        co_await eng::nextFrame();
    }
    startRoutine(LoadLevel(), "LoadLevel");
}

eng::Routine DisclaimerFade::LoadLevel() {
    if (LoadingDataPopup* popup = LoadingDataPopup::Instance()) popup->ShowLoadingLevelText("Loading...", "Chargement...");
    // Leaves the loading text on screen for a moment before the load is requested.
    co_await eng::wait(0.7f);
    // The level name is handed over before the load request, so it is in place when the new scene
    // starts.
    if (GameSingleton* game = GameSingleton::Instance()) game->setNextLevelName("00_01_depart");
    GameManager::Instance()->LoadRequired("00_01_depart");
}

}  // namespace Velmor

// --- reload

bool ReloadGame::isSpared(const std::string& name) {
    // Names must match whole and in case. The array's size has to equal the number of names: a
    // larger size would add empty entries, which match an object without a name.
    static const std::array<std::string_view, 12> spared = {
        "reload",     "Main Camera",     "_Localization",     "SteamManager", "SteamController", "_SaveDataHandler",
        "loadingDataCanvas", "loadingText", "_GameManager", "GameManager",  "InputManager",    "SwitchControllerManager"};
    for (auto s : spared)
        if (name == s) return true;
    return false;
}

void ReloadGame::start() {
    // Fog effects of the rooms are kept across loads by their own scripts;
    // none may follow the player back to the title menu.
    for (eng::GameObject* root : eng::World::current()->rootObjects()) {
        if (root == gameObject() || isSpared(root->name())) continue;
        // Finds "fog" anywhere in the name, but in lower case only. Only root objects are looked
        // at, and their children go with them.
        if (root->name().find("fog") != std::string::npos) eng::destroy(root);
    }
    if (LoadingDataPopup* popup = LoadingDataPopup::Instance()) popup->ShowLoadingLevelText("Loading...", "Chargement...");
    startRoutine(LoadMenu(), "LoadMenu");
}

eng::Routine ReloadGame::LoadMenu() {
    eng::logInfo("RELOAD::LOADING MENU_STAGE1");
    // Gives the loading text a second on screen before the menu is requested.
    co_await eng::wait(1.0f);
    eng::logInfo("RELOAD::LOADING MENU_STAGE2");
    GameManager::Instance()->LoadRequired("menu");
}

void ReloadGame::onDestroy() { eng::logInfo(gameObject()->name()); }
