/*
 * Runs the default use of an interactive object and gives subclasses shared helpers for sound,
 * speech and calls by name. A use flows from doIt through the sound, the blocked test, the
 * animator switch and the event to the object's enigma, whose state picks the message before the
 * enigma is tried. The per-frame step only lifts the greying of the action. Components that are
 * looked up are kept in references and fetched again when those are empty, and scene set-up
 * mistakes are logged once per action instead of stopping it.
 */
#include "game/enigmas/ActionComponent.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/GameManager.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MessageBoxSpeaker.h"

namespace {
constexpr const char* kSoundBundle = "sounds";
}

VELMOR_COMPONENT(ActionComponent, "ActionComponent", "Component") {
    c.field("message", &ActionComponent::message);
    c.field("idMessage", &ActionComponent::idMessage);
    c.field("idMessagePrecTriggOk", &ActionComponent::idMessagePrecTriggOk);
    c.field("idMessageEnigmaOk", &ActionComponent::idMessageEnigmaOk);
    c.field("soundPath", &ActionComponent::soundPath);
    c.field("actionDisabled", &ActionComponent::actionDisabled);
    c.field("actionBlocked", &ActionComponent::actionBlocked);
    c.field("triggerAnim", &ActionComponent::triggerAnim);
    c.field("isAnim", &ActionComponent::isAnim);
    c.field("isEnigmaEnableAction", &ActionComponent::isEnigmaEnableAction);
    c.field("displayMessage", &ActionComponent::displayMessage);
    c.field("doit_event", &ActionComponent::doit_event);
    c.method("doIt", &ActionComponent::doIt);
    c.method("playSound", &ActionComponent::playSound);
}

void ActionComponent::start() {
    // The action event always exists here; nothing to make.
}

// The sound plays even for a blocked action, but the animator, the event and the enigma are
// reached only when it is not blocked. The event is raised before the enigma's state is read, so a
// listener that changes that state also changes which message is spoken.
void ActionComponent::doIt() {
    MessageBoxSpeaker* box = messageBoxOf(gameObject());
    playSound();
    if (actionBlocked) {
        speak(box, message, idMessage);
        return;
    }
    if (isAnim) {
        if (auto* animator = gameObject()->getComponent<eng::Animator>())
            animator->setBool(triggerAnim, true);
        else
            warnOnce("isAnim is set but the object has no Animator");
    }
    EnigmaComponent* enigma = gameObject()->getComponent<EnigmaComponent>();
    doit_event.invoke();
    if (enigma) {
        // The message is chosen before activTrigg runs, because afterwards a first success could
        // no longer be told from an enigma that was already solved. A missing box skips only the
        // speech; the attempt below still happens.
        if (box) {
            if (enigma->trigger) {
                if (!idMessageEnigmaOk.empty()) speak(box, "", idMessageEnigmaOk);
            } else if (!enigma->verifTrigg()) {
                speak(box, message, idMessage);
            } else if (!idMessagePrecTriggOk.empty()) {
                speak(box, "", idMessagePrecTriggOk);
            }
        }
        enigma->activTrigg();
    } else if (displayMessage) {
        speak(box, "", idMessagePrecTriggOk);
    }
}

void ActionComponent::update() {
    if (!isEnigmaEnableAction) return;
    if (!enableEnigma_) enableEnigma_ = gameObject()->getComponent<EnigmaComponent>();
    if (EnigmaComponent* enigma = enableEnigma_.get()) {
        // The flag is only ever cleared here: prerequisites that stop being met do not grey the
        // action again.
        if (enigma->verifTrigg()) actionDisabled = false;
    } else {
        warnOnce("isEnigmaEnableAction is set but the object has no EnigmaComponent");
    }
}

eng::AudioSource* ActionComponent::Audio() {
    if (!_audio) _audio = gameObject()->getComponent<eng::AudioSource>();
    return _audio.get();
}

std::shared_ptr<eng::AudioClip> ActionComponent::loadSound(const std::string& name) {
    const std::string base = "Assets/sounds/" + name;
    // The ".wav" is looked for first without a load, so that a sound that
    // exists only as ".mp3" does not log a failed load.
    if (eng::Assets::instance().hasAsset(kSoundBundle, base + ".wav"))
        if (auto clip = GameManager::LoadCustomFile<eng::AudioClip>(kSoundBundle, base + ".wav")) return clip;
    // Also reached when the ".wav" is listed but its load gives nothing.
    return GameManager::LoadCustomFile<eng::AudioClip>(kSoundBundle, base + ".mp3");
}

void ActionComponent::playSound() {
    if (soundPath.empty()) return;
    std::shared_ptr<eng::AudioClip> clip = loadSound(soundPath);
    eng::AudioSource* source = Audio();
    if (!source) {
        warnOnce("no AudioSource to play \"" + soundPath + "\" on");
        return;
    }
    // The clip is assigned even when null, so a failed load does not leave the previous sound on
    // the source.
    source->clip = clip;
    source->loop = false;
    if (clip) source->play();
}

void ActionComponent::speak(MessageBoxSpeaker* box, const std::string& mess, const std::string& id) {
    if (box) box->speak(mess, id);
}

bool ActionComponent::callNamedMethod(const std::string& objectName, const std::string& className,
                                      const std::string& method, const std::string& arg) {
    eng::GameObject* target = objectName.empty() ? nullptr : eng::find(objectName);
    if (!target) {
        warnOnce("no object named \"" + objectName + "\" to call \"" + method + "\" on");
        return false;
    }
    // This is a gate only: the message below goes to the object as a whole, not to the component
    // found here.
    if (!target->getComponent(className)) {
        warnOnce("the object \"" + objectName + "\" has no " + className + " to call \"" + method + "\" on");
        return false;
    }
    if (target->sendMessage(method, eng::Value(arg), false) == 0) {
        warnOnce("no component of \"" + objectName + "\" has a method \"" + method + "\"");
        return false;
    }
    return true;
}

// Messages are compared by their full text, so the same fault with another object or method name
// in it is logged separately. The list is kept per component, not shared between actions.
void ActionComponent::warnOnce(const std::string& what) {
    if (std::find(warned_.begin(), warned_.end(), what) != warned_.end()) return;
    warned_.push_back(what);
    eng::logWarning(className(), " on \"", gameObject()->path(), "\": ", what);
}
