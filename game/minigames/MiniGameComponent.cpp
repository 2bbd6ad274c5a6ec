/*
 * Carries a mini-game from its first frame to its destruction. The start step finds the enigma
 * object and subscribes to key events; the per-frame step then advances whichever fade has its
 * flag set. Closing is a request: it only raises fadeOut, and the object is destroyed later, when
 * the fade has run out and no message box is left. No fade timer exists, because the alpha of the
 * sprites is itself the progress. A derived game that overrides the start, per-frame or destroy
 * step has to call the base one, or the fades, the key handling or the unsubscription are lost.
 */
#include "game/minigames/MiniGameComponent.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "game/minigames/ActionStartMiniGame.h"
#include "game/player/InputManager.h"

VELMOR_COMPONENT(MiniGameComponent, "MiniGameComponent", "Component") {
    c.field("elements", &MiniGameComponent::elements);
    c.field("elementsBoxToActivate", &MiniGameComponent::elementsBoxToActivate);
    c.field("enigmaName", &MiniGameComponent::enigmaName);
    c.field("replaceCross", &MiniGameComponent::replaceCross);
    c.field("isOk", &MiniGameComponent::isOk);
    c.method("enableDisable", &MiniGameComponent::enableDisable);
    c.method("quit", &MiniGameComponent::quit);
    c.method("QuitIfNotFade", &MiniGameComponent::QuitIfNotFade);
}

void tintObjects(const std::vector<eng::Ref<eng::GameObject>>& objs, const eng::Color& c) {
    for (const auto& ref : objs) {
        eng::GameObject* go = ref.get();
        if (!go) continue;
        // A sprite renderer wins over a UI image when an object has both. The whole colour is
        // replaced, not only its alpha.
        if (auto* r = go->getComponent<eng::SpriteRenderer>()) {
            r->color = c;
        } else if (auto* img = go->getComponent<eng::Image>()) {
            img->setColor(c);
        }
    }
}

void enableColliders(const std::vector<eng::Ref<eng::GameObject>>& objs) {
    for (const auto& ref : objs)
        if (eng::GameObject* go = ref.get())
            if (auto* col = go->getComponent<eng::Collider2D>()) col->setEnabled(true);
}

bool MiniGameComponent::messageBoxOpen() { return eng::findWithTag("MessageBox") != nullptr; }
bool MiniGameComponent::actionBarOpen() { return eng::findWithTag("ActionBar") != nullptr; }

void MiniGameComponent::start() {
    fadeIn = true;
    eng::logInfo("FindObjectWithName:", enigmaName);
    // An empty name means a game without an enigma, so the users of this reference test it for
    // null.
    enigma = enigmaName.empty() ? nullptr : eng::find(enigmaName);
    mySprite = gameObject()->getComponent<eng::SpriteRenderer>();
    if (replaceCross) {
        eng::Transform* exit = transform()->find("exit");
        eng::Camera* cam = eng::Camera::main();
        auto* box = exit ? exit->gameObject()->getComponent<eng::BoxCollider2D>() : nullptr;
        if (exit && cam && box) {
            eng::Vec3 p = exit->position();
            const eng::Vec2 s = box->size();
            const eng::Vec3 cp = cam->transform()->position();
            const float h = cam->orthographicSize;
            const float a = cam->aspect();
            // Only the right and top edges are checked. With the camera at x = 0, a half height of
            // 5 and an aspect of 1.6, the view ends at x = 8; a cross at 7.8 of width 1 reaches
            // 8.3, so it moves left by 0.3 + 0.1 to 7.4 and ends at 7.9.
            const float right = p.x + s.x / 2, top = p.y + s.y / 2;
            if (right > cp.x + h * a) p.x -= (right - (cp.x + h * a)) + 0.1f;
            if (top > cp.y + h) p.y -= (top - (cp.y + h)) + 0.1f;
            exit->setPosition(p);
        }
    }
    // Keeps a repeated start from adding a second handler, which would handle each key event
    // twice.
    if (!subscribed_) {
        InputManager::OnInputEvent.add([this](Key& k) { onKey(k); }, this);
        subscribed_ = true;
    }
}

