#pragma once
// The object action that opens a mini-game: it creates the game template
// "Assets/Prefabs/minigame/<namePrefabGame>.prefab" of the bundle "common"
// at the camera's centre, takes the object and portal locks, and holds the
// room frozen (no scrolling, a still ghost that cannot let go, no in-game
// menu keys) for as long as the game object exists. Once the game has
// destroyed itself the room is given back, the journal enigma is solved, and
// the after-message speaks when the launcher's enigma was solved by play
// during this visit. It can be opened again; each opening makes a new game.
// Its own creation and per-frame steps replace the document viewer's.
#include <string>

#include "engine/scene/GameObject.h"
#include "game/enigmas/ActionShowImageComponent.h"

class ActionStartMiniGame : public ActionShowImageComponent {
public:
    std::string namePrefabGame;
    // Set by a game that reports success through its launcher: the
    // launcher then solves its own enigma.
    bool miniGameOk = false;
    // When not empty, the action is offered only while the ghost carries an
    // object whose name contains this text.
    std::string objectNameRequired;
    bool disableActionWhenEnigmaOk = false;
    std::string enigmaDisableAction;
    // The running game; empty once it destroyed itself.
    eng::Ref<eng::GameObject> minigame;
    // A game was opened and its end is not handled yet.
    bool gameOn = false;
    std::vector<eng::Ref<eng::GameObject>> portalToEnable;
    std::vector<eng::Ref<eng::GameObject>> objectsToEnable;

    void start() override;
    void update() override;
    void onDestroy() override;
    void doIt() override;

    // The template path of namePrefabGame.
    std::string templatePath() const;

private:
    // Sets the room's freeze flags (scrolling, the ghost, letting go).
    void freeze(bool on);
};
