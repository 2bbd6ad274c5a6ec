/*
 * Adjusts scene objects as the ghost gains powers, carries things or solves enigmas, by changing
 * sprites, colliders, parents and physics bodies. Most of these components look up what they need
 * in start() and then poll in update(), so a change in the ghost's state is noticed on a later
 * frame rather than signalled. The passer and vision components share the helpers below: one tests
 * the carried object, another the enigma on the same object, and swapHitBoxes() exchanges hit
 * boxes. Lookups may fail, and a missing player, child or component mostly means that step is
 * skipped.
 */
#include "game/player/PossessionReactors.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

// Only the designer's settings are registered; the saved sorting orders and references are filled
// in by start().
VELMOR_COMPONENT(ObjectInContainerComponent, "ObjectInContainerComponent", "Component") {
    c.field("tempoLayer", &ObjectInContainerComponent::tempoLayer);
    c.field("tempoOrderSprite", &ObjectInContainerComponent::tempoOrderSprite);
    c.field("tempoOrderGlow", &ObjectInContainerComponent::tempoOrderGlow);
}
VELMOR_COMPONENT(showSpritePasserComponent, "showSpritePasserComponent", "Component") {
    c.field("objNameReq", &showSpritePasserComponent::objNameReq);
    c.field("ferrymanSprite", &showSpritePasserComponent::ferrymanSprite);
    c.field("changeHitBox", &showSpritePasserComponent::changeHitBox);
}
VELMOR_COMPONENT(showSpriteVisionComponent, "showSpriteVisionComponent", "Component") {
    c.field("objNameReq", &showSpriteVisionComponent::objNameReq);
    c.field("endSprite", &showSpriteVisionComponent::endSprite);
    c.field("changeHitBox", &showSpriteVisionComponent::changeHitBox);
}
VELMOR_COMPONENT(DisableColliderIfPossessing, "DisableColliderIfPossessing", "Component") {}
VELMOR_COMPONENT(ChangeObjectParentIfNotPossessible, "ChangeObjectParentIfNotPossessible", "Component") {
    c.field("parent", &ChangeObjectParentIfNotPossessible::parent);
}
VELMOR_COMPONENT(PossesibleDisabler, "PossesibleDisabler", "Component") {
    c.field("disableInRoom", &PossesibleDisabler::disableInRoom);
}
VELMOR_COMPONENT(forTorch, "forTorch", "Component") {}

void swapHitBoxes(eng::GameObject& object) {
    // Running it twice restores the first state, so callers that swap back must keep their calls
    // paired. With A on and B off, one call gives A off and B on.
    for (eng::Collider2D* c : object.getComponents<eng::Collider2D>()) c->setEnabled(!c->enabled());
}

namespace {

eng::SpriteRenderer* spriteOfChild(eng::GameObject& o, const char* name) {
    // Null when the child is missing, so callers test the result before using it.
    eng::Transform* t = o.transform()->find(name);
    return t ? t->gameObject()->getComponent<eng::SpriteRenderer>() : nullptr;
}

GhostieComponent* ghostOf(eng::GameObject* player) {
    return player ? player->getComponent<GhostieComponent>() : nullptr;
}

// The ghost carries an object whose name contains `part` (any object when
// `part` is empty and `anyWhenEmpty`).
bool carries(eng::GameObject* player, const std::string& part) {
    auto* p = player ? player->getComponent<PossessorComponent>() : nullptr;
    PosessibleComponent* carried = p ? p->Possessed() : nullptr;
    // The match is on part of the name and is case-sensitive. With nothing carried the answer is
    // false even for an empty `part`, which is why both callers test for an empty requirement
    // first.
    return carried && carried->gameObject()->name().find(part) != std::string::npos;
}

bool enigmaSolved(eng::GameObject& o) {
    auto* e = o.getComponent<EnigmaComponent>();
    // An object without an EnigmaComponent counts as unsolved.
    return e && e->trigger;
}

void dropAnimator(eng::GameObject& o) {
    if (auto* a = o.getComponent<eng::Animator>()) eng::destroy(a);
}

void setOwnCollider(eng::GameObject& o, bool on) {
    if (auto* c = o.getComponent<eng::Collider2D>()) c->setEnabled(on);
}

}  // namespace

// --- ObjectInContainerComponent

