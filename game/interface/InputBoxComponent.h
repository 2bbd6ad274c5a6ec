#pragma once
// Two small boxes outside the action bar.
//
// InputBoxComponent is the text-entry box of an object whose action asks the
// player to type a word (ActionAskForInputComponent opens it). While it is
// open the ghost stands still and the level's in-game shortcuts are off;
// every change of the typed text goes to the action's answer check, which
// closes the box by itself a quarter of a second after a right answer; Return
// shows or hides a hint bubble; a tap or the back key after one second
// cancels it. There is no submit: typing the last letter of the answer is
// enough, and a wrong text is never reported by itself.
//
// Where the platform has no on-screen keyboard of its own, the box shows its
// letter keys (the template's LetterKeys panel) under the field, for play by
// mouse or pad alone; a tap on the panel, or the pad's A, types rather than
// cancels (the pad's B still cancels).
//
// The typed text is the player's: it goes to the answer check only.
//
// InstantMessageComponent makes an object speak on a simple tap: a press and
// a release on the object show its look without opening the action bar.
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class InputField;
class LetterKeys;
class Text;
}  // namespace eng

class ActionAskForInputComponent;
class Key;
class MessageBoxComponent;
class MouseComponent;

class InputBoxComponent : public eng::Component {
public:
    static constexpr const char* kTemplateBundle = "common";
    static constexpr const char* kTemplatePath = "Assets/Prefabs/InputBox.prefab";
    // Seconds before a tap or the back key may cancel the box, and before its label shows.
    static constexpr float kCancelDelay = 1;
    static constexpr float kLabelDelay = 0.0125f;
    static constexpr float kFadeRate = 2;

    bool boxOn = false;
    // A right answer was typed: Return no longer toggles the hint.
    bool blockMessage = false;
    // Closes the box on the next frame (set by the action after a right answer).
    bool close = false;
    // The hint shown with Return.
    std::string idWrongInput = "03_12_ecurie_mini-game-enter";
    // The box's size in canvas units.
    int xMess = 200;
    int yMess = 50;
    // Seconds since the box opened.
    float mNextAction = 0;
    float timer = 0;
    eng::Ref<eng::GameObject> newCamBox;
    // The object's own message box, for the hint.
    eng::Ref<MessageBoxComponent> messagebox;
    // Where the hint bubble goes, in world coordinates.
    eng::Vec3 positionMessageBox{-5.83f, 0.23f, 0};
    bool MessageIsDisplay = false;
    eng::Ref<ActionAskForInputComponent> action;
    eng::Ref<eng::InputField> input;
    // The box's letter keys (null when the template has none).
    eng::Ref<eng::LetterKeys> keys;

    bool BoxOn() const { return boxOn; }
    // Opens the box for `action`.
    void Display(ActionAskForInputComponent* action);
    void HideMessage();
    void DisplayWrongInputMessage();
    // Waits 0.05 s, then shows the hint.
    void DelayDisplayMessage();

    void start() override;
    void update() override;
    void onDestroy() override;

    // The box's lower-left corner in canvas units for a pointer at `pointer`
    // (canvas units from the canvas's centre): at the pointer, moved back
    // inside a canvas of size `canvas` where it would leave it.
    static eng::Vec2 placeAt(eng::Vec2 pointer, eng::Vec2 size, eng::Vec2 canvas);
    // The same for a box with a panel of `below` hanging from its lower-left
    // corner: the box's corner, such that both stay inside.
    static eng::Vec2 placeAt(eng::Vec2 pointer, eng::Vec2 size, eng::Vec2 below, eng::Vec2 canvas);

private:
    void closeBox();
    void onKey(Key& key);
    // The press is the letter keys' (a tap on their panel, the pad's A, or a
    // submit on a selected key).
    bool typesOnKeys(const Key& key) const;
    void onTextChanged(const std::string& text);
    void setGhostDisabled(bool disabled);
    eng::Text* label() const;
    eng::Ref<eng::Text> label_;
};

class InstantMessageComponent : public eng::Component {
public:
    // A press on the object was accepted and waits for its release.
    bool buttonDown = false;
    eng::Ref<MouseComponent> mouseComponent;

    void start() override;
    void onDestroy() override;

private:
    bool mayShow() const;
    void onDown(eng::GameObject* go);
    void onUp(eng::GameObject* go);
    void onKey(Key& key);
};
