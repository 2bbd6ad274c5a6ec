// The controls' values and events: scrollbars, sliders, toggles, scroll
// views, drop-downs and input fields.
#include <gtest/gtest.h>

#include "engine/ui/Dropdown.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiStage.h"

namespace eng::test {
namespace {

// A bar 200 x 20 at the screen's centre (x 300..500), its handle a fifth long.
Scrollbar* makeScrollbar(UiStage& s, Vec2 at = {0, 0}, Vec2 size = {200, 20}) {
    Image* back = s.image("Bar", at, size, {0.2f, 0.2f, 0.2f, 1});
    GameObject* area = s.object("Sliding Area", {0, 0}, {0, 0}, back->gameObject(), {0, 0}, {1, 1});
    Image* handle = s.image("Handle", {0, 0}, {0, 0}, Color::white(), area);
    auto* bar = back->gameObject()->addComponent<Scrollbar>();
    bar->handleRect = handle->rectTransform();
    bar->targetGraphic = handle;
    bar->setSize(0.2f);
    return bar;
}

TEST(Scrollbar, ValuesStayInRangeAndRaiseTheirEvent) {
    UiStage s;
    Scrollbar* bar = makeScrollbar(s);
    std::vector<float> seen;
    bar->onValueChanged.addListener([&](float v) { seen.push_back(v); });
    bar->setValue(1.5f);
    bar->setValue(1);  // no change, no event
    bar->setValue(-2);
    bar->setValueWithoutNotify(0.5f);
    EXPECT_EQ(seen, (std::vector<float>{1, 0}));
    // The handle sits at the value along the track.
    Vec3 w[4];
    bar->handleRect->getWorldCorners(w);
    EXPECT_NEAR(w[0].x, 380, 1e-3);
    EXPECT_NEAR(w[2].x, 420, 1e-3);
    bar->setNumberOfSteps(5);
    bar->setValue(0.3f);
    EXPECT_FLOAT_EQ(bar->value(), 0.25f);
}

TEST(Scrollbar, KeysStepAndTheHandleFollowsTheDrag) {
    UiStage s;
    Scrollbar* bar = makeScrollbar(s);
    bar->setValue(0.95f);
    bar->select();
    s.key(KeyCode::Right);
    EXPECT_FLOAT_EQ(bar->value(), 1);  // kept within range
    s.key(KeyCode::Left);
    EXPECT_FLOAT_EQ(bar->value(), 0.9f);

    // Handle held by its centre (x 320) and dragged to x 420.
    bar->setValue(0);
    s.mouseTo({320, 300});
    s.mouseDown();
    s.mouseTo({370, 300});
    s.mouseTo({420, 300});
    s.mouseUp();
    EXPECT_NEAR(bar->value(), 100.0f / 160.0f, 1e-4);  // the handle's left edge at 400 of 300..460
    // A press on the track beside the handle moves it a page towards it.
    s.click({480, 300});
    EXPECT_NEAR(bar->value(), 100.0f / 160.0f + 0.2f, 1e-4);
}

TEST(Slider, APressJumpsToThePointerAndKeysStep) {
    UiStage s;
    Image* back = s.image("Slider", {0, 0}, {200, 20});
    GameObject* fillArea = s.object("Fill Area", {0, 0}, {0, 0}, back->gameObject(), {0, 0}, {1, 1});
    Image* fill = s.image("Fill", {0, 0}, {0, 0}, {0, 1, 0, 1}, fillArea);
    GameObject* handleArea = s.object("Handle Area", {0, 0}, {0, 0}, back->gameObject(), {0, 0}, {1, 1});
    Image* handle = s.image("Handle", {0, 0}, {10, 0}, Color::white(), handleArea);
    auto* slider = back->gameObject()->addComponent<Slider>();
    slider->fillRect = fill->rectTransform();
    slider->handleRect = handle->rectTransform();
    slider->setMaxValue(10);
    slider->setWholeNumbers(true);
    std::vector<float> seen;
    slider->onValueChanged.addListener([&](float v) { seen.push_back(v); });

    s.click({450, 300});  // three quarters along: 7.5, whole numbers round up
    EXPECT_EQ(slider->value(), 8);
    EXPECT_FLOAT_EQ(fill->rectTransform()->anchorMax().x, 0.8f);
    EXPECT_FLOAT_EQ(handle->rectTransform()->anchorMin().x, 0.8f);
    s.key(KeyCode::Right);
    s.key(KeyCode::Right);
    s.key(KeyCode::Right);  // stops at the maximum
    EXPECT_EQ(seen, (std::vector<float>{8, 9, 10}));
    slider->setWholeNumbers(false);
    slider->setNormalizedValue(0.25f);
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
}

TEST(Toggle, AClickFlipsItAndShowsTheCheck) {
    UiStage s;
    Image* box = s.image("Toggle", {0, 0}, {30, 30});
    Image* check = s.image("Checkmark", {0, 0}, {20, 20}, Color::white(), box->gameObject());
    auto* t = box->gameObject()->addComponent<Toggle>();
    t->graphic = check;
    s.frame();
    std::vector<bool> seen;
    t->onValueChanged.addListener([&](bool on) { seen.push_back(on); });
    s.click({400, 300});
    s.t.runFor(0.2f);
    EXPECT_FALSE(t->isOn());
    EXPECT_EQ(check->tint().a, 0);
    t->select();
    s.key(KeyCode::Return);
    s.t.runFor(0.2f);
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(check->tint().a, 1);
    t->setIsOnWithoutNotify(false);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

// A view 200 x 100 at the centre (y 250..350) over content 400 high.
struct ScrollView {
    explicit ScrollView(UiStage& s) {
        Image* v = s.image("View", {0, 0}, {200, 100});
        v->gameObject()->addComponent<Mask>();
        GameObject* c = s.object("Content", {0, 0}, {0, 400}, v->gameObject(), {0, 1}, {1, 1}, {0.5f, 1});
        content = c->getComponent<RectTransform>();
        bar = makeScrollbar(s, {120, 0}, {20, 100});
        bar->direction = Scrollbar::Direction::BottomToTop;
        scroll = v->gameObject()->addComponent<ScrollRect>();
        scroll->content = content;
        scroll->horizontal = false;
        scroll->movementType = ScrollRect::MovementType::Clamped;
        scroll->inertia = false;
        scroll->scrollSensitivity = 30;
        scroll->verticalScrollbar = bar;
        // Re-enabled so that it hears its scrollbar.
        scroll->setEnabled(false);
        scroll->setEnabled(true);
    }
    RectTransform* content;
    Scrollbar* bar;
    ScrollRect* scroll;
};

TEST(ScrollRect, WheelDragAndScrollbarMoveTheContent) {
    UiStage s;
    ScrollView v(s);
    s.frame();
    EXPECT_FLOAT_EQ(v.scroll->verticalNormalizedPosition(), 1);  // the top shows
    EXPECT_FLOAT_EQ(v.bar->size(), 0.25f);

    // One wheel step towards the player moves 30 units of the 300 hidden.
    s.queue([](InputDevices& d) {
        d.mouseMoveEvent({400, 300});
        d.mouseWheelEvent({0, -1});
    });
    s.frame(2);
    EXPECT_NEAR(v.scroll->verticalNormalizedPosition(), 0.9f, 1e-4);
    EXPECT_NEAR(v.bar->value(), 0.9f, 1e-4);
    // Clamped: the wheel cannot take the top further down.
    s.queue([](InputDevices& d) { d.mouseWheelEvent({0, 5}); });
    s.frame(2);
    EXPECT_NEAR(v.scroll->verticalNormalizedPosition(), 1, 1e-4);

    // A drag up by 60 pixels (after the 10 that start it) shows 60 lower.
    s.mouseTo({400, 270});
    s.mouseDown();
    s.mouseTo({400, 280});
    s.mouseTo({400, 340});
    s.mouseUp();
    EXPECT_NEAR(v.content->anchoredPosition().y, 60, 1e-3);

    // The scrollbar moves the content, and code may too.
    v.bar->setValue(0);
    EXPECT_NEAR(v.content->anchoredPosition().y, 300, 1e-3);
    v.scroll->setVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(v.content->anchoredPosition().y, 150, 1e-3);
    s.frame();
    EXPECT_NEAR(v.bar->value(), 0.5f, 1e-4);
}

// A drop-down 160 x 30 at the centre, its list template below it.
struct DropdownRig {
    explicit DropdownRig(UiStage& s) {
        Image* box = s.image("Dropdown", {0, 0}, {160, 30});
        GameObject* go = box->gameObject();
        s.object("Label", {0, 0}, {0, 0}, go, {0, 0}, {1, 1})->addComponent<Text>();
        GameObject* tpl = s.object("Template", {0, 0}, {0, 150}, go, {0, 0}, {1, 0}, {0.5f, 1});
        tpl->addComponent<Image>();
        GameObject* content = s.object("Content", {0, 0}, {0, 28}, tpl, {0, 1}, {1, 1}, {0.5f, 1});
        Image* itemBack = s.image("Item", {0, 0}, {0, 0}, Color::white(), content);
        itemBack->rectTransform()->setAnchors({0, 0.5f}, {1, 0.5f});
        itemBack->rectTransform()->setSizeDelta({0, 20});
        auto* toggle = itemBack->gameObject()->addComponent<Toggle>();
        toggle->targetGraphic = itemBack;
        Text* itemLabel = s.object("Item Label", {0, 0}, {0, 0}, itemBack->gameObject(), {0, 0}, {1, 1})->addComponent<Text>();
        dropdown = go->addComponent<Dropdown>();
        dropdown->itemTemplate = tpl->getComponent<RectTransform>();
        dropdown->itemText = itemLabel;
        dropdown->captionText = go->transform()->find("Label")->gameObject()->getComponent<Text>();
        tpl->setActive(false);
    }
    Dropdown* dropdown;
};

TEST(Dropdown, OptionsValueAndTheOpenList) {
    UiStage s;
    DropdownRig rig(s);
    Dropdown* d = rig.dropdown;
    std::vector<int> seen;
    d->onValueChanged.addListener([&](int v) { seen.push_back(v); });
    d->addOptions({"One", "Two", "Three"});
    EXPECT_EQ(d->captionText->text(), "One");
    d->setValue(2);
    d->setValue(7);  // kept in range: still 2, no event
    EXPECT_EQ(d->captionText->text(), "Three");

    // Opened by a click: one item per option, drawn over everything.
    s.click({400, 300});
    ASSERT_TRUE(d->isExpanded());
    EXPECT_EQ(Dropdown::expandedCount(), 1);
    GameObject* list = s.t.find("Canvas/Dropdown/Dropdown List");
    ASSERT_TRUE(list);
    GameObject* two = s.t.find("Canvas/Dropdown/Dropdown List/Content/Item 1: Two");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->transform()->find("Item Label")->gameObject()->getComponent<Text>()->text(), "Two");
    EXPECT_TRUE(s.t.find("Canvas/Dropdown/Dropdown List/Content/Item 2: Three")->getComponent<Toggle>()->isOn());
    // Choosing an item sets the value and closes the list.
    s.click(s.centreOf(two));
    EXPECT_FALSE(d->isExpanded());
    EXPECT_EQ(Dropdown::expandedCount(), 0);
    EXPECT_EQ(d->value(), 1);
    EXPECT_EQ(d->captionText->text(), "Two");
    s.frame();
    EXPECT_FALSE(s.t.find("Canvas/Dropdown/Dropdown List"));

    // A click beside an open list closes it and changes nothing.
    s.click({400, 300});
    ASSERT_TRUE(d->isExpanded());
    s.click({50, 550});
    EXPECT_FALSE(d->isExpanded());
    // Open when its object goes away: the count follows.
    d->show();
    EXPECT_EQ(Dropdown::expandedCount(), 1);
    d->gameObject()->setActive(false);
    EXPECT_EQ(Dropdown::expandedCount(), 0);
    d->gameObject()->setActive(true);
    // With the keys: open, move down, choose.
    d->select();
    s.key(KeyCode::Return);
    ASSERT_TRUE(d->isExpanded());
    s.key(KeyCode::Down);
    s.key(KeyCode::Return);
    EXPECT_FALSE(d->isExpanded());
    EXPECT_EQ(d->value(), 2);
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 2}));

    d->clearOptions();
    EXPECT_EQ(d->value(), 0);
    EXPECT_EQ(d->captionText->text(), "");
    EXPECT_EQ(seen.size(), 3u);
}

