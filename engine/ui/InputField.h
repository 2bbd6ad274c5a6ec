#pragma once
// A field the player types text into. It takes the focus when it is
// selected (a press on it, the keys, or activateInputField()), and while it
// has it: typed text is inserted at the caret (within characterLimit, and
// only what the content type lets in), Backspace and Delete remove, Left,
// Right, Home and End move the caret, Return ends the edit (a new line in a
// multi-line field), and Escape ends it putting back the text it had when it
// took the focus. Every change of the text raises onValueChanged; the end of
// an edit raises onEndEdit. The text is shown in `textComponent`, the
// `placeholder` while it is empty.
//
// While it has the focus the keyboard is the field's: its keys do not move
// the selection; the pad's d-pad and stick still do (to an on-screen key
// panel, say).
//
// Taking the focus asks the platform for text input; when the focus came
// from a touch, or on a device whose only keyboard is on the screen, it asks
// for the on-screen keyboard (ScreenKeyboard).
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class Graphic;
class Image;
class Text;

// The on-screen keyboard of touch devices.
class ScreenKeyboard {
public:
    // The platform shows one (phones and tablets).
    static bool supported();
    // Pins the answer of supported() (tests, and platforms SDL misjudges)
    // until reset(), which also forgets the requests.
    static void pretendSupported(bool supported);
    static void reset();
    static void open(const std::string& text);
    static void close();
    static bool visible();
    // How many times it was asked for.
    static int openRequests();
};

class InputField : public Selectable,
                   public PointerClickHandler,
                   public UpdateSelectedHandler,
                   public SubmitHandler {
public:
    enum class ContentType { Standard = 0, IntegerNumber = 1, DecimalNumber = 2, Alphanumeric = 3, Password = 4 };
    enum class LineType { SingleLine = 0, MultiLineNewline = 1 };

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    // Characters at most; 0: no limit.
    int characterLimit = 0;
    bool readOnly = false;
    Color caretColor{0.2f, 0.2f, 0.2f, 1};
    float caretWidth = 2;
    // Blinks a second.
    float caretBlinkRate = 0.85f;
    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;

    const std::string& text() const { return text_; }
    // Replaces the text (cut to the limit) and raises onValueChanged when it changed.
    void setText(const std::string& t);
    void setTextWithoutNotify(const std::string& t);

    bool isFocused() const { return focused_; }
    // Gives it the focus (and the selection).
    void activateInputField();
    // Ends the edit (raising onEndEdit).
    void deactivateInputField();
    // Characters before the caret.
    int caretPosition() const { return caret_; }
    void setCaretPosition(int p);
    // Types `utf8` at the caret as the keyboard would (only what the content
    // type lets in, within the limit, one onValueChanged per character), and
    // rubs out the character before the caret as Backspace does; neither
    // needs the focus (an on-screen key panel types while it holds the
    // selection), and neither edits a read-only field.
    void type(const std::string& utf8);
    void backspace();

    void onPointerDown(PointerEventData& e) override;
    void onPointerClick(PointerEventData& e) override;
    void onSelect(BaseEventData& e) override;
    void onDeselect(BaseEventData& e) override;
    void onUpdateSelected(BaseEventData& e) override;
    void onSubmit(BaseEventData& e) override;
    void update() override;

protected:
    void engineEnabled() override;
    void engineDisabled() override;

private:
    friend struct InputFieldFields;
    void set(std::string t, bool notify);
    void refreshShown();
    void insert(const std::string& utf8);
    bool accepts(const std::string& ch) const;
    int length() const;
    void placeCaret();

    std::string text_;
    std::string original_;
    bool focused_ = false;
    bool fromTouch_ = false;
    int caret_ = 0;
    float focusTime_ = 0;
    Ref<GameObject> caretObject_;
    Ref<Image> caretImage_;
};

}  // namespace eng
