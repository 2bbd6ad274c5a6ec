#pragma once
// A button: a click by the pointer (press and release over it), by the
// submit key while it is selected, or by code (press()) raises onClick when
// it is active and interactable. Code may also raise onClick itself.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class Button : public Selectable, public PointerClickHandler, public SubmitHandler {
public:
    UiEvent<> onClick;

    // Clicks it, as the pointer would (nothing when inactive or not
    // interactable).
    void press();

    void onPointerClick(PointerEventData& e) override;
    void onSubmit(BaseEventData& e) override;

private:
    friend struct ButtonFields;
};

}  // namespace eng
