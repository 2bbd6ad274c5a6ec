/*
 * Simulates a grid of points and writes it to the mesh of the MeshRenderer on the same object.
 * update() passes the frame time to simulate(), which splits it into steps; each step moves the
 * free points by their last displacement plus the pull, then repeatedly restores link lengths and
 * pushes points out of the spheres. Speed isn't stored: it is the difference between points_ and
 * previous_, so whatever the links and spheres correct also changes the next step's motion. A step
 * does nothing until build() has filled the grid.
 */
#include "engine/render/Cloth.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"

namespace eng {

VELMOR_COMPONENT(SphereCollider, "SphereCollider", "Component") {
    c.field("center", &SphereCollider::center);
    c.field("radius", &SphereCollider::radius);
}

VELMOR_COMPONENT(Cloth, "Cloth", "Component") {
    c.field("columns", &Cloth::columns);
    c.field("rows", &Cloth::rows);
    c.field("width", &Cloth::width);
    c.field("height", &Cloth::height);
    c.field("externalAcceleration", &Cloth::externalAcceleration);
    c.field("randomAcceleration", &Cloth::randomAcceleration);
    c.field("damping", &Cloth::damping);
    c.field("solverIterations", &Cloth::solverIterations);
    c.field("sphereColliders", &Cloth::sphereColliders);
}

Vec3 SphereCollider::worldCenter() const { return transform()->transformPoint(center); }

// Seeded from the game's random source, so that a seeded run sways the same.
Cloth::Cloth() : random_(uint32_t(Random::range(1, 0x7fffffff))) {}

void Cloth::awake() { build(); }

void Cloth::update() { simulate(Time::deltaTime()); }

void Cloth::build() {
    builtColumns_ = std::max(2, columns);
    builtRows_ = std::max(2, rows);
    const int n = builtColumns_ * builtRows_;
    points_.assign(size_t(n), {});
    pinned_.assign(size_t(n), 0);
    links_.clear();
    const float dx = width / float(builtColumns_ - 1), dy = height / float(builtRows_ - 1);
    for (int r = 0; r < builtRows_; ++r)
        for (int c = 0; c < builtColumns_; ++c) {
            const int i = r * builtColumns_ + c;
            points_[size_t(i)] = {-width / 2 + dx * float(c), -dy * float(r), 0};
            pinned_[size_t(i)] = r == 0;
            // Each point links only to its left and upper neighbours, so every link is added once;
            // an 8 x 8 grid gets 56 across and 56 down.
            if (c > 0) links_.push_back({i - 1, i, dx});
            if (r > 0) links_.push_back({i - builtColumns_, i, dy});
        }
    // Equal positions mean no speed, so the cloth starts at rest. random_ isn't reseeded, so a
    // reset doesn't replay the same sway.
    previous_ = points_;
    writeMesh();
}

void Cloth::reset() { build(); }

Vec3 Cloth::point(int column, int row) const {
    if (column < 0 || row < 0 || column >= builtColumns_ || row >= builtRows_) return {};
    return points_[size_t(row * builtColumns_ + column)];
}

void Cloth::simulate(float dt) {
    if (dt <= 0) return;
    // Before the first build the built counts are 0, which never matches, so the grid is made here
    // if awake() hasn't run. A rebuild drops the current motion.
    if (builtColumns_ != std::max(2, columns) || builtRows_ != std::max(2, rows)) build();
    const float most = maxStep > 0 ? maxStep : dt;
    // A long frame (a hitch, a scene load) is cut to a few steps, not run whole.
    int steps = std::min(4, int(std::ceil(dt / most)));
    // With maxStep 0.02, a dt of 0.05 makes 3 steps of about 0.0167, while 0.5 is capped at 4
    // steps of 0.02 and the other 0.42 seconds are dropped.
    const float h = std::min(dt, most * float(steps)) / float(steps);
    for (int i = 0; i < steps; ++i) step(h);
}

namespace {

float draw(std::minstd_rand& r, float spread) {
    // A zero spread takes no number from the generator, so turning an axis on or off shifts the
    // draws of the others.
    if (spread == 0) return 0;
    const float u = float(r() - r.min()) / float(r.max() - r.min());
    return (u * 2 - 1) * spread;
}

}  // namespace

void Cloth::step(float dt) {
    if (points_.empty() || dt <= 0) return;
    // The pull is felt in the object's space, as the grid lives there.
    const Transform* t = transform();
    const Vec3 random{draw(random_, randomAcceleration.x), draw(random_, randomAcceleration.y),
                      draw(random_, randomAcceleration.z)};
    const Vec3 pull = (t->rotation().inverse() * (externalAcceleration + random)) * (dt * dt);
    const float keep = std::clamp(damping, 0.0f, 1.0f);
    for (size_t i = 0; i < points_.size(); ++i) {
        if (pinned_[i]) continue;
        const Vec3 p = points_[i];
        points_[i] = p + (p - previous_[i]) * keep + pull;
        previous_[i] = p;
    }
    // The spheres where they stand in this step, in the grid's space.
    shapes_.clear();
    const Mat4 toLocal = t->worldToLocalMatrix();
    for (const ClothSphereColliderPair& pair : sphereColliders) {
        const SphereCollider* s1 = pair.first.get();
        const SphereCollider* s2 = pair.second.get();
        if (s1 && s2)
            shapes_.push_back({toLocal.transformPoint(s1->worldCenter()), toLocal.transformPoint(s2->worldCenter()),
                               std::max(s1->radius, s2->radius), true});
        else if (const SphereCollider* s = s1 ? s1 : s2)
            shapes_.push_back({toLocal.transformPoint(s->worldCenter()), {}, s->radius, false});
    }
    // Fixing one link disturbs its neighbours, hence several passes. The spheres come after the
    // links, so a link can't pull a point back into a shape at the end of the step.
    for (int it = 0; it < std::max(1, solverIterations); ++it) {
        for (const Link& l : links_) {
            Vec3& a = points_[size_t(l.a)];
            Vec3& b = points_[size_t(l.b)];
            const Vec3 d = b - a;
            const float len = d.length();
            if (len <= 1e-6f) continue;
            const float wa = pinned_[size_t(l.a)] ? 0.0f : 1.0f, wb = pinned_[size_t(l.b)] ? 0.0f : 1.0f;
            if (wa + wb == 0) continue;
            // With rest 1 and length 1.2, two free ends move 0.1 each; if one is pinned, the free
            // end moves the whole 0.2.
            const Vec3 fix = d * ((len - l.rest) / (len * (wa + wb)));
            a = a + fix * wa;
            b = b - fix * wb;
        }
        for (const Shape& sh : shapes_) {
            if (sh.capsule)
                collideCapsule(sh.a, sh.b, sh.radius);
            else
                collide(sh.a, sh.radius);
        }
    }
    writeMesh();
}

void Cloth::collide(const Vec3& center, float radius) {
    const float r2 = radius * radius;
    for (size_t i = 0; i < points_.size(); ++i) {
        if (pinned_[i]) continue;
        Vec3& p = points_[i];
        // Depth is ignored and z kept, so the sphere works as an endless cylinder along the grid's
        // z.
        const float dx = p.x - center.x, dy = p.y - center.y;
        const float d2 = dx * dx + dy * dy;
        if (d2 >= r2) continue;
        const float d = std::sqrt(d2);
        // A point right on the centre goes out sideways.
        if (d < 1e-6f) {
            p.x = center.x + radius;
            continue;
        }
        p.x = center.x + dx / d * radius;
        p.y = center.y + dy / d * radius;
    }
}

void Cloth::collideCapsule(const Vec3& a, const Vec3& b, float radius) {
    const float abx = b.x - a.x, aby = b.y - a.y;
    const float len2 = abx * abx + aby * aby;
    for (size_t i = 0; i < points_.size(); ++i) {
        if (pinned_[i]) continue;
        Vec3& p = points_[i];
        // The nearest place on the axis, as a share of its length: from (0, 0) to (4, 0), a point
        // at (1, 0.5) gives 4 / 16 = 0.25 and is pushed away from (1, 0). Equal ends give 0, a
        // plain circle.
        float s = len2 > 0 ? ((p.x - a.x) * abx + (p.y - a.y) * aby) / len2 : 0;
        s = std::clamp(s, 0.0f, 1.0f);
        const float cx = a.x + abx * s, cy = a.y + aby * s;
        const float dx = p.x - cx, dy = p.y - cy;
        const float d2 = dx * dx + dy * dy;
        if (d2 >= radius * radius) continue;
        const float d = std::sqrt(d2);
        if (d < 1e-6f) {
            p.x = cx + radius;
            continue;
        }
        p.x = cx + dx / d * radius;
        p.y = cy + dy / d * radius;
    }
}

void Cloth::writeMesh() {
    MeshRenderer* renderer = gameObject()->getComponent<MeshRenderer>();
    if (!renderer) return;
    Mesh& m = renderer->mesh;
    const size_t n = points_.size();
    if (m.vertices.size() != n || m.triangles.size() != size_t((builtColumns_ - 1) * (builtRows_ - 1) * 6)) {
        m.uv.resize(n);
        m.triangles.clear();
        for (int r = 0; r < builtRows_; ++r)
            for (int c = 0; c < builtColumns_; ++c) {
                m.uv[size_t(r * builtColumns_ + c)] = {float(c) / float(builtColumns_ - 1),
                                                        1 - float(r) / float(builtRows_ - 1)};
                // The first row and column have no cell to their upper left; 8 x 8 points make 49
                // cells and 294 indices.
                if (r == 0 || c == 0) continue;
                const int i = r * builtColumns_ + c, up = i - builtColumns_;
                // Both triangles of a cell run clockwise seen with x right and y up; a new order
                // must keep them alike, or they would face opposite ways.
                m.triangles.insert(m.triangles.end(), {up - 1, up, i, i, i - 1, up - 1});
            }
    }
    m.vertices.assign(points_.begin(), points_.end());
}

}  // namespace eng
