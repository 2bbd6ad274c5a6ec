/*
 * Switches, removes, fades or turns room objects, and adds codex entries, in response to solved
 * enigmas. Each component resolves its links when it starts or awakes and logs a content fault for
 * some missing targets. After that the ways part: some poll at every update, one subscribes to the
 * enigma event, and others act only once at creation or start. Solving can also go the other way,
 * since two of the destroying components may solve an enigma themselves. Flags such as `removed_`,
 * `fading` and `isDelayed` keep repeated updates from starting the same action twice.
 */
#include "game/enigmas/EnigmaReactors.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/enigmas/ActionComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/PossessorComponent.h"


VELMOR_COMPONENT(activeObjectComponent, "activeObjectComponent", "Component") {
    c.field("objectsToActivate", &activeObjectComponent::objectsToActivate);
    c.field("enigmaName", &activeObjectComponent::enigmaName);
    c.field("inverseEnigma", &activeObjectComponent::inverseEnigma);
    c.field("inverse", &activeObjectComponent::inverse);
    c.field("onlyFirstActivation", &activeObjectComponent::onlyFirstActivation);
    c.field("doNothingIfEnigmaIsNotTrigger", &activeObjectComponent::doNothingIfEnigmaIsNotTrigger);
}

VELMOR_COMPONENT(EnableDisableComponentAfterEnigma, "EnableDisableComponentAfterEnigma", "Component") {
    c.field("enigma", &EnableDisableComponentAfterEnigma::enigma);
    c.field("ifEnigmaAbsent", &EnableDisableComponentAfterEnigma::ifEnigmaAbsent);
    c.field("disable", &EnableDisableComponentAfterEnigma::disable);
    c.field("component", &EnableDisableComponentAfterEnigma::component);
    c.field("destroyComponent", &EnableDisableComponentAfterEnigma::destroyComponent);
    c.field("disableSelfAfterDone", &EnableDisableComponentAfterEnigma::disableSelfAfterDone);
}

VELMOR_COMPONENT(EnablePossesIfEnigma, "EnablePossesIfEnigma", "Component") {
    c.field("enigma", &EnablePossesIfEnigma::enigma);
}

VELMOR_COMPONENT(DestroyIfEnigmaElseTrigger, "DestroyIfEnigmaElseTrigger", "Component") {
    c.field("enigma", &DestroyIfEnigmaElseTrigger::enigma);
}

VELMOR_COMPONENT(DestroyObjectWhenEnigmaOK, "DestroyObjectWhenEnigmaOK", "Component") {
    c.field("EnigmaName", &DestroyObjectWhenEnigmaOK::EnigmaName);
    c.field("destroyObjectTriggEnigma", &DestroyObjectWhenEnigmaOK::destroyObjectTriggEnigma);
    c.field("EnigmaNameToTrigger", &DestroyObjectWhenEnigmaOK::EnigmaNameToTrigger);
    c.field("tryToDestroyOnStart", &DestroyObjectWhenEnigmaOK::tryToDestroyOnStart);
    c.field("destroyOnlyOnStart", &DestroyObjectWhenEnigmaOK::destroyOnlyOnStart);
    c.field("delayDestroy", &DestroyObjectWhenEnigmaOK::delayDestroy);
}

VELMOR_COMPONENT(DisableMessageBoxComponent, "DisableMessageBoxComponent", "Component") {
    c.field("enigma", &DisableMessageBoxComponent::enigma);
}

// Registers no field of its own; the `enigma` it reads is the one its base registers.
VELMOR_COMPONENT(RemoveActionIdIfEnigmaTrigger, "RemoveActionIdIfEnigmaTrigger", "DisableMessageBoxComponent") {}

VELMOR_COMPONENT(FadeOnEnigmaTrigger, "FadeOnEnigmaTrigger", "Component") {
    c.field("enigma", &FadeOnEnigmaTrigger::enigma);
    c.field("duration", &FadeOnEnigmaTrigger::duration);
}

VELMOR_COMPONENT(RotateObjectIfEnigmaTriggerComponent, "RotateObjectIfEnigmaTriggerComponent", "Component") {
    c.field("EnigmaName", &RotateObjectIfEnigmaTriggerComponent::EnigmaName);
    c.field("rotation", &RotateObjectIfEnigmaTriggerComponent::rotation);
}

VELMOR_COMPONENT(AddElementCodex, "AddElementCodex", "Component") {
    c.field("enigmasPrerec", &AddElementCodex::enigmasPrerec);
    c.field("elementToAdd", &AddElementCodex::elementToAdd);
}