// A field 200 x 30 at the centre with its text and placeholder.
InputField* makeField(UiStage& s) {
    Image* back = s.image("Field", {0, 0}, {200, 30});
    Text* text = s.object("Text", {0, 0}, {-10, 0}, back->gameObject(), {0, 0}, {1, 1})->addComponent<Text>();
    Text* hint = s.object("Placeholder", {0, 0}, {-10, 0}, back->gameObject(), {0, 0}, {1, 1})->addComponent<Text>();
    hint->setText("Type here");
    auto* f = back->gameObject()->addComponent<InputField>();
    f->textComponent = text;
    f->placeholder = hint;
    s.frame();
    return f;
}

TEST(InputField, TypedTextEditsAndRaisesItsEvents) {
    UiStage s;
    InputField* f = makeField(s);
    std::vector<std::string> changes, ends;
    f->onValueChanged.addListener([&](std::string t) { changes.push_back(t); });
    f->onEndEdit.addListener([&](std::string t) { ends.push_back(t); });
    EXPECT_TRUE(f->placeholder->enabled());

    s.click({400, 300});
    ASSERT_TRUE(f->isFocused());
    s.ui->events().typeText("Ab");
    s.frame();
    s.ui->events().typeText("\xC3\xA9");  // é counts as one character
    s.frame();
    EXPECT_EQ(f->text(), "Ab\xC3\xA9");
    EXPECT_EQ(f->textComponent->text(), "Ab\xC3\xA9");
    EXPECT_FALSE(f->placeholder->enabled());
    s.key(KeyCode::Backspace);
    EXPECT_EQ(f->text(), "Ab");
    s.key(KeyCode::Left);
    s.ui->events().typeText("x");
    s.frame();
    EXPECT_EQ(f->text(), "Axb");
    EXPECT_EQ(changes, (std::vector<std::string>{"A", "Ab", "Ab\xC3\xA9", "Ab", "Axb"}));

    // Return ends the edit; Escape ends it putting the old text back.
    s.key(KeyCode::Return);
    EXPECT_FALSE(f->isFocused());
    f->activateInputField();
    s.ui->events().typeText("yz");
    s.frame();
    s.key(KeyCode::Escape);
    EXPECT_EQ(f->text(), "Axb");
    EXPECT_EQ(ends, (std::vector<std::string>{"Axb", "Axb"}));
    // Typing while not focused does nothing.
    s.ui->events().typeText("q");
    s.frame();
    EXPECT_EQ(f->text(), "Axb");
}

