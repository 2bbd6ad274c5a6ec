#pragma once
// The action of an object answered by typing a word (a password on a door, a
// name on a grave): it opens the object's input box, and when the typed text
// matches the expected answer it solves the object's enigma and closes the
// box a quarter of a second later. A second, hidden answer solves another
// enigma of the room.
//
// The typed text is compared as text and nothing else: it never names an
// object, a file or a key.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/enigmas/ActionComponent.h"

class EnigmaComponent;
class InputBoxComponent;
class PossessorComponent;

class ActionAskForInputComponent : public ActionComponent {
public:
    // Seconds between a right answer and the box closing.
    static constexpr float kQuitDelay = 0.25f;

    // When not empty, the action is offered only while the ghost carries an
    // object whose name contains it.
    std::string objectNameRequired;
    // The expected answer, in upper case (the player's text is upper-cased).
    std::string correctInput;
    std::string easterInput = "PIKO-LUN";
    // Solved by the hidden answer.
    eng::Ref<EnigmaComponent> enigmaEaster;
    eng::Ref<eng::GameObject> player;
    // The object's own enigma, solved by the expected answer.
    eng::Ref<EnigmaComponent> enigma;
    eng::Ref<PossessorComponent> playerPossessor;

    void doIt() override;
    // The input box's answer check: true when `text` was accepted.
    bool checkInput(const std::string& text);
    // Waits, then solves `e` (when set) and closes the box.
    void WaitThenQuit(EnigmaComponent* e);

    void onEnable() override;
    void update() override;

    // Upper case of the letters a player types: ASCII and the accented
    // letters of Latin-1 (and œ); other bytes stay as they are.
    static std::string upperCase(const std::string& text);

private:
    bool carriesRequiredObject() const;
    InputBoxComponent* inputBox() const;
    bool found_ = false;
};
