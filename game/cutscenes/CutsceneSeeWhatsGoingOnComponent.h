#pragma once
// The remote view: once `EnigmaName` is solved, the game goes to
// `levelToSee` for a few seconds to show what that did there. The object
// travels along (kept across the load); in the room visited it hides the
// ghost and freezes the room, solves the enigma object `EnigmaToActivate`
// after 2 seconds, and after 5 goes back to `initialLevel` and removes
// itself. Its copy in the first room removes itself at creation once the
// visit's enigma is solved.
//
// A room visited that has no enigma object by that name (or that refuses to
// solve it) cannot show it: the visit says so, is recorded as played, and
// comes back, so that the first room does not send the game there again on
// every entry.
#include <string>

#include "game/cutscenes/CutSceneComponent.h"

class GameDataManager;

namespace Velmor {

class CutsceneSeeWhatsGoingOnComponent : public CutSceneComponent {
public:
    static constexpr float kSolveAfter = 2;
    static constexpr float kBackAfter = 5;

    // --- set in the scene
    std::string EnigmaName;
    std::string EnigmaToActivate;
    std::string levelToSee;
    std::string initialLevel;

    // --- run time
    bool isLaunch = false;
    ::GameDataManager* gdm = nullptr;
    float timer = 0;

    // Keeps this object across the load and goes to `levelToSee`.
    void launchCutscene();

    void start() override;
    void update() override;

private:
    bool solved(const std::string& enigma) const;
    void visitStep();
    bool warnedMissing_ = false;
};

}  // namespace Velmor
