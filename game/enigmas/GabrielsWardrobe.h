#pragma once
// A wardrobe that opens and closes on each use. Its open state lives in the
// saved game as the presence of the id `enigma` among the solved ids (the id
// need not name an enigma object): opening records it (the enigma event is
// raised the first time), closing removes it (no event). While closed the
// object's Look entry is greyed. The animator gets the bool "open", and
// "init" once the saved state has been put back at start.
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/enigmas/ActionComponent.h"

class GameDataManager;

class GabrielsWardrobe : public ActionComponent {
public:
    std::string enigma;
    std::shared_ptr<eng::AudioClip> soundOpen;
    std::shared_ptr<eng::AudioClip> soundClose;
    // The object's own animator, message box and audio source, taken at start.
    eng::Ref<eng::Animator> animator;
    eng::Ref<eng::Component> messageBox;
    eng::Ref<eng::AudioSource> audioSource;
    bool open = false;

    // The live saved game, or null outside a running game.
    GameDataManager* gdm() const;

    void Open();
    void Close();
    void doIt() override;
    void start() override;

private:
    void play(const std::shared_ptr<eng::AudioClip>& clip);
    void setLookDisabled(bool disabled);
};
