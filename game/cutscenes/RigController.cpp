/*
 * Switches a skeleton to its animation once the enigma named in the scene is solved. start() looks
 * up both, and update() polls the enigma each frame, using the skeleton's current animation name
 * as the sign that the work is done. The event methods act on the same skeleton from outside that
 * flow.
 */
#include "game/cutscenes/RigController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "game/enigmas/EnigmaComponent.h"

namespace Velmor {

VELMOR_COMPONENT(RigController, "RigController", "Component") {
    c.field("enigma", &RigController::enigma);
    c.field("isLooping", &RigController::isLooping);
    c.field("animName", &RigController::animName);
    c.field("playSound", &RigController::playSound);
    c.method("changeAnimation", &RigController::changeAnimation);
    c.method("changeLoop", &RigController::changeLoop);
}

void RigController::changeAnimation(const std::string& n) {
    if (auto* sk = s.get()) sk->setAnimationName(n);
}

void RigController::changeLoop(int loop) {
    // Exactly 1 turns looping on; 0, 2 or a negative value turns it off.
    if (auto* sk = s.get()) sk->loop = loop == 1;
}

void RigController::start() {
    s = gameObject()->getComponent<eng::SkeletonAnimation>();
    e.reset();
    // With no enigma found, `e` stays null and update() leaves the object alone.
    if (eng::GameObject* o = enigma.empty() ? nullptr : gameObject()->world()->find(enigma))
        e = o->getComponent<EnigmaComponent>();
}

void RigController::play() {
    if (auto* sk = s.get()) {
        // The loop flag goes first so that it is in place when the animation changes.
        sk->loop = isLooping;
        sk->setAnimationName(animName);
    }
}

void RigController::update() {
    EnigmaComponent* en = e.get();
    if (!en) return;
    if (en->firstActivation) {
        // Solved in this visit: the animation plays and stays; the object is
        // kept while it does.
        eng::SkeletonAnimation* sk = s.get();
        if (!sk || sk->animationName() == animName) return;
        if (!playSound) {
            play();
            return;
        }
        auto* audio = gameObject()->getComponent<eng::AudioSource>();
        if (!audio) {
            if (!warnedNoSound_)
                eng::logWarning("RigController \"", gameObject()->path(), "\": no sound to play first; the animation plays alone");
            warnedNoSound_ = true;
            play();
            playSound = false;
            return;
        }
        // A source that is already playing counts as the sound having begun, so the animation then
        // starts on this same frame.
        if (!audio->isPlaying()) {
            audio->play();
            return;
        }
        play();
        playSound = false;
        return;
    }
    // Tested after firstActivation, so that an enigma solved during this visit does not cost the
    // object its animation.
    if (en->trigger) eng::destroy(gameObject());
}

}  // namespace Velmor