// The handler captures this, so it must be gone before the object is.
void MiniGameComponent::onDestroy() { InputManager::OnInputEvent.removeOwner(this); }

void MiniGameComponent::update() {
    boxUp_ = messageBoxOpen();
    // A quit accepted while the fade-in still ran would leave both fades
    // stepping the same colour in opposite directions for ever: the quit
    // wins, so the game always finishes.
    if (fadeIn && fadeOut) fadeIn = false;
    if (fadeIn) FadeIn();
    if (fadeOut) FadeOut();
}

void MiniGameComponent::colourElements(const eng::Color& c) { tintObjects(elements, c); }

void MiniGameComponent::FadeIn() {
    eng::SpriteRenderer* me = mySprite.get();
    if (!me) {
        // Without a root sprite there is nothing to fade from: show at once.
        fadeIn = false;
        enableColliders(elementsBoxToActivate);
        return;
    }
    eng::Color c = me->color;
    // Alpha grows by one per second, so a root sprite that starts at 0.4 is fully shown after
    // about 0.6 seconds. The elements take the root's whole colour, tint included.
    c.a += eng::Time::deltaTime();
    colourElements(c);
    me->color = c;
    if (me->color.a >= 1) {
        fadeIn = false;
        enableColliders(elementsBoxToActivate);
    }
}

void MiniGameComponent::FadeOut() {
    // The first element leads the fade-out and the root sprite stands in when it has no renderer.
    // With neither there is nothing to fade, so the game goes straight to the final step.
    eng::GameObject* first = elements.empty() ? nullptr : elements[0].get();
    eng::SpriteRenderer* r = first ? first->getComponent<eng::SpriteRenderer>() : nullptr;
    if (!r) r = mySprite.get();
    if (!r) {
        FadeOutFinished();
        return;
    }
    eng::Color c = r->color;
    c.a -= eng::Time::deltaTime();
    colourElements(c);
    if (eng::SpriteRenderer* me = mySprite.get()) me->color = c;
    r->color = c;
    if (r->color.a <= 0) FadeOutFinished();
}

void MiniGameComponent::FadeOutFinished() {
    // fadeOut stays set here, so the next frames come back through FadeOut until the box has
    // closed.
    if (messageBoxOpen()) return;
    fadeOut = false;
    eng::destroy(gameObject());
}

void MiniGameComponent::quit() {
    if (actionBarOpen() || messageBoxOpen()) return;
    fadeOut = true;
}

void MiniGameComponent::QuitIfNotFade() {
    if (!fadeIn && !fadeOut) quit();
}

void MiniGameComponent::onKey(Key& key) {
    if (key.keyName != InputManager::KeyName::ActionBottom && key.keyName != InputManager::KeyName::Menu) return;
    // The press only records whether a message was up; the release decides whether to quit.
    if (key.curState == Key::KeyState::Pressed) {
        // The box may have closed on this very press before we hear of it:
        // what was up at the last frame counts too.
        pressClosedBox_ = boxUp_ || messageBoxOpen();
        return;
    }
    if (key.curState != Key::KeyState::Released) return;
    if (messageBoxOpen()) {
        eng::logInfo("mbox > 0");
        return;
    }
    // One press closes the message or quits the game, not both.
    if (pressClosedBox_) {
        pressClosedBox_ = false;
        return;
    }
    if (!fadeIn && !fadeOut) quit();
}

void MiniGameComponent::enableDisable(int mode) {
    eng::GameObject* e = enigma.get();
    auto* launcher = e ? e->getComponent<ActionStartMiniGame>() : nullptr;
    if (!launcher) return;
    eng::logInfo("MiniGameComponent::StartMiniGame");
    launcher->enableDisable(mode == 2 ? 0 : mode);
}
