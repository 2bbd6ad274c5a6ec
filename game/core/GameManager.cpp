/*
 * Carries out scene loads one at a time and preloads the cursor set and the book placeholders. A
 * request either starts the LoadingScene coroutine or, while one runs, waits in a single slot that
 * the coroutine looks at before it ends. isSceneLoading, loadingScene_, loadingRequired_ and
 * loadingFailed_ describe the load in progress: they are set before the coroutine starts,
 * rewritten when it takes up the waiting request and cleared on its way out. The game-service
 * calls stand apart from this and share only the "LoggedIn" preference.
 */
#include "game/core/GameManager.h"

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "engine/platform/GameService.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/Achievement.h"

namespace {

constexpr const char* kManifest = "Android";
constexpr const char* kSourceFolder = "/";

// The scenes that live in the folder "main/".
constexpr std::array<std::string_view, 6> kMainScenes = {"splash", "menu", "SoundDisclaimer", "Credit", "Reload",
                                                         "SceneLoader"};

// Changes the ASCII letters A to Z only, whatever the locale; digits, underscores and the bytes of
// accented letters pass through, so "00_01_Depart" gives "00_01_depart".
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

}  // namespace

VELMOR_COMPONENT(GameManager, "GameManager", "Component") {
    c.method("Initialize", &GameManager::Initialize);
    c.method("Load", static_cast<void (GameManager::*)(const std::string&)>(&GameManager::Load));
}

// Without a current world there is nothing to attach a new manager to, and the answer is null.
GameManager* GameManager::Instance() {
    if (GameManager* gm = instance.get()) return gm;
    eng::World* w = eng::World::current();
    if (!w) return nullptr;
    return w->createObject("GameManager")->addComponent<GameManager>();
}

// The first manager to wake keeps the place; a later one destroys its whole object, not just the
// component.
void GameManager::awake() {
    if (instance && instance.get() != this) {
        eng::destroy(gameObject());
        return;
    }
    instance = this;
}

void GameManager::start() {
    // A duplicate that awake is getting rid of must neither load a scene nor sign in a second
    // time.
    if (instance.get() != this) return;
    eng::dontDestroyOnLoad(gameObject());
    if (eng::World::current()->activeScene().name == "_bundleInitializator") LoadRequired("splash");
    // Signs in by itself only after an earlier sign-in succeeded and was not followed by LogOut,
    // which writes 0.
    if (auto* prefs = eng::Preferences::current(); prefs && prefs->hasKey("LoggedIn") && prefs->getInt("LoggedIn", 0) == 1)
        SignIn();
    Initialize();
}

void GameManager::onDestroy() { eng::logInfo(gameObject()->name()); }

void GameManager::Initialize() {
    if (isInitialized) return;
    // Set before the coroutine starts, so a second call while the preload still waits starts
    // nothing. It is not taken back when the preload fails.
    isInitialized = true;
    startRoutine(Preload(), "Preload");
}

// Gives up at the first asset that cannot be had and leaves the later ones null. If the English
// placeholder fails, for instance, booksOther is filled but booksFrench stays empty.
eng::Routine GameManager::Preload() {
    eng::Assets& assets = eng::Assets::instance();
    assets.setSourceFolder(kSourceFolder);
    if (auto manifest = assets.initializeManifest(kManifest)) co_await *manifest;

    struct Slot {
        const char* bundle;
        const char* path;
        const char* requestError;
        const char* loadError;
    };
    // Cursor set first, then the three book placeholders, in this order.
    if (!cursorContainer) {
        auto r = assets.loadAsync(typeid(ScriptableContainer), "cursors", "Assets/CursorContainer.asset");
        if (!r) {
            eng::logError("Error requesting CursorContainer.asset");
            co_return;
        }
        co_await *r;
        // The cast gives null for a missing asset and for one of another type, so both end as the
        // loading error below.
        cursorContainer = std::dynamic_pointer_cast<ScriptableContainer>(r->asset);
        if (!cursorContainer) {
            eng::logError("Error loading CursorContainer.asset");
            co_return;
        }
    }
    const std::array<std::pair<std::shared_ptr<eng::Sprite>*, Slot>, 3> books = {{
        {&booksOther, {"books/other", "Assets/books/other/01_09_map.png", "Error requesting books dummy", "Error loading books dummy"}},
        {&booksEnglish, {"books/english", "Assets/books/english/05_lettre_01_English.png", "Error requesting books dummy",
                         "Error loading books dummy"}},
        {&booksFrench, {"books/french", "Assets/books/french/02_plaque_French.png", "Error requesting books dummy",
                        "Error loading books dummy"}},
    }};
    // Each slot points at a member of this object, so the result lands there directly; one that is
    // already filled is not loaded again.
    for (auto& [slot, s] : books) {
        if (*slot) continue;
        auto r = assets.loadAsync(typeid(eng::Sprite), s.bundle, s.path);
        if (!r) {
            eng::logError(s.requestError);
            co_return;
        }
        co_await *r;
        *slot = std::dynamic_pointer_cast<eng::Sprite>(r->asset);
        if (!*slot) {
            eng::logError(s.loadError);
            co_return;
        }
    }
}

