/*
 * Gives an object small reactions to being used: fading its sprite, flipping it between two
 * pictures, holding an animator bool for one play, or firing an animator trigger. A use enters
 * through doIt(), which changes state on the object and calls the named method elsewhere; fades
 * and the clearing of the bool are finished later by update(), frame by frame. The last component
 * has no doIt(): it listens to the event of the action on the same object, so it depends on that
 * action being there.
 */
#include "game/enigmas/SimpleActions.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"

VELMOR_COMPONENT(ActionGlowComponent, "ActionGlowComponent", "ActionComponent") {
    c.field("gameObjectToCall", &ActionGlowComponent::gameObjectToCall);
    c.field("classToCall", &ActionGlowComponent::classToCall);
    c.field("functionToCall", &ActionGlowComponent::functionToCall);
    c.field("codeId", &ActionGlowComponent::codeId);
    c.field("onlyFadeOut", &ActionGlowComponent::onlyFadeOut);
    c.field("fadeIn", &ActionGlowComponent::fadeIn);
    c.field("fadeOut", &ActionGlowComponent::fadeOut);
}

VELMOR_COMPONENT(ActionOnOffComponent, "ActionOnOffComponent", "ActionGlowComponent") {
    c.field("spriteOn", &ActionOnOffComponent::spriteOn);
    c.field("spriteOff", &ActionOnOffComponent::spriteOff);
}

VELMOR_COMPONENT(ActionStartAnimComponent, "ActionStartAnimComponent", "ActionComponent") {
    c.field("gameObjectToCall", &ActionStartAnimComponent::gameObjectToCall);
    c.field("classToCall", &ActionStartAnimComponent::classToCall);
    c.field("functionToCall", &ActionStartAnimComponent::functionToCall);
    c.field("codeId", &ActionStartAnimComponent::codeId);
    c.field("idTrigger", &ActionStartAnimComponent::idTrigger);
    c.field("idStateAnim", &ActionStartAnimComponent::idStateAnim);
}

VELMOR_COMPONENT(ActionStartAnimation, "ActionStartAnimation", "Component") {
    c.field("anim", &ActionStartAnimation::anim);
    c.method("startAnim", &ActionStartAnimation::startAnim);
}

// --- glow

void ActionGlowComponent::start() {
    ActionComponent::start();
    sprite = gameObject()->getComponent<eng::SpriteRenderer>();
}

void ActionGlowComponent::doIt() {
    if (onlyFadeOut) {
        // The fade out starts from whatever alpha the sprite has, so it is put at full first;
        // without this a sprite already at 0 would show nothing.
        if (eng::SpriteRenderer* s = sprite.get()) s->color.a = 1;
        fadeIn = false;
        fadeOut = true;
    } else {
        fadeIn = true;
        fadeOut = false;
    }
    // A glow without a target is a glow only.
    if (!gameObjectToCall.empty() && eng::find(gameObjectToCall))
        callNamedMethod(gameObjectToCall, classToCall, functionToCall, codeId);
}

void ActionGlowComponent::update() {
    eng::SpriteRenderer* s = sprite.get();
    if (!s) return;
    const float dt = eng::Time::deltaTime();
    // The bound is tested before each step; only the alpha changes.
    if (fadeIn) {
        // Alpha can pass the bound by up to one step: at 0.99 with a frame of 0.02 s it becomes
        // 1.01, and the next frame finds it no longer below 1 and turns to fading out.
        if (s->color.a < 1) {
            s->color.a += dt;
        } else {
            fadeIn = false;
            fadeOut = true;
        }
    } else if (fadeOut) {
        if (s->color.a > 0)
            s->color.a -= dt;
        else
            fadeOut = false;
    }
}

// --- on/off switch

void ActionOnOffComponent::doIt() {
    // The call target's fields, start() and update() are inherited from the glow, but this
    // override leaves the fade flags alone, so a use flips the picture without starting a fade.
    callNamedMethod(gameObjectToCall, classToCall, functionToCall, codeId);
    doit_event.invoke();
    playSound();
    if (auto* s = gameObject()->getComponent<eng::SpriteRenderer>()) s->sprite = s->sprite == spriteOn ? spriteOff : spriteOn;
}

// --- animator bool

void ActionStartAnimComponent::start() { anim = gameObject()->getComponent<eng::Animator>(); }

void ActionStartAnimComponent::doIt() {
    if (eng::Animator* a = anim.get())
        a->setBool(idTrigger, true);
    else
        warnOnce("no Animator to set \"" + idTrigger + "\" on");
    callNamedMethod(gameObjectToCall, classToCall, functionToCall, codeId);
}

void ActionStartAnimComponent::update() {
    eng::Animator* a = anim.get();
    // The bool stays set until layer 0 is really in idStateAnim, because a transition that depends
    // on it may need several frames to be taken. Once cleared, the getBool test keeps later frames
    // from doing anything until the next use.
    if (a && a->getBool(idTrigger) && a->currentState(0).is(idStateAnim)) a->setBool(idTrigger, false);
}

// --- animator trigger on the action's event

void ActionStartAnimation::start() {
    // Passing `this` as the second argument ties the listener to this component, which the lambda
    // captures by raw pointer.
    if (auto* action = gameObject()->getComponent<ActionComponent>())
        action->doit_event.addListener([this] { startAnim(); }, this);
    else
        eng::logWarning("ActionStartAnimation on \"", gameObject()->path(), "\": the object has no action");
    startRoutine(EnableAnimator(), "EnableAnimator");
}

eng::Routine ActionStartAnimation::EnableAnimator() {
    co_await eng::wait(0.2f);
    if (eng::Animator* a = anim.get()) a->setEnabled(true);
}

void ActionStartAnimation::startAnim() {
    if (eng::Animator* a = anim.get()) a->setTrigger("play");
}
