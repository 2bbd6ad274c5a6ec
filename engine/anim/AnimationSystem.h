#pragma once
// Joins animators and legacy clip players to a world's frame: in the animate
// phase every enabled animator, then every enabled legacy player, of that
// world advances by the frame's scaled time, in the order they were enabled.
// The owner (the app, a test) makes one per world and keeps it alive as long
// as the world runs; it removes itself from the world when destroyed. Add it
// before the skeleton system, so animation events that start skeleton
// animations take effect in the same frame.
#include "engine/scene/World.h"

namespace eng {

class AnimationSystem : public WorldSystem {
public:
    explicit AnimationSystem(World& world);
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    void animate(float dt) override;

private:
    World& world_;
};

}  // namespace eng
