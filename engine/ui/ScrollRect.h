#pragma once
// A scroll view: a content rectangle moved within a viewport by dragging,
// by the mouse wheel and through its scrollbars. Normalised positions run
// from 0 (content's left or bottom edge in view) to 1 (its right or top edge
// in view); the vertical position 1 shows the top of the content. Clamped
// movement keeps the content over the viewport; Elastic lets it go past and
// springs it back; Unrestricted does neither. After a drag the content
// glides on and slows down (inertia) unless that is off.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class RectTransform;
class Scrollbar;

class ScrollRect : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    Ref<RectTransform> content;
    // The visible area; its own rectangle when none is set.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    // Canvas units per wheel step.
    float scrollSensitivity = 1;
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;
    UiEvent<Vec2> onValueChanged;

    Vec2 normalizedPosition();
    void setNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition();
    void setHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition();
    void setVerticalNormalizedPosition(float v);
    Vec2 velocity() const { return velocity_; }
    void setVelocity(Vec2 v) { velocity_ = v; }
    void stopMovement() { velocity_ = {}; }

    void onInitializePotentialDrag(PointerEventData& e) override;
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;
    void onScroll(PointerEventData& e) override;
    void lateUpdate() override;

protected:
    void engineEnabled() override;
    void engineDisabled() override;

private:
    RectTransform* viewRect() const;
    // Content and view boxes in the viewport's space.
    void bounds(Rect& view, Rect& contentBox) const;
    Vec2 offsetFor(Vec2 delta) const;
    void setContentPosition(Vec2 p);
    void setNormalized(int axis, float v);
    float normalized(int axis);
    void updateScrollbars();

    Vec2 pointerStart_, contentStart_;
    Vec2 velocity_;
    Vec2 prevPosition_;
    bool dragging_ = false;
    bool hasPrev_ = false;
    bool updatingBars_ = false;
    EventToken hToken_ = 0, vToken_ = 0;
    Ref<Scrollbar> hBound_, vBound_;
};

}  // namespace eng
