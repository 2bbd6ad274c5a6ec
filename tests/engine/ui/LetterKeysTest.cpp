// The letter keys of an input field: clicks and taps type as the keyboard
// would and give the field its focus back, the back-space key, the field's
// limit and caret, the pad moving from the field to the keys and typing
// with A, and the panel hidden where the platform has its own keyboard.
#include "engine/ui/LetterKeys.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/UiStage.h"

namespace eng::test {
namespace {

struct Stage {
    explicit Stage(bool platformKeyboard = false) {
        ScreenKeyboard::pretendSupported(platformKeyboard);
        Image* back = s.image("Field", {0, 150}, {200, 30});
        Text* text = s.object("Text", {0, 0}, {-10, 0}, back->gameObject(), {0, 0}, {1, 1})->addComponent<Text>();
        field = back->gameObject()->addComponent<InputField>();
        field->textComponent = text;
        field->onValueChanged.addListener([this](std::string t) { changes.push_back(t); });
        GameObject* p = s.object("Keys", {-200, 100}, {10, 10}, nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1});
        keys = p->addComponent<LetterKeys>();
        keys->field = field;
        s.frame();
        field->activateInputField();
        s.frame();
    }
    Vec2 at(const std::string& letter) {
        LetterKey* k = keys->key(letter);
        EXPECT_TRUE(k) << letter;
        return k ? s.centreOf(k->gameObject()) : Vec2{};
    }
    void pad(PadButton b) {
        if (slot < 0) s.queue([this](InputDevices& d) { slot = d.padConnect("Test pad"); });
        s.queue([this, b](InputDevices& d) { d.padButtonEvent(slot, b, true); });
        s.frame();
        s.queue([this, b](InputDevices& d) { d.padButtonEvent(slot, b, false); });
        s.frame();
    }
    std::string selected() {
        GameObject* g = s.ui->events().currentSelectedGameObject();
        return g ? g->name() : "none";
    }

    UiStage s{800, 600};
    InputField* field = nullptr;
    LetterKeys* keys = nullptr;
    std::vector<std::string> changes;
    int slot = -1;
};

TEST(LetterKeys, ClicksAndTapsTypeIntoTheFieldAndGiveItTheFocusBack) {
    Stage st;
    ASSERT_EQ(st.keys->keys().size(), 27u);
    EXPECT_EQ(LetterKeys::shownCount(), 1);
    // The panel takes its keys' size: nine columns, three rows.
    EXPECT_EQ(rectOf(st.keys->transform())->size(), st.keys->panelSize());
    EXPECT_FLOAT_EQ(st.keys->panelSize().x, 2 * 8 + 9 * 36 + 8 * 4);

    st.s.click(st.at("L"));
    st.s.tap(st.at("u"));
    st.s.click(st.at("M"));
    EXPECT_EQ(st.field->text(), "LUM");
    EXPECT_EQ(st.changes, (std::vector<std::string>{"L", "LU", "LUM"}));
    EXPECT_TRUE(st.field->isFocused());
    // A keyboard at hand types on after a key; the back-space key rubs out
    // before the caret, which it keeps.
    st.s.ui->events().typeText("e");
    st.s.frame();
    st.s.key(KeyCode::Left);
    st.s.click(st.at(""));
    EXPECT_EQ(st.field->text(), "LUe");
    EXPECT_EQ(st.field->caretPosition(), 2);
    st.s.click(st.at("X"));
    EXPECT_EQ(st.field->text(), "LUXe");
    EXPECT_EQ(st.field->caretPosition(), 3);
    EXPECT_TRUE(st.field->isFocused());
}

TEST(LetterKeys, TheFieldsRulesHold) {
    Stage st;
    st.field->characterLimit = 3;
    for (const char* l : {"A", "B", "C", "D"}) st.s.click(st.at(l));
    EXPECT_EQ(st.field->text(), "ABC");
    EXPECT_EQ(st.changes.size(), 3u);  // nothing for the key past the limit
    st.field->readOnly = true;
    st.s.click(st.at(""));
    EXPECT_EQ(st.field->text(), "ABC");
    st.field->readOnly = false;
    for (int i = 0; i < 4; ++i) st.s.click(st.at(""));
    EXPECT_EQ(st.field->text(), "");
    EXPECT_EQ(st.changes, (std::vector<std::string>{"A", "AB", "ABC", "AB", "A", ""}));
    // Digits only: letters are refused as typed ones are.
    st.field->contentType = InputField::ContentType::IntegerNumber;
    st.s.click(st.at("Q"));
    EXPECT_EQ(st.field->text(), "");
}

TEST(LetterKeys, ThePadGoesFromTheFieldToTheKeysAndTypesWithA) {
    Stage st;
    ASSERT_TRUE(st.field->isFocused());
    st.pad(PadButton::DPadDown);
    EXPECT_EQ(st.selected(), "Key_A");
    // L is in the second row, two keys right; a row wraps round sideways.
    st.pad(PadButton::DPadDown);
    st.pad(PadButton::DPadRight);
    st.pad(PadButton::DPadRight);
    EXPECT_EQ(st.selected(), "Key_L");
    st.pad(PadButton::A);
    EXPECT_EQ(st.field->text(), "L");
    EXPECT_EQ(st.selected(), "Key_L");  // the selection stays for the next letter
    st.pad(PadButton::DPadDown);
    st.pad(PadButton::DPadDown);  // nothing below the last row
    st.pad(PadButton::DPadLeft);
    st.pad(PadButton::DPadLeft);
    st.pad(PadButton::DPadLeft);
    EXPECT_EQ(st.selected(), "Key_Backspace");
    st.pad(PadButton::A);
    EXPECT_EQ(st.field->text(), "");
    st.pad(PadButton::DPadUp);
    st.pad(PadButton::DPadUp);
    st.pad(PadButton::DPadUp);
    EXPECT_EQ(st.selected(), "Field");
    // Back in the field the keyboard is its own: the arrows move the caret,
    // not the selection.
    st.s.key(KeyCode::Down);
    EXPECT_EQ(st.selected(), "Field");
    EXPECT_EQ(st.changes, (std::vector<std::string>{"L", ""}));
}

TEST(LetterKeys, HiddenWhereThePlatformHasItsOwnKeyboard) {
    Stage st(true);
    EXPECT_FALSE(st.keys->gameObject()->activeSelf());
    EXPECT_TRUE(st.keys->keys().empty());
    EXPECT_EQ(LetterKeys::shownCount(), 0);
    // A shown panel stops counting when it goes.
    ScreenKeyboard::pretendSupported(false);
    GameObject* p = st.s.object("More", {0, -100}, {10, 10});
    auto* more = p->addComponent<LetterKeys>();
    more->field = st.field;
    st.s.frame();
    EXPECT_EQ(LetterKeys::shownCount(), 1);
    destroy(p);
    st.s.frame();
    EXPECT_EQ(LetterKeys::shownCount(), 0);
}

}  // namespace
}  // namespace eng::test
