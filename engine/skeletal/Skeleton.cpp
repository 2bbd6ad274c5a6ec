/*
 * Builds bones and slots in the order of the skeleton data, so an index into the data is also an
 * index here, and turns local poses into world matrices. The setup methods write local values
 * only; `updateWorldTransform` has to run after a change to them or to `scaleX`/`scaleY` before
 * the world pose follows.
 */
#include "engine/skeletal/Skeleton.h"

#include <cmath>

namespace eng {

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    bones_.resize(data_->bones.size());
    for (size_t i = 0; i < bones_.size(); ++i) {
        // Points into the data that `data_` shares ownership of, so the pointer holds as long as
        // this skeleton keeps it.
        bones_[i].data = &data_->bones[i];
        bones_[i].parent = data_->bones[i].parent;
    }
    slots_.resize(data_->slots.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].data = &data_->slots[i];
        slots_[i].bone = data_->slots[i].bone;
    }
    setToSetupPose();
    updateWorldTransform();
}

Bone* Skeleton::findBone(std::string_view name) {
    for (Bone& b : bones_)
        if (b.data->name == name) return &b;
    return nullptr;
}

Slot* Skeleton::findSlot(std::string_view name) {
    for (Slot& s : slots_)
        if (s.data->name == name) return &s;
    return nullptr;
}

bool Skeleton::setAttachment(std::string_view slot, std::string_view attachment) {
    Slot* s = findSlot(slot);
    if (!s) return false;
    if (attachment.empty()) {
        s->attachment = -1;
        return true;
    }
    int i = s->data->findAttachment(attachment);
    // Checked before writing, because -1 in the slot would mean that nothing is shown.
    if (i < 0) return false;
    s->attachment = i;
    return true;
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& b : bones_) {
        b.position = b.data->position;
        b.angle = b.data->angle;
        b.scale = b.data->scale;
    }
}

void Skeleton::setSlotsToSetupPose() {
    for (Slot& s : slots_) {
        s.color = s.data->color;
        s.attachment = s.data->attachment;
    }
}

void Skeleton::updateWorldTransform() {
    // Parents precede their children in the data, so one pass suffices.
    for (Bone& b : bones_) {
        const float r = b.angle * kDeg2Rad;
        const float cs = std::cos(r), sn = std::sin(r);
        // Local matrix: translate · rotate · scale.
        const float la = cs * b.scale.x, lb = -sn * b.scale.y;
        const float lc = sn * b.scale.x, ld = cs * b.scale.y;
        float pa, pb, pc, pd;
        Vec2 pw;
        if (b.parent >= 0) {
            const Bone& p = bones_[size_t(b.parent)];
            pa = p.a, pb = p.b, pc = p.c, pd = p.d, pw = p.world;
        } else {
            // The whole-skeleton scale stands in for a root's parent and reaches children through
            // it. With `scaleX` -1, a root at (10, 5) lands at (-10, 5).
            pa = scaleX, pb = 0, pc = 0, pd = scaleY, pw = {};
        }
        b.a = pa * la + pb * lc;
        b.b = pa * lb + pb * ld;
        b.c = pc * la + pd * lc;
        b.d = pc * lb + pd * ld;
        // The parent's matrix moves the local position: under a parent at (10, 0) turned by 90
        // degrees, a child at (5, 0) lands at (10, 5).
        b.world = {pa * b.position.x + pb * b.position.y + pw.x, pc * b.position.x + pd * b.position.y + pw.y};
    }
}

}  // namespace eng