void ObjectInContainerComponent::start() {
    glow = spriteOfChild(*gameObject(), "Glow");
    objSprite = spriteOfChild(*gameObject(), "ObjSprite");
    gc = gameObject()->getComponent<VelmorComponent>();
    // The layer given back later is this constant, not the one the sprites had at start; only
    // their orders are remembered.
    layer = LAYER;
    auto* p = gameObject()->getComponent<PosessibleComponent>();
    // Nothing to hold back when the object is already possessable or has no VelmorComponent: the
    // component removes itself before touching any sorting settings.
    if (!gc || gc->isPossessible()) {
        if (p) p->disablePutGlowInFront = false;
        eng::destroy(this);
        return;
    }
    if (p) p->disablePutGlowInFront = true;
    if (eng::SpriteRenderer* s = objSprite.get()) {
        // The order must be saved before it is overwritten. A sprite at order 3 with
        // tempoOrderSprite -1 draws at -1 while held and gets 3 back in restore().
        orderSprite = s->sortingOrder;
        s->setSortingLayerName(tempoLayer);
        s->sortingOrder = tempoOrderSprite;
    }
    if (eng::SpriteRenderer* g = glow.get()) {
        orderGlow = g->sortingOrder;
        g->setSortingLayerName(tempoLayer);
        g->sortingOrder = tempoOrderGlow;
    }
}

void ObjectInContainerComponent::update() {
    VelmorComponent* v = gc.get();
    if (!v || !v->isPossessible()) return;
    eng::SpriteRenderer* g = glow.get();
    // A glow already on LAYER ends the check here, so restore() does not run and the saved orders
    // are not written back.
    if (g && g->sortingLayerName() == LAYER) return;
    restore();
}

void ObjectInContainerComponent::restore() {
    if (eng::SpriteRenderer* s = objSprite.get()) {
        s->setSortingLayerName(layer);
        s->sortingOrder = orderSprite;
    }
    if (eng::SpriteRenderer* g = glow.get()) {
        g->setSortingLayerName(layer);
        g->sortingOrder = orderGlow;
    }
    if (auto* p = gameObject()->getComponent<PosessibleComponent>()) p->disablePutGlowInFront = false;
    // Removing the component makes the restore happen once; later sorting changes by other code
    // are left alone.
    eng::destroy(this);
}

// --- showSpritePasserComponent

void showSpritePasserComponent::start() {
    player = eng::findWithTag("Player");
    renderer = gameObject()->getComponent<eng::SpriteRenderer>();
    // An enigma already solved at start puts the scenery straight into its final state, whatever
    // the ghost carries.
    if (enigmaSolved(*gameObject())) {
        dropAnimator(*gameObject());
        if (renderer)
            if (eng::GameObject* f = ferrymanSprite.get()) f->setActive(true);
        if (changeHitBox) swapHitBoxes(*gameObject());
    }
}

void showSpritePasserComponent::update() {
    GhostieComponent* g = ghostOf(player.get());
    // Without the power nothing is shown or hidden; the scenery keeps its present state.
    if (!g || !g->passer) return;
    eng::GameObject* f = ferrymanSprite.get();
    const bool holds = objNameReq.empty() || carries(player.get(), objNameReq);
    // Testing activeSelf() makes this run on the change only, not on every frame the object is
    // held.
    if (holds && f && !f->activeSelf()) {
        f->setActive(true);
        // The collider is set before the swap, and the swap inverts it too. With own collider A
        // and a second, disabled B, showing ends with A off and B on; hiding switches A off, then
        // the swap turns A on and B off.
        setOwnCollider(*gameObject(), true);
        if (changeHitBox && !boxVisionOn) {
            swapHitBoxes(*gameObject());
            boxVisionOn = true;
        }
    } else if (!holds && !enigmaSolved(*gameObject()) && f && f->activeSelf()) {
        f->setActive(false);
        setOwnCollider(*gameObject(), false);
        if (changeHitBox && boxVisionOn) {
            swapHitBoxes(*gameObject());
            boxVisionOn = false;
        }
    }
}

// --- showSpriteVisionComponent

void showSpriteVisionComponent::start() {
    player = eng::findWithTag("Player");
    renderer = gameObject()->getComponent<eng::SpriteRenderer>();
    if (enigmaSolved(*gameObject())) {
        dropAnimator(*gameObject());
        if (eng::SpriteRenderer* r = renderer.get()) {
            if (endSprite) r->sprite = endSprite;
            r->color = eng::Color::white();
        }
        if (changeHitBox) swapHitBoxes(*gameObject());
    }
}

