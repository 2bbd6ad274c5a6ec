/*
 * Plays one clip at a time on a component: play() chooses a clip and begin() makes it current,
 * then advance() moves the time on, sends the events it passed and writes the sampled pose to the
 * object's properties. Enabled components keep themselves in one shared list. A generation
 * counter, raised by begin(), rewind(), stop() and the end of a one-shot clip, tells advance()
 * that a message handler changed what plays.
 */
#include "engine/anim/LegacyAnimation.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace eng {

VELMOR_COMPONENT(LegacyAnimation, "LegacyAnimation", "Component") {
    c.field("clip", &LegacyAnimation::clip);
    c.field("clips", &LegacyAnimation::clips);
    c.field("playAutomatically", &LegacyAnimation::playAutomatically);
}

namespace {
std::vector<LegacyAnimation*>& enabledList() {
    static std::vector<LegacyAnimation*> v;
    return v;
}
}  // namespace

const std::vector<LegacyAnimation*>& LegacyAnimation::enabledPlayers() { return enabledList(); }
void LegacyAnimation::engineEnabled() { enabledList().push_back(this); }
void LegacyAnimation::engineDisabled() { std::erase(enabledList(), this); }

void LegacyAnimation::start() {
    if (playAutomatically && clip && !playing_) play();
}

std::shared_ptr<AnimationClip> LegacyAnimation::findClip(std::string_view name) const {
    // The list is searched before the default clip, so a list entry wins when both bear the name.
    for (const auto& c : clips)
        if (c && c->name == name) return c;
    if (clip && clip->name == name) return clip;
    return nullptr;
}

void LegacyAnimation::begin(std::shared_ptr<AnimationClip> c) {
    playing_ = std::move(c);
    time_ = 0;
    fresh_ = true;
    ++generation_;
}

bool LegacyAnimation::play() {
    if (!clip) return false;
    if (playing_ != clip) begin(clip);
    return true;
}

bool LegacyAnimation::play(std::string_view name) {
    std::shared_ptr<AnimationClip> c = findClip(name);
    if (!c) {
        logWarning("Animation on \"", gameObject() ? gameObject()->path() : "?", "\": no clip named \"", name, "\"");
        return false;
    }
    if (playing_ != c) begin(std::move(c));
    return true;
}

void LegacyAnimation::rewind() {
    if (!playing_) return;
    time_ = 0;
    fresh_ = true;
    ++generation_;
}

void LegacyAnimation::rewind(std::string_view name) {
    if (playing_ && playing_->name == name) rewind();
}

void LegacyAnimation::stop() {
    if (!playing_) return;
    playing_.reset();
    time_ = 0;
    ++generation_;
}

void LegacyAnimation::advance(float dt) {
    // Written as !(dt > 0) so that NaN is turned away too.
    if (!playing_ || !(dt > 0)) return;
    if (!targetsReady_) {
        targets_.reset(gameObject());
        targetsReady_ = true;
    }
    const std::shared_ptr<AnimationClip> c = playing_;
    const double prev = time_;
    const bool fresh = fresh_;
    time_ += dt;
    fresh_ = false;
    if (!c->events.empty()) {
        // Calls are gathered before the first is sent, so handlers run after eventsBetween() has
        // finished.
        std::vector<std::pair<std::string, Value>> calls;
        c->eventsBetween(prev, time_, fresh, [&](const ClipEvent& e) { calls.emplace_back(e.method, e.arg); });
        Ref<LegacyAnimation> self(this);
        const uint64_t gen = generation_;
        for (auto& [method, arg] : calls) {
            gameObject()->sendMessage(method, arg);
            // After such a change the remaining calls and this step's pose are dropped. self comes
            // first, because the members cannot be read once the component is gone.
            if (!self || generation_ != gen || !isActiveAndEnabled()) return;
        }
    }
    pose_.reset(targets_.channelCount());
    targets_.sample(c, time_, pose_);
    targets_.write(pose_);
    // Tested after the write: with length 1 and steps of 0.4, time 1.2 is still sampled before the
    // clip is let go.
    if (!c->loop && time_ >= c->length) {
        playing_.reset();
        time_ = 0;
        ++generation_;
    }
}

}  // namespace eng
