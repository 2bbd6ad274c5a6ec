/*
 * Asks the player for a typed answer and triggers an enigma when it matches. doIt speaks a message
 * suited to the enigma's state and opens the input box with this action; checkInput compares the
 * text and, on a match, starts a short wait that triggers the chosen enigma and closes the box.
 * Meanwhile update disables the action while a required object is not being carried.
 */
#include "game/enigmas/ActionAskForInputComponent.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Routine.h"
#include "engine/scene/World.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/InputBoxComponent.h"
#include "game/interface/MessageBoxSpeaker.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

VELMOR_COMPONENT(ActionAskForInputComponent, "ActionAskForInputComponent", "ActionComponent") {
    c.field("objectNameRequired", &ActionAskForInputComponent::objectNameRequired);
    c.field("correctInput", &ActionAskForInputComponent::correctInput);
    c.field("easterInput", &ActionAskForInputComponent::easterInput);
    c.field("enigmaEaster", &ActionAskForInputComponent::enigmaEaster);
}

namespace {

// The enigma is held by Ref because it may vanish during the wait. The box is closed even without
// one, so an answer whose enigma is not set still ends the input.
eng::Routine waitThenQuit(ActionAskForInputComponent* action, eng::Ref<EnigmaComponent> e) {
    co_await eng::wait(ActionAskForInputComponent::kQuitDelay);
    if (EnigmaComponent* enigma = e.get()) enigma->activTrigg();
    if (auto* box = action->gameObject()->getComponent<InputBoxComponent>()) box->close = true;
}

}  // namespace

// Works on UTF-8 bytes and keeps the length. Besides a to z it handles two-byte letters whose lead
// byte is C3 or C5: é is C3 A9 and becomes C3 89, É. The second byte is then skipped, and other
// characters pass through unchanged.
std::string ActionAskForInputComponent::upperCase(const std::string& text) {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = char(c - 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00E0 to U+00FE, but U+00F7 (÷), are the lower-case forms of U+00C0 to U+00DE.
            auto d = static_cast<unsigned char>(out[i + 1]);
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7) out[i + 1] = char(d - 0x20);
            ++i;
        } else if (c == 0xC5 && i + 1 < out.size()) {
            if (static_cast<unsigned char>(out[i + 1]) == 0x93) out[i + 1] = char(0x92);  // œ
            ++i;
        }
    }
    return out;
}

void ActionAskForInputComponent::onEnable() {
    if (found_) return;
    found_ = true;
    player = eng::findWithTag("Player");
    enigma = gameObject()->getComponent<EnigmaComponent>();
    if (eng::GameObject* ghost = player.get()) playerPossessor = ghost->getComponent<PossessorComponent>();
}

bool ActionAskForInputComponent::carriesRequiredObject() const {
    const PossessorComponent* p = playerPossessor.get();
    const PosessibleComponent* carried = p ? p->Possessed() : nullptr;
    // The required name may be any part of the carried object's name, with case respected: "Key"
    // accepts "Key (1)" but not "key".
    return carried && carried->name().find(objectNameRequired) != std::string::npos;
}

void ActionAskForInputComponent::update() {
    // A ghost that came into the room after this object is found on the way.
    if (!player && !objectNameRequired.empty()) {
        player = eng::findWithTag("Player");
        if (eng::GameObject* ghost = player.get()) playerPossessor = ghost->getComponent<PossessorComponent>();
    }
    // Recomputed each frame, so picking up or dropping the object takes effect at the next update.
    // An empty requirement leaves the action enabled.
    actionDisabled = !objectNameRequired.empty() && !carriesRequiredObject();
}

InputBoxComponent* ActionAskForInputComponent::inputBox() const {
    return gameObject()->getComponent<InputBoxComponent>();
}

void ActionAskForInputComponent::doIt() {
    MessageBoxSpeaker* box = messageBoxOf(gameObject());
    // A blocked action speaks its usual message and does not open the input box.
    if (actionBlocked) {
        speak(box, message, idMessage);
        return;
    }
    EnigmaComponent* e = enigma.get();
    if (!e) return;
    InputBoxComponent* input = inputBox();
    // A missing input box does not stop the method: the message below is still spoken.
    if (!input) warnOnce("no InputBoxComponent to ask for the answer with");
    if (box) {
        std::string key;
        // A set trigger takes precedence over verifTrigg. When verifTrigg is false, the usual
        // message is spoken and the input opens at once; the other two cases choose a key, and an
        // empty key means the box opens without a word.
        if (e->trigger) {
            key = idMessageEnigmaOk;
        } else if (!e->verifTrigg()) {
            speak(box, message, idMessage);
            if (input) input->Display(this);
            return;
        } else {
            key = idMessagePrecTriggOk;
        }
        if (!key.empty()) speak(box, "", key);
    }
    if (input) input->Display(this);
}

bool ActionAskForInputComponent::checkInput(const std::string& text) {
    // The field lets no control character in, so the line stays one line.
    eng::logInfo("actionText=", text);
    const std::string u = upperCase(text);
    EnigmaComponent* chosen = nullptr;
    // The typed text is upper-cased but the stored answers are not, so they must be written in
    // capitals. "lune" matches "LUNE" and also " LUNE" with its leading space; the second answer
    // has no such allowance. An empty stored answer matches nothing, and the correct one wins if
    // both are equal.
    if (!correctInput.empty() && (u == correctInput || " " + u == correctInput))
        chosen = enigma.get();
    else if (!easterInput.empty() && u == easterInput)
        chosen = enigmaEaster.get();
    else
        return false;
    // Set before the wait starts, since the caller gets true at once while the enigma is triggered
    // only after kQuitDelay.
    if (InputBoxComponent* input = inputBox()) input->blockMessage = true;
    WaitThenQuit(chosen);
    return true;
}

void ActionAskForInputComponent::WaitThenQuit(EnigmaComponent* e) {
    startRoutine(waitThenQuit(this, e), "WaitThenQuit");
}
