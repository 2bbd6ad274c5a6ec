#pragma once
// Base of the controls the player can point at, press and reach with the
// keys: a state (normal, highlighted, pressed, selected, disabled) shown by
// cross-fading its target graphic's tint to the colour set's colour, in
// unscaled time; and neighbours for key navigation.
//
// Navigation modes: None (never selected by the keys or a press), Horizontal
// or Vertical (only along that axis), Automatic (the best placed control in
// the direction asked: ahead of this one's edge, near, and in line), and
// Explicit (the neighbours the scene names).
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldTraits.h"
#include "engine/ui/EventSystem.h"

namespace eng {

class Graphic;
class RectTransform;
class Selectable;

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
    bool operator==(const ColorBlock&) const = default;
    static void describe(StructFields<ColorBlock>& f);
};

struct Navigation {
    enum class Mode { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };
    Mode mode = Mode::Automatic;
    Ref<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;
    static void describe(StructFields<Navigation>& f);
};

enum class SelectionTransition { None = 0, ColorTint = 1 };
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public SelectHandler,
                   public DeselectHandler,
                   public MoveHandler {
public:
    Selectable();
    ~Selectable() override;

    bool interactable() const { return interactable_; }
    void setInteractable(bool b);
    // Interactable itself and under no canvas group that forbids it.
    bool isInteractable() const;

    SelectionTransition transition = SelectionTransition::ColorTint;
    const ColorBlock& colors() const { return colors_; }
    void setColors(const ColorBlock& c);
    Ref<Graphic> targetGraphic;
    Navigation navigation;

    // Makes this the selected object.
    void select();
    bool isSelected() const;
    SelectionState currentState() const { return state_; }
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }

    Selectable* findSelectableOnLeft();
    Selectable* findSelectableOnRight();
    Selectable* findSelectableOnUp();
    Selectable* findSelectableOnDown();
    // The best candidate in world direction `dir` (Automatic rules).
    Selectable* findSelectable(Vec3 dir);

    RectTransform* rectTransform() const;

    // Enabled selectables on active objects, of every world.
    static const std::vector<Selectable*>& allSelectables();
    // Engine side: brings every control's look up to date (canvas groups
    // may have changed, a pressed flash may be over).
    static void refreshAll();

    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    void onPointerEnter(PointerEventData& e) override;
    void onPointerExit(PointerEventData& e) override;
    void onSelect(BaseEventData& e) override;
    void onDeselect(BaseEventData& e) override;
    void onMove(AxisEventData& e) override;

protected:
    void awake() override;
    void engineEnabled() override;
    void engineDisabled() override;
    // Shows `state`; subclasses may show more.
    virtual void doStateTransition(SelectionState state, bool instant);
    void evaluateAndTransition(bool instant = false);
    // Shows the pressed colour briefly (a press by the keys).
    void flashPressed();
    void navigate(AxisEventData& e, Selectable* to);

    ColorBlock colors_;
    bool interactable_ = true;

private:
    friend struct SelectableFields;
    SelectionState computeState() const;
    bool pointerInside_ = false, pointerDown_ = false, hasSelection_ = false;
    SelectionState state_ = SelectionState::Normal;
    bool listed_ = false;
    bool lastGroupsAllow_ = true;
    float flashUntil_ = -1;
};

}  // namespace eng
