/*
 * Edits text held as UTF-8, with the caret counted in characters, and keeps the shown Text, the
 * placeholder and a blinking caret object in step with it. Edits go through set(), which cuts to
 * the limit, pulls the caret back into range, refreshes the display and can raise onValueChanged.
 * Focus starts in activateInputField() and ends in deactivateInputField(); between them
 * onUpdateSelected() applies the frame's keys and update() places the caret. The on-screen
 * keyboard's state is one static record shared by the fields.
 */
#include "engine/ui/InputField.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace eng {

// --- the on-screen keyboard

namespace {
struct KeyboardState {
    // Empty means that SDL is asked; a value overrides its answer.
    std::optional<bool> pinned;
    bool visible = false;
    int requests = 0;
};
KeyboardState& keyboard() {
    static KeyboardState k;
    return k;
}
// SDL's text-input calls are made only when its video subsystem is up, so the keyboard's state can
// be used without one.
bool sdlVideo() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// UTF-8 helpers: characters are counted, not bytes.
size_t charBytes(const std::string& s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the length: 0xC3 >> 5 is 6, so 2 bytes. A stray
    // continuation byte counts as one character, which keeps the loops advancing.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the string counts only the bytes that are there, so an
    // index never passes the end.
    return std::min(n, s.size() - i);
}
int countChars(const std::string& s) {
    int n = 0;
    for (size_t i = 0; i < s.size(); i += charBytes(s, i)) ++n;
    return n;
}
// Byte offset of a character, or the string's size when the index is past the end: in "é1" index 1
// is byte 2.
size_t byteOf(const std::string& s, int index) {
    size_t i = 0;
    for (int k = 0; k < index && i < s.size(); ++k) i += charBytes(s, i);
    return i;
}
}  // namespace

bool ScreenKeyboard::supported() {
    KeyboardState& k = keyboard();
    if (k.pinned) return *k.pinned;
    return sdlVideo() && SDL_HasScreenKeyboardSupport() == SDL_TRUE;
}
void ScreenKeyboard::pretendSupported(bool s) { keyboard().pinned = s; }
void ScreenKeyboard::reset() { keyboard() = KeyboardState{}; }
void ScreenKeyboard::open(const std::string&) {
    KeyboardState& k = keyboard();
    ++k.requests;
    k.visible = true;
    // On a touch device the platform's text input brings up its keyboard.
    if (sdlVideo()) SDL_StartTextInput();
}
void ScreenKeyboard::close() {
    KeyboardState& k = keyboard();
    if (!k.visible) return;
    k.visible = false;
    // Where no keyboard is on the screen, SDL's text input is left running.
    if (sdlVideo() && SDL_HasScreenKeyboardSupport() == SDL_TRUE) SDL_StopTextInput();
}
bool ScreenKeyboard::visible() { return keyboard().visible; }
int ScreenKeyboard::openRequests() { return keyboard().requests; }

// --- the field

void InputField::engineEnabled() {
    Selectable::engineEnabled();
    caret_ = std::min(caret_, length());
    refreshShown();
}

// The edit ends before the base class is disabled, so a focused field still raises onEndEdit.
void InputField::engineDisabled() {
    deactivateInputField();
    if (GameObject* c = caretObject_.get()) c->setActive(false);
    Selectable::engineDisabled();
}

int InputField::length() const { return countChars(text_); }

void InputField::refreshShown() {
    if (Text* t = textComponent.get()) {
        // One asterisk per character, not per byte, so the shown text has as many places as the
        // caret counts.
        if (contentType == ContentType::Password) t->setText(std::string(size_t(length()), '*'));
        else t->setText(text_);
    }
    if (Graphic* p = placeholder.get()) p->setEnabled(text_.empty());
}

// The limit is applied before the comparison: with a limit of 3, setting "abcd" over "abc" changes
// nothing and raises nothing. Listeners run last, when text, caret and display already agree.
void InputField::set(std::string t, bool notify) {
    if (characterLimit > 0 && countChars(t) > characterLimit) t.resize(byteOf(t, characterLimit));
    if (t == text_) return;
    text_ = std::move(t);
    caret_ = std::min(caret_, length());
    refreshShown();
    if (notify) onValueChanged.invoke(text_);
}

void InputField::setText(const std::string& t) { set(t, true); }
void InputField::setTextWithoutNotify(const std::string& t) { set(t, false); }

void InputField::setCaretPosition(int p) { caret_ = std::clamp(p, 0, length()); }

