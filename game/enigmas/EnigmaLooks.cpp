/*
 * Repaints, re-layers and recolours scene objects according to solved enigmas. The components that
 * follow an enigma take their links in start and then poll in update instead of listening to the
 * enigma event, so a solve shows at the next update. Most of them ask the saved game through a
 * GameDataLink, while the candle component reads `trigger` on the enigma of its own object.
 * One-shot changes are guarded by flags, so they do not depend on when destroy takes effect. The
 * sorting zone stands apart: it follows no enigma and is driven by trigger callbacks.
 */
#include "game/enigmas/EnigmaLooks.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/path/PathFinder.h"
#include "engine/render/SortingLayers.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/player/PosessibleComponent.h"

VELMOR_COMPONENT(ChangeSpriteComponent, "ChangeSpriteComponent", "Component") {
    c.field("enigmaName", &ChangeSpriteComponent::enigmaName);
    c.field("spriteOk", &ChangeSpriteComponent::spriteOk);
    c.method("ChangeSprite", &ChangeSpriteComponent::ChangeSprite);
}

VELMOR_COMPONENT(ChangeSpriteSortingLayer, "ChangeSpriteSortingLayer", "Component") {
    c.field("sprites", &ChangeSpriteSortingLayer::sprites);
    c.method("SwapSortingLayer", &ChangeSpriteSortingLayer::SwapSortingLayer);
}

VELMOR_COMPONENT(SwapLayerWithEnigma, "SwapLayerWithEnigma", "ChangeSpriteSortingLayer") {
    c.field("firstEnigma", &SwapLayerWithEnigma::firstEnigma);
    c.field("secondEnigma", &SwapLayerWithEnigma::secondEnigma);
}

VELMOR_COMPONENT(ChangeObjectColorComponent, "ChangeObjectColorComponent", "Component") {
    c.field("newColor", &ChangeObjectColorComponent::newColor);
    c.field("enigmaChangeColor", &ChangeObjectColorComponent::enigmaChangeColor);
}

VELMOR_COMPONENT(CandleKitchenComponent, "CandleKitchenComponent", "Component") {
    c.field("lights", &CandleKitchenComponent::lights);
    c.field("Name", &CandleKitchenComponent::Name);
    c.field("color", &CandleKitchenComponent::color);
}

VELMOR_COMPONENT(ColliderBoxComponent, "ColliderBoxComponent", "Component") {}

// --- ChangeSpriteComponent

void ChangeSpriteComponent::start() {
    triggered = false;
    gdm.takeLevelHelper();
    sprite = gameObject()->getComponent<eng::SpriteRenderer>();
    collider2d = gameObject()->getComponent<eng::Collider2D>();
    // Comes after both references are taken, because ChangeSprite may run right here and works
    // through them.
    if (gdm.solved(enigmaName)) ChangeSprite();
}

void ChangeSpriteComponent::update() {
    if (!triggered && gdm.solved(enigmaName)) ChangeSprite();
}

void ChangeSpriteComponent::ChangeSprite() {
    // The method is also registered by name, so it can run before the enigma is solved; the flag
    // then keeps update from applying it again.
    if (triggered) return;
    if (eng::SpriteRenderer* r = sprite.get()) r->sprite = spriteOk;
    // The collider, layer and tag all change before the scan below, which would otherwise read the
    // old ground. A missing renderer or collider is skipped and the other changes still happen.
    if (eng::Collider2D* c = collider2d.get()) c->setEnabled(false);
    eng::GameObject* go = gameObject();
    go->setLayer(0);
    if (go->compareTag("Ground")) go->setTag("Untagged");
    // The ground changed under the ghost's paths.
    if (eng::PathFinder* paths = eng::PathFinder::active()) paths->scan();
    triggered = true;
    eng::destroy(this);
}

// --- ChangeSpriteSortingLayer and SwapLayerWithEnigma

void ChangeSpriteSortingLayer::SwapSortingLayer() {
    for (Data& d : sprites) {
        eng::SpriteRenderer* r = d.sprite.get();
        if (!r) continue;
        // Both old values are saved before the sprite is written, then stored in the record. A
        // sprite at order 2 whose record holds 7 ends at 7 with 2 kept aside, and the next call
        // reverses that.
        std::string layer = r->sortingLayerName();
        const int order = r->sortingOrder;
        r->setSortingLayerName(d.sortingLayer);
        r->sortingOrder = d.sortingOrder;
        d.sortingLayer = std::move(layer);
        d.sortingOrder = order;
    }
}

void SwapLayerWithEnigma::start() {
    gdm_.takeRunningGame();
    if (gdm_.solved(secondEnigma)) {
        // Makes update return at once, whether or not the destruction has taken effect by then.
        removed_ = true;
        eng::destroy(this);
    }
}

void SwapLayerWithEnigma::update() {
    if (removed_ || !gdm_) return;
    const bool second = gdm_.solved(secondEnigma);
    // With the first enigma solved alone, this swaps once; when the second follows, the branch
    // below swaps back. If the second is solved first, `secondSwap` is set without a swap and
    // `!second` keeps this branch closed for good.
    if (!firstSwap && !second && gdm_.solved(firstEnigma)) {
        firstSwap = true;
        SwapSortingLayer();
        return;
    }
    if (second && !secondSwap) {
        secondSwap = true;
        // Both solved before any frame saw the first alone: the sprites
        // still have the scene's layers, which is where they end.
        if (firstSwap) SwapSortingLayer();
    }
}

