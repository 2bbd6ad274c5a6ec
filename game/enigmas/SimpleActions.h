#pragma once
// Small actions that act on the object itself and call a named method on
// another object: a glow that fades the object's sprite in and out, an on/off
// switch that flips the sprite between two pictures, and an animator bool
// set for one play; and ActionStartAnimation, which is no action: it sets an
// animator trigger whenever the object's action raises its event.
//
// "Calling the named method" means: find the object named gameObjectToCall,
// which must carry a component of the class named classToCall, and call the
// method functionToCall, with codeId as its one argument, on that object's
// components. Only methods that components registered can be called.
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/enigmas/ActionComponent.h"

// Fades the object's sprite up and down (about one second each way from
// transparent) and calls the named method. No sound, message, event or
// solving.
class ActionGlowComponent : public ActionComponent {
public:
    std::string gameObjectToCall;
    std::string classToCall;
    std::string functionToCall;
    std::string codeId;
    // A use only fades out, from full opacity.
    bool onlyFadeOut = false;
    bool fadeIn = false;
    bool fadeOut = false;
    // The object's own sprite, taken when the action starts.
    eng::Ref<eng::SpriteRenderer> sprite;

    void doIt() override;
    void start() override;
    void update() override;
};

// A switch: calls the named method, raises doit_event, plays its sound and
// shows spriteOff when spriteOn is shown, else spriteOn.
class ActionOnOffComponent : public ActionGlowComponent {
public:
    std::shared_ptr<eng::Sprite> spriteOn;
    std::shared_ptr<eng::Sprite> spriteOff;

    void doIt() override;
};

// Sets the animator bool idTrigger and calls the named method; the bool is
// cleared again once the animator reaches the state idStateAnim, so the
// animation plays once per use. No sound, message, event or solving.
class ActionStartAnimComponent : public ActionComponent {
public:
    std::string gameObjectToCall;
    std::string classToCall;
    std::string functionToCall;
    std::string codeId;
    std::string idTrigger;
    std::string idStateAnim;
    // The object's own animator, taken when the action starts.
    eng::Ref<eng::Animator> anim;

    void doIt() override;
    void start() override;
    void update() override;
};

// Sets the trigger "play" of `anim` each time the object's action raises its
// event; `anim` is switched on 0.2 s after the component starts.
class ActionStartAnimation : public eng::Component {
public:
    eng::Ref<eng::Animator> anim;

    void startAnim();
    void start() override;

private:
    eng::Routine EnableAnimator();
};