// Judges one character, given as its UTF-8 bytes, against the text as it stands. Control
// characters are refused for every type; insert() deals with newlines itself. The digit and letter
// tests need a single byte, so an accented letter passes only Standard and Password. A minus needs
// the caret at 0 and no other minus in the text: "5" can become "-5", but not "5-".
bool InputField::accepts(const std::string& ch) const {
    if (ch.empty()) return false;
    const unsigned char c = static_cast<unsigned char>(ch[0]);
    if (ch.size() == 1 && (c < 0x20 || c == 0x7F)) return false;
    const bool digit = ch.size() == 1 && c >= '0' && c <= '9';
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Password: return true;
        case ContentType::IntegerNumber: return digit || (ch == "-" && caret_ == 0 && text_.find('-') == std::string::npos);
        case ContentType::DecimalNumber:
            return digit || (ch == "-" && caret_ == 0 && text_.find('-') == std::string::npos) ||
                   (ch == "." && text_.find('.') == std::string::npos);
        case ContentType::Alphanumeric:
            return digit || (ch.size() == 1 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')));
    }
    return false;
}

// A character that is not accepted is skipped and the rest still tried, while reaching the limit
// ends the loop. Typing "1a2" into an empty integer field without a limit leaves "12".
void InputField::insert(const std::string& utf8) {
    // One change per character, as a player types them.
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = charBytes(utf8, i);
        std::string ch = utf8.substr(i, n);
        i += n;
        if (ch == "\r") ch = "\n";
        if (ch == "\n") {
            if (lineType != LineType::MultiLineNewline) continue;
        } else if (!accepts(ch)) {
            continue;
        }
        if (characterLimit > 0 && length() >= characterLimit) break;
        // Read afresh for each character, since a listener called by the previous set() may have
        // changed the text or the caret.
        std::string t = text_;
        t.insert(byteOf(t, caret_), ch);
        // Moved before set(), so that a listener already sees the caret behind the new character.
        ++caret_;
        set(std::move(t), true);
    }
}

void InputField::activateInputField() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    if (!isSelected()) {
        // Selecting it comes back here through onSelect.
        select();
        // The nested call has then done the work below; if selecting did not lead to it, the focus
        // is still taken here.
        if (focused_) return;
    }
    if (focused_) return;
    focused_ = true;
    original_ = text_;
    caret_ = length();
    // placeCaret() measures the blinking from here, so the caret starts lit.
    focusTime_ = Time::unscaledTime();
    if (sdlVideo()) SDL_StartTextInput();
    if (fromTouch_ || ScreenKeyboard::supported()) ScreenKeyboard::open(text_);
    // Used up by this activation, so that a later one by key does not pass for a touch.
    fromTouch_ = false;
}

// focused_ is cleared first, so a listener of onEndEdit finds the edit over and a second call does
// nothing: Return followed by a deselection raises onEndEdit once.
void InputField::deactivateInputField() {
    if (!focused_) return;
    focused_ = false;
    ScreenKeyboard::close();
    if (GameObject* c = caretObject_.get()) c->setActive(false);
    onEndEdit.invoke(text_);
}

void InputField::onPointerDown(PointerEventData& e) {
    // Both values are taken before the base class handles the press, which may select the field
    // and so focus it through onSelect(). The press that brings the focus leaves the caret at the
    // end; only a press on a field already focused moves it.
    fromTouch_ = e.isTouch();
    const bool wasFocused = focused_;
    Selectable::onPointerDown(e);
    if (!isInteractable()) return;
    if (!focused_) activateInputField();
    // A press inside a focused one moves the caret to the nearest place.
    if (wasFocused)
        if (Text* t = textComponent.get(); t && t->rectTransform()) {
            const Vec2 local = t->rectTransform()->screenToLocal(e.position);
            int best = caret_;
            float bestD = 1e30f;
            // Runs to length() inclusive, as the place after the last character counts too; on a
            // tie the earlier place stays.
            for (int k = 0; k <= length(); ++k) {
                const float d = std::fabs(t->caretLocal(k).x - local.x);
                if (d < bestD) {
                    bestD = d;
                    best = k;
                }
            }
            caret_ = best;
        }
}

void InputField::onPointerClick(PointerEventData&) {}

void InputField::onSelect(BaseEventData& e) {
    Selectable::onSelect(e);
    activateInputField();
}

void InputField::onDeselect(BaseEventData& e) {
    deactivateInputField();
    Selectable::onDeselect(e);
}

// Return ends an edit without deselecting the field, so a later submit can start a new one.
void InputField::onSubmit(BaseEventData&) {
    if (!focused_) activateInputField();
}

void InputField::type(const std::string& utf8) {
    if (!readOnly) insert(utf8);
}

void InputField::backspace() {
    if (readOnly || caret_ <= 0) return;
    std::string t = text_;
    // Both offsets are on character boundaries, so a multi-byte character goes whole: in "aé" with
    // the caret at 2, a is 1 and b is 3.
    const size_t a = byteOf(t, caret_ - 1), b = byteOf(t, caret_);
    t.erase(a, b - a);
    --caret_;
    set(std::move(t), true);
}

