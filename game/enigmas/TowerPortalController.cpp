/*
 * Switches a group of portals and borders according to whether the ghost is bringing one of the
 * listed objects through a trigger area. The trigger handlers ask carriesAllowed() about the
 * collider; a match inside the area closes the way and turns the other detector off, and a match
 * leaving it undoes both. Each switch ends with a new path scan. The handlers ignore contacts
 * until isInit is set, which delayStart() does after opening the way.
 */
#include "game/enigmas/TowerPortalController.h"

#include <algorithm>

#include "engine/path/PathFinder.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

VELMOR_COMPONENT(TowerPortalController, "TowerPortalController", "Component") {
    c.field("PortalWhoLetObjectPass", &TowerPortalController::PortalWhoLetObjectPass);
    c.field("PortalWhoDoesntLetObjectPass", &TowerPortalController::PortalWhoDoesntLetObjectPass);
    c.field("borderToDesactivate", &TowerPortalController::borderToDesactivate);
    c.field("Objects", &TowerPortalController::Objects);
    c.field("otherDetector", &TowerPortalController::otherDetector);
    c.field("isTrigger", &TowerPortalController::isTrigger);
    c.field("isInit", &TowerPortalController::isInit);
    c.field("isIn", &TowerPortalController::isIn);
    c.method("activatePortal", &TowerPortalController::activatePortal);
    c.method("desactivatePortal", &TowerPortalController::desactivatePortal);
}

namespace {

// Paths are computed from a scanned graph, so it has to be built again after blockers change; in a
// scene without an active path finder this does nothing.
void rescan() {
    if (eng::PathFinder* paths = eng::PathFinder::active()) paths->scan();
}

void setActiveAll(const std::vector<eng::Ref<eng::GameObject>>& objects, bool active) {
    for (const auto& ref : objects)
        if (eng::GameObject* go = ref.get()) go->setActive(active);
}

// Turns off only the collider and leaves the object active, unlike setActiveAll(). Empty
// references and objects without a collider are passed over.
void setCollidersEnabled(const std::vector<eng::Ref<eng::GameObject>>& objects, bool enabled) {
    for (const auto& ref : objects)
        if (eng::GameObject* go = ref.get())
            if (auto* c = go->getComponent<eng::Collider2D>()) c->setEnabled(enabled);
}

}  // namespace

void TowerPortalController::start() { startRoutine(delayStart(), "delayStart"); }

eng::Routine TowerPortalController::delayStart() {
    co_await eng::wait(0.1f);
    // A detector loaded with isTrigger set skips this, keeping the portals and isInit as the scene
    // has them.
    if (!isTrigger) {
        activatePortal();
        isInit = true;
    }
    co_await eng::nextFrame();
}

// Opens the way: blockers and borders vanish and the passable portals get their colliders back.
// desactivatePortal() is its exact mirror, so an object added to one must be added to the other.
void TowerPortalController::activatePortal() {
    setActiveAll(PortalWhoDoesntLetObjectPass, false);
    setActiveAll(borderToDesactivate, false);
    setCollidersEnabled(PortalWhoLetObjectPass, true);
}

void TowerPortalController::desactivatePortal() {
    setActiveAll(PortalWhoDoesntLetObjectPass, true);
    setActiveAll(borderToDesactivate, true);
    setCollidersEnabled(PortalWhoLetObjectPass, false);
}

// Works from the collider's parent, since the colliders that arrive belong to children of the
// ghost or of the carried object. It finds the name of what is carried and looks that name up in
// Objects, so entries must match object names exactly.
bool TowerPortalController::carriesAllowed(eng::Collider2D* other) const {
    if (!other) return false;
    eng::Transform* parent = other->gameObject()->transform()->parent();
    if (!parent) return false;
    eng::GameObject* owner = parent->gameObject();
    std::string carried;
    if (auto* possessor = owner->getComponent<PossessorComponent>()) {
        // A part of the ghost itself.
        if (PosessibleComponent* p = possessor->Possessed()) carried = p->gameObject()->name();
    } else if (auto* p = owner->getComponent<PosessibleComponent>(); p && p->Possessor()) {
        // A part of what the ghost carries: the carried object goes about
        // beside the ghost, not under it, and the ghost itself shrinks to
        // nothing while it carries, so the object's glow is what comes in.
        if (p->Possessor()->Possessed() == p) carried = owner->name();
    }
    return std::find(Objects.begin(), Objects.end(), carried) != Objects.end();
}

void TowerPortalController::onTriggerStay2D(eng::Collider2D* other) {
    // Stay is reported again and again while the collider is inside; isIn lets the first accepted
    // contact through and spares the later ones another switch and scan.
    if (!isInit || isIn || !carriesAllowed(other)) return;
    isTrigger = true;
    // The other detector is off from here until the exit handler wakes it, so the two do not both
    // react during one passage.
    if (eng::GameObject* d = otherDetector.get()) d->setActive(false);
    desactivatePortal();
    isIn = true;
    rescan();
}

void TowerPortalController::onTriggerExit2D(eng::Collider2D* other) {
    if (!isInit || !carriesAllowed(other)) return;
    isTrigger = false;
    isIn = false;
    if (eng::GameObject* d = otherDetector.get()) d->setActive(true);
    activatePortal();
    // Comes last, so that the scan sees the colliders as activatePortal() has left them.
    rescan();
}
