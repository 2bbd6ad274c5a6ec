/*
 * Plays a zone's animations once. start looks for the object's name among the recorded cutscenes
 * and, if the zone has not played, gathers the animators below it. The first entry of the player's
 * sprite sets their bool parameter and records the name; update clears the parameter when the
 * first animator reaches the end state.
 */
#include "game/cutscenes/AnimTriggerComponent.h"

#include "engine/anim/Animator.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/Registry.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"

namespace Velmor {

VELMOR_COMPONENT(AnimTriggerComponent, "AnimTriggerComponent", "Component") {
    c.field("isAlreadyTriggered", &AnimTriggerComponent::isAlreadyTriggered);
    c.field("endStateName", &AnimTriggerComponent::endStateName);
    c.field("triggerName", &AnimTriggerComponent::triggerName);
}

void AnimTriggerComponent::start() {
    if (GameSingleton* gs = GameSingleton::Instance()) manager = gs->GameDataManager();
    if (manager) {
        const std::string& me = gameObject()->name();
        // The name may be just part of a recorded one: a recorded "HallDoor" also counts as played
        // for "Door".
        for (const std::string& played : manager->CutScenes())
            if (played.find(me) != std::string::npos) {
                isAlreadyTriggered = true;
                break;
            }
    }
    if (isAlreadyTriggered) return;
    anims.clear();
    for (eng::Animator* a : gameObject()->getComponentsInChildren<eng::Animator>()) anims.emplace_back(a);
}

void AnimTriggerComponent::onTriggerEnter2D(eng::Collider2D* other) {
    if (isAlreadyTriggered || !other || !other->gameObject()->compareTag("PlayerSprite")) return;
    isAlreadyTriggered = true;
    for (auto& a : anims) {
        if (a) a->setBool(triggerName, true);
        if (manager) manager->UpdateCutScene(gameObject()->name());
    }
}

void AnimTriggerComponent::update() {
    // An empty zone has no first animator to watch.
    if (anims.empty()) return;
    // The first animator decides for all: while it is in the end state, the parameter is cleared
    // on each of them every frame.
    eng::Animator* first = anims.front().get();
    if (!first || !first->currentState(0).is(endStateName)) return;
    for (auto& a : anims)
        if (a) a->setBool(triggerName, false);
}

}  // namespace Velmor
