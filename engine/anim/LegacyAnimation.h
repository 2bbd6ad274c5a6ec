#pragma once
// The legacy clip player: a list of clips played by name, one at a time,
// without a state machine. Clips are named by their file name without
// extension ("loadingDataAnim.anim" plays as "loadingDataAnim").
//
// Promises:
// - play(name) starts the clip from its beginning and stops any other; when
//   that clip is already playing it changes nothing (no restart).
// - rewind() puts the playing clip back to its beginning (its events at time
//   0 fire again); together, rewind() then play(name) always starts `name`
//   from its beginning.
// - A one-shot clip applies its last pose, then stops; a looping clip plays
//   until stopped. Events fire as in the animator (AnimationClip.h).
// - With `playAutomatically`, the default `clip` starts when the component
//   starts.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipPose.h"
#include "engine/scene/Component.h"

namespace eng {

class LegacyAnimation : public Component {
public:
    // Scene fields.
    std::shared_ptr<AnimationClip> clip;                // the default clip
    std::vector<std::shared_ptr<AnimationClip>> clips;  // the clips playable by name
    bool playAutomatically = true;

    // Plays the default clip; false without one.
    bool play();
    // False (logged) when no clip has that name.
    bool play(std::string_view name);
    void rewind();
    void rewind(std::string_view name);
    void stop();
    bool isPlaying() const { return playing_ != nullptr; }
    bool isPlaying(std::string_view name) const { return playing_ && playing_->name == name; }
    // Play time of the playing clip, in seconds.
    double time() const { return time_; }

    // --- engine
    void advance(float dt);
    void start() override;
    void engineEnabled() override;
    void engineDisabled() override;
    static const std::vector<LegacyAnimation*>& enabledPlayers();

private:
    std::shared_ptr<AnimationClip> findClip(std::string_view name) const;
    void begin(std::shared_ptr<AnimationClip> c);

    std::shared_ptr<AnimationClip> playing_;
    double time_ = 0;
    bool fresh_ = true;
    uint64_t generation_ = 0;  // bumped whenever play, stop or rewind changes what plays
    ClipTargets targets_;
    ClipPose pose_;
    bool targetsReady_ = false;
};

}  // namespace eng
