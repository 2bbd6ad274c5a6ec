/*
 * Builds a panel of on-screen keys, one per letter plus a backspace, that type into an InputField.
 * start() creates the keys through build(), which ends by calling link() to wire the navigation;
 * each key then hands its click or submit to press(), which edits the field. Where the platform
 * has its own on-screen keyboard the panel switches itself off instead. s_shown goes up and down
 * through count(), whose counted_ flag lets a panel count at most once.
 */
#include "engine/ui/LetterKeys.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace eng {

// --- a key

void LetterKey::onPointerClick(PointerEventData& e) {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    // Typed before the base class runs, so whatever the click raises finds the field already
    // changed.
    if (LetterKeys* p = panel_.get()) p->press(this, true);
    Button::onPointerClick(e);
}

void LetterKey::onSubmit(BaseEventData& e) {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    // Not by pointer: the selection stays on this key, so the pad can move on to the next letter
    // from here.
    if (LetterKeys* p = panel_.get()) p->press(this, false);
    Button::onSubmit(e);
}

// --- the panel

LetterKey* LetterKeys::key(const std::string& letter) const {
    // Case is ignored on both sides, and an empty string finds the backspace key, whose letter is
    // empty.
    std::string want = letter;
    for (char& c : want) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& r : keys_)
        if (LetterKey* k = r.get()) {
            std::string have = k->letter;
            for (char& c : have) c = char(std::toupper(static_cast<unsigned char>(c)));
            if (have == want) return k;
        }
    return nullptr;
}

Vec2 LetterKeys::panelSize() const {
    // The backspace adds one key and the rows round up: 26 letters in 10 columns are 27 keys in
    // (27 + 9) / 10 = 3 rows. Holding the columns at 1 or more avoids a division by zero.
    const int n = int(letters.size()) + 1;
    const int cols = std::max(1, std::min(columns, n));
    const int rows = (n + cols - 1) / cols;
    return {2 * padding + cols * keySize.x + (cols - 1) * spacing, 2 * padding + rows * keySize.y + (rows - 1) * spacing};
}

// A repeated call with the same value changes nothing, so onDisable() followed by onDestroy()
// takes off one, not two.
void LetterKeys::count(bool shown) {
    if (shown == counted_) return;
    counted_ = shown;
    s_shown += shown ? 1 : -1;
}

void LetterKeys::start() {
    // The platform's own keyboard comes up for the field: no second one.
    if (ScreenKeyboard::supported()) {
        gameObject()->setActive(false);
        return;
    }
    build();
    // onEnable() counts nothing until the keys are built, so the first showing is counted here.
    count(gameObject()->activeInHierarchy() && isActiveAndEnabled());
}

void LetterKeys::onEnable() {
    if (built_) count(true);
}

void LetterKeys::onDisable() { count(false); }

void LetterKeys::onDestroy() { count(false); }

void LetterKeys::build() {
    if (built_) return;
    built_ = true;
    // Only a warning: the panel is still built, and press() ignores its keys while there is no
    // field.
    if (!field) logWarning("LetterKeys: \"", gameObject()->path(), "\" has no field to type into");
    World* world = gameObject()->world();
    const int n = int(letters.size()) + 1;
    const int cols = std::max(1, std::min(columns, n));
    const Vec2 size = panelSize();
    if (RectTransform* own = rectOf(transform())) own->setSizeDelta(size);

    // Letters are ASCII here: one byte, one key.
    for (int i = 0; i < n; ++i) {
        const bool back = i == n - 1;
        const std::string letter = back ? std::string() : std::string(1, letters[size_t(i)]);
        GameObject* go = world->createObject(back ? "Key_Backspace" : "Key_" + letter, transform());
        auto* r = go->addComponent<RectTransform>();
        // From the panel's top-left corner, row by row.
        r->setAnchors({0, 1}, {0, 1});
        r->setPivot({0, 1});
        r->setSizeDelta(keySize);
        const int row = i / cols, col = i % cols;
        // y is negative because rows go down from the top edge: keys 40 high, spacing 4 and
        // padding 8 put row 1 at -52.
        r->setAnchoredPosition({padding + col * (keySize.x + spacing), -(padding + row * (keySize.y + spacing))});
        auto* img = go->addComponent<Image>();
        if (keySprite) {
            img->setSprite(keySprite);
            img->setType(Image::Type::Sliced);
        }
        img->setColor(keyColor);
        auto* k = go->addComponent<LetterKey>();
        k->letter = letter;
        k->targetGraphic = img;
        k->setColors(keyColors);
        k->panel_ = this;

        GameObject* label = world->createObject("Text", go->transform());
        auto* lr = label->addComponent<RectTransform>();
        lr->fillParent();
        lr->setAnchoredPosition({0, 0});
        auto* t = label->addComponent<Text>();
        t->setText(back ? backspaceLabel : letter);
        t->setFontSize(fontSize);
        t->setAlignment(TextAnchor::MiddleCenter);
        t->setColor(textColor);
        // A press must land on the key, not on its label.
        t->raycastTarget = false;
        keys_.emplace_back(k);
    }
    link();
}

