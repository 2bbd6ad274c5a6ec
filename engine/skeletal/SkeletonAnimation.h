#pragma once
// The animated-skeleton component: a skeleton made from `skeletonData`,
// its animation tracks, and the mesh that draws it.
//
// The game's usual calls:
// - setAnimationName(name) starts `name` on track 0 with the current `loop`
//   flag; the empty name empties track 0; the name set last by this call
//   again does nothing (even when that animation has ended since);
//   animationName() reads what plays on track 0 now ("" while it is empty).
// - state().setAnimation(track, name, loop) always starts from the beginning;
//   state().clearTracks(); state().start/end/complete/event notifications
//   (AnimationState.h).
// - `loop`, `timeScale` (0 freezes on the current frame), skeleton()->
//   setFlipX / scaleX, skeleton()->findSlot(name)->setColor(c),
//   skeleton()->setAttachment(slot, attachment).
// Once per frame, in the animate phase, the tracks advance by the frame time
// times `timeScale`, notifications fire, the pose is applied and the mesh is
// rebuilt.
//
// Drawing: the skeleton is one mesh, in slot order, handed to the
// MeshRenderer on its object (one is added when the object has none). That
// renderer's sorting layer and order sort the skeleton among sprites, and
// its colour tints the whole skeleton.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/skeletal/AnimationState.h"
#include "engine/skeletal/Skeleton.h"
#include "engine/skeletal/SkeletonData.h"

namespace eng {

class SkeletonAnimation : public Component {
public:
    // Scene fields.
    std::shared_ptr<SkeletonData> skeletonData;
    std::string startingAnimation;  // played when the skeleton is made (with `loop`)
    bool loop = false;
    float timeScale = 1;
    bool flipX = false;  // the skeleton starts mirrored

    // Null without skeleton data.
    Skeleton* skeleton();
    AnimationState& state();
    std::string animationName();
    void setAnimationName(const std::string& name);
    // Replaces the skeleton: every track ends, the new skeleton takes its
    // setup pose and plays `startingAnimation`.
    void setSkeletonData(std::shared_ptr<SkeletonData> data);

    // The renderer that draws this skeleton (null while it has no data). Its
    // mesh holds the vertices in the object's local space, their uvs, the
    // colour skeleton x slot x attachment of each, and the triangles.
    MeshRenderer* meshRenderer();

    // --- engine
    void advance(float dt);
    void awake() override;
    void engineEnabled() override;
    void engineDisabled() override;
    static const std::vector<SkeletonAnimation*>& enabledSkeletons();

private:
    void sync();
    void bind(std::shared_ptr<SkeletonData> data);
    void rebuildMesh();

    std::shared_ptr<SkeletonData> bound_;
    std::unique_ptr<Skeleton> skeleton_;
    AnimationState state_;
    std::string lastSetName_;
    uint64_t generation_ = 0;
    bool binding_ = false;
    Ref<MeshRenderer> renderer_;
};

}  // namespace eng
