/*
 * Holds small components that sit beside or inside mini-games and work independently of one
 * another. Two of them listen for the action key: one asks the game on its own object to quit, the
 * other fires an event or calls a method found by name. Two choose a sprite by the current
 * language, one of them also by whether an enigma is in the save. The last is a self-contained
 * overlay that fades its elements in and out and then destroys itself.
 */
#include "game/minigames/MiniGameParts.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/Localization.h"
#include "game/enigmas/showSpriteComponent.h"
#include "game/minigames/MiniGameComponent.h"
#include "game/player/InputManager.h"

VELMOR_COMPONENT(MiniGameBox, "MiniGameBox", "Component") { c.field("pic", &MiniGameBox::pic); }

VELMOR_COMPONENT(MiniGameInput, "MiniGameInput", "Component") {
    c.field("className", &MiniGameInput::className);
    c.field("funcName", &MiniGameInput::funcName);
    c.field("objName", &MiniGameInput::objName);
    c.field("closeEvent", &MiniGameInput::closeEvent);
}

VELMOR_COMPONENT(miniGameLocalisationComponent, "miniGameLocalisationComponent", "Component") {
    c.field("spriteLanguage", &miniGameLocalisationComponent::spriteLanguage);
    c.method("SetSprite", &miniGameLocalisationComponent::SetSprite);
}

VELMOR_COMPONENT(MiniGameLocalisationOnOffComponent, "MiniGameLocalisationOnOffComponent",
                 "miniGameLocalisationComponent") {
    c.field("spriteOffLanguage", &MiniGameLocalisationOnOffComponent::spriteOffLanguage);
    c.field("enigmaName", &MiniGameLocalisationOnOffComponent::enigmaName);
}

VELMOR_COMPONENT(miniGameShowSpritesComponent, "miniGameShowSpritesComponent", "Component") {
    c.field("elements", &miniGameShowSpritesComponent::elements);
    c.field("elementsBoxToActivate", &miniGameShowSpritesComponent::elementsBoxToActivate);
    c.method("quit", &miniGameShowSpritesComponent::quit);
}

// --- MiniGameBox

void MiniGameBox::start() {
    // A repeated start must not add another handler, or one press would be handled twice.
    if (subscribed_) return;
    InputManager::OnInputEvent.add([this](Key& k) { onKey(k); }, this);
    subscribed_ = true;
}

// The handler captures this and must not outlive the component.
void MiniGameBox::onDestroy() { InputManager::OnInputEvent.removeOwner(this); }

void MiniGameBox::onKey(Key& key) {
    if (key.keyName != InputManager::KeyName::ActionBottom || key.curState != Key::KeyState::Pressed) return;
    eng::GameObject* p = pic.get();
    auto* shown = p ? p->getComponent<showSpriteComponent>() : nullptr;
    // While the picture is ready on screen, the press is not passed on to the game.
    if (shown && shown->isSpriteReady) return;
    // A press during either fade is ignored by QuitIfNotFade, so it has to be repeated once the
    // fade is over.
    if (auto* game = gameObject()->getComponent<MiniGameComponent>()) game->QuitIfNotFade();
}

// --- MiniGameInput

void MiniGameInput::start() {
    if (subscribed_) return;
    InputManager::OnInputEvent.add([this](Key& k) { onKey(k); }, this);
    subscribed_ = true;
}

void MiniGameInput::onDestroy() { InputManager::OnInputEvent.removeOwner(this); }