void LetterKeys::link() {
    // Explicit neighbours keep the pad inside the panel (and the field above
    // it) whatever else the screen holds.
    const int n = int(keys_.size());
    const int cols = std::max(1, std::min(columns, n));
    const int rows = (n + cols - 1) / cols;
    // The last row may be short, so the column is clamped to its last key: with 27 keys in 10
    // columns, going down from row 1, column 9 lands on column 6.
    auto at = [&](int row, int col) -> LetterKey* {
        row = std::clamp(row, 0, rows - 1);
        const int inRow = std::min(cols, n - row * cols);
        return keys_[size_t(row * cols + std::clamp(col, 0, inRow - 1))].get();
    };
    InputField* f = field.get();
    for (int i = 0; i < n; ++i) {
        LetterKey* k = keys_[size_t(i)].get();
        const int row = i / cols, col = i % cols;
        const int inRow = std::min(cols, n - row * cols);
        Navigation nav;
        nav.mode = Navigation::Mode::Explicit;
        // Left and right wrap within the row; adding inRow keeps the remainder from going
        // negative, so column 0 of 7 leads to column 6.
        nav.selectOnLeft = at(row, (col + inRow - 1) % inRow);
        nav.selectOnRight = at(row, (col + 1) % inRow);
        if (row > 0) nav.selectOnUp = at(row - 1, col);
        else if (f) nav.selectOnUp = f;
        if (row + 1 < rows) nav.selectOnDown = at(row + 1, col);
        k->navigation = nav;
    }
    // Down from the field: the panel's first key.
    if (f && n > 0) {
        // Only the mode and the way down are changed; the field's other directions keep what they
        // held.
        f->navigation.mode = Navigation::Mode::Explicit;
        f->navigation.selectOnDown = keys_.front().get();
    }
}

void LetterKeys::press(LetterKey* k, bool byPointer) {
    InputField* f = field.get();
    if (!k || !f) return;
    if (k->isBackspace()) f->backspace();
    else f->type(k->letter);
    if (!byPointer) return;
    // The press took the selection from the field; give it back where the
    // caret was, so that a keyboard at hand types on.
    const int caret = f->caretPosition();
    // Taking the focus puts the caret at the end, hence the saved position: after typing "c" at 2
    // in "abd" it goes back to 3, not 4.
    f->activateInputField();
    f->setCaretPosition(caret);
}

// build() reads the looks and the layout once, so changing them later does not alter keys already
// made; press() reads the field anew each time.
struct LetterKeysFields {
    static void describe(ClassBuilder<LetterKeys>& c) {
        c.field("field", &LetterKeys::field);
        c.field("letters", &LetterKeys::letters);
        c.field("backspaceLabel", &LetterKeys::backspaceLabel);
        c.field("columns", &LetterKeys::columns);
        c.field("keySize", &LetterKeys::keySize);
        c.field("spacing", &LetterKeys::spacing);
        c.field("padding", &LetterKeys::padding);
        c.field("keySprite", &LetterKeys::keySprite);
        c.field("keyColor", &LetterKeys::keyColor);
        c.field("textColor", &LetterKeys::textColor);
        c.field("fontSize", &LetterKeys::fontSize);
        c.field("keyColors", &LetterKeys::keyColors);
    }
};

VELMOR_COMPONENT(LetterKey, "LetterKey", "Button") { c.field("letter", &LetterKey::letter); }

VELMOR_COMPONENT(LetterKeys, "LetterKeys", "Component") { LetterKeysFields::describe(c); }

}  // namespace eng
