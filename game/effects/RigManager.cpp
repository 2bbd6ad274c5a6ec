/*
 * Starts named animations on the skeleton held in rig and restarts the matching sound with each
 * start. Immediate starts go through play, while forced, delayed and chained ones first wait in
 * WaitThenPlay and then come back through PlayLooping or PlayOnce. All of them read rig at the
 * moment they act, so a skeleton chosen with SelectRig also receives starts that were already
 * waiting.
 */
#include "game/effects/RigManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "game/core/InstantiateAudioSource.h"

VELMOR_COMPONENT(RigManager, "RigManager", "Component") {
    // Animation events may start the one-text forms.
    c.method("PlayLooping", &RigManager::PlayLooping);
    c.method("PlayOnce", &RigManager::PlayOnce);
    c.method("ForcePlayOnce", &RigManager::ForcePlayOnce);
}

VELMOR_COMPONENT(MultipleRigManager, "MultipleRigManager", "RigManager") {
    c.field("Rigs", &MultipleRigManager::Rigs);
    c.method("SelectRig", &MultipleRigManager::SelectRig);
    c.method("ChangeTimeScale", &MultipleRigManager::ChangeTimeScale);
}

void RigManager::awake() {
    // A skeleton assigned beforehand is kept; the search covers only this object.
    if (!rig) rig = gameObject()->getComponent<eng::SkeletonAnimation>();
}

void RigManager::start() {}

void RigManager::play(const std::string& animation, bool looping) {
    eng::SkeletonAnimation* sk = rig.get();
    if (!sk) {
        eng::logWarning("RigManager: no skeleton on \"", gameObject()->path(), "\" to play \"", animation, "\"");
        return;
    }
    sk->loop = looping;
    sk->setAnimationName(animation);
    playSound();
}

void RigManager::playSound() {
    eng::SkeletonAnimation* sk = rig.get();
    // Looked up anew on every start because rig may by now point to a skeleton on another object.
    // Without a skeleton or source, the stored reference becomes empty.
    audioSource = sk ? sk->gameObject()->getComponent<Velmor::InstantiateAudioSource>() : nullptr;
    if (Velmor::InstantiateAudioSource* s = audioSource.get()) s->playClip();
}

void RigManager::PlayLooping(const std::string& animation) { play(animation, true); }

void RigManager::PlayOnce(const std::string& animation) { play(animation, false); }

void RigManager::ForcePlayOnce(const std::string& animation) {
    if (eng::SkeletonAnimation* sk = rig.get()) {
        sk->loop = false;
        // Emptying the name makes the later request count as a change, even for the animation that
        // is playing now. The actual start follows one frame later, with no condition to stop it.
        sk->setAnimationName("");
    }
    startRoutine(WaitThenPlay(std::nullopt, animation, false, {}));
}

void RigManager::PlayDelayed(float delay, const std::string& animation, bool looping, Condition cdt) {
    startRoutine(WaitThenPlay(delay, animation, looping, std::move(cdt)));
}

void RigManager::PlayAfter(const std::string& play, const std::string& after, bool looping) {
    eng::SkeletonAnimation* sk = rig.get();
    if (!sk) {
        eng::logWarning("RigManager: no skeleton on \"", gameObject()->path(), "\" to play \"", play, "\" after \"",
                        after, "\"");
        return;
    }
    // Tied to this driver: a skeleton that outlives it calls nothing of it.
    sk->state().end.add(
        [this, play, after, looping](const eng::TrackEntry&) {
            eng::SkeletonAnimation* current = rig.get();
            // The handler hears the end of any animation on the skeleton it was added to, so it
            // filters by name here. It asks the driver's present rig, which may differ from that
            // skeleton after SelectRig.
            if (!current || current->animationName() != after) return;
            Condition stillAfter = [this, after] {
                eng::SkeletonAnimation* s = rig.get();
                if (!s) return false;
                const std::string name = s->animationName();
                // A frame later an ended one-shot reads as empty and a loop still reads as the
                // same name; both let the follow-up start. Any other name means something new has
                // begun, and the follow-up is dropped.
                return name.empty() || name == after;
            };
            startRoutine(WaitThenPlay(std::nullopt, play, looping, std::move(stillAfter)));
        },
        this);
}

// The animation name and condition are taken by value so that they stay alive inside the routine
// while it is suspended.
eng::Routine RigManager::WaitThenPlay(std::optional<float> delay, std::string animation, bool looping, Condition cdt) {
    if (delay)
        co_await eng::wait(*delay);
    else
        co_await eng::nextFrame();
    // Tested after the wait, so the condition judges the state at the moment of playing, not at
    // the time of the request.
    if (cdt && !cdt()) co_return;
    if (looping)
        PlayLooping(animation);
    else
        PlayOnce(animation);
}

void RigManager::SetAllSlotsColor(eng::Color c) {
    eng::SkeletonAnimation* sk = rig.get();
    eng::Skeleton* skeleton = sk ? sk->skeleton() : nullptr;
    if (!skeleton) return;
    for (eng::Slot& slot : skeleton->slots()) slot.setColor(c);
}

void RigManager::SetSlotsColor(const std::vector<std::string>& slots, eng::Color c) {
    eng::SkeletonAnimation* sk = rig.get();
    eng::Skeleton* skeleton = sk ? sk->skeleton() : nullptr;
    if (!skeleton) return;
    for (const std::string& name : slots)
        if (eng::Slot* slot = skeleton->findSlot(name)) slot->setColor(c);
}

void MultipleRigManager::SelectRig(int index) {
    // The negative test must come first, since a negative index converted to size_t would become a
    // huge number.
    if (index < 0 || size_t(index) >= Rigs.size()) return;
    // The skeleton driven before is not stopped or reset: it keeps its animation and its time
    // scale.
    rig = Rigs[size_t(index)];
    if (eng::SkeletonAnimation* sk = rig.get()) sk->timeScale = 1;
}

void MultipleRigManager::ChangeTimeScale(float time) {
    if (eng::SkeletonAnimation* sk = rig.get()) sk->timeScale = time;
}
