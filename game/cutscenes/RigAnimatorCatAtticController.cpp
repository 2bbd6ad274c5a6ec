/*
 * Lets animation events drive a skeleton, the black bands, the ghost's drawing order and enigmas,
 * and builds the cat's scenes on top of that. A scene waits for one enigma's `trigger`, sets a
 * bool in its animator, and ends when layer 0 reaches a named state, which triggers a second
 * enigma. The first part then fixes the cat in its end pose, enables the last-part component on
 * the same object and destroys itself. The second enigma also serves as memory: when it is already
 * solved, start() goes straight to the end pose.
 */
#include "game/cutscenes/RigAnimatorCatAtticController.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/Utils.h"
#include "game/cutscenes/ReboundCameraTravelling.h"
#include "game/cutscenes/RigController.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/GhostieComponent.h"

namespace Velmor {

VELMOR_COMPONENT(RigAnimatorFunctionController, "RigAnimatorFunctionController", "Component") {
    c.method("changeAnimation", &RigAnimatorFunctionController::changeAnimation);
    c.method("changeLoop", &RigAnimatorFunctionController::changeLoop);
    c.method("startBlackBar", &RigAnimatorFunctionController::startBlackBar);
    c.method("stopBlackBar", &RigAnimatorFunctionController::stopBlackBar);
    c.method("changeGhostieLayer", &RigAnimatorFunctionController::changeGhostieLayer);
    c.method("changeGhostieOrderLayer", &RigAnimatorFunctionController::changeGhostieOrderLayer);
    c.method("ActiveEnigma", &RigAnimatorFunctionController::ActiveEnigma);
}
VELMOR_COMPONENT(RigAnimatorCatAtticController, "RigAnimatorCatAtticController", "RigAnimatorFunctionController") {
    c.field("EnigmaNameGo", &RigAnimatorCatAtticController::EnigmaNameGo);
    c.field("boolGoName", &RigAnimatorCatAtticController::boolGoName);
    c.field("AnimatorLastState", &RigAnimatorCatAtticController::AnimatorLastState);
    c.field("EnigmaToTriggerAtTheEnd", &RigAnimatorCatAtticController::EnigmaToTriggerAtTheEnd);
    c.field("messageEnd", &RigAnimatorCatAtticController::messageEnd);
    c.field("cutsceneName", &RigAnimatorCatAtticController::cutsceneName);
    c.field("cameraEndPosition", &RigAnimatorCatAtticController::cameraEndPosition);
    c.field("isCutscene", &RigAnimatorCatAtticController::isCutscene);
    c.field("TravelingCamera", &RigAnimatorCatAtticController::TravelingCamera);
    c.method("startTraveling", &RigAnimatorCatAtticController::startTraveling);
}
VELMOR_COMPONENT(RigAnimatorCatFirstPartComponent, "RigAnimatorCatFirstPartComponent",
                 "RigAnimatorCatAtticController") {
    c.field("endAnim", &RigAnimatorCatFirstPartComponent::endAnim);
    c.field("endPosition", &RigAnimatorCatFirstPartComponent::endPosition);
    c.field("flipAtEnd", &RigAnimatorCatFirstPartComponent::flipAtEnd);
    c.method("DelayFlip", &RigAnimatorCatFirstPartComponent::DelayFlip);
}
VELMOR_COMPONENT(RigAnimatorCatLastPartComponent, "RigAnimatorCatLastPartComponent",
                 "RigAnimatorCatFirstPartComponent") {
    c.field("controller", &RigAnimatorCatLastPartComponent::controller);
}

namespace {

// Null covers an empty name, a missing object and an object without the component alike, so
// callers have a single case to test.
EnigmaComponent* enigmaNamed(eng::World* world, const std::string& name) {
    eng::GameObject* o = name.empty() ? nullptr : world->find(name);
    return o ? o->getComponent<EnigmaComponent>() : nullptr;
}

}  // namespace

// --- the animation events

void RigAnimatorFunctionController::changeAnimation(const std::string& name) {
    auto* rig = gameObject()->getComponentInChildren<RigController>();
    if (eng::SkeletonAnimation* s = rig ? rig->s.get() : nullptr) s->setAnimationName(name);
}

// Only 1 turns looping on; any other value turns it off, unlike startTraveling(), where every
// non-zero value counts as on.
void RigAnimatorFunctionController::changeLoop(int loop) {
    auto* rig = gameObject()->getComponentInChildren<RigController>();
    if (eng::SkeletonAnimation* s = rig ? rig->s.get() : nullptr) s->loop = loop == 1;
}

// The bands are looked up by name at each call, and one that is missing does not keep the other
// from moving.
void RigAnimatorFunctionController::setBands(bool in) {
    for (const char* name : {"blackDown", "blackUp"}) {
        eng::GameObject* band = gameObject()->world()->find(name);
        if (auto* a = band ? band->getComponent<eng::Animator>() : nullptr) a->setBool("goIn", in);
    }
}

void RigAnimatorFunctionController::startBlackBar() { setBands(true); }
void RigAnimatorFunctionController::stopBlackBar() { setBands(false); }

void RigAnimatorFunctionController::changeGhostieLayer(const std::string& layer) {
    eng::GameObject* ghost = gameObject()->world()->findWithTag("Player");
    if (!ghost) return;
    if (eng::Transform* sprite = ghost->transform()->find("ghostieSprite"))
        if (auto* r = sprite->gameObject()->getComponent<eng::SpriteRenderer>()) r->setSortingLayerName(layer);
    // Outside the sprite's test, so the particles change layer even when the sprite is not found.
    if (auto* p = ghost->getComponent<eng::ParticleSystem>()) p->setSortingLayerName(layer);
}

void RigAnimatorFunctionController::changeGhostieOrderLayer(int order) {
    eng::GameObject* ghost = gameObject()->world()->findWithTag("Player");
    if (!ghost) return;
    if (eng::Transform* sprite = ghost->transform()->find("ghostieSprite"))
        if (auto* r = sprite->gameObject()->getComponent<eng::SpriteRenderer>()) r->sortingOrder = order;
    // The particles stay one step above the sprite: order 4 gives the sprite 4 and the particles
    // 5.
    if (auto* p = ghost->getComponent<eng::ParticleSystem>()) p->sortingOrder = order + 1;
}

void RigAnimatorFunctionController::ActiveEnigma(const std::string& name) {
    EnigmaComponent* e = enigmaNamed(gameObject()->world(), name);
    if (!e) return;
    // The enigma goes back to the state the room gave it: an enigma left
    // enabled stays so.
    const bool was = e->enabled();
    e->setEnabled(true);
    e->activTrigg();
    e->setEnabled(was);
}

// --- the attic's scene

std::string RigAnimatorCatAtticController::sceneKey() const { return std::to_string(gameObject()->instanceId()); }

void RigAnimatorCatAtticController::startTraveling(int start) { TravelingCamera = start != 0; }

// Takes or gives back everything that holds the game still, so each call with true needs a later
// one with false. The key comes from the game object and not from the component, so components on
// the same cat share it. The object and portal calls take 0 to lock and 1 to release, the reverse
// of the bool the others receive.
void RigAnimatorCatAtticController::blockunblockGame(bool block) {
    const std::string key = sceneKey();
    if (eng::GameObject* ghost = player.get())
        if (auto* g = ghost->getComponent<GhostieComponent>()) g->Astar = !block;
    Utils::enableDisablePlayerControl(block, key);
    Utils::enableDisableObject(block ? 0 : 1, key);
    Utils::enableDisablePortal(block ? 0 : 1, key);
    setBands(block);
    Utils::enableDisableScrolling(block, key);
}

// The lookups are made once. A missing start enigma means that the scene never starts by itself; a
// missing end enigma only means that nothing is triggered at the end.
void RigAnimatorCatAtticController::start() {
    eng::World* world = gameObject()->world();
    animator = gameObject()->getComponent<eng::Animator>();
    enigmaGo = enigmaNamed(world, EnigmaNameGo);
    enigmaEnd = enigmaNamed(world, EnigmaToTriggerAtTheEnd);
    if (GameSingleton* gs = GameSingleton::Instance()) gdm = gs->GameDataManager();
    player = world->findWithTag("Player");
}

// Answers for `cutsceneName`, the name that update() records, and not for the object's name.
bool RigAnimatorCatAtticController::played() const {
    if (!gdm) return false;
    const auto& list = gdm->CutScenes();
    return std::find(list.begin(), list.end(), cutsceneName) != list.end();
}

// Three independent steps share the frame: the start, the camera glide and the end. The glide does
// not depend on the scene having begun, since an event can switch it on.
void RigAnimatorCatAtticController::update() {
    eng::World* world = gameObject()->world();
    EnigmaComponent* eGo = enigmaGo.get();
    if (eGo && eGo->trigger && !go && !world->anyWithTag("ActionBar") && !world->anyWithTag("MessageBox") &&
        !played()) {
        // A blocking scene is recorded at its end, so leaving the room halfway lets it play again.
        // One that leaves the player free is recorded as it starts, and can therefore be on record
        // while its end enigma is still unsolved.
        if (isCutscene)
            blockunblockGame(true);
        else if (gdm)
            gdm->UpdateCutScene(cutsceneName);
        go = true;
        if (eng::Animator* a = animator.get()) a->setBool(boolGoName, true);
    }
    if (TravelingCamera && ReboundCameraTravelling::GlideStep(cameraEndPosition, kGlideDivisor, true))
        TravelingCamera = false;
    eng::Animator* a = animator.get();
    // The animator may stay in its last state for many frames; `isEnd` keeps the ending to one of
    // them.
    if (a && !isEnd && a->currentState(0).is(AnimatorLastState)) {
        if (isCutscene) {
            blockunblockGame(false);
            if (gdm) gdm->UpdateCutScene(cutsceneName);
        }
        if (EnigmaComponent* e = enigmaEnd.get()) e->activTrigg();
        if (!messageEnd.empty())
            if (auto* box = gameObject()->getComponent<MessageBoxComponent>()) box->Display("", messageEnd);
        isEnd = true;
    }
}

// --- the first part

void RigAnimatorCatFirstPartComponent::Flip() {
    // Mirrors the cat by the sign of its x scale. A second call undoes the first, which is why the
    // end pose keeps track of whether it was flipped.
    eng::Transform* t = cat.get();
    if (!t) return;
    eng::Vec3 s = t->localScale();
    s.x = -s.x;
    t->setLocalScale(s);
}

void RigAnimatorCatFirstPartComponent::DelayFlip() { startRoutine(delayFlip(), "DelayFlip"); }

// Flips the cat after a tenth of a second, lets one more frame pass and then removes this
// component, leaving the game object in place.
eng::Routine RigAnimatorCatFirstPartComponent::delayFlip() {
    co_await eng::wait(0.1f);
    Flip();
    co_await eng::nextFrame();
    eng::destroy(this);
}

void RigAnimatorCatFirstPartComponent::start() {
    // Has to run first: it finds the animator and the end enigma that the rest of this method
    // relies on.
    RigAnimatorCatAtticController::start();
    cat = gameObject()->transform()->find("cat");
    anim = gameObject()->getComponent<RigAnimatorCatLastPartComponent>();
    EnigmaComponent* e = enigmaEnd.get();
    if (!e) {
        eng::logWarning("cat scene \"", gameObject()->path(), "\": no enigma object \"", EnigmaToTriggerAtTheEnd,
                        "\" to end on");
        return;
    }
    // An unsolved end enigma means that the scene is still to be played, so the cat keeps its
    // controller and its place.
    if (!e->trigger) return;
    // The scene was played: the cat in its end pose at once.
    if (eng::Animator* a = animator.get()) a->setController(nullptr);
    // The controller is cleared before the pose is set, so that no animation state writes over it.
    if (eng::Transform* t = cat.get()) {
        t->setLocalPosition(endPosition);
        if (auto* mesh = t->gameObject()->getComponent<eng::MeshRenderer>()) mesh->color = {1, 1, 1, 0.6f};
    }
    if (auto* s = gameObject()->getComponentInChildren<eng::SkeletonAnimation>()) {
        s->loop = true;
        s->setAnimationName(endAnim);
    }
    // Raised here, the flag makes the base's update() skip its ending, so the enigma is not
    // triggered again, and sends the first update() of this class straight to the hand-over.
    isEnd = true;
    if (flipAtEnd && !endPoseFlipped) {
        Flip();
        endPoseFlipped = true;
    }
}

// The base goes first because it may raise `isEnd`, in which case the hand-over follows in the
// same frame. The position is set again here since a scene that has just been played did not go
// through the end pose in start().
void RigAnimatorCatFirstPartComponent::update() {
    RigAnimatorCatAtticController::update();
    if (!isEnd) return;
    if (eng::Transform* t = cat.get()) t->setLocalPosition(endPosition);
    if (eng::Animator* a = animator.get()) a->setController(nullptr);
    if (auto* last = anim.get()) {
        // Copied before the last part is enabled, so that its start() sees it. If this part turned
        // the x scale from 1 to -1, a second flip there would turn it back. `last` can be this
        // very component, as the last part inherits this code.
        if (last != this) last->endPoseFlipped = endPoseFlipped;
        last->setEnabled(true);
    }
    isEnd = false;
    // Removes the component only; the cat and its last part stay.
    eng::destroy(this);
}

// --- the last part

void RigAnimatorCatLastPartComponent::start() {
    // The inherited start() may return early, but that ends only its own body, so the enigma has
    // to be tested again below.
    RigAnimatorCatFirstPartComponent::start();
    EnigmaComponent* e = enigmaEnd.get();
    if (!e) return;
    if (played() && !e->trigger) {
        // Recorded but its end never solved (the room was left mid-way).
        e->activTrigg();
        // Takes away the whole object, cat included, and not just this component.
        eng::destroy(gameObject());
        return;
    }
    // Gives the animator the last part's own controller. With the end enigma solved, the inherited
    // start() has cleared the controller for the end pose, and setting one here would animate the
    // cat out of it.
    if (!e->trigger)
        if (eng::Animator* a = animator.get()) a->setController(controller);
}

}  // namespace Velmor
