/*
 * Fades a sprite in and out as a small state machine driven by flags. show() raises fadeIn,
 * update() moves the alpha and runs the effects due at each end of the fade, and a press followed
 * by a release on the picture raises fadeOut. Pointer and key input arrive through static events
 * and share the same two handlers. The collider of the object "exit" is off from show() until the
 * accepted release, so the room cannot be left through it meanwhile.
 */
#include "game/enigmas/showSpriteComponent.h"

#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameSingleton.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/CursorScript.h"
#include "game/player/InputManager.h"

VELMOR_COMPONENT(showSpriteComponent, "showSpriteComponent", "Component") {
    c.field("idMessAfterClose", &showSpriteComponent::idMessAfterClose);
    c.field("enigmaName", &showSpriteComponent::enigmaName);
    c.field("imgName", &showSpriteComponent::imgName);
    c.field("soundPath", &showSpriteComponent::soundPath);
    c.field("journalEnigma", &showSpriteComponent::journalEnigma);
    c.method("show", &showSpriteComponent::show);
}

void showSpriteComponent::start() {
    if (!enigmaName.empty())
        if (eng::GameObject* go = eng::find(enigmaName)) enigma = go->getComponent<EnigmaComponent>();
    // These lambdas hold a raw this, so each is registered under this object as owner and
    // onDestroy() must remove all three, or a later event would call into a destroyed component.
    CursorScript::OnObjectPointerDownEvent.add([this](eng::GameObject* go) { pointerDown(go); }, this);
    CursorScript::OnObjectPointerUpEvent.add([this](eng::GameObject* go) { pointerUp(go); }, this);
    InputManager::OnInputEvent.add([this](Key& k) { onKey(k); }, this);
}

void showSpriteComponent::onDestroy() {
    CursorScript::OnObjectPointerDownEvent.removeOwner(this);
    CursorScript::OnObjectPointerUpEvent.removeOwner(this);
    InputManager::OnInputEvent.removeOwner(this);
}

void showSpriteComponent::setOwnCollider(bool on) {
    if (auto* col = gameObject()->getComponent<eng::Collider2D>()) col->setEnabled(on);
}

void showSpriteComponent::setExitCollider(bool on) {
    if (eng::GameObject* exit = eng::find("exit"))
        if (auto* col = exit->getComponent<eng::Collider2D>()) col->setEnabled(on);
}

void showSpriteComponent::show() {
    // Only flags are set here; the fade itself begins with the next update(), from whatever alpha
    // the sprite has.
    fadeIn = true;
    showing_ = true;
    setExitCollider(false);
    if (soundPath.empty()) return;
    // The clip is named after the picture's object; soundPath only switches it on.
    const std::string path = "Assets/sounds/" + gameObject()->name() + ".wav";
    if (!eng::Assets::instance().hasAsset("sounds", path)) return;
    auto clip = GameManager::LoadCustomFile<eng::AudioClip>("sounds", path);
    if (auto* source = gameObject()->getComponent<eng::AudioSource>(); source && clip) {
        source->clip = clip;
        source->loop = false;
        source->play();
    }
}

void showSpriteComponent::update() {
    auto* rend = gameObject()->getComponent<eng::SpriteRenderer>();
    const float dt = eng::Time::deltaTime();
    if (fadeIn) {
        isSpriteReady = false;
        setOwnCollider(true);
        // Alpha grows by the frame time, so a full fade from 0 takes about one second. Without a
        // sprite renderer the value stays 1 and the picture counts as shown in the first frame.
        float a = 1.f;
        if (rend) a = rend->color.a = rend->color.a + dt;
        if (a >= 1.f) {
            isSpriteReady = true;
            if (auto* box = gameObject()->getComponent<MessageBoxComponent>(); box && !box->idMessage.empty())
                box->Display();
            // Clearing the flag in the frame that reaches full alpha makes the message and the
            // codex entry happen once per show().
            fadeIn = false;
            if (!imgName.empty())
                if (GameSingleton* gs = GameSingleton::Instance())
                    if (GameDataManager* save = gs->GameDataManager()) save->UpdateCodex(imgName);
        }
    }
    if (fadeOut) {
        isSpriteReady = false;
        float a = 0.f;
        if (rend) a = rend->color.a = rend->color.a - dt;
        if (a <= 0.f) {
            fadeOut = false;
            showing_ = false;
            // The last step usually overshoots below zero; resetting to exactly 0 gives the next
            // show() a full fade again.
            if (rend) rend->color.a = 0.f;
            if (EnigmaComponent* e = enigma.get()) e->activTrigg();
            setOwnCollider(false);
            if (!idMessAfterClose.empty())
                if (auto* box = gameObject()->getComponent<MessageBoxComponent>()) box->Display("", idMessAfterClose);
            if (EnigmaComponent* j = journalEnigma.get()) j->activTrigg();
        }
    }
}

void showSpriteComponent::pointerDown(eng::GameObject* go) {
    if (go != gameObject() || !showing_) return;
    if (eng::findWithTag("ActionBar") || eng::findWithTag("MessageBox")) return;
    buttonDown = true;
}

void showSpriteComponent::pointerUp(eng::GameObject* go) {
    if (go != gameObject() || !showing_) return;
    // A release counts only after a press that was accepted on this picture, and not while it is
    // still fading in.
    if (fadeIn || !buttonDown) return;
    if (eng::findWithTag("ActionBar") || eng::findWithTag("MessageBox")) return;
    fadeOut = true;
    buttonDown = false;
    setExitCollider(true);
}

void showSpriteComponent::onKey(Key& key) {
    if (key.keyName != InputManager::KeyName::ActionBottom) return;
    // A key has no target object, so the picture passes itself and meets the same conditions as a
    // pointer click.
    if (key.curState == Key::KeyState::Pressed) pointerDown(gameObject());
    else pointerUp(gameObject());
}
