// One physics step of a room through the engine against the same room
// written straight on Box2D: 30 dynamic bodies, 40 static colliders, 20
// trigger zones and one kinematic body moved every step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <box2d/box2d.h>

#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace {

// Times one step of the same seeded room twice, through the engine and on bare Box2D. Both
// benchmarks build their bodies from makeRoom's blocks, move the kinematic body along
// Room::moverAt, run 100 untimed steps and then time single steps of this length. A change to the
// room reaches both, but body settings and step order are written out separately in each and have
// to be kept in line by hand.
constexpr float kDt = 0.02f;

// Centre and full width and height. When round is set, w is the diameter and h is ignored.
struct Block {
    float x, y, w, h;
    bool round = false;
};

struct Room {
    std::vector<Block> statics, triggers, dynamics;
    // Only the size lasts: the first step moves the body from (0, 0) to moverAt(0.02), about (6.0,
    // -0.9). The loop closes after 2 * pi / 0.8, or 7.85 seconds, which is about 393 steps.
    Block mover{0, 0, 1, 1};
    // Where the kinematic body is at time t: a loop through the room.
    static b2Vec2 moverAt(float t) { return {6 * std::cos(t * 0.8f), -1 + 3 * std::sin(t * 1.6f)}; }
};

// The fixed seed makes both calls return the same room. Braced lists are evaluated left to right,
// so x is drawn before y; adding or reordering a draw changes every block after it.
Room makeRoom() {
    Room r;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> ux(-10, 10), uy(-6, 2), up(-4, 6);
    // Floor, ceiling and walls, then shelves and crates.
    r.statics = {{0, -7, 24, 1}, {0, 7, 24, 1}, {-12, 0, 1, 14}, {12, 0, 1, 14}};
    while (r.statics.size() < 40) r.statics.push_back({ux(rng), uy(rng), 1.5f, 0.3f});
    for (int i = 0; i < 20; ++i) r.triggers.push_back({ux(rng), uy(rng), 2, 2});
    // Every third crate is a circle, 10 of the 30.
    for (int i = 0; i < 30; ++i) r.dynamics.push_back({ux(rng), up(rng), 0.6f, 0.6f, i % 3 == 0});
    return r;
}

// Sits on the zones only and counts stays as well as enters and exits, so its total grows while a
// body remains inside.
struct Counter : eng::Component {
    int events = 0;
    void onTriggerEnter2D(eng::Collider2D*) override { ++events; }
    void onTriggerStay2D(eng::Collider2D*) override { ++events; }
    void onTriggerExit2D(eng::Collider2D*) override { ++events; }
};

void BM_PhysicsRoom(benchmark::State& state) {
    const Room room = makeRoom();
    eng::World world;
    eng::PhysicsSystem physics(world);
    auto place = [&](const Block& b, const char* name) {
        eng::GameObject* go = world.createObject(name);
        go->transform()->setPosition({b.x, b.y, 0});
        return go;
    };
    auto addShape = [](eng::GameObject* go, const Block& b, bool trigger) {
        if (b.round) {
            auto* c = go->addComponent<eng::CircleCollider2D>();
            c->setRadius(b.w / 2);
            c->setTrigger(trigger);
        } else {
            auto* c = go->addComponent<eng::BoxCollider2D>();
            c->setSize({b.w, b.h});
            c->setTrigger(trigger);
        }
    };
    for (const Block& b : room.statics) addShape(place(b, "wall"), b, false);
    std::vector<Counter*> counters;
    for (const Block& b : room.triggers) {
        eng::GameObject* go = place(b, "zone");
        addShape(go, b, true);
        counters.push_back(go->addComponent<Counter>());
    }
    for (const Block& b : room.dynamics) {
        eng::GameObject* go = place(b, "crate");
        addShape(go, b, false);
        go->addComponent<eng::Rigidbody2D>();
    }
    eng::GameObject* mover = place(room.mover, "ghost");
    addShape(mover, room.mover, false);
    mover->addComponent<eng::Rigidbody2D>()->setBodyType(eng::RigidbodyType2D::Kinematic);

    float t = 0;
    // The mover is placed before the physics step, so that the step works with its new position.
    // Time runs on from the untimed steps into the timed ones.
    auto step = [&] {
        t += kDt;
        b2Vec2 p = Room::moverAt(t);
        mover->transform()->setPosition({p.x, p.y, 0});
        physics.fixedStep(kDt);
    };
    for (int i = 0; i < 100; ++i) step();
    for (auto _ : state) step();
    int events = 0;
    for (Counter* c : counters) events += c->events;
    benchmark::DoNotOptimize(events);
}
BENCHMARK(BM_PhysicsRoom);

