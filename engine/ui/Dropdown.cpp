/*
 * Keeps a chosen index, mirrors it in the caption, and builds and tears down the open list. show()
 * puts a blocker under the root canvas, copies the template and then copies its item once per
 * option; an item's toggle calls choose(), which sets the value and calls hide(). The blocker,
 * cancel and disabling end in hide() as well. list_ and blocker_ hold what is open, while counted_
 * records whether this control is in the shared s_expanded count, so that hide() and the
 * destructor do not both take it out.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace eng {

namespace {
// Above everything else on the screen, as an open list must be.
constexpr int kListOrder = 30000;

// The object in `copy` at the same place as `original` is in `root`.
GameObject* counterpart(GameObject* root, GameObject* copy, GameObject* original) {
    if (!original) return nullptr;
    // Sibling indices are gathered going up from the original and replayed backwards going down
    // the copy, so both trees must have the same child order. For the first child of root's second
    // child, the path holds 0, 1 and is walked as 1, 0.
    std::vector<int> path;
    for (Transform* t = original->transform(); t && t != root->transform(); t = t->parent()) {
        // The top was reached without meeting `root`, so the original lies outside it.
        if (!t->parent()) return nullptr;
        path.push_back(t->siblingIndex());
    }
    Transform* c = copy->transform();
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        c = c->child(size_t(*it));
        if (!c) return nullptr;
    }
    return c->gameObject();
}
}  // namespace

void DropdownOption::describe(StructFields<DropdownOption>& f) {
    f.field("text", &DropdownOption::text).field("image", &DropdownOption::image);
}

Dropdown::~Dropdown() {
    // hide() clears counted_, so this applies only to a control destroyed while its list was still
    // counted.
    if (counted_) --s_expanded;
}

void Dropdown::awake() {
    Selectable::awake();
    if (!captionText)
        if (Transform* l = transform()->find("Label")) captionText = l->gameObject()->getComponent<Text>();
}

void Dropdown::engineEnabled() {
    Selectable::engineEnabled();
    // The template is only a pattern for show() to copy, so it is kept from showing itself.
    if (RectTransform* t = itemTemplate.get()) t->gameObject()->setActive(false);
    refreshShownValue();
}

void Dropdown::engineDisabled() {
    Selectable::engineDisabled();
    // The blocker hangs under the root canvas, so it would stay on the screen if only this object
    // were turned off.
    hide();
}

void Dropdown::set(int v, bool notify) {
    // An empty list is handled apart because the upper bound would be -1, below the lower one.
    // With 3 options, 7 becomes 2.
    v = options.empty() ? 0 : std::clamp(v, 0, int(options.size()) - 1);
    if (v == value_) {
        // The caption is renewed even for the same index, as the option's text or image may have
        // changed; no event follows.
        refreshShownValue();
        return;
    }
    value_ = v;
    // Value and caption are both up to date before listeners run.
    refreshShownValue();
    if (notify) onValueChanged.invoke(value_);
}

void Dropdown::setValue(int v) { set(v, true); }
void Dropdown::setValueWithoutNotify(int v) { set(v, false); }

void Dropdown::addOptions(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) options.push_back({t, nullptr});
    refreshShownValue();
}

void Dropdown::addOptions(const std::vector<DropdownOption>& opts) {
    options.insert(options.end(), opts.begin(), opts.end());
    refreshShownValue();
}

void Dropdown::clearOptions() {
    options.clear();
    value_ = 0;
    refreshShownValue();
}

void Dropdown::refreshShownValue() {
    // value_ and options are also written directly as fields, so the index may be out of range;
    // the caption is then blank.
    const DropdownOption* o = value_ >= 0 && value_ < int(options.size()) ? &options[size_t(value_)] : nullptr;
    if (Text* t = captionText.get()) t->setText(o ? o->text : std::string());
    if (Image* i = captionImage.get()) {
        i->setSprite(o ? o->image : nullptr);
        i->setEnabled(o && o->image);
    }
}

void Dropdown::onPointerClick(PointerEventData&) { show(); }
void Dropdown::onSubmit(BaseEventData&) { show(); }
void Dropdown::onCancel(BaseEventData&) { hide(); }

void Dropdown::show() {
    if (!isActiveAndEnabled() || !isInteractable() || list_) return;
    RectTransform* tpl = itemTemplate.get();
    Canvas* canvas = rectOf(this) ? rectOf(this)->canvas() : nullptr;
    Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
    if (!tpl || !root) {
        logWarning("Dropdown \"", gameObject()->path(), "\": no template or no canvas; the list cannot open");
        return;
    }
    GameObject* tplObj = tpl->gameObject();
    Toggle* itemToggle = tplObj->getComponentInChildren<Toggle>(true);
    // The item must lie below the template's root, because its copies go into its parent, which
    // has to be part of the copied list.
    if (!itemToggle || itemToggle->gameObject() == tplObj || !rectOf(itemToggle)) {
        logWarning("Dropdown \"", gameObject()->path(), "\": the template has no item with a Toggle");
        return;
    }
    World* world = gameObject()->world();

    // The blocker: a clear screen-wide button under the list.
    GameObject* blocker = world->createObject("Blocker", root->transform());
    auto* brt = blocker->addComponent<RectTransform>();
    brt->fillParent();
    auto* bc = blocker->addComponent<Canvas>();
    bc->overrideSorting = true;
    bc->setSortingLayerID(tplObj->getComponent<Canvas>() ? tplObj->getComponent<Canvas>()->sortingLayerID()
                                                         : canvas->sortingLayerID());
    // One below the list, so the blocker covers the other controls but not the list.
    bc->sortingOrder = kListOrder - 1;
    auto* bi = blocker->addComponent<Image>();
    bi->setColor(Color::clear());
    auto* bb = blocker->addComponent<Button>();
    bb->transition = SelectionTransition::None;
    bb->navigation.mode = Navigation::Mode::None;
    bb->onClick.addListener([this] { hide(); }, this);
    blocker_ = blocker;

    // The list: a copy of the template beside it, with a canvas of its own.
    GameObject* list = instantiate(tplObj, tplObj->transform()->parent());
    list->setName("Dropdown List");
    list->transform()->setLocalPosition(tplObj->transform()->localPosition());
    list->transform()->setLocalScale(tplObj->transform()->localScale());
    Canvas* lc = list->getComponent<Canvas>();
    // A template with its own canvas brings its layer along in the copy. Otherwise the blocker's
    // layer is used, so that order alone decides between the two.
    if (!lc) {
        lc = list->addComponent<Canvas>();
        lc->setSortingLayerID(bc->sortingLayerID());
    }
    lc->overrideSorting = true;
    lc->sortingOrder = kListOrder;
    list_ = list;
    // counted_ can still be set if an earlier list went away without hide(); counting it again
    // would leave s_expanded too high for good.
    if (!counted_) ++s_expanded;
    counted_ = true;

    // itemToggle, itemText and itemImage belong to the template, so their places are looked up in
    // the copy; changes must not reach the template.
    GameObject* itemTpl = counterpart(tplObj, list, itemToggle->gameObject());
    RectTransform* itemRt = itemTpl ? itemTpl->getComponent<RectTransform>() : nullptr;
    RectTransform* contentRt = itemRt ? itemRt->parentRect() : nullptr;
    GameObject* textTpl = counterpart(tplObj, list, itemText ? itemText->gameObject() : nullptr);
    GameObject* imageTpl = counterpart(tplObj, list, itemImage ? itemImage->gameObject() : nullptr);
    list->setActive(true);
    if (!itemRt || !contentRt) return;

    const float itemHeight = itemRt->rect().height;
    // Items stack down from where the template's item sits under the
    // content's top edge; the content grows to hold them all, keeping the
    // template's margins.
    const float itemTop = itemRt->rect().yMax();
    const float fromTop = contentRt->rect().yMax() - (itemTpl->transform()->localPosition().y + itemTop);
    // What the content has beyond one item. An item 20 high in a content 28 high leaves 8, so 5
    // options make it 20 * 5 + 8 = 108 high.
    const float margin = contentRt->rect().height - itemHeight;
    contentRt->setSizeWithCurrentAnchors(1, itemHeight * float(options.size()) + margin);
    // Read again because resizing can move the top edge relative to the content's origin; the
    // first item keeps its old distance from that edge.
    const float top = contentRt->rect().yMax() - fromTop;
    // Items are made inactive and shown once set up, so that each check
    // mark shows its state at once rather than fading to it.
    itemTpl->setActive(false);
    Toggle* current = nullptr;
    std::vector<GameObject*> items;
    for (size_t i = 0; i < options.size(); ++i) {
        GameObject* item = instantiate(itemTpl, contentRt->transform());
        item->setName("Item " + std::to_string(i) + ": " + options[i].text);
        items.push_back(item);
        // Bound first: the copy has not woken up, and its rectangle would
        // put back the template's place when it does.
        if (RectTransform* r = item->getComponent<RectTransform>()) r->bind();
        Vec3 lp = item->transform()->localPosition();
        // itemTop is taken off because the position is that of the item's origin, not its top
        // edge. With top = -4, itemHeight 20 and itemTop 10, item 2 goes to -4 - 40 - 10 = -54,
        // its top edge at -44.
        lp.y = top - itemHeight * float(i) - itemTop;
        item->transform()->setLocalPosition(lp);
        // The second step of the lookup: textTpl is in the list's own item, and its place is now
        // found in this copy.
        if (GameObject* t = counterpart(itemTpl, item, textTpl))
            if (Text* tx = t->getComponent<Text>()) tx->setText(options[i].text);
        if (GameObject* im = counterpart(itemTpl, item, imageTpl))
            if (Image* img = im->getComponent<Image>()) {
                img->setSprite(options[i].image);
                img->setEnabled(bool(options[i].image));
            }
        Toggle* tg = item->getComponent<Toggle>();
        if (!tg) continue;
        // Set silently and before the listener is added, or marking the current item would count
        // as a choice and close the list.
        tg->setIsOnWithoutNotify(int(i) == value_);
        const int index = int(i);
        // The new state is ignored, so switching off the item already chosen also closes the list;
        // setValue() then sees no change and raises no event.
        tg->onValueChanged.addListener([this, index](bool) { choose(index); }, this);
        if (int(i) == value_) current = tg;
    }
    // The keys go from item to item only: the list lies over other
    // controls that would otherwise be nearer.
    std::vector<Toggle*> toggles;
    for (GameObject* item : items)
        if (Toggle* tg = item->getComponent<Toggle>()) toggles.push_back(tg);
    for (size_t i = 0; i < toggles.size(); ++i) {
        Navigation& n = toggles[i]->navigation;
        n.mode = Navigation::Mode::Explicit;
        n.selectOnUp = i > 0 ? toggles[i - 1] : nullptr;
        n.selectOnDown = i + 1 < toggles.size() ? toggles[i + 1] : nullptr;
        n.selectOnLeft = n.selectOnRight = nullptr;
    }
    for (GameObject* item : items) item->setActive(true);
    // Comes last, when the items are active and linked, so that the keys start from the chosen
    // option.
    if (current) current->select();
}

void Dropdown::choose(int index) {
    // Listeners of onValueChanged run here, while the list is still open.
    setValue(index);
    hide();
}

// With nothing open this leaves the count alone and destroys nothing, but it still selects the
// control if that is active and enabled.
void Dropdown::hide() {
    World* world = gameObject() ? gameObject()->world() : nullptr;
    if (counted_) --s_expanded;
    counted_ = false;
    for (Ref<GameObject>* r : {&list_, &blocker_})
        if (GameObject* g = r->get()) {
            // Gone from the screen and from the pointer at once; freed at
            // the frame's end.
            g->setActive(false);
            if (world) world->destroy(g);
            r->reset();
        }
    // Selection goes from the vanished item back to the control, so the keys carry on from there.
    if (isActiveAndEnabled()) select();
}

struct DropdownFields {
    static void describe(ClassBuilder<Dropdown>& c) {
        c.field("template", &Dropdown::itemTemplate);
        c.field("captionText", &Dropdown::captionText);
        c.field("captionImage", &Dropdown::captionImage);
        c.field("itemText", &Dropdown::itemText);
        c.field("itemImage", &Dropdown::itemImage);
        c.field("options", &Dropdown::options);
        // Bound to the member itself, so a value written this way is neither clamped nor
        // announced.
        c.field("value", &Dropdown::value_);
        c.field("onValueChanged", &Dropdown::onValueChanged);
    }
};

VELMOR_COMPONENT(Dropdown, "Dropdown", "Selectable") {
    DropdownFields::describe(c);
    c.method("Show", &Dropdown::show);
    c.method("Hide", &Dropdown::hide);
}

}  // namespace eng
