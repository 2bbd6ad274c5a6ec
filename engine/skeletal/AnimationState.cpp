/*
 * Moves track time forward and turns it into bone and slot values. `update` advances each entry
 * and raises the notifications; `apply` then samples the timelines of the entries still on their
 * tracks and writes local poses only, so world transforms have to be recomputed after it. Handlers
 * run in the middle of this work and may replace or clear entries, so entries are held by shared
 * pointer and checked with `stillOn` before work on them goes on. `resetPose_` carries a request
 * from `setAnimation` to the next `apply`.
 */
#include "engine/skeletal/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace eng {

double TrackEntry::animationTime() const {
    const double d = duration();
    // With a length of 2 and a track time of 5, a looping entry gives 1 and a one-shot gives 2.
    if (d <= 0 || trackTime <= 0) return 0;
    return loop ? std::fmod(trackTime, d) : std::min(trackTime, d);
}

namespace {

float lerp(float a, float b, float u) { return a + (b - a) * u; }
Vec2 lerp(Vec2 a, Vec2 b, float u) { return Vec2::lerp(a, b, u); }
Color lerp(Color a, Color b, float u) { return Color::lerp(a, b, u); }

// Needs at least one key, and keys sorted by time; times outside their range take the nearest end
// key's value.
template <typename V>
V sample(const std::vector<SkeletonKey<V>>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key later than `t`. The two returns above ensure that it exists and has a
    // predecessor, and `a.time <= t < b.time` keeps the divisor below positive. Keys 10 at time 0
    // and 20 at time 2 give 12.5 at time 0.5.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const SkeletonKey<V>& k) { return x < k.time; });
    const SkeletonKey<V>& b = *it;
    const SkeletonKey<V>& a = *(it - 1);
    if (a.step) return a.value;
    return lerp(a.value, b.value, (t - a.time) / (b.time - a.time));
}

}  // namespace

void AnimationState::setSkeleton(Skeleton* skeleton) {
    // Goes first so that `end` handlers still run with the old skeleton in place.
    clearTracks();
    skeleton_ = skeleton;
    resetPose_ = false;
}

std::shared_ptr<TrackEntry> AnimationState::setAnimation(int track, std::string_view name, bool loop) {
    if (track < 0 || track >= kMaxTracks) {
        logError("Skeleton animation \"", name, "\": no track ", track, " (tracks 0 to ", kMaxTracks - 1, ")");
        return nullptr;
    }
    if (!skeleton_) {
        logWarning("Skeleton animation \"", name, "\" set on a skeleton without data");
        return nullptr;
    }
    const SkeletonAnimationData* anim = skeleton_->data().findAnimation(name);
    if (!anim) {
        logWarning("Skeleton ", skeleton_->data().bundle, ":", skeleton_->data().path, " has no animation \"", name,
                   "\"");
        return nullptr;
    }
    auto e = std::make_shared<TrackEntry>();
    e->data = skeleton_->sharedData();
    e->animation = anim;
    e->animationName = anim->name;
    e->trackIndex = track;
    e->loop = loop;
    if (tracks_.size() <= size_t(track)) tracks_.resize(size_t(track) + 1);
    // What a handler of `end` starts is itself replaced: the call made here
    // is what plays when it returns.
    for (int guard = 0; tracks_[size_t(track)] && guard < 8; ++guard) endEntry(track, tracks_[size_t(track)]);
    tracks_[size_t(track)] = e;
    resetPose_ = true;
    // Raised once the entry is on its track, so a handler finds it through `current`. The handler
    // may also replace it, so the returned entry can already be ended.
    start(*e);
    return e;
}

void AnimationState::endEntry(int track, const std::shared_ptr<TrackEntry>& entry) {
    // A handler may resize `tracks_`, which would leave `entry` dangling, so only the copy is used
    // from here on.
    std::shared_ptr<TrackEntry> e = entry;  // alive through the handlers
    if (!e->ended) {
        // Marked before the handlers run: a `clearTrack` from inside `end` then empties the track
        // without raising `end` again.
        e->ended = true;
        end(*e);
    }
    // A handler may have put another entry here, and that one must stay.
    if (size_t(track) < tracks_.size() && tracks_[size_t(track)] == e) tracks_[size_t(track)].reset();
}

void AnimationState::clearTrack(int track) {
    if (track < 0 || size_t(track) >= tracks_.size() || !tracks_[size_t(track)]) return;
    endEntry(track, tracks_[size_t(track)]);
}

void AnimationState::clearTracks() {
    for (size_t i = 0; i < tracks_.size(); ++i) clearTrack(int(i));
}

std::shared_ptr<TrackEntry> AnimationState::current(int track) const {
    if (track < 0 || size_t(track) >= tracks_.size()) return nullptr;
    return tracks_[size_t(track)];
}

