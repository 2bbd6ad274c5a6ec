#pragma once
// The tracks of one skeleton: each track plays one named animation, once or
// looping; later tracks are applied over earlier ones.
//
// Notifications, raised synchronously:
// - start: an animation was set on a track (after the previous one's end);
// - event: an event key was passed (once per loop);
// - complete: the animation reached its end: at every loop of a looping
//   animation, once for a one-shot one;
// - end: the animation stopped: a one-shot one that completed (its track
//   then empties), or any one that was replaced or cleared. While `end`
//   runs the ending animation is still the track's current one.
// A handler may set or clear animations; what a handler starts during `end`
// stays on the track. An animation that reaches its end keeps its last pose
// on the skeleton after its track empties.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/skeletal/Skeleton.h"

namespace eng {

class AnimationState;

struct TrackEntry {
    std::shared_ptr<const SkeletonData> data;  // keeps `animation` alive
    const SkeletonAnimationData* animation = nullptr;
    std::string animationName;
    int trackIndex = 0;
    bool loop = false;
    double trackTime = 0;  // seconds since it started (scaled)
    float timeScale = 1;   // this entry's own speed factor
    bool ended = false;

    float duration() const { return animation ? animation->length : 0.0f; }
    // Time inside the animation: wrapped when looping, held at the end otherwise.
    double animationTime() const;

private:
    friend class AnimationState;
    bool fresh = true;  // nothing has played yet: events at time 0 are due
};

struct SkeletonEvent {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    float time = 0;
};

class AnimationState {
public:
    explicit AnimationState(Skeleton* skeleton = nullptr) : skeleton_(skeleton) {}
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // Ends every track (raising `end`), then serves `skeleton`.
    void setSkeleton(Skeleton* skeleton);

    // Starts `name` on `track` from its beginning, replacing what plays there.
    // Null (logged) when the skeleton has no such animation, or the track
    // number is out of range; what played goes on then.
    std::shared_ptr<TrackEntry> setAnimation(int track, std::string_view name, bool loop);
    void clearTrack(int track);
    void clearTracks();
    // The entry playing on `track`, or null while the track is empty.
    std::shared_ptr<TrackEntry> current(int track) const;

    // Advances every track by `dt` seconds and raises the notifications.
    void update(double dt);
    // Poses the skeleton from every track.
    void apply();

    Event<const TrackEntry&> start;
    Event<const TrackEntry&> end;
    Event<const TrackEntry&> complete;
    Event<const TrackEntry&, const SkeletonEvent&> event;

    static constexpr int kMaxTracks = 8;
    static constexpr int kMaxLoopsPerStep = 64;

private:
    void endEntry(int track, const std::shared_ptr<TrackEntry>& e);
    void applyAnimation(const SkeletonAnimationData& a, float time);
    // Raises `event` for the keys of `e` between `from` and `to`; false once
    // the entry has left its track.
    bool fireEvents(int track, const std::shared_ptr<TrackEntry>& e, double base, double from, double to, bool includeFrom);
    bool stillOn(int track, const std::shared_ptr<TrackEntry>& e) const {
        return size_t(track) < tracks_.size() && tracks_[size_t(track)] == e && !e->ended;
    }

    Skeleton* skeleton_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
    bool resetPose_ = false;
};

}  // namespace eng
