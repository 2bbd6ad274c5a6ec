#pragma once
// A panel of letter keys that type into an input field, for a player with no
// keyboard at hand (a desktop played by mouse alone, or by pad). A key types
// its letter into the field as the keyboard would (at the caret, within the
// field's limit and content type, raising onValueChanged); the last key rubs
// out the character before the caret. The keys are made when the panel
// starts, in rows of `columns` from its top-left corner, and the panel takes
// their size. Where the platform shows an on-screen keyboard of its own
// (ScreenKeyboard::supported()), the panel hides itself.
//
// The pointer (mouse or finger): after a key the field has the focus again,
// so a keyboard still types. The pad: the d-pad or the stick goes from the
// field down to the keys and between them (a row wraps round sideways; up
// from the top row goes back to the field), and the submit button types the
// selected key and leaves the selection on it.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

namespace eng {

class InputField;
class LetterKeys;

// One key of the panel: its letter, or none for the back-space key.
class LetterKey : public Button {
public:
    std::string letter;
    bool isBackspace() const { return letter.empty(); }

    void onPointerClick(PointerEventData& e) override;
    void onSubmit(BaseEventData& e) override;

private:
    friend class LetterKeys;
    Ref<LetterKeys> panel_;
};

class LetterKeys : public Component {
public:
    Ref<InputField> field;
    // One key per character, in reading order; the back-space key comes last.
    std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string backspaceLabel = "\xE2\x8C\xAB";  // the erase-to-the-left sign
    int columns = 9;
    Vec2 keySize{36, 36};
    float spacing = 4;
    // Between the keys and the panel's edges.
    float padding = 8;
    std::shared_ptr<Sprite> keySprite;
    Color keyColor{1, 0.98f, 0.92f, 0.95f};
    Color textColor{0.14f, 0.10f, 0.09f, 1};
    int fontSize = 20;
    // The keys' tints; the selected one must stand out for pad play.
    ColorBlock keyColors{{1, 1, 1, 1},       {1, 0.9f, 0.7f, 1}, {0.8f, 0.68f, 0.5f, 1},
                         {1, 0.78f, 0.4f, 1}, {0.78f, 0.78f, 0.78f, 0.5f}, 1, 0.08f};

    // The keys made (empty until the panel starts, and when it hides).
    const std::vector<Ref<LetterKey>>& keys() const { return keys_; }
    // The key of `letter` (case ignored); "" for the back-space key. Null for none.
    LetterKey* key(const std::string& letter) const;
    // The panel's size for its keys.
    Vec2 panelSize() const;
    // Panels showing their keys now: the pad's d-pad and submit button are theirs.
    static int shownCount() { return s_shown; }

    // Types `key` into the field (a pointer's key gives the field its focus back).
    void press(LetterKey* key, bool byPointer);

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend struct LetterKeysFields;
    void build();
    void link();
    void count(bool shown);
    std::vector<Ref<LetterKey>> keys_;
    bool counted_ = false;
    bool built_ = false;
    static inline int s_shown = 0;
};

}  // namespace eng