namespace {

// An object of the room going by an enigma's name that is no enigma.
void reportNotAnEnigma(const eng::Component& c, const char* field, const std::string& id) {
    // An empty id or a name not found in the room passes silently; only an object that exists
    // without the component is reported.
    if (eng::GameObject* go = id.empty() ? nullptr : eng::find(id); go && !go->getComponent<EnigmaComponent>())
        eng::logContentFault(*c.gameObject(), c.className() + "." + field + ": the object \"" + id +
                                                  "\" has no EnigmaComponent");
}

}  // namespace

// --- activeObjectComponent

void activeObjectComponent::start() {
    gdm_.takeRunningGame();
    enigma.reset();
    if (eng::GameObject* go = eng::find(enigmaName)) enigma = go->getComponent<EnigmaComponent>();
    reportNotAnEnigma(*this, "enigmaName", enigmaName);
    if (enigmaName.empty())
        eng::logContentFault(*gameObject(), "activeObjectComponent.enigmaName: names no enigma to follow");
    else if (onlyFirstActivation && !enigma)
        // A first solve is seen on the enigma object only: its objects would never switch.
        eng::logContentFault(*gameObject(), "activeObjectComponent.enigmaName: the room has no enigma \"" + enigmaName +
                                                "\" to see solved (onlyFirstActivation)");
    // Runs parallel to `objectsToActivate`: an empty reference or an object without a box still
    // gets a null entry, because activation uses the same index for both lists.
    boxes_.clear();
    boxes_.reserve(objectsToActivate.size());
    for (const auto& ref : objectsToActivate) {
        eng::GameObject* go = ref.get();
        boxes_.emplace_back(go ? go->getComponent<MessageBoxComponent>() : nullptr);
    }
}

// The state is applied again at every update, so an object that other code switches is put back
// while this component runs.
void activeObjectComponent::update() { activation(); }

bool activeObjectComponent::condition() {
    if (EnigmaComponent* e = enigma.get())
        return e->trigger != inverseEnigma && (!onlyFirstActivation || e->firstActivation);
    // Without the enigma object there is no first solve to see.
    return gdm_.solved(enigmaName) != inverseEnigma && !onlyFirstActivation;
}

void activeObjectComponent::activation() {
    // Without the enigma object nor a game there is no state to follow.
    if (!enigma && !gdm_) return;
    if (condition()) {
        // Each object is judged alone: one with an open box waits for a later update while the
        // others switch now.
        for (size_t i = 0; i < objectsToActivate.size(); ++i) {
            eng::GameObject* go = objectsToActivate[i].get();
            if (!go) continue;
            // An object being described is switched once its box has closed.
            if (MessageBoxComponent* box = boxes_[i].get(); box && box->BoxOn()) continue;
            go->setActive(!inverse);
        }
    } else if (!doNothingIfEnigmaIsNotTrigger) {
        // The opposite state of the branch above. With `inverse` false, objects are off until the
        // condition holds and on afterwards; with it true, on and then off. Open boxes are not
        // considered here.
        for (const auto& ref : objectsToActivate)
            if (eng::GameObject* go = ref.get()) go->setActive(inverse);
    }
}

// --- EnableDisableComponentAfterEnigma

void EnableDisableComponentAfterEnigma::start() {
    if (!component)
        eng::logContentFault(*gameObject(), "EnableDisableComponentAfterEnigma.component: names no component to change");
    gdm.takeRunningGame();
    if (!gdm) {
        eng::logError("Could not find game data manager");
        // update checks this flag, so nothing is done even if it is called before the destruction
        // takes effect.
        removed_ = true;
        eng::destroy(this);
    }
}

void EnableDisableComponentAfterEnigma::update() {
    if (removed_) return;
    eng::Component* target = component.get();
    // Returns while the condition does not hold. With `ifEnigmaAbsent` false the action waits for
    // the solve; with it true the action is taken while the enigma is unsolved.
    if (!target || gdm.solved(enigma) == ifEnigmaAbsent) return;
    if (destroyComponent)
        eng::destroy(target);
    else
        target->setEnabled(!disable);
    // Without this, the enabled state is written again at every update for as long as the
    // condition holds, overriding changes made elsewhere.
    if (disableSelfAfterDone) setEnabled(false);
}

// --- EnablePossesIfEnigma

void EnablePossesIfEnigma::start() {
    // With no enigma named there is nothing to wait for, and whether the object can be possessed
    // is left as it was.
    if (enigma.empty()) {
        setEnabled(false);
        return;
    }
    velmorComponent = gameObject()->getComponent<VelmorComponent>();
    if (!velmorComponent)
        eng::logContentFault(*gameObject(), "EnablePossesIfEnigma: the object has no VelmorComponent to make possessable");
    gameDataManager.takeRunningGame();
    if (!gameDataManager) {
        setEnabled(false);
        return;
    }
    // The saved state is tested first, since a solve made earlier would not reach a handler added
    // now. An enigma already solved needs no subscription at all.
    if (gameDataManager.solved(enigma)) {
        Enable();
        return;
    }
    token_ = gameDataManager->OnEnigmaUpdated.add([this](const std::string& id) { CheckEnigmaUpdated(id); }, this);
}