void showSpriteVisionComponent::update() {
    GhostieComponent* g = ghostOf(player.get());
    if (!g || !g->vision) return;
    auto* e = gameObject()->getComponent<EnigmaComponent>();
    const bool solved = e && e->trigger;
    auto* own = gameObject()->getComponent<eng::Collider2D>();
    // Once solved, the collider is switched back on whenever it is found off, unless the enigma is
    // set to be disabled on completion.
    if (solved && !e->disableEnigmaIfCompleted && own && !own->enabled()) own->setEnabled(true);
    eng::SpriteRenderer* r = renderer.get();
    // A full fade takes two seconds: at 0.02 s per frame alpha moves by 0.01. A fade reversed
    // halfway continues from the current alpha.
    const float step = 0.5f * eng::Time::deltaTime();
    // Nothing required: vision alone shows it, as the passer's sprite shows
    // to the passer alone. (Read as "any carried object", a sign meant for
    // every ghost with vision hid until something was brought into its room.)
    if (objNameReq.empty() || carries(player.get(), objNameReq)) {
        if (r && r->color.a < 1) {
            // Clamping lets alpha land exactly on 1, which ends this branch. Any tint is replaced
            // by white.
            r->color = {1, 1, 1, std::min(1.0f, r->color.a + step)};
            if (own) own->setEnabled(true);
            // The fade spans many frames, so the flag limits the swap to one per fade; without it
            // the hit boxes would flip every frame.
            if (changeHitBox && !boxVisionOn) {
                swapHitBoxes(*gameObject());
                boxVisionOn = true;
            }
        }
    } else if (!solved) {
        if (r && r->color.a > 0) {
            r->color = {1, 1, 1, std::max(0.0f, r->color.a - step)};
            if (own) own->setEnabled(false);
            if (changeHitBox && boxVisionOn) {
                swapHitBoxes(*gameObject());
                boxVisionOn = false;
            }
        }
    }
}

// --- DisableColliderIfPossessing

void DisableColliderIfPossessing::start() {
    collider2d = gameObject()->getComponent<eng::Collider2D>();
    eng::GameObject* player = eng::findWithTag("Player");
    possessor = player ? player->getComponent<PossessorComponent>() : nullptr;
}

void DisableColliderIfPossessing::update() {
    eng::Collider2D* c = collider2d.get();
    PossessorComponent* p = possessor.get();
    // Written every frame, so a state set on this collider by other code lasts only until the next
    // update. Without a player or possessor it is left untouched.
    if (c && p) c->setEnabled(p->Possessed() != nullptr);
}

// --- ChangeObjectParentIfNotPossessible

void ChangeObjectParentIfNotPossessible::start() { startRoutine(moveUnderParent(), "moveUnderParent"); }

eng::Routine ChangeObjectParentIfNotPossessible::moveUnderParent() {
    co_await eng::wait(1);
    auto* v = gameObject()->getComponent<VelmorComponent>();
    // Tested after the wait, so an object that becomes possessable during that second stays where
    // it is. It also stays when no object named `parent` is found.
    if (v && !v->isPossessible())
        if (eng::GameObject* p = eng::find(parent)) transform()->setParent(p->transform());
    co_await eng::nextFrame();
}

// --- PossesibleDisabler

void PossesibleDisabler::start() {
    // Compared with the whole scene name and only at start, unlike the partial match in update().
    if (gameObject()->world()->activeScene().name != disableInRoom) return;
    if (auto* b = gameObject()->getComponent<eng::Rigidbody2D>()) {
        eng::logInfo("Disabling rigidbody.simulated in possesible: ", gameObject()->name());
        b->setSimulated(false);
    }
}

void PossesibleDisabler::update() {
    if (gameObject()->world()->activeScene().name.find("01_22") == std::string::npos) return;
    if (gameObject()->name() != "01_22_voliere_OBJETS.jouet-edward") return;
    eng::Transform* parent = transform()->parent();
    if (!parent) return;
    const std::string& name = parent->gameObject()->name();
    if (name.find("uff") != std::string::npos) {
        // The move and the placement take two updates: this frame changes the parent to "1_door",
        // and the next finds "door" in its name and sets the position.
        if (eng::GameObject* door = eng::find("1_door")) transform()->setParent(door->transform());
    } else if (name.find("door") != std::string::npos) {
        // Local to the door and rewritten every frame, so the object follows the door and cannot
        // be shifted while it stays under it.
        transform()->setLocalPosition({1.42f, -5.77f, -4});
    }
}

// --- forTorch

void forTorch::update() {
    // Checked every frame, so it also undoes a body switched off by PossesibleDisabler on the same
    // object.
    if (auto* b = gameObject()->getComponent<eng::Rigidbody2D>(); b && !b->simulated()) b->setSimulated(true);
}
