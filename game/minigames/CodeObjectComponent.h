#pragma once
// Codes entered by acting on objects of the room (bells, stones, candles):
// each object's action hands a fragment to a code object through a call
// bound in the scene ("updateCode" or "updateCodeWithoutOrder" with a fixed
// text), and the code object solves the enigma object named enigmaName once
// the fragments make its code.
//
// CodeObjectRuinComponent: fragments switch in and out of the entry; the
// code is solved when the entry equals it.
//
// CodeObjectComponent: an ordered entry that restarts from a wrong fragment
// (or, with oneCodePerTry, fails once it has the code's length), or an
// unordered one of the code's length that must hold every fragment of
// codeWithoutOrder. An attempt may run against a countdown that ticks, and
// whose time-out plays the fail sound, empties the entry and solves the
// consequence enigma (by its object, by name, or straight in the saved game
// when that object is in another room). While an attempt runs the code
// object is kept across room loads (dontdestroy): the room's own copy, when
// the room loads again, stands aside and hands the fragments its room's
// objects give it to the kept one, found by name at each call. A room whose
// code is solved has no code object.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class EnigmaComponent;

class CodeObjectRuinComponent : public eng::Component {
public:
    std::string finalCode;
    std::string enigmaName;
    std::string currentCode;

    virtual void updateCode(const std::string& code);

protected:
    // Solves the enigma object named `name`; where this room has none, the
    // id goes straight into the saved game.
    void solveEnigmaNamed(const std::string& name);
};

class CodeObjectComponent : public CodeObjectRuinComponent {
public:
    bool isTimed = true;
    float countdown = 0;
    std::string pathSongWin;
    std::string pathSongFail;
    std::string pathSongTimer;
    std::vector<std::string> codeWithoutOrder;
    bool displayMessIfWrong = false;
    std::string idMessageWrong;
    bool dontdestroy = true;
    bool oneCodePerTry = false;
    bool isCountdownStart = false;
    float timer = 0;
    bool destroy = false;
    eng::Ref<EnigmaComponent> enigmaToEnableIfWrong;
    std::string enigmaToEnableIfWrongName;
    eng::Ref<eng::AudioSource> audioSource;

    void onEnable() override;
    void update() override;

    void updateCode(const std::string& code) override;
    void updateCodeWithoutOrder(const std::string& code);

    // This copy gave way to one kept from an earlier attempt and hands
    // every fragment on to it.
    bool standsAside() const { return standsAside_; }
    // The code object of the same name kept from an earlier attempt, if any.
    CodeObjectComponent* keptCopy() const;

private:
    void startAttempt();
    void win();
    void timeOut();
    void wrongEntry();
    void keepAcrossRooms();
    // Plays `name` on the object's source; false when there is no sound.
    bool play(const std::string& name, bool loop);
    std::shared_ptr<eng::AudioClip> sound(const std::string& name);

    bool enabledOnce_ = false;
    bool standsAside_ = false;
    // Sounds looked up once each: a missing one is logged once, not at
    // every tick.
    std::vector<std::pair<std::string, std::shared_ptr<eng::AudioClip>>> sounds_;
};
