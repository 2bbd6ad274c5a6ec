/*
 * Prepares cloth for a room and varies how strongly it sways. clothComponent takes the sphere
 * colliders off while the cloth settles, sets its sorting and hangs a sphere on the ghost, trying
 * again each update until there is one. ClothAccelerationManager works separately, turning the
 * number of solved enigmas into the cloth's random acceleration, and testMesh shifts part of a
 * mesh back and forth.
 */
#include "game/effects/clothComponent.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"

VELMOR_COMPONENT(clothComponent, "clothComponent", "Component") {
    c.field("sortingLayerName", &clothComponent::sortingLayerName);
    c.field("sortingOrder", &clothComponent::sortingOrder);
    c.field("sphereGhostie", &clothComponent::sphereGhostie);
}

VELMOR_COMPONENT(ClothAccelerationManager, "ClothAccelerationManager", "Component") {
    c.field("accelerations", &ClothAccelerationManager::accelerations);
    c.field("enigmas", &ClothAccelerationManager::enigmas);
}

VELMOR_COMPONENT(testMesh, "testMesh", "Component") {
    c.field("goLeft", &testMesh::goLeft);
}

void clothComponent::onEnable() {
    // A second enable during the settling time would copy the emptied collider list over the saved
    // one, and the cloth would get nothing back.
    if (enabledOnce_) return;
    enabledOnce_ = true;
    cloth = gameObject()->getComponent<eng::Cloth>();
    if (eng::Cloth* c = cloth.get()) {
        colliders = c->sphereColliders;
        c->sphereColliders.clear();
        startRoutine(GiveCollidersBack(), "GiveCollidersBack");
    } else {
        eng::logContentFault(*gameObject(), "clothComponent: the object has no Cloth");
    }
    riding_ = rideOnGhost();
    if (auto* renderer = gameObject()->getComponent<eng::MeshRenderer>()) {
        renderer->setSortingLayerName(sortingLayerName);
        renderer->sortingOrder = sortingOrder;
    }
}

// The room brings its ghost in after its own objects: until it is there,
// the sphere waits for it.
void clothComponent::update() {
    if (!riding_) riding_ = rideOnGhost();
}

// True means there is nothing left to wait for, so a missing sphere also counts and stops the
// search in update.
bool clothComponent::rideOnGhost() {
    eng::GameObject* sphere = sphereGhostie.get();
    if (!sphere) return true;
    eng::GameObject* ghost = gameObject()->world()->findWithTag("Player");
    if (!ghost) return false;
    eng::Transform* st = sphere->transform();
    st->setParent(ghost->transform(), true);
    // The sphere is centred on the ghost in x and y but keeps its local depth: a local z of -1.5
    // gives (0, 0, -1.5).
    st->setLocalPosition({0, 0, st->localPosition().z});
    return true;
}

eng::Routine clothComponent::GiveCollidersBack() {
    co_await eng::wait(kSettleSeconds);
    // The cloth is looked up again after the wait, as it may have been removed meanwhile.
    if (eng::Cloth* c = cloth.get()) c->sphereColliders = colliders;
}

void ClothAccelerationManager::onEnable() {
    if (!cloth) cloth = gameObject()->getComponent<eng::Cloth>();
    if (!gameSingleton)
        if (eng::GameObject* helper = eng::find("LevelHelper")) gameSingleton = helper->getComponent<GameSingleton>();
}

// Read through the singleton each time: a new game replaces the saved game it holds.
GameDataManager* ClothAccelerationManager::gdm() const {
    GameSingleton* gs = gameSingleton.get();
    return gs ? gs->GameDataManager() : nullptr;
}

// Counts entries of the list, so an id listed twice counts twice; solved enigmas that are not
// listed add nothing. With a, b and c listed and c and x solved, the result is 1. No saved game
// gives 0.
int ClothAccelerationManager::solvedCount() const {
    const GameDataManager* saved = gdm();
    if (!saved) return 0;
    const std::vector<std::string>& solved = saved->Enigmas();
    return int(std::count_if(enigmas.begin(), enigmas.end(), [&solved](const std::string& id) {
        return std::find(solved.begin(), solved.end(), id) != solved.end();
    }));
}

void ClothAccelerationManager::update() {
    eng::Cloth* c = cloth.get();
    if (!c || accelerations.empty()) return;
    // At 0 the cloth keeps the acceleration it has. The count starts at 1 and the index at 0: with
    // two levels, one solved picks index 0, and two or three solved pick index 1.
    const int k = solvedCount();
    // More solved than there are levels: the strongest one.
    if (k >= 1) c->randomAcceleration = accelerations[size_t(std::min(k, int(accelerations.size())) - 1)];
}

void testMesh::update() {
    auto* renderer = gameObject()->getComponent<eng::MeshRenderer>();
    if (!renderer) return;
    std::vector<eng::Vec3>& v = renderer->mesh.vertices;
    // One normal per vertex: the first quarter or so of the vertices move.
    const double moving = double(v.size()) / 3.9;
    const eng::Vec3 by = goLeft ? eng::Vec3{0.1f, 0, 0.1f} : eng::Vec3{-0.1f, 0, -0.1f};
    // The fractional limit rounds the number of moved vertices up: 24 / 3.9 is about 6.15, so
    // indices 0 to 6 move. An empty mesh moves none.
    for (size_t i = 0; double(i) < moving; ++i) v[i] = v[i] + by;
    j += goLeft ? 1 : -1;
    eng::logDebug("testMesh ", j);
    // The direction flips after the step that passes the limit, so j runs from 11 down to -11 and
    // back, and the vertices swing 1.1 units either way in x and z.
    if (j > 10) goLeft = false;
    if (j < -10) goLeft = true;
}