// Key times are shifted by `base` into track time: in the third pass of a 2-second loop `base` is
// 4, so a key at 0.5 is due at 4.5. The range excludes `from` and includes `to`, so a key lying
// exactly between two steps is raised by the first one only. `includeFrom` admits keys at the very
// start of a fresh entry.
bool AnimationState::fireEvents(int track, const std::shared_ptr<TrackEntry>& e, double base, double from, double to,
                                bool includeFrom) {
    const auto& events = e->animation->events;
    for (size_t i = 0; i < events.size(); ++i) {
        const double t = base + events[i].time;
        if (!((t > from || (includeFrom && t >= from)) && t <= to)) continue;
        const SkeletonEventKey& k = events[i];
        SkeletonEvent ev{k.name, k.intValue, k.floatValue, k.stringValue, k.time};
        event(*e, ev);
        if (!stillOn(track, e)) return false;
    }
    return true;
}

void AnimationState::update(double dt) {
    for (size_t i = 0; i < tracks_.size(); ++i) {
        const int track = int(i);
        std::shared_ptr<TrackEntry> e = tracks_[i];
        if (!e || e->ended) continue;
        const double step = dt * double(e->timeScale);
        // Written as a negation so that a NaN step is skipped along with zero and negative ones.
        if (!(step > 0)) continue;
        const double prev = e->trackTime, next = prev + step;
        const bool fresh = e->fresh;
        // The flag and the new time are stored before any handler can run, so handlers see the
        // entry already advanced.
        e->fresh = false;
        e->trackTime = next;
        const double d = e->duration();
        if (!e->loop) {
            if (!fireEvents(track, e, 0, prev, std::min(next, d), fresh)) continue;
            if (next >= d) {
                // Its last pose stays on the skeleton once the track empties.
                if (skeleton_) applyAnimation(*e->animation, float(d));
                complete(*e);
                // A `complete` handler may have started something else here; the old entry then
                // had its `end` already.
                if (!stillOn(track, e)) continue;
                endEntry(track, e);
            }
        } else if (d <= 0) {
            // Without a length there are no loop boundaries: `complete` comes once per step, and
            // keys can only fire on the fresh one.
            if (!fireEvents(track, e, 0, prev, prev, fresh)) continue;
            complete(*e);
        } else {
            // Walks the passes that the step touches, so events and completions alternate in
            // order. With `d` 2, `prev` 1.5 and `next` 4.5, the passes start at 0, 2 and 4, and
            // `complete` is raised at 2 and 4. The cap limits the notifications of a huge step,
            // not the time, which has already moved in full.
            double k = std::floor(prev / d);
            for (int pass = 0; pass < kMaxLoopsPerStep && k * d <= next; ++pass, k += 1) {
                if (!fireEvents(track, e, k * d, prev, next, fresh)) break;
                const double boundary = (k + 1) * d;
                if (boundary > prev && boundary <= next) {
                    complete(*e);
                    if (!stillOn(track, e)) break;
                }
            }
        }
    }
}

void AnimationState::applyAnimation(const SkeletonAnimationData& a, float t) {
    auto& bones = skeleton_->bones();
    for (const BoneTimeline& tl : a.bones) {
        Bone& b = bones[size_t(tl.bone)];
        // Bone keys are relative to the setup pose: a setup angle of 30 with a key of 15 gives 45.
        // Scale keys multiply, while slot colours further down replace.
        if (!tl.angle.empty()) b.angle = b.data->angle + sample(tl.angle, t);
        if (!tl.position.empty()) b.position = b.data->position + sample(tl.position, t);
        if (!tl.scale.empty()) {
            Vec2 s = sample(tl.scale, t);
            b.scale = {b.data->scale.x * s.x, b.data->scale.y * s.y};
        }
    }
    auto& slots = skeleton_->slots();
    for (const SlotTimeline& tl : a.slots) {
        Slot& s = slots[size_t(tl.slot)];
        if (!tl.color.empty()) s.color = sample(tl.color, t);
        // Before its first key an attachment timeline leaves the slot alone.
        if (!tl.attachment.empty() && t >= tl.attachment.front().time) {
            // Attachments switch without blending: the last key at or before `t` counts, and the
            // check above ensures there is one.
            auto it = std::upper_bound(tl.attachment.begin(), tl.attachment.end(), t,
                                       [](float x, const SkeletonKey<int>& k) { return x < k.time; });
            s.attachment = (it - 1)->value;
        }
    }
}

void AnimationState::apply() {
    if (!skeleton_) return;
    if (resetPose_) {
        // A new animation starts from the setup pose for the bones it does
        // not key, not from what the previous one left.
        skeleton_->setBonesToSetupPose();
        // Slots are not reset, so colours and attachments set by the game survive a new animation.
        resetPose_ = false;
    }
    // Entries made from other skeleton data are passed over, since their bone and slot indices
    // belong to that data.
    for (const auto& e : tracks_)
        if (e && !e->ended && e->data == skeleton_->sharedData()) applyAnimation(*e->animation, float(e->animationTime()));
}

}  // namespace eng
