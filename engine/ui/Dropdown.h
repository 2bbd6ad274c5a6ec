#pragma once
// A drop-down list of options. The closed control shows the chosen option
// in its caption text (by default its child "Label"). A click or the submit
// key opens a list made from `itemTemplate`'s object tree (kept inactive in
// the scene): one copy of its toggle item per option, stacked downwards,
// drawn over the other UI on a canvas of its own (the template's sorting
// layer, high order), with a screen-wide blocker under it that closes the
// list on a click elsewhere. Choosing an item sets the value and closes
// the list; cancel closes it too. Every change of value raises
// onValueChanged with the new index.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/FieldTraits.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class Image;
class RectTransform;
class Text;
class Toggle;

struct DropdownOption {
    std::string text;
    std::shared_ptr<Sprite> image;
    static void describe(StructFields<DropdownOption>& f);
};

class Dropdown : public Selectable, public PointerClickHandler, public SubmitHandler, public CancelHandler {
public:
    // The list's template (an inactive object with a Toggle item inside,
    // the item's parent being the list's content).
    Ref<RectTransform> itemTemplate;
    Ref<Text> captionText;
    Ref<Image> captionImage;
    // The item's text and image, inside the template.
    Ref<Text> itemText;
    Ref<Image> itemImage;
    std::vector<DropdownOption> options;
    UiEvent<int> onValueChanged;

    int value() const { return value_; }
    // Clamped to the options; raises the event when it changes.
    void setValue(int v);
    void setValueWithoutNotify(int v);
    void addOptions(const std::vector<std::string>& texts);
    void addOptions(const std::vector<DropdownOption>& opts);
    // Removes every option; the value becomes 0 without an event.
    void clearOptions();
    // Shows the chosen option in the caption.
    void refreshShownValue();

    void show();
    void hide();
    bool isExpanded() const { return bool(list_); }
    // How many lists are open now, over every drop-down (code that reads
    // the keys itself leaves them to an open list).
    static int expandedCount() { return s_expanded; }

    void onPointerClick(PointerEventData& e) override;
    void onSubmit(BaseEventData& e) override;
    void onCancel(BaseEventData& e) override;

    ~Dropdown() override;

protected:
    void awake() override;
    void engineEnabled() override;
    void engineDisabled() override;

private:
    friend struct DropdownFields;
    void set(int v, bool notify);
    void choose(int index);

    int value_ = 0;
    static inline int s_expanded = 0;
    bool counted_ = false;  // this list is in s_expanded
    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
};

}  // namespace eng
