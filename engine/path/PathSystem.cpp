/*
 * Requests are queued and answered later in batches, so asking never runs a search at once.
 * request() hands out an id that the seeker keeps in pending_, and deliver() answers only requests
 * whose id still matches it. A shared list of systems lets of() find the one for a world.
 */
#include "engine/path/PathSystem.h"

#include <algorithm>

#include "engine/path/PathFinder.h"
#include "engine/path/Seeker.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {
std::vector<PathSystem*>& systems() {
    static std::vector<PathSystem*> all;
    return all;
}
}  // namespace

PathSystem::PathSystem(World& world) : world_(world) {
    systems().push_back(this);
    world_.addSystem(this);
}

PathSystem::~PathSystem() {
    world_.removeSystem(this);
    std::erase(systems(), this);
}

PathSystem* PathSystem::of(const World* world) {
    for (PathSystem* s : systems())
        if (&s->world_ == world) return s;
    return nullptr;
}

uint64_t PathSystem::request(Seeker* seeker, Vec3 start, Vec3 end, PathCallback callback) {
    // Ids start at 1, as 0 in pending_ means nothing is waiting.
    Request r{++nextId_, Ref<Seeker>(seeker), start, end, std::move(callback)};
    queue_.push_back(std::move(r));
    return nextId_;
}

void PathSystem::deliver() {
    if (queue_.empty()) return;
    // Callbacks may ask again: those wait for the next round.
    std::vector<Request> batch;
    batch.swap(queue_);
    for (Request& r : batch) {
        Seeker* seeker = r.seeker.get();
        // Gone (or going at the frame's end), or replaced by a later request.
        if (!seeker || seeker->gameObject()->destroying() || seeker->pending_ != r.id) continue;
        PathPtr path;
        if (PathFinder* finder = PathFinder::active()) {
            path = finder->findPath(r.start, r.end);
        } else {
            path = std::make_shared<Path>();
            path->start = r.start;
            path->end = r.end;
            path->error = true;
            path->errorLog = "no path finder in the scene";
        }
        // Cleared before the callback runs, so a startPath() from inside it can set a new id that
        // stays.
        seeker->pending_ = 0;
        seeker->last_ = path;
        if (r.callback) r.callback(path);
    }
}

}  // namespace eng
