#pragma once
// Small components that change a room as its enigmas are solved: objects
// that appear or vanish, become possessable, lose their description or the
// message of their action, turn or fade out, and codex entries granted.
// Each watches the running game's solved enigmas (GameDataManager::Enigmas),
// an enigma object's flags, or GameDataManager::OnEnigmaUpdated, as its
// comment says; apart from activeObjectComponent, which follows the state
// both ways, none undoes what it did, and a room loaded again starts every
// one afresh from the saved game. (The spawner has its own file.)
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/EnigmaWatch.h"
#include "game/player/PosessibleComponent.h"

class ActionComponent;
class MessageBoxComponent;

// Every frame: switches `objectsToActivate` on (off with `inverse`) while
// its condition holds, and the other way while it fails (unless
// `doNothingIfEnigmaIsNotTrigger`). The condition reads the enigma object
// named `enigmaName` when the room has one (solved, or unsolved with
// `inverseEnigma`; with `onlyFirstActivation` also solved during this
// visit), else the saved list (and then never holds with
// `onlyFirstActivation`). An object whose description box is open is left
// as it is until the box closes.
class activeObjectComponent : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> objectsToActivate;
    std::string enigmaName;
    bool inverseEnigma = false;
    bool inverse = false;
    bool onlyFirstActivation = false;
    bool doNothingIfEnigmaIsNotTrigger = false;
    eng::Ref<EnigmaComponent> enigma;

    void activation();

    void start() override;
    void update() override;

private:
    bool condition();
    Velmor::GameDataLink gdm_;
    // The description component of each object of objectsToActivate, or empty.
    std::vector<eng::Ref<MessageBoxComponent>> boxes_;
};

// Every frame while `enigma` is solved (unsolved with `ifEnigmaAbsent`):
// switches `component` on (off with `disable`) or destroys it
// (`destroyComponent`); with `disableSelfAfterDone` it then switches itself
// off, else it does it again every frame.
class EnableDisableComponentAfterEnigma : public eng::Component {
public:
    std::string enigma;
    bool ifEnigmaAbsent = false;
    bool disable = false;
    eng::Ref<eng::Component> component;
    bool destroyComponent = false;
    bool disableSelfAfterDone = true;
    Velmor::GameDataLink gdm;

    void start() override;
    void update() override;

private:
    bool removed_ = false;
};

// Makes its object possessable once `enigma` is solved: at once when it
// already is, else when it is announced.
class EnablePossesIfEnigma : public eng::Component {
public:
    eng::Ref<VelmorComponent> velmorComponent;
    Velmor::GameDataLink gameDataManager;
    std::string enigma;

    void Enable();
    void CheckEnigmaUpdated(const std::string& enigmaUpdated);

    void start() override;
    void onDestroy() override;

private:
    void stopListening();
    eng::EventToken token_ = 0;
};

// Shows its object on the first visit of the room only: when the room
// starts, `enigma` solved destroys the object, else it is recorded solved.
class DestroyIfEnigmaElseTrigger : public eng::Component {
public:
    std::string enigma;

    void start() override;
};

// Once `EnigmaName` is solved the object goes: the ghost first drops it when
// it carries it, then (optionally solving the enigma of the object
// `EnigmaNameToTrigger`) it is destroyed, at once or 0.01 s later. Checks
// after every frame's updates, and when the room starts if asked.
class DestroyObjectWhenEnigmaOK : public eng::Component {
public:
    std::string EnigmaName;
    bool destroyObjectTriggEnigma = false;
    std::string EnigmaNameToTrigger;
    bool tryToDestroyOnStart = false;
    bool destroyOnlyOnStart = false;
    bool delayDestroy = false;
    Velmor::GameDataLink manager;
    bool unpossess = false;
    eng::Ref<EnigmaComponent> enigmaComponentToTrigger;
    eng::Ref<PosessibleComponent> posessible;
    bool isDelayed = false;

    void tryToDestroy();
    eng::Routine DelayDestroy();

    void start() override;
    void lateUpdate() override;
};

// Every frame once `enigma` is solved: the object's Look is no longer
// offered. It never offers it again during the visit.
class DisableMessageBoxComponent : public eng::Component {
public:
    std::string enigma;
    Velmor::GameDataLink gdm;
    // The object's description component ("MessageBoxComponent").
    eng::Ref<MessageBoxComponent> m;

    void start() override;
    void update() override;
};

// Once `enigma` is solved: the object's action no longer speaks the
// message it had for met prerequisites; then it switches itself off.
// Replaces the behaviour of the description reactor it derives from.
class RemoveActionIdIfEnigmaTrigger : public DisableMessageBoxComponent {
public:
    // The object's action ("ActionComponent").
    eng::Ref<ActionComponent> a;

    void start() override;
    void update() override;
};

// Fades its sprite out over `duration` seconds once the enigma `enigma` is
// solved; in a room entered after the solve the sprite is transparent from
// the start. The object stays, transparent.
class FadeOnEnigmaTrigger : public eng::Component {
public:
    eng::Ref<EnigmaComponent> enigma;
    float duration = 1.5f;
    eng::Ref<eng::SpriteRenderer> sprite;
    bool fading = false;

    void Fade();

    void start() override;
    void update() override;

private:
    eng::Routine FadeRoutine();
};

// When the room is made: turns its object to `rotation` (Euler angles in
// degrees) if `EnigmaName` is solved. A solve during the visit shows on the
// next one.
class RotateObjectIfEnigmaTriggerComponent : public eng::Component {
public:
    std::string EnigmaName;
    eng::Vec3 rotation;
    Velmor::GameDataLink gdm;

    void awake() override;
};

// Adds `elementToAdd` to the codex once every enigma of `enigmasPrerec` is
// solved (at once for an empty list), then removes itself.
class AddElementCodex : public eng::Component {
public:
    std::vector<std::string> enigmasPrerec;
    std::vector<std::string> elementToAdd;
    Velmor::GameDataLink gdm;

    void start() override;
    void update() override;

private:
    bool removed_ = false;
};
