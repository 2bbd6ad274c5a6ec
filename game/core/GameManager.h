#pragma once
// The persistent scene and asset loader: every scene after start-up is loaded
// through Load, every asset of a bundle through LoadCustomFile; it also
// preloads the standard bundles and talks to the game service.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/Event.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "game/core/ScriptableContainer.h"

class GameManager : public eng::Component {
public:
    // The instance; made on a new object "GameManager" when there is none.
    static GameManager* Instance();

    // The manifest request of the first scene load (later loads skip it).
    eng::AssetRequestPtr isManifestLoaded;
    // Can be subscribed to; nothing raises it.
    static inline eng::Event<eng::GameObject*> OnPrefabLoaded;

    std::shared_ptr<ScriptableContainer> cursorContainer;
    std::shared_ptr<eng::Sprite> booksEnglish;
    std::shared_ptr<eng::Sprite> booksFrench;
    std::shared_ptr<eng::Sprite> booksOther;
    bool isInitialized = false;
    bool isSceneLoading = false;

    // Starts the preload once per run.
    void Initialize();
    // Starts loading a scene from its bundle. A load asked while another
    // runs is kept and carried out when that one ends; of several, the last
    // asked wins.
    void Load(const std::string& sceneName);
    // The same, for a scene the game must reach by itself (the start-up
    // scenes, the first room of a new game): when it cannot be loaded, the
    // run ends (World::failRun) rather than wait on the current scene.
    void LoadRequired(const std::string& sceneName);
    // Told why a scene could not be loaded.
    using LoadFailed = std::function<void(const std::string& why)>;
    // The same as Load, for a scene the caller can do without: when it
    // cannot be loaded, the current scene goes on and `onFailure` is told why
    // (after the failure is logged), so the caller can lead the player on.
    void Load(const std::string& sceneName, LoadFailed onFailure);

    // The asset stored under `pathWithExt` in `bundle`, or null.
    template <typename T>
    static std::shared_ptr<T> LoadCustomFile(const std::string& bundle, const std::string& pathWithExt) {
        return eng::Assets::instance().load<T>(bundle, pathWithExt);
    }

    static void SignIn();
    static void UnlockAchievement(const std::string& achiv);
    static bool IsLoggedIn();
    static void ShowAchievementsUI();
    static void LogOut();

    // The bundle a scene lives in: "scenes/" + folder + the name in lower case.
    static std::string SceneBundleName(const std::string& sceneName);

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    struct QueuedLoad {
        std::string scene;
        bool required = false;
        LoadFailed onFailure;
    };
    void requestLoad(const std::string& sceneName, bool required, LoadFailed onFailure);
    // Logs a failed load, once per scene and reason in a run: asked again,
    // the same failure says nothing new.
    void reportFailure(const std::string& sceneName, const std::string& why);
    eng::Routine Preload();
    eng::Routine LoadingScene(std::string sceneName);

    std::string loadingScene_;  // the scene being loaded
    bool loadingRequired_ = false;
    LoadFailed loadingFailed_;
    std::optional<QueuedLoad> queued_;  // the load asked during it
    std::set<std::string> reported_;    // failures logged: scene, then reason

    static inline eng::Ref<GameManager> instance;
};
