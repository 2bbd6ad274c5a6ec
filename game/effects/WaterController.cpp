/*
 * Simulates a water surface as a chain of springs and keeps the drawn surface in step with it. The
 * first enable builds the line, one mesh and one trigger per segment; after that a physics step
 * moves the nodes, spreads their motion to the neighbours, flattens a surface that has come to
 * rest and rewrites the meshes. A collider entering a trigger goes through WaterDetector to Splash
 * on the parent's controller, which changes one node's velocity, so the ripple itself appears over
 * the following steps. The node vectors share one index and hold one entry more than the segment
 * vectors, since segment i lies between nodes i and i + 1.
 */
#include "game/effects/WaterController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

VELMOR_COMPONENT(WaterController, "WaterController", "Component") {
    c.field("Left", &WaterController::Left);
    c.field("Width", &WaterController::Width);
    c.field("Top", &WaterController::Top);
    c.field("Bottom", &WaterController::Bottom);
    c.field("splash", &WaterController::splash);
    c.field("mat", &WaterController::mat);
    c.field("watermesh", &WaterController::watermesh);
}

VELMOR_COMPONENT(WaterDetector, "WaterDetector", "Component") {}

// The geometry is read once here, so changing Left, Width, Top or Bottom later moves nothing.
// Without the guard a second enable would add another collider and another full set of segments.
void WaterController::onEnable() {
    if (spawned_) return;
    spawned_ = true;
    SpawnWater(Left, Width, Top, Bottom);
}

void WaterController::SpawnWater(float left, float width, float top, float bottomY) {
    eng::GameObject* self = gameObject();
    auto* box = self->addComponent<eng::BoxCollider2D>();
    // The offset is the centre of the water: with the default values x is -6.692 + 10 = 3.308 and
    // y is -4.023, for a box 20 wide and 1 high.
    box->setOffset({left + width / 2, (top + bottomY) / 2});
    box->setSize({width, top - bottomY});
    box->setTrigger(true);

    // A surface narrower than a fifth of a unit would have no segment at all.
    const int edges = std::max(1, int(std::lround(width)) * kNodesPerUnit);
    // The width is rounded to whole units before it is multiplied: 20 gives 100 segments and 101
    // nodes, 2.6 gives 15 segments, and 0.4 rounds to 0 and is raised to one segment with two
    // nodes.
    const int nodes = edges + 1;

    auto* line = self->getComponent<eng::LineRenderer>();
    if (!line) line = self->addComponent<eng::LineRenderer>();
    line->startColor = line->endColor = mat;
    line->setPositionCount(nodes);
    line->startWidth = line->endWidth = 0.1f;
    line->setSortingLayerName("Foreground");
    line->sortingOrder = 1;
    Body = line;

    xpositions.assign(size_t(nodes), 0);
    ypositions.assign(size_t(nodes), top);
    velocities.assign(size_t(nodes), 0);
    accelerations.assign(size_t(nodes), 0);
    meshobjects.assign(size_t(edges), {});
    colliders.assign(size_t(edges), {});
    meshes.assign(size_t(edges), {});
    baseheight = top;
    bottom = bottomY;

    for (int i = 0; i < nodes; ++i) {
        // Dividing by the segment count rather than stepping by a fixed fifth puts the last node
        // on the right edge even when the width was rounded.
        xpositions[size_t(i)] = left + width * float(i) / float(edges);
        line->setPosition(i, {xpositions[size_t(i)], top, z});
    }

    eng::World* world = self->world();
    for (int i = 0; i < edges; ++i) {
        const size_t s = size_t(i);
        eng::GameObject* seg = nullptr;
        if (watermesh) seg = eng::instantiate(*watermesh, {}, eng::Quat::identity());
        if (!seg) {
            seg = world->createObject("watermesh");
            seg->addComponent<eng::MeshRenderer>()->color = mat;
        }
        seg->transform()->setParent(self->transform(), true);
        auto* renderer = seg->getComponent<eng::MeshRenderer>();
        if (!renderer) {
            eng::logContentFault(*self, "WaterController.watermesh: the template has no MeshRenderer");
            renderer = seg->addComponent<eng::MeshRenderer>();
        }
        eng::Mesh& mesh = renderer->mesh;
        const float right = xpositions[s + 1] + (s + 1 < size_t(edges) ? kSeamOverlap : 0);
        // The corners go top left, top right, bottom left, bottom right. UpdateMeshes rewrites
        // them by index, so this order, the triangles and that method must change together.
        mesh.vertices = {{xpositions[s], top, z}, {right, top, z}, {xpositions[s], bottom, z}, {right, bottom, z}};
        mesh.uv = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        mesh.triangles = {0, 1, 3, 3, 2, 0};
        renderer->setSortingLayerName("Foreground");
        meshobjects[s] = seg;
        meshes[s] = renderer;

        eng::GameObject* trigger = world->createObject("Trigger");
        trigger->transform()->setParent(self->transform(), true);
        // The trigger is centred between its two nodes: with 100 segments over 20 units, the first
        // sits 0.1 right of the left edge.
        trigger->transform()->setPosition({left + width * (float(i) + 0.5f) / float(edges), top - 0.5f, 0});
        trigger->transform()->setLocalScale({width / float(edges), 1, 1});
        trigger->addComponent<eng::BoxCollider2D>()->setTrigger(true);
        // The detector looks for the controller on its direct parent, so the trigger has to stay a
        // child of this object.
        trigger->addComponent<WaterDetector>();
        colliders[s] = trigger;
    }
}

