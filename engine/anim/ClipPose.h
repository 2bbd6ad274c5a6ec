#pragma once
// The engine side shared by the animator and the legacy clip player: the
// properties a set of clips animate under one object, resolved once, and the
// pose buffers that clips are sampled into, blended and written out.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/PropertyBindings.h"
#include "engine/core/Object.h"

namespace eng {

class GameObject;

// One sampled value per channel; `has` marks the channels a clip keyed.
struct ClipPose {
    struct Sample {
        float value = 0;
        std::shared_ptr<Asset> asset;
        bool has = false;
    };
    std::vector<Sample> samples;
    void reset(size_t n) {
        samples.resize(n);
        for (Sample& s : samples) {
            s.has = false;
            s.asset.reset();
        }
    }
};

class ClipTargets {
public:
    // Forgets every channel; clips are resolved again under `root`.
    void reset(GameObject* root);
    size_t channelCount() const { return channels_.size(); }

    // Resolves the curves of `clip` (once per clip) and returns, per curve,
    // its channel or -1 when the curve names nothing that exists (logged once).
    const std::vector<int>& channelsOf(const std::shared_ptr<AnimationClip>& clip);

    // Samples `clip` at clip time `time` into `pose` (sized to the channels).
    void sample(const std::shared_ptr<AnimationClip>& clip, double time, ClipPose& pose);
    // The property's present value (for blending from what is shown).
    float current(int channel) const;
    // Assets and on/off values switch in blends instead of passing between.
    bool isDiscrete(int channel) const {
        const PropertyBinding* b = channels_[size_t(channel)].binding;
        return b->kind == PropertyKind::Asset || b->discrete;
    }
    // Writes every keyed channel of `pose` to its property.
    void write(const ClipPose& pose);

private:
    struct Channel {
        Ref<Object> target;
        const PropertyBinding* binding = nullptr;
        int colorChannel = -1;
    };
    int channelFor(const ClipCurve& curve);

    Ref<GameObject> root_;
    std::vector<Channel> channels_;
    std::unordered_map<std::string, int> byKey_;
    std::unordered_map<const AnimationClip*, std::pair<std::shared_ptr<AnimationClip>, std::vector<int>>> clips_;
};

}  // namespace eng
