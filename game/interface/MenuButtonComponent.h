#pragma once
// One button of the action bar. The pointer reaches it through the cursor's
// events (its object carries a collider), never directly.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiEvent.h"

class MenuComponent;

class MenuButtonComponent : public eng::Component {
public:
    eng::Ref<eng::Image> image;
    eng::Color disabledColor{0.45f, 0.45f, 0.45f, 0.6f};
    eng::Color normalColor = eng::Color::white();
    eng::Color selectedColor{1, 0.9f, 0.55f, 1};
    // What the button does; bound in the template.
    eng::UiEvent<> OnClick;
    eng::Ref<MenuComponent> parentMenu;
    // The pointer is on the button.
    bool over = false;

    bool interactable() const { return _interactable; }
    void setInteractable(bool value);
    void ChangeColor();

    // The pointer's arrival, departure and press on this button.
    void pointerEnter();
    void pointerExit();
    void pointerDown();

    void awake() override;
    void onEnable() override;
    void onDestroy() override;

private:
    bool _interactable = true;
    bool subscribed_ = false;
};
