/*
 * Opens a wall when its enigma is solved, judged by the live enigma object when there is one and
 * by the saved list otherwise. start() caches the references, update() polls them, and openWall()
 * makes the change and then disables the component, so the polling stops. The picture variant adds
 * a delayed collider switch to the same start.
 */
#include "game/enigmas/WallComponent.h"

#include "engine/path/PathFinder.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/PortalComponent.h"

VELMOR_COMPONENT(WallComponent, "WallComponent", "Component") {
    c.field("enigmaName", &WallComponent::enigmaName);
    c.field("portal", &WallComponent::portal);
    c.field("enabledObjectsToPass", &WallComponent::enabledObjectsToPass);
    c.field("dontEnabledPortal", &WallComponent::dontEnabledPortal);
}

VELMOR_COMPONENT(WallComponentPicture, "WallComponentPicture", "WallComponent") {}

namespace {

void rescan() {
    if (eng::PathFinder* paths = eng::PathFinder::active()) paths->scan();
}

}  // namespace

void WallComponent::start() {
    helper = eng::find("LevelHelper");
    if (helper) manager.takeLevelHelper();
    if (!enigmaName.empty()) enigma = eng::find(enigmaName);
    collider2d = gameObject()->getComponent<eng::Collider2D>();
}

void WallComponent::update() {
    bool switchPortal = false;
    // An enigma object in the room has the last word: while its trigger is off the wall stays,
    // whatever the saved list says.
    if (eng::GameObject* e = enigma.get(); e && !e->destroying()) {
        auto* ec = e->getComponent<EnigmaComponent>();
        if (!ec || !ec->trigger) return;
        switchPortal = !dontEnabledPortal;
    } else {
        if (!manager.solved(enigmaName)) return;
        // Solved in another room: nothing else would ever open the portal.
        switchPortal = true;
    }
    // Looked for only once the wall would open: an open mini-game holds it.
    if (eng::findWithTag("MiniGame")) return;
    openWall(switchPortal);
}

void WallComponent::openWall(bool switchPortal) {
    // The layer changes before the scan because the wall's collider may still be on at that point;
    // a scan made first would meet the wall on its old layer.
    gameObject()->setLayer(0);
    rescan();
    eng::GameObject* p = portal.get();
    if (p) {
        auto* pc = p->getComponent<PortalComponent>();
        if (switchPortal) {
            if (auto* c = p->getComponent<eng::Collider2D>()) c->setEnabled(true);
            if (pc) pc->isActive = true;
        }
        if (enabledObjectsToPass && pc) pc->canIPassWithObject = true;
    }
    if (p && p->name() == gameObject()->name()) {
        // The wall is its own way through: it stays, as a passage.
        setEnabled(false);
        return;
    }
    if (eng::Collider2D* c = collider2d.get()) c->setEnabled(false);
    eng::destroy(gameObject());
    setEnabled(false);
}

// --- WallComponentPicture

void WallComponentPicture::start() {
    // The base start comes first, since the routine relies on the collider2d it caches.
    WallComponent::start();
    startRoutine(waitThenActivateCollider(), "waitThenActivateCollider");
}

eng::Routine WallComponentPicture::waitThenActivateCollider() {
    co_await eng::wait(kPictureColliderDelay);
    if (eng::Collider2D* c = collider2d.get()) c->setEnabled(true);
    // The scan follows the switch, so that the path grid is built with the collider on.
    rescan();
    co_await eng::nextFrame();
}
