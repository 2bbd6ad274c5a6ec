#pragma once
// The games won by entering a code with their buttons, which report by
// calling checkCode with their object's name: a keypad of toggles pressed in
// order (the code is the names concatenated), dials turned right or left (a
// name, then its count of turns: "R2L1"), a piano whose last notes must play
// the melody (one-letter keys), and a board of switches of which exactly the
// listed 0-based positions must be on (switches are named by their 1-based
// position). A match counts only once every enigma of enigmasPrerec is
// solved; the game then solves its enigma object and fades out.
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "game/minigames/MiniGameComponent.h"

class EnigmaComponent;

// Shared by the games: speaking through the root's own message box, the
// prerequisite test and solving the enigma object.
namespace minigame {
bool prerequisitesMet(const std::vector<std::string>& ids);
void say(eng::Component& game, const std::string& id);
void solve(eng::GameObject* enigmaObject);
}  // namespace minigame

class MiniGameCodeOrder : public MiniGameComponent {
public:
    std::vector<eng::Ref<eng::GameObject>> buttons;
    std::string code;
    std::string currentCode;
    std::vector<std::string> enigmasPrerec;
    // Solved whenever the game is quit through quit (not by a win).
    eng::Ref<EnigmaComponent> journalEnigmaAfterOpen;
    std::string idMessMiniGameOk;
    std::string idMessMiniGameNok;

    void start() override;
    void quit() override;
    virtual void checkCode(const std::string& newButtonName);

    void CodeIsCorrect();
    void CodeIsNotCorrect();
};

class MiniGameCodeOrderRotation : public MiniGameCodeOrder {
public:
    std::string lastInputName;
    int rotationCount = 1;

    void checkCode(const std::string& newButtonName) override;
};

class MiniGamePianoOrder : public MiniGameCodeOrder {
public:
    void checkCode(const std::string& newButtonName) override;
};

class MiniGameCodeWithoutOrder : public MiniGameComponent {
public:
    std::vector<eng::Ref<eng::GameObject>> buttons;
    std::vector<int> code;
    // One entry per switch, "ok" or "nok".
    std::vector<std::string> currentCode;
    std::vector<std::string> enigmasPrerec;
    std::string idMessMiniGameOk;
    std::string idMessMiniGameNok;
    bool msgWinIsShow = false;

    void start() override;
    void quit() override;
    void checkCode(const std::string& newButtonName);
};
