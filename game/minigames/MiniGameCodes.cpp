/*
 * Checks what the player enters against a code and, on a match, solves the game's enigma and sets
 * fadeOut. Each button press arrives in checkCode() with the button's name. The ordered games
 * gather names in a string and compare it once it is as long as the code; they differ in how they
 * treat a repeated or surplus entry. The switch game keeps an on/off entry per position instead.
 * All of them hold back the win until prerequisitesMet() agrees.
 */
#include "game/minigames/MiniGameCodes.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/minigames/ButtonComponent.h"

VELMOR_COMPONENT(MiniGameCodeOrder, "MiniGameCodeOrder", "MiniGameComponent") {
    c.field("buttons", &MiniGameCodeOrder::buttons);
    c.field("code", &MiniGameCodeOrder::code);
    c.field("enigmasPrerec", &MiniGameCodeOrder::enigmasPrerec);
    c.field("journalEnigmaAfterOpen", &MiniGameCodeOrder::journalEnigmaAfterOpen);
    c.field("idMessMiniGameOk", &MiniGameCodeOrder::idMessMiniGameOk);
    c.field("idMessMiniGameNok", &MiniGameCodeOrder::idMessMiniGameNok);
    c.method("checkCode", &MiniGameCodeOrder::checkCode);
    c.method("quit", &MiniGameCodeOrder::quit);
}

VELMOR_COMPONENT(MiniGameCodeOrderRotation, "MiniGameCodeOrderRotation", "MiniGameCodeOrder") {}
VELMOR_COMPONENT(MiniGamePianoOrder, "MiniGamePianoOrder", "MiniGameCodeOrder") {}

VELMOR_COMPONENT(MiniGameCodeWithoutOrder, "MiniGameCodeWithoutOrder", "MiniGameComponent") {
    c.field("buttons", &MiniGameCodeWithoutOrder::buttons);
    c.field("code", &MiniGameCodeWithoutOrder::code);
    c.field("currentCode", &MiniGameCodeWithoutOrder::currentCode);
    c.field("enigmasPrerec", &MiniGameCodeWithoutOrder::enigmasPrerec);
    c.field("idMessMiniGameOk", &MiniGameCodeWithoutOrder::idMessMiniGameOk);
    c.field("idMessMiniGameNok", &MiniGameCodeWithoutOrder::idMessMiniGameNok);
    c.method("checkCode", &MiniGameCodeWithoutOrder::checkCode);
    c.method("quit", &MiniGameCodeWithoutOrder::quit);
}

namespace minigame {

// An empty list passes even without a running game; a list with entries fails without one, as
// nothing can be shown to be solved.
bool prerequisitesMet(const std::vector<std::string>& ids) {
    if (ids.empty()) return true;
    GameSingleton* gs = GameSingleton::Instance();
    GameDataManager* save = gs ? gs->GameDataManager() : nullptr;
    if (!save) return false;
    const auto& solved = save->Enigmas();
    return std::all_of(ids.begin(), ids.end(), [&](const std::string& id) {
        return std::find(solved.begin(), solved.end(), id) != solved.end();
    });
}

void say(eng::Component& game, const std::string& id) {
    if (id.empty()) return;
    if (auto* box = game.gameObject()->getComponent<MessageBoxComponent>()) {
        box->Display("", id);
    } else {
        eng::logWarning(game.className(), " on \"", game.gameObject()->path(), "\": no message box to say ", id);
    }
}

void solve(eng::GameObject* enigmaObject) {
    EnigmaComponent* e = enigmaObject ? enigmaObject->getComponent<EnigmaComponent>() : nullptr;
    if (!e) {
        eng::logError("mini-game: no enigma object to solve");
        return;
    }
    e->activTrigg();
}

}  // namespace minigame

// --- in order

void MiniGameCodeOrder::start() {
    MiniGameComponent::start();
    currentCode.clear();
}

void MiniGameCodeOrder::quit() {
    fadeOut = true;
    if (EnigmaComponent* j = journalEnigmaAfterOpen.get()) j->activTrigg();
}

void MiniGameCodeOrder::checkCode(const std::string& name) {
    // A name already in the string means its button is on, so a second press removes it: A, B, A
    // gives "A", "AB", "B". The empty name must be kept out, because find() always finds it and
    // the loop below would never end.
    if (!name.empty() && currentCode.find(name) != std::string::npos) {
        // The button was switched off: take every occurrence of it out.
        for (size_t at; (at = currentCode.find(name)) != std::string::npos;) currentCode.erase(at, name.size());
    } else {
        currentCode += name;
    }
    if (currentCode.size() != code.size()) return;
    if (currentCode == code) {
        CodeIsCorrect();
    } else {
        CodeIsNotCorrect();
    }
}