void WaterController::fixedUpdate() { stepSprings(); }

// The constants apply per step, with no time factor, so another physics rate would change how fast
// the waves run.
void WaterController::stepSprings() {
    const size_t n = xpositions.size();
    if (n == 0) return;
    eng::LineRenderer* line = Body.get();
    for (size_t i = 0; i < n; ++i) {
        // Height moves by the old velocity before the new acceleration is added. A node resting 1
        // above the base gets acceleration -0.02, keeps its height in this step and starts to sink
        // in the next.
        accelerations[i] = -((ypositions[i] - baseheight) * springconstant + velocities[i] * damping);
        ypositions[i] += velocities[i];
        velocities[i] += accelerations[i];
        if (line) line->setPosition(int(i), {xpositions[i], ypositions[i], z});
    }
    leftDeltas_.assign(n, 0);
    rightDeltas_.assign(n, 0);
    // Heights stay untouched while a pass computes its differences and are changed in a second
    // loop, so the result does not depend on the direction of travel. A node at 1 between two at 0
    // gives each of them 0.05 and receives -0.05 from each, ending the first pass at 0.9. End
    // nodes have one neighbour, hence the index checks.
    for (int pass = 0; pass < kSpreadPasses; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            if (i > 0) {
                leftDeltas_[i] = spread * (ypositions[i] - ypositions[i - 1]);
                velocities[i - 1] += leftDeltas_[i];
            }
            if (i + 1 < n) {
                rightDeltas_[i] = spread * (ypositions[i] - ypositions[i + 1]);
                velocities[i + 1] += rightDeltas_[i];
            }
        }
        for (size_t i = 0; i < n; ++i) {
            if (i > 0) ypositions[i - 1] += leftDeltas_[i];
            if (i + 1 < n) ypositions[i + 1] += rightDeltas_[i];
        }
    }
    // This comes before the mesh update so that a surface just set still is also drawn flat.
    settleIfStill();
    UpdateMeshes();
}

// Height and speed must both be small at every node: one crossing the base height at speed is
// still part of a wave. The line is written again here because this step has already given it the
// old heights.
void WaterController::settleIfStill() {
    bool moving = false;
    for (size_t i = 0; i < xpositions.size() && !moving; ++i)
        moving = std::abs(ypositions[i] - baseheight) > kRestTolerance || std::abs(velocities[i]) > kRestTolerance;
    if (moving) return;
    std::fill(ypositions.begin(), ypositions.end(), baseheight);
    std::fill(velocities.begin(), velocities.end(), 0.0f);
    std::fill(accelerations.begin(), accelerations.end(), 0.0f);
    if (eng::LineRenderer* line = Body.get())
        for (size_t i = 0; i < xpositions.size(); ++i) line->setPosition(int(i), {xpositions[i], baseheight, z});
}

