/*
 * Plays animations on a game object's skeleton and writes the posed attachments as triangles into
 * a `MeshRenderer`. The accessors call `sync` first, which rebinds when `skeletonData` differs
 * from what is bound, so a plain assignment to the field takes effect at the next access.
 * `advance` updates tracks, applies poses, recomputes world transforms and rebuilds the mesh in
 * that order, as each step reads what the one before wrote.
 */
#include "engine/skeletal/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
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
}  // namespace

const std::vector<SkeletonAnimation*>& SkeletonAnimation::enabledSkeletons() { return enabledList(); }
void SkeletonAnimation::engineEnabled() { enabledList().push_back(this); }
// The list holds plain pointers, so a component has to leave it before it is destroyed.
void SkeletonAnimation::engineDisabled() { std::erase(enabledList(), this); }

void SkeletonAnimation::awake() { sync(); }

void SkeletonAnimation::sync() {
    // `binding_` keeps handlers that call back during `bind` from starting a second bind inside
    // the first.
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

MeshRenderer* SkeletonAnimation::meshRenderer() {
    sync();
    return skeleton_ ? renderer_.get() : nullptr;
}

void SkeletonAnimation::setSkeletonData(std::shared_ptr<SkeletonData> data) {
    skeletonData = std::move(data);
    sync();
}

void SkeletonAnimation::bind(std::shared_ptr<SkeletonData> data) {
    // Lets `advance` notice that a handler rebound the skeleton during its update.
    ++generation_;
    // The old tracks end while their skeleton still exists; their handlers
    // see the old skeleton, and a data change they make is taken below.
    binding_ = true;
    state_.setSkeleton(nullptr);
    binding_ = false;
    if (skeletonData != data) data = skeletonData;
    bound_ = std::move(data);
    skeleton_.reset();
    // Without this, `setAnimationName` would ignore a name equal to the one last set on the old
    // skeleton.
    lastSetName_.clear();
    if (MeshRenderer* mr = renderer_.get()) mr->mesh = {};
    if (!bound_) return;
    if (!renderer_) {
        renderer_ = gameObject()->getComponent<MeshRenderer>();
        if (!renderer_) renderer_ = gameObject()->addComponent<MeshRenderer>();
    }
    if (MeshRenderer* mr = renderer_.get()) mr->texture = std::dynamic_pointer_cast<Texture>(bound_->texture(typeid(Texture)));
    skeleton_ = std::make_unique<Skeleton>(bound_);
    skeleton_->setFlipX(flipX);
    state_.setSkeleton(skeleton_.get());
    if (!startingAnimation.empty()) setAnimationName(startingAnimation);
    // Poses and builds the mesh at once, so it is filled without waiting for the first `advance`.
    state_.apply();
    skeleton_->updateWorldTransform();
    rebuildMesh();
}

std::string SkeletonAnimation::animationName() {
    sync();
    auto e = state_.current(0);
    return e ? e->animationName : std::string();
}

void SkeletonAnimation::setAnimationName(const std::string& name) {
    sync();
    // Compares with the name last set, not with what is playing: setting "jump" again after a
    // one-shot "jump" has ended does nothing until another name, or the empty one, is set between.
    // An unknown name is remembered too, so repeating it does not log again.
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
    // A handler may remove this component during the update, so `self` is tested before any member
    // is read.
    Ref<SkeletonAnimation> self(this);
    const uint64_t gen = generation_;
    // A negative, infinite or NaN scale stops time; the pose is still applied and the mesh rebuilt
    // below.
    const float scale = std::isfinite(timeScale) ? std::max(0.0f, timeScale) : 0.0f;
    state_.update(double(dt) * double(scale));
    // A handler that replaced the skeleton has posed the new one already.
    if (!self || generation_ != gen || !skeleton_) return;
    state_.apply();
    skeleton_->updateWorldTransform();
    rebuildMesh();
}

void SkeletonAnimation::rebuildMesh() {
    MeshRenderer* mr = renderer_.get();
    if (!mr || !skeleton_) return;
    Mesh& m = mr->mesh;
    m.vertices.clear();
    m.uv.clear();
    m.colors.clear();
    m.triangles.clear();
    auto& bones = skeleton_->bones();
    // Attachments are appended in slot order, and slots showing none add nothing.
    for (const Slot& slot : skeleton_->slots()) {
        const AttachmentData* a = slot.currentAttachment();
        if (!a) continue;
        const Bone& bone = bones[size_t(slot.bone)];
        const Color c = skeleton_->color * slot.color * a->color;
        const int base = int(m.vertices.size());
        // Needs a uv for each vertex, as both are read with the same index.
        for (size_t i = 0; i < a->vertices.size(); ++i) {
            const Vec2 p = bone.toSkeleton(a->vertices[i]);
            m.vertices.push_back({p.x, p.y, 0});
            // Skeleton uvs count down from the texture's top; the mesh's count up.
            m.uv.push_back({a->uvs[i].x, 1.0f - a->uvs[i].y});
            m.colors.push_back(c);
        }
        // Attachment indices count from 0, so they are shifted past the vertices already added:
        // after a first attachment of 4 vertices, index 2 of the next becomes 6.
        for (uint32_t idx : a->triangles) m.triangles.push_back(base + int(idx));
    }
}

}  // namespace eng