void MiniGameCodeOrder::CodeIsCorrect() {
    // Returns with the entered code kept and no message, so the last button can be switched off
    // and on again to retry.
    if (!minigame::prerequisitesMet(enigmasPrerec)) return;
    minigame::say(*this, idMessMiniGameOk);
    minigame::solve(enigma.get());
    // Sets the flag directly rather than through quit(), so this path does not itself activate
    // journalEnigmaAfterOpen.
    fadeOut = true;
}

void MiniGameCodeOrder::CodeIsNotCorrect() {
    minigame::say(*this, idMessMiniGameNok);
    // The string and the buttons are reset together, since checkCode() takes a name in the string
    // as a button that is on.
    currentCode.clear();
    for (const auto& ref : buttons)
        if (eng::GameObject* go = ref.get())
            if (auto* b = go->getComponent<ButtonComponent>()) b->unCheck();
}

// --- dials

void MiniGameCodeOrderRotation::checkCode(const std::string& name) {
    // A new direction adds its name and a count of 1, a repeated one only raises the count: R, R,
    // L gives "R1", "R2", "R2L1".
    if (name != lastInputName) {
        lastInputName = name;
        rotationCount = 1;
        currentCode += name + "1";
    } else {
        const std::string previous = std::to_string(rotationCount);
        ++rotationCount;
        // The old count is removed by its own length, so 10 to 11 drops two digits. The suffix is
        // compared first because the trimming below may already have taken the count away.
        if (currentCode.size() >= previous.size() &&
            currentCode.compare(currentCode.size() - previous.size(), previous.size(), previous) == 0)
            currentCode.erase(currentCode.size() - previous.size());
        currentCode += std::to_string(rotationCount);
    }
    if (currentCode.size() == code.size()) {
        if (currentCode == code && minigame::prerequisitesMet(enigmasPrerec)) {
            minigame::say(*this, idMessMiniGameOk);
            minigame::solve(enigma.get());
            quit();
        }
        return;
    }
    // Drops the oldest turn whole, so the string never starts with a count that lost its letter:
    // with a code of length 4, "L1R2L1" becomes "R2L1".
    if (currentCode.size() > code.size()) {
        currentCode.erase(0, 1);
        while (!currentCode.empty() && currentCode[0] != 'R' && currentCode[0] != 'L') currentCode.erase(0, 1);
    }
}

// --- piano

void MiniGamePianoOrder::checkCode(const std::string& name) {
    currentCode += name;
    // Slides a window over the latest notes, so a wrong one needs no reset: for the code "CDE",
    // "CCD" plus "E" is cut to "CDE" and matches. One character goes per press, which relies on
    // one-character names.
    if (currentCode.size() > code.size()) currentCode.erase(0, 1);
    if (currentCode.size() == code.size() && currentCode == code && minigame::prerequisitesMet(enigmasPrerec)) {
        minigame::solve(enigma.get());
        quit();
    }
}

// --- switches

void MiniGameCodeWithoutOrder::start() {
    MiniGameComponent::start();
    // Only the length of the stored list matters, as the number of switches; every opening starts
    // with all of them off.
    std::fill(currentCode.begin(), currentCode.end(), "nok");
}

void MiniGameCodeWithoutOrder::quit() { fadeOut = true; }

void MiniGameCodeWithoutOrder::checkCode(const std::string& name) {
    int p = 0;
    const char* end = name.data() + name.size();
    const auto [ptr, ec] = std::from_chars(name.data(), end, p);
    // The switch names and the board's length are the template's: a name
    // that is not a position of the board is its fault, and is ignored.
    if (name.empty() || ec != std::errc() || ptr != end || p < 1 || p > static_cast<int>(currentCode.size())) {
        eng::logError("MiniGameCodeWithoutOrder on \"", gameObject()->path(), "\": switch \"", name,
                      "\" is not a position from 1 to ", currentCode.size());
        return;
    }
    std::string& entry = currentCode[p - 1];
    entry = entry == "nok" ? "ok" : "nok";
    // Names count from 1 but code lists positions from 0: on three switches, a code of 0 and 2
    // needs "1" and "3" on and "2" off. A switch wrongly on fails just as one wrongly off does.
    for (size_t i = 0; i < currentCode.size(); ++i) {
        const bool listed = std::find(code.begin(), code.end(), static_cast<int>(i)) != code.end();
        if (listed != (currentCode[i] == "ok")) return;
    }
    if (!minigame::prerequisitesMet(enigmasPrerec)) return;
    // The flag keeps the message from being shown again if the switches reach the solution once
    // more.
    if (!idMessMiniGameOk.empty() && !msgWinIsShow) {
        minigame::say(*this, idMessMiniGameOk);
        msgWinIsShow = true;
    }
    minigame::solve(enigma.get());
    fadeOut = true;
}
