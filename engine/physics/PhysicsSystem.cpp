/*
 * Keeps a Box2D world in step with the Rigidbody2D and Collider2D components of a scene and
 * answers ray and overlap queries on it. Components that join or change wait on dirty lists, which
 * syncTransforms() empties, bodies before colliders, before a step or a query reads the solver.
 * step() then runs the solver, writes the poses back to the transforms, adds the kinematic
 * overlaps that the solver does not pair, and raises the enter, stay and exit callbacks from the
 * pairs counted by the contact listener. Fixtures carry their Collider2D as user data, which leads
 * from solver results back to components. The Physics2D functions at the end forward to the system
 * of the current world.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include <box2d/box2d.h>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {

// The live systems, entered by the constructor and taken out by the destructor; of() searches
// them. A static inside the function exists from the first call on, whatever the order in which
// globals are set up.
std::vector<PhysicsSystem*>& systems() {
    static std::vector<PhysicsSystem*> all;
    return all;
}

// The pointer is the one buildFixtures() stored. The const_cast is there because GetUserData() is
// not a const method, though nothing is changed through it.
Collider2D* colliderOf(const b2Fixture* f) { return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer); }

// Keeps indexes into the 32 rows of the matrix and the shifts in range: a layer of 40 or -1 is
// judged as layer 0. passes() is stricter and refuses such layers.
int clampLayer(int layer) { return layer >= 0 && layer < 32 ? layer : 0; }

// Column-major 2D affine maps: x' = m[0] x + m[2] y + m[4], y' = m[1] x + m[3] y + m[5].
Vec2 apply(const float* m, Vec2 p) { return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]}; }

// A body's place: origin and the turn as cosine and sine (no trigonometry
// until the solver is told).
struct Pose {
    b2Vec2 p;
    b2Rot q;
    float angle() const { return q.GetAngle(); }
};

// The turn of an x axis (c, s) that may be scaled or zero.
b2Rot turnOf(float c, float s) {
    b2Rot q;
    // Dividing by the length takes the scale out: an axis of (0, 2) gives cosine 0 and sine 1, a
    // quarter turn. A zero axis has no direction, so it becomes no turn instead of a division by
    // zero.
    const float len = std::sqrt(c * c + s * s);
    if (len > 0) {
        q.c = c / len;
        q.s = s / len;
    } else {
        q.SetIdentity();
    }
    return q;
}

// The 2D pose a transform gives a body: its world origin and the turn of its x axis.
Pose poseOf(const Transform* t) {
    // Column 3 holds the origin and column 0 the x axis. An object mirrored in x has the axis (-1,
    // 0), so its pose reads as a half turn; syncCollider() works out what remains of the mirroring
    // relative to that pose.
    const Mat4& m = t->localToWorldMatrix();
    return {{m.at(0, 3), m.at(1, 3)}, turnOf(m.at(0, 0), m.at(1, 0))};
}

bool finite(const Pose& p) {
    return std::isfinite(p.p.x) && std::isfinite(p.p.y) && std::isfinite(p.q.c) && std::isfinite(p.q.s);
}

// Comparing cosine and sine instead of angles makes turns that differ by whole circles count as
// equal, and needs no arc tangent.
bool samePose(const b2Transform& xf, const Pose& p) {
    return std::fabs(xf.p.x - p.p.x) < 1e-6f && std::fabs(xf.p.y - p.p.y) < 1e-6f && std::fabs(p.q.s - xf.q.s) < 1e-6f &&
           std::fabs(p.q.c - xf.q.c) < 1e-6f;
}

// Lets a lambda serve as a Box2D query callback; returning false from it ends the query early.
// Box2D searches its tree with enlarged boxes, so the fixtures reported are candidates, and
// callers that need an exact answer test the shapes themselves.
template <typename F>
struct Query final : b2QueryCallback {
    explicit Query(F f) : fn(std::move(f)) {}
    bool ReportFixture(b2Fixture* f) override { return fn(f); }
    F fn;
};
template <typename F>
void queryAABB(const b2World& w, const b2AABB& box, F f) {
    Query<F> q(std::move(f));
    w.QueryAABB(&q, box);
}

// Polygons the solver would refuse (too small, flat, too many corners) are left out.
bool polygonFits(const std::vector<b2Vec2>& pts) {
    if (pts.size() < 3 || pts.size() > b2_maxPolygonVertices) return false;
    // Squared, to match b2DistanceSquared(). Points closer than half a linear slop are merged by
    // b2PolygonShape::Set(), so they must not count as separate corners here.
    const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
    int distinct = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        bool unique = true;
        for (size_t j = 0; j < i && unique; ++j) unique = b2DistanceSquared(pts[i], pts[j]) >= weld;
        distinct += unique;
    }
    if (distinct < 3) return false;
    float a = 0;
    for (size_t i = 0; i < pts.size(); ++i) a += b2Cross(pts[i], pts[(i + 1) % pts.size()]);
    // The sum is twice the signed area, so either winding passes. A square of side 0.003 has an
    // area of 9e-6 and is refused; NaN fails the comparison too.
    return std::fabs(a) * 0.5f > 1e-5f;
}

}  // namespace

// --- state

struct ContactPair {
    // As made by keyOf(); erasePair() needs it to find the entry in the index.
    uint64_t key = 0;
    Collider2D* a = nullptr;  // the older collider
    Collider2D* b = nullptr;
    const GameObject* objectA = nullptr;  // their objects, fetched ahead of the callbacks
    const GameObject* objectB = nullptr;
    bool trigger = false;
    bool heard = false;       // a component on one side listens
    int count = 0;            // touching solver contacts (several fixtures make several)
    uint64_t sensedStep = 0;  // step in which the kinematic pass saw the two overlap
    bool wasTouching = false; // as of the last callbacks
};

enum class Phase { Exit, Enter, Stay };

// A copy of what a callback needs, taken before the callbacks run, so it stays readable when they
// mark its pair dead.
struct ContactEvent {
    Collider2D* a;
    Collider2D* b;
    // The epochs of both colliders when the event was made. addCollider() raises a collider's
    // epoch, so after leaving and joining again it no longer matches and the old event is dropped.
    uint32_t epochA, epochB;
    bool trigger;
};

// The solver's side of the system: the Box2D world, the lists that mirror the components in it,
// and the contact pairs. It is listener and filter of its own world, so Box2D calls back into it
// during a step and also when fixtures or bodies are destroyed.
struct PhysicsSystem::State final : b2ContactListener, b2ContactFilter {
    explicit State(PhysicsSystem& s) : sys(s), world(b2Vec2(0, -9.81f)) {
        world.SetContactListener(this);
        world.SetContactFilter(this);
    }
    ~State() override {
        // The world holds plain pointers to this object, so they are taken back before the members
        // are torn down.
        world.SetContactListener(nullptr);
        world.SetContactFilter(nullptr);
    }

    // Box2D asks this for new candidate pairs and for contacts flagged by Refilter().
    // findKinematicContacts() calls it as well, so both ways of finding contacts obey the same
    // rules.
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        Collider2D* a = colliderOf(fa);
        Collider2D* b = colliderOf(fb);
        if (!a || !b) return false;
        // Contacts need a moving body on one side; the own body of a
        // trigger without a Rigidbody2D counts as static.
        auto moving = [](const b2Fixture* f, const Collider2D* c) {
            return c->attached_ && f->GetBody()->GetType() != b2_staticBody;
        };
        if (!moving(fa, a) && !moving(fb, b)) return false;
        // One row is enough, as ignoreLayerCollision() changes both halves together: ignoring
        // layers 3 and 5 clears bit 5 of row 3 and bit 3 of row 5. The layers are the copies in
        // layer_, which refreshWatch() brings up to date.
        return (sys.matrix_[clampLayer(a->layer_)] >> clampLayer(b->layer_)) & 1u;
    }

    void BeginContact(b2Contact* c) override {
        Collider2D* a = colliderOf(c->GetFixtureA());
        Collider2D* b = colliderOf(c->GetFixtureB());
        if (!a || !b || a->system_ != &sys || b->system_ != &sys) return;
        // Counts fixtures, not colliders: a collider of two polygons that both touch one box
        // brings the count to 2, and the pair touches until both contacts have ended.
        ++pair(a, b, sensing(c)).count;
    }
    void EndContact(b2Contact* c) override {
        Collider2D* a = colliderOf(c->GetFixtureA());
        Collider2D* b = colliderOf(c->GetFixtureB());
        if (!a || !b || a->system_ != &sys || b->system_ != &sys) return;
        // Looked up rather than created, because the pair may have been dropped already; the test
        // of the count keeps it from going below zero.
        auto it = index.find(keyOf(a, b, sensing(c)));
        if (it != index.end() && pairs[it->second].count > 0) --pairs[it->second].count;
    }

    // The kind of a contact is its fixtures', which may lag behind a
    // collider's flag until the collider is rebuilt.
    static bool sensing(const b2Contact* c) { return c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor(); }

    static uint64_t keyOf(const Collider2D* a, const Collider2D* b, bool trigger) {
        // Sorting the serials gives one key for both orders: 3 and 7, or 7 and 3, give 3 in the
        // upper half and 7 in the lower. Bit 63 is the top bit of the smaller serial, which is
        // free for the trigger mark while that serial is under 2^31.
        uint32_t lo = std::min(a->serial_, b->serial_), hi = std::max(a->serial_, b->serial_);
        uint64_t k = (uint64_t(lo) << 32) | hi;
        // A collider that turns into a trigger ends its collisions and starts
        // trigger contacts, so the kind is part of the key.
        if (trigger) k ^= 1ull << 63;
        return k;
    }

    ContactPair& pair(Collider2D* a, Collider2D* b, bool trigger) {
        uint64_t k = keyOf(a, b, trigger);
        // The place offered is the current size, which is where push_back() below puts a new pair;
        // for a known key the old place stays. The reference returned holds until the next pair is
        // added or erased.
        auto [it, added] = index.try_emplace(k, uint32_t(pairs.size()));
        if (added) {
            ContactPair p;
            p.key = k;
            p.a = a->serial_ < b->serial_ ? a : b;
            p.b = p.a == a ? b : a;
            p.objectA = p.a->gameObject();
            p.objectB = p.b->gameObject();
            p.trigger = trigger;
            p.heard = !a->receivers_.empty() || !b->receivers_.empty();
            pairs.push_back(p);
        }
        return pairs[it->second];
    }

    void erasePair(size_t i) {
        index.erase(pairs[i].key);
        if (i + 1 != pairs.size()) {
            // The last pair fills the gap and its index entry is pointed to the new place: erasing
            // place 1 of 4 moves pair 3 to place 1. Loops that erase must therefore look at the
            // same place again, and places noted elsewhere may no longer hold.
            pairs[i] = pairs.back();
            index[pairs[i].key] = uint32_t(i);
        }
        pairs.pop_back();
    }

    PhysicsSystem& sys;
    b2World world;
    std::vector<Collider2D*> colliders;
    // What every step looks at on the object of each collider, in the same
    // order as `colliders`: nothing tells us when an object changes layer
    // or gains a component.
    struct Watch {
        const GameObject* object;
        int layer;
        uint32_t components;  // count when the listeners were last worked out
    };
    std::vector<Watch> watch;
    // Frame and freed physics components as of the last look: when either
    // moved on, every collider's listeners are looked at.
    uint64_t watchedFrame = ~0ull;
    uint32_t watchedChurn = 0;
    // Like `colliders`, unordered: index_ of each component is its place here, which makes leaving
    // a swap with the last entry.
    std::vector<Rigidbody2D*> bodies;
    // Plain pointers, so a component that leaves must be taken out before the next sync. The
    // dirty_ flag keeps a component from being listed twice.
    std::vector<Collider2D*> dirtyColliders;
    std::vector<Rigidbody2D*> dirtyBodies;
    std::vector<ContactPair> pairs;
    // From a pair's key to its place in `pairs`.
    std::unordered_map<uint64_t, uint32_t> index;
    // Filled anew by raiseContacts(); kept as members so that their storage is reused from step to
    // step.
    std::vector<ContactEvent> exits, enters;
    // Places in `pairs`, not copies, which is why no pair may move while the callbacks run.
    std::vector<uint32_t> stays;
    std::vector<b2Body*> kinematic;
    // Set along with massDirty_ of a body, so that syncTransforms() walks the bodies for their
    // mass just when one asks for it.
    bool massDirty = false;
    // True while the callbacks run; dropContactsOf() then marks pairs and sets deadPairs instead
    // of erasing.
    bool raising = false;
    bool deadPairs = false;
};

// --- life

PhysicsSystem::PhysicsSystem(World& world) : world_(world), s_(std::make_unique<State>(*this)) {
    std::fill(std::begin(matrix_), std::end(matrix_), kAllLayers);
    systems().push_back(this);
    world_.addSystem(this);
    // The settings are read before any component joins, so the layer matrix is in place when the
    // first contacts are judged.
    if (Assets::instance().isOpen()) {
        const nlohmann::json& ps = Assets::instance().packSettings();
        if (auto it = ps.find("physics"); it != ps.end()) configure(*it);
    }
    // Whatever is already live joins now.
    for (Rigidbody2D* rb : world_.findObjectsOfType<Rigidbody2D>())
        if (rb->isActiveAndEnabled()) addBody(rb);
    // Joining just queues the components; their solver bodies and fixtures are made at the next
    // syncTransforms().
    for (Collider2D* c : world_.findObjectsOfType<Collider2D>())
        if (c->isActiveAndEnabled()) addCollider(c);
}

PhysicsSystem::~PhysicsSystem() {
    // The solver's objects go with the Box2D world; the components only
    // forget them.
    for (Collider2D* c : s_->colliders) {
        // With system_ null, a later removeCollider() or removeBody() for this component returns
        // at once and does not touch the solver that is gone.
        c->system_ = nullptr;
        c->fixtures_.clear();
        c->ownBody_ = nullptr;
        c->attached_ = nullptr;
        c->dirty_ = false;
        c->index_ = -1;
    }
    for (Rigidbody2D* rb : s_->bodies) {
        rb->system_ = nullptr;
        rb->body_ = nullptr;
        rb->dirty_ = false;
        rb->index_ = -1;
    }
    // Freed after the loops, which read its lists, and after the components have let go of their
    // fixtures and bodies.
    s_.reset();
    world_.removeSystem(this);
    std::erase(systems(), this);
}

PhysicsSystem* PhysicsSystem::of(const World* world) {
    if (!world) return nullptr;
    for (PhysicsSystem* s : systems())
        if (&s->world_ == world) return s;
    return nullptr;
}

PhysicsSystem* PhysicsSystem::current() { return of(World::current()); }

// --- settings

void PhysicsSystem::configure(const nlohmann::json& j) {
    // A bad entry is logged and skipped while the rest still applies, so one mistake in the
    // settings does not lose the others.
    if (!j.is_object()) {
        logError("Physics settings: expected an object, not ", j.dump());
        return;
    }
    // Names come first, because the pairs under "ignore" may refer to layers by the names given
    // here.
    if (auto it = j.find("layers"); it != j.end()) {
        if (!it->is_object()) logError("Physics settings: \"layers\" must map layer numbers to names");
        else
            for (auto l = it->begin(); l != it->end(); ++l) {
                char* end = nullptr;
                long n = std::strtol(l.key().c_str(), &end, 10);
                // *end is not zero when something follows the number, so "3a" is refused, as are
                // "" and "32".
                if (l.key().empty() || *end || n < 0 || n > 31 || !l.value().is_string()) {
                    logError("Physics settings: bad layer entry \"", l.key(), "\": ", l.value().dump());
                    continue;
                }
                world_.setLayerName(int(n), l.value().get<std::string>());
            }
    }
    // Takes a layer by number or by name; the caller treats a negative result as an unknown layer.
    auto layerOf = [&](const nlohmann::json& v) -> int {
        if (v.is_number_integer()) {
            int64_t n = v.get<int64_t>();
            return n >= 0 && n < 32 ? int(n) : -1;
        }
        if (v.is_string()) return world_.layerFromName(v.get<std::string>());
        return -1;
    };
    if (auto it = j.find("ignore"); it != j.end()) {
        if (!it->is_array()) logError("Physics settings: \"ignore\" must be a list of layer pairs");
        else
            for (const auto& p : *it) {
                // The shape is checked before p[0] and p[1] are read; an entry that is not a list
                // of two turns into -1 and is logged whole below.
                int a = p.is_array() && p.size() == 2 ? layerOf(p[0]) : -1;
                int b = p.is_array() && p.size() == 2 ? layerOf(p[1]) : -1;
                if (a < 0 || b < 0) {
                    logError("Physics settings: unknown layer pair ", p.dump());
                    continue;
                }
                ignoreLayerCollision(a, b, true);
            }
    }
    if (auto it = j.find("gravity"); it != j.end()) {
        if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number())
            setGravity({(*it)[0].get<float>(), (*it)[1].get<float>()});
        else
            logError("Physics settings: \"gravity\" must be [x, y], not ", it->dump());
    }
    if (auto it = j.find("queriesHitTriggers"); it != j.end()) {
        if (it->is_boolean()) queriesHitTriggers_ = it->get<bool>();
        else logError("Physics settings: \"queriesHitTriggers\" must be true or false");
    }
}

void PhysicsSystem::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    // Row a alone tells whether anything changed, since bit b there and bit a in row b are set
    // together. For a == b both lines hit the same bit.
    uint32_t before = matrix_[a];
    if (ignore) {
        matrix_[a] &= ~(1u << b);
        matrix_[b] &= ~(1u << a);
    } else {
        matrix_[a] |= 1u << b;
        matrix_[b] |= 1u << a;
    }
    // Refilter() makes Box2D judge the fixture's contacts again and look for new ones, which is
    // wasted work if the matrix is as before.
    if (before == matrix_[a]) return;
    // Pairs already found must be judged again.
    for (Collider2D* c : s_->colliders)
        if (clampLayer(c->layer_) == a || clampLayer(c->layer_) == b)
            for (b2Fixture* f : c->fixtures_) f->Refilter();
}

bool PhysicsSystem::ignoresLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !((matrix_[a] >> b) & 1u);
}

uint32_t PhysicsSystem::layerCollisionMask(int layer) const { return layer >= 0 && layer < 32 ? matrix_[layer] : 0; }

Vec2 PhysicsSystem::gravity() const {
    b2Vec2 g = s_->world.GetGravity();
    return {g.x, g.y};
}

void PhysicsSystem::setGravity(Vec2 g) { s_->world.SetGravity({g.x, g.y}); }

// --- joining and leaving

void PhysicsSystem::addCollider(Collider2D* c) {
    if (c->system_ == this) return;
    c->system_ = this;
    // Marks a new stay in the simulation; deliver() uses it to tell this one from an earlier one.
    ++c->epoch_;
    c->layer_ = c->gameObject()->layer();
    c->index_ = int(s_->colliders.size());
    s_->colliders.push_back(c);
    // Pushed together with the collider, as both lists share their places. No object has ~0
    // components, so the next refreshWatch() works out the listeners.
    s_->watch.push_back({c->gameObject(), c->layer_, ~0u});
    // Makes syncCollider() build fixtures even if the collider is where it was in an earlier stay.
    c->rebuild_ = true;
    colliderDirty(c);
}

void PhysicsSystem::removeCollider(Collider2D* c) {
    if (c->system_ != this) return;
    // Forget it first, so the solver's goodbyes (end of contacts) are not heard.
    c->system_ = nullptr;
    auto& list = s_->colliders;
    // The last collider takes over the place and learns its new index. If c is itself the last, it
    // is assigned to itself and then popped.
    list[size_t(c->index_)] = list.back();
    list[size_t(c->index_)]->index_ = c->index_;
    list.pop_back();
    // The same swap as above, to keep the two lists parallel. It still needs c->index_, so that is
    // reset afterwards.
    s_->watch[size_t(c->index_)] = s_->watch.back();
    s_->watch.pop_back();
    c->index_ = -1;
    if (c->dirty_) {
        // Otherwise the next sync would follow a pointer to a component that may be freed by then.
        std::erase(s_->dirtyColliders, c);
        c->dirty_ = false;
    }
    // Before the body: DestroyBody() frees the fixtures on it, and fixtures_ would be left with
    // dangling pointers.
    destroyFixtures(c);
    if (c->ownBody_) {
        s_->world.DestroyBody(c->ownBody_);
        c->ownBody_ = nullptr;
    }
    if (c->attached_) {
        // The body has lost fixtures, so its mass is due to be worked out again; that waits for
        // the next sync.
        c->attached_->massDirty_ = true;
        s_->massDirty = true;
        c->attached_ = nullptr;
    }
    // EndContact() ignored the ends of these contacts, since system_ is already null, so the pairs
    // are removed here. No exit callback comes for a collider that leaves.
    dropContactsOf(c);
}

void PhysicsSystem::colliderDirty(Collider2D* c) {
    if (c->dirty_) return;
    c->dirty_ = true;
    s_->dirtyColliders.push_back(c);
}

void PhysicsSystem::addBody(Rigidbody2D* rb) {
    if (rb->system_ == this) return;
    rb->system_ = this;
    // The solver body does not exist yet; syncBody() creates it, and until then body_ may be null.
    rb->index_ = int(s_->bodies.size());
    s_->bodies.push_back(rb);
    bodyDirty(rb);
}

void PhysicsSystem::removeBody(Rigidbody2D* rb) {
    if (rb->system_ != this) return;
    rb->system_ = nullptr;
    auto& list = s_->bodies;
    list[size_t(rb->index_)] = list.back();
    list[size_t(rb->index_)]->index_ = rb->index_;
    list.pop_back();
    rb->index_ = -1;
    if (rb->dirty_) {
        std::erase(s_->dirtyBodies, rb);
        rb->dirty_ = false;
    }
    if (!rb->body_) return;
    // Kept in the component, in degrees per second for the turn, so that createBody() can give the
    // same motion to a new body: a spin of pi radians per second is stored as 180.
    b2Vec2 v = rb->body_->GetLinearVelocity();
    rb->velocity_ = {v.x, v.y};
    rb->angularVelocity_ = rb->body_->GetAngularVelocity() * kRad2Deg;
    // Its colliders stay and find another body, or become static.
    std::vector<Collider2D*> moved;
    for (b2Fixture* f = rb->body_->GetFixtureList(); f; f = f->GetNext())
        if (Collider2D* c = colliderOf(f); c && std::find(moved.begin(), moved.end(), c) == moved.end()) moved.push_back(c);
    for (Collider2D* c : moved) {
        // The fixtures must go before their body does. These colliders keep their system_, so
        // EndContact() is heard and lowers the counts of their pairs.
        destroyFixtures(c);
        c->attached_ = nullptr;
        colliderDirty(c);
    }
    s_->world.DestroyBody(rb->body_);
    rb->body_ = nullptr;
}

void PhysicsSystem::bodyDirty(Rigidbody2D* rb) {
    if (rb->dirty_) return;
    rb->dirty_ = true;
    s_->dirtyBodies.push_back(rb);
}

void PhysicsSystem::dropContactsOf(Collider2D* c) {
    auto& pairs = s_->pairs;
    if (s_->raising) {
        // The callbacks walk the pairs: mark, and sweep when they are done.
        for (ContactPair& p : pairs)
            if (p.a == c || p.b == c) {
                // A null `a` is the mark of a dead pair, which refreshWatch() and raiseContacts()
                // test for. Clearing both sides also keeps the pair from matching another collider
                // that leaves.
                p.a = p.b = nullptr;
                s_->deadPairs = true;
            }
        return;
    }
    for (size_t i = 0; i < pairs.size();) {
        // The place is not advanced after an erase, as the last pair has moved into it.
        if (pairs[i].a == c || pairs[i].b == c) s_->erasePair(i);
        else ++i;
    }
}

// --- bringing the scene into the solver

namespace {
// Wakes what a teleported body touches or now overlaps, so that contacts with
// resting bodies are looked at again.
void wakeAround(b2World& world, b2Body* body) {
    // A disabled body has no boxes in the broad phase, and GetAABB() below must not be asked for
    // one.
    if (!body->IsEnabled()) return;
    // An awake moving body wakes what it touches as the step begins; a
    // static one never does.
    if (body->GetType() != b2_staticBody) {
        body->SetAwake(true);
        return;
    }
    // First the bodies it touched at the old place, for instance a crate resting on a platform
    // that was moved away; then, by the boxes at the new place, those it may now touch.
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) e->other->SetAwake(true);
    // Child 0 is the whole shape, since circles, polygons and edges have a single child each.
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        queryAABB(world, f->GetAABB(0), [&](b2Fixture* g) {
            if (g->GetBody() != body && g->GetBody()->GetType() == b2_dynamicBody) g->GetBody()->SetAwake(true);
            return true;
        });
}
}  // namespace

void PhysicsSystem::syncTransforms() {
    // Queries call this too, so the usual case of nothing changed must cost next to nothing.
    if (s_->dirtyBodies.empty() && s_->dirtyColliders.empty() && !s_->massDirty) return;
    // Bodies first: colliders are placed relative to them.
    for (size_t i = 0; i < s_->dirtyBodies.size(); ++i) {
        Rigidbody2D* rb = s_->dirtyBodies[i];
        // Cleared before the work, so a change made during it queues the body again; the loop
        // reads the size each time round and gets to it.
        rb->dirty_ = false;
        syncBody(rb);
    }
    s_->dirtyBodies.clear();
    // This list may have grown in the loop above: createBody() queues the colliders that should
    // move onto the new body.
    for (size_t i = 0; i < s_->dirtyColliders.size(); ++i) {
        Collider2D* c = s_->dirtyColliders[i];
        c->dirty_ = false;
        syncCollider(c);
    }
    s_->dirtyColliders.clear();
    // Last, when the fixtures are in place, so a body with several changed colliders gets its mass
    // worked out once.
    if (s_->massDirty) {
        s_->massDirty = false;
        for (Rigidbody2D* rb : s_->bodies)
            if (rb->massDirty_) rb->applyMass();
    }
}

void PhysicsSystem::createBody(Rigidbody2D* rb) {
    Pose pose = poseOf(rb->transform());
    // A new body needs some finite place, so it starts at the origin without a turn. A body that
    // exists already is left where it is by syncBody().
    if (!finite(pose)) pose = {{0, 0}, b2Rot(0)};
    b2BodyDef def;
    def.type = rb->type_ == RigidbodyType2D::Kinematic ? b2_kinematicBody
               : rb->type_ == RigidbodyType2D::Static  ? b2_staticBody
                                                       : b2_dynamicBody;
    def.position = pose.p;
    def.angle = pose.angle();
    def.linearVelocity = {rb->velocity_.x, rb->velocity_.y};
    // A body of fixed angle gets no spin at the start, whatever the component has stored.
    def.angularVelocity = rb->fixedAngle_ ? 0 : rb->angularVelocity_ * kDeg2Rad;
    def.gravityScale = rb->gravityScale_;
    def.fixedRotation = rb->fixedAngle_;
    def.bullet = rb->detection_ == CollisionDetectionMode2D::Continuous;
    def.enabled = rb->simulated_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
    rb->body_ = s_->world.CreateBody(&def);
    // The pose the transform and the body agree on. writeBack() compares against it, so a body
    // that has not moved leaves its transform untouched.
    rb->syncedPosition_ = {pose.p.x, pose.p.y};
    rb->syncedAngle_ = def.angle;
    // The mass depends on the fixtures, which the collider pass of the same sync puts on.
    rb->massDirty_ = true;
    s_->massDirty = true;
    // The colliders below it move onto it.
    for (Collider2D* c : rb->gameObject()->getComponentsInChildren<Collider2D>())
        if (c->system_ == this) colliderDirty(c);
}

void PhysicsSystem::syncBody(Rigidbody2D* rb) {
    if (!rb->body_) {
        createBody(rb);
        return;
    }
    Pose pose = poseOf(rb->transform());
    if (!finite(pose)) {
        logWarning("Rigidbody2D on \"", rb->gameObject()->path(), "\": its transform is not a finite pose; left where it was");
        return;
    }
    // When nothing moved, the body is not teleported and nothing around it is woken, so resting
    // bodies can stay asleep.
    if (samePose(rb->body_->GetTransform(), pose)) return;
    rb->body_->SetTransform(pose.p, pose.angle());
    rb->syncedPosition_ = {pose.p.x, pose.p.y};
    // Read back from the body rather than taken from the pose, because writeBack() compares for
    // exact equality.
    rb->syncedAngle_ = rb->body_->GetAngle();
    wakeAround(s_->world, rb->body_);
}

void PhysicsSystem::syncCollider(Collider2D* c) {
    // The nearest body in the simulation, on the collider's object or above
    // (a body on the object itself is the nearest, whatever the hierarchy).
    Rigidbody2D* rb = nullptr;
    // A shortcut past the search below for the frequent case that the collider already sits on the
    // body of its own object.
    if (Rigidbody2D* a = c->attached_; a && a->system_ == this && a->body_ && a->gameObject() == c->gameObject()) rb = a;
    // Climbs from the object to the root and stops at the first body that exists in the solver.
    // Bodies not yet created or already removed are passed over, so the collider may end up on one
    // further up.
    for (const Transform* t = c->transform(); t && !rb; t = t->parent())
        for (auto& comp : t->gameObject()->components())
            if (auto* r = dynamic_cast<Rigidbody2D*>(comp.get()); r && r->body_ && r->system_ == this) {
                rb = r;
                break;
            }
    const Mat4& m = c->transform()->localToWorldMatrix();
    // The 2D part of the matrix in the layout that apply() reads: x axis, y axis, origin.
    const float w[6] = {m.at(0, 0), m.at(1, 0), m.at(0, 1), m.at(1, 1), m.at(0, 3), m.at(1, 3)};
    for (float v : w)
        if (!std::isfinite(v)) {
            logWarning("Collider2D on \"", c->gameObject()->path(), "\": its transform is not a finite pose; left where it was");
            // The dirty flag is already cleared, so the old fixtures stay until the collider is
            // marked again.
            return;
        }

    // The frame of the body the fixtures go on.
    Pose body;
    if (rb) {
        const b2Transform& xf = rb->body_->GetTransform();
        body = {xf.p, xf.q};
    } else {
        // Without a Rigidbody2D the frame is the collider's own pose, so the offset comes to zero
        // and just scale, skew or mirroring remain for the fixtures.
        body = {{w[4], w[5]}, turnOf(w[0], w[1])};
    }
    // The negated sine turns the rotation around. For a body at (10, 0) with a quarter turn, cs is
    // 0 and sn is -1, so a collider at (10, 2) gets the offset (2, 0): two units along the body's
    // own x axis.
    const float cs = body.q.c, sn = -body.q.s;
    // toBody = R(-angle) * (world - bodyPosition)
    float toBody[6] = {cs * w[0] - sn * w[1], sn * w[0] + cs * w[1], cs * w[2] - sn * w[3], sn * w[2] + cs * w[3],
                       cs * (w[4] - body.p.x) - sn * (w[5] - body.p.y), sn * (w[4] - body.p.x) + cs * (w[5] - body.p.y)};

    // The fixtures can stay if no rebuild is asked for, the body is the same, and the place
    // relative to it is too. That holds for colliders that move along with their body, so motion
    // alone rebuilds nothing.
    bool same = !c->rebuild_ && rb == c->attached_ && (rb || c->ownBody_);
    for (int i = 0; i < 6 && same; ++i) same = std::fabs(toBody[i] - c->toBody_[i]) < 1e-5f;

    // A collider on its own body is moved by moving that body, which keeps the fixtures if its
    // shape in the frame is unchanged.
    if (!rb && c->ownBody_ && !samePose(c->ownBody_->GetTransform(), body)) {
        c->ownBody_->SetTransform(body.p, body.angle());
        // Needed here because of the return below; after a rebuild the call at the end does the
        // waking.
        if (same) wakeAround(s_->world, c->ownBody_);
    }
    if (same) return;

    destroyFixtures(c);
    // The body it leaves has lost fixtures too, not just the new one gained some.
    if (c->attached_ && c->attached_ != rb) {
        c->attached_->massDirty_ = true;
        s_->massDirty = true;
    }
    // A trigger without a body sits on a dynamic body that never moves, so
    // that the solver pairs it with kinematic bodies too (it never pairs two
    // bodies of which none is dynamic).
    const b2BodyType ownType = c->trigger_ ? b2_dynamicBody : b2_staticBody;
    // The own body is given up when a Rigidbody2D takes over, or replaced when the trigger flag
    // calls for the other type. Its fixtures are gone by now.
    if (c->ownBody_ && (rb || c->ownBody_->GetType() != ownType)) {
        s_->world.DestroyBody(c->ownBody_);
        c->ownBody_ = nullptr;
    }
    if (!rb && !c->ownBody_) {
        b2BodyDef def;
        def.type = ownType;
        def.position = body.p;
        def.angle = body.angle();
        // Keeps a trigger's dynamic body in place: gravity does not pull it, and as it carries
        // sensors no contact pushes it.
        def.gravityScale = 0;
        def.fixedRotation = true;
        c->ownBody_ = s_->world.CreateBody(&def);
    }
    c->attached_ = rb;
    c->rebuild_ = false;
    // Remembered for the comparison at the next sync.
    std::copy(std::begin(toBody), std::end(toBody), c->toBody_);
    buildFixtures(c, rb, toBody);
    b2Body* target = rb ? rb->body_ : c->ownBody_;
    if (rb) {
        rb->massDirty_ = true;
        s_->massDirty = true;
    }
    wakeAround(s_->world, target);
}

void PhysicsSystem::destroyFixtures(Collider2D* c) {
    // Box2D ends the fixture's contacts inside DestroyFixture(), so EndContact() may run in the
    // middle of this loop. The list is cleared afterwards.
    for (b2Fixture* f : c->fixtures_) f->GetBody()->DestroyFixture(f);
    c->fixtures_.clear();
}

void PhysicsSystem::buildFixtures(Collider2D* c, Rigidbody2D* rb, const float toBody[6]) {
    b2Body* target = rb ? rb->body_ : c->ownBody_;
    std::vector<ShapePart> parts;
    c->buildShape(parts);
    b2FixtureDef fd;
    // With density 1 the solver takes a fixture's area as its mass.
    fd.density = 1;
    fd.friction = 0.4f;
    fd.restitution = 0;
    fd.isSensor = c->trigger_;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
    // Circles take the larger stretch of the two axes.
    const float stretch = std::max(std::hypot(toBody[0], toBody[1]), std::hypot(toBody[2], toBody[3]));
    for (const ShapePart& part : parts) {
        switch (part.kind) {
            case ShapePart::Kind::Circle: {
                float r = part.radius * stretch;
                // Written as a negation so that a NaN radius is left out as well as one that is
                // too small. The other parts are still built.
                if (!(r > 1e-5f)) break;
                b2CircleShape shape;
                Vec2 p = apply(toBody, part.center);
                shape.m_p = {p.x, p.y};
                shape.m_radius = r;
                fd.shape = &shape;
                c->fixtures_.push_back(target->CreateFixture(&fd));
                break;
            }
            case ShapePart::Kind::Polygon: {
                std::vector<b2Vec2> pts;
                for (Vec2 v : part.points) {
                    Vec2 p = apply(toBody, v);
                    pts.push_back({p.x, p.y});
                }
                if (!polygonFits(pts)) break;
                b2PolygonShape shape;
                // Set() builds the convex hull and orders it itself, so a mirrored transform,
                // which reverses the winding, needs no extra care.
                shape.Set(pts.data(), int32(pts.size()));
                fd.shape = &shape;
                c->fixtures_.push_back(target->CreateFixture(&fd));
                break;
            }
            case ShapePart::Kind::Segment: {
                if (part.points.size() != 2) break;
                Vec2 p1 = apply(toBody, part.points[0]), p2 = apply(toBody, part.points[1]);
                // An edge this short has no usable direction for the solver.
                if ((p2 - p1).length() < b2_linearSlop) break;
                b2EdgeShape shape;
                shape.SetTwoSided({p1.x, p1.y}, {p2.x, p2.y});
                fd.shape = &shape;
                c->fixtures_.push_back(target->CreateFixture(&fd));
                break;
            }
        }
    }
}

void PhysicsSystem::refreshWatch() {
    auto& watch = s_->watch;
    // Once per frame, or after a physics component was freed, the counts are made invalid, so that
    // the loop below compares the component lists. In further steps of the same frame the count
    // alone is checked.
    if (s_->watchedFrame != frames_ || s_->watchedChurn != componentChurn_) {
        s_->watchedFrame = frames_;
        s_->watchedChurn = componentChurn_;
        for (auto& w : watch) w.components = ~0u;
    }
    bool listenersChanged = false;
    const size_t n = watch.size();
    for (size_t i = 0; i < n; ++i) {
        auto& w = watch[i];
        const int layer = w.object->layer();
        const uint32_t count = uint32_t(w.object->components().size());
        if (layer != w.layer) [[unlikely]] {
            w.layer = layer;
            Collider2D* c = s_->colliders[i];
            // Set before Refilter(), because ShouldCollide() judges by this copy.
            c->layer_ = layer;
            for (b2Fixture* f : c->fixtures_) f->Refilter();
        }
        if (count != w.components) [[unlikely]] {
            w.components = count;
            listenersChanged |= refreshListeners(s_->colliders[i]);
        }
    }
    // Pairs keep a copy of whether anyone listens, so it is renewed when a collider gained its
    // first listener or lost its last. Dead pairs have no colliders to ask.
    if (listenersChanged)
        for (ContactPair& p : s_->pairs)
            if (p.a) p.heard = !p.a->receivers_.empty() || !p.b->receivers_.empty();
}

bool PhysicsSystem::refreshListeners(Collider2D* c) {
    // Components are freed only at the end of a frame and then only looked
    // at again in the next one, so within a frame the same count means the
    // same components. Across frames the list is compared; a place taken
    // over by a new component of the same address is told apart unless a
    // physics component was freed (then everything is worked out again).
    const auto& comps = c->gameObject()->components();
    // The churn is compared first: after a free, an equal address could belong to a different
    // component.
    bool same = c->seenChurn_ == componentChurn_ && comps.size() == c->seen_.size();
    for (size_t i = 0; same && i < comps.size(); ++i) same = comps[i].get() == c->seen_[i];
    if (same) return false;
    const bool wasDeaf = c->receivers_.empty();
    c->seen_.clear();
    c->receivers_.clear();
    for (const auto& k : comps) {
        c->seen_.push_back(k.get());
        // Whatever is neither a collider nor a body may receive callbacks, disabled ones included,
        // since deliver() asks for the enabled flag at the time.
        if (!dynamic_cast<Collider2D*>(k.get()) && !dynamic_cast<Rigidbody2D*>(k.get())) c->receivers_.push_back(k.get());
    }
    c->seenChurn_ = componentChurn_;
    // True just when the collider went from no listeners to some or the reverse, which is all that
    // a pair's `heard` depends on.
    return wasDeaf != c->receivers_.empty();
}

// --- the step

void PhysicsSystem::fixedStep(float dt) { step(dt); }

void PhysicsSystem::step(float dt) {
    // Brings transforms and shapes into the solver before layers are compared, so that fixtures
    // built here are refiltered as well when their object changed layer.
    syncTransforms();
    refreshWatch();
    // Pairs touched since the last step (filters judged again, bodies that
    // changed type) are found now, so the step itself starts their contacts.
    const_cast<b2ContactManager&>(s_->world.GetContactManager()).FindNewContacts();
    s_->world.Step(dt, 8, 3);
    // Raised before the kinematic pass, which stamps pairs with this number, and raiseContacts(),
    // which looks for it.
    ++steps_;
    // Before the callbacks, so that they find the transforms where the step has put the bodies.
    writeBack();
    findKinematicContacts();
    raiseContacts();
}

void PhysicsSystem::writeBack() {
    for (Rigidbody2D* rb : s_->bodies) {
        b2Body* b = rb->body_;
        // Static and disabled bodies are not moved by the solver, so their transforms have the
        // say.
        if (!b || b->GetType() == b2_staticBody || !b->IsEnabled()) continue;
        const b2Vec2& p = b->GetPosition();
        const float angle = b->GetAngle();
        // Exact comparison is meant: the synced values are copies of the body's own numbers, so
        // any difference is motion.
        const bool moved = p.x != rb->syncedPosition_.x || p.y != rb->syncedPosition_.y;
        const bool turned = angle != rb->syncedAngle_;
        if (!moved && !turned) continue;
        Transform* t = rb->transform();
        writingBack_ = rb;
        if (moved) {
            // The solver knows no depth, so the object keeps its z.
            float z = t->position().z;
            t->setPosition({p.x, p.y, z});
        }
        if (turned) {
            // A plain turn about z is set from the body's angle, so rounding does not add up.
            // Otherwise the turn since the last sync goes on top: from 0.5 to 0.6 radians adds
            // about 5.7 degrees about the world's z axis.
            Quat r = t->rotation();
            // A body turns about z; any other turn of the object stays as it is.
            if (std::fabs(r.x) < 1e-6f && std::fabs(r.y) < 1e-6f)
                t->setRotation(Quat::angleAxis(angle * kRad2Deg, {0, 0, 1}));
            else
                t->setRotation(Quat::angleAxis((angle - rb->syncedAngle_) * kRad2Deg, {0, 0, 1}) * r);
        }
        writingBack_ = nullptr;
        rb->syncedPosition_ = {p.x, p.y};
        rb->syncedAngle_ = angle;
    }
}

void PhysicsSystem::findKinematicContacts() {
    // The solver only pairs bodies when one of them is dynamic (triggers
    // without a body are on dynamic ones). What is left: a kinematic body's
    // trigger against static and kinematic colliders, and any kinematic
    // collider against the triggers of static or kinematic bodies.
    auto& kinematic = s_->kinematic;
    kinematic.clear();
    // Whether a static or kinematic Rigidbody2D carries a trigger at all. Without one no pair can
    // come of this pass, since a collider without a body is a sensor just when its own body is
    // dynamic, and the queries are skipped.
    bool oddTriggers = false;
    for (Rigidbody2D* rb : s_->bodies) {
        b2Body* body = rb->body_;
        if (!body || body->GetType() == b2_dynamicBody || !body->IsEnabled()) continue;
        if (body->GetType() == b2_kinematicBody) kinematic.push_back(body);
        for (b2Fixture* f = body->GetFixtureList(); f && !oddTriggers; f = f->GetNext()) oddTriggers = f->IsSensor();
    }
    for (b2Body* body : kinematic) {
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            if (!oddTriggers) break;
            Collider2D* cf = colliderOf(f);
            queryAABB(s_->world, f->GetAABB(0), [&](b2Fixture* g) {
                b2Body* other = g->GetBody();
                // Dynamic bodies are the solver's to pair; taking them here too would make the
                // contact known twice.
                if (other == body || other->GetType() == b2_dynamicBody) return true;
                // Two solid colliders of such bodies do not collide, so one side must be a
                // trigger.
                if (!f->IsSensor() && !g->IsSensor()) return true;
                Collider2D* cg = colliderOf(g);
                if (!cf || !cg || cf->system_ != this || cg->system_ != this) return true;
                if (!s_->ShouldCollide(f, g)) return true;
                // The query used enlarged boxes; this cheap test and then the exact shape test
                // sort out what merely came near.
                if (!b2TestOverlap(f->GetAABB(0), g->GetAABB(0))) return true;
                if (!b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, body->GetTransform(), other->GetTransform()))
                    return true;
                // Two kinematic bodies find each other from both sides, which does no harm: the
                // key is the same and the stamp is just set again. The contact count stays out of
                // it.
                s_->pair(cf, cg, true).sensedStep = steps_;
                return true;
            });
        }
    }
}

void PhysicsSystem::raiseContacts() {
    auto& pairs = s_->pairs;
    auto& exits = s_->exits;
    auto& enters = s_->enters;
    auto& stays = s_->stays;
    exits.clear();
    enters.clear();
    stays.clear();
    for (size_t i = 0; i < pairs.size();) {
        ContactPair& p = pairs[i];
        // A stamp from an earlier step does not count, so a kinematic overlap ends by itself when
        // this step did not see it again.
        if (p.count > 0 || p.sensedStep == steps_) {
            if (!p.wasTouching) {
                // The first step of touching gives an enter and the following ones a stay. A
                // contact that began and ended within one step shows up here with count 0 and is
                // erased without a callback.
                p.wasTouching = true;
                enters.push_back({p.a, p.b, p.a->epoch_, p.b->epoch_, p.trigger});
            } else if (p.heard) {
                stays.push_back(uint32_t(i));
                // Fetched now, all at once, rather than one after the other
                // when the callbacks come.
                __builtin_prefetch(p.a);
                __builtin_prefetch(p.b);
                __builtin_prefetch(p.objectA);
                __builtin_prefetch(p.objectB);
            }
            ++i;
        } else {
            if (p.wasTouching) exits.push_back({p.a, p.b, p.a->epoch_, p.b->epoch_, p.trigger});
            // Place i is filled from the end, which has not been visited yet, so the places
            // already in `stays` remain right.
            s_->erasePair(i);
        }
    }
    if (exits.empty() && enters.empty() && stays.empty()) return;

    // Callbacks may disable, destroy or add colliders: pairs of a collider
    // that leaves are only marked dead until the end (so the places in
    // `stays` hold), and every call looks again whether both sides are
    // still there.
    s_->raising = true;
    // Ends go out before beginnings, so when a collider turns into a trigger its collision is over
    // before its trigger contact starts.
    for (const ContactEvent& e : exits) deliver(int(Phase::Exit), e);
    for (const ContactEvent& e : enters) deliver(int(Phase::Enter), e);
    for (uint32_t i : stays) {
        const ContactPair& p = pairs[i];
        if (!p.a) continue;
        // The event is a copy with the epochs of this moment, so deliver() keeps its pointers even
        // if a callback marks the pair dead.
        deliver(int(Phase::Stay), {p.a, p.b, p.a->epoch_, p.b->epoch_, p.trigger});
    }
    s_->raising = false;
    if (s_->deadPairs) {
        s_->deadPairs = false;
        for (size_t i = 0; i < pairs.size();) {
            // Now that no places are held, the marked pairs can be swapped out.
            if (!pairs[i].a) s_->erasePair(i);
            else ++i;
        }
    }
}

// One counter for all systems. It is compared for change alone: a value other than the one
// remembered makes the listeners be looked at again.
uint32_t PhysicsSystem::componentChurn_ = 0;

void PhysicsSystem::deliver(int phaseValue, const ContactEvent& e) {
    const Phase phase = Phase(phaseValue);
    // Nobody listening on either side: nothing to look at.
    const bool deafA = e.a->receivers_.empty(), deafB = e.b->receivers_.empty();
    if (deafA && deafB) return;
    // Both colliders must still be in this system, in the same stay as when the event was made, on
    // objects that are not being destroyed.
    auto alive = [this, &e] {
        return e.a->system_ == this && e.a->epoch_ == e.epochA && e.b->system_ == this && e.b->epoch_ == e.epochB &&
               !e.a->gameObject()->destroying() && !e.b->gameObject()->destroying();
    };
    if (!alive()) return;
    // Side 0 is the older collider, so its components hear first; self and other swap roles for
    // the second side.
    for (int side = 0; side < 2; ++side) {
        if (side == 0 ? deafA : deafB) continue;
        Collider2D* self = side == 0 ? e.a : e.b;
        Collider2D* other = side == 0 ? e.b : e.a;
        // Callbacks may add components but no call reaches this list while
        // it is walked, so it holds still. Its components are on an active
        // object (alive() says the collider still is) and none is freed
        // before the frame ends: their own flag is all there is to ask.
        const std::vector<Component*>& receivers = self->receivers_;
        if (e.trigger) {
            for (size_t k = 0; k < receivers.size(); ++k) {
                Component* comp = receivers[k];
                if (!comp->enabled()) continue;
                if (phase == Phase::Enter) comp->onTriggerEnter2D(other);
                else if (phase == Phase::Stay) comp->onTriggerStay2D(other);
                else comp->onTriggerExit2D(other);
                // Asked after each call, since the callback may have disabled or destroyed either
                // collider; the remaining listeners then hear nothing.
                if (!alive()) return;
            }
        } else {
            Collision2D col;
            col.collider = other;
            col.otherCollider = self;
            col.rigidbody = other->attached_;
            col.otherRigidbody = self->attached_;
            // False on exit, which makes contacts() return an empty list, as the two no longer
            // touch.
            col.touching_ = phase != Phase::Exit;
            for (size_t k = 0; k < receivers.size(); ++k) {
                Component* comp = receivers[k];
                if (!comp->enabled()) continue;
                if (phase == Phase::Enter) comp->onCollisionEnter2D(col);
                else if (phase == Phase::Stay) comp->onCollisionStay2D(col);
                else comp->onCollisionExit2D(col);
                if (!alive()) return;
            }
        }
    }
}

// --- queries

bool PhysicsSystem::passes(const Collider2D* c, uint32_t mask) const {
    if (!c || c->system_ != this) return false;
    // The object's layer itself, not the copy in layer_: a query may come between steps, before
    // refreshWatch() has seen a change.
    const int layer = c->gameObject()->layer();
    if (layer < 0 || layer > 31 || !((mask >> layer) & 1u)) return false;
    return queriesHitTriggers_ || !c->trigger_;
}

void PhysicsSystem::sortForPick(std::vector<Collider2D*>& v) const {
    if (v.size() < 2) return;
    std::vector<std::pair<float, Collider2D*>> keyed;
    keyed.reserve(v.size());
    // The depth is fetched once per collider, not again for each comparison of the sort.
    for (Collider2D* c : v) keyed.push_back({c->transform()->position().z, c});
    std::sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
        if (x.first != y.first) return x.first < y.first;
        // A larger serial means created later, so the newer collider comes first.
        return x.second->serial_ > y.second->serial_;
    });
    for (size_t i = 0; i < v.size(); ++i) v[i] = keyed[i].second;
}

namespace {
bool finitePoint(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
}  // namespace

std::vector<Collider2D*> PhysicsSystem::overlapPoint(Vec2 point, uint32_t mask, bool firstOnly) {
    std::vector<Collider2D*> out;
    if (!finitePoint(point)) return out;  // the solver's trees take no such boxes
    syncTransforms();
    b2Vec2 p{point.x, point.y};
    b2AABB box;
    // A small margin gives the search box some area; TestPoint() below decides with the exact
    // point.
    box.lowerBound = p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = p + b2Vec2(1e-4f, 1e-4f);
    queryAABB(s_->world, box, [&](b2Fixture* f) {
        Collider2D* c = colliderOf(f);
        // A collider of several overlapping fixtures is listed once. TestPoint() is false for
        // edges, so they are not found by a point.
        if (passes(c, mask) && f->TestPoint(p) && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        return true;
    });
    sortForPick(out);
    // Cut after sorting, because the tree reports fixtures in no useful order.
    if (firstOnly && out.size() > 1) out.erase(out.begin() + 1, out.end());
    return out;
}

namespace {
// The shape comes in world coordinates, hence the identity transform, and `box` must enclose it,
// or fixtures outside the box are missed.
std::vector<Collider2D*> overlapShape(const b2World& world, const b2Shape& shape, const b2AABB& box,
                                      const std::function<bool(const Collider2D*)>& passes) {
    std::vector<Collider2D*> out;
    b2Transform identity;
    identity.SetIdentity();
    queryAABB(world, box, [&](b2Fixture* f) {
        Collider2D* c = colliderOf(f);
        // Filter and duplicates go first, so the costlier shape test is spared for colliders
        // already found or not wanted.
        if (!passes(c) || std::find(out.begin(), out.end(), c) != out.end()) return true;
        if (b2TestOverlap(&shape, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform())) out.push_back(c);
        return true;
    });
    return out;
}
}  // namespace

std::vector<Collider2D*> PhysicsSystem::overlapCircle(Vec2 center, float radius, uint32_t mask, bool firstOnly) {
    // Zero, negative and NaN radii all end up here as a query at the centre point.
    if (!(radius > 0)) return overlapPoint(center, mask, firstOnly);
    if (!finitePoint(center) || !std::isfinite(radius)) return {};
    syncTransforms();
    b2CircleShape circle;
    circle.m_p = {center.x, center.y};
    circle.m_radius = radius;
    b2AABB box;
    box.lowerBound = circle.m_p - b2Vec2(radius, radius);
    box.upperBound = circle.m_p + b2Vec2(radius, radius);
    auto out = overlapShape(s_->world, circle, box, [&](const Collider2D* c) { return passes(c, mask); });
    sortForPick(out);
    if (firstOnly && out.size() > 1) out.erase(out.begin() + 1, out.end());
    return out;
}

std::vector<Collider2D*> PhysicsSystem::overlapBox(Vec2 center, Vec2 size, float angle, uint32_t mask, bool firstOnly) {
    const float hx = std::fabs(size.x) / 2, hy = std::fabs(size.y) / 2;
    // The sign of a size does not matter, but both sides must be more than 0.0002. A box of (2, 0)
    // is taken as its centre point, not as a line.
    if (!(hx > 1e-4f) || !(hy > 1e-4f)) return overlapPoint(center, mask, firstOnly);
    if (!finitePoint(center) || !std::isfinite(hx) || !std::isfinite(hy) || !std::isfinite(angle)) return {};
    syncTransforms();
    b2PolygonShape boxShape;
    // SetAsBox() wants half sizes and radians, and puts the centre and turn into the vertices, so
    // they are already in world space.
    boxShape.SetAsBox(hx, hy, {center.x, center.y}, angle * kDeg2Rad);
    // The solver's polygons carry a thin skin; a query box is exact.
    boxShape.m_radius = 0;
    b2AABB box;
    // The search box goes round the turned corners: a 2 by 2 box at 45 degrees reaches about 1.414
    // from the centre on each axis.
    box.lowerBound = boxShape.m_vertices[0];
    box.upperBound = boxShape.m_vertices[0];
    for (int i = 1; i < boxShape.m_count; ++i) {
        box.lowerBound = b2Min(box.lowerBound, boxShape.m_vertices[i]);
        box.upperBound = b2Max(box.upperBound, boxShape.m_vertices[i]);
    }
    auto out = overlapShape(s_->world, boxShape, box, [&](const Collider2D* c) { return passes(c, mask); });
    sortForPick(out);
    if (firstOnly && out.size() > 1) out.erase(out.begin() + 1, out.end());
    return out;
}

namespace {
// Passes Box2D's ray callback on to a function. Its return value steers the cast: -1 ignores the
// fixture, 0 stops, a fraction shortens the ray and 1 goes on at full length.
struct RayCollector final : b2RayCastCallback {
    std::function<float(b2Fixture*, const b2Vec2&, const b2Vec2&, float)> fn;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
        return fn(f, p, n, fraction);
    }
};
}  // namespace

std::vector<RaycastHit2D> PhysicsSystem::raycast(Vec2 origin, Vec2 direction, float distance, uint32_t mask,
                                                 bool firstOnly) {
    std::vector<RaycastHit2D> hits;
    if (!finitePoint(origin)) return hits;
    const float len = direction.length();
    // Colliders that hold the origin are met at once.
    std::vector<Collider2D*> inside = overlapPoint(origin, mask, false);
    // Negations again, so that a NaN length or distance counts as picking at the point.
    const bool atPoint = !(len > 1e-6f) || !std::isfinite(len) || !(distance > 0);
    const Vec2 dir = atPoint ? Vec2{} : direction / len;
    // Already in pick order and at distance 0, so these stay ahead of what the cast finds. When
    // picking at a point dir is zero, and so is the normal.
    for (Collider2D* c : inside) hits.push_back({c, origin, -dir, 0, 0});
    if (!atPoint) {
        // A ray without an end stops somewhere far past any room.
        const float reach = std::isfinite(distance) ? distance : 1e5f;
        b2Vec2 p1{origin.x, origin.y};
        b2Vec2 p2{origin.x + dir.x * reach, origin.y + dir.y * reach};
        // Where the hits of the cast begin; those before it are neither searched nor sorted again.
        const size_t first = hits.size();
        RayCollector rc;
        rc.fn = [&](b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) -> float {
            Collider2D* c = colliderOf(f);
            // Box2D skips the fixture on -1. Colliders around the origin have their hit already
            // and would otherwise be met a second time.
            if (!passes(c, mask) || std::find(inside.begin(), inside.end(), c) != inside.end()) return -1;
            for (size_t i = first; i < hits.size(); ++i)
                if (hits[i].collider == c) {
                    // Fixtures come in no order of distance, so a nearer one of the same collider
                    // replaces the earlier hit.
                    if (fraction * reach < hits[i].distance) hits[i] = {c, {p.x, p.y}, {n.x, n.y}, fraction * reach, fraction};
                    return 1;
                }
            hits.push_back({c, {p.x, p.y}, {n.x, n.y}, fraction * reach, fraction});
            // The ray is not shortened even if one hit is wanted, so that colliders at equal
            // distance all reach the sort below.
            return 1;
        };
        s_->world.RayCast(&rc, p1, p2);
        // Ties in distance fall back on the pick order of the colliders.
        std::sort(hits.begin() + long(first), hits.end(), [](const RaycastHit2D& x, const RaycastHit2D& y) {
            if (x.distance != y.distance) return x.distance < y.distance;
            float zx = x.collider->transform()->position().z, zy = y.collider->transform()->position().z;
            if (zx != zy) return zx < zy;
            return x.collider->serial_ > y.collider->serial_;
        });
        // Given in terms of the distance asked for. An endless ray keeps the fraction of its 1e5
        // reach: a hit at 50 has 0.0005.
        if (std::isfinite(distance))
            for (RaycastHit2D& h : hits) h.fraction = h.distance / distance;
    }
    if (firstOnly && hits.size() > 1) hits.erase(hits.begin() + 1, hits.end());
    return hits;
}

// --- Collider2D and Collision2D parts that need the solver

Rect Collider2D::bounds() const {
    if (system_) system_->syncTransforms();
    bool any = false;
    b2Vec2 lo{0, 0}, hi{0, 0};
    auto add = [&](b2Vec2 p) {
        if (!any) {
            // The first point sets both corners; starting from (0, 0) would stretch the bounds to
            // the world's origin.
            lo = hi = p;
            any = true;
        } else {
            lo = b2Min(lo, p);
            hi = b2Max(hi, p);
        }
    };
    for (const b2Fixture* f : fixtures_) {
        // The fixtures of a collider share one body, so if that is out of the simulation there are
        // no bounds.
        if (!f->GetBody()->IsEnabled()) return {};
        const b2Transform& xf = f->GetBody()->GetTransform();
        const b2Shape* s = f->GetShape();
        switch (s->GetType()) {
            case b2Shape::e_circle: {
                auto* c = static_cast<const b2CircleShape*>(s);
                b2Vec2 p = b2Mul(xf, c->m_p);
                // Two opposite corners are enough for a circle, which its body's turn does not
                // change.
                add(p - b2Vec2(c->m_radius, c->m_radius));
                add(p + b2Vec2(c->m_radius, c->m_radius));
                break;
            }
            case b2Shape::e_polygon: {
                auto* poly = static_cast<const b2PolygonShape*>(s);
                // The bare corners, without the thin skin the solver adds to polygons.
                for (int i = 0; i < poly->m_count; ++i) add(b2Mul(xf, poly->m_vertices[i]));
                break;
            }
            case b2Shape::e_edge: {
                auto* e = static_cast<const b2EdgeShape*>(s);
                add(b2Mul(xf, e->m_vertex1));
                add(b2Mul(xf, e->m_vertex2));
                break;
            }
            default: break;
        }
    }
    // A collider without fixtures, for instance because its shape was too small to build, has an
    // empty rectangle.
    if (!any) return {};
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool Collider2D::overlapPoint(Vec2 point) const {
    // Without a system there are no fixtures either, so the answer is then false. Layers and the
    // trigger setting play no part here.
    if (system_) system_->syncTransforms();
    for (const b2Fixture* f : fixtures_)
        if (f->GetBody()->IsEnabled() && f->TestPoint({point.x, point.y})) return true;
    return false;
}

bool Collider2D::overlapsCircle(Vec2 center, float radius) const {
    // The same fallback as in the query of the system, for NaN as well.
    if (!(radius > 0)) return overlapPoint(center);
    if (system_) system_->syncTransforms();
    b2CircleShape circle;
    circle.m_p = {center.x, center.y};
    circle.m_radius = radius;
    b2Transform identity;
    identity.SetIdentity();
    for (const b2Fixture* f : fixtures_)
        if (f->GetBody()->IsEnabled() &&
            b2TestOverlap(&circle, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform()))
            return true;
    return false;
}

const std::vector<ContactPoint2D>& Collision2D::contacts() const {
    if (gathered_) return contacts_;
    // Set before the early return, so an empty answer is remembered too. The points are gathered
    // at the first call and describe the solver as it is then.
    gathered_ = true;
    if (!touching_ || !collider || !otherCollider || otherCollider->fixtures_.empty()) return contacts_;
    // All fixtures of a collider are on one body, so the first one leads to the contacts of them
    // all.
    b2Body* body = otherCollider->fixtures_.front()->GetBody();
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
        b2Contact* k = e->contact;
        if (!k->IsTouching()) continue;
        Collider2D* ca = colliderOf(k->GetFixtureA());
        Collider2D* cb = colliderOf(k->GetFixtureB());
        // The body's list also holds contacts of other colliders on it, and Box2D may have the two
        // in either order, so both are tried.
        bool otherIsA = ca == collider && cb == otherCollider;
        if (!otherIsA && !(ca == otherCollider && cb == collider)) continue;
        b2WorldManifold wm;
        k->GetWorldManifold(&wm);
        // Box2D's normal points from A to B; ours from `collider` to `otherCollider`.
        b2Vec2 n = otherIsA ? wm.normal : -wm.normal;
        for (int i = 0; i < k->GetManifold()->pointCount; ++i)
            contacts_.push_back({{wm.points[i].x, wm.points[i].y}, {n.x, n.y}, wm.separations[i]});
    }
    return contacts_;
}

// --- Physics2D

Rigidbody2D* RaycastHit2D::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit2D::transform() const { return collider ? collider->transform() : nullptr; }

namespace Physics2D {

// The system is looked up at each call, so these functions follow a change of the current world.
RaycastHit2D raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
    PhysicsSystem* s = PhysicsSystem::current();
    if (!s) return {};
    auto hits = s->raycast(origin, direction, distance, layerMask, true);
    // A miss gives a hit with a null collider, which tests as false.
    return hits.empty() ? RaycastHit2D{} : hits.front();
}
std::vector<RaycastHit2D> raycastAll(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
    PhysicsSystem* s = PhysicsSystem::current();
    return s ? s->raycast(origin, direction, distance, layerMask, false) : std::vector<RaycastHit2D>{};
}
Collider2D* overlapPoint(Vec2 point, uint32_t layerMask) {
    PhysicsSystem* s = PhysicsSystem::current();
    if (!s) return nullptr;
    auto v = s->overlapPoint(point, layerMask, true);
    return v.empty() ? nullptr : v.front();
}
std::vector<Collider2D*> overlapPointAll(Vec2 point, uint32_t layerMask) {
    PhysicsSystem* s = PhysicsSystem::current();
    return s ? s->overlapPoint(point, layerMask, false) : std::vector<Collider2D*>{};
}
Collider2D* overlapCircle(Vec2 center, float radius, uint32_t layerMask) {
    PhysicsSystem* s = PhysicsSystem::current();
    if (!s) return nullptr;
    auto v = s->overlapCircle(center, radius, layerMask, true);
    return v.empty() ? nullptr : v.front();
}
std::vector<Collider2D*> overlapCircleAll(Vec2 center, float radius, uint32_t layerMask) {
    PhysicsSystem* s = PhysicsSystem::current();
    return s ? s->overlapCircle(center, radius, layerMask, false) : std::vector<Collider2D*>{};
}
Collider2D* overlapBox(Vec2 center, Vec2 size, float angle, uint32_t layerMask) {
    PhysicsSystem* s = PhysicsSystem::current();
    if (!s) return nullptr;
    auto v = s->overlapBox(center, size, angle, layerMask, true);
    return v.empty() ? nullptr : v.front();
}
std::vector<Collider2D*> overlapBoxAll(Vec2 center, Vec2 size, float angle, uint32_t layerMask) {
    PhysicsSystem* s = PhysicsSystem::current();
    return s ? s->overlapBox(center, size, angle, layerMask, false) : std::vector<Collider2D*>{};
}
void ignoreLayerCollision(int a, int b, bool ignore) {
    // Without a system the call has no effect and is not remembered for one installed later.
    if (PhysicsSystem* s = PhysicsSystem::current()) s->ignoreLayerCollision(a, b, ignore);
}
bool getIgnoreLayerCollision(int a, int b) {
    PhysicsSystem* s = PhysicsSystem::current();
    return s && s->ignoresLayerCollision(a, b);
}
uint32_t getLayerCollisionMask(int layer) {
    PhysicsSystem* s = PhysicsSystem::current();
    // The same answer a new system gives, whose matrix starts with all bits set.
    return s ? s->layerCollisionMask(layer) : kAllLayers;
}
Vec2 gravity() {
    PhysicsSystem* s = PhysicsSystem::current();
    // Matches the gravity that State gives a new solver world.
    return s ? s->gravity() : Vec2{0, -9.81f};
}
void setGravity(Vec2 g) {
    if (PhysicsSystem* s = PhysicsSystem::current()) s->setGravity(g);
}
bool queriesHitTriggers() {
    PhysicsSystem* s = PhysicsSystem::current();
    // True without a system, so triggers count as found by default.
    return !s || s->queriesHitTriggers();
}
void setQueriesHitTriggers(bool hit) {
    if (PhysicsSystem* s = PhysicsSystem::current()) s->setQueriesHitTriggers(hit);
}

}  // namespace Physics2D
}  // namespace eng
