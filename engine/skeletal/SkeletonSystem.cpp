/*
 * Adds itself to its world and, on each animate call, gathers that world's enabled skeletons
 * before advancing any, so one enabled during the pass waits for the next call and one disabled or
 * destroyed is skipped.
 */
#include "engine/skeletal/SkeletonSystem.h"

#include "engine/skeletal/SkeletonAnimation.h"

namespace eng {

SkeletonSystem::SkeletonSystem(World& world) : world_(world) { world_.addSystem(this); }

SkeletonSystem::~SkeletonSystem() { world_.removeSystem(this); }

void SkeletonSystem::animate(float dt) {
    // Handles, taken first: notifications may enable, disable or destroy skeletons.
    std::vector<Ref<SkeletonAnimation>> list;
    for (SkeletonAnimation* s : SkeletonAnimation::enabledSkeletons())
        if (s->gameObject()->world() == &world_) list.emplace_back(s);
    for (auto& r : list)
        if (SkeletonAnimation* s = r.get(); s && s->isActiveAndEnabled()) s->advance(dt);
}

}  // namespace eng
