#pragma once
// The World owns every GameObject and runs the frame:
//   1. input (modules' beginFrame hooks);
//   2. fixed steps as many as the elapsed time asks: fixedUpdate callbacks,
//      fixed-step routines, then modules' fixedStep (physics steps and raises
//      contacts);
//   3. pending starts, update callbacks, routines, lateUpdate callbacks;
//   4. modules' animate (animators and skeletons);
//   5. modules' render;
//   6. end of frame: end-of-frame routines, deferred destroys, then a
//      requested scene change.
// One world is current at a time; the game's static lookups go through it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"

namespace eng {

void setSceneRecursive(Transform* t, int scene);

struct SceneInfo {
    int handle = 0;     // 0: no scene
    std::string name;   // as the game names it ("splash", "01_06_hall")
    std::string bundle; // bundle it came from (empty for built-in scenes)
    // The file its objects were built from, as content faults name it
    // ("scenes/01/01_01_hall:01_01_hall"); empty until a scene file is built.
    std::string file;
    bool valid() const { return handle != 0; }
};

// Engine modules plug into the frame through this interface.
class WorldSystem {
public:
    // A system that goes away before its world leaves the frame first.
    virtual ~WorldSystem();
    virtual void beginFrame() {}
    virtual void fixedStep(float /*dt*/) {}
    virtual void animate(float /*dt*/) {}
    virtual void render() {}
    virtual void endFrame() {}
    // An object is about to be freed (after its onDestroy callbacks).
    virtual void objectDestroyed(GameObject*) {}
};

// Builds the objects of a scene into the world (see SceneLoader.h).
using SceneBuilder = std::function<bool(World&, const SceneInfo&)>;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* current();
    Clock& clock() { return Time::clock(); }

    // --- objects
    // A new active object in the current scene (or under `parent`).
    GameObject* createObject(std::string name, Transform* parent = nullptr);
    // The same, built without callbacks until finishBuild (used by loaders).
    GameObject* createObjectForBuild(std::string name, Transform* parent = nullptr);
    // Runs creation and enable callbacks of a tree built with createObjectForBuild.
    void finishBuild(GameObject* root);

    // Deferred to the end of the frame (or to the first frame end `delay`
    // scaled seconds from now). Destroying an object destroys its children.
    void destroy(GameObject* obj, float delay = 0);
    void destroy(Component* c, float delay = 0);
    // Keeps the root object of `obj` across scene loads.
    void dontDestroyOnLoad(GameObject* obj);

    // --- lookups
    GameObject* find(std::string_view nameOrPath) const;  // active objects only
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
    bool anyWithTag(std::string_view tag) const { return findWithTag(tag) != nullptr; }
    template <typename T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_)
            if (c && !c->destroyed_ && (includeInactive || c->gameObject()->activeInHierarchy()))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (c && !c->destroyed_ && (includeInactive || c->gameObject()->activeInHierarchy()))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    std::vector<Component*> findObjectsOfType(std::string_view className, bool includeInactive = false) const;
    // Root objects of the current scene (and of the persistent scene), in order.
    std::vector<GameObject*> rootObjects(bool includePersistent = true) const;
    size_t objectCount() const { return objects_.size(); }

    // --- frame
    // Runs one frame of `dt` unscaled seconds.
    void frame(float dt);
    bool headless() const { return headless_; }
    void setHeadless(bool h) { headless_ = h; }
    // Render is skipped when false (headless runs without screenshots).
    bool renderEnabled() const { return renderEnabled_; }
    void setRenderEnabled(bool r) { renderEnabled_ = r; }

    void addSystem(WorldSystem* s) { systems_.push_back(s); }
    void removeSystem(WorldSystem* s) { std::erase(systems_, s); }

    // --- scenes
    const SceneInfo& activeScene() const { return activeScene_; }
    // Set by the scene loader once it builds a file into the current scene.
    void setActiveSceneFile(std::string file) { activeScene_.file = std::move(file); }
    // Replaces the current scene at the end of this frame: its objects are
    // destroyed (persistent ones stay), `builder` builds the new ones, then
    // activeSceneChanged and sceneLoaded are raised before the new objects start.
    void requestSceneChange(SceneInfo next, SceneBuilder builder);
    bool sceneChangePending() const { return bool(pendingBuilder_); }
    int newSceneHandle() { return ++sceneCounter_; }
    Event<const SceneInfo&> sceneLoaded;
    Event<const SceneInfo&, const SceneInfo&> activeSceneChanged;

    // --- application
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Ends the run because the game cannot go on by itself (a scene it must
    // reach cannot be loaded): the reason is logged once, the first reason
    // is kept, and the run quits at the end of the frame. The app tells the
    // player and exits with an error.
    void failRun(const std::string& reason);
    const std::string& runFailure() const { return runFailure_; }
    // Calls onApplicationQuit on every component (once).
    void applicationQuit();
    // Destroys every object now, persistent ones included, with their
    // disable and destroy callbacks. An owner calls it while the systems the
    // components talk to still exist; the destructor does it otherwise.
    void destroyAllObjects();

    RoutineScheduler& routines() { return routines_; }

    // Layer names (0..31) that content sets; "Default" is 0.
    int layerFromName(std::string_view name) const;
    std::string_view layerName(int layer) const;
    void setLayerName(int layer, std::string name);

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    void registerComponent(Component* c);
    void runAwakeAndEnable(GameObject* obj);
    void enableComponent(Component* c);
    void disableComponent(Component* c);
    void onActiveChanged(GameObject* obj);
    void runStarts();
    void destroyNow(GameObject* obj);
    void destroyComponentNow(Component* c);
    void processDestroys();
    void freeDestroyed();
    void applySceneChange();
    void runFixedSteps();

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // creation order; nulls compacted at frame end
    std::vector<Component*> updateList_, fixedList_, lateList_;
    std::vector<Component*> startQueue_;
    struct PendingDestroy {
        ObjectId target;
        bool isComponent;
        double at;
    };
    std::vector<PendingDestroy> pendingDestroys_;
    std::vector<GameObject*> doomedObjects_;
    bool componentsDirty_ = false;

    RoutineScheduler routines_;
    std::vector<WorldSystem*> systems_;

    SceneInfo activeScene_;
    SceneInfo pendingScene_;
    SceneBuilder pendingBuilder_;
    int sceneCounter_ = 0;
    double fixedAccumulator_ = 0;
    bool headless_ = true;
    bool renderEnabled_ = false;
    bool quitRequested_ = false;
    bool quitRaised_ = false;
    std::string runFailure_;
    std::string layerNames_[32];
};

// The game's static lookups, on the current world.
GameObject* find(std::string_view nameOrPath);
GameObject* findWithTag(std::string_view tag);
void destroy(GameObject* obj, float delay = 0);
void destroy(Component* c, float delay = 0);
void dontDestroyOnLoad(GameObject* obj);

}  // namespace eng