namespace {
// The keyboard's keys that edit, move the caret or navigate: while one is
// held by a focused field, navigation leaves the frame to it.
constexpr KeyCode kFieldKeys[] = {KeyCode::Backspace, KeyCode::Delete, KeyCode::Left,   KeyCode::Right,
                                  KeyCode::Up,        KeyCode::Down,   KeyCode::Home,   KeyCode::End,
                                  KeyCode::Return,    KeyCode::Escape, KeyCode::Tab};
bool keyboardBusy(const EventSystem* es) {
    if (es && !es->typedText().empty()) return true;
    for (KeyCode k : kFieldKeys)
        if (Input::getKey(k) || Input::getKeyDown(k) || Input::getKeyUp(k)) return true;
    // These lists belong to the event system and may hold keys outside kFieldKeys.
    if (es)
        for (const auto* keys : {&es->navigation.submitKeys, &es->navigation.cancelKeys})
            for (KeyCode k : *keys)
                if (Input::getKeyDown(k)) return true;
    return false;
}
}  // namespace

void InputField::onUpdateSelected(BaseEventData& e) {
    if (!focused_) return;
    EventSystem* es = EventSystem::current();
    // Decided before the keys are handled: Return or Escape may end the edit below, yet this frame
    // still belongs to the field.
    e.used = keyboardBusy(es);
    if (!readOnly) {
        if (es && !es->typedText().empty()) insert(es->typedText());
        if (Input::getKeyDown(KeyCode::Backspace)) backspace();
        if (Input::getKeyDown(KeyCode::Delete) && caret_ < length()) {
            std::string t = text_;
            const size_t a = byteOf(t, caret_), b = byteOf(t, caret_ + 1);
            t.erase(a, b - a);
            set(std::move(t), true);
        }
    }
    if (Input::getKeyDown(KeyCode::Left)) caret_ = std::max(0, caret_ - 1);
    if (Input::getKeyDown(KeyCode::Right)) caret_ = std::min(length(), caret_ + 1);
    if (Input::getKeyDown(KeyCode::Home)) caret_ = 0;
    if (Input::getKeyDown(KeyCode::End)) caret_ = length();
    if (Input::getKeyDown(KeyCode::Return)) {
        if (lineType == LineType::MultiLineNewline && !readOnly) insert("\n");
        else deactivateInputField();
    }
    // Return above may already have ended the edit, hence the focus check. Restoring comes first,
    // so onEndEdit reports the old text.
    if (Input::getKeyDown(KeyCode::Escape) && focused_) {
        set(original_, true);
        deactivateInputField();
    }
}

void InputField::placeCaret() {
    Text* t = textComponent.get();
    if (!t || !t->rectTransform()) return;
    if (!caretObject_) {
        World* world = gameObject()->world();
        // A child of the text, so what caretLocal() returns serves directly as its local position.
        GameObject* c = world->createObject("Caret", t->transform());
        auto* r = c->addComponent<RectTransform>();
        r->setPivot({0, 0});
        auto* img = c->addComponent<Image>();
        // The caret must not catch presses meant for the field.
        img->raycastTarget = false;
        caretObject_ = c;
        caretImage_ = img;
    }
    GameObject* c = caretObject_.get();
    Image* img = caretImage_.get();
    if (!c || !img) return;
    float lineHeight = 0;
    const Vec2 p = t->caretLocal(caret_, &lineHeight);
    RectTransform* r = c->getComponent<RectTransform>();
    r->setSizeDelta({caretWidth, lineHeight});
    // The pivot is the bottom-left corner, so half the width is taken off to centre the bar: x 40
    // and width 2 give 39.
    c->transform()->setLocalPosition({p.x - caretWidth / 2, p.y, 0});
    img->setColor(caretColor);
    // At 0.85 blinks a second the period is about 1.18 seconds, lit for the first 0.59; a rate of
    // 0 or less keeps the caret lit.
    const float period = caretBlinkRate > 0 ? 1 / caretBlinkRate : 0;
    const bool on = period <= 0 || std::fmod(Time::unscaledTime() - focusTime_, period) < period / 2;
    if (c->activeSelf() != on) c->setActive(on);
}

void InputField::update() {
    if (focused_) placeCaret();
}

struct InputFieldFields {
    static void describe(ClassBuilder<InputField>& c) {
        c.field("textComponent", &InputField::textComponent);
        c.field("placeholder", &InputField::placeholder);
        c.field("text", &InputField::text_);
        c.field("contentType", &InputField::contentType);
        c.field("lineType", &InputField::lineType);
        c.field("characterLimit", &InputField::characterLimit);
        c.field("readOnly", &InputField::readOnly);
        c.field("caretColor", &InputField::caretColor);
        c.field("caretWidth", &InputField::caretWidth);
        c.field("caretBlinkRate", &InputField::caretBlinkRate);
        c.field("onValueChanged", &InputField::onValueChanged);
        c.field("onEndEdit", &InputField::onEndEdit);
    }
};

VELMOR_COMPONENT(InputField, "InputField", "Selectable") {
    InputFieldFields::describe(c);
    c.method("ActivateInputField", &InputField::activateInputField);
    c.method("DeactivateInputField", &InputField::deactivateInputField);
}

}  // namespace eng
