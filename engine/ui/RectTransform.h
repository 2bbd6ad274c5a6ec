#pragma once
// The rectangle of a UI object, placed against its parent's rectangle.
//
// Each UI object carries a RectTransform beside its Transform. The anchors
// are fractions of the parent's rectangle (0,0 its lower-left corner, 1,1 its
// upper-right); the pivot is the fraction of the object's own rectangle that
// sits at the object's local position. The size is the parent's size times
// (anchorMax - anchorMin) plus sizeDelta, so with equal anchors sizeDelta is
// the size. anchoredPosition is the pivot's offset from the anchor point.
//
// The RectTransform keeps the Transform's local x and y equal to
//   parent rect min + parent size * lerp(anchorMin, anchorMax, pivot) + anchoredPosition
// whenever any of these change, including when the parent is resized; the
// local z, rotation and scale are the Transform's own. Code may also move
// the Transform directly (local or world position): the RectTransform then
// takes the new anchored position from it. A parent without a RectTransform
// counts as an empty rectangle at its origin.
//
// The RectTransform takes charge of the Transform when its object first
// wakes up, at the next frame start, or when any of its members is used,
// whichever comes first. Then an anchored position given by the data (or
// copied from a template) places the object; without one the rectangle
// keeps the object where it is. So code that moves the Transform of a copy
// made inactive, before it ever woke up, calls bind() first.
//
// Scene fields: "anchorMin", "anchorMax", "pivot", "sizeDelta",
// "anchoredPosition" (which places the object; the object's "position" only
// gives it its z).
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldTraits.h"

namespace eng {

class Canvas;

class RectTransform : public Component {
public:
    RectTransform();
    ~RectTransform() override;

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 anchoredPosition() const;
    void setAnchorMin(Vec2 v);
    void setAnchorMax(Vec2 v);
    void setAnchors(Vec2 min, Vec2 max);
    void setPivot(Vec2 v);
    void setSizeDelta(Vec2 v);
    void setAnchoredPosition(Vec2 v);

    // Edges relative to the anchors: lower-left and upper-right corners of
    // the rectangle minus their anchor points.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);

    // Stretches over the whole parent: anchors 0 and 1, offsets 0.
    void fillParent();
    // Sets the width (axis 0) or height (axis 1) whatever the anchors.
    void setSizeWithCurrentAnchors(int axis, float size);

    // The rectangle in the object's local space (the pivot at 0,0).
    Rect rect() const;
    Vec2 size() const;
    // Corners in local or world space: lower-left, upper-left, upper-right,
    // lower-right (the platform's order, which the game relies on).
    void getLocalCorners(Vec3 out[4]) const;
    void getWorldCorners(Vec3 out[4]) const;

    // World point -> point in this rectangle's local space (the pivot at 0,0).
    Vec2 worldToLocal(Vec3 world) const;
    Vec3 localToWorld(Vec2 local) const;
    // Is the world point inside the rectangle?
    bool containsWorldPoint(Vec3 world) const;
    // Screen point (pixels, origin bottom-left) <-> local point, through the
    // canvas the rectangle is on (the screen itself without one).
    Vec2 screenToLocal(Vec2 screen) const;
    Vec2 localToScreen(Vec2 local) const;
    bool containsScreenPoint(Vec2 screen) const;

    RectTransform* parentRect() const;
    // The nearest enabled canvas at or above this object (null without one).
    Canvas* canvas() const;

    // Bumped whenever the rectangle's size or placement may have changed,
    // including through a parent; graphics cache their meshes against it.
    uint64_t layoutVersion() const;

    // Engine side: the canvas drives the root rectangle of a screen canvas
    // (its size is the screen's, its Transform placed by the canvas).
    void setDrivenSize(Vec2 size);
    void clearDriven() { driven_ = false; }
    bool driven() const { return driven_; }

    // Binds to the Transform now (done on first use; exposed for loaders
    // and the UI system, which bind new rectangles at the frame start).
    void bind() const;
    static void bindPending();

protected:
    void awake() override;
    void transformChanged() override;

private:
    friend struct RectTransformFields;
    Vec2 anchorReference(const Rect& parent) const;
    Rect parentRectValue() const;
    // Writes the local x and y from the anchored position.
    void apply() const;
    // The rectangle changed: children follow.
    void changed() const;
    static uint64_t& globalVersion();

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    // The anchored position, and whether it came from data (a scene, a
    // template, a copy): then it places the object when the rectangle
    // binds; otherwise the rectangle takes it from where the Transform is.
    struct Anchored {
        Vec2 value;
        bool given = false;
    };
    friend struct FieldTraits<Anchored>;
    mutable Anchored anchored_;

    mutable bool bound_ = false;
    mutable bool writing_ = false;
    mutable Vec2 written_{};               // local x, y as last written or seen
    mutable const void* lastParent_ = nullptr;
    mutable uint64_t version_ = 1;
    bool driven_ = false;
};

// Reads the RectTransform of an object (null without one).
RectTransform* rectOf(const Component* c);

}  // namespace eng
