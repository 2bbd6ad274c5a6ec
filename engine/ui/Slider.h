#pragma once
// A slider: a value between minValue and maxValue (whole numbers when
// asked), shown by a fill that grows from the start of the track and a
// handle at the value. A press on the track jumps to the pointer, a drag
// follows it (a press on the handle keeps where it was held); the keys step
// by a tenth of the range, or by one for whole numbers. Every change raises
// onValueChanged.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class RectTransform;

class Slider : public Selectable, public DragHandler, public InitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    UiEvent<float> onValueChanged;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    void setMinValue(float v);
    void setMaxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void setWholeNumbers(bool b);
    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // 0 at minValue, 1 at maxValue.
    float normalizedValue() const;
    void setNormalizedValue(float n);

    void onPointerDown(PointerEventData& e) override;
    void onInitializePotentialDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onMove(AxisEventData& e) override;

protected:
    void engineEnabled() override;

private:
    friend struct SliderFields;
    int axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
    bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
    float clampValue(float v) const;
    void set(float v, bool notify);
    void updateVisuals();
    void dragTo(Vec2 screen);
    RectTransform* track() const;

    float min_ = 0, max_ = 1;
    bool whole_ = false;
    float value_ = 0;
    Vec2 offset_;
};

}  // namespace eng
