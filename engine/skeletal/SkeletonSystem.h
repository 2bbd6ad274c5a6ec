#pragma once
// Joins skeletons to a world's frame: in the animate phase every enabled
// skeleton of that world advances, in the order they were enabled. Make one
// per world after the AnimationSystem (so animation events that start
// skeleton animations count in the same frame) and keep it alive while the
// world runs; it removes itself from the world when destroyed.
#include "engine/scene/World.h"

namespace eng {

class SkeletonSystem : public WorldSystem {
public:
    explicit SkeletonSystem(World& world);
    ~SkeletonSystem() override;
    SkeletonSystem(const SkeletonSystem&) = delete;
    SkeletonSystem& operator=(const SkeletonSystem&) = delete;

    void animate(float dt) override;

private:
    World& world_;
};

}  // namespace eng
