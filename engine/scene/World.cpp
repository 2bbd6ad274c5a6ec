/*
 * Owns the objects and drives their life cycle, frame by frame. Creation links an object into the
 * tree and finishBuild runs its awake and enable callbacks; start waits in a queue until the next
 * runStarts. Destruction has two stages: callbacks run and flags are set first, then freeDestroyed
 * takes the pointers out of the shared lists and releases the memory. frame() fixes the order of
 * all this, and leaves destruction and scene changes to its end, when the update passes are over.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"

namespace eng {

namespace {
World* g_world = nullptr;
}

World* World::current() { return g_world; }

WorldSystem::~WorldSystem() {
    if (g_world) g_world->removeSystem(this);
}

World::World() {
    g_world = this;
    // One world runs at a time; a new one starts its clock from zero.
    Time::clock() = Clock{};
    RoutineScheduler::setCurrent(&routines_);
    layerNames_[0] = "Default";
    layerNames_[1] = "TransparentFX";
    layerNames_[2] = "Ignore Raycast";
    layerNames_[4] = "Water";
    layerNames_[5] = "UI";
    activeScene_ = {newSceneHandle(), "", ""};
}

World::~World() {
    // Runs while g_world may still point here, so destroy callbacks can use the static lookups.
    destroyAllObjects();
    if (g_world == this) g_world = nullptr;
    if (RoutineScheduler::current() == &routines_) RoutineScheduler::setCurrent(nullptr);
}

// --- objects

GameObject* World::createObjectForBuild(std::string name, Transform* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(this, std::move(name)));
    GameObject* raw = obj.get();
    raw->building_ = true;
    raw->scene_ = activeScene_.handle;
    objects_.push_back(std::move(obj));
    // Links both sides directly rather than through setParent: the fresh local pose is kept as it
    // is, and no activation callbacks run while the object is being built.
    if (parent) {
        raw->transform_->parent_ = parent;
        parent->children_.push_back(raw->transform_.get());
        ++parent->hierarchyVersion_;
        raw->scene_ = parent->gameObject()->scene_;
        raw->activeInHierarchy_ = raw->activeSelf_ && parent->gameObject()->activeInHierarchy_;
    }
    return raw;
}

GameObject* World::createObject(std::string name, Transform* parent) {
    GameObject* obj = createObjectForBuild(std::move(name), parent);
    obj->building_ = false;
    return obj;
}

void World::finishBuild(GameObject* root) {
    // Clear the building flags first (and settle active flags), then run the
    // creation callbacks object by object, component by component.
    std::vector<GameObject*> order;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->building_ = false;
        Transform* p = o->transform_->parent_;
        o->activeInHierarchy_ = o->activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
        order.push_back(o);
        auto& kids = o->transform_->children_;
        // Children are pushed in reverse so that they pop in sibling order: a root with A (holding
        // A1) and B gives root, A, A1, B. Parents come before their children, which the active
        // flag computed above relies on.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back((*it)->gameObject());
    }
    // The flags are tested again here because an awake earlier in the order may have deactivated
    // or destroyed a later object. Objects skipped as inactive get their awake from
    // onActiveChanged once they become active.
    for (GameObject* o : order)
        if (o->activeInHierarchy_ && !o->destroying_) runAwakeAndEnable(o);
}

void World::registerComponent(Component* c) {
    // Every component enters all three update lists at first; frame() later drops it from those
    // whose flag is cleared.
    components_.push_back(c);
    updateList_.push_back(c);
    fixedList_.push_back(c);
    lateList_.push_back(c);
}

void World::runAwakeAndEnable(GameObject* obj) {
    // Indexing with a fresh size each round lets awake add components to this object, which are
    // then handled in the same loop.
    for (size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (c->destroyed_) continue;
        if (!c->awoken_) {
            // Set before the call, so that a nested activation from inside awake does not run it
            // twice.
            c->awoken_ = true;
            c->awake();
        }
        if (!obj->activeInHierarchy_) return;  // awake deactivated its object
        if (c->enabled_ && !c->destroyed_) enableComponent(c);
    }
}

void World::enableComponent(Component* c) {
    if (c->callbacksEnabled_) return;
    c->callbacksEnabled_ = true;
    c->onEnable();
    c->engineEnabled();
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        startQueue_.push_back(c);
    }
}

void World::disableComponent(Component* c) {
    if (!c->callbacksEnabled_) return;
    c->callbacksEnabled_ = false;
    c->onDisable();
    c->engineDisabled();
}

void World::onActiveChanged(GameObject* obj) {
    // Called for each object whose activeInHierarchy flipped (children are
    // visited by the caller after this).
    if (obj->activeInHierarchy_) {
        runAwakeAndEnable(obj);
    } else {
        for (size_t i = 0; i < obj->components_.size(); ++i) disableComponent(obj->components_[i].get());
    }
}

void World::destroy(GameObject* obj, float delay) {
    if (!obj) return;
    if (delay <= 0) obj->destroying_ = true;
    // Keeps the id rather than the pointer, since the object may be gone when the time comes. At
    // time 10 a delay of 2 is due at 12; a negative delay counts as 0.
    pendingDestroys_.push_back({obj->id(), false, clock().time + std::max(0.0f, delay)});
}

void World::destroy(Component* c, float delay) {
    if (!c) return;
    if (dynamic_cast<Transform*>(c)) {
        logError("Destroying the Transform of \"", c->gameObject()->path(), "\" is not allowed; destroy the object");
        return;
    }
    pendingDestroys_.push_back({c->id(), true, clock().time + std::max(0.0f, delay)});
}

void World::dontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    Transform* root = obj->transform()->root();
    if (root != obj->transform()) logWarning("DontDestroyOnLoad only works for root objects; keeping the root of \"", obj->path(), "\"");
    // Handle 0 marks objects that outlive scene changes. The whole tree from the root is marked,
    // because applySceneChange picks what to destroy by root.
    setSceneRecursive(root, 0);
}

void World::destroyNow(GameObject* obj) {
    // Duplicate requests for one object, or one for a child already taken down with its parent,
    // end at this flag; the memory is still there until freeDestroyed.
    if (obj->destroyedNow_) return;
    obj->destroyedNow_ = true;
    obj->destroying_ = true;
    // Disable callbacks over the whole tree first, then destroy callbacks.
    if (obj->activeInHierarchy_) {
        for (size_t i = 0; i < obj->components_.size(); ++i) disableComponent(obj->components_[i].get());
    }
    for (size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (c->destroyed_) continue;
        c->destroyed_ = true;
        if (c->awoken_) c->onDestroy();
        routines_.stopAll(c);
    }
    // Works on a copy, as destroy callbacks may add or move children while the loop runs.
    std::vector<Transform*> kids = obj->transform_->children_;
    for (Transform* ch : kids) destroyNow(ch->gameObject());
    doomedObjects_.push_back(obj);
    componentsDirty_ = true;
}

void World::destroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    GameObject* obj = c->gameObject();
    if (obj->activeInHierarchy_) disableComponent(c);
    c->destroyed_ = true;
    if (c->awoken_) c->onDestroy();
    routines_.stopAll(c);
    componentsDirty_ = true;
}

void World::processDestroys() {
    const double now = clock().time;
    // Destroy callbacks may destroy more: loop until nothing is due.
    for (size_t i = 0; i < pendingDestroys_.size();) {
        // Copied and erased before any callback runs, because onDestroy may append requests and
        // reallocate the vector. The index stays put after an erase; an immediate request made by
        // a callback has a due time equal to `now`, so the same loop reaches it.
        PendingDestroy d = pendingDestroys_[i];
        if (d.at > now + 1e-9) {
            ++i;
            continue;
        }
        pendingDestroys_.erase(pendingDestroys_.begin() + long(i));
        Object* o = Object::resolve(d.target);
        if (!o) continue;
        if (d.isComponent)
            destroyComponentNow(static_cast<Component*>(o));
        else
            destroyNow(static_cast<GameObject*>(o));
    }
    freeDestroyed();
}

void World::freeDestroyed() {
    if (!componentsDirty_) return;
    componentsDirty_ = false;
    auto dead = [](Component* c) { return c == nullptr || c->destroyed_; };
    // The pointer lists are filtered before anything is freed, since the test reads destroyed_
    // from the component itself.
    std::erase_if(components_, dead);
    std::erase_if(updateList_, dead);
    std::erase_if(fixedList_, dead);
    std::erase_if(lateList_, dead);
    std::erase_if(startQueue_, dead);

    // Components destroyed on their own (their object lives on).
    for (auto& o : objects_) {
        if (o->destroyedNow_) continue;
        auto& comps = o->components_;
        for (auto& c : comps)
            if (c->destroyed_) std::erase(o->transform_->listeners_, c.get());
        std::erase_if(comps, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
    }
    if (doomedObjects_.empty()) return;
    for (GameObject* obj : doomedObjects_)
        for (WorldSystem* s : systems_) s->objectDestroyed(obj);
    for (GameObject* obj : doomedObjects_) {
        Transform* p = obj->transform_->parent_;
        // A doomed parent's child list is freed with it, so unlinking matters just for parents
        // that live on.
        if (p && !p->gameObject()->destroyedNow_) {
            std::erase(p->children_, obj->transform_.get());
            ++p->hierarchyVersion_;
        }
    }
    doomedObjects_.clear();
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyedNow_; });
}

// --- lookups

GameObject* World::find(std::string_view nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        std::string_view first = nameOrPath.substr(0, slash);
        if (first.empty()) {  // "/Root/Child": from a root
            nameOrPath.remove_prefix(1);
            return find(nameOrPath);
        }
        // The first name must be a root, and several roots may share it: the search goes on to the
        // next when one lacks an active match for the rest of the path.
        for (auto& o : objects_)
            if (!o->transform_->parent_ && o->activeInHierarchy_ && !o->destroyedNow_ && o->name_ == first) {
                Transform* t = o->transform_->find(nameOrPath.substr(slash + 1));
                if (t && t->gameObject()->activeInHierarchy_) return t->gameObject();
            }
        return nullptr;
    }
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyedNow_ && o->name_ == nameOrPath) return o.get();
    return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyedNow_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::findGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyedNow_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

std::vector<Component*> World::findObjectsOfType(std::string_view className, bool includeInactive) const {
    std::vector<Component*> out;
    for (Component* c : components_)
        if (c && !c->destroyed_ && (includeInactive || c->gameObject()->activeInHierarchy()) && c->isA(className))
            out.push_back(c);
    return out;
}

std::vector<GameObject*> World::rootObjects(bool includePersistent) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform_->parent_ && !o->destroyedNow_ && (includePersistent || o->scene_ != 0)) out.push_back(o.get());
    return out;
}

// --- frame

void World::runStarts() {
    // The queue may grow while start runs; rereading its size makes the newcomers start in this
    // same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        c->startQueued_ = false;
        if (c->destroyed_ || c->started_) continue;
        if (!c->callbacksEnabled_) continue;  // queued again when enabled
        c->started_ = true;
        c->start();
    }
    startQueue_.clear();
}

void World::runFixedSteps() {
    Clock& clk = clock();
    fixedAccumulator_ += clk.deltaTime;
    const double step = clk.fixedDeltaTime;
    // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over to the next. The
    // tolerance keeps rounding from delaying a step that is due.
    while (fixedAccumulator_ + 1e-7 >= step) {
        fixedAccumulator_ -= step;
        clk.fixedTime += step;
        clk.inFixedStep = true;
        runStarts();
        // The count is taken once, so a component added during the pass waits for the next step.
        // frame() shrinks the lists after its passes, which keeps the indices valid here.
        const size_t n = fixedList_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = fixedList_[i];
            if (!(c->flags_ & Component::kWantsFixed) || !c->started_ || !c->callbacksEnabled_ || c->destroyed_) continue;
            c->fixedUpdate();
        }
        for (WorldSystem* s : systems_) s->fixedStep(float(step));
        routines_.runFixedStep();
        clk.inFixedStep = false;
    }
}

void World::frame(float dt) {
    g_world = this;
    RoutineScheduler::setCurrent(&routines_);
    Clock& clk = clock();
    clk.advance(dt);
    Log::beginFrame(clk.frameCount);

    for (WorldSystem* s : systems_) s->beginFrame();

    runStarts();
    runFixedSteps();

    // Catches components enabled during the fixed steps, so they get start before their first
    // update.
    runStarts();
    {
        const size_t n = updateList_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = updateList_[i];
            if (!(c->flags_ & Component::kWantsUpdate) || !c->started_ || !c->callbacksEnabled_ || c->destroyed_) continue;
            c->update();
        }
    }
    routines_.runFrame();
    {
        const size_t n = lateList_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = lateList_[i];
            if (!(c->flags_ & Component::kWantsLate) || !c->started_ || !c->callbacksEnabled_ || c->destroyed_) continue;
            c->lateUpdate();
        }
    }

    for (WorldSystem* s : systems_) s->animate(clk.deltaTime);
    if (renderEnabled_)
        for (WorldSystem* s : systems_) s->render();

    routines_.runEndOfFrame();
    for (WorldSystem* s : systems_) s->endFrame();
    // Runs after rendering and endFrame, so an object destroyed during the frame stays in memory
    // for all of it.
    processDestroys();
    routines_.sweep();
    // Drop components whose base callbacks told us they do nothing.
    if (Component::s_listsChanged) {
        Component::s_listsChanged = false;
        std::erase_if(updateList_, [](Component* c) { return !(c->flags_ & Component::kWantsUpdate); });
        std::erase_if(fixedList_, [](Component* c) { return !(c->flags_ & Component::kWantsFixed); });
        std::erase_if(lateList_, [](Component* c) { return !(c->flags_ & Component::kWantsLate); });
    }
    if (pendingBuilder_) applySceneChange();
}

// --- scenes

void World::requestSceneChange(SceneInfo next, SceneBuilder builder) {
    // Just records the request: a second one in the same frame replaces the first.
    pendingScene_ = std::move(next);
    pendingBuilder_ = std::move(builder);
}

void World::applySceneChange() {
    SceneInfo next = std::move(pendingScene_);
    SceneBuilder builder = std::move(pendingBuilder_);
    // Cleared before the build, so that a callback may request another scene, which the next frame
    // applies at its end, and so that this one is not applied twice.
    pendingBuilder_ = nullptr;
    SceneInfo old = activeScene_;

    // Collected first and destroyed after, because destroy callbacks may create objects and grow
    // objects_ under the loop. Children are left out, as destroyNow reaches them through their
    // roots.
    std::vector<GameObject*> doomed;
    for (auto& o : objects_)
        if (o->scene_ != 0 && !o->transform_->parent_ && !o->destroyedNow_) doomed.push_back(o.get());
    for (GameObject* o : doomed) destroyNow(o);
    // Delayed destroys of the old scene's objects die with them.
    freeDestroyed();
    routines_.sweep();

    // A handle of 0 would make the new scene's objects persistent, so it is replaced.
    if (!next.handle) next.handle = newSceneHandle();
    activeScene_ = next;
    // Counted after the old objects are freed: with 3 kept and 10 afterwards, the log says 7.
    size_t before = objects_.size();
    bool built = true;
    try {
        built = !builder || builder(*this, activeScene_);
    } catch (const std::exception& e) {
        // Reading content must never end the game: what was built stays.
        logError("Scene \"", next.name, "\": ", e.what());
        built = false;
    }
    if (!built) logError("Scene \"", next.name, "\" was built with errors");
    logInfo("Scene \"", next.name, "\" loaded", next.bundle.empty() ? std::string(" (built-in)") : " from bundle \"" + next.bundle + "\"",
            ", ", objects_.size() - before, " objects");
    activeSceneChanged(old, activeScene_);
    sceneLoaded(activeScene_);
}

void World::destroyAllObjects() {
    std::vector<GameObject*> roots;
    // Unlike a scene change, this takes persistent roots too.
    for (auto& o : objects_)
        if (!o->transform()->parent()) roots.push_back(o.get());
    for (GameObject* r : roots) destroyNow(r);
    freeDestroyed();
    routines_.sweep();
}

void World::failRun(const std::string& reason) {
    if (!runFailure_.empty()) return;
    // A nonempty reason doubles as the mark that the run has failed, so an empty one gets a
    // default text. The first reason is kept and later calls do nothing.
    runFailure_ = reason.empty() ? std::string("the game cannot go on") : reason;
    logError("The game cannot go on: ", runFailure_);
    requestQuit();
}

void World::applicationQuit() {
    if (quitRaised_) return;
    quitRaised_ = true;
    // Iterates over a copy, since onApplicationQuit may create components and grow the list.
    std::vector<Component*> comps = components_;
    for (Component* c : comps)
        if (c && !c->destroyed_) c->onApplicationQuit();
}

int World::layerFromName(std::string_view name) const {
    for (int i = 0; i < 32; ++i)
        if (layerNames_[i] == name) return i;
    return -1;
}
std::string_view World::layerName(int layer) const {
    return layer >= 0 && layer < 32 ? std::string_view(layerNames_[layer]) : std::string_view();
}
void World::setLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) layerNames_[layer] = std::move(name);
}

// --- static lookups

GameObject* find(std::string_view nameOrPath) { return g_world ? g_world->find(nameOrPath) : nullptr; }
GameObject* findWithTag(std::string_view tag) { return g_world ? g_world->findWithTag(tag) : nullptr; }
// Without a current world these wrappers do nothing, and the lookups above return null.
void destroy(GameObject* obj, float delay) {
    if (g_world) g_world->destroy(obj, delay);
}
void destroy(Component* c, float delay) {
    if (g_world) g_world->destroy(c, delay);
}
void dontDestroyOnLoad(GameObject* obj) {
    if (g_world) g_world->dontDestroyOnLoad(obj);
}

}  // namespace eng
