#pragma once
// The base of object actions: what happens when the player picks Action in
// the action bar of an interactive object. It holds the fields every action
// shares (message keys, sound, animator switch, the flags that grey or block
// the action, the action event) and the default action, doIt: play the
// sound, speak the message that fits the state of the object's enigma, raise
// doit_event and solve the enigma. Subclasses replace doIt, and often the
// start and per-frame steps; a subclass runs the base's only where it says so.
//
// Messages go through the object's message box (any component implementing
// MessageBoxSpeaker); without one nothing is said and the action still runs.
// Sounds are "Assets/sounds/<soundPath>.wav", else ".mp3", of the bundle
// "sounds", played on the object's own audio source.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiEvent.h"

class EnigmaComponent;
class MessageBoxSpeaker;
class PossessorComponent;

class ActionComponent : public eng::Component {
public:
    // First text handed to the box with the blocked and missing-prerequisite
    // messages.
    std::string message;
    // Spoken when the action is blocked or the prerequisites are missing.
    std::string idMessage;
    // Spoken when the action solves the enigma (and, with displayMessage, by
    // an action without enigma).
    std::string idMessagePrecTriggOk;
    // Spoken when the enigma is already solved.
    std::string idMessageEnigmaOk;
    // The sound of every use; empty: none.
    std::string soundPath;
    // The Action entry of the object's action bar is greyed.
    bool actionDisabled = false;
    // The action only plays its sound and speaks idMessage.
    bool actionBlocked = false;
    // A bool of the object's animator that the action sets, when isAnim.
    std::string triggerAnim;
    bool isAnim = false;
    // The action becomes available once the enigma's prerequisites are met.
    bool isEnigmaEnableAction = false;
    bool displayMessage = false;
    // The ghost's possessor, for the subclasses that need it.
    eng::Ref<PossessorComponent> possessor;
    // Raised by the action: calls bound in the scene, then run-time listeners.
    eng::UiEvent<> doit_event;

    // The action.
    virtual void doIt();
    // Plays soundPath once on the object's audio source (loaded anew each use).
    void playSound();
    // The object's audio source, fetched on first use and kept; may be null.
    eng::AudioSource* Audio();

    void start() override;
    void update() override;

    // The sound "Assets/sounds/<name>.wav" of the bundle "sounds", else the
    // ".mp3" one; null when neither is there.
    static std::shared_ptr<eng::AudioClip> loadSound(const std::string& name);

protected:
    // Says `id` through `box` (nothing without a box).
    static void speak(MessageBoxSpeaker* box, const std::string& mess, const std::string& id);
    // Calls `method` with `arg` by name on the object named `objectName`,
    // which must carry a component of the class `className`. Only methods
    // that components registered can be called; each kind of failure is
    // logged once. False when nothing was called.
    bool callNamedMethod(const std::string& objectName, const std::string& className, const std::string& method,
                         const std::string& arg);
    // Logs `what` the first time this action meets it.
    void warnOnce(const std::string& what);

    eng::Ref<eng::AudioSource> _audio;

private:
    std::vector<std::string> warned_;
    // The object's enigma, for the per-frame step.
    eng::Ref<EnigmaComponent> enableEnigma_;
};
