#pragma once
// A small way to move a highlight through the controls of one page with five
// commands (up, down, left, right, go): every navigable control carries a
// KeyElement component, and the KeyController on the page's root collects
// them, orders them by their own index and keeps one highlighted. The scene
// binds the five commands to its controls or keys; the controller's own
// key handler does nothing. There is no wrap-around at either end.
#include <vector>

#include "engine/scene/Component.h"

namespace eng {
class Button;
class Graphic;
class Scrollbar;
struct ColorBlock;
}  // namespace eng
class Key;

class KeyElement {
public:
    virtual ~KeyElement() = default;
    virtual void Select() = 0;
    virtual void Unselect() = 0;
    virtual void Go() = 0;
    virtual int Index() = 0;
    virtual void Left() = 0;
    virtual void Right() = 0;
};

// A button of a page: Go clicks it.
class KeyButton : public eng::Component, public KeyElement {
public:
    int index = 0;
    eng::Ref<eng::Graphic> targetGraphic;

    eng::Button* button() const { return button_.get(); }

    // Cross-fades the graphic to the button's highlighted colour.
    virtual void Select() override;
    // Back to the button's normal colour.
    virtual void Unselect() override;
    // Clicks the button when its object is active, then shows it unselected.
    virtual void Go() override;
    virtual int Index() override { return index; }
    virtual void Left() override {}
    virtual void Right() override {}

    void awake() override;
    void onDisable() override;

private:
    eng::Ref<eng::Button> button_;
};

// A scrollbar of a page: left and right step it by a tenth.
class KeyScroll : public eng::Component, public KeyElement {
public:
    int index = 0;
    eng::Ref<eng::Graphic> targetGraphic;

    eng::Scrollbar* bar() const { return bar_.get(); }

    virtual void Select() override;
    virtual void Unselect() override;
    virtual void Go() override {}
    virtual int Index() override { return index; }
    virtual void Left() override;
    virtual void Right() override;

    void awake() override;
    void onDisable() override;

private:
    eng::Ref<eng::Scrollbar> bar_;
};

// The page's root: the elements in ascending index order and the one
// highlighted.
class KeyController : public eng::Component {
public:
    int currentPosition = 0;
    int maxPosition = -1;

    void Up();
    void Down();
    void Left();
    void Right();
    void Go();

    // The elements in page order (null for one that went away).
    std::vector<KeyElement*> pageButtons() const;
    KeyElement* current() const;

    void start() override;
    void onEnable() override;
    void onDestroy() override;

private:
    void OnInput(Key&) {}
    std::vector<eng::Ref<eng::Component>> elements_;
};