void EnablePossesIfEnigma::Enable() {
    if (VelmorComponent* vc = velmorComponent.get())
        vc->setIsPossessible(true);
    else
        eng::logWarning("EnablePossesIfEnigma on \"", gameObject()->path(), "\" has no VelmorComponent to make possessable");
}

void EnablePossesIfEnigma::CheckEnigmaUpdated(const std::string& enigmaUpdated) {
    if (enigmaUpdated != enigma) return;
    Enable();
    // One solve is enough. This runs inside the event's own call, where removing a handler is
    // allowed.
    stopListening();
}

void EnablePossesIfEnigma::stopListening() {
    if (token_)
        if (GameDataManager* g = gameDataManager.get()) g->OnEnigmaUpdated.remove(token_);
    // Clearing the token makes a second call harmless: onDestroy calls this again after the
    // handler has already done so.
    token_ = 0;
}

void EnablePossesIfEnigma::onDestroy() { stopListening(); }

// --- DestroyIfEnigmaElseTrigger

void DestroyIfEnigmaElseTrigger::start() {
    GameSingleton* gs = GameSingleton::Instance();
    GameDataManager* gdm = gs ? gs->GameDataManager() : nullptr;
    if (!gdm) {
        eng::logWarning("DestroyIfEnigmaElseTrigger on \"", gameObject()->path(), "\": no game is running");
        return;
    }
    // The first start records the enigma and keeps the object; a start in a later visit finds it
    // solved and destroys the object. The id goes straight to the saved game, without an
    // EnigmaComponent or its prerequisites.
    if (Velmor::isSolved(*gdm, enigma))
        eng::destroy(gameObject());
    else
        gdm->UpdateEnigma(enigma);
}

// --- DestroyObjectWhenEnigmaOK

void DestroyObjectWhenEnigmaOK::start() {
    manager.takeRunningGame();
    if (!EnigmaNameToTrigger.empty())
        if (eng::GameObject* go = eng::find(EnigmaNameToTrigger)) enigmaComponentToTrigger = go->getComponent<EnigmaComponent>();
    // The enigma solved as the object goes is solved on its object, in this room.
    if (destroyObjectTriggEnigma && !EnigmaNameToTrigger.empty() && !enigmaComponentToTrigger)
        eng::logContentFault(*gameObject(), "DestroyObjectWhenEnigmaOK.EnigmaNameToTrigger: the room has no enigma \"" +
                                                EnigmaNameToTrigger + "\"");
    posessible = gameObject()->getComponent<PosessibleComponent>();
    // Last in start, because tryToDestroy relies on the links taken above.
    if (tryToDestroyOnStart) tryToDestroy();
}

void DestroyObjectWhenEnigmaOK::lateUpdate() {
    if (!destroyOnlyOnStart) tryToDestroy();
}

void DestroyObjectWhenEnigmaOK::tryToDestroy() {
    // lateUpdate calls this every frame, so an object already on its way out must not go through
    // the steps below again.
    if (gameObject()->destroying() || !manager.solved(EnigmaName)) return;
    if (PosessibleComponent* p = posessible.get()) {
        // Both sides must agree: the object names a possessor, and that possessor still holds this
        // very object.
        if (PossessorComponent* by = p->Possessor(); by && by->Possessed() == p) {
            // The ghost drops it first; the object goes once the drop is over.
            if (!unpossess) {
                // Set before the request, so the drop is asked for once. Later calls just return
                // here until the ghost has let go, and then go on to the destruction below.
                unpossess = true;
                p->RemovePossessor();
            }
            return;
        }
        // Solves the other enigma before the object goes. With `delayDestroy` this may be reached
        // again while the delay runs, but activTrigg ignores an enigma already solved. If its
        // prerequisites are not met it stays unsolved, and the object is destroyed all the same.
        if (destroyObjectTriggEnigma)
            if (EnigmaComponent* other = enigmaComponentToTrigger.get()) other->activTrigg();
        if (!delayDestroy) {
            eng::destroy(gameObject());
        } else if (!isDelayed) {
            isDelayed = true;
            startRoutine(DelayDestroy(), "DelayDestroy");
        }
        return;
    }
    // An object without a PosessibleComponent ignores `delayDestroy` and
    // `destroyObjectTriggEnigma`. The first call starts the routine; a following lateUpdate may
    // destroy the object sooner. With `destroyOnlyOnStart` no such call comes, and the routine
    // alone finishes the job.
    if (!isDelayed) {
        isDelayed = true;
        startRoutine(DelayDestroy(), "DelayDestroy");
    } else {
        eng::destroy(gameObject());
    }
}

