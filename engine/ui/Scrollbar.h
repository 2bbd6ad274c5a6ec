#pragma once
// A scrollbar, also used as a slider: a handle of `size` (a fraction of the
// track) at `value` (0 to 1) along the track, which is the handle's parent.
// Dragging the handle moves it with the pointer; pressing the track beside
// the handle moves it a page (its size) towards the pointer, again every
// 0.1 s while held; left and right (or up and down, along its direction)
// step it by a tenth, or one step when it has steps. Every change of value
// raises onValueChanged.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class RectTransform;

class Scrollbar : public Selectable,
                  public BeginDragHandler,
                  public DragHandler,
                  public InitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    // Clamped to 0..1 (and to its steps when it has some).
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float size() const { return size_; }
    void setSize(float s);
    int numberOfSteps() const { return steps_; }
    void setNumberOfSteps(int n);
    // The change of a key step.
    float stepSize() const { return steps_ > 1 ? 1.0f / float(steps_ - 1) : 0.1f; }

    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    void onInitializePotentialDrag(PointerEventData& e) override;
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onMove(AxisEventData& e) override;
    void update() override;

protected:
    void engineEnabled() override;

private:
    friend struct ScrollbarFields;
    int axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
    bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
    void set(float v, bool notify);
    void updateVisuals();
    void dragTo(Vec2 screen);
    void pageTowards(Vec2 screen);

    float value_ = 0;
    float size_ = 0.2f;
    int steps_ = 0;
    Vec2 offset_;
    bool paging_ = false;
    int pagingPointer_ = 0;
    float nextPage_ = 0;
};

}  // namespace eng
