#pragma once
// An enigma: one named puzzle step, a scene object whose name is the enigma
// id. The component knows whether the enigma is solved (`trigger`), tests its
// prerequisites against the saved game, and owns the one operation that
// solves it, activTrigg, which records the id in the saved game and so tells
// every listener of GameDataManager::OnEnigmaUpdated, synchronously.
//
// Besides being solved on request, an enigma solves itself when the ghost
// carries a named object, when a named possessable object's glow or the
// ghost's sprite enters its trigger area, as soon as its prerequisites are
// met, or at creation. Its state comes back from the saved game when its room
// is built, before any object of the room starts.
//
// Its 2D collider follows it: off before the prerequisites when
// `disableEnigmaBeforePrereq` is set, on again once they are met, off once
// solved when `disableEnigmaIfCompleted` is set.
#include <string>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class GameDataManager;
class PossessorComponent;

class EnigmaComponent : public eng::Component {
public:
    // The one enigma whose solving unlocks the achievement Family.
    static constexpr const char* kFamilyEnigma = "01_11_NEXUS_E15";
    // The layer of a free possessable object's glow child.
    static constexpr int kGlowLayer = 23;

    // Ids of the prerequisite enigmas.
    std::vector<std::string> nomsTriggerPrereq;
    // Ids of the enigmas that become unsolved again when this one is solved.
    std::vector<std::string> nomsTriggerToDisable;
    // The enigma is solved.
    bool trigger = false;
    // The enigma was solved during this stay in its room (not restored).
    bool firstActivation = false;
    bool disableEnigmaIfCompleted = false;
    bool disableEnigmaBeforePrereq = false;
    // Carrying the object of this name solves the enigma; empty: none.
    std::string objToPossessToTriggEnigma;
    bool triggEnigmaWhenPlayerCollide = false;
    // With no possession name: solve as soon as the prerequisites are met.
    bool tryToTriggEnigma = false;
    // The possessable object whose glow entering the trigger area solves it.
    std::string objToCollideToTriggEnigma;
    bool activeEnigmaOnStart = false;
    // Any one prerequisite is enough (else all are needed).
    bool activeEnigmaIfOneTriggerOk = false;
    // Solving is not recorded in the saved game.
    bool dontSave = false;

    // Found when the component starts; the ghost and its possession state.
    eng::Ref<eng::GameObject> player;
    eng::Ref<PossessorComponent> playerPossessor;
    // The object's own 2D collider, taken at creation; may be absent.
    eng::Ref<eng::Collider2D> collider2d;

    // Solves the enigma once its prerequisites are met; a solved enigma
    // ignores it. Safe to call at any time, also from inside a listener of
    // the enigma event.
    void activTrigg();
    // Whether the prerequisites are met by the saved list of solved ids;
    // false while no game runs.
    bool verifTrigg() const;
    void SetCollider2DEnabled(bool state);

    // The creation pass: the state restored from the saved game.
    void awake() override;
    void start() override;
    void update() override;
    void onTriggerEnter2D(eng::Collider2D* other) override;

private:
    // The running game's saved game, or null.
    static GameDataManager* liveSave();
};