eng::Routine DestroyObjectWhenEnigmaOK::DelayDestroy() {
    co_await eng::wait(0.01f);
    eng::destroy(gameObject());
}

// --- DisableMessageBoxComponent and RemoveActionIdIfEnigmaTrigger

void DisableMessageBoxComponent::start() {
    gdm.takeRunningGame();
    m = gameObject()->getComponent<MessageBoxComponent>();
    if (!m) eng::logContentFault(*gameObject(), "DisableMessageBoxComponent: the object has no MessageBoxComponent");
}

void DisableMessageBoxComponent::update() {
    // Written at every update after the solve and never cleared here, so a box that other code
    // enables again is disabled at the next update.
    if (MessageBoxComponent* box = m.get(); box && gdm.solved(enigma)) box->messageBoxDisabled = true;
}

void RemoveActionIdIfEnigmaTrigger::start() {
    // Replaces the base start without calling it, so the inherited `m` stays unset and no
    // MessageBoxComponent is needed on the object.
    gdm.takeRunningGame();
    a = gameObject()->getComponent<ActionComponent>();
    if (!a) eng::logContentFault(*gameObject(), "RemoveActionIdIfEnigmaTrigger: the object has no ActionComponent");
}

void RemoveActionIdIfEnigmaTrigger::update() {
    ActionComponent* action = a.get();
    if (!action || !gdm.solved(enigma)) return;
    // The component switches itself off only after it has cleared a message. If the id is empty
    // when the enigma is solved, it keeps watching and clears one that is set later.
    if (!action->idMessagePrecTriggOk.empty()) {
        action->idMessagePrecTriggOk.clear();
        setEnabled(false);
    }
}

// --- FadeOnEnigmaTrigger

void FadeOnEnigmaTrigger::start() {
    sprite = gameObject()->getComponent<eng::SpriteRenderer>();
    if (!enigma) eng::logContentFault(*gameObject(), "FadeOnEnigmaTrigger.enigma: names no enigma to follow");
    // An enigma already solved when the room starts skips the animation: the sprite is transparent
    // at once, and `fading` keeps update from starting the routine.
    if (EnigmaComponent* e = enigma.get(); e && e->trigger) {
        if (eng::SpriteRenderer* r = sprite.get()) r->color = {1, 1, 1, 0};
        fading = true;
    }
}

void FadeOnEnigmaTrigger::update() {
    if (EnigmaComponent* e = enigma.get(); e && e->trigger) Fade();
}

void FadeOnEnigmaTrigger::Fade() {
    // `fading` is never reset, so the routine starts at most once although update calls this every
    // frame after the solve.
    if (!fading) startRoutine(FadeRoutine(), "Fade");
}

eng::Routine FadeOnEnigmaTrigger::FadeRoutine() {
    fading = true;
    const eng::Color from{1, 1, 1, 1}, to{1, 1, 1, 0};
    float t = 0;
    // A duration that is not above zero fades at once (it would otherwise
    // divide by zero, or never reach the end).
    while (t <= 1 && duration > 0) {
        // Writes the whole colour, so any tint the sprite had becomes white. With a duration of 2
        // and frames of 0.02 seconds, `t` grows by 0.01 a frame, and at `t` 0.25 the alpha is
        // 0.75.
        if (eng::SpriteRenderer* r = sprite.get()) r->color = eng::Color::lerp(from, to, t);
        t += eng::Time::deltaTime() / duration;
        co_await eng::nextFrame();
    }
    // The last step lands short of the end unless the frames divide the
    // duration exactly; the fade ends fully transparent.
    if (eng::SpriteRenderer* r = sprite.get()) r->color = to;
}

// --- RotateObjectIfEnigmaTriggerComponent

void RotateObjectIfEnigmaTriggerComponent::awake() {
    gdm.takeLevelHelper();
    // Sets the rotation outright rather than adding to the scene's. It is tested only at creation,
    // so a solve during the visit does not turn the object until it is created again.
    if (gdm.solved(EnigmaName)) transform()->setRotation(eng::Quat::euler(rotation));
}

// --- AddElementCodex

void AddElementCodex::start() { gdm.takeLevelHelper(); }

void AddElementCodex::update() {
    GameDataManager* g = gdm.get();
    // Without a game the component stays and tries again at the next update. `removed_` keeps the
    // element from being added a second time while the destruction is pending.
    if (removed_ || !g || !Velmor::allSolved(*g, enigmasPrerec)) return;
    g->UpdateCodex(elementToAdd);
    removed_ = true;
    eng::destroy(this);
}
