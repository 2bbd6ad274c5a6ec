#pragma once
// Answers the path requests of one world's seekers. The app installs it with
// the world, as it does the physics, and drops it before the world:
//
//   eng::World world;
//   eng::PhysicsSystem physics(world);
//   eng::PathSystem paths(world);
//
// Requests are answered in the order they were made, after each fixed step
// and after each frame's late updates, by the world's active PathFinder;
// without one, the answer is a path with its error set.
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/path/Path.h"
#include "engine/scene/World.h"

namespace eng {

class Seeker;

class PathSystem final : public WorldSystem {
public:
    explicit PathSystem(World& world);
    ~PathSystem() override;
    PathSystem(const PathSystem&) = delete;
    PathSystem& operator=(const PathSystem&) = delete;

    static PathSystem* of(const World* world);

    // Queues a request of `seeker`; returns its id (never 0).
    uint64_t request(Seeker* seeker, Vec3 start, Vec3 end, PathCallback callback);
    // Answers every waiting request now.
    void deliver();
    size_t waiting() const { return queue_.size(); }

    void fixedStep(float) override { deliver(); }
    void animate(float) override { deliver(); }

private:
    struct Request {
        uint64_t id;
        Ref<Seeker> seeker;
        Vec3 start, end;
        PathCallback callback;
    };
    World& world_;
    std::vector<Request> queue_;
    uint64_t nextId_ = 0;
};

}  // namespace eng
