/*
 * Shows a tutorial box once per saved game, when the player's sprite enters the trigger. The name
 * in cutsceneTutoMap is the memory of it: it is added to the saved cutscenes on showing, and a
 * launcher whose name is already there removes its own object at start.
 */
#include "game/interface/TutoLauncher.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/GameSingleton.h"
#include "game/interface/DisplayTutoBox.h"

VELMOR_COMPONENT(TutoLauncher, "TutoLauncher", "Component") {
    c.field("cutsceneTutoMap", &TutoLauncher::cutsceneTutoMap);
    c.field("positionTuto", &TutoLauncher::positionTuto);
    c.field("idTutoMap", &TutoLauncher::idTutoMap);
}

namespace {

GameDataManager* savedGame() {
    GameSingleton* gs = GameSingleton::Instance();
    return gs ? gs->GameDataManager() : nullptr;
}

}  // namespace

bool TutoLauncher::played() const {
    GameDataManager* gdm = savedGame();
    // Without a saved game nothing counts as played, so the tutorial can show.
    if (!gdm) return false;
    const auto& seen = gdm->CutScenes();
    return std::find(seen.begin(), seen.end(), cutsceneTutoMap) != seen.end();
}

void TutoLauncher::start() {
    if (played()) eng::destroy(gameObject());
}

void TutoLauncher::onTriggerEnter2D(eng::Collider2D* other) {
    // played() is asked again because the name may have been recorded since start(), for instance
    // by another launcher sharing it.
    if (done_ || !other || !other->gameObject()->compareTag("PlayerSprite") || played()) return;
    eng::GameObject* canvas = eng::find("Canvas_UI");
    DisplayTutoBox* box = canvas ? canvas->getComponent<DisplayTutoBox>() : nullptr;
    if (box)
        box->Display("", idTutoMap, positionTuto, cutsceneTutoMap);
    else
        eng::logWarning("TutoLauncher: no DisplayTutoBox on \"Canvas_UI\" for \"", cutsceneTutoMap, "\"");
    // Recorded whether or not a box was found.
    if (GameDataManager* gdm = savedGame()) gdm->UpdateCutScene(cutsceneTutoMap);
    done_ = true;
    eng::destroy(gameObject());
}
