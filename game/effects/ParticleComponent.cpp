/*
 * Applies sorting to particle effects when they are first enabled, and passes emission rates from
 * an event to an emitter and from a parent effect to its child. The two sorting components share
 * one helper and differ in whether the object can outlive a scene load. The child polls its parent
 * every frame, so a rate set on the parent by the button component reaches it on a later update.
 */
#include "game/effects/ParticleComponent.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"

VELMOR_COMPONENT(ParticleComponent, "ParticleComponent", "Component") {
    c.field("sortingLayerName", &ParticleComponent::sortingLayerName);
    c.field("order", &ParticleComponent::order);
    c.field("DontDestroy", &ParticleComponent::DontDestroy);
}

VELMOR_COMPONENT(ParticleSystemComponent, "ParticleSystemComponent", "Component") {
    c.field("sortingLayerName", &ParticleSystemComponent::sortingLayerName);
    c.field("order", &ParticleSystemComponent::order);
}

VELMOR_COMPONENT(ParticleFeatherSonComponent, "ParticleFeatherSonComponent", "Component") {
    c.field("parent", &ParticleFeatherSonComponent::parent);
}

VELMOR_COMPONENT(ParticlesButtonComponent, "ParticlesButtonComponent", "Component") {
    c.field("particles", &ParticlesButtonComponent::particles);
    c.method("revealParticles", &ParticlesButtonComponent::revealParticles);
    c.method("hideParticles", &ParticlesButtonComponent::hideParticles);
}

namespace {

void sortParticles(eng::Component& self, const std::string& layer, int order) {
    auto* ps = self.gameObject()->getComponent<eng::ParticleSystem>();
    if (!ps) {
        eng::logContentFault(*self.gameObject(), self.className() + ": the object has no ParticleSystem");
        return;
    }
    ps->setSortingLayerName(layer);
    ps->sortingOrder = order;
}

}  // namespace

void ParticleComponent::onEnable() {
    // Enabling the object again does not repeat the set-up, so a layer or order changed in the
    // meantime is kept.
    if (done_) return;
    done_ = true;
    // Done before the sorting, so the object persists even when it has no ParticleSystem to sort.
    if (DontDestroy) gameObject()->world()->dontDestroyOnLoad(gameObject());
    sortParticles(*this, sortingLayerName, order);
}

void ParticleSystemComponent::onEnable() {
    if (done_) return;
    done_ = true;
    sortParticles(*this, sortingLayerName, order);
}

void ParticleFeatherSonComponent::onEnable() {
    if (done_) return;
    done_ = true;
    me = gameObject()->getComponent<eng::ParticleSystem>();
    eng::ParticleSystem* from = parent.get();
    // Later changes to the parent's start size are not followed; only the rate is, in update.
    if (eng::ParticleSystem* own = me.get(); own && from) own->startSize = from->startSize;
}

void ParticleFeatherSonComponent::update() {
    eng::ParticleSystem* own = me.get();
    eng::ParticleSystem* from = parent.get();
    // Writes only on a difference, so a steady rate causes no repeated assignment.
    if (own && from && own->rateOverTime != from->rateOverTime) own->rateOverTime = from->rateOverTime;
}

void ParticlesButtonComponent::revealParticles() { emitAt(kEmission); }
void ParticlesButtonComponent::hideParticles() { emitAt(0); }

// Our particle effects have one emission rate, where older emitters had a
// least and a most: both were set to the same value.
void ParticlesButtonComponent::emitAt(float rate) {
    eng::GameObject* target = particles.get();
    // The emitter is looked up on every call, so `particles` may be pointed at another object
    // between events.
    auto* ps = target ? target->getComponent<eng::ParticleSystem>() : nullptr;
    if (!ps) {
        eng::logContentFault(*gameObject(), "ParticlesButtonComponent.particles: no object with a ParticleSystem");
        return;
    }
    ps->rateOverTime = rate;
}