// Counts begin and end of solid contacts as well as sensor ones, and has no stay event, so its
// total is not comparable with Counter's.
struct RawListener : b2ContactListener {
    int events = 0;
    void BeginContact(b2Contact*) override { ++events; }
    void EndContact(b2Contact*) override { ++events; }
};

void BM_PhysicsRoomRaw(benchmark::State& state) {
    const Room room = makeRoom();
    b2World world(b2Vec2(0, -9.81f));
    RawListener listener;
    world.SetContactListener(&listener);
    auto make = [&](const Block& b, b2BodyType type, bool sensor) {
        b2BodyDef def;
        def.type = type;
        def.position = {b.x, b.y};
        b2Body* body = world.CreateBody(&def);
        b2FixtureDef fd;
        fd.density = 1;
        fd.friction = 0.4f;
        fd.isSensor = sensor;
        // Both shapes are declared outside the branches because fd.shape points at one of them
        // until CreateFixture, which copies it.
        b2CircleShape circle;
        b2PolygonShape box;
        if (b.round) {
            circle.m_radius = b.w / 2;
            fd.shape = &circle;
        } else {
            box.SetAsBox(b.w / 2, b.h / 2);
            fd.shape = &box;
        }
        body->CreateFixture(&fd);
        if (type == b2_dynamicBody) {
            // Mass 1, as the engine's bodies have by default.
            b2MassData md;
            body->GetMassData(&md);
            // Inertia is scaled while md.mass still holds the old mass. A 0.6 x 0.6 box of density
            // 1 has mass 0.36 and inertia 0.0216, which becomes 0.06 at mass 1. This has to follow
            // CreateFixture, which recomputes the mass from the density.
            md.I *= 1 / md.mass;
            md.mass = 1;
            body->SetMassData(&md);
        }
        return body;
    };
    // In the order the engine makes its bodies, so that both rooms play
    // out alike.
    std::vector<b2Body*> crates;
    for (const Block& b : room.dynamics) crates.push_back(make(b, b2_dynamicBody, false));
    b2Body* mover = make(room.mover, b2_kinematicBody, false);
    for (const Block& b : room.statics) make(b, b2_staticBody, false);
    for (const Block& b : room.triggers) make(b, b2_staticBody, true);

    // What a game reads back every step to draw the crates.
    std::vector<b2Transform> poses(crates.size());
    float t = 0;
    auto step = [&] {
        t += kDt;
        mover->SetTransform(Room::moverAt(t), 0);
        // SetTransform neither wakes a body nor gives it velocity, so without this the mover could
        // fall asleep and its contacts with sleeping crates would stop being updated.
        mover->SetAwake(true);
        world.Step(kDt, 8, 3);
        for (size_t i = 0; i < crates.size(); ++i) poses[i] = crates[i]->GetTransform();
        benchmark::DoNotOptimize(poses.data());
    };
    // Two simulated seconds: a free fall from the highest start, y = 6, to the floor's top at -6.5
    // takes about 1.6, so the timed steps begin after the first drop.
    for (int i = 0; i < 100; ++i) step();
    for (auto _ : state) step();
    benchmark::DoNotOptimize(listener.events);
}
BENCHMARK(BM_PhysicsRoomRaw);

}  // namespace
