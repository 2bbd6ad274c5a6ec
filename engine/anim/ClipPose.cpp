/*
 * Maps a clip's curves onto properties of live objects and moves values between the two. Each
 * distinct mix of path, component and property that resolves gets one channel, and a pose holds
 * one sample per channel index, so poses from several clips line up. reset sets the root and comes
 * first; sample then resolves a clip's curves on first use and fills a pose, and write puts that
 * pose into the objects. Curves that cannot be resolved map to -1 and are passed over.
 */
#include "engine/anim/ClipPose.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace eng {

// Drops all lookups along with the old root, so channel indices and poses from before no longer
// fit. It is also what lets curves that failed to resolve be tried again.
void ClipTargets::reset(GameObject* root) {
    root_ = root;
    channels_.clear();
    byKey_.clear();
    clips_.clear();
}

int ClipTargets::channelFor(const ClipCurve& curve) {
    // The line breaks keep the parts apart: path "a" with component "bc" must not share a key with
    // "ab" and "c".
    std::string key = curve.path + '\n' + curve.component + '\n' + curve.property;
    if (auto it = byKey_.find(key); it != byKey_.end()) return it->second;

    int index = -1;
    GameObject* root = root_.get();
    PropertyBindings::Found found = PropertyBindings::find(curve.component, curve.property);
    const bool assetCurve = found.binding && found.binding->kind == PropertyKind::Asset;
    if (!found.binding) {
        logWarning("Animation on \"", root ? root->path() : "?", "\": no animatable property ", curve.component, ".",
                   curve.property);
    } else if (assetCurve != curve.isAsset) {
        logWarning("Animation on \"", root ? root->path() : "?", "\": ", curve.component, ".", curve.property,
                   curve.isAsset ? " is not an asset property" : " takes asset keys");
    } else if (root) {
        GameObject* go = root;
        if (!curve.path.empty()) {
            Transform* t = root->transform()->find(curve.path);
            go = t ? t->gameObject() : nullptr;
        }
        Object* target = nullptr;
        if (!go)
            logWarning("Animation on \"", root->path(), "\": no child \"", curve.path, "\"");
        else if (curve.component == "GameObject")
            target = go;
        else if (!(target = go->getComponent(curve.component)))
            logWarning("Animation on \"", root->path(), "\": \"", go->path(), "\" has no ", curve.component);
        if (target) {
            index = int(channels_.size());
            channels_.push_back({Ref<Object>(target), found.binding, found.channel});
        }
    }
    // Failures are stored as -1 too, so a warning comes once per key rather than on each sample; a
    // child added later stays unresolved until reset.
    byKey_.emplace(std::move(key), index);
    return index;
}

const std::vector<int>& ClipTargets::channelsOf(const std::shared_ptr<AnimationClip>& clip) {
    auto it = clips_.find(clip.get());
    if (it != clips_.end()) return it->second.second;
    std::vector<int> map;
    map.reserve(clip->curves.size());
    for (const ClipCurve& c : clip->curves) map.push_back(channelFor(c));
    // The clip pointer stored beside the map keeps the clip alive, so its address cannot be reused
    // by another clip while it serves as the key.
    return clips_.emplace(clip.get(), std::make_pair(clip, std::move(map))).first->second.second;
}

void ClipTargets::sample(const std::shared_ptr<AnimationClip>& clip, double time, ClipPose& pose) {
    if (!clip) return;
    const std::vector<int>& map = channelsOf(clip);
    // Comes after channelsOf, which may have added channels: with 3 known and 2 new ones the pose
    // grows to 5. Samples the clip does not touch keep what they held, so clearing a pose is left
    // to the caller.
    pose.samples.resize(channels_.size());
    const float t = float(clip->clipTime(time));
    for (size_t i = 0; i < map.size(); ++i) {
        const int ch = map[i];
        if (ch < 0) continue;
        const ClipCurve& curve = clip->curves[i];
        ClipPose::Sample& s = pose.samples[size_t(ch)];
        s.has = true;
        if (curve.isAsset)
            s.asset = curve.asset(curve.assetKeyAt(t), channels_[size_t(ch)].binding->assetType);
        else
            s.value = curve.sample(t, channels_[size_t(ch)].binding->discrete);
    }
}

// Reads what the object holds now; a missing target or an asset channel gives 0. channel must be a
// real index, not the -1 of an unresolved curve.
float ClipTargets::current(int channel) const {
    const Channel& c = channels_[size_t(channel)];
    Object* o = c.target.get();
    if (!o) return 0;
    if (c.binding->kind == PropertyKind::Float) return c.binding->getFloat(*o);
    if (c.binding->kind == PropertyKind::Color) {
        Color col = c.binding->getColor(*o);
        const float v[] = {col.r, col.g, col.b, col.a};
        return v[c.colorChannel];
    }
    return 0;
}

void ClipTargets::write(const ClipPose& pose) {
    // Channels of one colour property are gathered so the property is read
    // and set once, keeping the channels no clip keyed.
    struct ColorWrite {
        Object* target;
        const PropertyBinding* binding;
        Color color;
    };
    std::vector<ColorWrite> colors;
    const size_t n = std::min(pose.samples.size(), channels_.size());
    for (size_t i = 0; i < n; ++i) {
        const ClipPose::Sample& s = pose.samples[i];
        if (!s.has) continue;
        const Channel& c = channels_[i];
        Object* o = c.target.get();
        if (!o) continue;
        switch (c.binding->kind) {
            case PropertyKind::Float:
                // Unchanged values are not written, so a still pose does not
                // mark transforms as moved every frame.
                if (c.binding->getFloat(*o) != s.value) c.binding->setFloat(*o, s.value);
                break;
            case PropertyKind::Asset:
                c.binding->setAsset(*o, s.asset);
                break;
            case PropertyKind::Color: {
                ColorWrite* w = nullptr;
                for (ColorWrite& cw : colors)
                    if (cw.target == o && cw.binding == c.binding) w = &cw;
                // The first channel of a colour reads the whole property; later ones change that
                // same copy. Keying only alpha to 0.5 on (1, 0, 0, 1) thus sets (1, 0, 0, 0.5).
                if (!w) {
                    colors.push_back({o, c.binding, c.binding->getColor(*o)});
                    w = &colors.back();
                }
                float* ch[] = {&w->color.r, &w->color.g, &w->color.b, &w->color.a};
                *ch[c.colorChannel] = s.value;
                break;
            }
        }
    }
    for (ColorWrite& w : colors)
        if (w.binding->getColor(*w.target) != w.color) w.binding->setColor(*w.target, w.color);
}

}  // namespace eng
