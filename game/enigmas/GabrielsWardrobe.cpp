/*
 * Keeps four things in step: the open flag, the animator's bool, the Look entry and the id in the
 * saved game. Open and Close are the two places that change them, each setting all four. doIt adds
 * the sound and picks the opposite state; start goes through the same pair silently to put the
 * saved state back.
 */
#include "game/enigmas/GabrielsWardrobe.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/interface/MessageBoxSpeaker.h"

VELMOR_COMPONENT(GabrielsWardrobe, "GabrielsWardrobe", "ActionComponent") {
    c.field("enigma", &GabrielsWardrobe::enigma);
    c.field("soundOpen", &GabrielsWardrobe::soundOpen);
    c.field("soundClose", &GabrielsWardrobe::soundClose);
    c.field("open", &GabrielsWardrobe::open);
    c.method("Open", &GabrielsWardrobe::Open);
    c.method("Close", &GabrielsWardrobe::Close);
}

GameDataManager* GabrielsWardrobe::gdm() const {
    GameSingleton* gs = GameSingleton::Instance();
    return gs ? gs->GameDataManager() : nullptr;
}

void GabrielsWardrobe::start() {
    animator = gameObject()->getComponent<eng::Animator>();
    // The speaker type is an interface, so the handle is kept on the component behind it;
    // setLookDisabled casts back.
    messageBox = dynamic_cast<eng::Component*>(messageBoxOf(gameObject()));
    audioSource = gameObject()->getComponent<eng::AudioSource>();
    if (eng::AudioSource* a = audioSource.get()) a->loop = false;
    const GameDataManager* save = gdm();
    if (!save) warnOnce("no game runs: the wardrobe's state is not saved");
    // The save decides, not the registered field: with open set to true in the scene but the id
    // absent from the save, the wardrobe starts closed. Without a game it starts closed too.
    const bool wasOpen = save && std::find(save->Enigmas().begin(), save->Enigmas().end(), enigma) != save->Enigmas().end();
    if (wasOpen)
        Open();
    else
        Close();
    // Set last, so that the animator already has the right "open" value when "init" becomes true.
    if (eng::Animator* a = animator.get()) a->setBool("init", true);
}

void GabrielsWardrobe::Open() {
    open = true;
    if (eng::Animator* a = animator.get()) a->setBool("open", true);
    setLookDisabled(false);
    if (GameDataManager* save = gdm()) save->UpdateEnigma(enigma);
}

void GabrielsWardrobe::Close() {
    open = false;
    if (eng::Animator* a = animator.get()) a->setBool("open", false);
    setLookDisabled(true);
    if (GameDataManager* save = gdm()) save->DeleteEnigma(enigma);
}

void GabrielsWardrobe::doIt() {
    if (open) {
        play(soundClose);
        Close();
    } else {
        play(soundOpen);
        Open();
    }
}

// As the sound component's playClip: the clip on the object's source, not looped.
void GabrielsWardrobe::play(const std::shared_ptr<eng::AudioClip>& clip) {
    eng::AudioSource* a = audioSource.get();
    if (!a || !clip) return;
    a->clip = clip;
    a->loop = false;
    a->play();
}

void GabrielsWardrobe::setLookDisabled(bool disabled) {
    if (auto* box = dynamic_cast<MessageBoxSpeaker*>(messageBox.get())) box->setMessageBoxDisabled(disabled);
}
