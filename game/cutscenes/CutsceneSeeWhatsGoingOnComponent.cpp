/*
 * Takes the game to another room and back by means of one object that outlives the load.
 * `isLaunch` splits its life in two: while it is down, update() polls the saved enigmas for
 * `EnigmaName`; once it is up, visitStep() runs every frame and `timer` decides between arriving,
 * waiting, solving and going back.
 */
#include "game/cutscenes/CutsceneSeeWhatsGoingOnComponent.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/Utils.h"
#include "game/enigmas/EnigmaComponent.h"

namespace Velmor {

VELMOR_COMPONENT(CutsceneSeeWhatsGoingOnComponent, "CutsceneSeeWhatsGoingOnComponent", "CutSceneComponent") {
    c.field("EnigmaName", &CutsceneSeeWhatsGoingOnComponent::EnigmaName);
    c.field("EnigmaToActivate", &CutsceneSeeWhatsGoingOnComponent::EnigmaToActivate);
    c.field("levelToSee", &CutsceneSeeWhatsGoingOnComponent::levelToSee);
    c.field("initialLevel", &CutsceneSeeWhatsGoingOnComponent::initialLevel);
}

// Without the game data nothing counts as solved, so no visit is launched.
bool CutsceneSeeWhatsGoingOnComponent::solved(const std::string& enigma) const {
    if (!gdm) return false;
    const auto& list = gdm->Enigmas();
    return std::find(list.begin(), list.end(), enigma) != list.end();
}

void CutsceneSeeWhatsGoingOnComponent::start() {
    if (GameSingleton* gs = GameSingleton::Instance()) gdm = gs->GameDataManager();
    manager = gdm;
    // A visit that could not show its enigma was recorded instead.
    if (solved(EnigmaToActivate) || playedTest()) eng::destroy(gameObject());
}

void CutsceneSeeWhatsGoingOnComponent::launchCutscene() {
    GameSingleton* gs = GameSingleton::Instance();
    if (!gs) {
        eng::logWarning("remote view \"", gameObject()->path(), "\": no level helper to go to \"", levelToSee, "\"");
        return;
    }
    // Must come before the level change: an object unloaded with its room could not bring the game
    // back.
    eng::dontDestroyOnLoad(gameObject());
    gs->GoToLevel(levelToSee, false);
}

void CutsceneSeeWhatsGoingOnComponent::update() {
    // start() may already have asked for this object's removal; without this test it could still
    // launch a visit in the meantime.
    if (gameObject()->destroying()) return;
    if (!isLaunch) {
        if (solved(EnigmaName)) {
            // Raised before the launch, so the launch is tried once even when it fails.
            isLaunch = true;
            launchCutscene();
        }
        return;
    }
    visitStep();
}

void CutsceneSeeWhatsGoingOnComponent::visitStep() {
    GameSingleton* gs = GameSingleton::Instance();
    if (!gs) return;
    // A timer still at zero means that the visit has not begun, so the set-up below belongs to the
    // arrival and is passed over once time has been added.
    if (timer <= 0) {
        // The timer runs only once the room visited is there.
        if (gs->CurrentLevelName() != levelToSee) return;
        enableDisable(0);
        Utils::enableDisableScrolling(true, sceneKey());
        Utils::enableDisablePlayerControl(true, sceneKey());
        if (eng::GameObject* ghost = gameObject()->world()->findWithTag("Player"))
            ghost->transform()->setPosition({99, 99, 99});
    }
    // Tested before the shorter delay, because a timer past 5 is also past 2 and would otherwise
    // go on solving instead of returning.
    if (timer > kBackAfter) {
        if (!solved(EnigmaToActivate)) {
            eng::logError("remote view \"", gameObject()->path(), "\": \"", levelToSee, "\" did not solve \"",
                          EnigmaToActivate, "\"; back to \"", initialLevel, "\", and the view is not shown again");
            if (gdm) gdm->UpdateCutScene(gameObject()->name());
        }
        gs->GoToLevel(initialLevel, false);
        eng::destroy(gameObject());
        return;
    }
    // Runs on each frame between the two delays, so activTrigg() is called repeatedly; the flag
    // limits the warning to one.
    if (timer > kSolveAfter) {
        eng::GameObject* o = gameObject()->world()->find(EnigmaToActivate);
        EnigmaComponent* e = o ? o->getComponent<EnigmaComponent>() : nullptr;
        if (e)
            e->activTrigg();
        else if (!warnedMissing_) {
            warnedMissing_ = true;
            eng::logWarning("remote view \"", gameObject()->path(), "\": \"", levelToSee, "\" has no enigma object \"",
                            EnigmaToActivate, "\"");
        }
    }
    timer += eng::Time::deltaTime();
}

}  // namespace Velmor
