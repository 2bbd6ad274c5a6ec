#pragma once
// The animated-skeleton component: a skeleton made from `skeletonData`,
// its animation tracks, and what the renderer draws of it.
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
// × `timeScale`, notifications fire, the pose is applied and the draw data is
// rebuilt.
//
// Drawing: the render module installs the texture asset type and a draw hook
// (setTextureType, setDrawHook). The mesh is drawn with the sorting layer and
// order of the renderer on the skeleton's object, so it sorts with sprites.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_set>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/skeletal/AnimationState.h"
#include "engine/skeletal/Skeleton.h"
#include "engine/skeletal/SkeletonData.h"

namespace eng {

struct SkeletonVertex {
    Vec2 position;  // in the object's local space (multiply by its transform for the scene)
    Vec2 uv;        // [0, 1] from the texture's top-left corner
    Color color;    // skeleton colour × slot colour × attachment colour
};

// One triangle mesh for the whole skeleton, in slot (drawing) order.
struct SkeletonDrawData {
    std::shared_ptr<Asset> texture;  // as the installed texture type loads it; null before render installs one
    std::vector<SkeletonVertex> vertices;
    std::vector<uint32_t> indices;
    uint64_t version = 0;  // bumped at every rebuild
};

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

    const SkeletonDrawData& drawData() const { return draw_; }

    // --- render hooks
    using DrawHook = std::function<void(SkeletonAnimation&, const SkeletonDrawData&)>;
    // Called after each rebuild of a skeleton's draw data.
    static void setDrawHook(DrawHook hook);
    // The asset type that skeleton textures load as.
    static void setTextureType(std::type_index type);

    // --- engine
    void advance(float dt);
    void awake() override;
    void engineEnabled() override;
    void engineDisabled() override;
    static const std::vector<SkeletonAnimation*>& enabledSkeletons();

private:
    void sync();
    void bind(std::shared_ptr<SkeletonData> data);
    void rebuildDrawData();

    std::shared_ptr<SkeletonData> bound_;
    std::unique_ptr<Skeleton> skeleton_;
    AnimationState state_;
    std::string lastSetName_;
    uint64_t generation_ = 0;
    bool binding_ = false;
    SkeletonDrawData draw_;
};

}  // namespace eng
