#pragma once
// The boxes' world with the cursor and the demo's action bar: interactive
// objects made to order (a look, an action, a possessable body), a stand-in
// possessable that counts what it is asked, and the cursor's pictures.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/interface/MenuButtonComponent.h"
#include "game/interface/MenuComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/MouseComponent.h"
#include "tests/game/interface/BoxTestSupport.h"

namespace bartest {

// A possessable body that only counts the possession's two requests.
struct CountedPossessible : PosessibleComponent {
    int runs = 0;
    void RunPosses() override { ++runs; }
};

// An action that counts its runs, usable from the start.
struct UsableAction : ActionComponent {
    int runs = 0;
    void doIt() override { ++runs; }
};

struct Offer {
    bool look = false, action = false, possess = false;
    // The object's saved-object flag; unset: no VelmorComponent.
    std::optional<bool> ispos;
};

class BarWorld : public boxtest::BoxWorld {
protected:
    void SetUp() override {
        BoxWorld::SetUp();
        eng::GameObject* c = t.world.createObject("Cursor");
        c->transform()->setPosition({0, 0, -1});
        c->addComponent<eng::SpriteRenderer>();
        cursor = c->addComponent<CursorScript>();
        t.frames(1);
        for (const char* name : {"cursor_normal", "cursor_action", "cursor_question"}) {
            auto s = std::make_shared<eng::Sprite>();
            s->name = name;
            for (auto& slot : cursor->images)
                if (!slot) {
                    slot = s;
                    break;
                }
        }
    }

    // An interactive object at `at`, one unit square, offering what `o` says.
    eng::GameObject* thing(const std::string& name, eng::Vec3 at, const Offer& o) {
        eng::GameObject* go = t.world.createObject(name);
        go->transform()->setPosition(at);
        go->addComponent<eng::BoxCollider2D>()->setSize({1, 1});
        if (o.look) go->addComponent<MessageBoxComponent>()->idMessage = "00_01_depart_LookTable";
        if (o.action) go->addComponent<UsableAction>();
        if (o.possess) go->addComponent<CountedPossessible>();
        if (o.ispos) go->addComponent<VelmorComponent>()->ISPOS = *o.ispos;
        go->addComponent<MouseComponent>();
        return go;
    }

    // The cursor there, a frame run (hover), then a tap on it.
    void tapAt(eng::Vec2 p) {
        cursor->transform()->setPosition({p.x, p.y, -1});
        t.frames(1);
        if (eng::GameObject* picked = pickAt(p)) CursorScript::OnObjectPointerDownEvent(picked);
    }
    eng::GameObject* pickAt(eng::Vec2 p) {
        eng::RaycastHit2D hit = eng::Physics2D::raycast(p, eng::Vec2{}, CursorScript::kPressPickLength);
        return hit ? hit.collider->gameObject() : nullptr;
    }
    MenuComponent* bar() const { return MenuComponent::Created() ? MenuComponent::Instance() : nullptr; }
    bool barOpen() const { return MenuComponent::Active(); }
    MenuButtonComponent* button(const char* name) const {
        MenuComponent* m = bar();
        eng::Transform* b = m ? m->transform()->find(name) : nullptr;
        return b ? b->gameObject()->getComponent<MenuButtonComponent>() : nullptr;
    }
    std::string cursorPicture() const {
        auto* r = cursor->gameObject()->getComponent<eng::SpriteRenderer>();
        return r && r->sprite ? r->sprite->name : std::string("-");
    }
    // A gamepad key as the input manager announces it.
    void padKey(InputManager::KeyName k, bool pressed = true) {
        manager->setInputDevice(InputManager::InputDevice::Gamepad);
        Key& key = manager->key(k);
        key.curState = pressed ? Key::KeyState::Pressed : Key::KeyState::Released;
        InputManager::OnInputEvent(key);
    }

    CursorScript* cursor = nullptr;
};

}  // namespace bartest
