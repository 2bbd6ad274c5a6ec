/*
 * Actions that test a condition before they act: the ghost carries an object with the right name,
 * or owns a power. Each doIt makes the test itself at the moment of use, and a refusal speaks its
 * own message. The room change reuses the carrying test but has its own doIt, which ends by
 * handing the destination to the level singleton. The power action leaves the accepted case to the
 * base action.
 */
#include "game/enigmas/GatedActions.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/GameSingleton.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MessageBoxSpeaker.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

VELMOR_COMPONENT(ActionWithObjectComponent, "ActionWithObjectComponent", "ActionComponent") {
    c.field("objectNameRequired", &ActionWithObjectComponent::objectNameRequired);
    c.field("idMessWrongObject", &ActionWithObjectComponent::idMessWrongObject);
    c.field("idMessGoodObject", &ActionWithObjectComponent::idMessGoodObject);
    c.field("ignoreEnigma", &ActionWithObjectComponent::ignoreEnigma);
}

VELMOR_COMPONENT(ActionChangeZoneComponent, "ActionChangeZoneComponent", "ActionWithObjectComponent") {
    c.field("nextLevel", &ActionChangeZoneComponent::nextLevel);
    c.field("from", &ActionChangeZoneComponent::from);
}

VELMOR_COMPONENT(ActionWithPowerComponent, "ActionWithPowerComponent", "ActionComponent") {
    c.field("needVision", &ActionWithPowerComponent::needVision);
    c.field("needPasser", &ActionWithPowerComponent::needPasser);
    c.field("needStrong", &ActionWithPowerComponent::needStrong);
    c.field("messageNoPower", &ActionWithPowerComponent::messageNoPower);
    c.field("journalEnigmaNoPower", &ActionWithPowerComponent::journalEnigmaNoPower);
}

// --- carrying the right object

void ActionWithObjectComponent::start() {
    player = eng::findWithTag("Player");
    if (eng::GameObject* ghost = player.get()) possessor = ghost->getComponent<PossessorComponent>();
}

// The name only has to contain the required text, case included: "Key" accepts "RustyKey" but not
// "keyring". An empty requirement accepts whatever is carried, yet still fails with empty hands.
bool ActionWithObjectComponent::carriesRequiredObject() const {
    const PossessorComponent* p = possessor.get();
    const PosessibleComponent* carried = p ? p->Possessed() : nullptr;
    return carried && carried->name().find(objectNameRequired) != std::string::npos;
}

void ActionWithObjectComponent::doIt() {
    MessageBoxSpeaker* box = messageBoxOf(gameObject());
    if (!carriesRequiredObject()) {
        speak(box, message, idMessWrongObject);
        return;
    }
    // Tested before the enigma is looked up, so a blocked action speaks but leaves the enigma
    // untouched.
    if (actionBlocked || ignoreEnigma) {
        speak(box, message, idMessage);
        return;
    }
    EnigmaComponent* enigma = gameObject()->getComponent<EnigmaComponent>();
    if (!enigma) {
        speak(box, message, idMessGoodObject);
        return;
    }
    // The box only decides what is said: without one, activTrigg and the sound below still run.
    // The flags are read before activTrigg because solving changes them, so the message fits the
    // state the player found.
    if (box) {
        if (enigma->trigger) {
            if (!idMessageEnigmaOk.empty()) speak(box, "", idMessageEnigmaOk);
        } else if (!enigma->verifTrigg()) {
            speak(box, message, idMessage);
            enigma->activTrigg();  // refused: the prerequisites are missing
            playSound();
            return;
        } else if (!idMessagePrecTriggOk.empty()) {
            speak(box, "", idMessagePrecTriggOk);
        }
    }
    enigma->activTrigg();
    playSound();
}

// Run again on each update, so picking up or dropping the object changes the availability without
// any event.
void ActionWithObjectComponent::update() {
    // With a refusal to speak the action stays available.
    if (idMessWrongObject.empty()) actionDisabled = !carriesRequiredObject();
}

// --- changing room

void ActionChangeZoneComponent::doIt() {
    // The empty name is tested first because carriesRequiredObject refuses empty hands even then;
    // without this, a passage that requires nothing would stay shut to a ghost carrying nothing.
    if (!objectNameRequired.empty() && !carriesRequiredObject()) {
        if (!idMessWrongObject.empty()) speak(messageBoxOf(gameObject()), "", idMessWrongObject);
        return;
    }
    // Comes before the checks below, so the enigma is triggered even when no room change follows.
    if (auto* enigma = gameObject()->getComponent<EnigmaComponent>()) enigma->activTrigg();
    GameSingleton* gs = GameSingleton::Instance();
    if (!gs) {
        warnOnce("no game runs: no room to change to");
        return;
    }
    if (nextLevel.empty()) {
        warnOnce("no level to go to");
        return;
    }
    gs->OnPortalClick(from, nextLevel);
}

// --- owning a power

void ActionWithPowerComponent::start() {
    if (eng::GameObject* ghost = eng::findWithTag("Player")) player = ghost->getComponent<GhostieComponent>();
}

void ActionWithPowerComponent::doIt() {
    const GhostieComponent* g = player.get();
    if (!g) warnOnce("no ghost in the room: the action is refused");
    // One matching power is enough: with needVision and needStrong both set, a ghost that has only
    // strongSoul passes. With no need set, the action is refused to everyone.
    const bool hasPower = g && ((needVision && g->vision) || (needPasser && g->passer) || (needStrong && g->strongSoul));
    if (hasPower) {
        ActionComponent::doIt();
        return;
    }
    // The journal enigma is optional, and is triggered on each refusal, including the one for a
    // missing ghost.
    if (EnigmaComponent* journal = journalEnigmaNoPower.get()) journal->activTrigg();
    speak(messageBoxOf(gameObject()), message, messageNoPower);
}