TEST(InputField, TextFromADeviceBackEndIsTypedToo) {
    // An input script types through the devices, not through SDL's text input.
    UiStage s;
    InputField* f = makeField(s);
    std::vector<std::string> changes;
    f->onValueChanged.addListener([&](std::string t) { changes.push_back(t); });
    f->activateInputField();
    s.queue([](InputDevices& d) { d.textEvent("ab"); });
    s.ui->events().typeText("c");
    s.frame();
    s.frame();  // the devices forget it at the next frame
    EXPECT_EQ(f->text(), "cab");
    EXPECT_EQ(changes, (std::vector<std::string>{"c", "ca", "cab"}));
}

TEST(InputField, LimitsAndContentTypes) {
    struct Case {
        InputField::ContentType type;
        int limit;
        const char* typed;
        const char* result;
    };
    const Case cases[] = {
        {InputField::ContentType::Standard, 4, "hello", "hell"},
        {InputField::ContentType::IntegerNumber, 0, "-12a-3", "-123"},
        {InputField::ContentType::DecimalNumber, 0, "1.5.2", "1.52"},
        {InputField::ContentType::Alphanumeric, 0, "a b!c9", "abc9"},
        {InputField::ContentType::Standard, 0, "line\none", "lineone"},  // one line only
    };
    for (const Case& c : cases) {
        UiStage s;
        InputField* f = makeField(s);
        f->contentType = c.type;
        f->characterLimit = c.limit;
        f->activateInputField();
        s.ui->events().typeText(c.typed);
        s.frame();
        EXPECT_EQ(f->text(), c.result) << c.typed;
    }
}

TEST(InputField, ATouchAsksForTheScreenKeyboard) {
    UiStage s;
    InputField* f = makeField(s);
    ScreenKeyboard::pretendSupported(false);
    s.click({400, 300});  // the mouse: a keyboard is at hand
    EXPECT_TRUE(f->isFocused());
    EXPECT_EQ(ScreenKeyboard::openRequests(), 0);
    s.click({50, 50});  // a press elsewhere ends the edit
    EXPECT_FALSE(f->isFocused());
    s.tap({400, 300});
    EXPECT_TRUE(f->isFocused());
    EXPECT_EQ(ScreenKeyboard::openRequests(), 1);
    EXPECT_TRUE(ScreenKeyboard::visible());
    f->deactivateInputField();
    EXPECT_FALSE(ScreenKeyboard::visible());
    // On a touch device focus by code asks for it as well.
    ScreenKeyboard::pretendSupported(true);
    f->activateInputField();
    EXPECT_EQ(ScreenKeyboard::openRequests(), 2);
}

}  // namespace
}  // namespace eng::test
