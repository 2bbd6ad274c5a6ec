/*
 * Shows markers on the objects the player can use while the Hint key is held, taking them from a
 * pool that is reused between presses. A press runs displayMarker, which picks the objects, places
 * a marker on each and ties it to its object through LinkTwoObjects; a release or a scene load
 * runs hideMarker. The two share index: the entries of the pool below it are the ones on show.
 */
#include "game/effects/HightlightObjectController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/effects/SortingComponents.h"
#include "game/enigmas/ActionComponent.h"
#include "game/enigmas/PortalComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/InputManager.h"
#include "game/player/MouseComponent.h"
#include "game/player/PosessibleComponent.h"

VELMOR_COMPONENT(HightlightObjectController, "HightlightObjectController", "Component") {
    c.field("nbToCreate", &HightlightObjectController::nbToCreate);
    c.field("markerPrefab", &HightlightObjectController::markerPrefab);
}

VELMOR_COMPONENT(LinkTwoObjects, "LinkTwoObjects", "Component") {
    c.field("link", &LinkTwoObjects::link);
}

// --- lifetime

void HightlightObjectController::awake() {
    // The first controller stays for the whole run; a later scene's copy
    // goes, whichever of the two a lookup by name would find first.
    if (instance && instance.get() != this) {
        eng::destroy(gameObject());
        return;
    }
    instance = this;
}

void HightlightObjectController::start() {
    // A copy that awake has given up must not make markers or subscribe to the events.
    if (instance.get() != this) return;
    eng::dontDestroyOnLoad(gameObject());
    // This is only the starting size of the pool; displayMarker adds markers when a room needs
    // more.
    for (int i = 0; i < nbToCreate; ++i)
        if (eng::GameObject* m = makeMarker()) markers.emplace_back(m);
    InputManager::OnInputEvent.add([this](Key& key) { InputManager_OnInputEvent(key); }, this);
    gameObject()->world()->sceneLoaded.add([this](const eng::SceneInfo&) { onSceneLoaded(); }, this);
}

void HightlightObjectController::onDestroy() {
    // Both handlers capture this, so they have to go with the controller, or a later event would
    // call a dead object.
    InputManager::OnInputEvent.removeOwner(this);
    gameObject()->world()->sceneLoaded.removeOwner(this);
}

void HightlightObjectController::onSceneLoaded() {
    // With the flag cleared, releasing a key held across the load does nothing, and the next press
    // shows the new room's markers.
    isDisplayed = false;
    // Has to run before index is cleared, since index tells it how many markers to hide.
    hideMarker();
    index = 0;
}

eng::GameObject* HightlightObjectController::makeMarker() {
    if (!markerPrefab) {
        eng::logError("HightlightObjectController: \"", gameObject()->path(), "\" has no marker template");
        return nullptr;
    }
    return eng::instantiate(*markerPrefab, transform());
}

// --- the Hint key

void HightlightObjectController::InputManager_OnInputEvent(Key& key) {
    if (key.keyName != InputManager::KeyName::Hint) return;
    // isDisplayed lets one press through until the release. displayMarker goes on from the current
    // index, so a repeated press would put a second set of markers on the same objects.
    if (key.curState == Key::KeyState::Pressed && !isDisplayed) {
        displayMarker();
        isDisplayed = true;
    } else if (key.curState == Key::KeyState::Released && isDisplayed) {
        isDisplayed = false;
        hideMarker();
    }
}

namespace {

// An object can be pointed at through one of these kinds of collider.
bool pointable(const eng::GameObject& go) {
    const eng::Collider2D* kinds[] = {go.getComponent<eng::BoxCollider2D>(), go.getComponent<eng::CircleCollider2D>(),
                                      go.getComponent<eng::PolygonCollider2D>()};
    // Each kind is checked, so a disabled box does not rule out an enabled circle on the same
    // object.
    for (const eng::Collider2D* c : kinds)
        if (c && c->enabled()) return true;
    return false;
}

// Its action bar would offer Look, Action or Possess.
bool offersSomething(const eng::GameObject& go) {
    if (const auto* box = go.getComponent<MessageBoxComponent>(); box && !box->messageBoxDisabled) return true;
    if (const auto* action = go.getComponent<ActionComponent>(); action && !action->actionDisabled) return true;
    if (const auto* p = go.getComponent<PosessibleComponent>(); p && !p->possesDisabled) return true;
    return false;
}

}  // namespace

