#include "game/core/StartupScenes.h"

#include <array>
#include <stdexcept>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/platform/ExpansionFiles.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/GameManager.h"

VELMOR_COMPONENT(AndroidSplitLoadFirstScene, "AndroidSplitLoadFirstScene", "Component") {
    c.field("nextScene", &AndroidSplitLoadFirstScene::nextScene);
    c.method("StartApp", &AndroidSplitLoadFirstScene::StartApp);
}
VELMOR_COMPONENT(DownloadObbExample, "DownloadObbExample", "Component") {}
VELMOR_COMPONENT(ReloadGame, "ReloadGame", "Component") {}

// --- first scene

void AndroidSplitLoadFirstScene::update() {
    if (eng::ExpansionFiles::dataPath().find(eng::ExpansionFiles::kMainFileName) != std::string::npos) {
        eng::logInfo("dobrze");
        StartApp();
    } else {
        eng::logInfo("trza instalowac");
    }
}

void AndroidSplitLoadFirstScene::StartApp() {
    // Once requested, the scene change is under way; asking again each frame
    // would only repeat the log.
    if (eng::World::current()->sceneChangePending()) return;
    eng::Assets::instance().loadScene(nextScene);
}

void DownloadObbExample::start() {
    // The store's game service is our local one: the app made it active
    // already, so there is nothing to configure here.
    eng::logInfo(std::string(74, 'A'));
    startRoutine(CheckAndGo(), "CheckAndGo");
}

void DownloadObbExample::CheckObb() {
    if (obbChecked) return;
    std::optional<std::string> folder = eng::ExpansionFiles::folder();
    eng::logError("Expansion path is ", folder.value_or(""));
    if (!folder) throw std::runtime_error("External storage is not available!");
    std::optional<std::string> main = eng::ExpansionFiles::mainFile();
    if (main) {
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
        std::string error;
        try {
            CheckObb();
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (error.empty()) break;
        eng::logWarning(error);
        co_await eng::wait(3.0f);
        eng::logWarning("Restarting download request");
    }
    co_await eng::wait(0.5f);
    eng::Time::setTimeScale(1);
    eng::Assets::instance().loadScene("_bundleInitializator");
}

// --- reload

bool ReloadGame::isSpared(const std::string& name) {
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
        if (root->name().find("fog") != std::string::npos) eng::destroy(root);
    }
    startRoutine(LoadMenu(), "LoadMenu");
}

eng::Routine ReloadGame::LoadMenu() {
    eng::logInfo("RELOAD::LOADING MENU_STAGE1");
    co_await eng::wait(1.0f);
    eng::logInfo("RELOAD::LOADING MENU_STAGE2");
    GameManager::Instance()->Load("menu");
}

void ReloadGame::onDestroy() { eng::logInfo(gameObject()->name()); }