void WaterController::UpdateMeshes() {
    for (size_t i = 0; i < meshes.size() && i + 1 < xpositions.size(); ++i) {
        eng::MeshRenderer* r = meshes[i].get();
        if (!r) continue;
        std::vector<eng::Vec3>& v = r->mesh.vertices;
        v.resize(4);
        // The last segment gets no overlap, so the water ends exactly at its right edge. The
        // overlap shifts only x; the height stays that of the shared node, which keeps
        // neighbouring tops joined.
        const float right = xpositions[i + 1] + (i + 2 < xpositions.size() ? kSeamOverlap : 0);
        v[0] = {xpositions[i], ypositions[i], z};
        v[1] = {right, ypositions[i + 1], z};
        v[2] = {xpositions[i], bottom, z};
        v[3] = {right, bottom, z};
    }
}

void WaterController::Splash(float xpos, float velocity) {
    const size_t n = xpositions.size();
    if (n == 0 || xpos < xpositions.front() || xpos > xpositions.back()) return;
    const float span = xpositions.back() - xpositions.front();
    // A zero width puts all nodes at one x, so the division is skipped and the first node is
    // taken. Otherwise a point 3.28 units into 20 gives 0.164 * 100 = 16.4, node 16.
    const float along = span > 0 ? (xpos - xpositions.front()) / span : 0;
    const size_t k = std::min(n - 1, size_t(std::lround(along * float(n - 1))));
    // The push is added to the motion already there, and it happens even when no splash effect is
    // set. Negative values push the surface down.
    velocities[k] += velocity;
    if (!splash) return;

    const float speed = std::abs(velocity);
    const float lifetime = 0.93f + 0.07f * speed;
    const eng::Vec3 at{xpositions[k], ypositions[k] - 0.35f, 5};
    // The effect sprays up, towards a point high over the middle of the water.
    const eng::Vec3 towards{xpositions[n / 2], baseheight + 8, 5};
    const eng::Vec3 d = towards - at;
    // An angle of 90 degrees points straight up, so subtracting 90 leaves an effect under the
    // target unrotated and tilts the others towards the middle.
    const float angle = std::atan2(d.y, d.x) * 57.29578f - 90.0f;
    eng::GameObject* copy = eng::instantiate(*splash, at, eng::Quat::euler(0, 0, angle));
    if (!copy) return;
    if (auto* ps = copy->getComponent<eng::ParticleSystem>()) {
        ps->startSpeed = 9 + 2 * std::sqrt(speed);
        ps->startLifetime = lifetime;
    } else {
        eng::logContentFault(*gameObject(), "WaterController.splash: the template has no ParticleSystem");
    }
    // The copy outlives its particles by 0.3 seconds: a speed of 4 gives a start speed of 13, a
    // lifetime of 1.21 and removal after 1.51.
    gameObject()->world()->destroy(copy, lifetime + 0.3f);
}

void WaterDetector::onEnable() {
    const int water = gameObject()->world()->layerFromName("Water");
    // With a negative result for the layer name, the trigger keeps the layer it has.
    if (water >= 0) gameObject()->setLayer(water);
}

void WaterDetector::onTriggerEnter2D(eng::Collider2D* other) {
    eng::Transform* parent = transform()->parent();
    WaterController* water = parent ? parent->gameObject()->getComponent<WaterController>() : nullptr;
    if (!water || !other) return;
    const float x = transform()->position().x;
    // The splash is placed at the trigger's centre, not at the collider's own x. This fixed push
    // does not exclude the next one: a tagged object that also has a rigidbody splashes twice.
    if (other->gameObject()->compareTag("PlayerSprite")) water->Splash(x, -0.05f);
    // The push grows with momentum: a body of mass 5 falling at 8 gives -8 * 5 / 40 = -1.
    if (auto* body = other->gameObject()->getComponent<eng::Rigidbody2D>())
        water->Splash(x, body->velocity().y * body->mass() / 40);
}
