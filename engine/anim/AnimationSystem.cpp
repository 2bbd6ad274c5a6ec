/*
 * Advances one world's enabled animators, then its enabled legacy players, picking them from lists
 * shared by all worlds. It is registered with the world for its whole lifetime, so the world must
 * outlive it.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/anim/LegacyAnimation.h"

namespace eng {

AnimationSystem::AnimationSystem(World& world) : world_(world) { world_.addSystem(this); }

AnimationSystem::~AnimationSystem() { world_.removeSystem(this); }

void AnimationSystem::animate(float dt) {
    // Handles, taken first: events may enable, disable or destroy animators.
    std::vector<Ref<Animator>> animators;
    for (Animator* a : Animator::enabledAnimators())
        if (a->gameObject()->world() == &world_) animators.emplace_back(a);
    for (auto& r : animators)
        if (Animator* a = r.get(); a && a->isActiveAndEnabled()) a->advance(dt);

    // Collected after the animators have run, so a player enabled by an animator's event already
    // advances in this call.
    std::vector<Ref<LegacyAnimation>> players;
    for (LegacyAnimation* p : LegacyAnimation::enabledPlayers())
        if (p->gameObject()->world() == &world_) players.emplace_back(p);
    for (auto& r : players)
        if (LegacyAnimation* p = r.get(); p && p->isActiveAndEnabled()) p->advance(dt);
}

}  // namespace eng