void HightlightObjectController::displayMarker() {
    for (MouseComponent* mouse : gameObject()->world()->findObjectsOfType<MouseComponent>()) {
        eng::GameObject* go = mouse->gameObject();
        if (go->getComponent<PortalComponent>() || mouse->disableMarker || !go->activeInHierarchy() || !pointable(*go) ||
            !mouse->enabled())
            continue;
        // Only an object with activeMenu set has to offer something; the others are marked once
        // they pass the tests above.
        if (mouse->activeMenu && !offersSomething(*go)) continue;

        eng::GameObject* marker = nullptr;
        // Takes the next free entry. Erasing a dead one moves the rest down, so index stays put:
        // with entries A, dead, C and index 1, C slides into entry 1 and is taken. If none is
        // left, index equals the pool's size, and the marker appended below lands at exactly that
        // entry.
        while (!marker && size_t(index) < markers.size()) {
            marker = markers[size_t(index)].get();
            // A marker that something else destroyed makes room for a new one.
            if (!marker) markers.erase(markers.begin() + index);
        }
        if (!marker) {
            marker = makeMarker();
            // The markers placed so far are already counted in index, so hideMarker still finds
            // them.
            if (!marker) return;
            markers.emplace_back(marker);
        }

        if (auto* sr = marker->getComponent<eng::SpriteRenderer>()) {
            sr->setEnabled(true);
            // Markers are reused: without the defaults in the else branch, one would keep the
            // layer and order of the object it marked before.
            if (const auto* mr = go->getComponent<MarkerRenderer>()) {
                sr->setSortingLayerName(mr->layerName);
                sr->sortingOrder = mr->layerOrder;
            } else {
                sr->setSortingLayerName(kDefaultLayer);
                sr->sortingOrder = kDefaultOrder;
            }
        }

        const eng::Vec3 p = go->transform()->position();
        // A box goes before a circle. With neither, the marker starts at the object's own
        // position, z included. LinkTwoObjects later keeps whichever z is set here and renews only
        // x and y.
        if (const auto* box = go->getComponent<eng::BoxCollider2D>())
            marker->transform()->setPosition({p.x + box->offset().x, p.y + box->offset().y, kMarkerZ});
        else if (const auto* circle = go->getComponent<eng::CircleCollider2D>())
            marker->transform()->setPosition({p.x + circle->offset().x, p.y + circle->offset().y, kMarkerZ});
        else
            marker->transform()->setPosition(p);

        if (auto* link = marker->getComponent<LinkTwoObjects>()) {
            // Set before init, which reads the collider from it, and renewed on each use because
            // the marker may have served another object.
            link->link = go;
            link->init();
        }
        ++index;
    }
}

void HightlightObjectController::hideMarker() {
    // Touches only the entries handed out since the last reset, and never reads past the end of
    // the pool.
    for (int i = std::min(index, int(markers.size())) - 1; i >= 0; --i) {
        eng::GameObject* marker = markers[size_t(i)].get();
        if (!marker) continue;
        if (auto* sr = marker->getComponent<eng::SpriteRenderer>()) sr->setEnabled(false);
        marker->transform()->setPosition(kParking);
    }
    index = 0;
}

// --- one marker

void LinkTwoObjects::init() {
    eng::GameObject* go = link.get();
    // Asks for the base type, so the link follows a polygon as well as a box or a circle.
    collider2d = go ? go->getComponent<eng::Collider2D>() : nullptr;
    sprite = gameObject()->getComponent<eng::SpriteRenderer>();
}

void LinkTwoObjects::update() {
    eng::GameObject* go = link.get();
    if (!go) return;
    const eng::Collider2D* c = collider2d.get();
    const eng::Vec2 offset = c ? c->offset() : eng::Vec2{};
    const eng::Vec3 p = go->transform()->position();
    const float z = transform()->position().z;
    transform()->setPosition({p.x + offset.x, p.y + offset.y, z});
    // The colour hides the marker without touching the renderer's enabled flag, which the
    // controller sets. If the object's collider is switched off while Hint is held, its marker
    // vanishes, and it returns with the collider.
    if (c)
        if (eng::SpriteRenderer* s = sprite.get()) s->color = c->enabled() ? eng::Color::white() : eng::Color::clear();
}