void MiniGameInput::onKey(Key& key) {
    if (key.keyName != InputManager::KeyName::ActionBottom || key.curState != Key::KeyState::Pressed) return;
    // The event takes precedence: if it has a configured call or a listener, the class, function
    // and object names are not used at all.
    if (closeEvent.calls.size() + closeEvent.listenerCount() > 0) {
        closeEvent.invoke();
        eng::logInfo("MiniGameInput::InvokeEvent()");
        return;
    }
    if (auto* r = gameObject()->getComponent<eng::SpriteRenderer>())
        if (r->color.a != 1.f) return;
    eng::logInfo("MiniGameInput::CallFunction: '", funcName, "' of class: '", className, "' of object: '", objName,
                 "'");
    eng::GameObject* target = objName.empty() ? nullptr : eng::find(objName);
    // An empty objName also ends here, with a warning and no call.
    if (!target) {
        eng::logWarning("MiniGameInput::Object to call is null!");
        return;
    }
    // Only a method that the named class exposes is called.
    if (eng::Component* c = target->getComponent(className)) c->call(funcName);
}

// --- localized sprites

int miniGameLocalisationComponent::languageIndex() {
    // The result is a position in the sprite lists, so those must hold English first and French
    // second. Any other language gives -1, which leaves the current sprite as it is.
    const std::string& l = Localization::language();
    if (l == "English") return 0;
    if (l == "French") return 1;
    return -1;
}

void miniGameLocalisationComponent::start() { SetSprite(); }

void miniGameLocalisationComponent::show(const std::vector<std::shared_ptr<eng::Sprite>>& sprites, int index) {
    if (index < 0) return;
    // A list shorter than the language index is reported and the sprite kept: with a single
    // sprite, French asks for index 1 of a list of size 1.
    if (index >= static_cast<int>(sprites.size())) {
        eng::logWarning(className(), " on \"", gameObject()->path(), "\": no sprite for language ", index);
        return;
    }
    if (auto* r = gameObject()->getComponent<eng::SpriteRenderer>()) r->sprite = sprites[index];
}

void miniGameLocalisationComponent::SetSprite() { show(spriteLanguage, languageIndex()); }

void MiniGameLocalisationOnOffComponent::SetSprite() {
    const int index = languageIndex();
    if (index < 0) return;
    // Without a game singleton or a save the enigma counts as unsolved, and the "off" list is
    // used.
    bool solved = false;
    if (GameSingleton* gs = GameSingleton::Instance())
        if (GameDataManager* save = gs->GameDataManager()) {
            const auto& e = save->Enigmas();
            // Solved means that enigmaName is in the saved list, compared by exact name.
            solved = std::find(e.begin(), e.end(), enigmaName) != e.end();
        }
    show(solved ? spriteLanguage : spriteOffLanguage, index);
}

// --- the older overlay

void miniGameShowSpritesComponent::start() {
    fadeIn = true;
    eng::logError("miniGameShowSpritesComponent should be replaced with MiniGameComponent");
}

void miniGameShowSpritesComponent::update() {
    // The first element's renderer holds the alpha that drives both fades, and its colour is
    // copied to all the other elements.
    eng::GameObject* first = elements.empty() ? nullptr : elements[0].get();
    eng::SpriteRenderer* r = first ? first->getComponent<eng::SpriteRenderer>() : nullptr;
    if (!r) return;
    if (fadeIn) {
        eng::Color c = r->color;
        c.a += eng::Time::deltaTime();
        tintObjects(elements, c);
        r->color = c;
        // The colliders come on only when the overlay is fully shown. At one unit of alpha per
        // second that is about a second after starting from 0.
        if (r->color.a >= 1) {
            fadeIn = false;
            enableColliders(elementsBoxToActivate);
        }
    }
    if (fadeOut) {
        eng::Color c = r->color;
        c.a -= eng::Time::deltaTime();
        tintObjects(elements, c);
        r->color = c;
        // Unlike MiniGameComponent, this does not wait for a message box to close before it
        // destroys the object.
        if (r->color.a <= 0) {
            fadeOut = false;
            eng::destroy(gameObject());
        }
    }
}

void miniGameShowSpritesComponent::quit() {
    // Only the flag is raised here; the update step does the fading and the destruction. A request
    // made while an action bar or a message is shown is dropped, not remembered.
    if (!MiniGameComponent::actionBarOpen() && !MiniGameComponent::messageBoxOpen()) fadeOut = true;
}
