#pragma once
// A world with physics, a few builders for bodies and colliders, and a
// component that writes down every contact callback it hears.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "tests/support/TestWorld.h"

namespace eng::test {

// Lines such as "door: TriggerEnter ghost" in one shared journal.
struct ContactJournal : Component {
    std::vector<std::string>* out = nullptr;
    void add(const char* what, const Component* other) {
        if (out) out->push_back(gameObject()->name() + ": " + what + " " + (other ? other->gameObject()->name() : "?"));
    }
    void onTriggerEnter2D(Collider2D* c) override { add("TriggerEnter", c); }
    void onTriggerStay2D(Collider2D* c) override { add("TriggerStay", c); }
    void onTriggerExit2D(Collider2D* c) override { add("TriggerExit", c); }
    void onCollisionEnter2D(const Collision2D& c) override { add("CollisionEnter", c.collider); }
    void onCollisionStay2D(const Collision2D& c) override { add("CollisionStay", c.collider); }
    void onCollisionExit2D(const Collision2D& c) override { add("CollisionExit", c.collider); }
};

class PhysicsTest : public ::testing::Test {
protected:
    TestWorld tw;
    PhysicsSystem physics{tw.world};
    std::vector<std::string> journal;

    GameObject* object(const std::string& name, Vec3 pos) {
        GameObject* go = tw.world.createObject(name);
        go->transform()->setPosition(pos);
        return go;
    }
    BoxCollider2D* box(GameObject* go, Vec2 size, bool trigger = false) {
        auto* c = go->addComponent<BoxCollider2D>();
        c->setSize(size);
        c->setTrigger(trigger);
        return c;
    }
    Rigidbody2D* body(GameObject* go, RigidbodyType2D type, float gravityScale = 1) {
        auto* rb = go->addComponent<Rigidbody2D>();
        rb->setBodyType(type);
        rb->setGravityScale(gravityScale);
        return rb;
    }
    ContactJournal* listen(GameObject* go) {
        auto* j = go->addComponent<ContactJournal>();
        j->out = &journal;
        return j;
    }
    // Runs one frame (one fixed step) and returns what was heard in it.
    std::vector<std::string> step() {
        journal.clear();
        tw.frames(1);
        return journal;
    }
};

}  // namespace eng::test
