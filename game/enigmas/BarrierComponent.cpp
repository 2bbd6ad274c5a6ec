/*
 * Runs a barrier that shows itself when the ghost is near and disappears once its enigma is
 * solved. start collects the parts and removes the barrier at once if the enigma is already
 * solved; afterwards update calls removal for a solved enigma and reactToGhost for the fading and
 * blinking. Without a glow animator the two work together: removal sets distanceInteractGhost and
 * borderEnd, and reactToGhost fades the sprite and destroys the object. Separately, entering the
 * trigger with the right object carried opens the way.
 */
#include "game/enigmas/BarrierComponent.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/path/PathFinder.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/player/PossessorComponent.h"

VELMOR_COMPONENT(BarrierComponent, "BarrierComponent", "Component") {
    c.field("distanceInteractGhost", &BarrierComponent::distanceInteractGhost);
    c.field("enigmaName", &BarrierComponent::enigmaName);
    c.field("enigmaToTrigger", &BarrierComponent::enigmaToTrigger);
    c.field("objectToPossesToTriggEnigma", &BarrierComponent::objectToPossesToTriggEnigma);
    c.field("glow", &BarrierComponent::glow);
    c.field("animatorController", &BarrierComponent::animatorController);
    c.field("disableBlink", &BarrierComponent::disableBlink);
    c.field("isShow", &BarrierComponent::isShow);
    c.field("timerBlink", &BarrierComponent::timerBlink);
    c.field("blinkFadeIn", &BarrierComponent::blinkFadeIn);
    c.field("borderEnd", &BarrierComponent::borderEnd);
}

// Without a sprite this is 0, so removal treats such a barrier as already faded out.
float BarrierComponent::opacity() const {
    const eng::SpriteRenderer* r = sprite.get();
    return r ? r->color.a : 0;
}

void BarrierComponent::changeOpacity(float delta) {
    eng::SpriteRenderer* r = sprite.get();
    if (!r) return;
    // oldColor keeps the colour from before the change, so the tests in reactToGhost see the alpha
    // one step late. The alpha is not clamped: 0.98 plus 0.05 gives 1.03.
    oldColor = r->color;
    r->color.a += delta;
}

void BarrierComponent::open() {
    // The layer has to change before the scan, so that the new grid is built with the barrier
    // already on layer 0.
    gameObject()->setLayer(0);
    if (eng::PathFinder* paths = eng::PathFinder::active()) paths->scan();
}

namespace {

// The enigma solved by breaking the barrier must be an enigma of the room:
// without it, the right object only opens the way and the enigma stays
// unsolved.
void reportMissingNames(const BarrierComponent& barrier) {
    if (barrier.objectToPossesToTriggEnigma.empty() || barrier.enigmaToTrigger.empty() ||
        barrier.enigmaComponentToTrigger)
        return;
    eng::logContentFault(*barrier.gameObject(), "BarrierComponent.enigmaToTrigger: the room has no enigma \"" +
                                                    barrier.enigmaToTrigger + "\"");
}

}  // namespace

void BarrierComponent::start() {
    ghost = eng::findWithTag("Player");
    if (eng::GameObject* g = ghost.get()) ghostPossessor = g->getComponent<PossessorComponent>();
    eng::GameObject* go = gameObject();
    collider2d = go->getComponent<eng::Collider2D>();
    sprite = go->getComponent<eng::SpriteRenderer>();
    if (eng::SpriteRenderer* r = sprite.get()) oldColor = r->color;
    audios = go->getComponent<eng::AudioSource>();
    gdm.takeRunningGame();
    if (!enigmaToTrigger.empty())
        if (eng::GameObject* e = eng::find(enigmaToTrigger)) enigmaComponentToTrigger = e->getComponent<EnigmaComponent>();
    reportMissingNames(*this);
    if (!enigmaName.empty() && gdm.solved(enigmaName)) {
        // The grid may have been scanned with the barrier in it already.
        open();
        eng::destroy(go);
    }
}

void BarrierComponent::onTriggerEnter2D(eng::Collider2D*) {
    if (objectToPossesToTriggEnigma.empty()) return;
    PossessorComponent* p = ghostPossessor.get();
    PosessibleComponent* carried = p ? p->Possessed() : nullptr;
    // The collider that entered is not looked at; what counts is the exact name of the object the
    // ghost carries at that moment.
    if (!carried || carried->gameObject()->name() != objectToPossesToTriggEnigma) return;
    if (EnigmaComponent* e = enigmaComponentToTrigger.get()) e->activTrigg();
    open();
    // As a trigger the collider still reports contacts but no longer blocks bodies.
    if (eng::Collider2D* c = collider2d.get()) c->setTrigger(true);
}

void BarrierComponent::update() {
    // An object marked for destruction can still be updated, for instance after start found the
    // enigma solved; the check is repeated after removal for the same reason.
    if (gameObject()->destroying()) return;
    if (!enigmaName.empty() && gdm.solved(enigmaName)) {
        removal();
        if (gameObject()->destroying()) return;
    }
    if (!disableBlink) reactToGhost();
}

void BarrierComponent::removal() {
    const float dt = eng::Time::deltaTime();
    eng::Animator* g = glow.get();
    if (!g) {
        // The ghost is never near again: the distance step fades the barrier out.
        distanceInteractGhost = -1;
        eng::AudioSource* a = audios.get();
        if (a) a->volume = std::max(0.0f, a->volume - dt);
        // Once: the grid need not be scanned again while the barrier waits
        // for the distance step to destroy it (or, without that step, for ever).
        if (!borderEnd && opacity() <= 0 && (!a || a->volume <= 0)) {
            open();
            borderEnd = true;
        }
        return;
    }
    if (opacity() <= 0) {
        open();
        eng::destroy(gameObject());
        return;
    }
    if (animatorController) g->setController(animatorController);
    // The animator leads the rest: "wait" is triggered into playing, "end" opens the way and
    // destroys the barrier, and in other states the next update looks again.
    const std::string state = g->currentStateName();
    if (state == "wait") {
        g->setTrigger("play");
    } else if (state == "end") {
        open();
        eng::destroy(gameObject());
    }
}

void BarrierComponent::reactToGhost() {
    eng::GameObject* g = ghost.get();
    if (!g) g = (ghost = eng::findWithTag("Player")).get();
    const float dt = eng::Time::deltaTime();
    const bool near =
        g && (g->transform()->position().xy() - transform()->position().xy()).length() < distanceInteractGhost;
    if (near && !borderEnd) {
        // On approach the alpha first rises by 1 per second; isShow then marks the blinking phase,
        // so that a dip below 1 does not restart this fade.
        if (oldColor.a < 1 && !isShow) {
            changeOpacity(dt);
            return;
        }
        isShow = true;
        timerBlink += dt;
        changeOpacity(blinkFadeIn ? dt / kBlinkSlowdown : -dt / kBlinkSlowdown);
        // The direction flips each time the period is exceeded, which turns the slow change of
        // alpha into a pulse.
        if (timerBlink > kBlinkPeriod) {
            timerBlink = 0;
            blinkFadeIn = !blinkFadeIn;
        }
    } else if (oldColor.a > 0) {
        // Cleared so that the next approach begins with the fade-in again.
        isShow = false;
        changeOpacity(-dt);
    } else if (borderEnd) {
        eng::destroy(gameObject());
    }
}

// Lowers the alpha by 1 per second, so a fully opaque sprite takes about one second; without a
// sprite it ends at once.
eng::Routine BarrierComponent::FadeOut() {
    while (opacity() > 0) {
        changeOpacity(-eng::Time::deltaTime());
        co_await eng::nextFrame();
    }
}
