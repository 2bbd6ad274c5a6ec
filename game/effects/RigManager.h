#pragma once
// The driver through which the game plays named animations on one animated
// skeleton: looping, once, once from the beginning, after another animation
// has ended, after a delay, or only when a condition holds. Every start
// through PlayLooping or PlayOnce also restarts the sound of the skeleton's
// object, and the driver tints the skeleton's slots.
//
// What the skeleton promises and the driver relies on (SkeletonAnimation.h):
// setting the animation name starts it on track 0 with the loop flag set
// just before; setting the name set last again does nothing, even after it
// has ended (hence ForcePlayOnce empties the track first); reading the name
// gives what plays on track 0 now, empty once a one-shot has ended; and the
// end notification runs while the ending animation is still the current one.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/skeletal/SkeletonAnimation.h"

namespace Velmor {
class InstantiateAudioSource;
}

class RigManager : public eng::Component {
public:
    using Condition = std::function<bool()>;

    // The animated skeleton on the same object, taken at creation.
    eng::Ref<eng::SkeletonAnimation> rig;
    // The sound of the skeleton's object when an animation was last started
    // (empty when that object has none).
    eng::Ref<Velmor::InstantiateAudioSource> audioSource;

    // Loops `animation` from now on (a name already set last is left running
    // as it is), then restarts the sound.
    void PlayLooping(const std::string& animation);
    // The same, played once.
    void PlayOnce(const std::string& animation);
    // Plays `animation` once from its beginning on the next frame, also when
    // it is the one playing now.
    void ForcePlayOnce(const std::string& animation);
    // Plays `animation` after `delay` seconds of game time when `cdt` is
    // empty or holds then; a false condition drops that start.
    void PlayDelayed(float delay, const std::string& animation, bool looping, Condition cdt);
    // From now on, whenever an animation ends while `after` is the current
    // one, plays `play` on the next frame unless something else was started
    // meanwhile. Each call adds one more such handler, for the life of the
    // skeleton (and of this driver).
    void PlayAfter(const std::string& play, const std::string& after, bool looping);
    // The waiting routine of the operations above: waits `delay` seconds, or
    // one frame without a delay, then plays `animation` when `cdt` is empty
    // or holds. The caller starts it on this component.
    eng::Routine WaitThenPlay(std::optional<float> delay, std::string animation, bool looping, Condition cdt);

    // Tints every slot of the skeleton.
    void SetAllSlotsColor(eng::Color c);
    // Tints the named slots, in order; a name the skeleton lacks is skipped.
    void SetSlotsColor(const std::vector<std::string>& slots, eng::Color c);

    // Creation: finds the skeleton. First enable: nothing here; the
    // creatures built on the driver add their own.
    void awake() override;
    void start() override;

private:
    void play(const std::string& animation, bool looping);
    void playSound();
};

// A driver that switches between several skeletons: the outro scene fills
// Rigs and its animator's events choose the skeleton and its speed.
class MultipleRigManager : public RigManager {
public:
    std::vector<eng::Ref<eng::SkeletonAnimation>> Rigs;

    // Drives Rigs[index] from now on, at normal speed; an index outside
    // Rigs changes nothing.
    void SelectRig(int index);
    // The speed factor of the driven skeleton. The skeleton takes a negative
    // factor as it is and holds its frame meanwhile.
    void ChangeTimeScale(float time);
};
