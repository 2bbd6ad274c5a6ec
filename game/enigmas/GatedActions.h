#pragma once
// Actions that work only under a condition: while the ghost carries a
// matching object (a key in a lock, a tool on a mechanism), or while it owns
// one of the required powers; and the action that takes the ghost to another
// room, optionally only with a matching object.
#include <string>

#include "engine/scene/GameObject.h"
#include "game/enigmas/ActionComponent.h"

class GhostieComponent;
class PosessibleComponent;

// Works only while the ghost carries an object whose name contains
// objectNameRequired (case-sensitive); bringing it solves the object's enigma.
// Raises no doit_event, sets no animator bool, and plays its sound after
// solving. While idMessWrongObject is empty the action is greyed whenever no
// matching object is carried.
class ActionWithObjectComponent : public ActionComponent {
public:
    std::string objectNameRequired;
    // Spoken when no matching object is carried.
    std::string idMessWrongObject;
    // Spoken when the right object is brought to an object without enigma.
    std::string idMessGoodObject;
    // With the right object the action only speaks idMessage.
    bool ignoreEnigma = false;
    // The ghost, found when the action starts.
    eng::Ref<eng::GameObject> player;

    void doIt() override;
    void start() override;
    void update() override;

protected:
    // The ghost carries an object whose name contains objectNameRequired.
    bool carriesRequiredObject() const;
};

// Takes the ghost to `nextLevel`, arriving at the marker of the portal named
// `from`; with a non-empty objectNameRequired only while a matching object is
// carried. Solves the object's enigma on the way; no sound, message or event.
class ActionChangeZoneComponent : public ActionWithObjectComponent {
public:
    std::string nextLevel;
    std::string from;

    void doIt() override;
};

// The base action, but only when the ghost owns one of the accepted powers;
// otherwise a refusal message (and the journal enigma, when set). With no
// power accepted it always refuses.
class ActionWithPowerComponent : public ActionComponent {
public:
    bool needVision = false;
    bool needPasser = false;
    bool needStrong = false;
    std::string messageNoPower;
    // Solved (for the journal) each time the action is refused; may be empty.
    eng::Ref<EnigmaComponent> journalEnigmaNoPower;
    // The ghost, found when the action starts.
    eng::Ref<GhostieComponent> player;

    void doIt() override;
    void start() override;
};