// "00_01_depart" gives "scenes/00/00_01_depart" and "SoundDisclaimer" gives
// "scenes/main/sounddisclaimer". The list of main scenes is compared with the case as it stands,
// before the name is lowered. The empty answer for a one-character name is what LoadingScene takes
// as a failure.
std::string GameManager::SceneBundleName(const std::string& sceneName) {
    std::string folder;
    if (sceneName.empty() || std::find(kMainScenes.begin(), kMainScenes.end(), sceneName) != kMainScenes.end())
        folder = "main/";
    else if (sceneName.size() >= 2)
        folder = sceneName.substr(0, 2) + "/";
    else
        return {};  // one character: no folder can be made of it
    return "scenes/" + folder + lower(sceneName);
}

void GameManager::Load(const std::string& sceneName) { requestLoad(sceneName, false, {}); }

void GameManager::Load(const std::string& sceneName, LoadFailed onFailure) {
    requestLoad(sceneName, false, std::move(onFailure));
}

void GameManager::LoadRequired(const std::string& sceneName) { requestLoad(sceneName, true, {}); }

// With A loading, asking for B and then C leaves only C waiting; asking for A after that empties
// the slot, because the last wish is already being carried out.
void GameManager::requestLoad(const std::string& sceneName, bool required, LoadFailed onFailure) {
    if (isSceneLoading) {
        // Kept, not dropped: a tap on the splash in its first frames asks for
        // the title while the splash's own load is still finishing, and
        // nothing would ask again.
        if (sceneName == loadingScene_) {
            queued_.reset();
            // A second request can make the running load required but cannot make it optional
            // again.
            loadingRequired_ = loadingRequired_ || required;
            if (onFailure) loadingFailed_ = std::move(onFailure);
        } else {
            // Replaces any earlier waiting request together with its callback, which is then not
            // called.
            queued_ = QueuedLoad{sceneName, required, std::move(onFailure)};
        }
        return;
    }
    // The coroutine reads these fields, so they are in place before it starts.
    isSceneLoading = true;
    loadingScene_ = sceneName;
    loadingRequired_ = required;
    loadingFailed_ = std::move(onFailure);
    startRoutine(LoadingScene(sceneName), "LoadingScene");
}

void GameManager::reportFailure(const std::string& sceneName, const std::string& why) {
    // The line break keeps scene and reason apart in the key; insert answers false for a pair that
    // was logged before.
    if (!reported_.insert(sceneName + '\n' + why).second) return;
    eng::logError("GameManager::LoadingScene: \"", sceneName, "\" failed: ", why);
}

