/*
 * Opens a mini-game over the room and gives the room back once the game object is gone. doIt()
 * locks the room, makes the game from its template and sets gameOn. update() then watches the
 * minigame reference: while it is alive the freeze is renewed, and once it is empty the HUD and
 * controls return and the follow-up enigma and message are handled. Nothing here ends the game;
 * its object has to disappear by other means. onDestroy() does the unlocking if the launcher goes
 * first.
 */
#include "game/minigames/ActionStartMiniGame.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameSingleton.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

namespace {
constexpr const char* kTemplateBundle = "common";

// Falls back to the GameSingleton on "LevelHelper" when there is no instance yet. Without saved
// data the enigma counts as unsolved.
bool isSolved(const std::string& id) {
    GameSingleton* gs = GameSingleton::Instance();
    if (!gs)
        if (eng::GameObject* helper = eng::find("LevelHelper")) gs = helper->getComponent<GameSingleton>();
    GameDataManager* save = gs ? gs->GameDataManager() : nullptr;
    if (!save) return false;
    const auto& e = save->Enigmas();
    return std::find(e.begin(), e.end(), id) != e.end();
}
}  // namespace

VELMOR_COMPONENT(ActionStartMiniGame, "ActionStartMiniGame", "ActionShowImageComponent") {
    c.field("namePrefabGame", &ActionStartMiniGame::namePrefabGame);
    c.field("miniGameOk", &ActionStartMiniGame::miniGameOk);
    c.field("objectNameRequired", &ActionStartMiniGame::objectNameRequired);
    c.field("disableActionWhenEnigmaOk", &ActionStartMiniGame::disableActionWhenEnigmaOk);
    c.field("enigmaDisableAction", &ActionStartMiniGame::enigmaDisableAction);
    c.method("doIt", &ActionStartMiniGame::doIt);
    c.method("enableDisable", &ActionStartMiniGame::enableDisable);
}

std::string ActionStartMiniGame::templatePath() const {
    return "Assets/Prefabs/minigame/" + namePrefabGame + ".prefab";
}

void ActionStartMiniGame::start() {
    ActionComponent::start();
    if (eng::GameObject* p = eng::findWithTag("Player")) {
        player = p;
        possessor = p->getComponent<PossessorComponent>();
    }
    if (eng::GameObject* helper = eng::find("LevelHelper")) gameSingleton = helper->getComponent<GameSingleton>();
    messageComponent = gameObject()->getComponent<MessageBoxComponent>();
    portalToEnable.clear();
    objectsToEnable.clear();
    // Checked against the saved list, so an enigma solved on an earlier visit already blocks the
    // action when the level starts.
    if (disableActionWhenEnigmaOk && isSolved(enigmaDisableAction)) actionDisabled = true;
}

void ActionStartMiniGame::onDestroy() {
    // A launcher that goes away with its game still open (a level change)
    // gives back what it took.
    if (gameOn) {
        enableDisable(1);
        freeze(false);
        if (GameSingleton* gs = GameSingleton::Instance()) gs->disableHUD = false;
        gameOn = false;
    }
}

// Sets three separate flags: scrolling, the ghost's control and letting go of a possessed object.
// Each is skipped if its owner was not found in start().
void ActionStartMiniGame::freeze(bool on) {
    if (GameSingleton* gs = gameSingleton.get()) gs->disableScrolling = on;
    if (eng::GameObject* p = player.get())
        if (auto* ghost = p->getComponent<GhostieComponent>()) ghost->disabled = on;
    if (PossessorComponent* p = possessor.get()) p->unpossessDisabled = on;
}

void ActionStartMiniGame::doIt() {
    // A second opening while the game is up would make a second game over
    // the first and take the locks twice.
    if (gameOn) return;
    if (!openSound.empty())
        if (eng::AudioSource* a = Audio()) {
            a->clip = loadSound(openSound);
            if (a->clip) a->play();
        }
    // The locks come before the game is made, so the failure branch below has to undo both. The
    // HUD is turned off only once a game exists and needs no undoing there.
    enableDisable(0);
    freeze(true);
    std::shared_ptr<eng::PrefabAsset> prefab;
    const std::string path = templatePath();
    // The template name comes from the scene: only a template the bundle
    // lists is made.
    if (!namePrefabGame.empty() && eng::Assets::instance().hasAsset(kTemplateBundle, path))
        prefab = GameManager::LoadCustomFile<eng::PrefabAsset>(kTemplateBundle, path);
    eng::GameObject* game = prefab ? eng::instantiate(*prefab) : nullptr;
    if (!game) {
        // Without a game nothing would ever give the room back.
        eng::logError("ActionStartMiniGame on \"", gameObject()->path(), "\": the mini-game template ", path,
                      " cannot be made from \"", kTemplateBundle, "\"");
        freeze(false);
        enableDisable(1);
        return;
    }
    minigame = game;
    game->setName(namePrefabGame);
    if (GameSingleton* gs = GameSingleton::Instance()) gs->disableHUD = true;
    if (eng::Camera* cam = eng::Camera::main()) {
        const eng::Vec3 c = cam->transform()->position();
        const eng::Vec3 p = game->transform()->position();
        // Centred on the camera, with the template's own depth kept.
        game->transform()->setPosition({c.x, c.y, p.z});
    }
    gameOn = true;
}

void ActionStartMiniGame::update() {
    if (!objectNameRequired.empty()) {
        PossessorComponent* p = possessor.get();
        PosessibleComponent* carried = p ? p->Possessed() : nullptr;
        // Recomputed on every update, so the action follows what the player is possessing at the
        // moment. The match is on part of the name: a required "key" accepts an object called
        // "old_key_2". Possessing nothing disables the action.
        actionDisabled =
            !(carried && carried->gameObject()->name().find(objectNameRequired) != std::string::npos);
    }
    EnigmaComponent* enigma = gameObject()->getComponent<EnigmaComponent>();
    // Stands before the gameOn test, so the enigma fires as soon as miniGameOk is set, even with
    // the game still open. The trigger test keeps it from firing again.
    if (enigma && !enigma->trigger && miniGameOk) enigma->activTrigg();
    if (!gameOn) return;
    if (minigame) {
        // Repeated every frame so that other code clearing one of these flags cannot free the
        // player during the game.
        freeze(true);
        return;
    }
    if (GameSingleton* gs = GameSingleton::Instance()) gs->disableHUD = false;
    enableDisable(1);
    freeze(false);
    if (EnigmaComponent* j = journalEnigma.get()) j->activTrigg();
    if (enigma && enigma->firstActivation && !idMessageAfterAction.empty())
        if (MessageBoxComponent* box = messageComponent.get()) box->Display(message, idMessageAfterAction);
    // Looked up again because the enigma may have been solved during the game, and start() will
    // not run again for this visit.
    if (disableActionWhenEnigmaOk && isSolved(enigmaDisableAction)) actionDisabled = true;
    // Ends the closing steps, which therefore run once per game, and lets doIt() open another.
    gameOn = false;
}
