#pragma once
// One posed skeleton made from skeleton data: bones with their local and
// world transforms, and slots with their colour and shown attachment.
//
// The game tints slots (Slot::setColor), switches attachments
// (setAttachment), and mirrors the whole skeleton (scaleX/scaleY or
// setFlipX/setFlipY). Animations set only what they key: a colour or an
// attachment that no playing animation keys keeps what the game gave it.
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/skeletal/SkeletonData.h"

namespace eng {

struct Bone {
    const BoneData* data = nullptr;
    int parent = -1;
    // Local pose, relative to the parent bone.
    Vec2 position;
    float angle = 0;
    Vec2 scale{1, 1};
    // World pose in the skeleton's space (the object's local space):
    // p' = (a·x + b·y + x0, c·x + d·y + y0).
    float a = 1, b = 0, c = 0, d = 1;
    Vec2 world;

    const std::string& name() const { return data->name; }
    Vec2 toSkeleton(Vec2 p) const { return {a * p.x + b * p.y + world.x, c * p.x + d * p.y + world.y}; }
};

struct Slot {
    const SlotData* data = nullptr;
    int bone = 0;
    Color color;
    int attachment = -1;

    const std::string& name() const { return data->name; }
    void setColor(Color c) { color = c; }
    // The attachment shown, or null.
    const AttachmentData* currentAttachment() const {
        return attachment >= 0 ? &data->attachments[size_t(attachment)] : nullptr;
    }
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& sharedData() const { return data_; }
    std::vector<Bone>& bones() { return bones_; }
    std::vector<Slot>& slots() { return slots_; }
    Bone* findBone(std::string_view name);
    Slot* findSlot(std::string_view name);

    // Shows the named attachment of the named slot; the empty name shows
    // none. False (and nothing changes) when the slot or attachment is unknown.
    bool setAttachment(std::string_view slot, std::string_view attachment);

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    // Recomputes every bone's world pose from the local poses.
    void updateWorldTransform();

    // Whole-skeleton scale: a negative scale mirrors.
    float scaleX = 1, scaleY = 1;
    bool flipX() const { return scaleX < 0; }
    bool flipY() const { return scaleY < 0; }
    void setFlipX(bool f) { scaleX = f ? -std::fabs(scaleX) : std::fabs(scaleX); }
    void setFlipY(bool f) { scaleY = f ? -std::fabs(scaleY) : std::fabs(scaleY); }
    // Multiplies every slot's colour when drawn.
    Color color;

private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
};

}  // namespace eng
