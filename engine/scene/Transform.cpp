/*
 * Stores each pose relative to the parent and derives world values on request. Setters write the
 * local value and call markDirty, which bumps the version, tells the listeners and invalidates the
 * cached matrices below; localToWorldMatrix rebuilds them when next read. Re-parenting links both
 * sides of the tree, moves the subtree to the new parent's scene, and finally lets the GameObject
 * settle its active state.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

void Transform::markDirty() {
    // Children of an already-dirty transform are dirty too, so stop there;
    // listeners still hear about every change.
    ++version_;
    for (Component* c : listeners_) c->transformChanged();
    if (dirty_) {
        for (Transform* ch : children_)
            if (!ch->dirty_) ch->markDirty();
        return;
    }
    dirty_ = true;
    for (Transform* ch : children_) ch->markDirty();
}

// Recurses upward until it meets a clean ancestor, so one read refreshes the whole dirty chain
// above it. The returned reference is to the cache itself, and a later rebuild changes what it
// shows.
const Mat4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    markDirty();
}
void Transform::setLocalRotation(Quat q) {
    localRotation_ = q.normalized();
    markDirty();
}
void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    markDirty();
}

Vec3 Transform::position() const {
    const Mat4& m = localToWorldMatrix();
    return {m.at(0, 3), m.at(1, 3), m.at(2, 3)};
}

void Transform::setPosition(Vec3 p) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

// Multiplies quaternions up the chain instead of reading the matrix, so scale does not enter. Each
// ancestor goes on the left because its rotation applies after the child's.
Quat Transform::rotation() const {
    Quat q = localRotation_;
    for (Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
    return q;
}

void Transform::setRotation(Quat q) {
    setLocalRotation(parent_ ? parent_->rotation().inverse() * q : q);
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (Transform* t = parent_; t; t = t->parent_) s = Vec3::scale(s, t->localScale_);
    return s;
}

// A child lives in the scene of its new root.
void setSceneRecursive(Transform* t, int scene) {
    t->gameObject()->scene_ = scene;
    for (Transform* ch : t->children()) setSceneRecursive(ch, scene);
}

void Transform::detach() {
    if (!parent_) return;
    std::erase(parent_->children_, this);
    ++parent_->hierarchyVersion_;
    parent_ = nullptr;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->isChildOf(this)) return;  // would make a cycle
    // The world pose must be read before detach(), since these getters walk parent_.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    detach();
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        ++parent->hierarchyVersion_;
        setSceneRecursive(this, parent->gameObject()->sceneHandle());
    }
    if (worldPositionStays) {
        if (parent) {
            localPosition_ = parent->inverseTransformPoint(wp);
            localRotation_ = (parent->rotation().inverse() * wr).normalized();
            Vec3 ps = parent->lossyScale();
            // A zero parent axis cannot be divided out, so the local scale becomes 0 there.
            // Otherwise a world scale of 6 under a parent scale of 3 is stored as 2.
            localScale_ = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0};
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    dirty_ = false;  // force a full refresh below
    markDirty();
    if (GameObject* go = gameObject()) go->refreshActive(parent ? parent->gameObject()->activeInHierarchy() : true);
}

// Takes the first child matching each name and does not back up: if two children are called A and
// just the second holds B, "A/B" gives null. An empty path gives null too.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* ch : cur->children_)
            if (ch->gameObject()->name() == part) {
                next = ch;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::isChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return int(it - parent_->children_.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& v = parent_->children_;
    // Removal comes first, so the index counts among the remaining siblings: in [A, B, C], moving
    // A to 2 gives [B, C, A], and 3 is clamped to 2.
    std::erase(v, this);
    index = std::clamp(index, 0, int(v.size()));
    v.insert(v.begin() + index, this);
    ++parent_->hierarchyVersion_;
}

}  // namespace eng
