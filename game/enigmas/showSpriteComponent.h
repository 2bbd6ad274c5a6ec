#pragma once
// A close-up picture: a sprite that fades in over the room when show() is
// called (by a scene event), speaks its look and records itself in the codex
// once fully shown, and fades out on a click (pointer, or ActionBottom from
// any device), solving its enigmas and speaking its closing message.
//
// Clicks count only from show() to the end of the fade-out: a back press
// elsewhere in the room while the picture is hidden does nothing.
#include <string>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class EnigmaComponent;
class Key;

class showSpriteComponent : public eng::Component {
public:
    std::string idMessAfterClose;
    std::string enigmaName;
    std::string imgName;
    std::string soundPath;
    bool fadeIn = false;
    bool fadeOut = false;
    bool buttonDown = false;
    eng::Ref<EnigmaComponent> enigma;
    bool isSpriteReady = false;
    eng::Ref<EnigmaComponent> journalEnigma;

    void start() override;
    void update() override;
    void onDestroy() override;
    void show();
    // From show() to the end of the fade-out.
    bool isShowing() const { return showing_; }

    void pointerDown(eng::GameObject* go);
    void pointerUp(eng::GameObject* go);

private:
    void onKey(Key& key);
    void setOwnCollider(bool on);
    static void setExitCollider(bool on);
    bool showing_ = false;
};
