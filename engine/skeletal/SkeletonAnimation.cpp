#include "engine/skeletal/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace eng {

VELMOR_COMPONENT(SkeletonAnimation, "SkeletonAnimation", "Component") {
    c.field("skeletonData", &SkeletonAnimation::skeletonData);
    c.field("startingAnimation", &SkeletonAnimation::startingAnimation);
    c.field("loop", &SkeletonAnimation::loop);
    c.field("timeScale", &SkeletonAnimation::timeScale);
    c.field("flipX", &SkeletonAnimation::flipX);
}

namespace {
std::vector<SkeletonAnimation*>& enabledList() {
    static std::vector<SkeletonAnimation*> v;
    return v;
}
SkeletonAnimation::DrawHook& drawHook() {
    static SkeletonAnimation::DrawHook h;
    return h;
}
std::type_index& textureType() {
    static std::type_index t = typeid(void);
    return t;
}
}  // namespace

const std::vector<SkeletonAnimation*>& SkeletonAnimation::enabledSkeletons() { return enabledList(); }
void SkeletonAnimation::engineEnabled() { enabledList().push_back(this); }
void SkeletonAnimation::engineDisabled() { std::erase(enabledList(), this); }
void SkeletonAnimation::setDrawHook(DrawHook hook) { drawHook() = std::move(hook); }
void SkeletonAnimation::setTextureType(std::type_index type) { textureType() = type; }

void SkeletonAnimation::awake() { sync(); }

void SkeletonAnimation::sync() {
    if (!binding_ && skeletonData != bound_) bind(skeletonData);
}

Skeleton* SkeletonAnimation::skeleton() {
    sync();
    return skeleton_.get();
}

AnimationState& SkeletonAnimation::state() {
    sync();
    return state_;
}

void SkeletonAnimation::setSkeletonData(std::shared_ptr<SkeletonData> data) {
    skeletonData = std::move(data);
    sync();
}

void SkeletonAnimation::bind(std::shared_ptr<SkeletonData> data) {
    ++generation_;
    // The old tracks end while their skeleton still exists; their handlers
    // see the old skeleton, and a data change they make is taken below.
    binding_ = true;
    state_.setSkeleton(nullptr);
    binding_ = false;
    if (skeletonData != data) data = skeletonData;
    bound_ = std::move(data);
    skeleton_.reset();
    lastSetName_.clear();
    draw_.vertices.clear();
    draw_.indices.clear();
    draw_.texture.reset();
    if (!bound_) return;
    skeleton_ = std::make_unique<Skeleton>(bound_);
    skeleton_->setFlipX(flipX);
    state_.setSkeleton(skeleton_.get());
    if (!startingAnimation.empty()) setAnimationName(startingAnimation);
    state_.apply();
    skeleton_->updateWorldTransform();
    rebuildDrawData();
}

std::string SkeletonAnimation::animationName() {
    sync();
    auto e = state_.current(0);
    return e ? e->animationName : std::string();
}

void SkeletonAnimation::setAnimationName(const std::string& name) {
    sync();
    if (name == lastSetName_) return;
    lastSetName_ = name;
    if (name.empty())
        state_.clearTrack(0);
    else
        state_.setAnimation(0, name, loop);
}

void SkeletonAnimation::advance(float dt) {
    sync();
    if (!skeleton_) return;
    Ref<SkeletonAnimation> self(this);
    const uint64_t gen = generation_;
    const float scale = std::isfinite(timeScale) ? std::max(0.0f, timeScale) : 0.0f;
    state_.update(double(dt) * double(scale));
    // A handler that replaced the skeleton has posed the new one already.
    if (!self || generation_ != gen || !skeleton_) return;
    state_.apply();
    skeleton_->updateWorldTransform();
    rebuildDrawData();
}

void SkeletonAnimation::rebuildDrawData() {
    draw_.vertices.clear();
    draw_.indices.clear();
    ++draw_.version;
    if (!skeleton_) return;
    if (textureType() != std::type_index(typeid(void))) draw_.texture = bound_->texture(textureType());
    auto& bones = skeleton_->bones();
    for (const Slot& slot : skeleton_->slots()) {
        const AttachmentData* a = slot.currentAttachment();
        if (!a) continue;
        const Bone& bone = bones[size_t(slot.bone)];
        const Color c = skeleton_->color * slot.color * a->color;
        const uint32_t base = uint32_t(draw_.vertices.size());
        for (size_t i = 0; i < a->vertices.size(); ++i) draw_.vertices.push_back({bone.toSkeleton(a->vertices[i]), a->uvs[i], c});
        for (uint32_t idx : a->triangles) draw_.indices.push_back(base + idx);
    }
    if (const DrawHook& hook = drawHook()) hook(*this, draw_);
}

}  // namespace eng