// --- ChangeObjectColorComponent

void ChangeObjectColorComponent::start() {
    gdm.takeRunningGame();
    if (gdm && !gdm.solved(enigmaChangeColor)) tint(false);
}

void ChangeObjectColorComponent::update() {
    if (gdm) tint(gdm.solved(enigmaChangeColor));
}

void ChangeObjectColorComponent::tint(bool solved) {
    // Possessable objects may be spawned or dropped in during the visit, so
    // the set is read again each time.
    for (eng::GameObject* go : gameObject()->world()->findGameObjectsWithTag("Posessible")) {
        if (go->name() != "ObjSprite") continue;
        eng::SpriteRenderer* r = go->getComponent<eng::SpriteRenderer>();
        if (!r) continue;
        // While unsolved, the tint overwrites whatever colour the sprite has on each call. Once
        // solved, the comparison is exact, so a sprite recoloured by something else keeps its
        // colour.
        if (!solved)
            r->color = newColor;
        else if (r->color == newColor)
            r->color = eng::Color::white();
    }
}

// --- CandleKitchenComponent

void CandleKitchenComponent::start() {
    enigma = gameObject()->getComponent<EnigmaComponent>();
    ambiantLight.reset();
    if (eng::GameObject* moon = eng::find("moonlight")) ambiantLight = moon->getComponent<eng::Light2D>();
    rendererName = Name ? Name->getComponent<eng::SpriteRenderer>() : nullptr;
    systems.clear();
    // The flames are collected once; update works from this list and does not search again.
    if (eng::GameObject* root = lights.get()) systems = Velmor::ReactorLinks::flameColours()(*root);
    if (!enigma) eng::logWarning("CandleKitchenComponent on \"", gameObject()->path(), "\" has no EnigmaComponent to follow");
    if (enigma && enigma->trigger) {
        if (eng::Light2D* l = ambiantLight.get()) l->color = color;
        // Tells update that the moonlight is finished. It does not cover the flames or the sprite,
        // which still run their course.
        isRightColor = true;
    }
}

void CandleKitchenComponent::update() {
    EnigmaComponent* e = enigma.get();
    if (!e || !e->trigger) return;
    // One step serves both the red that is lost and the alpha that is gained: a frame of 0.02
    // seconds gives 0.01.
    const float fall = 0.5f * eng::Time::deltaTime();
    for (const Velmor::ColourLink& flame : systems) {
        const eng::Color c = flame.get();
        // The test comes before the subtraction, so red may end up to one step under the target:
        // with a target of 0.3 and a step of 0.01, 0.305 becomes 0.295 and stays there. Green and
        // blue are kept, and alpha is set to 1.
        if (c.r > color.r) flame.set({c.r - fall, c.g, c.b, 1});
    }
    if (!isRightColor) {
        eng::Light2D* l = ambiantLight.get();
        // Without a light, `c` is the target itself and the flag is set at once, so this block is
        // not entered again.
        const eng::Color c = l ? l->color : color;
        if (l && c.r > color.r)
            l->color = {c.r - fall, c.g, c.b, 1};
        else
            isRightColor = true;
    }
    if (eng::SpriteRenderer* r = rendererName.get(); r && r->color.a < 1)
        // Held at 1 rather than overshooting by the last step.
        r->color = {1, 1, 1, std::min(1.0f, r->color.a + fall)};
}

// --- ColliderBoxComponent

namespace {

// The sprite of a possessable object's glow: that of its "glowEffectComponent",
// else of its child "Glow"; null without one.
eng::SpriteRenderer* glowSpriteOf(eng::GameObject& possessable) {
    // A glow component whose object has no SpriteRenderer does not end the search; the child
    // "Glow" is still tried.
    if (eng::Component* glow = possessable.getComponentInChildren("glowEffectComponent", true))
        if (auto* sprite = glow->gameObject()->getComponent<eng::SpriteRenderer>()) return sprite;
    eng::Transform* child = possessable.transform()->find("Glow");
    return child ? child->gameObject()->getComponent<eng::SpriteRenderer>() : nullptr;
}

}  // namespace

void ColliderBoxComponent::onTriggerStay2D(eng::Collider2D* other) { place(other, true); }
void ColliderBoxComponent::onTriggerExit2D(eng::Collider2D* other) { place(other, false); }

void ColliderBoxComponent::place(eng::Collider2D* other, bool behind) {
    if (!other) return;
    // The colliders that count sit on a child of the possessable object, so the tag is tested on
    // the parent.
    eng::Transform* parent = other->transform()->parent();
    if (!parent || !parent->gameObject()->compareTag("Posessible")) return;
    eng::GameObject* object = parent->gameObject();
    if (auto* p = object->getComponent<PosessibleComponent>()) p->disablePutGlowInFront = behind;
    const char* layer = behind ? "Background" : "Foreground";
    const int id = eng::SortingLayers::idFromName(layer);
    auto put = [&](eng::SpriteRenderer* r) {
        // The stay callback repeats while the overlap lasts, so the layer is set only when it
        // differs.
        if (r && r->sortingLayerID() != id) r->setSortingLayerName(layer);
    };
    if (eng::Transform* sprite = parent->find("ObjSprite")) put(sprite->gameObject()->getComponent<eng::SpriteRenderer>());
    put(glowSpriteOf(*object));
}
