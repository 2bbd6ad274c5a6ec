#pragma once
// A toggle: a click or the submit key flips isOn, shows or hides its check
// graphic and raises onValueChanged with the new state.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class Toggle : public Selectable, public PointerClickHandler, public SubmitHandler {
public:
    // The check mark: faded in when on, out when off.
    Ref<Graphic> graphic;
    UiEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    void onPointerClick(PointerEventData& e) override;
    void onSubmit(BaseEventData& e) override;

protected:
    void engineEnabled() override;

private:
    friend struct ToggleFields;
    void set(bool on, bool notify);
    void showGraphic(bool instant);
    bool isOn_ = true;
};

}  // namespace eng
