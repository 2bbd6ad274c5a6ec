/*
 * Runs a drag-and-drop game by polling its pieces every frame until the winning test passes. After
 * that isOk is no longer recomputed, and each frame passes the win on to the launcher on the
 * enigma object. If the enigma was already triggered at the start, the pieces are put in place and
 * the game begins as won.
 */
#include "game/minigames/MiniGameDragNDropComponent.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/minigames/ActionStartMiniGame.h"
#include "game/minigames/DragNDropComponent.h"
#include "game/minigames/SwitchBooks.h"
#include "game/player/InputManager.h"

VELMOR_COMPONENT(MiniGameDragNDropComponent, "MiniGameDragNDropComponent", "MiniGameComponent") {
    c.field("quitWhenOk", &MiniGameDragNDropComponent::quitWhenOk);
    c.field("isSacristie", &MiniGameDragNDropComponent::isSacristie);
    c.field("isCabinet", &MiniGameDragNDropComponent::isCabinet);
    c.method("SetToCorrectPosition", &MiniGameDragNDropComponent::SetToCorrectPosition);
    c.method("SetOk", &MiniGameDragNDropComponent::SetOk);
}

void MiniGameDragNDropComponent::start() {
    MiniGameComponent::start();
    // The base start must come first, since it looks up the enigma object.
    if (eng::GameObject* e = enigma.get())
        if (auto* ec = e->getComponent<EnigmaComponent>(); ec && ec->trigger) SetToCorrectPosition();
    InputManager::OnInputEvent.add([this](Key& k) { onBackKey(k); }, this);
}

void MiniGameDragNDropComponent::onDestroy() {
    // Removes the base's handler and this one: both are owned by this.
    MiniGameComponent::onDestroy();
}

void MiniGameDragNDropComponent::onBackKey(Key& key) {
    if (key.keyName != InputManager::KeyName::ActionBottom || key.curState != Key::KeyState::Pressed) return;
    // The press that closes a message closes only the message.
    if (boxUpLastFrame() || messageBoxOpen()) return;
    // This acts on the press, even during the fade-in, while the base handler acts on the release.
    // Once the quit is accepted fadeOut is set, so the release that follows does nothing more.
    quit();
}

void MiniGameDragNDropComponent::SetToCorrectPosition() {
    isOk = true;
    if (elements.empty()) return;
    // Writing i + 1 < size instead of i < size - 1 avoids an unsigned wrap on an empty list.
    for (size_t i = 0; i + 1 < elements.size(); ++i) {
        eng::GameObject* go = elements[i].get();
        if (!go) continue;
        if (isSacristie) {
            if (auto* book = go->getComponent<SacristieBookComponent>(); book && !book->isOk) book->setToCorrectPosition();
        } else if (auto* piece = go->getComponent<DragNDropComponent>(); piece && !piece->isOk) {
            piece->setToCorrectPosition();
        }
    }
}

void MiniGameDragNDropComponent::SetOk() {
    isOk = true;
    for (size_t i = 0; i + 1 < elements.size(); ++i) {
        eng::GameObject* go = elements[i].get();
        if (!go) continue;
        if (isSacristie) {
            if (auto* book = go->getComponent<SacristieBookComponent>(); book && !book->isOk) {
                isOk = false;
                return;
            }
            continue;
        }
        auto* piece = go->getComponent<DragNDropComponent>();
        // Empty entries and objects without a piece component are skipped and cannot block the
        // win.
        if (!piece) continue;
        // With seven elements in the cabinet game, indices 0 to 2 must be placed, 3 to 5 must not
        // be, and 6 is not tested.
        const bool fails = isCabinet ? (i < 3 ? !piece->isOk : piece->isOk) : !piece->isOk;
        if (fails) {
            isOk = false;
            return;
        }
    }
}

void MiniGameDragNDropComponent::update() {
    MiniGameComponent::update();
    if (!isOk) SetOk();
    if (!isOk) return;
    if (eng::GameObject* e = enigma.get())
        if (auto* launcher = e->getComponent<ActionStartMiniGame>()) launcher->miniGameOk = true;
    if (!reported_) eng::logInfo("MiniGameDragNDropComponent: won");
    reported_ = true;
    // Asked again on every frame, so a quit refused because of an open message goes through once
    // the message is closed.
    if (quitWhenOk) quit();
}