// The name is taken by value because the coroutine outlives the caller's string, and because each
// turn of the loop puts the next scene's name in it.
eng::Routine GameManager::LoadingScene(std::string sceneName) {
    for (;;) {
        std::string failure;
        eng::logInfo("GameManager::LoadingScene:", sceneName);
        const std::string bundle = SceneBundleName(sceneName);
        if (bundle.empty()) {
            // A load must never stay blocked: a name that has no bundle fails here.
            failure = "no bundle for the scene name \"" + sceneName + "\"";
            reportFailure(sceneName, failure);
        } else {
            // "scenes/" is seven characters long, so this logs the folder: "00/" for
            // "scenes/00/00_01_depart".
            if (bundle.rfind("scenes/main/", 0) != 0) eng::logInfo(bundle.substr(7, 3));
            eng::logInfo("GameManager::LoadingScene::Stage 1");
            eng::logInfo("GameManager::LoadingScene::Stage 2");
            eng::logInfo("GameManager::LoadingScene::Stage 3");
            eng::Assets& assets = eng::Assets::instance();
            assets.setSourceFolder(kSourceFolder);
            // The request is kept in the member, so later loads skip the manifest; if none was
            // returned, the next load asks again.
            if (!isManifestLoaded) {
                isManifestLoaded = assets.initializeManifest(kManifest);
                eng::logInfo("GameManager::LoadingScene::Stage 4");
                if (isManifestLoaded) {
                    eng::logInfo("GameManager::LoadingScene::Stage 4.1");
                    co_await *isManifestLoaded;
                }
            }
            eng::logInfo("GameManager::LoadingScene::Stage 5");
            eng::logInfo("GameManager::LoadingScene: bundles ready");
            const float started = eng::Time::realtimeSinceStartup();

            auto request = assets.loadSceneFromBundle(bundle, sceneName);
            eng::logInfo("GameManager::LoadingScene::Stage 6");
            co_await *request;
            if (request->failed()) {
                // The current scene goes on; a later Load can try again.
                failure = request->error;
                reportFailure(sceneName, failure);
            } else {
                eng::logInfo("GameManager::LoadingScene::Stage 7");
                eng::logInfo("GameManager::LoadingScene: loaded in ", eng::Time::realtimeSinceStartup() - started, " s");
                eng::logInfo("SceneCount:", 1);
                eng::logInfo("SceneManager::", eng::World::current()->activeScene().name);
            }
        }
        // Read after the waits above, so a LoadRequired for the same scene made during the load
        // counts here.
        if (!failure.empty() && loadingRequired_) {
            // Waiting on the current scene would leave the player before a
            // screen that never changes.
            if (eng::World* w = eng::World::current())
                w->failRun("the scene \"" + sceneName + "\" cannot be loaded: " + failure);
            queued_.reset();
        } else if (!failure.empty() && loadingFailed_ && !queued_) {
            // Told only when nothing else was asked meanwhile: a newer load
            // has taken the caller's place. What it asks now is queued.
            LoadFailed told = std::move(loadingFailed_);
            loadingFailed_ = {};
            told(failure);
        }
        if (!queued_) break;
        // The waiting request becomes the running one. loadingScene_ has to follow, since
        // requestLoad compares new requests with it, and the slot is emptied only after its parts
        // were moved out.
        sceneName = std::move(queued_->scene);
        loadingRequired_ = queued_->required;
        loadingFailed_ = std::move(queued_->onFailure);
        loadingScene_ = sceneName;
        queued_.reset();
    }
    isSceneLoading = false;
    loadingScene_.clear();
    loadingRequired_ = false;
    loadingFailed_ = {};
}

// Only the callback of a successful sign-in stores the preference. The loop over the achievements
// stands outside that callback and so does not depend on its answer.
void GameManager::SignIn() {
    if (auto* service = eng::GameService::current()) {
        service->signIn([](bool ok) {
            if (ok) {
                if (auto* prefs = eng::Preferences::current()) prefs->setInt("LoggedIn", 1);
            } else {
                eng::logInfo("cannot sing in");
            }
        });
    } else {
        eng::logInfo("cannot sing in");
    }
    // Achievements won while signed out go out again now.
    auto* prefs = eng::Preferences::current();
    if (!prefs) return;
    // The achievement's name is the preference key and the stored text is the id to report; a
    // missing or empty entry is passed over.
    for (std::string_view name : kAchievementNames) {
        std::string id = prefs->getString(name);
        if (prefs->hasKey(name) && !id.empty()) UnlockAchievement(id);
    }
}

void GameManager::UnlockAchievement(const std::string& achiv) {
    if (auto* service = eng::GameService::current()) service->reportProgress(achiv, 100.0, {});
}

bool GameManager::IsLoggedIn() {
    auto* service = eng::GameService::current();
    return service && service->isSignedIn();
}

void GameManager::ShowAchievementsUI() {
    if (auto* service = eng::GameService::current()) service->showAchievementsScreen();
}

// The preference is cleared even where there is no game service, so the next start does not sign
// in by itself.
void GameManager::LogOut() {
    if (auto* service = eng::GameService::current()) service->signOut();
    if (auto* prefs = eng::Preferences::current()) prefs->setInt("LoggedIn", 0);
}
